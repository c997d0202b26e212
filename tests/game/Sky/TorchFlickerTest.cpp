// The torch falters when the player is uneasy: a calm player's torch is steady; a low stamina
// bar or a near enemy makes it stutter, no deeper than Depth times the unease; the stutter holds
// still while the game is paused.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Sky/TorchFlicker.h"
#include "engine/render/Light.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// A torch at the origin, a stamina bar of 0 to 10 under the run manager, and (when `guard` is
// not negative) a guard that many metres ahead.
struct Torch : FlowLevel {
    Torch(float stamina, float guard) {
        json objects = json::array(
            {{{"name", "Eye"},
              {"components", {{{"type", "Light"}, {"lightType", "spot"}, {"castShadows", true}}}}},
             {{"name", "Canvas"},
              {"components", {{{"type", "Canvas"}}}},
              {"children",
               {{{"name", "Bar"},
                 {"components", {{{"type", "Slider"}, {"maxValue", 10}, {"value", stamina}}}}}}}},
             {{"name", "Run"},
              {"components", {{{"type", "PlayerRunManager"}, {"slider", "Canvas/Bar"}}}}},
             {{"name", "Unease"},
              {"components", {{{"type", "TorchFlicker"}, {"EnemyDistance", 10}}}}}});
        if (guard >= 0)
            objects.push_back({{"name", "Guard"},
                               {"position", {0, 0, guard}},
                               {"components", {{{"type", "AIController"}}}}});
        Write("Torch", objects);
        Load("Torch");
    }
    float flicker() const { return Get<Light>("Eye")->flicker; }
    float unease() const { return Get<TorchFlicker>("Unease")->unease; }
};

TEST(TorchFlicker, SteadyWhenCalmAndStutteringByHowUneasyThePlayerIs) {
    struct Case {
        const char* what;
        float stamina, guard;
        float unease;  // in the first frame
    };
    // The bar refills by 2 a second: 1/30 in the first frame.
    const Case cases[] = {
        {"a full bar, nobody near", 10, -1, 0},
        {"a bar at its threshold", 3, -1, 1 - (3 + 1.0f / 30) / 3},
        {"a bar at half its threshold", 1.5f, -1, 1 - (1.5f + 1.0f / 30) / 3},
        {"a guard 12 m away", 10, 12, 0},
        {"a guard 4 m away", 10, 4, 0.6f},
        {"a low bar and a guard: the greater unease", 1.5f, 8, 1 - (1.5f + 1.0f / 30) / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Torch l(c.stamina, c.guard);
        l.Frames(1);
        EXPECT_NEAR(l.unease(), std::max(0.0f, c.unease), 1e-4f);
        float least = 1, most = 0;
        for (int f = 0; f < 30; ++f) {
            l.Frames(1);
            least = std::min(least, l.flicker());
            most = std::max(most, l.flicker());
        }
        if (c.unease <= 0) {
            EXPECT_EQ(most, 0.0f) << "a calm torch is steady";
            continue;
        }
        EXPECT_LE(most, 0.7f * c.unease + 1e-4f) << "no deeper than Depth x the unease";
        EXPECT_GT(most - least, 0.05f * c.unease) << "it stutters";
    }
}

TEST(TorchFlicker, HoldsStillWhileTheGameIsPaused) {
    Torch l(10, 3);
    l.Frames(10);
    l.engine->SetTimeScale(0);
    l.Frames(1);
    const float held = l.flicker();
    for (int f = 0; f < 20; ++f) {
        l.Frames(1);
        EXPECT_EQ(l.flicker(), held);
    }
}

}  // namespace
