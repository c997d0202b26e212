// The window's lifecycle filter.
#include "app/window/Lifecycle.h"

#include <SDL2/SDL.h>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"

namespace hf {

namespace {

// Pauses the game when the app leaves the screen and resumes it on a press after the return. SDL
// hands each event to sdlFilter, which forwards it to Filter; that updates the flags the loop
// reads and calls pause, resume or commit. Two flags work together: paused_ says the saved state
// is waiting to be restored, and away_ blocks the resume until the app is back.
int sdlFilter(void* self, SDL_Event* event) {
    return static_cast<Lifecycle*>(self)->Filter(*event) ? 1 : 0;
}

// Key repeats do not count, so a key that is merely held down cannot resume the game.
bool isPress(const SDL_Event& e) {
    return e.type == SDL_FINGERDOWN || e.type == SDL_MOUSEBUTTONDOWN ||
           (e.type == SDL_KEYDOWN && !e.key.repeat);
}

}  // namespace

Lifecycle::Lifecycle(Engine& engine, std::function<void()> releaseControls, bool followFocus)
    : engine_(engine), releaseControls_(std::move(releaseControls)), followFocus_(followFocus) {}

Lifecycle::~Lifecycle() {
    Uninstall();
}

void Lifecycle::Install() {
    SDL_SetEventFilter(&sdlFilter, this);
    installed_ = true;
}

void Lifecycle::Uninstall() {
    // Without this check, an object that was never installed would clear a filter set by another.
    if (!installed_) return;
    SDL_SetEventFilter(nullptr, nullptr);
    installed_ = false;
}

bool Lifecycle::TakeReturn() {
    // Reads and clears in one step, so a return flagged by another thread in between is not lost.
    return returned_.exchange(false);
}

bool Lifecycle::Filter(const SDL_Event& e) {
    const std::lock_guard<std::recursive_mutex> lock(frameMutex_);
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            pause();
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            if (background_) returned_ = true;
            background_ = false;
            away_ = false;
            return true;
        case SDL_APP_TERMINATING:
            terminating_ = true;
            commit();
            return true;
        case SDL_WINDOWEVENT:
            if (!followFocus_) return true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pause();
            // Focus gained while still in the background does not count as being back.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !background_) away_ = false;
            return true;
        default:
            break;
    }
    if (paused_ && !away_ && isPress(e)) {
        resume();
        return false;
    }
    return true;
}

// The game's pause menu can only be opened by its own pause key, so the window pauses by
// holding the engine's game time: no scene's frame can set it going again (the credits set
// their speed in every frame), and the end of the hold brings back whatever scale the game
// asked for last (0 when the menu was already open, 1 in a menu scene loaded meanwhile), never
// one saved when the pause began. Sound clocks run on unscaled time, so the sound device
// itself is paused.
void Lifecycle::pause() {
    if (releaseControls_) releaseControls_();
    away_ = true;
    if (!paused_) {
        paused_ = true;
        Input& input = engine_.input();
        lockMode_ = input.lockMode();
        cursorVisible_ = input.cursorVisible();
        engine_.HoldTime(true);
        input.SetLockMode(CursorLockMode::None);
        input.SetCursorVisible(true);
        CurrentAudioOutput().SetPaused(true);
    }
    commit();
}

void Lifecycle::resume() {
    paused_ = false;
    engine_.HoldTime(false);
    Input& input = engine_.input();
    input.SetLockMode(lockMode_);
    input.SetCursorVisible(cursorVisible_);
    CurrentAudioOutput().SetPaused(false);
}

void Lifecycle::commit() {
    if (engine_.hasStore() && !engine_.store().Flush())
        Log::Error("the settings store could not be committed; it is retried later");
}

}  // namespace hf
