// The input layer's private state: fingers and what owns them, each control's edges and
// holders, the look motion gathered since the last frame, and what was latched for this frame.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "app/touch/TouchInput.h"

namespace hf {

class Scene;

// One slot per key code, plus the named button "Jump".
constexpr int kJumpChannel = static_cast<int>(KeyCode::Count);
constexpr int kChannelCount = kJumpChannel + 1;

struct TouchChannel {
    int holders = 0;           // fingers, keys and buttons holding it now
    bool toggled = false;      // a toggle control that is on
    bool pendingDown = false;  // a down edge arrived since the last frame began
    bool held = false;         // latched for this frame
    bool down = false;         // latched for this frame
};

struct TouchFinger {
    enum class Role { Button, Stick, Look } role = Role::Look;
    TouchControl control = TouchControl::Count;
    int channel = -1;            // what the button fed when it was pressed
    float x = 0, y = 0;          // where it is now, px
    float lastX = 0, lastY = 0;  // where the look motion was last taken from
    float baseX = 0, baseY = 0;  // the stick's centre
};

struct TouchInput::State {
    mutable std::mutex mutex;  // the event filter may run on another thread
    TouchSettings settings;
    TouchLayout layout;
    int width = 1280, height = 720;
    float reportedScale = 1;
    bool touchScreen = false;
    bool shown = true;  // the game's touchControlsShown, as of the last event or frame
    SDL_Window* window = nullptr;

    std::map<std::pair<SDL_TouchID, SDL_FingerID>, TouchFinger> fingers;
    // Every finger on the screen, whatever it touched (none of the controls, or a screen that
    // shows none): each one is held for "any key", so holding the screen speeds the credits up.
    std::set<std::pair<SDL_TouchID, SDL_FingerID>> onScreen;
    bool fingerTapped = false;  // a finger came down since the last frame
    std::array<TouchChannel, kChannelCount> channels{};
    float lookX = 0, lookY = 0;  // gathered since the last frame
    bool skipMouseMotion = false;

    // Latched for this frame.
    float horizontal = 0, vertical = 0, mouseX = 0, mouseY = 0;
    bool anyHeld = false;

    std::atomic<bool> pauseRequested{false};
    std::optional<std::pair<CursorLockMode, bool>> appliedPointer;
    bool pointerLocked = false;
    bool pointerFreed = false;  // focus is away: the pointer stays free until it comes back
    float renderScale = 1;
    // The crouch button feeds the key the scene's player controller crouches on.
    KeyCode crouchKey = KeyCode::LeftControl;
    const Scene* crouchScene = nullptr;
    bool crouchFound = false;
    bool sceneChanged = false;

    float scale() const;
    bool controlsActive() const;
    int channelOf(TouchControl control) const;
    bool isToggle(int channel) const;
    void FollowCrouchKey(const Scene* scene);
    void Press(int channel);
    void Release(int channel);
    void FingerDown(const SDL_TouchFingerEvent& e);
    void FingerMotion(const SDL_TouchFingerEvent& e);
    void FingerUp(const SDL_TouchFingerEvent& e);
    void LiftFinger(const TouchFinger& finger);
    void ReleaseFingers();
    void ReleaseAll();
    void Relayout();
    void FreePointer();
    void ApplyPointer(CursorLockMode lock, bool visible);
    void Latch();
};

// The key a scancode is, or KeyCode::None for keys the game never asks about.
KeyCode KeyFromScancode(SDL_Scancode scancode);

}  // namespace hf
