// How the drawn scene looks, read back from a real GL 3.3 core context under a private Xvfb:
// textures repeating by the metre (tileSize), mipmapped and filtered, the torch on a near wall
// without whiting it out, the night sky, and the vignette and film grain of each quality level.
// The drawings are saved beside the test executable (build/tests/look-*.png).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "app/draw/Texture.h"
#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::string kData = HUSHFALL_TEST_DATA "/render";

float luminance(const std::vector<unsigned char>& p) {
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// A scene from text, drawn once at `level`; the window then holds the frame.
struct Drawn {
    AppEngine engine{EngineConfig{.contentDir = kData}};
    Renderer renderer;
    std::string error;

    bool load(const std::string& text) {
        engine.setSceneBuilder([text](Engine& e, const std::string& name, std::string& err) {
            return LoadSceneFromText(e, name, "t.json", text, err);
        });
        return engine.LoadSceneNow("T", &error) && renderer.Init(kData, error);
    }
    void draw(int level) {
        RenderSettings::Of(engine).SetQualityLevel(level);
        renderer.Draw(engine, kWidth, kHeight);
    }
};

// The stripes image is four white columns, then four grey (128) ones. Seen straight on, 20.8
// pixels a metre (a floor 10 m below the eye) or 34.6 (a wall 6 m ahead): the number of times
// the colour flips across the middle `span` metres either side counts the repeats there.
TEST(RendererLook, TexturesRepeatByTheFacesSizeInTheWorld) {
    struct Case {
        const char* what;
        const char* object;  // the textured surface
        float pixelsPerMetre;
        float span;
        int flips;
    };
    const Case cases[] = {
        {"a 20 m floor, one repeat a metre",
         R"("mesh": "plane", "size": [20, 1, 20], "tileSize": 1)", 20.78f, 4.9f, 19},
        {"the floor, one repeat every 2 m",
         R"("mesh": "plane", "size": [20, 1, 20], "tileSize": 2)", 20.78f, 4.9f, 9},
        {"the floor stretched once (tileSize 0)", R"("mesh": "plane", "size": [20, 1, 20])", 20.78f,
         4.9f, 1},
        {"a 14 m wall, one repeat a metre", R"("mesh": "box", "size": [14, 4, 0.2], "tileSize": 1)",
         34.64f, 4.2f, 17},
    };
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool floor = std::string(c.object).find("plane") != std::string::npos;
        // The floor lies 10 m below an eye looking down, lit from above; the wall stands 6 m
        // ahead of an eye looking at it, lit from behind the eye.
        const std::string text =
            std::string(R"({"objects": [
            {"name": "Light", "rotation": )") +
            (floor ? "[90, 0, 0]" : "[0, 0, 0]") +
            R"(, "components": [{"type": "Light", "lightType": "directional"}]},
            {"name": "Surface", "position": )" +
            (floor ? "[0, 0, 0]" : "[0, 0, 6.1]") +
            R"(, "components": [{"type": "MeshRenderer", "texture": "images/stripes.png", )" +
            c.object + R"(}]},
            {"name": "Eye", "position": )" +
            (floor ? "[0, 10, 0]" : "[0, 0, 0]") + R"(, "rotation": )" +
            (floor ? "[90, 0, 0]" : "[0, 0, 0]") + R"(, "components": [{"type": "Camera"}]}]})";
        Drawn d;
        ASSERT_TRUE(d.load(text)) << d.error;
        d.draw(0);  // no grain: single pixels compare
        const int from = int(std::lround(kWidth / 2 - c.span * c.pixelsPerMetre));
        const int to = int(std::lround(kWidth / 2 + c.span * c.pixelsPerMetre));
        int flips = 0;
        bool bright = luminance(window.Pixel(from, kHeight / 2)) > 140;
        for (int x = from + 1; x <= to; ++x) {
            const float l = luminance(window.Pixel(x, kHeight / 2));
            // Between the two levels the filtered edge is neither; it keeps the last side.
            if (l > 160 && !bright) ++flips, bright = true;
            if (l < 120 && bright) ++flips, bright = false;
        }
        EXPECT_EQ(flips, c.flips);
        if (c.flips == 19 && floor)
            EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/look-TiledFloor.png"));
    }
}

// Images are mipmapped and sampled trilinearly, and anisotropically where the GL can.
TEST(RendererLook, TexturesAreMipmappedAndFilteredForSlantedSurfaces) {
    test::GlTestWindow window(64, 48);
    HF_REQUIRE_GL_WINDOW(window);
    std::string error;
    const GLuint tex = LoadTextureFile(kData + "/images/stripes.png", error);
    ASSERT_NE(tex, 0u) << error;
    glBindTexture(GL_TEXTURE_2D, tex);
    GLint minFilter = 0, magFilter = 0, level3 = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &level3);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(level3, 1) << "the 8 px image's last mipmap";
    const float most = MaxAnisotropy();
    std::printf("anisotropy: up to %.0f\n", double(most));
    if (most > 1) {
        GLfloat set = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &set);
        EXPECT_EQ(set, std::min(most, 8.0f));
    }
    glDeleteTextures(1, &tex);
}

