// Where the controls sit (in dp, at any density, for either hand) and the comfort settings kept
// in the real settings store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "TouchDriver.h"
#include "engine/store/SettingsStore.h"

namespace hf {
namespace {

using test::TouchDriver;

// Each row gives one control's place in a single arrangement. The test derives the others from it,
// multiplying by the density and mirroring x for the left hand, so a changed button needs only one
// new rect here.
struct RectCase {
    TouchControl control;
    TouchRect rect;  // at 1280 x 720, 1 px per dp, right-handed, scale 1
};

// The corner cluster: attack in the corner, jump and crouch to its left, interact above
// attack, run above jump; pause top right; 16 dp from the edges, 12 dp apart.
const RectCase kRects[] = {
    {TouchControl::Attack, {1192, 632, 72, 72}}, {TouchControl::Jump, {1120, 644, 60, 60}},
    {TouchControl::Crouch, {1052, 648, 56, 56}}, {TouchControl::Interact, {1200, 556, 64, 64}},
    {TouchControl::Run, {1124, 576, 56, 56}},    {TouchControl::Pause, {1216, 16, 48, 48}},
#ifndef NDEBUG
    {TouchControl::DebugJ, {16, 16, 48, 48}},    {TouchControl::DebugK, {76, 16, 48, 48}},
#endif
};

TEST(TouchLayout, ControlsSitAtTheirDpRectsForEitherHand) {
    for (const float scale : {1.0f, 2.5f}) {
        for (const bool left : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (left ? " left" : " right"));
            // The pixel size grows with the density, so the screen stays 1280 x 720 in dp: at 2.5
            // it is 3200 x 1800 pixels. That is what lets one table serve both densities.
            const int w = static_cast<int>(1280 * scale), h = static_cast<int>(720 * scale);
            TouchSettings s;
            s.leftHanded = left;
            const TouchLayout l = TouchLayout::Compute(w, h, scale, s);
            for (const RectCase& c : kRects) {
                SCOPED_TRACE(ControlInfo(c.control).name);
                const TouchRect& r = l.rect(c.control);
                // Mirroring swaps the distances to the two side edges and leaves y and the size as
                // they are. Attack at x 1192, 72 wide, lands at 1280 - 1192 - 72 = 16, as far from
                // the left edge as it was from the right.
                const float x = left ? 1280 - c.rect.x - c.rect.w : c.rect.x;
                EXPECT_NEAR(r.x, x * scale, 1e-3f);
                EXPECT_NEAR(r.y, c.rect.y * scale, 1e-3f);
                EXPECT_NEAR(r.w, c.rect.w * scale, 1e-3f);
                EXPECT_NEAR(r.h, c.rect.h * scale, 1e-3f);
            }
            // The stick takes 40% of the width and the lower 70% of the height. At scale 1 that is
            // 512 x 504 pixels from y 216, starting at x 0, or at x 768 for a left-handed player.
            EXPECT_NEAR(l.stickZone.x, left ? 0.6f * w : 0, 1e-2f);
            EXPECT_NEAR(l.stickZone.y, 0.3f * h, 1e-2f);
            EXPECT_NEAR(l.stickZone.w, 0.4f * w, 1e-2f);
            EXPECT_NEAR(l.stickZone.h, 0.7f * h, 1e-2f);
            // The look pad is the half of the screen on the other side from the stick, so the two
            // zones trade sides together when the hand changes.
            EXPECT_NEAR(l.lookPad.x, left ? 0 : w / 2.0f, 1e-2f);
            EXPECT_NEAR(l.lookPad.w, w / 2.0f, 1e-2f);
        }
    }
}

TEST(TouchLayout, LeftHandedPlayersSteerOnTheRightAndPressOnTheLeft) {
    TouchDriver d;
    TouchSettings s;
    s.leftHanded = true;
    d.touch().SetSettings(s);
    // With the left hand chosen the stick zone begins at x 768 and y 216, so this point is well
    // inside it.
    d.Down(1, 1080, 500);  // right side, lower part: the stick
    // Screen y grows downwards, so going from 500 to 436 pushes the stick 64 pixels up, which has
    // to read as full forward travel.
    d.Move(1, 1080, 436);
    d.Down(2, 300, 300);  // left half: the look pad
    d.Move(2, 330, 300);
    // A third finger goes down while the other two are still held. The single Frame below must
    // then show steering, looking and the button together.
    d.Press(TouchControl::Attack, 3);
    d.Frame();
    EXPECT_NEAR(d.axis("Vertical"), 1, 1e-4f);
    EXPECT_GT(d.axis("Mouse X"), 0);
    // 640 is the middle of the 1280 pixel screen; right-handed, this button starts at 1192.
    EXPECT_LT(d.layout().rect(TouchControl::Attack).x, 640);
    EXPECT_TRUE(d.touch().GetKey(KeyCode::Mouse0));
}

// Every arrangement a player can pick on a phone and on a small window keeps 48 dp targets,
// 12 dp gaps, 16 dp edges, and no button where a thumb lands to steer.
TEST(TouchLayout, TargetsGapsAndEdgesHoldAtEveryButtonScale) {
    struct Screen {
        int w, h;
        float scale;
    };
    // The first screen has the most pixels but the least room: 2400 x 1080 at 2.75 is only about
    // 873 x 393 dp, less than the 960 x 540 window. Large buttons are tightest there.
    for (const Screen screen :
         {Screen{2400, 1080, 2.75f}, Screen{1280, 720, 1}, Screen{960, 540, 1}}) {
        for (const float buttons : {0.75f, 1.0f, 1.5f}) {
            for (const bool left : {false, true}) {
                SCOPED_TRACE(testing::Message() << screen.w << "x" << screen.h << " buttons "
                                                << buttons << (left ? " left" : " right"));
                TouchSettings s;
                s.buttonScale = buttons;
                s.leftHanded = left;
                const TouchLayout l = TouchLayout::Compute(screen.w, screen.h, screen.scale, s);
                // Limits are in dp and the rects in pixels, so each limit is multiplied by dp. The
                // small eps keeps float rounding from failing a button that sits exactly on its
                // limit.
                const float dp = screen.scale, eps = 1e-3f;
                for (int i = 0; i < kTouchControlCount; ++i) {
                    const TouchRect& a = l.buttons[i];
                    // An empty rect takes up no space on the screen, so the size, edge and gap
                    // rules do not apply to it.
                    if (a.empty()) continue;
                    SCOPED_TRACE(ControlInfo(static_cast<TouchControl>(i)).name);
                    // Shrinking alone would break this: a 48 dp button at button scale 0.75 comes
                    // to 36 dp. The layout has to hold a floor under the player's choice.
                    EXPECT_GE(a.w, 48 * dp - eps);
                    EXPECT_GE(a.x, 16 * dp - eps);
                    EXPECT_GE(a.y, 16 * dp - eps);
                    EXPECT_LE(a.x + a.w, screen.w - 16 * dp + eps);
                    EXPECT_LE(a.y + a.h, screen.h - 16 * dp + eps);
                    const TouchRect& z = l.stickZone;
                    // A button clears the stick zone by lying right of it, left of it or above it.
                    // Below is no option, since the zone reaches the bottom of the screen.
                    EXPECT_TRUE(a.x >= z.x + z.w || a.x + a.w <= z.x || a.y + a.h <= z.y);
                    // Starting at i + 1 compares each pair once and never a button with itself.
                    for (int j = i + 1; j < kTouchControlCount; ++j) {
                        const TouchRect& b = l.buttons[j];
                        if (b.empty()) continue;
                        // On each axis the gap is positive when the buttons are apart and negative
                        // when they overlap, and being apart on one axis is enough. Attack at x
                        // 1192 and jump ending at 1180 give gapX 12, while gapY is -60, so the
                        // larger value, 12, is the one that counts.
                        const float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
                        const float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
                        EXPECT_GE(std::max(gapX, gapY), 12 * dp - eps)
                            << ControlInfo(static_cast<TouchControl>(j)).name;
                    }
                }
            }
        }
    }
}

TEST(TouchLayout, ADpOverrideWinsOverWhatTheScreenReports) {
    TouchDriver d(1280, 720, 0);  // nothing reported: 1 px per dp
    EXPECT_EQ(d.scale(), 1);
    EXPECT_EQ(d.layout().rect(TouchControl::Attack).w, 72);
    TouchSettings s;
    s.dpScaleOverride = 2;
    // New settings lay the controls out again at once; the checks below read the new rects with no
    // frame in between.
    d.touch().SetSettings(s);
    EXPECT_EQ(d.scale(), 2);
    EXPECT_EQ(d.layout().rect(TouchControl::Attack).w, 144);
    // The two factors multiply: 72 dp x 2 pixels per dp x 1.5 is 216.
    s.buttonScale = 1.5f;
    d.touch().SetSettings(s);
    EXPECT_EQ(d.layout().rect(TouchControl::Attack).w, 216);
}

// Gives each test a directory of its own with a path for a settings database, so stored values
// cannot pass from one test to the next. The tests open the store themselves, some more than once.
class TouchSettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("hf_touch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "settings.db").string();
    }
    // The stores are locals of the test body, so they are closed by the time the directory is
    // removed.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(TouchSettingsStore, ChangesAreSavedAndReadBackLeavingTheGamesKeysAlone) {
    TouchSettings chosen;
    chosen.touchSensitivity = 0.35f;
    chosen.mouseSensitivity = 0.05f;
    chosen.invertY = true;
    chosen.leftHanded = true;
    chosen.buttonScale = 1.25f;
    chosen.idleOpacity = 0.3f;
    chosen.fixedStick = true;
    chosen.deadZoneDp = 12;
    chosen.crouchToggle = true;
    chosen.runToggle = true;
    chosen.headBobPercent = 0;
    chosen.cameraShakePercent = 40;
    chosen.dpScaleOverride = 1.5f;
    chosen.showOnDesktop = true;
    {
        SettingsStore store(path_);
        store.SetInt("Sensitivity", 7);  // one of the game's own keys
        // Declared after the store, so it is destroyed first and its pointer to the store holds
        // for its whole life.
        TouchInput touch(&store);
        EXPECT_EQ(touch.settings(), TouchSettings{}) << "a fresh store holds the defaults";
        touch.SetSettings(chosen);
        for (const auto& [key, value] : store.Snapshot())
            EXPECT_TRUE(key == "Sensitivity" || key.rfind("touch.", 0) == 0) << key;
    }  // the store commits as it closes
    // Opening the same path a second time proves the values came back from the file, not from the
    // first store's memory.
    SettingsStore store(path_);
    EXPECT_EQ(store.GetInt("Sensitivity"), 7);
    TouchInput touch(&store);
    EXPECT_EQ(touch.settings(), chosen);
}

