// A scripted coin find: the scene binds CatchCoins to whatever hands the coins over.
#pragma once

#include "engine/core/Component.h"

class CoinCatcher : public hf::Component {
    HF_COMPONENT(CoinCatcher)
public:
    static void Describe(hf::TypeBuilder<CoinCatcher>& t);

    static constexpr int kFind = 2000;

    // Adds 2000 coins to the balance.
    void CatchCoins();
};