// The player's torch (a shadow-casting spot light of 3 reaching 25 m) on a wall 2 m ahead: the
// stripes stay apart (grey at about half the white) and the white is short of full, instead of
// one flat white disc; without the wall, the same torch still lights the floor 10 m ahead, and
// half as much while it flickers at half its light.
TEST(RendererLook, TheTorchLightsANearWallWithoutWhitingItOut) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    const std::string torch = R"(
        {"name": "Eye", "components": [{"type": "Camera"},
            {"type": "Light", "lightType": "spot", "color": [1, 0.93, 0.8, 1], "intensity": 3,
             "range": 25, "spotAngle": 50, "castShadows": true}]},
        {"name": "Floor", "position": [0, -1.5, 10], "components": [{"type": "MeshRenderer",
            "mesh": "plane", "size": [30, 1, 30], "castShadows": false}]})";
    {
        SCOPED_TRACE("a wall 2 m ahead");
        Drawn d;
        // One repeat every 0.5 m: white from x = 0 to 0.25 m, grey from -0.25 to 0 (104 px a m).
        ASSERT_TRUE(d.load(R"({"objects": [)" + torch + R"(,
            {"name": "Wall", "position": [0, 0, 2.1], "components": [{"type": "MeshRenderer",
                "size": [6, 4, 0.2], "texture": "images/stripes.png", "tileSize": 0.5}]}]})"))
            << d.error;
        d.draw(0);
        EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/look-TorchWall.png"));
        const auto white = window.Pixel(kWidth / 2 + 13, kHeight / 2);
        const auto grey = window.Pixel(kWidth / 2 - 13, kHeight / 2);
        std::printf("torch on a near wall: white stripe %d %d %d, grey stripe %d %d %d\n", white[0],
                    white[1], white[2], grey[0], grey[1], grey[2]);
        EXPECT_LT(white[0], 250);
        EXPECT_GT(luminance(white), 180);
        const float ratio = luminance(grey) / luminance(white);
        EXPECT_GT(ratio, 0.44f);
        EXPECT_LT(ratio, 0.6f);
    }
    {
        SCOPED_TRACE("the floor 10 m ahead");
        Drawn d;
        ASSERT_TRUE(d.load(R"({"objects": [)" + torch + "]}")) << d.error;
        d.draw(0);
        // 10 m ahead the floor is 1.5 m below the eye: 31 px below the middle.
        const float lit = luminance(window.Pixel(kWidth / 2, kHeight / 2 + 31));
        const float dark = luminance(window.Pixel(8, kHeight / 2 + 31));
        std::printf("torch on the floor 10 m ahead: %.1f, outside the beam %.1f\n", double(lit),
                    double(dark));
        EXPECT_GT(lit, dark * 1.8f + 10);
        // A torch flickering at half its light this frame lights the floor half as much.
        d.engine.scene()->FindByPath("Eye")->GetComponent<Light>()->flicker = 0.5f;
        d.draw(0);
        const float dimmed = luminance(window.Pixel(kWidth / 2, kHeight / 2 + 31));
        EXPECT_NEAR(dimmed - dark, (lit - dark) / 2, 3);
    }
}

