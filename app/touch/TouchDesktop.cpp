// The input layer's side that talks to SDL itself: scancodes, hints, the display's density and
// modes, the pointer and the window size. Every call into SDL's video is skipped while SDL's
// video is not running, so the layer also works fed by hand.
#include <algorithm>
#include <tuple>

#include "app/touch/TouchInput.h"
#include "app/touch/TouchState.h"

namespace hf {
namespace {

// The guard in front of the SDL video calls below.
bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

// Letters, 1 to 9 and F1 to F12 are mapped by their offset in the range, so KeyCode must list them
// in the same unbroken order: SDL_SCANCODE_C is two past A and gives KeyCode::A + 2. Keys without
// a mapping give None.
KeyCode KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL numbers 0 after 9, so it cannot join the digit range above.
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:  // Android's Back is the pause key
            return KeyCode::Escape;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

void TouchInput::ConfigureHints() {
    // Touches also arrive as mouse events, but the mouse produces no touch events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// Returns pixels per density-independent unit, or 1 when it cannot be measured. On iOS it is
// drawable width over window width, so 1170 over 390 gives 3. Elsewhere the display's dpi is
// divided by 160 for touch or 96 for desktop: 320 dpi on a phone gives 2, 144 on a monitor 1.5.
float TouchInput::DetectDpScale(SDL_Window* window, bool touchScreen) {
    if (!VideoRunning()) return 1.0f;
#if defined(__IPHONEOS__)
    (void)touchScreen;
    if (window) {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (w > 0 && dw > 0) return static_cast<float>(dw) / static_cast<float>(w);
    }
    return 1.0f;
#else
    // SDL answers a negative index on failure; the first display stands in.
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    float dpi = 0;
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) return 1.0f;
    return dpi / (touchScreen ? 160.0f : 96.0f);
#endif
}

void TouchInput::State::FreePointer() {
    // Forgetting the applied state makes the next ApplyPointer that gets through call SDL again,
    // even with the same values. Until pointerFreed is cleared, ApplyPointer does nothing.
    appliedPointer.reset();
    pointerFreed = true;
    if (touchScreen || !VideoRunning()) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    if (window) SDL_SetWindowGrab(window, SDL_FALSE);
    pointerLocked = false;
}

void TouchInput::State::ApplyPointer(CursorLockMode lock, bool visible) {
    // On touch screens there is no pointer to lock: the values are only kept.
    if (touchScreen || pointerFreed || !VideoRunning()) return;
    const auto wanted = std::make_pair(lock, visible);
    // Unchanged requests stop here, so repeated calls cost no SDL work. The request is recorded
    // before SDL is asked, so a refused lock is not retried until the request changes or the
    // pointer is freed.
    if (appliedPointer == wanted) return;
    appliedPointer = wanted;
    // True only when a lock was asked for and SDL granted it; relative mode can be unsupported.
    pointerLocked =
        SDL_SetRelativeMouseMode(lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE) == 0 &&
        lock == CursorLockMode::Locked;
    if (window) SDL_SetWindowGrab(window, lock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

std::vector<Resolution> TouchInput::Resolutions() const {
    std::lock_guard lock(state_->mutex);
    const State& s = *state_;
    std::vector<Resolution> modes;
    if (VideoRunning()) {
        const int display = s.window ? std::max(0, SDL_GetWindowDisplayIndex(s.window)) : 0;
        const int count = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
            // SDL reports a refresh rate of 0 when it is unknown; 60 is assumed then.
            modes.push_back({m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60});
        }
    }
    if (modes.empty()) {
        if (!s.touchScreen) return Input::Resolutions();
        modes.push_back({s.width, s.height, 60});
    }
    auto order = [](const Resolution& a, const Resolution& b) {
        return std::tie(a.width, a.height, a.refreshRate) <
               std::tie(b.width, b.height, b.refreshRate);
    };
    if (s.touchScreen) {
        // A phone's screen has one mode: the choices are smaller sizes drawn to fill it.
        const Resolution native = *std::max_element(modes.begin(), modes.end(), order);
        modes.clear();
        // Percentages of the largest mode, multiplied before dividing so that integers lose
        // little: 1080 x 2400 offers 540 x 1200, 810 x 1800 and itself.
        for (int percent : {50, 75, 100})
            modes.push_back(
                {native.width * percent / 100, native.height * percent / 100, native.refreshRate});
    }
    std::sort(modes.begin(), modes.end(), order);
    // std::unique removes only neighbouring duplicates, so the sort has to come first. SDL can
    // list one size and rate several times, once per pixel format.
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

void TouchInput::SetResolution(int width, int height, bool fullScreen) {
    if (width <= 0 || height <= 0) return;
    Input::SetResolution(width, height, fullScreen);
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.touchScreen) {
        // Longer sides are compared, so portrait or landscape makes no difference. Choosing 1200 x
        // 540 on a 2400 x 1080 screen gives a scale of 0.5; the window itself keeps its size.
        const float native = static_cast<float>(std::max(s.width, s.height));
        const float chosen = static_cast<float>(std::max(width, height));
        s.renderScale = std::clamp(chosen / native, 0.25f, 1.0f);
        return;
    }
    if (!s.window || !VideoRunning()) return;
    if (fullScreen) {
        SDL_DisplayMode mode{};
        mode.w = width;
        mode.h = height;
        mode.refresh_rate = resolution_.refreshRate;
        SDL_DisplayMode closest{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(s.window));
        // The mode must be set before entering fullscreen, which uses it. When SDL finds no mode
        // large enough it returns null, and the window's earlier mode stays.
        if (SDL_GetClosestDisplayMode(display, &mode, &closest))
            SDL_SetWindowDisplayMode(s.window, &closest);
        SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN);
        return;
    }
    // Fullscreen is left first, because a new size does not show on a window that is still
    // fullscreen.
    SDL_SetWindowFullscreen(s.window, 0);
    SDL_SetWindowSize(s.window, width, height);
}

}  // namespace hf
