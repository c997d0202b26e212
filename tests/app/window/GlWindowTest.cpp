// The game's window under a private Xvfb, where Mesa's software renderer gives an OpenGL 3.3
// core context: its drawable, pixels drawn and read back, and a new context after the old one
// was lost (a phone may drop it in the background).
#include "app/window/GlWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "helpers/Xvfb.h"

namespace hf {
namespace {

TEST(GlWindow, ALostContextIsMadeAgainAndDraws) {
    test::XvfbDisplay xvfb(640, 480);
    HF_REQUIRE_XVFB(xvfb);
    {
        GlWindow window;
        std::string error;
        ASSERT_TRUE(window.Open("test", 320, 200, error)) << error;
        int width = 0, height = 0;
        window.DrawableSize(width, height);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);
        EXPECT_GE(epoxy_gl_version(), 33);
        EXPECT_FALSE(window.ContextLost());

        SDL_GL_MakeCurrent(nullptr, nullptr);
        EXPECT_TRUE(window.ContextLost());
        ASSERT_TRUE(window.Recreate(error)) << error;
        EXPECT_FALSE(window.ContextLost());
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(pixel[0], 0);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace hf