// A night sky (the sky's exposure at 0.1): dark blue-black, deeper overhead than at the horizon,
// a few stars, and the moon where the directional light comes from (straight ahead, 30 degrees
// up, in the middle of an eye looking 30 degrees up). By day the same sky has no stars and no
// moon, and is the scene's sky colour at the horizon.
TEST(RendererLook, TheNightSkyHasStarsAndTheMoonWhereTheLightComesFrom) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    for (float exposure : {0.1f, 1.0f}) {
        const bool night = exposure < 0.5f;
        SCOPED_TRACE(night ? "night" : "day");
        Drawn d;
        ASSERT_TRUE(d.load(R"({"objects": [
            {"name": "Lighting", "components": [{"type": "SceneLighting", "skyExposure": )" +
                           std::to_string(exposure) + R"(}]},
            {"name": "Moon", "rotation": [30, 180, 0], "components": [{"type": "Light",
                "lightType": "directional", "intensity": 0.2}]},
            {"name": "Eye", "rotation": [-30, 0, 0], "components": [{"type": "Camera"}]}]})"))
            << d.error;
        d.draw(0);
        EXPECT_TRUE(window.SavePng(test::TestBinaryDir() +
                                   (night ? "/look-NightSky.png" : "/look-DaySky.png")));
        const auto moon = window.Pixel(kWidth / 2, kHeight / 2);
        const auto horizon = window.Pixel(kWidth / 2, kHeight - 2);
        const auto overhead = window.Pixel(kWidth / 2, 2);
        int stars = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (std::hypot(x - kWidth / 2, y - kHeight / 2) < 40) continue;  // the moon's glow
                const auto p = window.Pixel(x, y);
                stars += luminance(p) > luminance(horizon) + 25;
            }
        std::printf("%s sky: moon %d %d %d, horizon %d %d %d, overhead %d %d %d, %d star pixels\n",
                    night ? "night" : "day", moon[0], moon[1], moon[2], horizon[0], horizon[1],
                    horizon[2], overhead[0], overhead[1], overhead[2], stars);
        EXPECT_LT(luminance(overhead), luminance(horizon));
        if (night) {
            EXPECT_GT(luminance(moon), 150);
            EXPECT_LT(luminance(horizon), 16);
            EXPECT_GT(horizon[2], 2 * horizon[0]) << "blue-black, not grey";
            EXPECT_GT(stars, 2);
            EXPECT_LT(stars, 400);
        } else {
            EXPECT_EQ(stars, 0);
            EXPECT_LT(luminance(moon), luminance(horizon) + 3);
            // The default sky colour (0.32, 0.38, 0.48) at the horizon.
            EXPECT_NEAR(horizon[2], 0.48f * 255, 6);
        }
    }
}

// A grey wall filling the screen at each quality level: the corners darken (the vignette) at
// every level; Normal and High add a film grain that moves from frame to frame, Low none.
TEST(RendererLook, VignetteAtEveryLevelAndFilmGrainAtNormalAndHigh) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    Drawn d;
    ASSERT_TRUE(d.load(R"({"objects": [
        {"name": "Wall", "position": [0, 0, 2], "components": [{"type": "MeshRenderer",
            "mesh": "quad", "size": [20, 20, 1], "color": [0, 0, 0, 1],
            "emission": [0.5, 0.5, 0.5]}]},
        {"name": "Eye", "components": [{"type": "Camera"}]}]})"))
        << d.error;
    struct Case {
        int level;
        bool grain;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE("quality level " + std::to_string(c.level));
        d.draw(c.level);
        std::vector<float> first;
        float mean = 0, spread = 0;
        for (int y = kHeight / 2 - 5; y < kHeight / 2 + 5; ++y)
            for (int x = kWidth / 2 - 5; x < kWidth / 2 + 5; ++x)
                first.push_back(window.Pixel(x, y)[1]);
        for (float v : first) mean += v / float(first.size());
        for (float v : first) spread += (v - mean) * (v - mean) / float(first.size());
        const float corner = window.Pixel(4, 4)[1];
        if (c.level == 1) EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/look-Vignette.png"));
        d.draw(c.level);
        int moved = 0;
        std::size_t i = 0;
        for (int y = kHeight / 2 - 5; y < kHeight / 2 + 5; ++y)
            for (int x = kWidth / 2 - 5; x < kWidth / 2 + 5; ++x)
                moved += window.Pixel(x, y)[1] != first[i++];
        std::printf("quality %d: middle %.1f (spread %.2f), corner %.0f, %d of 100 moved\n",
                    c.level, double(mean), double(std::sqrt(spread)), double(corner), moved);
        EXPECT_NEAR(mean, 128, 1.5);
        EXPECT_LT(corner, 0.8f * mean);
        EXPECT_GT(corner, 0.5f * mean);
        if (c.grain) {
            EXPECT_GT(std::sqrt(spread), 1.0f);
            EXPECT_LT(std::sqrt(spread), 6.0f);
            EXPECT_GT(moved, 50);
        } else {
            EXPECT_LT(spread, 1e-3f);
            EXPECT_EQ(moved, 0);
        }
    }
}

