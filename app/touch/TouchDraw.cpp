// The on-screen controls as Dear ImGui draw-list shapes: round buttons with short labels, the
// stick's base and knob while a thumb holds it, faint when idle and stronger when pressed.
#include <imgui.h>

#include <algorithm>

#include "app/touch/TouchInput.h"

namespace hf {
namespace {

ImU32 Shade(float alpha, int grey = 235) {
    const int a = std::clamp(static_cast<int>(alpha * 255.0f + 0.5f), 0, 255);
    return IM_COL32(grey, grey, grey, a);
}

}  // namespace

void TouchInput::DrawControls(ImDrawList* list) const {
    if (!list || !controlsActive()) return;
    const float idle = settings().idleOpacity;
    const float held = std::min(1.0f, idle * 2);
    const TouchLayout& l = layout();
    for (int i = 0; i < kTouchControlCount; ++i) {
        const TouchRect& r = l.buttons[i];
        if (r.empty()) continue;
        const auto control = static_cast<TouchControl>(i);
        const float alpha = pressed(control) ? held : idle;
        const ImVec2 centre(r.centreX(), r.centreY());
        list->AddCircleFilled(centre, r.w / 2, Shade(alpha), 32);
        const char* label = ControlInfo(control).label;
        const ImVec2 size = ImGui::CalcTextSize(label);
        list->AddText(ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), Shade(alpha, 20),
                      label);
    }
    float baseX = 0, baseY = 0, knobX = 0, knobY = 0;
    const bool stick = stickHeld(baseX, baseY, knobX, knobY);
    if (!stick) {
        // Where a thumb is expected: the fixed stick's place, which a floating stick starts near.
        baseX = knobX = l.fixedStickX;
        baseY = knobY = l.fixedStickY;
    }
    const float alpha = stick ? held : idle;
    list->AddCircle(ImVec2(baseX, baseY), TouchLayout::kStickBaseDp * l.scale / 2, Shade(alpha), 48,
                    2 * l.scale);
    list->AddCircleFilled(ImVec2(knobX, knobY), TouchLayout::kStickKnobDp * l.scale / 2,
                          Shade(alpha), 32);
}

}  // namespace hf
