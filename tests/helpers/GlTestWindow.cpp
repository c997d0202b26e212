/*
 * The constructor brings up the display, SDL, the window and the context in that order and stops
 * at the first stage that fails, leaving its message in reason_, so a non-null context_ means that
 * every stage worked. The destructor takes down whatever was reached, in reverse. Pixel and
 * SavePng read the default framebuffer through the current context, so they need a construction
 * that succeeded.
 */
#include "helpers/GlTestWindow.h"

#include <epoxy/gl.h>

#include <filesystem>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace hf::test {

GlTestWindow::GlTestWindow(int width, int height, bool es)
    : xvfb_(width, height), width_(width), height_(height) {
    if (!xvfb_.ok()) {
        reason_ = xvfb_.reason();
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        reason_ = std::string("SDL_Init: ") + SDL_GetError();
        return;
    }
    // SDL chooses the window's pixel format from these attributes, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        reason_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) reason_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
}

GlTestWindow::~GlTestWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL_Init runs only on a working display, hence the same condition here. xvfb_ is destroyed
    // after this body, so the display outlives SDL's connection to it.
    if (xvfb_.ok()) SDL_Quit();
}

std::vector<unsigned char> GlTestWindow::Pixel(int x, int y) const {
    std::vector<unsigned char> rgba(4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL counts rows from the bottom: in a window 100 high, y = 0 reads row 99.
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

bool GlTestWindow::SavePng(const std::string& path, int width, int height) const {
    if (width <= 0) width = width_;
    if (height <= 0) height = height_;
    // Pixels outside the window have undefined contents, so a larger size is refused.
    if (width > width_ || height > height_) return false;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom up, image rows top down.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

std::string TestBinaryDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

}  // namespace hf::test
