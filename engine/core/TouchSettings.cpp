/*
 * Copies the touch and mouse settings to and from the key-value store and forces them into usable
 * ranges. Save writes the values as they stand, followed by a marker key. Load reads them back
 * only when that marker is 1, then passes them through Clamped, so an out-of-range stored number
 * is corrected on the way in.
 */
#include "engine/core/TouchSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Store.h"

namespace hf {
namespace {

// A missing key reads 0, which is a real value for several settings: this marks a saved set.
constexpr const char* kSavedKey = "touch.saved";

// The finite check comes first because std::clamp would hand a NaN straight back; infinities also
// take the fallback, not the nearer limit.
float InRange(float value, float lo, float hi, float fallback) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, lo, hi);
}

}  // namespace

TouchSettings TouchSettings::Clamped() const {
    const TouchSettings d;
    TouchSettings c = *this;
    c.touchSensitivity = InRange(touchSensitivity, 0.01f, 5.0f, d.touchSensitivity);
    c.mouseSensitivity = InRange(mouseSensitivity, 0.01f, 5.0f, d.mouseSensitivity);
    c.buttonScale = InRange(buttonScale, 0.75f, 1.5f, d.buttonScale);
    c.idleOpacity = InRange(idleOpacity, 0.1f, 1.0f, d.idleOpacity);
    c.deadZoneDp = InRange(deadZoneDp, 0.0f, 32.0f, d.deadZoneDp);
    c.headBobPercent = std::clamp(headBobPercent, 0, 100);
    c.cameraShakePercent = std::clamp(cameraShakePercent, 0, 100);
    // Zero means no override, so it must escape the lower limit: 0, negatives and NaN give 0,
    // while 0.2 becomes 0.5 and 12 becomes 8.
    c.dpScaleOverride = dpScaleOverride > 0 ? InRange(dpScaleOverride, 0.5f, 8.0f, 0) : 0;
    return c;
}

TouchSettings TouchSettings::Load(const Store* store) {
    TouchSettings s;
    // Without this test an empty store would read as zeros and clamp to a sensitivity of 0.01
    // instead of the default.
    if (!store || store->GetInt(kSavedKey) != 1) return s;
    s.touchSensitivity = store->GetFloat("touch.sensitivity");
    s.mouseSensitivity = store->GetFloat("touch.mouseSensitivity");
    s.invertY = store->GetInt("touch.invertY") != 0;
    s.leftHanded = store->GetInt("touch.leftHanded") != 0;
    s.buttonScale = store->GetFloat("touch.buttonScale");
    s.idleOpacity = store->GetFloat("touch.opacity");
    s.fixedStick = store->GetInt("touch.fixedStick") != 0;
    s.deadZoneDp = store->GetFloat("touch.deadZone");
    s.crouchToggle = store->GetInt("touch.crouchToggle") != 0;
    s.runToggle = store->GetInt("touch.runToggle") != 0;
    s.headBobPercent = store->GetInt("touch.headBob");
    s.cameraShakePercent = store->GetInt("touch.cameraShake");
    s.dpScaleOverride = store->GetFloat("touch.dpScale");
    s.showOnDesktop = store->GetInt("touch.showOnDesktop") != 0;
    // A single key missing from a saved set still reads 0 and ends at its lower limit, such as
    // 0.75 for the button scale.
    return s.Clamped();
}

void TouchSettings::Save(Store& store) const {
    store.SetFloat("touch.sensitivity", touchSensitivity);
    store.SetFloat("touch.mouseSensitivity", mouseSensitivity);
    store.SetInt("touch.invertY", invertY);
    store.SetInt("touch.leftHanded", leftHanded);
    store.SetFloat("touch.buttonScale", buttonScale);
    store.SetFloat("touch.opacity", idleOpacity);
    store.SetInt("touch.fixedStick", fixedStick);
    store.SetFloat("touch.deadZone", deadZoneDp);
    store.SetInt("touch.crouchToggle", crouchToggle);
    store.SetInt("touch.runToggle", runToggle);
    store.SetInt("touch.headBob", headBobPercent);
    store.SetInt("touch.cameraShake", cameraShakePercent);
    store.SetFloat("touch.dpScale", dpScaleOverride);
    store.SetInt("touch.showOnDesktop", showOnDesktop);
    store.SetInt(kSavedKey, 1);
}

}  // namespace hf