// The shipped textures on a night yard (NightYard.json: gravel underfoot, a plank fence 3.5 m
// ahead in the torch, a brick shed with a slate roof beyond, a moon): the lit planks show their
// boards and grain without whiting out, the gravel before them shows its stones, and the sky is
// night-dark.
TEST(RendererLook, ShippedTexturesShowTheirGrainUnderTheTorchAtNight) {
    test::GlTestWindow window(640, 360);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    std::ifstream in(kData + "/scenes/NightYard.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AppEngine engine{EngineConfig{.contentDir = HUSHFALL_CONTENT_DIR}};
    engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& err) {
        return LoadSceneFromText(e, name, "NightYard.json", text, err);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("NightYard", &error)) << error;
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(HUSHFALL_CONTENT_DIR, error)) << error;
    RenderSettings::Of(engine).SetQualityLevel(0);  // no grain: the spread is the texture's
    renderer.Draw(engine, 640, 360);
    EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/look-NightYard.png"));
    RenderSettings::Of(engine).SetQualityLevel(2);
    renderer.Draw(engine, 640, 360);
    EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/look-NightYard-high.png"));
    RenderSettings::Of(engine).SetQualityLevel(0);
    renderer.Draw(engine, 640, 360);
    // Mean and spread of the luminance over a 40 x 40 patch centred on (x, y).
    const auto spread = [&](int x, int y, float& mean) {
        float sum = 0, squares = 0;
        for (int dy = -20; dy < 20; ++dy)
            for (int dx = -20; dx < 20; ++dx) {
                const float l = luminance(window.Pixel(x + dx, y + dy));
                sum += l;
                squares += l * l;
            }
        mean = sum / 1600;
        return std::sqrt(std::max(0.0f, squares / 1600 - mean * mean));
    };
    float planks = 0, gravel = 0;
    const float planksSpread = spread(320, 210, planks);
    const float gravelSpread = spread(320, 310, gravel);
    const auto sky = window.Pixel(600, 8);
    std::printf("night yard: planks %.1f (spread %.1f), gravel %.1f (spread %.1f), sky %d %d %d\n",
                double(planks), double(planksSpread), double(gravel), double(gravelSpread), sky[0],
                sky[1], sky[2]);
    EXPECT_GT(planks, 60);
    EXPECT_LT(planks, 220);
    EXPECT_GT(planksSpread, 6);
    EXPECT_GT(gravelSpread, 3);
    EXPECT_LT(luminance(sky), 25);
}

// A scene without a camera (a menu, the game-over screen) shows nothing of the world: black
// behind its widgets, not the sky's colour.
TEST(RendererLook, WithoutACameraTheScreenIsBlack) {
    test::GlTestWindow window(kWidth, kHeight);
    HF_REQUIRE_GL_WINDOW(window);
    RegisterEngineTypes(Registry::Get());
    Drawn d;
    ASSERT_TRUE(d.load(R"({"objects": [
        {"name": "Lighting", "components": [{"type": "SceneLighting", "skyExposure": 1}]}]})"))
        << d.error;
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("quality level " + std::to_string(level));
        d.draw(level);
        EXPECT_EQ(window.Pixel(kWidth / 2, kHeight / 2),
                  (std::vector<unsigned char>{0, 0, 0, 255}));
        EXPECT_EQ(window.Pixel(3, 3), (std::vector<unsigned char>{0, 0, 0, 255}));
    }
}

}  // namespace
}  // namespace hf
