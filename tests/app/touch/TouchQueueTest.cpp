// The layer fed through SDL's own event queue and filter (dummy video driver, no display):
// injected events carry their window, reach the layer unchanged, and a pushed lifecycle event
// reaches the filter. Also what the layer asks of SDL's video: pointer lock and display modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TouchDriver.h"

namespace hf {
namespace {

// Starts SDL on its dummy video driver with one 1280 x 720 window for each test, and shuts it all
// down afterwards, so that pointer state, event filters and queued events do not leak between
// tests.
class SdlDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver during SDL_Init, so the variable has to be set before that
        // call.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        TouchInput::ConfigureHints();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("touch", 0, 0, 1280, 720, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        windowId_ = SDL_GetWindowID(window_);
        // Creating a window queues events of its own. They are pumped in and thrown away, so a
        // test sees only what it pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The filter holds a bare pointer to an object local to the test body, which is gone by
        // now. It is removed before closing the window can raise further events.
        SDL_SetEventFilter(nullptr, nullptr);
        // gtest runs TearDown even when an ASSERT in SetUp has failed, so the window may still be
        // null.
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    // Passes queued events to the layer in the order they were pushed, until the queue is empty.
    void Drain(TouchInput& touch) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) touch.Handle(e);
    }
    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
};

TEST_F(SdlDummyVideo, PushedEventsReachTheLayerAndLifecycleReachesTheFilter) {
    test::TouchDriver d;
    TouchInput& touch = d.touch();
    touch.SetWindow(window_);
    SDL_SetEventFilter(
        [](void* self, SDL_Event* e) {
            // SDL takes a plain function here, so the lambda captures nothing and finds the layer
            // through the user pointer. Returning 1 keeps the event in the queue, so Drain
            // delivers it to Handle as well.
            static_cast<TouchInput*>(self)->HandleLifecycle(*e);
            return 1;
        },
        &touch);

    const TouchRect& jump = d.layout().rect(TouchControl::Jump);
    SDL_Event finger = d.Finger(SDL_FINGERDOWN, 1, jump.centreX(), jump.centreY());
    finger.tfinger.windowID = windowId_;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = windowId_;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_E;
    // SDL_PushEvent returns 1 only when the event was queued; 0 would mean that the filter had
    // dropped it.
    ASSERT_EQ(SDL_PushEvent(&finger), 1) << SDL_GetError();
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    Drain(touch);
    d.Frame();
    EXPECT_TRUE(touch.GetButton("Jump"));
    EXPECT_TRUE(touch.GetKeyDown(KeyCode::E));
    EXPECT_EQ(SDL_GetNumTouchFingers(1), 0) << "SDL keeps no state of injected touches";

    SDL_Event away{};
    away.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&away);
    EXPECT_TRUE(touch.pauseRequested()) << "the filter sees the event as it is pushed";
    Drain(touch);
    d.Frame();
    EXPECT_FALSE(touch.GetButton("Jump"));
    EXPECT_FALSE(touch.GetKey(KeyCode::E));
}

TEST_F(SdlDummyVideo, PointerLockFollowsTheGameOnDesktopsOnly) {
    for (const bool touchScreen : {false, true}) {
        SCOPED_TRACE(touchScreen ? "touch screen" : "desktop");
        test::TouchDriver d(1280, 720, 1, nullptr, touchScreen);
        TouchInput& touch = d.touch();
        touch.SetWindow(window_);
        touch.SetLockMode(CursorLockMode::Locked);
        touch.SetCursorVisible(false);
        d.Frame();
        EXPECT_EQ(touch.pointerLockApplied(), !touchScreen);
        EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, !touchScreen);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, touchScreen);
        if (!touchScreen) {
            // Focus away frees the pointer until it comes back; then the lock returns.
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            // The focus change goes straight to the lifecycle handler, and the pointer is checked
            // after the next Frame.
            touch.HandleLifecycle(e);
            d.Frame();
            EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            touch.HandleLifecycle(e);
            d.Frame();
            EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
        }
        // The mouse mode and cursor belong to SDL, not to this layer object. Letting go here also
        // gives the next pass an unlocked, visible pointer to start from.
        touch.SetLockMode(CursorLockMode::None);
        touch.SetCursorVisible(true);
        d.Frame();
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
}

TEST_F(SdlDummyVideo, ResolutionsComeFromTheDisplaysModes) {
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDisplayMode(0, 0, &mode), 0) << SDL_GetError();

    test::TouchDriver desktop(1280, 720, 1, nullptr, false);
    desktop.touch().SetWindow(window_);
    const std::vector<Resolution> modes = desktop.touch().Resolutions();
    // SDL reports a refresh rate of 0 when it does not know it; such a mode is expected in the
    // list as 60 Hz.
    EXPECT_NE(std::find(modes.begin(), modes.end(),
                        Resolution{mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60}),
              modes.end());
    // On a desktop a new resolution resizes the window itself, so the render scale stays at 1.
    desktop.touch().SetResolution(800, 600, false);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(desktop.touch().renderScale(), 1);

    // A phone keeps its window and draws the scene smaller instead.
    test::TouchDriver phone(mode.w, mode.h, 1, nullptr, true);
    phone.touch().SetWindow(window_);
    const std::vector<Resolution> sizes = phone.touch().Resolutions();
    // The sizes run from smallest to largest: half the display's width comes first and the full
    // width last.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].width, mode.w / 2);
    EXPECT_EQ(sizes[2].width, mode.w);
    phone.touch().SetResolution(sizes[0].width, sizes[0].height, true);
    // Half the width on an unchanged screen means a scale of 0.5. The window is still 800 wide
    // from the desktop step above, and the current resolution reports the size picked, not the
    // window's.
    EXPECT_NEAR(phone.touch().renderScale(), 0.5f, 1e-3f);
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 800) << "the window is left alone";
    EXPECT_EQ(phone.touch().currentResolution().width, sizes[0].width);
}

}  // namespace
}  // namespace hf
