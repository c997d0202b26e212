// Going to the background, losing focus and coming back: every control lets go, the game is
// asked to pause, and nothing held before makes the view jump afterwards.
#include <gtest/gtest.h>

#include "TouchDriver.h"

namespace hf {
namespace {

using test::TouchDriver;

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event FocusEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST(TouchLifecycle, LeavingReleasesEverythingAndAsksForAPause) {
    struct Case {
        const char* what;
        SDL_Event event;
        TouchInput::Lifecycle action;
        bool throughHandle;  // the event arrives through the queue, not the filter
    };
    const Case cases[] = {
        {"will enter background", AppEvent(SDL_APP_WILLENTERBACKGROUND),
         TouchInput::Lifecycle::Pause, false},
        {"did enter background", AppEvent(SDL_APP_DIDENTERBACKGROUND), TouchInput::Lifecycle::Pause,
         false},
        {"terminating", AppEvent(SDL_APP_TERMINATING), TouchInput::Lifecycle::Quit, false},
        {"focus lost", FocusEvent(SDL_WINDOWEVENT_FOCUS_LOST), TouchInput::Lifecycle::Pause, false},
        {"focus lost, queued", FocusEvent(SDL_WINDOWEVENT_FOCUS_LOST), TouchInput::Lifecycle::Pause,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchDriver d;
        TouchSettings s;
        s.crouchToggle = true;
        d.touch().SetSettings(s);
        d.Down(1, 200, 500);
        d.Move(1, 200, 436);
        d.Down(2, 900, 300);
        d.Press(TouchControl::Jump, 3);
        d.Press(TouchControl::Crouch, 4);
        d.Lift(TouchControl::Crouch, 4);  // toggled on
        d.Key(SDL_SCANCODE_W, true);
        d.Frame();
        ASSERT_TRUE(d.touch().GetButton("Jump"));
        ASSERT_TRUE(d.touch().GetKey(KeyCode::LeftControl));
        d.Move(2, 950, 300);                 // look motion not yet latched
        d.Press(TouchControl::Interact, 5);  // a down edge not yet latched

        if (c.throughHandle) {
            d.Send(c.event);
        } else {
            EXPECT_EQ(d.touch().HandleLifecycle(c.event), c.action);
        }
        EXPECT_TRUE(d.touch().pauseRequested());
        d.Frame();
        EXPECT_EQ(d.axis("Vertical"), 0);
        EXPECT_EQ(d.axis("Mouse X"), 0);
        EXPECT_FALSE(d.touch().GetButton("Jump"));
        EXPECT_FALSE(d.touch().GetKey(KeyCode::LeftControl));
        EXPECT_FALSE(d.touch().GetKey(KeyCode::W));
        EXPECT_FALSE(d.touch().GetKeyDown(KeyCode::E));
        EXPECT_FALSE(d.touch().AnyKey());
        EXPECT_TRUE(d.touch().TakePauseRequest());
        EXPECT_FALSE(d.touch().pauseRequested());
        // The keys that were held come up while we are away, then come back: nothing sticks.
        d.Key(SDL_SCANCODE_W, false);
        d.Lift(TouchControl::Jump, 3);
        d.Frame();
        d.Key(SDL_SCANCODE_W, true);
        d.Frame();
        EXPECT_TRUE(d.touch().GetKeyDown(KeyCode::W));
    }
}

TEST(TouchLifecycle, TheFirstMotionAfterComingBackMakesNoJump) {
    TouchDriver d;
    d.Down(1, 900, 300);  // a look finger held across the pause
    d.Down(2, 200, 500);  // and a stick finger
    d.Frame();
    EXPECT_EQ(d.touch().HandleLifecycle(AppEvent(SDL_APP_WILLENTERBACKGROUND)),
              TouchInput::Lifecycle::Pause);
    EXPECT_EQ(d.touch().HandleLifecycle(AppEvent(SDL_APP_DIDENTERFOREGROUND)),
              TouchInput::Lifecycle::Resume);
    d.Move(1, 1250, 50);
    d.Move(2, 200, 300);
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0);
    EXPECT_EQ(d.axis("Mouse Y"), 0);
    EXPECT_EQ(d.axis("Vertical"), 0);
    // A finger put down afresh looks from where it lands.
    d.Up(1, 1250, 50);
    d.Down(1, 900, 300);
    d.Move(1, 910, 300);
    d.Frame();
    EXPECT_NEAR(d.axis("Mouse X"), 10 * TouchSettings{}.touchSensitivity, 1e-4f);
}

TEST(DesktopLifecycle, ThePointersWayBackIntoTheWindowIsNoTurn) {
    TouchDriver d(1280, 720, 1, nullptr, false);
    EXPECT_EQ(d.touch().HandleLifecycle(FocusEvent(SDL_WINDOWEVENT_FOCUS_LOST)),
              TouchInput::Lifecycle::Pause);
    EXPECT_EQ(d.touch().HandleLifecycle(FocusEvent(SDL_WINDOWEVENT_FOCUS_GAINED)),
              TouchInput::Lifecycle::Resume);
    d.MouseMotion(400, -300);
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0);
    d.MouseMotion(10, 0);
    d.Frame();
    EXPECT_NEAR(d.axis("Mouse X"), 10 * TouchSettings{}.mouseSensitivity, 1e-4f);
}

}  // namespace
}  // namespace hf
