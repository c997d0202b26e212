// The window and its context.
#include "app/window/GlWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace hf {

namespace {

// Phones get OpenGL ES 3.0; the shaders are written to be valid in both.
#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool kPhone = true;
#else
constexpr bool kPhone = false;
#endif
// Phones and browsers (WebGL 2 is OpenGL ES 3.0) draw with OpenGL ES.
#if defined(__EMSCRIPTEN__)
constexpr bool kEs = true;
#else
constexpr bool kEs = kPhone;
#endif

// Under the leak checker only: SDL unloads the GL driver and D-Bus when it quits, and what
// those libraries still held from their own static data would then be reported as leaks of
// ours. Keeping every loaded library mapped keeps those references visible.
void keepLibrariesLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

#if defined(__linux__) && !defined(__ANDROID__)
// Points SDL at the display servers the environment names, and `tried` at how it names them
// ("DISPLAY \":0\""); false, with `error`, when it names none that could answer.
bool chooseDisplayServers(std::string& tried, std::string& error) {
    auto named = [](const char* variable) {
        const char* value = SDL_getenv(variable);
        return value && value[0] ? std::string(value) : std::string();
    };
    const std::string x11 = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty()) {
        error = "DISPLAY and WAYLAND_DISPLAY are unset";
        return false;
    }
    // A Wayland display named relative to XDG_RUNTIME_DIR cannot be found without it, and the
    // Wayland library would say so on stderr before our own line.
    const bool waylandReachable =
        !wayland.empty() && (wayland[0] == '/' || !named("XDG_RUNTIME_DIR").empty());
    if (x11.empty() && !waylandReachable) {
        error = "WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not";
        return false;
    }
    // Only the servers the environment names, in SDL's own order of preference: SDL would
    // otherwise go on to the others, and to a driver that shows nothing.
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        std::string where;
        if (driver == "x11" && !x11.empty()) where = "DISPLAY \"" + x11 + "\"";
        if (driver == "wayland" && waylandReachable) where = "WAYLAND_DISPLAY \"" + wayland + "\"";
        if (where.empty()) continue;
        drivers += (drivers.empty() ? "" : ",") + driver;
        tried += (tried.empty() ? "" : " or ") + where;
    }
    if (drivers.empty()) {
        error = "this build of SDL has no driver for the display the environment names";
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}
#endif

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// D-Bus, which SDL opens with the video, keeps a read buffer that no call of SDL's version can
// free (it never shuts D-Bus down): the one leak report that is not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

bool GlWindow::Phone() {
    return kPhone;
}

bool GlWindow::TouchScreen() const {
    return kPhone || SDL_GetNumTouchDevices() > 0;
}

GlWindow::~GlWindow() {
    keepLibrariesLoaded();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // All of SDL: its D-Bus connection too, which the video start opened.
    if (sdlStarted_) SDL_Quit();
}

bool GlWindow::Open(const std::string& title, int width, int height, std::string& error) {
    const std::string noDisplay =
        "run with --headless, or under a virtual display as `make demo` does "
        "(xvfb-run -a hushfall ...)";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string tried;  // the display servers SDL is sent to, as the environment names them
#if defined(__linux__) && !defined(__ANDROID__)
    // Told apart before SDL tries the display servers, which would print their own lines.
    if (!asked && !chooseDisplayServers(tried, error)) {
        error = "no display for the window (" + error + "): " + noDisplay;
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "no display for the window (" +
                (tried.empty() ? std::string(SDL_GetError()) : "nothing answers at " + tried) +
                "): " + noDisplay;
        return false;
    }
    sdlStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see
    // is only wanted when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error =
            "no display for the window (SDL found only its " + driver + " driver): " + noDisplay;
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error = std::string("could not open the window: ") + SDL_GetError();
        return false;
    }
    return makeContext(error);
}

bool GlWindow::makeContext(std::string& error) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("could not make an OpenGL ") + (kEs ? "ES 3.0" : "3.3 core") +
                " context: " + SDL_GetError();
        return false;
    }
    // Vsync where the driver offers it; without it frames just come faster.
    SDL_GL_SetSwapInterval(1);
    return true;
}

bool GlWindow::ContextLost() const {
    return SDL_GL_GetCurrentContext() != context_;
}

bool GlWindow::Recreate(std::string& error) {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    return makeContext(error);
}

void GlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

int GlWindow::DisplayIndex() const {
    const int i = SDL_GetWindowDisplayIndex(window_);
    return i < 0 ? 0 : i;
}

void GlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace hf
