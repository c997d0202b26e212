// The renderer draws into a real GL 3.3 core context (Mesa under a private Xvfb display) and the
// pixels are read back: fog, lit and unlit faces at every quality level, the torch on a shipped
// level, its shadow, particles, missing files, and the shaders on OpenGL ES. The drawings are
// saved as PNGs beside the test executable (build/tests/render-*.png) for a person to look at.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "app/draw/Shaders.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneLoader.h"
#include "game/register.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

template <typename T>
float luminance(const std::vector<T>& p) {
    return 0.2126f * float(p[0]) + 0.7152f * float(p[1]) + 0.0722f * float(p[2]);
}

template <typename T>
std::string describe(const std::vector<T>& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", double(p[0]), double(p[1]),
                  double(p[2]));
    return text;
}

// The mean RGB of the 7 x 7 pixels around (x, y): Normal and High draw a film grain that moves
// every frame, whose mean over a patch is all but 0.
std::vector<float> patch(const test::GlTestWindow& window, int x, int y) {
    std::vector<float> sum(3, 0.0f);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const auto p = window.Pixel(x + dx, y + dy);
            for (int i = 0; i < 3; ++i) sum[std::size_t(i)] += float(p[std::size_t(i)]) / 49;
        }
    return sum;
}

// The sizes of LitBox.json: a white box (0.9 grey) turned 45 degrees, 5 m ahead, its right face
// in a directional light of 1 along -x, so it gets cos 45; the sky's light (0.1, 0.3, 0.9) gives
// a quarter of itself to every face; the far wall at 400 m is all fog (0.6, 0.2, 0.4). The light
// arriving on a face bends over above 0.7 toward 1 (the highlight shoulder): the lit face's
// 0.732, 0.782, 0.932 arrive as 0.729, 0.764, 0.831. The probes lie inside the vignette's clear
// middle.
TEST(Renderer, DrawsFogAndLitFacesAtEveryQualityLevel) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    AppEngine engine(EngineConfig{.contentDir = HUSHFALL_TEST_DATA "/render"});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("LitBox", &error)) << error;
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(HUSHFALL_TEST_DATA "/render", error)) << error;

    const float arriving[3] = {0.729f, 0.764f, 0.831f};
    const float ambient[3] = {0.025f, 0.075f, 0.225f};
    const unsigned char fog[3] = {153, 51, 102};
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("quality level " + std::to_string(level));
        RenderSettings::Of(engine).SetQualityLevel(level);
        renderer.Draw(engine, kWidth, kHeight);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::string png =
            test::TestBinaryDir() + "/render-LitBox-q" + std::to_string(level) + ".png";
        EXPECT_TRUE(window.SavePng(png)) << png;

        const auto far = patch(window, kWidth / 2, 200);
        const auto unlit = patch(window, kWidth / 2 - 25, kHeight / 2);
        const auto lit = patch(window, kWidth / 2 + 25, kHeight / 2);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(far[i], fog[i], 1.5) << "far away " << describe(far);
            // The box is about 4.3 m off: the fog takes under 1 % of its colour.
            EXPECT_NEAR(lit[i], 255 * 0.9f * arriving[i], 6) << "lit " << describe(lit);
            EXPECT_NEAR(unlit[i], 255 * 0.9f * ambient[i], 4) << "unlit " << describe(unlit);
        }
        EXPECT_GT(luminance(lit), luminance(unlit) + 100);
        EXPECT_GT(luminance(lit), luminance(far) + 50);
        std::printf("quality %d: far %s, lit face %s, unlit face %s -> %s\n", level,
                    describe(far).c_str(), describe(lit).c_str(), describe(unlit).c_str(),
                    png.c_str());
    }
    renderer.Shutdown();
}

// The player of the first level stands on a lit floor: the torch on its camera lights the
// floor ahead, brighter than the floor farther off at the screen's side.
TEST(Renderer, ShippedLevelShowsTheFloorUnderThePlayersTorch) {
    test::GlTestWindow window(640, 360);
    HF_REQUIRE_GL_WINDOW(window);
    game::RegisterAll(Registry::Get());
    AppEngine engine(EngineConfig{.contentDir = HUSHFALL_CONTENT_DIR});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("TestLevel", &error)) << error;
    engine.Frame(1.0f / 60);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(HUSHFALL_CONTENT_DIR, error)) << error;
    RenderSettings::Of(engine).SetQualityLevel(1);
    renderer.Draw(engine, 640, 360);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::string png = test::TestBinaryDir() + "/render-TestLevel.png";
    EXPECT_TRUE(window.SavePng(png)) << png;

    const auto torchlit = window.Pixel(320, 300);
    const auto side = window.Pixel(5, 355);
    std::printf("TestLevel: floor in the torch %s, floor at the side %s -> %s\n",
                describe(torchlit).c_str(), describe(side).c_str(), png.c_str());
    EXPECT_GT(luminance(torchlit), luminance(side) + 15);
    renderer.Shutdown();
}

