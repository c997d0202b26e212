// Pictures and letters as the player sees them, drawn by Dear ImGui on a real GL context (Mesa
// under a private Xvfb display) and read back: an Image draws the picture its sprite names
// (tinted by its colour, stretched over its rectangle), one whose picture is missing says so
// once and draws its colour; and the big titles ("HUSHFALL", "YOU DIED") have edges as sharp as
// small text, at 1280x720 and on a dense 2400x1080 phone, because glyphs are made at the size
// they are drawn. The frames are saved beside the test executable (build/tests/widgets-*.png).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/ui/ImGuiLayer.h"
#include "app/ui/WidgetLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "helpers/GlTestWindow.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace hf {
namespace {

// The frame as drawn, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::array<int, 3> at(int x, int y) const {
        const unsigned char* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    int grey(int x, int y) const { return at(x, y)[1]; }
};

// Draws the engine's widgets twice (the first frame of a new text size asks for its glyphs,
// the second has them) over black and reads the frame back.
Frame Draw(ImGuiLayer& layer, Engine& engine, int width, int height, float scale) {
    layer.SetDpScale(scale);
    for (int i = 0; i < 2; ++i) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        layer.BeginFrame(width, height, 1.0f / 60);
        layer.DrawWidgets(engine);
        layer.EndFrame();
    }
    Frame f{width, height, {}};
    std::vector<unsigned char> upward(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, upward.data());
    const std::size_t row = std::size_t(width) * 4;
    f.rgba.resize(upward.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&upward[std::size_t(height - 1 - y) * row], row, &f.rgba[std::size_t(y) * row]);
    return f;
}

Image* AddImage(Scene& scene, GameObject* canvas, const char* name, const char* sprite,
                WidgetAnchor anchor, Vec2 position, Vec2 size, Vec4 color) {
    auto* im = scene.Spawn(name, canvas)->AddComponent<Image>();
    im->anchor = anchor;
    im->position = position;
    im->size = size;
    im->sprite = sprite;
    im->color = color;
    return im;
}

TEST(WidgetPictures, ImagesDrawTheirPictureAndAMissingOneItsColour) {
    constexpr int kW = 320, kH = 240;
    test::GlTestWindow window(kW, kH);
    HF_REQUIRE_GL_WINDOW(window);
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* canvas = scene.Spawn("Canvas");
    canvas->AddComponent<Canvas>();
    // The hurt flash at half strength over the screen, a coin in the corner, a picture that is
    // not there.
    AddImage(scene, canvas, "Red", "red-flash", WidgetAnchor::Fill, {0, 0}, {0, 0},
             {1, 1, 1, 0.5f});
    AddImage(scene, canvas, "Coin", "coin-icon", WidgetAnchor::TopLeft, {10, 10}, {64, 64},
             {1, 1, 1, 1});
    AddImage(scene, canvas, "Lost", "no-such-picture", WidgetAnchor::TopLeft, {240, 10}, {64, 64},
             {0, 0, 1, 1});
    std::vector<std::string> content;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "content") content.emplace_back(line);
    });
    ImGuiLayer layer;
    std::string error;
    ASSERT_TRUE(layer.Init(HUSHFALL_CONTENT_DIR, 1, error)) << error;
    Frame f = Draw(layer, engine, kW, kH, 1);
    f = Draw(layer, engine, kW, kH, 1);
    layer.Shutdown();
    Log::SetSink({});
    EXPECT_TRUE(window.SavePng(test::TestBinaryDir() + "/widgets-Pictures.png"));

    const auto coin = f.at(42, 42);
    EXPECT_GT(coin[0], 150) << "gold";
    EXPECT_GT(coin[0], coin[2] + 60) << "gold";
    const auto lost = f.at(272, 42);
    EXPECT_EQ(lost, (std::array<int, 3>{0, 0, 255}));
    // The flash is red at the screen's edges and lets the middle through.
    const auto edge = f.at(2, kH / 2), middle = f.at(kW / 2, kH / 2);
    EXPECT_GT(edge[0], 30);
    EXPECT_GT(edge[0], 3 * edge[1]);
    EXPECT_LT(middle[0], edge[0]);
    ASSERT_EQ(content.size(), 1u) << "once, however many frames draw it";
    EXPECT_NE(content[0].find("no-such-picture"), std::string::npos) << content[0];
    EXPECT_NE(content[0].find("Canvas/Lost"), std::string::npos) << content[0];
}

