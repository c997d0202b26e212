// Which control a finger belongs to, how presses become held keys and key-downs frame by
// frame, and what touches posing as a mouse (or a mouse posing as touches) must not do.
#include <gtest/gtest.h>

#include "TouchDriver.h"
#include "app/Services.h"
#include "engine/core/Registry.h"
#include "game/register.h"

namespace hf {
namespace {

using test::TouchDriver;

// Three fingers act between two frames and the test reads them all in one. Each id must keep its
// own control, so none of them may overwrite another's state.
TEST(TouchOwnership, StickLookAndAnAttackTapAtOnce) {
    TouchDriver d;
    d.Down(1, 200, 500);  // stick
    d.Down(2, 900, 300);  // look
    // From 500 up to 436 is 64 px, which is the stick's full travel at one pixel per dp: (64 - 8)
    // / 56 = 1.
    d.Move(1, 200, 436);
    d.Move(2, 950, 300);
    d.Press(TouchControl::Attack, 3);
    d.Lift(TouchControl::Attack, 3);
    d.Frame();
    EXPECT_NEAR(d.axis("Vertical"), 1, 1e-4f);
    EXPECT_GT(d.axis("Mouse X"), 0);
    EXPECT_TRUE(d.touch().GetKeyDown(KeyCode::Mouse0));
    EXPECT_TRUE(d.touch().GetKey(KeyCode::Mouse0)) << "a tap shorter than a frame still attacks";
}

// A finger belongs to the control it landed on, not to the one it is over now. The 800 px of
// travel clamps to 1 on the stick, and none of it may leak into the look axis.
TEST(TouchOwnership, AStickFingerThatDriftsRightStillSteers) {
    TouchDriver d;
    d.Down(1, 200, 500);
    d.Move(1, 1000, 500);  // across the look pad
    d.Frame();
    EXPECT_NEAR(d.axis("Horizontal"), 1, 1e-4f);
    EXPECT_EQ(d.axis("Mouse X"), 0);
}

TEST(TouchOwnership, ExtraFingersOnTheStickOrThePadAreIgnored) {
    TouchDriver d;
    d.Down(1, 200, 500);
    d.Down(2, 900, 300);
    d.Down(3, 300, 500);   // a second thumb in the stick zone
    d.Down(4, 1000, 300);  // a second finger on the pad
    // Fingers 1 and 2 own the stick and the pad and stay still, so both axes must read 0. The
    // ignored fingers move far enough (200 px up, 100 px right) to show up if either had been
    // taken.
    d.Move(3, 300, 300);
    d.Move(4, 1100, 300);
    d.Frame();
    EXPECT_EQ(d.axis("Vertical"), 0);
    EXPECT_EQ(d.axis("Mouse X"), 0);
    // The first stick finger lifts: the ignored one does not take over.
    d.Up(1, 200, 500);
    // Finger 3 is now 300 px above where it landed, so it would read as full travel up if the
    // freed stick had passed to it.
    d.Move(3, 300, 200);
    d.Frame();
    EXPECT_EQ(d.axis("Vertical"), 0);
}

TEST(TouchOwnership, SlidingOntoAButtonPressesNothing) {
    TouchDriver d;
    const TouchRect& jump = d.layout().rect(TouchControl::Jump);
    d.Down(1, 900, 300);
    // The look pad took finger 1 when it landed. Only a landing can press a button, so arriving
    // over Jump later changes nothing.
    d.Move(1, jump.centreX(), jump.centreY());
    d.Frame();
    EXPECT_FALSE(d.touch().GetButton("Jump"));
    // And a button's finger sliding off keeps it held until it lifts.
    d.Press(TouchControl::Run, 2);
    // This is the opposite direction: the finger landed on Run and ends over the look pad. Run
    // must stay held, because only a lift releases a button.
    d.Move(2, 900, 300);
    d.Frame();
    EXPECT_TRUE(d.touch().GetKey(KeyCode::LeftShift));
}

TEST(TouchOwnership, AReusedIdStartsFresh) {
    TouchDriver d;
    d.Press(TouchControl::Jump, 5);
    d.Frame();
    EXPECT_TRUE(d.touch().GetButton("Jump"));
    d.Lift(TouchControl::Jump, 5);
    // The lift and the new landing reach the input with no frame between them, so the id has to be
    // unbound and bound again in event order. If the old binding survived, Jump would still be
    // held here and the stick would read 0.
    d.Down(5, 200, 500);  // now a stick finger
    d.Move(5, 200, 436);
    d.Frame();
    EXPECT_FALSE(d.touch().GetButton("Jump"));
    EXPECT_NEAR(d.axis("Vertical"), 1, 1e-4f);
    // A down for an id that never lifted (its lift was lost) lets the old control go.
    d.Press(TouchControl::Interact, 6);
    d.Frame();
    // No lift was sent for finger 6. The second landing has to release Interact itself, since any
    // later lift would belong to the finger's new control and E would stay held.
    d.Down(6, 900, 300);
    d.Frame();
    EXPECT_FALSE(d.touch().GetKey(KeyCode::E));
}

TEST(TouchOwnership, TouchesOutsideEveryControlDoNothing) {
    TouchDriver d;
    d.Down(1, 100, 100);  // left half, above the stick zone
    d.Down(2, 580, 500);  // between the stick zone and the pad
    d.Move(1, 100, 0);
    // Both fingers travel well past the 8 dp dead zone, 100 px up and 40 px right, so an axis
    // would move if the stick or the pad had taken either one.
    d.Move(2, 620, 400);
    d.Frame();
    EXPECT_EQ(d.axis("Vertical"), 0);
    EXPECT_EQ(d.axis("Mouse X"), 0);
    for (const KeyCode key : {KeyCode::Mouse0, KeyCode::E, KeyCode::Escape})
        EXPECT_FALSE(d.touch().GetKey(key));
    EXPECT_FALSE(d.touch().GetButton("Jump"));
}

// "Hold the screen to speed up": a finger anywhere on the screen is held for "any key", whether
// it touches a control, a spot no control takes, or a screen with no controls at all (the
// credits and the game-over screen), and a tap shorter than a frame counts for that frame.
TEST(TouchEdges, AnyFingerOnTheScreenIsAnyKey) {
    // The three flags each take the controls away in a different manner: hidden by the game, not
    // in use by the scene, or no touch screen reported. "Any key" must not depend on any of them.
    struct Case {
        const char* what;
        float x, y;
        bool visible, inUse, touchScreen;
    };
    const Case cases[] = {
        {"on the look pad", 900, 300, true, true, true},
        {"above the stick zone", 100, 100, true, true, true},
        {"between the stick zone and the pad", 580, 500, true, true, true},
        {"controls hidden by the game", 640, 360, false, true, true},
        {"a scene without a player", 640, 360, true, false, true},
        {"a touch screen on a desktop", 640, 360, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchDriver d(1280, 720, 1, nullptr, c.touchScreen);
        d.touch().SetTouchControlsVisible(c.visible);
        d.touch().SetTouchControlsInUse(c.inUse);
        // One frame runs with the flags set and no finger down, so the touch starts from an idle
        // state.
        d.Frame();
        d.Down(1, c.x, c.y);
        d.Frame();
        EXPECT_TRUE(d.touch().AnyKey());
        d.Move(1, c.x + 40, c.y + 20);
        d.Frame();
        EXPECT_TRUE(d.touch().AnyKey()) << "held while it stays down";
        d.Up(1, c.x + 40, c.y + 20);
        d.Frame();
        EXPECT_FALSE(d.touch().AnyKey());
        // The finger lands and lifts before the frame begins. The tap must therefore be remembered
        // for exactly one frame: true in the next, false in the one after.
        d.Tap(2, c.x, c.y);
        d.Frame();
        EXPECT_TRUE(d.touch().AnyKey());
        d.Frame();
        EXPECT_FALSE(d.touch().AnyKey());
        // A mouse posing as a finger is the mouse's own business.
        SDL_Event e = d.Finger(SDL_FINGERDOWN, 3, c.x, c.y);
        // SDL puts this touch id on finger events it makes out of mouse input. Here it turns an
        // otherwise ordinary landing into one that must be ignored.
        e.tfinger.touchId = SDL_MOUSE_TOUCHID;
        d.Send(e);
        d.Frame();
        EXPECT_FALSE(d.touch().AnyKey());
    }
}

struct Feed {
    TouchControl control;
    KeyCode key;  // KeyCode::None: the button "Jump"
};

TEST(TouchEdges, EachButtonFeedsWhatTheGameReads) {
    std::vector<Feed> feeds = {
        {TouchControl::Attack, KeyCode::Mouse0}, {TouchControl::Interact, KeyCode::E},
        {TouchControl::Jump, KeyCode::None},     {TouchControl::Crouch, KeyCode::LeftControl},
        {TouchControl::Run, KeyCode::LeftShift}, {TouchControl::Pause, KeyCode::Escape}};
#ifndef NDEBUG
    // These two controls have an empty rect when NDEBUG is defined, so there would be nothing to
    // press in such a build.
    feeds.push_back({TouchControl::DebugJ, KeyCode::J});
    feeds.push_back({TouchControl::DebugK, KeyCode::K});
#endif
    for (const Feed& f : feeds) {
        SCOPED_TRACE(ControlInfo(f.control).name);
        // A new driver for each control keeps a key held by one row from satisfying the checks of
        // the next.
        TouchDriver d;
        d.Press(f.control);
        d.Frame();
        // Jump is read as a named button and not as a key, so its row carries no key code and
        // takes this branch.
        if (f.key == KeyCode::None) {
            EXPECT_TRUE(d.touch().GetButton("Jump"));
        } else {
            EXPECT_TRUE(d.touch().GetKeyDown(f.key));
            EXPECT_TRUE(d.touch().GetKey(f.key));
        }
        EXPECT_TRUE(d.touch().AnyKey());
        EXPECT_TRUE(d.touch().pressed(f.control));
    }
}

// The shipped credits and game-over screen show no controls; a finger held anywhere on them
// speeds them up from the next frame, and lifting it slows them down again.
TEST(TouchEdges, HoldingTheScreenSpeedsUpTheCreditsAndTheGameOverScreen) {
    // The registry is shared and not owned by an engine, so one call ahead of the loop serves both
    // scene loads.
    game::RegisterAll(Registry::Get());
    for (const char* scene : {"Credits", "GameOver"}) {
        SCOPED_TRACE(scene);
        AppEngine engine(EngineConfig{HUSHFALL_CONTENT_DIR, "", 1, false});
        TouchDriver events;  // builds the events only
        auto owned = std::make_unique<TouchInput>(nullptr);
        // The reference is taken before the move below hands ownership to the engine. It stays
        // usable for as long as the engine keeps this input, which here is the rest of the loop
        // body.
        TouchInput& touch = *owned;
        touch.SetScreen(1280, 720, 1, true);
        engine.setInput(std::move(owned));
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(scene, &error)) << error;
        engine.Frame(1.0f / 60);
        touch.Handle(events.Finger(SDL_FINGERDOWN, 1, 640, 200));
        engine.Frame(1.0f / 60);
        // One frame after the finger lands time already runs at 5, and one frame after it lifts it
        // is back at 1, so neither change may lag behind the touch.
        EXPECT_FLOAT_EQ(engine.time().timeScale, 5.0f);
        touch.Handle(events.Finger(SDL_FINGERUP, 1, 640, 200));
        engine.Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
    }
}

// NDEBUG is settled when the test is compiled, so each build checks only its own half. An empty
// rect means that the control has no place in the layout.
TEST(TouchEdges, DebugKeysOnlyInDebugBuilds) {
    TouchDriver d;
#ifdef NDEBUG
    EXPECT_TRUE(d.layout().rect(TouchControl::DebugJ).empty());
    EXPECT_TRUE(d.layout().rect(TouchControl::DebugK).empty());
#else
    EXPECT_FALSE(d.layout().rect(TouchControl::DebugJ).empty());
    EXPECT_FALSE(d.layout().rect(TouchControl::DebugK).empty());
#endif
}

// Per frame: what happened before it began, then GetKeyDown and GetKey in it.
struct EdgeStep {
    // The order within a name matters: DownUp is a tap that ends released, while UpDown is a
    // release and a new press that ends held.
    enum Act { None, Down, Up, DownUp, UpDown } act;
    bool down, held;
};

// The steps of a case run in order on one driver, so each expectation depends on the steps before
// it. The flag sets crouchToggle, which makes a press flip the key instead of holding it.
struct EdgeCase {
    const char* what;
    bool toggle;
    std::vector<EdgeStep> frames;
};

TEST(TouchEdges, KeyDownsAndHeldKeysFrameByFrame) {
    using S = EdgeStep;
    // In the re-press case the key is held at the end of both frames, so comparing held states
    // alone would miss the second key-down; the press itself has to be noted. In the toggle case
    // the first press turns the key on and the lift leaves it on. The second press turns it off
    // without a key-down, and the final tap turns it on again, where it stays after the finger has
    // gone.
    const EdgeCase cases[] = {
        {"a tap inside one frame", false, {{S::DownUp, true, true}, {S::None, false, false}}},
        {"a hold gives one key-down",
         false,
         {{S::Down, true, true},
          {S::None, false, true},
          {S::None, false, true},
          {S::Up, false, false}}},
        {"let go and pressed again between two frames goes down again",
         false,
         {{S::Down, true, true}, {S::UpDown, true, true}, {S::None, false, true}}},
        {"toggle flips on down only",
         true,
         {{S::Down, true, true},
          {S::Up, false, true},
          {S::None, false, true},
          {S::Down, false, false},
          {S::Up, false, false},
          {S::DownUp, true, true},
          {S::None, false, true}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TouchDriver d;
        TouchSettings s;
        s.crouchToggle = c.toggle;
        d.touch().SetSettings(s);
        int frame = 0;
        for (const EdgeStep& step : c.frames) {
            SCOPED_TRACE(frame++);
            // The lift for UpDown comes before the shared press and the lift for DownUp after it,
            // so the three conditions play either order. Moving this line below the press would
            // turn a re-press into a tap.
            if (step.act == S::UpDown) d.Lift(TouchControl::Crouch);
            if (step.act == S::Down || step.act == S::DownUp || step.act == S::UpDown)
                d.Press(TouchControl::Crouch);
            if (step.act == S::Up || step.act == S::DownUp) d.Lift(TouchControl::Crouch);
            d.Frame();
            EXPECT_EQ(d.touch().GetKeyDown(KeyCode::LeftControl), step.down);
            EXPECT_EQ(d.touch().GetKey(KeyCode::LeftControl), step.held);
        }
    }
}

TEST(TouchEdges, TwoHoldersOfOneKeyMakeOneKeyDown) {
    TouchDriver d(1280, 720, 1, nullptr, true);
    d.Key(SDL_SCANCODE_LSHIFT, true);
    d.Frame();
    // The finger presses before the keyboard lets go, so there is always one holder and the key
    // never goes up. That makes it a handover, unlike the release and re-press in the table above,
    // which does count as a new key-down.
    d.Press(TouchControl::Run);
    d.Key(SDL_SCANCODE_LSHIFT, false);
    d.Frame();
    EXPECT_FALSE(d.touch().GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(d.touch().GetKey(KeyCode::LeftShift)) << "the finger still holds run";
}

TEST(DesktopKeys, ScancodesDriveKeysAxesAndJump) {
    struct KeyCase {
        SDL_Scancode scancode;
        KeyCode key;
        float horizontal, vertical;
        bool jump;
    };
    // The axes are compared exactly, so a key must give its full -1 or 1 in the first frame with
    // no ramp. The back key, which Android devices send, shares Escape with the keyboard's own
    // key.
    const KeyCase cases[] = {
        {SDL_SCANCODE_W, KeyCode::W, 0, 1, false},
        {SDL_SCANCODE_S, KeyCode::S, 0, -1, false},
        {SDL_SCANCODE_A, KeyCode::A, -1, 0, false},
        {SDL_SCANCODE_D, KeyCode::D, 1, 0, false},
        {SDL_SCANCODE_UP, KeyCode::UpArrow, 0, 1, false},
        {SDL_SCANCODE_DOWN, KeyCode::DownArrow, 0, -1, false},
        {SDL_SCANCODE_LEFT, KeyCode::LeftArrow, -1, 0, false},
        {SDL_SCANCODE_RIGHT, KeyCode::RightArrow, 1, 0, false},
        {SDL_SCANCODE_SPACE, KeyCode::Space, 0, 0, true},
        {SDL_SCANCODE_E, KeyCode::E, 0, 0, false},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape, 0, 0, false},
        {SDL_SCANCODE_AC_BACK, KeyCode::Escape, 0, 0, false},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl, 0, 0, false},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift, 0, 0, false},
        {SDL_SCANCODE_0, KeyCode::Alpha0, 0, 0, false},
        {SDL_SCANCODE_9, KeyCode::Alpha9, 0, 0, false},
        {SDL_SCANCODE_F12, KeyCode::F12, 0, 0, false},
        {SDL_SCANCODE_J, KeyCode::J, 0, 0, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        TouchDriver d(1280, 720, 1, nullptr, false);
        d.Key(c.scancode, true);
        d.Frame();
        EXPECT_TRUE(d.touch().GetKeyDown(c.key));
        EXPECT_TRUE(d.touch().GetKey(c.key));
        EXPECT_EQ(d.axis("Horizontal"), c.horizontal);
        EXPECT_EQ(d.axis("Vertical"), c.vertical);
        EXPECT_EQ(d.touch().GetButton("Jump"), c.jump);
        // The third argument marks the event as a repeat. It must keep the key held without
        // producing a second key-down.
        d.Key(c.scancode, true, true);  // the keyboard repeating
        d.Frame();
        EXPECT_FALSE(d.touch().GetKeyDown(c.key));
        EXPECT_TRUE(d.touch().GetKey(c.key));
        d.Key(c.scancode, false);
        d.Frame();
        EXPECT_FALSE(d.touch().GetKey(c.key));
        EXPECT_FALSE(d.touch().AnyKey());
    }
}

TEST(DesktopKeys, MouseButtonsAreMouseKeys) {
    const std::pair<Uint8, KeyCode> cases[] = {{SDL_BUTTON_LEFT, KeyCode::Mouse0},
                                               {SDL_BUTTON_RIGHT, KeyCode::Mouse1},
                                               {SDL_BUTTON_MIDDLE, KeyCode::Mouse2}};
    for (auto [button, key] : cases) {
        SCOPED_TRACE(KeyName(key));
        TouchDriver d(1280, 720, 1, nullptr, false);
        d.MouseButton(button, true);
        // Press and release both arrive before the frame, so a click shorter than a frame must
        // still be seen as down and held once, just like a tap on a touch control.
        d.MouseButton(button, false);
        d.Frame();
        EXPECT_TRUE(d.touch().GetKeyDown(key));
        EXPECT_TRUE(d.touch().GetKey(key));
        d.Frame();
        EXPECT_FALSE(d.touch().GetKey(key));
    }
}

TEST(TouchLeakage, TouchesPosingAsAMouseMoveNothing) {
    TouchDriver d;
    d.Down(1, 900, 300);
    // SDL tags the mouse events it makes from touches with this id. The finger is already handled
    // as a touch, so obeying its mouse copy would add motion to the look axes and make a touch on
    // the pad attack.
    d.MouseMotion(50, 20, SDL_TOUCH_MOUSEID);
    d.MouseButton(SDL_BUTTON_LEFT, true, SDL_TOUCH_MOUSEID);
    // The finger moves to where it already is, so its own share of the motion is zero and any
    // reading could only come from the mouse events.
    d.Move(1, 900, 300);
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0);
    EXPECT_EQ(d.axis("Mouse Y"), 0);
    EXPECT_FALSE(d.touch().GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(d.touch().GetKeyDown(KeyCode::Mouse0));
    // A mouse posing as a finger presses no button either.
    SDL_Event e = d.Finger(SDL_FINGERDOWN, 2, d.layout().rect(TouchControl::Jump).centreX(),
                           d.layout().rect(TouchControl::Jump).centreY());
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;
    d.Send(e);
    d.Frame();
    EXPECT_FALSE(d.touch().GetButton("Jump"));
}

TEST(TouchLeakage, HiddenOrAbsentControlsTakeNoTouches) {
    TouchDriver hidden;
    hidden.touch().SetTouchControlsVisible(false);
    hidden.Frame();
    hidden.Press(TouchControl::Jump);
    hidden.Frame();
    EXPECT_FALSE(hidden.touch().GetButton("Jump"));

    TouchDriver desktop(1280, 720, 1, nullptr, false);
    desktop.Press(TouchControl::Jump);
    desktop.Frame();
    EXPECT_FALSE(desktop.touch().GetButton("Jump"));
    TouchSettings s;
    s.showOnDesktop = true;
    desktop.touch().SetSettings(s);
    // The earlier press was ignored and never lifted. A separate id makes this a new finger that
    // lands after the setting has changed.
    desktop.Press(TouchControl::Jump, 2);
    desktop.Frame();
    EXPECT_TRUE(desktop.touch().GetButton("Jump"));

    // Controls hidden while held (a pause menu opening) let go.
    desktop.touch().SetTouchControlsVisible(false);
    // No lift is sent for the finger on Jump, so hiding the controls has to release the button by
    // the next frame.
    desktop.Frame();
    EXPECT_FALSE(desktop.touch().GetButton("Jump"));
}

}  // namespace
}  // namespace hf
