// The coin balance. Until the coin display is built it holds the balance the game shares.
#pragma once

#include "engine/core/Registry.h"

class CoinManager : public hf::Component {
    HF_COMPONENT(CoinManager)
public:
    static void Describe(hf::TypeBuilder<CoinManager>& t);

    // The player's coins.
    static inline int Coinbalance = 0;
};
