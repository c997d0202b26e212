// The stick and the look pad: what a thumb's travel in dp turns into, whatever the screen's
// density or the frame time.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>

#include "TouchDriver.h"

namespace hf {
namespace {

using test::TouchDriver;

constexpr float kSensitivity = TouchSettings{}.touchSensitivity;

struct StickCase {
    const char* what;
    float scale;
    float dx, dy;  // the thumb's travel from where it landed, dp (y down)
    float horizontal, vertical;
};

void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.what;
}

// A case's words as a test name.
std::string Named(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class StickTravel : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickTravel, ReadsTheThumbsOffsetPastTheDeadZone) {
    const StickCase& c = GetParam();
    TouchDriver d(1280, 720, c.scale);
    const float x = 200, y = 500;  // inside the stick zone at every scale
    d.Down(1, x, y);
    d.Move(1, x + c.dx * c.scale, y + c.dy * c.scale);
    d.Frame();
    EXPECT_NEAR(d.axis("Horizontal"), c.horizontal, 1e-4f);
    EXPECT_NEAR(d.axis("Vertical"), c.vertical, 1e-4f);
}

// 8 dp dead zone, 64 dp travel: past the dead zone the remaining 56 dp map onto [0, 1].
INSTANTIATE_TEST_SUITE_P(
    Touch, StickTravel,
    ::testing::Values(StickCase{"inside the dead zone", 1, 3, -5, 0, 0},
                      StickCase{"on the dead zone's edge", 1, 0, -8, 0, 0},
                      StickCase{"half way up", 1, 0, -36, 0, 0.5f},
                      StickCase{"half way right", 1, 36, 0, 0.5f, 0},
                      StickCase{"half way down", 1, 0, 36, 0, -0.5f},
                      StickCase{"full travel up", 1, 0, -64, 0, 1},
                      StickCase{"beyond the base", 1, 0, -200, 0, 1},
                      StickCase{"far up and left stays on the unit circle", 1, -100, -100,
                                -0.70710678f, 0.70710678f},
                      StickCase{"half way up on a dense screen", 2.75f, 0, -36, 0, 0.5f},
                      StickCase{"inside the dead zone on a dense screen", 2.75f, 0, -7, 0, 0}),
    [](const auto& info) { return Named(info.param.what); });

TEST(TouchStick, LetsGoAtOnce) {
    TouchDriver d;
    // Lifted in the frame it moved: the frame reads the stick released.
    d.Down(1, 200, 500);
    d.Move(1, 200, 400);
    d.Up(1, 200, 400);
    d.Frame();
    EXPECT_EQ(d.axis("Vertical"), 0);
    // Held for a frame, lifted before the next.
    d.Down(2, 200, 500);
    d.Move(2, 200, 400);
    d.Frame();
    EXPECT_NEAR(d.axis("Vertical"), 1, 1e-4f);
    d.Up(2, 200, 400);
    d.Frame();
    EXPECT_EQ(d.axis("Vertical"), 0);
}

TEST(TouchStick, FloatsUnderTheThumbOrSitsInTheCorner) {
    TouchDriver floating;
    floating.Down(1, 400, 300);  // far from the corner: the base is where the thumb landed
    floating.Frame();
    EXPECT_EQ(floating.axis("Horizontal"), 0);
    EXPECT_EQ(floating.axis("Vertical"), 0);

    TouchDriver fixed;
    TouchSettings s;
    s.fixedStick = true;
    fixed.touch().SetSettings(s);
    const TouchLayout& l = fixed.layout();
    fixed.Down(1, l.fixedStickX + 36, l.fixedStickY);
    fixed.Frame();
    EXPECT_NEAR(fixed.axis("Horizontal"), 0.5f, 1e-4f);
}

TEST(TouchLookPad, AddsUpWithinAFrameAndReadsZeroAfter) {
    TouchDriver d;
    d.Down(1, 900, 300);
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0) << "a finger landing is no motion";
    d.Move(1, 910, 300);
    d.Move(1, 930, 290);
    d.Frame();
    EXPECT_NEAR(d.axis("Mouse X"), 30 * kSensitivity, 1e-4f);
    EXPECT_NEAR(d.axis("Mouse Y"), 10 * kSensitivity, 1e-4f) << "up is +Y";
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0);
    EXPECT_EQ(d.axis("Mouse Y"), 0);
}

