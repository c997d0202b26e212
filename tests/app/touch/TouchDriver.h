// Drives the input layer by hand: SDL events built in place at pixel positions of a screen
// whose size and dp scale the test picks, and frames through a bare engine. No SDL_Init.
#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "app/touch/TouchInput.h"
#include "engine/core/Engine.h"

namespace hf::test {

// Passes hand-built SDL events straight to the TouchInput it owns, without going through SDL's
// event queue. Events go in through Send and count towards the next Frame call, after which axis
// and the getters behind touch() show the result. A test therefore sends events first, calls
// Frame, then reads. Finger only builds an event, so it can also feed a TouchInput that this
// driver does not own.
class TouchDriver {
public:
    explicit TouchDriver(int width = 1280, int height = 720, float scale = 1,
                         Store* store = nullptr, bool touchScreen = true)
        : width_(width), height_(height), touch_(store) {
        touch_.SetScreen(width, height, scale, touchScreen);
        // One engine may exist at a time: a second driver in a test shares the first's.
        if (!Engine::HasCurrent()) ownEngine_ = std::make_unique<Engine>(EngineConfig{});
    }

    TouchInput& touch() { return touch_; }
    const TouchLayout& layout() const { return touch_.layout(); }
    float scale() const { return touch_.dpScale(); }

    void Down(SDL_FingerID id, float x, float y) { Send(Finger(SDL_FINGERDOWN, id, x, y)); }
    void Move(SDL_FingerID id, float x, float y) { Send(Finger(SDL_FINGERMOTION, id, x, y)); }
    void Up(SDL_FingerID id, float x, float y) { Send(Finger(SDL_FINGERUP, id, x, y)); }
    void Tap(SDL_FingerID id, float x, float y) {
        Down(id, x, y);
        Up(id, x, y);
    }
    // Lands on the centre of the control's rect as the layout stands now. Lift must be given the
    // same id to end the press. The default 9 stays clear of the low ids tests give to other
    // fingers.
    void Press(TouchControl c, SDL_FingerID id = 9) {
        Down(id, layout().rect(c).centreX(), layout().rect(c).centreY());
    }
    void Lift(TouchControl c, SDL_FingerID id = 9) {
        Up(id, layout().rect(c).centreX(), layout().rect(c).centreY());
    }

    void Key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        Send(e);
    }
    void MouseMotion(int xrel, int yrel, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        Send(e);
    }
    void MouseButton(Uint8 button, bool down, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        Send(e);
    }
    void Send(const SDL_Event& e) { touch_.Handle(e); }

    void Frame() { touch_.BeginFrame(Engine::Current()); }

    float axis(const char* name) const { return touch_.GetAxis(name); }

    // SDL reports finger positions as fractions of the window, so pixels are divided by the screen
    // size: x = 640 on a 1280 wide screen is sent as 0.5.
    SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) const {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / static_cast<float>(width_);
        e.tfinger.y = y / static_cast<float>(height_);
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        return e;
    }

private:
    int width_, height_;
    // Null when another engine was already current. That engine must then outlive this driver's
    // Frame calls, which ask for Engine::Current().
    std::unique_ptr<Engine> ownEngine_;
    TouchInput touch_;
};

}  // namespace hf::test