// Model and image files that are missing are reported once as missing content and skipped:
// the model draws nothing, the surface without its image keeps its colour, a model that is
// there draws.
TEST(Renderer, MissingFilesAreReportedOnceAndSkipped) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    AppEngine engine(EngineConfig{.contentDir = HUSHFALL_TEST_DATA "/render"});
    // Left: a model file that is not there; middle: a red box whose image is not there;
    // right: the one-triangle model, turned to face the camera.
    const std::string text = R"({"objects": [
        {"name": "Ghost", "position": [-1.5, 0, 5], "components": [{"type": "MeshRenderer",
            "file": "models/none.glb", "emission": [1, 1, 1]}]},
        {"name": "Crate", "position": [0, 0, 5], "components": [{"type": "MeshRenderer",
            "size": [0.5, 0.5, 0.5], "color": [0, 0, 0, 1], "emission": [1, 0, 0],
            "texture": "images/none.png"}]},
        {"name": "Sign", "position": [0.2, 0, 7], "rotation": [0, 180, 0],
            "components": [{"type": "MeshRenderer",
            "file": "models/triangle.gltf", "color": [0, 0, 0, 1], "emission": [0, 1, 0]}]},
        {"name": "Eye", "components": [{"type": "Camera"}]}]})";
    engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, "t.json", text, error);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
    std::vector<std::string> content;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "content") content.emplace_back(line);
    });
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(HUSHFALL_TEST_DATA "/render", error)) << error;
    // Low draws no film grain, so single pixels can be compared.
    RenderSettings::Of(engine).SetQualityLevel(0);
    for (int frame = 0; frame < 3; ++frame) renderer.Draw(engine, kWidth, kHeight);
    Log::SetSink({});
    EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/render-MissingFiles.png"));

    ASSERT_EQ(content.size(), 2u);
    EXPECT_NE(content[0].find("models/none.glb"), std::string::npos) << content[0];
    EXPECT_NE(content[0].find("Ghost"), std::string::npos) << content[0];
    EXPECT_NE(content[1].find("images/none.png"), std::string::npos) << content[1];
    // The screen is 2.887 m high at 5 m, 120 pixels to the half: the ghost would sit at
    // x = 160 - 1.5 * 41.6; the sky there is the sky at the same height on the other side.
    const auto sky = window.Pixel(160 + 62, kHeight / 2);
    EXPECT_EQ(window.Pixel(160 - 62, kHeight / 2), sky);
    EXPECT_EQ(window.Pixel(kWidth / 2, kHeight / 2), (std::vector<unsigned char>{255, 0, 0, 255}));
    // The model's front faces its object's forward; turned around, its triangle stands 5 m
    // ahead with the right angle at x = 0.2 and its legs running 1 m right and 1 m up.
    const float perMetre = 120 / (5 * 0.57735f);
    const auto sign = window.Pixel(160 + int(0.5f * perMetre), kHeight / 2 - int(0.2f * perMetre));
    EXPECT_EQ(sign, (std::vector<unsigned char>{0, 255, 0, 255})) << describe(sign);
}

