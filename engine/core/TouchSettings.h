// The input layer's comfort settings (sensitivity, layout, hold or toggle, camera comfort), kept
// in the settings store under keys of their own ("touch.*") so they never meet the game's keys.
// The menu's options set them (then Input::TouchSettingsChanged), the window's touch controls
// follow them, and the camera bob and shake read their strengths.
#pragma once

namespace hf {

class Store;

struct TouchSettings {
    // Look pad: Mouse X/Y per dp of finger travel. Mouse: per pixel of relative motion.
    float touchSensitivity = 0.2f;
    float mouseSensitivity = 0.1f;
    bool invertY = false;
    // Mirrors every control across the screen: stick on the right, look pad and buttons left.
    bool leftHanded = false;
    float buttonScale = 1.0f;   // 0.75 to 1.5, never below the 48 dp touch target
    float idleOpacity = 0.4f;   // pressed controls draw at twice this, at most opaque
    bool fixedStick = false;    // the stick's base sits in the corner instead of under the thumb
    float deadZoneDp = 8.0f;    // radial, in dp of stick travel
    bool crouchToggle = false;  // a tap crouches, the next tap stands
    bool runToggle = false;
    int headBobPercent = 100;
    int cameraShakePercent = 100;
    float dpScaleOverride = 0;   // px per dp; 0 takes what the platform reports
    bool showOnDesktop = false;  // draws the touch controls without a touch screen too

    bool operator==(const TouchSettings&) const = default;

    // Every value brought into its range; a value that is not a number takes its default.
    TouchSettings Clamped() const;
    // Defaults when the store holds no settings of the layer yet, or `store` is null.
    static TouchSettings Load(const Store* store);
    void Save(Store& store) const;
};

}  // namespace hf
