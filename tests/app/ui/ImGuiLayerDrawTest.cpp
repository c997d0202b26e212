// The widgets on a real GL context (Mesa under a private Xvfb display), desktop core and the
// phones' OpenGL ES alike: a button fills its rectangle and nothing outside it, and a Hebrew
// label draws glyphs, not an empty rectangle.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/Services.h"
#include "app/ui/ImGuiLayer.h"
#include "app/ui/WidgetLayout.h"
#include "engine/ui/Widgets.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// Pixels that differ from the black the frame was cleared to, inside `r` (y down).
int LitPixels(const std::vector<unsigned char>& rgba, const ScreenRect& r) {
    int lit = 0;
    for (int y = static_cast<int>(r.minY); y < static_cast<int>(r.maxY); ++y)
        for (int x = static_cast<int>(r.minX); x < static_cast<int>(r.maxX); ++x) {
            const unsigned char* p =
                &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++lit;
        }
    return lit;
}

struct Context {
    const char* name;
    bool es;  // OpenGL ES 3.0, else desktop 3.3 core
};

class ImGuiLayerDraw : public testing::TestWithParam<Context> {};

INSTANTIATE_TEST_SUITE_P(Contexts, ImGuiLayerDraw,
                         testing::Values(Context{"Core33", false}, Context{"Es30", true}),
                         [](const testing::TestParamInfo<Context>& info) {
                             return info.param.name;
                         });

TEST_P(ImGuiLayerDraw, ButtonFillsItsRectangleAndAHebrewLabelDrawsGlyphs) {
    test::GlTestWindow window(kWidth, kHeight, GetParam().es);
    HF_REQUIRE_GL_WINDOW(window);
    EXPECT_EQ(epoxy_is_desktop_gl(), !GetParam().es);

    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* canvas = scene.Spawn("Canvas");
    canvas->AddComponent<Canvas>();
    auto* button = scene.Spawn("Start", canvas)->AddComponent<Button>();
    button->anchor = WidgetAnchor::TopLeft;
    button->position = {20, 20};
    button->size = {100, 50};
    auto* label = scene.Spawn("Greeting", canvas)->AddComponent<RtlLabel>();
    label->anchor = WidgetAnchor::TopLeft;
    label->position = {20, 120};
    label->size = {200, 40};
    label->text = "שלום 42";
    auto* blank = scene.Spawn("Blank", canvas)->AddComponent<RtlLabel>();
    blank->anchor = WidgetAnchor::TopLeft;
    blank->position = {20, 180};
    blank->size = {200, 40};

    {
        ImGuiLayer layer;
        std::string error;
        ASSERT_TRUE(layer.Init(HUSHFALL_CONTENT_DIR, 1, error)) << error;
        std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        layer.BeginFrame(kWidth, kHeight, 1.0f / 60);
        layer.DrawWidgets(engine);
        layer.EndFrame();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        layer.Shutdown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const ScreenRect buttonRect = LayoutRect(*button, kWidth, kHeight, 1);
        const ScreenRect labelRect = LayoutRect(*label, kWidth, kHeight, 1);
        const int buttonArea = static_cast<int>(buttonRect.width() * buttonRect.height());
        // Rounded corners leave a few pixels of the corners dark.
        EXPECT_GT(LitPixels(rgba, buttonRect), buttonArea * 95 / 100);
        EXPECT_EQ(LitPixels(rgba, {130, 10, 310, 110}), 0) << "beside the button";
        const int glyphs = LitPixels(rgba, labelRect);
        EXPECT_GT(glyphs, 100) << "six glyphs at 20 px draw well over a hundred pixels";
        EXPECT_LT(glyphs, labelRect.width() * labelRect.height() / 2) << "glyphs, not a filled box";
        EXPECT_EQ(LitPixels(rgba, LayoutRect(*blank, kWidth, kHeight, 1)), 0);
    }
}

}  // namespace
}  // namespace hf
