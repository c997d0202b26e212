// The controls drawn for real: Dear ImGui's OpenGL renderer on Mesa under a private Xvfb
// display, pixels read back at the dp-computed rects (idle against pressed, mirrored for the
// left hand), and each picture saved as a PNG for a person to look at.
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <vector>

#include "TouchDriver.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr int kW = 1280, kH = 720;

struct Picture {
    std::vector<unsigned char> rgba = std::vector<unsigned char>(kW * kH * 4);
    // Grey level at a screen point (y down).
    int at(float x, float y) const {
        const int px = static_cast<int>(x), py = kH - 1 - static_cast<int>(y);
        return rgba[(py * kW + px) * 4];
    }
};

Picture Draw(TouchInput& touch) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    touch.DrawControls(ImGui::GetForegroundDrawList());
    ImGui::Render();
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    Picture p;
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

// Below the label, inside the round button.
float ProbeY(const TouchRect& r) {
    return r.centreY() + r.h * 0.3f;
}

TEST(TouchScreenshot, ControlsShowIdleAndPressedWhereTheLayoutSaysForEitherHand) {
    test::GlTestWindow window(kW, kH);
    HF_REQUIRE_GL_WINDOW(window);
    std::filesystem::create_directories("screenshots");
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kW, kH);
    io.DeltaTime = 1.0f / 60;
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));

    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        test::TouchDriver d(kW, kH, 1);
        TouchSettings s;
        s.leftHanded = left;
        d.touch().SetSettings(s);
        const TouchRect jump = d.layout().rect(TouchControl::Jump);
        const TouchRect attack = d.layout().rect(TouchControl::Attack);
        const TouchRect mirrored{kW - attack.x - attack.w, attack.y, attack.w, attack.h};

        const Picture idle = Draw(d.touch());
        d.Press(TouchControl::Jump);
        const Picture pressed = Draw(d.touch());
        window.SavePng(left ? "screenshots/touch-left-jump-pressed.png"
                            : "screenshots/touch-right-jump-pressed.png");

        // 235 grey at 0.4 and 0.8 over black.
        EXPECT_NEAR(idle.at(jump.centreX(), ProbeY(jump)), 94, 2);
        EXPECT_NEAR(pressed.at(jump.centreX(), ProbeY(jump)), 188, 2);
        EXPECT_NEAR(pressed.at(attack.centreX(), ProbeY(attack)), 94, 2);
        EXPECT_EQ(pressed.at(mirrored.centreX(), ProbeY(mirrored)), 0)
            << "nothing on the other side";
    }

    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace hf
