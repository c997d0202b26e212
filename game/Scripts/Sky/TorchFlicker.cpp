// The torch's flicker from the stamina bar and the nearest enemy.
#include "Scripts/Sky/TorchFlicker.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AI/AIController.h"
#include "Scripts/PlayerController/PlayerRunManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Makes a light stutter as the stamina bar runs low or an AIController comes close. Each frame
// starts from full calm, lets the bar and each active enemy lower it, and stores the rest as
// unease. That value scales a stutter computed from game time alone, so no flicker state is
// carried between frames.
HF_DEFINE_COMPONENT(TorchFlicker, Component)

void TorchFlicker::Describe(TypeBuilder<TorchFlicker>& t) {
    t.HF_FIELD(Torch)
        .Doc("the light that flickers; empty: the scene's shadow-casting spot light (the torch)")
        .HF_FIELD(LowStamina, {0, 1})
        .Doc("share of the stamina bar's range below which the torch starts to flicker")
        .HF_FIELD(EnemyDistance, {0, 1e4})
        .Doc("an enemy nearer the torch than this, in metres, makes it flicker")
        .HF_FIELD(Depth, {0, 1})
        .Doc("the deepest share of the light a stutter takes")
        .HF_FIELD(unease)
        .Doc("how uneasy the player is now: 0 calm, 1 empty bar or enemy at the torch");
}

namespace {

// An uneven stutter in [0, 1] over game time: a quick shiver under a slow swell, with now and
// then a dip nearly to dark.
float stutter(double time) {
    // Wrapped while still a double: a float of a large time would be too coarse for the fast
    // sines.
    const float t = static_cast<float>(std::fmod(time, 1000.0));
    const float shiver = 0.5f + 0.5f * std::sin(t * 37.0f) * std::sin(t * 23.3f + 1.1f);
    const float swell = 0.5f + 0.5f * std::sin(t * 5.1f + 0.4f);
    const float gate = std::sin(t * 2.3f) * std::sin(t * 3.7f + 2.0f);
    const float dip = gate > 0.55f ? 1.0f : 0.0f;
    // The weights add up to 1. Without a dip the result stays at or below 0.45; a dip lifts it to
    // at least 0.55.
    return std::clamp(0.45f * shiver * swell + 0.55f * dip, 0.0f, 1.0f);
}

}  // namespace

void TorchFlicker::OnFrame() {
    Scene& scene = gameObject().scene();
    Light* torch = Torch ? Torch.get() : Light::ShadowCaster(scene);
    if (!torch) return;
    float calm = 1;
    if (const auto* run = scene.FindComponent<PlayerRunManager>())
        if (const Slider* bar = run->slider.get()) {
            const float range = bar->maxValue - bar->minValue;
            // A bar without a range counts as full, which also avoids a division by zero.
            const float share = range > 0 ? (bar->value - bar->minValue) / range : 1;
            // With LowStamina 0.4, a share of 0.1 gives calm 0.25. A threshold of 0 turns this
            // cause off.
            if (LowStamina > 0) calm = std::min(calm, std::clamp(share / LowStamina, 0.0f, 1.0f));
        }
    const Vec3 at = torch->transform().position();
    for (Component* c : scene.components()) {
        if (!c->alive() || !c->activeAndEnabled() || !c->typeInfo().IsA(AIController::StaticType()))
            continue;
        const float d = glm::length(c->transform().position() - at);
        // The minimum lets the strongest cause decide; several enemies do not add up.
        if (EnemyDistance > 0) calm = std::min(calm, std::clamp(d / EnemyDistance, 0.0f, 1.0f));
    }
    unease = 1 - calm;
    // Written in calm frames too, so the 0 ends an earlier flicker.
    torch->flicker = unease > 0 ? Depth * unease * stutter(engine().time().time) : 0;
}
