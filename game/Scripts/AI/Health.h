// A health meter: whole-number current and maximum health shown as a bar and a "current/max"
// text. Serves the player and every enemy; it knows nothing about death, its owners watch
// currentHealth reach 0.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Slider;
class RtlLabel;
}  // namespace hf

class PlayerController;

class Health : public hf::Component {
    HF_COMPONENT(Health)
public:
    static void Describe(hf::TypeBuilder<Health>& t);

    int maxHealth = 0;
    int currentHealth = 0;  // owners may write it directly, then call ShowHealth

    void OnStart() override;
    // The panel layout OnStart reads the bar and the text from.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;

    // Takes `damage` off a living meter, never below 0.
    void GetDamage(int damage);
    // Makes `Hill` the new health of a living meter (a new value, not an increment).
    void GetHill(int Hill);
    // Rewrites the text from the fields; the bar is left alone.
    void ShowHealth();

private:
    hf::Ref<hf::Slider> healthSlider;
    hf::Ref<hf::RtlLabel> healthText;
    float targetHealth = 0;  // where the bar glides to

    hf::Ref<PlayerController> player_;  // looked up again whenever it reads empty
    void setHealth(int value);
};
