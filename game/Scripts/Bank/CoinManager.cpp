// The coin balance.
#include "Scripts/Bank/CoinManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/ui/Widgets.h"

using namespace hf;

HF_DEFINE_COMPONENT(CoinManager, Component)

void CoinManager::Describe(TypeBuilder<CoinManager>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(Coinbalance);
    t.HF_FIELD(CoinText)
        .Doc("the text that shows the balance")
        .Needs("the balance is kept but not shown");
}

void CoinManager::AddCoins(int coins) {
    // Two ints always add up within a long long; only the result needs holding in range.
    const long long sum = static_cast<long long>(Coinbalance) + coins;
    Coinbalance = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
}

void CoinManager::OnStart() {
    // The balance left behind by the previous scene is not trusted: the store has the last
    // value any scene wrote, and a new game that erased it starts from 0.
    Coinbalance = engine().store().GetInt("Coins");
}

void CoinManager::OnFrame() {
    if (Text* text = CoinText.get()) {
        text->SetText(std::to_string(Coinbalance));
    } else if (!reportedText_) {
        reportedText_ = true;
        if (!ReportedAtLoad("CoinText"))
            Log::Content("CoinManager on \"" + gameObject().path() +
                         "\" has no CoinText: the balance is kept but not shown");
    }
    // Every frame, so coins earned after the last checkpoint survive a death or a crash. The
    // store's set is an in-memory update that writes nothing when the value is unchanged.
    engine().store().SetInt("Coins", Coinbalance);
}
