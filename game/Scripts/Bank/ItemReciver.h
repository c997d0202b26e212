// A vendor's till: sells for a price the scene passes to CoinLess. A sale the balance covers
// is charged, hands over the goods through IfSucces and is remembered under the vendor
// object's name; when the scene starts again a remembered sale replays SaveLoaded. Too few
// coins show "NotEnoughCoins" on the vendor's screen and play a refusal line.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
}

class TvWoman;

class ItemReciver : public hf::Component {
    HF_COMPONENT(ItemReciver)
public:
    static void Describe(hf::TypeBuilder<ItemReciver>& t);

    hf::Ref<hf::Animator> CoinTv;  // the vendor's screen, with a state "NotEnoughCoins"
    hf::EventHook IfSucces;        // a payment went through: hand over the goods
    hf::EventHook SaveLoaded;      // the scene starts after a sale: show it as sold
    hf::Ref<TvWoman> TvWomanComponent;

    // Tries to sell for `CoinNum` coins (0 or more). Every call that the balance covers charges
    // again.
    void CoinLess(int CoinNum);

    void OnStart() override;

private:
    bool reportedScreen_ = false;
    bool reportedVoice_ = false;
    bool reportedPrice_ = false;
};
