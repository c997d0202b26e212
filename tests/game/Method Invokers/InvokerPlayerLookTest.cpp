// The look trigger on the real look ray: enter and exit once per look, the flag written right
// before the enter hook, a glance of one physics step, and a scene without a look ray.
#include <gtest/gtest.h>

#include "Scripts/Method Invokers/InvokerPlayerLook.h"
#include "engine/store/SettingsStore.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

// "Poster1", 3 units to the right of the eye (which starts looking the other way, along +z).
json Poster() {
    auto ping = [](const char* call) {
        json a = {{"target", "Counter"}, {"component", "Probe"}, {"call", call}};
        if (std::string(call) == "SetCount") a["arg"] = 1;
        return json::array({a});
    };
    return json::array({{{"name", "Poster1"},
                         {"position", {3, 1, 0}},
                         {"components",
                          {{{"type", "BoxCollider"}, {"size", {0.1, 1, 1}}},
                           {{"type", "InvokerPlayerLook"},
                            {"OnPlayerLookEnter", ping("Ping")},
                            {"OnPlayerLookExit", ping("SetCount")}}}}}});
}

// The store writes and the poster's hooks, as "frame:what", in order.
std::vector<std::string> LookStory(DesignedLevel& level) {
    return level.Story([](const json& l) -> std::string {
        const std::string f = std::to_string(int(l["frame"])) + ":";
        if (l["event"] == "store_write" && l["key"] == "Poster1") return f + "store";
        if (l["event"] == "hook" && l["object"] == "Poster1")
            return f + l["hook"].get<std::string>();
        return "";
    });
}

TEST(InvokerPlayerLook, EachLookFiresEnterOnceAndExitOnceAndTheFlagComesFirst) {
    DesignedLevel level;
    level.Load(Poster());
    level.Frames(5);
    EXPECT_TRUE(LookStory(level).empty());

    level.Eye()->transform().localRotation = hf::EulerToQuat({0, 90, 0});
    ASSERT_GT(level.Until([&] { return level.Ray()->HitObject.get() == level.Find("Poster1"); }),
              0);
    const auto frame = std::to_string(level.frame());
    level.Frames(60);
    EXPECT_EQ(LookStory(level),
              (std::vector<std::string>{frame + ":store", frame + ":OnPlayerLookEnter"}));

    level.Look(0);
    level.Look(90);
    level.Look(0);
    const auto story = LookStory(level);
    ASSERT_EQ(story.size(), 5u);
    EXPECT_NE(story[2].find("OnPlayerLookExit"), std::string::npos);
    EXPECT_NE(story[3].find("OnPlayerLookEnter"), std::string::npos);
    EXPECT_NE(story[4].find("OnPlayerLookExit"), std::string::npos);
    EXPECT_EQ(level.Pings(), 2);
}

TEST(InvokerPlayerLook, AGlanceOfOnePhysicsStepFiresBothHooksWithTheFlagAlreadyStored) {
    DesignedLevel level;
    level.Load(Poster());
    level.Frames(5);
    hf::GameObject* poster = level.Find("Poster1");
    level.Eye()->transform().localRotation = hf::EulerToQuat({0, 90, 0});
    ASSERT_GT(level.Until([&] { return level.Ray()->HitObject.get() == poster; }), 0);
    const int glance = static_cast<int>(level.frame());
    level.Eye()->transform().localRotation = hf::IdentityQuat();
    ASSERT_GT(level.Until([&] { return level.Ray()->HitObject.get() != poster; }), 0);
    const int away = static_cast<int>(level.frame());
    level.Frames(5);

    // The ray is written on physics steps, which run before the frame callbacks: each hook fires
    // in the frame of the step that changed what the ray names.
    const std::string g = std::to_string(glance) + ":", a = std::to_string(away) + ":";
    EXPECT_EQ(LookStory(level), (std::vector<std::string>{g + "store", g + "OnPlayerLookEnter",
                                                          a + "OnPlayerLookExit"}));
    EXPECT_EQ(level.engine.store().GetInt("Poster1"), 1);
}

TEST(InvokerPlayerLook, WithoutALookRayItSaysSoOnceAndNeverFires) {
    DesignedLevel level;
    level.Load(Poster());
    level.Eye()->SetActive(false);
    level.Frames(60);
    EXPECT_TRUE(LookStory(level).empty());
    EXPECT_EQ(level.ContentLinesAbout("\"Poster1\" finds no RayCaster"), 1);
}

}  // namespace
