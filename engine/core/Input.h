// The touch-control input layer as components see it: axes and buttons by name, keys held and
// pressed this frame, the pointer and the screen. Backends: scripted (tests, the headless
// runner) and the window's on-screen controls with keyboard and mouse.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Services.h"

namespace hf {

class Engine;
struct TouchSettings;

enum class KeyCode : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

template <>
struct EnumNames<KeyCode> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<KeyCode, const char*>>& names();
};
const char* KeyName(KeyCode key);
KeyCode KeyFromName(std::string_view name);  // KeyCode::None when unknown

enum class CursorLockMode : int { None = 0, Locked = 1, Confined = 2 };
template <>
struct EnumNames<CursorLockMode> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<CursorLockMode, const char*>>& names();
};

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
    bool operator==(const Resolution&) const = default;
};

// The input service the app hands the engine (scripted headless, touch and keyboard in a
// window). It latches this frame's axes, held keys and key-downs in BeginFrame, the first step
// of every frame, and writes the pointer and screen state to the dump.
class Input : public EngineService {
public:
    void Dump(nlohmann::json& dump) const override;

    // Axes: "Horizontal", "Vertical" (-1 to 1), "Mouse X", "Mouse Y" (change this frame).
    virtual float GetAxis(std::string_view name) const = 0;
    // Named buttons ("Jump", ...), held.
    virtual bool GetButton(std::string_view name) const = 0;
    virtual bool GetKey(KeyCode key) const = 0;
    // Went down in this frame.
    virtual bool GetKeyDown(KeyCode key) const = 0;
    // Any key or named button held.
    virtual bool AnyKey() const = 0;

    // The pointer: lock mode and visibility. Changes are traced.
    CursorLockMode lockMode() const { return lockMode_; }
    bool cursorVisible() const { return cursorVisible_; }
    void SetLockMode(CursorLockMode mode);
    void SetCursorVisible(bool visible);

    // The on-screen touch controls (stick, look pad, buttons): drawn while visible and in use.
    // Menus and cutscenes hide them. Changes are traced.
    bool touchControlsVisible() const { return touchControlsVisible_; }
    void SetTouchControlsVisible(bool visible);
    // Whether the scene has a player for the controls to steer: every scene change clears it
    // and the player controller sets it as it is created, so a scene without a player (the
    // menu, the credits, the game-over screen) never shows them. An input layer that has seen
    // no scene change yet (one driven by hand) counts as in use. In the dump.
    bool touchControlsInUse() const { return touchControlsInUse_; }
    void SetTouchControlsInUse(bool inUse) { touchControlsInUse_ = inUse; }
    // Visible and in use: what the window draws and lets take touches.
    bool touchControlsShown() const { return touchControlsVisible_ && touchControlsInUse_; }
    // Every scene starts with the on-screen controls visible, so controls hidden when a scene
    // was left (a death during a cutscene) never stay hidden in the next one, and not in use
    // until its player is created. A backend that overrides this calls it too.
    void SceneChanging() override;

    // The comfort settings (TouchSettings.h) were saved to the store anew: a backend with
    // on-screen controls takes them up at once. Scripted input has no controls to lay out.
    virtual void TouchSettingsChanged(const TouchSettings& /*settings*/) {}

    // Whether the player plays by touch (a phone, a tablet) rather than keys and a mouse, for
    // what the game says ("hold the screen" or "hold any key"). The window's input layer sets
    // it from the display; scripted input plays as a desktop.
    bool touchScreen() const { return touchScreen_; }
    void SetTouchScreen(bool touch) { touchScreen_ = touch; }

    // The screen.
    virtual std::vector<Resolution> Resolutions() const;
    Resolution currentResolution() const { return resolution_; }
    bool fullScreen() const { return fullScreen_; }
    virtual void SetResolution(int width, int height, bool fullScreen);

protected:
    CursorLockMode lockMode_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    bool touchControlsVisible_ = true;
    bool touchControlsInUse_ = true;
    bool touchScreen_ = false;
    Resolution resolution_{1280, 720, 60};
    bool fullScreen_ = true;
};

// Input with nothing held: what a run without an input file, and a test, sees.
class NullInput final : public Input {
public:
    float GetAxis(std::string_view) const override { return 0; }
    bool GetButton(std::string_view) const override { return false; }
    bool GetKey(KeyCode) const override { return false; }
    bool GetKeyDown(KeyCode) const override { return false; }
    bool AnyKey() const override { return false; }
};

}  // namespace hf
