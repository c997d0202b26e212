// The shipped levels played from their input files: what a designer reads in the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavWorld.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace {

struct Played {
    std::vector<nlohmann::json> lines;
    bool Has(const std::string& event, const std::string& key = "",
             const nlohmann::json& value = {}) const {
        for (const auto& l : lines)
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                return true;
        return false;
    }
    int FirstFrame(const std::string& event, const std::string& key,
                   const nlohmann::json& value) const {
        for (const auto& l : lines)
            if (l["event"] == event && l.contains(key) && l[key] == value) return l["frame"];
        return -1;
    }
};

Played Play(const std::string& scene, const std::string& inputFile, int frames,
            std::uint64_t seed) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    Played p;
    {
        hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", seed});
        engine.trace().KeepInMemory(true);
        std::string error;
        auto input = hf::ScriptedInput::FromFile(
            std::string(HUSHFALL_CONTENT_DIR) + "/input/" + inputFile, error);
        EXPECT_TRUE(input) << error;
        engine.setInput(std::move(input));
        EXPECT_TRUE(engine.LoadSceneNow(scene, &error)) << error;
        engine.RunFrames(frames, 1.0f / 60);
        p.lines = engine.trace().lines();
    }
    return p;
}

TEST(ShippedLevels, TheTestLevelWalkShowsFootstepsThePromptAndTheEyesSight) {
    const Played p = Play("TestLevel", "TestLevel-walk.json", 480, 1);
    EXPECT_TRUE(p.Has("sound_play", "object", "Player/Feet"));
    const int seen = p.FirstFrame("sight", "seen", true);
    const int lost = p.FirstFrame("sight", "seen", false);
    EXPECT_GT(seen, 0);
    EXPECT_GT(lost, seen) << "walks into the watcher's view and out of it again";
    const int shown = p.FirstFrame("object_activated", "object", "Prompt");
    const int hidden = p.FirstFrame("object_deactivated", "object", "Prompt");
    EXPECT_GT(shown, 0) << "the button behind the glass brings up the prompt";
    EXPECT_GT(hidden, shown) << "looking away hides it";
}

TEST(ShippedLevels, TheEnemyLevelFightShowsTheWholeChaseAndAKill) {
    const Played p = Play("EnemyLevel", "EnemyLevel-fight.json", 1000, 3);
    for (const char* state : {"Patroling", "DoingSomething", "Seen", "ChasingPlayer", "Attacking",
                              "LookingLastPlayerPosition"})
        EXPECT_TRUE(p.Has("ai_state", "state", state)) << state;
    EXPECT_TRUE(p.Has("sight", "seen", true));
    EXPECT_TRUE(p.Has("anim_play", "state", "Red_Screen_Do")) << "a strike flashes the red screen";
    const int kill = p.FirstFrame("enemy_hit", "health", 0);
    ASSERT_GT(kill, 0);
    EXPECT_EQ(p.FirstFrame("reward", "object", "Guard1"), kill) << "the reward is paid at once";
    const int removed = p.FirstFrame("object_removed", "object", "Guard1");
    EXPECT_NEAR(removed - kill, 300, 1) << "and the body goes five seconds later";
    EXPECT_TRUE(p.Has("object_created", "object", "Wanderer"))
        << "the spawner keeps wanderers around";
}

// The fight waits for Guard1's strike rather than a fixed frame, so wherever Guard1 strikes it is
// turned to and struck down: the look takes 8 frames from the frame after the strike begins, and
// the swing comes in the frame after that.
TEST(ShippedLevels, TheEnemyLevelFightStrikesGuard1DownOnEverySeedItAttacks) {
    int attacked = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played p = Play("EnemyLevel", "EnemyLevel-fight.json", 1000, seed);
        int strike = -1;
        for (const auto& l : p.lines)
            if (l["event"] == "ai_state" && l["object"] == "Guard1" && l["state"] == "Attacking") {
                strike = l["frame"];
                break;
            }
        if (strike < 0) continue;  // on some seeds Guard1 never comes close enough
        ++attacked;
        EXPECT_EQ(p.FirstFrame("enemy_hit", "object", "Guard1"), strike + 9);
        EXPECT_GT(p.FirstFrame("enemy_hit", "health", 0), strike + 9) << "the second swing kills";
    }
    EXPECT_EQ(attacked, 6) << "Guard1 reaches the player on six of the eight seeds";
}

}  // namespace
