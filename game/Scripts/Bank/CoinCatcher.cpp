// A scripted coin find.
#include "Scripts/Bank/CoinCatcher.h"

#include "Scripts/Bank/CoinManager.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(CoinCatcher, Component)

void CoinCatcher::Describe(TypeBuilder<CoinCatcher>& t) {
    t.HF_OP(CatchCoins).Doc("adds 2000 coins to the balance");
}

void CoinCatcher::CatchCoins() {
    // A balance already near the top stays at the largest int instead of wrapping negative.
    CoinManager::AddCoins(kFind);
}
