// The on-screen controls as Dear ImGui draw-list shapes: round buttons, each a dark disc with a
// light rim and a light icon (or label) that read over a dark night and a bright wall alike, and
// the stick's base and knob while a thumb holds it; faint when idle and stronger when pressed.
#include <imgui.h>

#include <algorithm>

#include "app/touch/TouchInput.h"

namespace hf {
namespace {

constexpr int kDisc = 14;    // the discs' grey
constexpr int kLight = 235;  // rims, icons and labels
constexpr int kShadow = 0;   // under a label

ImU32 Shade(float alpha, int grey) {
    const int a = std::clamp(static_cast<int>(alpha * 255.0f + 0.5f), 0, 255);
    return IM_COL32(grey, grey, grey, a);
}

}  // namespace

void TouchInput::DrawControls(ImDrawList* list, const TouchPictures& pictures) const {
    if (!list || !controlsActive()) return;
    const float idle = settings().idleOpacity;
    const float held = std::min(1.0f, idle * 2);
    const TouchLayout& l = layout();
    for (int i = 0; i < kTouchControlCount; ++i) {
        const TouchRect& r = l.buttons[i];
        if (r.empty()) continue;
        const auto control = static_cast<TouchControl>(i);
        const bool down = pressed(control);
        const float alpha = down ? held : idle;
        // The shape on the disc stays clearer than the disc, so it reads at rest too.
        const float mark = std::min(1.0f, alpha + 0.4f);
        const ImVec2 centre(r.centreX(), r.centreY());
        const float radius = r.w / 2;
        list->AddCircleFilled(centre, radius, Shade(alpha, kDisc), 32);
        list->AddCircle(centre, radius - l.scale, Shade(std::min(1.0f, alpha + 0.2f), kLight), 32,
                        (down ? 2.5f : 1.5f) * l.scale);
        const ImTextureID icon =
            pictures ? pictures(std::string("touch/") + ControlInfo(control).name) : nullptr;
        if (icon) {
            const float half = radius * 0.72f;
            list->AddImage(icon, ImVec2(centre.x - half, centre.y - half),
                           ImVec2(centre.x + half, centre.y + half), ImVec2(0, 1), ImVec2(1, 0),
                           IM_COL32(255, 255, 255, int(mark * 255 + 0.5f)));
            continue;
        }
        const char* label = ControlInfo(control).label;
        const ImVec2 size = ImGui::CalcTextSize(label);
        const ImVec2 at(centre.x - size.x / 2, centre.y - size.y / 2);
        list->AddText(ImVec2(at.x + 1, at.y + 1), Shade(mark, kShadow), label);
        list->AddText(at, Shade(mark, kLight), label);
    }
    float baseX = 0, baseY = 0, knobX = 0, knobY = 0;
    const bool stick = stickHeld(baseX, baseY, knobX, knobY);
    if (!stick) {
        // Where a thumb is expected: the fixed stick's place, which a floating stick starts near.
        baseX = knobX = l.fixedStickX;
        baseY = knobY = l.fixedStickY;
    }
    const float alpha = stick ? held : idle;
    const float baseRadius = TouchLayout::kStickBaseDp * l.scale / 2;
    const float knobRadius = TouchLayout::kStickKnobDp * l.scale / 2;
    list->AddCircleFilled(ImVec2(baseX, baseY), baseRadius, Shade(alpha * 0.5f, kDisc), 48);
    list->AddCircle(ImVec2(baseX, baseY), baseRadius, Shade(alpha, kLight), 48, 2 * l.scale);
    list->AddCircleFilled(ImVec2(knobX, knobY), knobRadius, Shade(alpha, kDisc), 32);
    list->AddCircle(ImVec2(knobX, knobY), knobRadius - l.scale,
                    Shade(std::min(1.0f, alpha + 0.2f), kLight), 32, 2 * l.scale);
}

}  // namespace hf
