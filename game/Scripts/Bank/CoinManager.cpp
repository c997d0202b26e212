// The coin balance.
#include "Scripts/Bank/CoinManager.h"

#include "engine/core/Registry.h"

HF_DEFINE_COMPONENT(CoinManager, hf::Component)

void CoinManager::Describe(hf::TypeBuilder<CoinManager>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(Coinbalance);
}
