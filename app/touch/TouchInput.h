// The window's input layer: on-screen touch controls (floating stick, look pad, buttons) and
// keyboard and mouse, answering the game's input queries from SDL events. It is a plain class
// fed events and a frame call, with the screen and the dp scale handed in; it reads no clock
// (nothing it reports depends on the frame time), so it is tested without a window.
#pragma once

#include <imgui.h>

#include <functional>
#include <memory>
#include <string>

#include "app/touch/TouchLayout.h"
#include "engine/core/Input.h"
#include "engine/core/TouchSettings.h"

union SDL_Event;
struct SDL_Window;

namespace hf {

// A picture under the content's images/ folder by name ("touch/jump") as a Dear ImGui texture,
// rows bottom up as the GL loads them; null when there is none.
using TouchPictures = std::function<ImTextureID(const std::string& name)>;

class Store;

class TouchInput final : public Input {
public:
    // Comfort settings are read from and saved to `store` (may be null: defaults, not saved).
    explicit TouchInput(Store* store);
    ~TouchInput() override;

    // Before SDL_Init: touches still reach Dear ImGui as mouse events (tagged, and dropped
    // here), and a mouse never makes touches, on phones and desktops alike.
    static void ConfigureHints();
    // px per dp the platform reports for `window`'s display (phones: dpi / 160, high-DPI iOS:
    // drawable / window size, desktops: dpi / 96), 1.0 when it reports nothing (Xvfb, dummy).
    static float DetectDpScale(SDL_Window* window, bool touchScreen);

    // The drawable in pixels and px per dp. `touchScreen` picks the on-screen controls'
    // platform rules (pointer lock only stored) against the desktop's.
    void SetScreen(int width, int height, float dpScale, bool touchScreen);
    // The window that desktop resolution changes and pointer confinement act on (may be null).
    void SetWindow(SDL_Window* window);

    // Every SDL event of the frame, in arrival order.
    void Handle(const SDL_Event& event);
    // The app went to the background or lost focus: every control lets go (from the next frame).
    void ReleaseAll();

    // What the window loop does after a lifecycle event.
    enum class Lifecycle { None, Pause, Resume, Quit };
    // For the window's SDL event filter (the OS may give no time later; safe from the thread
    // the filter runs on): going to the background, losing focus or terminating releases every
    // control and asks for a pause; coming back makes the first motion start afresh.
    // Handle() passes these events here too, so seeing one twice changes nothing.
    Lifecycle HandleLifecycle(const SDL_Event& event);
    // Set by a background, focus loss or termination until the window loop takes it.
    bool pauseRequested() const;
    bool TakePauseRequest();

    // Latches this frame's axes, held keys and key-downs (the engine's first step).
    void BeginFrame(Engine& engine) override;
    // Shows the controls again (as every backend does) and looks up the new scene's crouch key.
    void SceneChanging() override;

    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool AnyKey() const override;

    // The display's modes (phones: the native size and smaller render sizes).
    std::vector<Resolution> Resolutions() const override;
    // Desktop: resizes the window or changes its full-screen mode. Phones: only the render scale.
    void SetResolution(int width, int height, bool fullScreen) override;
    // The fraction of the drawable the renderer draws the scene at (1 unless a phone chose less).
    float renderScale() const;
    // Whether the layer last turned the pointer lock on through SDL (never on touch screens).
    bool pointerLockApplied() const;

    // Comfort settings: a change is clamped, laid out and saved at once.
    const TouchSettings& settings() const;
    void SetSettings(const TouchSettings& settings);
    // The menu saved new settings: the same as SetSettings.
    void TouchSettingsChanged(const TouchSettings& settings) override { SetSettings(settings); }

    // px per dp in use (the override setting, else the screen's, else 1).
    float dpScale() const;
    const TouchLayout& layout() const;
    // The touch controls take touches and are drawn: shown by the game, and on a touch screen
    // or with the desktop setting.
    bool controlsActive() const;
    bool pressed(TouchControl control) const;
    // The stick's base centre and knob offset in px while a finger holds it.
    bool stickHeld(float& baseX, float& baseY, float& knobX, float& knobY) const;

    // Draws the visible controls, idle or pressed: a dark disc with a light rim, and on it the
    // control's icon, "touch/<control's name>" from `pictures` (a light shape with a dark
    // outline), or without one its label.
    void DrawControls(ImDrawList* list, const TouchPictures& pictures = {}) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    Store* store_;
};

}  // namespace hf