// A spot light with shadows leaves the floor behind a box dark; without, the floor there is lit
// like the floor beside it. Seen from straight above: the light stands at x = 2, 4 m up, facing
// down; a 0.4 m box at x = 1, 1 m up, throws its shadow over x = 0.29 to 1.0 on the floor.
TEST(Renderer, TheTorchsShadowFallsBehindWhatItLights) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    Renderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(HUSHFALL_TEST_DATA "/render", error)) << error;
    for (bool shadows : {true, false}) {
        SCOPED_TRACE(shadows ? "casting shadows" : "without shadows");
        AppEngine engine({});
        const std::string text = std::string(R"({"objects": [
            {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane",
                "size": [20, 1, 20]}]},
            {"name": "Box", "position": [1, 1, 0], "components": [{"type": "MeshRenderer",
                "size": [0.4, 0.4, 0.4]}]},
            {"name": "Torch", "position": [2, 4, 0], "rotation": [90, 0, 0], "components": [
                {"type": "Light", "lightType": "spot", "spotAngle": 90, "range": 20,
                 "intensity": 1, "castShadows": )") +
                                 (shadows ? "true" : "false") + R"(}]},
            {"name": "Eye", "position": [0, 6, 0], "rotation": [90, 0, 0],
                "components": [{"type": "Camera"}]}]})";
        engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& err) {
            return LoadSceneFromText(e, name, "t.json", text, err);
        });
        ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
        for (int level : {1, 2}) {
            SCOPED_TRACE("quality level " + std::to_string(level));
            RenderSettings::Of(engine).SetQualityLevel(level);
            renderer.Draw(engine, kWidth, kHeight);
            // 34.6 pixels a metre on the floor; screen up is world +z.
            const auto behind = patch(window, 177, 120);
            const auto beside = patch(window, 177, 85);
            std::printf("%s, quality %d: floor behind the box %s, beside it %s\n",
                        shadows ? "shadows" : "no shadows", level, describe(behind).c_str(),
                        describe(beside).c_str());
            if (shadows) {
                // Only the sky's quarter (of the default sky 0.32, 0.38, 0.48) reaches it.
                const float sky[3] = {0.32f, 0.38f, 0.48f};
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_NEAR(behind[i], 255 * 0.25f * sky[i], 1.5);
                EXPECT_GT(luminance(beside), luminance(behind) + 80);
                EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/render-Shadow.png"));
            } else {
                EXPECT_NEAR(luminance(behind), luminance(beside), 20);
            }
        }
    }
}

// Particles show while their effect plays and only then. A black wall stands behind them, so the
// night sky's moon and stars light no pixel.
TEST(Renderer, DrawsParticlesWhileTheirEffectPlays) {
    struct Case {
        const char* what;
        bool loop;
        float duration;
        bool play;
        bool shows;
    };
    const Case cases[] = {{"looping effect playing", true, 1, true, true},
                          {"burst still playing", false, 2, true, true},
                          {"burst that has ended", false, 0.2f, true, false},
                          {"never started", true, 1, false, false}};
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    Renderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(HUSHFALL_TEST_DATA "/render", error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine({});
        const std::string text = std::string(R"({"objects": [
            {"name": "Lighting", "components": [{"type": "SceneLighting", "skyExposure": 0}]},
            {"name": "Backdrop", "position": [0, 0, 10], "components": [{"type": "MeshRenderer",
                "mesh": "quad", "size": [40, 40, 1], "color": [0, 0, 0, 1]}]},
            {"name": "Sparks", "position": [0, -0.5, 3], "components": [{"type": "ParticleEffect",
                "loop": )") + (c.loop ? "true" : "false") +
                                 R"(, "duration": )" + std::to_string(c.duration) + R"(}]},
            {"name": "Eye", "components": [{"type": "Camera"}]}]})";
        engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& err) {
            return LoadSceneFromText(e, name, "t.json", text, err);
        });
        ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
        auto* effect = engine.scene()->FindByPath("Sparks")->GetComponent<ParticleEffect>();
        if (c.play) effect->Play();
        for (int f = 0; f < 30; ++f) engine.Frame(1.0f / 60);
        renderer.Draw(engine, kWidth, kHeight);
        int lit = 0;
        for (int y = 0; y < kHeight; y += 2)
            for (int x = 0; x < kWidth; x += 2) lit += luminance(window.Pixel(x, y)) > 20;
        EXPECT_EQ(lit > 0, c.shows) << lit << " pixels lit";
        if (c.shows && c.loop)
            EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/render-Particles.png"));
    }
}

// The same shader bodies build on OpenGL ES 3.0 once their first lines are swapped.
TEST(Renderer, ShadersAlsoBuildForOpenGlEs) {
    test::GlTestWindow window(64, 48, /*es=*/true);
    HF_REQUIRE_GL_WINDOW(window);
    ASSERT_FALSE(epoxy_is_desktop_gl());
    for (const ProgramSource* source :
         {&kSceneProgram, &kDepthProgram, &kParticleProgram, &kSkyProgram, &kPresentProgram}) {
        std::string error;
        const GLuint program = BuildProgram(*source, /*es=*/true, error);
        EXPECT_NE(program, 0u) << error;
        if (program) glDeleteProgram(program);
    }
}

}  // namespace
}  // namespace hf
