// What the window does when the app leaves the screen and comes back. An SDL event filter sees
// the lifecycle events the moment they happen (a phone may give the app no time later): going
// to the background or losing the desktop focus lets go of every control, pauses the game and
// its sound and commits the settings store; the background also stops the frames and the
// drawing. Coming back draws again but stays paused until the player's first press.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "engine/core/Input.h"

union SDL_Event;

namespace hf {

class Engine;

class Lifecycle {
public:
    // `releaseControls` lets go of every held control (the touch layer's ReleaseAll). A
    // scripted run passes `followFocus` false: a demo goes on when another window is clicked.
    Lifecycle(Engine& engine, std::function<void()> releaseControls, bool followFocus = true);
    // Removes the filter if it is still installed.
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Makes this the SDL event filter (one per process), or removes it.
    void Install();
    void Uninstall();

    // What the filter does with one event; false drops it from the queue. Lifecycle events
    // stay in the queue; the press that resumes the game is dropped so it does nothing else.
    bool Filter(const SDL_Event& event);

    // False while the app is in the background: no frames run and nothing is drawn.
    bool drawing() const { return !background_; }
    // True from leaving until the first press after coming back.
    bool paused() const { return paused_; }
    // The system is ending the app: the loop ends at once.
    bool terminating() const { return terminating_; }
    // True once after each return from the background (the loop then checks its GL context).
    bool TakeReturn();

    // Held by the loop around each frame and its drawing. Phones call the filter from the
    // system's own thread, so the filter takes it before it touches the engine.
    // Recursive: SDL runs the filter on the loop's own thread too when a frame pushes an event
    // (the touch layer moving the pointer).
    std::recursive_mutex& frameMutex() { return frameMutex_; }

private:
    void pause();
    void resume();
    void commit();

    Engine& engine_;
    std::recursive_mutex frameMutex_;
    std::function<void()> releaseControls_;
    bool followFocus_;
    bool installed_ = false;
    // Read by the loop while the filter may write them on another thread.
    std::atomic<bool> background_ = false;
    bool paused_ = false;
    bool away_ = false;  // paused and not yet back (no press resumes until the app returns)
    std::atomic<bool> returned_ = false;
    std::atomic<bool> terminating_ = false;
    // The pointer the pause replaced, put back on resume.
    CursorLockMode lockMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;
};

}  // namespace hf
