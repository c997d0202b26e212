// The controls drawn as Dear ImGui shapes at their dp rects: faint when idle, stronger when
// pressed, mirrored for left-handed players, nothing while the game hides them. Read back from
// the draw list, so no GL is needed.
#include <gtest/gtest.h>
#include <imgui.h>

#include "TouchDriver.h"

namespace hf {
namespace {

class ImGuiFrame {
public:
    ImGuiFrame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // nothing written next to the tests
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
    }
    ~ImGuiFrame() {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    ImDrawList* list() { return ImGui::GetForegroundDrawList(); }
};

// The strongest fill drawn well inside `r` (the button's own shade, not its label's).
int AlphaInside(ImDrawList* list, const TouchRect& r) {
    int alpha = -1;
    for (const ImDrawVert& v : list->VtxBuffer) {
        const bool inside = v.pos.x > r.x + 2 && v.pos.x < r.x + r.w - 2 && v.pos.y > r.y + 2 &&
                            v.pos.y < r.y + r.h - 2;
        if (inside && (v.col & 0xFF) == 235) alpha = std::max(alpha, static_cast<int>(v.col >> 24));
    }
    return alpha;
}

TEST(TouchDraw, IdleAndPressedAtTheirRectsForEitherHand) {
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        ImGuiFrame frame;
        test::TouchDriver d;
        TouchSettings s;
        s.leftHanded = left;
        d.touch().SetSettings(s);
        d.Press(TouchControl::Jump);
        d.touch().DrawControls(frame.list());
        EXPECT_EQ(AlphaInside(frame.list(), d.layout().rect(TouchControl::Jump)), 204);
        EXPECT_EQ(AlphaInside(frame.list(), d.layout().rect(TouchControl::Attack)), 102);
        const TouchRect& attack = d.layout().rect(TouchControl::Attack);
        EXPECT_EQ(attack.centreX() > 640, !left);
    }
}

TEST(TouchDraw, NothingWhileHiddenOrOnADesktop) {
    ImGuiFrame frame;
    test::TouchDriver hidden;
    hidden.touch().SetTouchControlsVisible(false);
    hidden.touch().DrawControls(frame.list());
    test::TouchDriver desktop(1280, 720, 1, nullptr, false);
    desktop.touch().DrawControls(frame.list());
    EXPECT_EQ(frame.list()->VtxBuffer.Size, 0);
    desktop.touch().DrawControls(nullptr);  // no overlay this frame: nothing to do
}

}  // namespace
}  // namespace hf
