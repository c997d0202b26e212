#include "app/touch/TouchLayout.h"

#include <algorithm>

#include "engine/core/TouchSettings.h"

namespace hf {
namespace {

#ifdef NDEBUG
constexpr bool kDebugKeys = false;
#else
constexpr bool kDebugKeys = true;
#endif

const std::array<TouchControlInfo, kTouchControlCount> kControls = {{
    {"attack", "ATK", 72, KeyCode::Mouse0},
    {"interact", "E", 64, KeyCode::E},
    {"jump", "JMP", 60, KeyCode::None},
    // The player controller crouches while its crouch key is held: LeftControl unless the
    // scene's controller names another (the input layer follows it).
    {"crouch", "CRH", 56, KeyCode::LeftControl},
    {"run", "RUN", 56, KeyCode::LeftShift},
    {"pause", "II", 48, KeyCode::Escape},
    {"debug J", "J", 48, KeyCode::J},
    {"debug K", "K", 48, KeyCode::K},
}};

}  // namespace

const TouchControlInfo& ControlInfo(TouchControl control) {
    return kControls[static_cast<int>(control)];
}

TouchControl TouchLayout::ButtonAt(float x, float y) const {
    for (int i = 0; i < kTouchControlCount; ++i)
        if (!buttons[i].empty() && buttons[i].Contains(x, y)) return static_cast<TouchControl>(i);
    return TouchControl::Count;
}

// Right-handed, bottom right: attack in the corner, jump and crouch in a row to its left,
// interact above attack and run above jump; pause in the top right corner, the debug keys in the
// top left. Each size is the control's dp times the button scale, never under the touch target.
TouchLayout TouchLayout::Compute(int width, int height, float scale,
                                 const TouchSettings& settings) {
    TouchLayout l;
    l.scale = scale;
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float edge = kEdgeDp * scale, gap = kGapDp * scale;
    auto side = [&](TouchControl c) {
        return std::max(ControlInfo(c).sizeDp * settings.buttonScale, kMinTargetDp) * scale;
    };
    auto place = [&](TouchControl c, float right, float bottom) {
        const float s = side(c);
        l.buttons[static_cast<int>(c)] = {right - s, bottom - s, s, s};
        return l.buttons[static_cast<int>(c)];
    };
    const TouchRect attack = place(TouchControl::Attack, W - edge, H - edge);
    const TouchRect jump = place(TouchControl::Jump, attack.x - gap, H - edge);
    place(TouchControl::Crouch, jump.x - gap, H - edge);
    place(TouchControl::Interact, W - edge, attack.y - gap);
    place(TouchControl::Run, jump.x + jump.w, jump.y - gap);
    place(TouchControl::Pause, W - edge, edge + side(TouchControl::Pause));
    if (kDebugKeys) {
        const TouchRect j = place(TouchControl::DebugJ, edge + side(TouchControl::DebugJ),
                                  edge + side(TouchControl::DebugJ));
        place(TouchControl::DebugK, j.x + j.w + gap + side(TouchControl::DebugK),
              edge + side(TouchControl::DebugK));
    }
    l.stickZone = {0, 0.3f * H, 0.4f * W, 0.7f * H};
    l.lookPad = {W / 2, 0, W - W / 2, H};
    const float base = kStickBaseDp * scale / 2;
    l.fixedStickX = edge + base;
    l.fixedStickY = H - edge - base;
    if (!settings.leftHanded) return l;
    auto mirror = [W](TouchRect& r) {
        if (!r.empty()) r.x = W - r.x - r.w;
    };
    for (TouchRect& r : l.buttons) mirror(r);
    mirror(l.stickZone);
    mirror(l.lookPad);
    l.fixedStickX = W - l.fixedStickX;
    return l;
}

}  // namespace hf
