// Pixels per dp: the player's setting, else the display's DPI over 96, else 1.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <limits>

#include "app/window/DpScale.h"
#include "engine/store/SettingsStore.h"

namespace hf {
namespace {

TEST(DpScale, TheSettingThenTheDisplayThenOne) {
    struct Case {
        float setting;
        std::optional<float> dpi;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {2.0f, 144.0f, 2.0f},        {0.0f, 144.0f, 1.5f},   {0.0f, std::nullopt, 1.0f},
        {0.0f, 96.0f, 1.0f},         {0.0f, 0.0f, 1.0f},     {nan, 192.0f, 2.0f},
        {-1.0f, std::nullopt, 1.0f}, {100.0f, 192.0f, 2.0f}, {0.0f, 1e6f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DpScaleFrom(c.setting, c.dpi), c.expected)
            << c.setting << " " << c.dpi.value_or(-1);
}

// The dummy driver, like Xvfb, reports no DPI, so only the stored setting changes the scale.
TEST(DpScale, TheWindowReadsTheStoredSetting) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SettingsStore store("");
    EXPECT_FLOAT_EQ(WindowDpScale(store, 0), 1.0f);
    store.SetFloat(kDpScaleKey, 1.75f);
    EXPECT_FLOAT_EQ(WindowDpScale(store, 0), 1.75f);
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace hf
