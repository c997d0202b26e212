// The controls drawn as Dear ImGui shapes at their dp rects: dark discs faint when idle, stronger
// when pressed, mirrored for left-handed players, nothing while the game hides them. Read back from
// the draw list, so no GL is needed.
#include <gtest/gtest.h>
#include <imgui.h>

#include "TouchDriver.h"
#include "app/Services.h"
#include "engine/core/Registry.h"
#include "game/register.h"
#include "helpers/NavCache.h"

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

// The strongest fill of the buttons' dark disc grey (14) drawn well inside `r` (the disc, not
// its light rim or label).
int AlphaInside(ImDrawList* list, const TouchRect& r) {
    int alpha = -1;
    for (const ImDrawVert& v : list->VtxBuffer) {
        const bool inside = v.pos.x > r.x + 2 && v.pos.x < r.x + r.w - 2 && v.pos.y > r.y + 2 &&
                            v.pos.y < r.y + r.h - 2;
        if (inside && (v.col & 0xFFFFFF) == 0x0E0E0E)
            alpha = std::max(alpha, static_cast<int>(v.col >> 24));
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

// The controls steer a player: the menu, the credits and the game-over screen have none, so the
// controls neither draw over their buttons nor take their touches, and a level shows them
// again. The shipped scenes in the order a game visits them.
TEST(TouchDraw, OnlyScenesWithAPlayerShowTheControls) {
    test::NavCache cache;
    game::RegisterAll(Registry::Get());
    AppEngine engine(EngineConfig{HUSHFALL_CONTENT_DIR, "", 1, false});
    test::TouchDriver events;  // builds the events only
    auto owned = std::make_unique<TouchInput>(nullptr);
    TouchInput& touch = *owned;
    touch.SetScreen(1280, 720, 1, true);
    engine.setInput(std::move(owned));
    const TouchRect& jump = touch.layout().rect(TouchControl::Jump);
    const std::pair<const char*, bool> scenes[] = {
        {"Menu", false},     {"TestLevel", true}, {"GameOver", false},
        {"TestLevel", true}, {"Credits", false},  {"Farmstead", true},
        {"GameOver", false}, {"Farmstead", true}, {"Credits", false}};
    SDL_FingerID finger = 1;
    for (const auto& [scene, shown] : scenes) {
        SCOPED_TRACE(scene);
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(scene, &error)) << error;
        {
            // Drawn right after the load, before the scene's first frame, as the window does.
            ImGuiFrame frame;
            touch.DrawControls(frame.list());
            EXPECT_EQ(frame.list()->VtxBuffer.Size > 0, shown);
        }
        touch.Handle(events.Finger(SDL_FINGERDOWN, finger, jump.centreX(), jump.centreY()));
        engine.Frame(1.0f / 60);
        EXPECT_EQ(touch.controlsActive(), shown);
        EXPECT_EQ(touch.GetButton("Jump"), shown);
        touch.Handle(events.Finger(SDL_FINGERUP, finger++, jump.centreX(), jump.centreY()));
        engine.Frame(1.0f / 60);
    }
}

}  // namespace
}  // namespace hf
