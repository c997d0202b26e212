// The game's window and its GL context: SDL2 video, a resizable high-DPI window, OpenGL 3.3
// core through libepoxy (OpenGL ES 3.0 where the platform is a phone) with vsync.
#pragma once

#include <string>

struct SDL_Window;

namespace hf {

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // True where the platform is a phone: OpenGL ES and the touch screen's rules.
    static bool Phone();

    // Starts SDL's video and opens the window of `width` x `height` screen units. False, with
    // `error`, when there is no display or no context of the version the drawing needs.
    bool Open(const std::string& title, int width, int height, std::string& error);
    // True when the context is gone (a phone may drop it in the background); Recreate makes a
    // new one, after which every GL object has to be built again.
    bool ContextLost() const;
    bool Recreate(std::string& error);

    // The drawable in pixels (larger than the window on high-DPI screens).
    void DrawableSize(int& width, int& height) const;
    int DisplayIndex() const;
    SDL_Window* sdl() const { return window_; }
    // A phone, or a desktop with a touch screen attached: the on-screen controls show.
    bool TouchScreen() const;
    void Swap();

private:
    bool makeContext(std::string& error);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
};

}  // namespace hf
