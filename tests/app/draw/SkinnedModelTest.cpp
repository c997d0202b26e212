// The guard's skinned model drawn in a real GL context (Mesa under a private Xvfb display), its
// animator in one state after another: the limbs move where the clips move them, the dead body
// lies low, and the torch's shadow bends with the body. The drawings are saved beside the test
// executable (build/tests/render-Guard-*.png) for a person to look at.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kDt = 1.0f / 60;

// The camera stands 3.5 m from the guard at its waist's height, the guard seen from its left
// side (facing +x on screen). Its view is 60 degrees high: 2 x 3.5 x tan 30 = 4.04 m over the
// window's rows.
constexpr float kRowsPerMetre = kHeight / 4.0415f;

// A frame's pixels, top row first, with which of them differ from the sky.
struct Picture {
    std::vector<unsigned char> rgba;
    std::vector<bool> figure;
    bool at(int x, int y) const { return figure[std::size_t(y * kWidth + x)]; }
    // The height above the floor, in metres, of the highest row the figure reaches.
    float top() const {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y)) return 0.9f + (kHeight / 2.0f - y) / kRowsPerMetre;
        return -1;
    }
};

Picture Read() {
    Picture p;
    p.rgba.resize(std::size_t(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    // GL's rows run bottom up.
    std::vector<unsigned char> flipped(p.rgba.size());
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&p.rgba[std::size_t((kHeight - 1 - y) * kWidth * 4)], kWidth * 4,
                    &flipped[std::size_t(y * kWidth * 4)]);
    p.rgba.swap(flipped);
    const unsigned char* sky = &p.rgba[0];
    p.figure.resize(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < p.figure.size(); ++i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(p.rgba[i * 4 + c] - sky[c]));
        p.figure[i] = d > 6;
    }
    return p;
}

// How many pixels of the rows between heights `low` and `high` (metres) are figure in one
// picture and not in the other.
int Differ(const Picture& a, const Picture& b, float low, float high) {
    const int y0 = std::clamp(int(kHeight / 2.0f - (high - 0.9f) * kRowsPerMetre), 0, kHeight);
    const int y1 = std::clamp(int(kHeight / 2.0f - (low - 0.9f) * kRowsPerMetre), 0, kHeight);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < kWidth; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

constexpr const char* kMoonlight = R"({"name": "Sun", "rotation": [30, 60, 0],
    "components": [{"type": "Light", "lightType": "directional", "intensity": 1.2}]})";

class GuardDrawing {
public:
    // `name` starts the saved pictures' names; `lights` are the scene's other objects.
    GuardDrawing(test::GlTestWindow& window, std::string name,
                 const std::string& lights = kMoonlight)
        : window(window), name(name) {
        RegisterEngineTypes(Registry::Get());
        // The animator's states carry the clips' names and lengths.
        const std::string text = R"({"objects": [
            {"name": "Guard", "rotation": [0, 90, 0], "components": [
                {"type": "Animator", "states": [
                    {"name": "Idle", "length": 2, "loop": true},
                    {"name": "Walk", "length": 1, "loop": true},
                    {"name": "Chase", "length": 0.6, "loop": true},
                    {"name": "Attack", "length": 1},
                    {"name": "Death", "length": 1.2}]},
                {"type": "MeshRenderer", "file": "models/guard.glb"}]},
            {"name": "Eye", "position": [0, 0.9, -3.5], "components": [{"type": "Camera"}]},
            {"name": "Backdrop", "position": [0, 0, 6], "components": [{"type": "MeshRenderer",
                "mesh": "quad", "size": [60, 60, 1], "color": [0, 0, 0, 1]}]},
            )" + lights + "]}";
        engine.setSceneBuilder([text](Engine& e, const std::string& name, std::string& error) {
            return LoadSceneFromText(e, name, "t.json", text, error);
        });
        std::string error;
        loaded = engine.LoadSceneNow("T", &error) && renderer.Init(HUSHFALL_CONTENT_DIR, error);
        EXPECT_TRUE(loaded) << error;
        if (loaded) animator = engine.scene()->FindByPath("Guard")->GetComponent<Animator>();
        // Low quality draws no film grain, so the black backdrop behind the guard (which hides
        // the night sky's gradient and stars) reads as one colour and the figure stands out.
        RenderSettings::Of(engine).SetQualityLevel(0);
    }
    ~GuardDrawing() { renderer.Shutdown(); }

    // The guard `frames` frames into `state` (entered from Idle), drawn and saved.
    Picture Draw(const std::string& state, int frames) {
        animator->Play("Idle");
        animator->PlayFromStart(state);
        for (int i = 0; i < frames; ++i) engine.Frame(kDt);
        renderer.Draw(engine, kWidth, kHeight);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::string png = test::TestBinaryDir() + "/render-" + name + "-" + state + "-" +
                                std::to_string(frames) + ".png";
        EXPECT_TRUE(window.SavePng(png)) << png;
        return Read();
    }

    test::GlTestWindow& window;
    std::string name;
    AppEngine engine{EngineConfig{.contentDir = HUSHFALL_CONTENT_DIR}};
    Renderer renderer;
    Animator* animator = nullptr;
    bool loaded = false;
};