// A picture stretched over its rectangle keeps its own edges: the stripes image (white on its
// left half, grey on its right) drawn twenty times its size is white at its left edge and grey
// at its right, with nothing of the other side wrapped in.
TEST(WidgetPictures, APicturesEdgesAreItsOwn) {
    constexpr int kW = 320, kH = 240;
    test::GlTestWindow window(kW, kH);
    HF_REQUIRE_GL_WINDOW(window);
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* canvas = scene.Spawn("Canvas");
    canvas->AddComponent<Canvas>();
    AddImage(scene, canvas, "Stripes", "stripes", WidgetAnchor::TopLeft, {40, 40}, {160, 80},
             {1, 1, 1, 1});
    ImGuiLayer layer;
    std::string error;
    ASSERT_TRUE(layer.Init(HUSHFALL_TEST_DATA "/render", 1, error)) << error;
    const Frame f = Draw(layer, engine, kW, kH, 1);
    layer.Shutdown();
    EXPECT_NEAR(f.grey(40, 80), 255, 2) << "the left edge";
    EXPECT_NEAR(f.grey(199, 80), 128, 2) << "the right edge";
}

// The mean number of pixels between dark (under 10 % of the text's white) and bright (over
// 90 %) where a row of `r` crosses a glyph's edge: about one pixel of anti-aliasing for glyphs
// made at their size, several where small glyphs are stretched.
float MeanEdgeRamp(const Frame& f, const ScreenRect& r, int& edges) {
    const int dark = 24, bright = 216;
    float total = 0;
    edges = 0;
    for (int y = int(r.minY); y < int(r.maxY); ++y) {
        int lastDark = -1, lastBright = -1;
        for (int x = int(r.minX); x < int(r.maxX); ++x) {
            const int g = f.grey(x, y);
            if (g <= dark) {
                if (lastBright >= 0 && lastBright > lastDark)
                    total += float(x - lastBright - 1), ++edges;
                lastDark = x;
            } else if (g >= bright) {
                if (lastDark >= 0 && lastDark > lastBright)
                    total += float(x - lastDark - 1), ++edges;
                lastBright = x;
            }
        }
    }
    return edges ? total / float(edges) : 99.0f;
}

TEST(WidgetPictures, BigTitlesAreAsSharpAsSmallTextAtEverySize) {
    struct Screen {
        int width, height;
        float scale;
    };
    const Screen screens[] = {{1280, 720, 1.0f}, {2400, 1080, 2.75f}};
    test::GlTestWindow window(2400, 1080);
    HF_REQUIRE_GL_WINDOW(window);
    test::NavCache cache;
    game::RegisterAll(Registry::Get());
    ImGuiLayer layer;
    std::string error;
    ASSERT_TRUE(layer.Init(HUSHFALL_CONTENT_DIR, 1, error)) << error;
    for (const char* sceneName : {"Menu", "GameOver"}) {
        AppEngine engine{EngineConfig{HUSHFALL_CONTENT_DIR, "", 1}};
        ASSERT_TRUE(engine.LoadSceneNow(sceneName, &error)) << error;
        engine.RunFrames(1, 1.0f / 60);
        const Text* title = engine.scene()->FindByPath("Canvas/Title")->GetComponent<Text>();
        ASSERT_NE(title, nullptr);
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(sceneName) + " at " + std::to_string(s.width));
            const Frame f = Draw(layer, engine, s.width, s.height, s.scale);
            const std::string png = test::TestBinaryDir() + "/widgets-" + sceneName + "-" +
                                    std::to_string(s.width) + ".png";
            EXPECT_TRUE(window.SavePng(png, s.width, s.height)) << png;
            const ScreenRect r = LayoutRect(*title, float(s.width), float(s.height), s.scale);
            int edges = 0;
            const float ramp = MeanEdgeRamp(f, r, edges);
            std::printf("%s \"%s\" at %dx%d: %d edges, %.2f px between dark and bright\n",
                        sceneName, title->text.c_str(), s.width, s.height, edges, double(ramp));
            EXPECT_GT(edges, 40) << "the title is drawn";
            EXPECT_LT(ramp, 1.6f);
        }
    }
    layer.Shutdown();
}

}  // namespace
}  // namespace hf