TEST_F(TouchSettingsStore, StoredValuesOutOfRangeAreBroughtBackIntoIt) {
    {
        SettingsStore store(path_);
        TouchSettings s;
        s.invertY = true;  // saves the whole set
        // The temporary writes the whole set and is gone at the end of the statement. The raw
        // writes that follow therefore come last and are what the next store reads.
        TouchInput(&store).SetSettings(s);
        store.SetFloat("touch.buttonScale", 9);
        store.SetFloat("touch.sensitivity", std::numeric_limits<float>::quiet_NaN());
        store.SetInt("touch.headBob", -20);
        store.SetFloat("touch.deadZone", 1e9f);
    }
    SettingsStore store(path_);
    const TouchSettings s = TouchInput(&store).settings();
    // A number outside its range is moved to the nearest limit: 9 becomes 1.5, -20 becomes 0 and
    // 1e9 becomes 32. NaN has no nearest limit, so the sensitivity goes back to its default. Bad
    // neighbours do not cost the player the good values, as invertY shows.
    EXPECT_EQ(s.buttonScale, 1.5f);
    EXPECT_EQ(s.touchSensitivity, TouchSettings{}.touchSensitivity);
    EXPECT_EQ(s.headBobPercent, 0);
    EXPECT_EQ(s.deadZoneDp, 32);
    EXPECT_TRUE(s.invertY);
}

}  // namespace
}  // namespace hf