TEST(SkinnedModel, TheGuardsLimbsMoveWithItsStatesAndTheDeadLieLow) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    std::vector<std::string> content;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "content") content.emplace_back(line);
    });
    GuardDrawing guard(window, "Guard");
    ASSERT_TRUE(guard.loaded);

    // Past the 0.2 s cross-fade each picture is its clip alone. Standing, the hat's crown is
    // 1.9 m up; 21 frames into the attack (0.35 s) both hands are over the head.
    const Picture idle = guard.Draw("Idle", 30);
    const Picture stride = guard.Draw("Walk", 30);      // 0.5 s: the other foot forward
    const Picture strideBack = guard.Draw("Walk", 60);  // 1 s: round to where it began
    const Picture swing = guard.Draw("Attack", 21);
    const Picture dead = guard.Draw("Death", 120);
    Log::SetSink({});
    EXPECT_TRUE(content.empty()) << content.front();

    EXPECT_NEAR(idle.top(), 1.9f, 0.05f);
    // The model's own colours: blue overalls, a red shirt.
    int blue = 0, red = 0;
    for (std::size_t i = 0; i < idle.figure.size(); ++i) {
        if (!idle.figure[i]) continue;
        const int r = idle.rgba[i * 4], b = idle.rgba[i * 4 + 2];
        blue += b > r + 8;
        red += r > b + 8;
    }
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 30);
    EXPECT_GT(Differ(idle, stride, 0, 0.9f), 200) << "the legs swing below the hips";
    EXPECT_GT(Differ(stride, strideBack, 0, 0.9f), 200);
    EXPECT_GT(swing.top(), 2.1f) << "the hands rise over the hat";
    EXPECT_GT(Differ(idle, swing, 1.0f, 2.4f), 300);
    EXPECT_LT(dead.top(), 0.5f) << "the body lies on the floor";
    EXPECT_GT(dead.top(), 0.05f);
}

}  // namespace
}  // namespace hf

namespace hf {
namespace {

// A torch 2 m to the guard's right and 2.5 m before it throws its shadow on a wall 1 m behind
// it, up and to the left: the shadow's rows between 2.3 m and 3 m on the wall (the wall is
// 4.5 m from the camera, 46 rows a metre) stay lit while the guard stands, and darken where the
// attack raises its arms, so the shadow bends as the body does.
TEST(SkinnedModel, TheTorchsShadowBendsWithTheBody) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    GuardDrawing guard(window, "Guard-shadow", R"(
        {"name": "Wall", "position": [0, 2, 1], "components": [{"type": "MeshRenderer",
            "mesh": "quad", "size": [10, 8, 1], "castShadows": false}]},
        {"name": "Torch", "position": [2, 1.2, -2.5], "rotation": [0, -35.5, 0],
            "components": [{"type": "Light", "lightType": "spot", "spotAngle": 70,
            "range": 20, "intensity": 3, "castShadows": true}]})");
    ASSERT_TRUE(guard.loaded);
    RenderSettings::Of(guard.engine).SetQualityLevel(2);  // Low casts no shadows
    const auto shade = [](const Picture& p) {
        int dark = 0;
        for (int y = 23; y < 55; ++y)
            for (int x = 80; x < 145; ++x) {
                const unsigned char* c = &p.rgba[std::size_t(y * kWidth + x) * 4];
                dark += c[0] + c[1] + c[2] < 3 * 40;
            }
        return dark;
    };
    const Picture idle = guard.Draw("Idle", 30);
    const Picture swing = guard.Draw("Attack", 21);
    const unsigned char* lit = &idle.rgba[std::size_t(40 * kWidth + 100) * 4];
    EXPECT_GT(lit[0] + lit[1] + lit[2], 3 * 80) << "the wall there is in the torch's light";
    EXPECT_LT(shade(idle), 20);
    EXPECT_GT(shade(swing), 60) << "the raised arms' shadow";
}

// The skinned programs build on OpenGL ES 3.0 (WebGL 2 on a phone) and bend the guard there
// as on the desktop.
TEST(SkinnedModel, TheGuardBendsOnOpenGlEsToo) {
    test::GlTestWindow window(kWidth, kHeight, /*es=*/true);
    HF_REQUIRE_GL_WINDOW(window);
    ASSERT_FALSE(epoxy_is_desktop_gl());
    GuardDrawing guard(window, "Guard-es");
    ASSERT_TRUE(guard.loaded);
    const Picture idle = guard.Draw("Idle", 30);
    const Picture swing = guard.Draw("Attack", 21);
    EXPECT_NEAR(idle.top(), 1.9f, 0.05f);
    EXPECT_GT(swing.top(), 2.1f);
}

}  // namespace
}  // namespace hf
