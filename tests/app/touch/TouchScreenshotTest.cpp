// The controls drawn for real: Dear ImGui's OpenGL renderer on Mesa under a private Xvfb
// display, with the shipped icons, over a dark night and a bright wall; pixels read back at the
// dp-computed rects (idle against pressed, mirrored for the left hand), and each picture saved as
// a PNG for a person to look at.
#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "TouchDriver.h"
#include "app/draw/Texture.h"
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
    // The darkest grey inside `r`.
    int darkest(const TouchRect& r) const {
        int least = 255;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) least = std::min(least, at(x, y));
        return least;
    }
};

// The shipped icons, as the window loads them.
struct Icons {
    std::map<std::string, GLuint> loaded;
    Icons() {
        for (const char* name : {"attack", "interact", "jump", "crouch", "run", "pause"}) {
            std::string error;
            loaded[std::string("touch/") + name] = LoadTextureFile(
                std::string(HUSHFALL_CONTENT_DIR) + "/images/touch/" + name + ".png", error);
        }
    }
    ~Icons() {
        for (auto& [name, tex] : loaded) glDeleteTextures(1, &tex);
    }
    TouchPictures pictures() const {
        return [this](const std::string& name) -> ImTextureID {
            const auto it = loaded.find(name);
            if (it == loaded.end()) return nullptr;
            return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(it->second));
        };
    }
};

// With `icons` null, the controls show their labels.
Picture Draw(TouchInput& touch, const Icons* icons, int background) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    touch.DrawControls(ImGui::GetForegroundDrawList(),
                       icons ? icons->pictures() : TouchPictures{});
    ImGui::Render();
    glViewport(0, 0, kW, kH);
    glClearColor(background / 255.0f, background / 255.0f, background / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    Picture p;
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

// Below the icon, inside the round button.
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
    {
        const Icons icons;
        struct Scene {
            const char* name;
            int background;
            int idle, pressed;  // the dark disc (grey 14) at 0.4 and 0.8 over the background
        };
        const Scene scenes[] = {{"night", 0, 6, 11}, {"wall", 220, 138, 55}};
        for (const Scene& scene : scenes)
            for (const bool left : {false, true}) {
                SCOPED_TRACE(std::string(scene.name) + (left ? ", left-handed" : ", right-handed"));
                test::TouchDriver d(kW, kH, 1);
                TouchSettings s;
                s.leftHanded = left;
                d.touch().SetSettings(s);
                const TouchRect jump = d.layout().rect(TouchControl::Jump);
                const TouchRect attack = d.layout().rect(TouchControl::Attack);
                const TouchRect mirrored{kW - attack.x - attack.w, attack.y, attack.w, attack.h};

                const Picture idle = Draw(d.touch(), nullptr, scene.background);
                const Picture idleIcons = Draw(d.touch(), &icons, scene.background);
                d.Press(TouchControl::Jump);
                const Picture pressed = Draw(d.touch(), nullptr, scene.background);
                const Picture pressedIcons = Draw(d.touch(), &icons, scene.background);
                window.SavePng(std::string("screenshots/touch-") + scene.name +
                               (left ? "-left" : "-right") + "-jump-pressed.png");

                EXPECT_NEAR(idle.at(jump.centreX(), ProbeY(jump)), scene.idle, 2);
                EXPECT_NEAR(pressed.at(jump.centreX(), ProbeY(jump)), scene.pressed, 2);
                EXPECT_NEAR(pressed.at(attack.centreX(), ProbeY(attack)), scene.idle, 2);
                // On the other side only the resting stick's faint base (grey 14 at 0.2).
                EXPECT_NEAR(pressed.at(mirrored.centreX(), ProbeY(mirrored)),
                            scene.background * 0.8f + 14 * 0.2f, 2)
                    << "no button on the other side";
                // The jump arrow's shaft, a little below the button's middle, is light over
                // either scene, and its dark outline shows against the bright wall.
                for (const Picture* p : {&idleIcons, &pressedIcons}) {
                    EXPECT_GT(p->at(jump.centreX(), jump.centreY() + 2), 180);
                    if (scene.background > 128) EXPECT_LT(p->darkest(jump), 80);
                }
            }
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace hf