TEST(TouchLookPad, StartsFromWhereEachFingerLands) {
    TouchDriver d;
    d.Down(1, 1200, 100);
    d.Up(1, 1200, 100);
    d.Down(1, 700, 600);  // the same id, far away: no motion in between
    d.Move(1, 705, 600);
    d.Frame();
    EXPECT_NEAR(d.axis("Mouse X"), 5 * kSensitivity, 1e-4f);
    EXPECT_EQ(d.axis("Mouse Y"), 0);
}

struct LookCase {
    const char* what;
    float scale;
    float dt;
    bool invert;
    float mouseY;  // for a swipe of 20 dp right and 10 dp up
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.what;
}

class LookSwipe : public ::testing::TestWithParam<LookCase> {};

// Through the engine's own frame, so the frame time the engine steps at is the one the pad sees.
TEST_P(LookSwipe, TurnsByDpWhateverTheDensityAndFrameTime) {
    const LookCase& c = GetParam();
    Engine engine{EngineConfig{}};
    auto owned = std::make_unique<TouchInput>(nullptr);
    TouchInput& touch = *owned;
    touch.SetScreen(2400, 1080, c.scale, true);
    TouchSettings s;
    s.invertY = c.invert;
    touch.SetSettings(s);
    engine.setInput(std::move(owned));
    test::TouchDriver events(2400, 1080, c.scale);  // builds the events only
    touch.Handle(events.Finger(SDL_FINGERDOWN, 1, 1800, 600));
    engine.Frame(c.dt);
    touch.Handle(events.Finger(SDL_FINGERMOTION, 1, 1800 + 20 * c.scale, 600 - 10 * c.scale));
    engine.Frame(c.dt);
    EXPECT_NEAR(engine.input().GetAxis("Mouse X"), 20 * kSensitivity, 1e-4f);
    EXPECT_NEAR(engine.input().GetAxis("Mouse Y"), c.mouseY, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Touch, LookSwipe,
    ::testing::Values(LookCase{"60 fps", 1, 1.0f / 60, false, 10 * kSensitivity},
                      LookCase{"20 fps", 1, 1.0f / 20, false, 10 * kSensitivity},
                      LookCase{"dense 60 fps", 3, 1.0f / 60, false, 10 * kSensitivity},
                      LookCase{"dense 20 fps", 3, 1.0f / 20, false, 10 * kSensitivity},
                      LookCase{"inverted", 1, 1.0f / 60, true, -10 * kSensitivity}),
    [](const auto& info) { return Named(info.param.what); });

TEST(TouchLookPad, AttackFingerAlsoLooks) {
    TouchDriver d;
    d.Press(TouchControl::Attack, 1);
    const TouchRect& r = d.layout().rect(TouchControl::Attack);
    d.Move(1, r.centreX() - 40, r.centreY());
    d.Frame();
    EXPECT_TRUE(d.touch().GetKey(KeyCode::Mouse0));
    EXPECT_NEAR(d.axis("Mouse X"), -40 * kSensitivity, 1e-4f);
}

TEST(DesktopLook, MouseMotionTimesItsOwnSensitivity) {
    TouchDriver d(1280, 720, 2, nullptr, false);
    const float sens = TouchSettings{}.mouseSensitivity;
    d.MouseMotion(30, 0);
    d.MouseMotion(10, -20);
    d.Frame();
    EXPECT_NEAR(d.axis("Mouse X"), 40 * sens, 1e-4f) << "mouse pixels are not divided by dp";
    EXPECT_NEAR(d.axis("Mouse Y"), 20 * sens, 1e-4f);
    d.Frame();
    EXPECT_EQ(d.axis("Mouse X"), 0);
}

}  // namespace
}  // namespace hf
