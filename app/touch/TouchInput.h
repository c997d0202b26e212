// The window's input layer: on-screen touch controls (floating stick, look pad, buttons) and
// keyboard and mouse, answering the game's input queries from SDL events. It is a plain class
// fed events and an end-of-frame call, with the screen, the dp scale and the clock handed in,
// so it is tested without a window.
#pragma once

#include "engine/core/Input.h"

union SDL_Event;
struct ImDrawList;

namespace hf {

class Store;

class TouchInput final : public Input {
public:
    // Comfort settings are read from and saved to `store` (may be null: defaults, not saved).
    explicit TouchInput(Store* store);
    ~TouchInput() override;

    // The drawable in pixels and px per dp. `touchScreen` picks the on-screen controls'
    // platform rules (pointer lock only stored) against the desktop's.
    void SetScreen(int width, int height, float dpScale, bool touchScreen);

    // Every SDL event of the frame, in arrival order.
    void Handle(const SDL_Event& event);
    // The app went to the background or lost focus: every control lets go.
    void ReleaseAll();

    // Latches this frame's axes, held keys and key-downs (the engine's first step).
    void BeginFrame(Engine& engine) override;

    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool AnyKey() const override;

    // Draws the visible controls, idle or pressed.
    void DrawControls(ImDrawList* list) const;

private:
    Store* store_;
};

}  // namespace hf
