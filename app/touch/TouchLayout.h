// Where the on-screen controls sit: every size in dp, turned into drawable pixels as
// px = dp x scale, mirrored for left-handed players. Pure arithmetic, shared by the input
// layer's hit tests, its drawing and the window tests that probe a control's centre.
#pragma once

#include <array>

#include "engine/core/Input.h"

namespace hf {

struct TouchSettings;

// The on-screen buttons. DebugJ and DebugK exist only in debug builds.
enum class TouchControl : int { Attack, Interact, Jump, Crouch, Run, Pause, DebugJ, DebugK, Count };
constexpr int kTouchControlCount = static_cast<int>(TouchControl::Count);

struct TouchRect {
    float x = 0, y = 0, w = 0, h = 0;  // drawable pixels, y down
    bool Contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
    float centreX() const { return x + w / 2; }
    float centreY() const { return y + h / 2; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const TouchRect&) const = default;
};

// What a control feeds and how big it is before the player's button scale.
struct TouchControlInfo {
    const char* name;
    const char* label;  // drawn on the button
    float sizeDp;
    KeyCode key;  // KeyCode::None for the named button "Jump"
};
const TouchControlInfo& ControlInfo(TouchControl control);

struct TouchLayout {
    static constexpr float kEdgeDp = 16;
    static constexpr float kGapDp = 12;
    static constexpr float kMinTargetDp = 48;
    static constexpr float kStickTravelDp = 64;
    static constexpr float kStickBaseDp = 128;
    static constexpr float kStickKnobDp = 56;

    float scale = 1;  // px per dp
    std::array<TouchRect, kTouchControlCount>
        buttons{};                           // empty when the build has no such control
    TouchRect stickZone;                     // a first touch here takes the stick
    TouchRect lookPad;                       // a first touch here (and on no button) looks
    float fixedStickX = 0, fixedStickY = 0;  // the base's centre when the stick does not float

    const TouchRect& rect(TouchControl c) const { return buttons[static_cast<int>(c)]; }
    // The button under a point, or TouchControl::Count.
    TouchControl ButtonAt(float x, float y) const;

    static TouchLayout Compute(int width, int height, float scale, const TouchSettings& settings);
};

}  // namespace hf
