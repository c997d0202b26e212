// A vendor's till.
#include "Scripts/Bank/ItemReciver.h"

#include <string>

#include "Scripts/Audio/TvWoman.h"
#include "Scripts/Bank/CoinManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(ItemReciver, Component)

void ItemReciver::Describe(TypeBuilder<ItemReciver>& t) {
    t.SavesUnderObjectName()
        .HF_FIELD(CoinTv)
        .Doc("the vendor's screen, with a NotEnoughCoins state")
        .Needs("a refused sale shows nothing")
        .HF_FIELD(IfSucces)
        .Doc("fired by a sale the balance covers")
        .HF_FIELD(SaveLoaded)
        .Doc("fired on a later load when a sale was made before")
        .HF_FIELD(TvWomanComponent)
        .Doc("the vendor's voice")
        .Needs("a refused sale says nothing")
        .HF_OP(CoinLess, {0})
        .Doc("sells for this many coins when the balance covers it");
}

void ItemReciver::OnStart() {
    // Only exactly 1 is a finished sale; any other stored value leaves the vendor open.
    if (engine().store().GetInt(gameObject().name) == 1) SaveLoaded.Invoke();
}

void ItemReciver::CoinLess(int CoinNum) {
    // A scene cannot pass a negative price (its load refuses one); any other caller is refused
    // here, since such a "sale" would pay the player for taking the goods.
    if (CoinNum < 0) {
        if (!reportedPrice_) {
            reportedPrice_ = true;
            Log::Content("ItemReciver on \"" + gameObject().path() + "\": a price of " +
                         std::to_string(CoinNum) + " is below 0; nothing is sold");
        }
        return;
    }
    if (CoinManager::Coinbalance < CoinNum) {
        // Refused: the balance stays and nothing is stored. A missing screen or voice only
        // leaves its part of the answer out.
        if (Animator* screen = CoinTv.get()) {
            screen->Play("NotEnoughCoins");
        } else if (!reportedScreen_) {
            reportedScreen_ = true;
            if (!ReportedAtLoad("CoinTv"))
                Log::Content("ItemReciver on \"" + gameObject().path() +
                             "\" has no CoinTv: a refused sale shows nothing");
        }
        if (TvWoman* voice = TvWomanComponent.get()) {
            voice->FailBuy();
        } else if (!reportedVoice_) {
            reportedVoice_ = true;
            if (!ReportedAtLoad("TvWomanComponent"))
                Log::Content("ItemReciver on \"" + gameObject().path() +
                             "\" has no TvWomanComponent: a refused sale says nothing");
        }
        return;
    }
    CoinManager::AddCoins(-CoinNum);  // CoinNum is 0 or more, so -CoinNum fits
    IfSucces.Invoke();
    // Right after the goods were handed over, so a sale is never remembered without them.
    engine().store().SetInt(gameObject().name, 1);
}
