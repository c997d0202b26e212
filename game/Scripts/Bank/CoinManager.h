// The coin balance: shown on screen and kept in the settings store under "Coins" every frame,
// reloaded from there whenever a scene with a coin manager starts.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace hf {
class Text;
}

class CoinManager : public hf::Component {
    HF_COMPONENT(CoinManager)
public:
    static void Describe(hf::TypeBuilder<CoinManager>& t);

    // The player's coins, shared by everything that earns or spends them.
    static inline int Coinbalance = 0;
    // Every change of the balance goes through here: it stops at the ends of the int range
    // instead of wrapping around (a find near the top, a large reward, a debt).
    static void AddCoins(int coins);

    hf::Ref<hf::Text> CoinText;  // shows the balance

    void OnStart() override;
    void OnFrame() override;

private:
    bool reportedText_ = false;
};
