// A hidden SDL window with a current GL context on a private Xvfb display, for tests that draw
// and read pixels back; and a PNG writer so a person can look at what a test drew.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "helpers/Xvfb.h"

namespace hf::test {

class GlTestWindow {
public:
    // `es`: an OpenGL ES 3.0 context instead of desktop 3.3 core.
    GlTestWindow(int width, int height, bool es = false);
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    // False, with reason(), when Xvfb is absent (skip) or the context could not be made (fail).
    bool ok() const { return context_ != nullptr; }
    const std::string& reason() const { return reason_; }
    const XvfbDisplay& xvfb() const { return xvfb_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // RGBA bytes of the pixel at (x, y), y counted from the top of the window.
    std::vector<unsigned char> Pixel(int x, int y) const;
    // Writes the framebuffer's lower-left `width` x `height` pixels (the whole window when 0)
    // to `path`; false when it cannot.
    bool SavePng(const std::string& path, int width = 0, int height = 0) const;

private:
    XvfbDisplay xvfb_;
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string reason_;
};

// The folder the test executable sits in (inside the build folder).
std::string TestBinaryDir();

}  // namespace hf::test

// Skips when no display can be had, fails when the context could not be made on one.
#define HF_REQUIRE_GL_WINDOW(w)                                   \
    HF_REQUIRE_XVFB((w).xvfb());                                  \
    ASSERT_TRUE((w).ok()) << (w).reason()
