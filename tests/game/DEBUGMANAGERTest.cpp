// The debug overlay: its two text handles, the J and K keys alone, together and over the pause
// menu, and its messages to the game's log.
#include <gtest/gtest.h>

#include <set>

#include "Scripts/DEBUGMANAGER.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// The children go in as given, and their order matters, because the overlay takes its two handles
// from the first two. The name "Debug" is fixed since the paths such as "Debug/Line1" and the
// button's target rely on it.
json Overlay(const json& children) {
    return {
        {"name", "Debug"}, {"components", {{{"type", "DEBUGMANAGER"}}}}, {"children", children}};
}
json TextLine(const char* name) {
    return {{"name", name}, {"components", {{{"type", "Text"}}}}};
}

// The full game level plus an overlay with two text lines and a button whose click calls
// DebugMessage with a fixed text. Both are written into the scene file, so the tests go through
// the same loading and binding as any other scene object.
struct Level : FlowLevel {
    Level() {
        json objects = hf::test::GameLevelJson();
        objects.push_back(Overlay({TextLine("Line1"), TextLine("Line2")}));
        objects.push_back({{"name", "Say"},
                           {"components",
                            {{{"type", "Button"},
                              {"OnClick",
                               {{{"target", "Debug"},
                                 {"component", "DEBUGMANAGER"},
                                 {"call", "DebugMessage"},
                                 {"arg", "Tür 3: offen"}}}}}}}});
        Write("Level", objects);
        Load("Level");
        Frames(2);
    }
    // One frame with `keys` down.
    void Press(const std::set<KeyCode>& keys) {
        // All keys go down before the frame runs, so {J, K} counts as one simultaneous press. The
        // second frame, with the keys up, makes the next call a new press: {J}, {J}, {K} takes six
        // frames.
        for (KeyCode k : keys) input->SetKey(k, true);
        Frames(1);
        for (KeyCode k : keys) input->SetKey(k, false);
        Frames(1);
    }
};

// Uses a bare FlowLevel holding nothing but the overlay, so each content line in the trace must be
// about it.
TEST(DEBUGMANAGER, TheHandlesAreTheTextsOfTheFirstTwoChildren) {
    struct Case {
        const char* what;
        json children;
        const char* first;   // the object whose Text t holds, nullptr: none
        const char* second;  // the same for t2
        std::vector<std::string> reported;  // the handles said to be missing, at the load
    };
    const Case cases[] = {
        {"two text lines",
         {TextLine("A"), TextLine("B"), TextLine("C")},
         "Debug/A",
         "Debug/B",
         {}},
        {"the second child has no text",
         {TextLine("A"), {{"name", "B"}}},
         "Debug/A",
         nullptr,
         {"field \"t2\": no Text on the second child"}},
        {"no children",
         json::array(),
         nullptr,
         nullptr,
         {"field \"t\": no Text on the first child", "field \"t2\": no Text on the second child"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new FlowLevel for each case resets both static handles and starts an empty trace, so a
        // handle left by the case before cannot satisfy this one.
        FlowLevel l;
        l.Write("Debug", json::array({Overlay(c.children)}));
        l.Load("Debug");
        l.Frames(1);
        // Get takes a std::string, which must not be built from a null pointer, so a case without
        // a text compares with nullptr directly.
        EXPECT_EQ(DEBUGMANAGER::t.get(), c.first ? l.Get<Text>(c.first) : nullptr);
        EXPECT_EQ(DEBUGMANAGER::t2.get(), c.second ? l.Get<Text>(c.second) : nullptr);
        // Said once each when the overlay loads, and not again when it starts.
        std::vector<std::string> said;
        for (const auto& line : l.Lines("content")) {
            const std::string m = line["message"];
            const std::string where = "object \"Debug\", component DEBUGMANAGER, ";
            ASSERT_NE(m.find(where), std::string::npos) << m;
            // Keeps what lies between the component's name and ": that display", for example:
            // field "t2": no Text on the second child.
            said.push_back(m.substr(m.find(where) + where.size(),
                                    m.find(": that display") - m.find(where) - where.size()));
        }
        // Comparing whole lists also checks that t is reported before t2 and that neither is
        // reported twice.
        EXPECT_EQ(said, c.reported);
    }
}

// The handles are static and outlive the scene, so they must read null once their texts are gone,
// and point to the new scene's texts after a reload.
TEST(DEBUGMANAGER, TheHandlesOfALeftSceneReadEmptyUntilANewOverlayStarts) {
    Level l;
    // Without this check the null handles below would prove nothing, as they might never have been
    // set.
    ASSERT_EQ(DEBUGMANAGER::t.get(), l.Get<Text>("Debug/Line1"));
    l.Write("Plain", json::array({{{"name", "Nothing"}}}));
    l.engine->LoadScene("Plain");
    l.Frames(2);
    EXPECT_EQ(DEBUGMANAGER::t.get(), nullptr);
    EXPECT_EQ(DEBUGMANAGER::t2.get(), nullptr);
    l.engine->LoadScene("Level");
    l.Frames(2);
    EXPECT_EQ(DEBUGMANAGER::t2.get(), l.Get<Text>("Debug/Line2"));
}

// The last key decides, and K wins when both arrive together. J does not count its presses: after
// two of them a single K still releases the player.
TEST(DEBUGMANAGER, JFreezesAndKReleasesThePlayerAndNeitherTouchesTimeOrPointer) {
    struct Case {
        const char* what;
        std::vector<std::set<KeyCode>> frames;
        bool paused;
    };
    const Case cases[] = {
        {"J", {{KeyCode::J}}, true},
        {"J, then K", {{KeyCode::J}, {KeyCode::K}}, false},
        {"J and K in one frame", {{KeyCode::J, KeyCode::K}}, false},
        {"K, then J", {{KeyCode::K}, {KeyCode::J}}, true},
        {"J twice, K once", {{KeyCode::J}, {KeyCode::J}, {KeyCode::K}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l;
        for (const auto& keys : c.frames) l.Press(keys);
        EXPECT_EQ(PlayerController::isPause, c.paused);
        EXPECT_EQ(PlayerController::canMove, !c.paused);
        EXPECT_EQ(l.engine->time().timeScale, 1);
        EXPECT_EQ(l.in().lockMode(), CursorLockMode::Locked);
        EXPECT_FALSE(l.in().cursorVisible());
        EXPECT_TRUE(l.in().touchControlsVisible());
    }
}

// The menu's stopped time and free pointer are separate from the player's own flags. K clears only
// the flags, so the menu stays open and time stays at 0.
TEST(DEBUGMANAGER, KOverThePauseMenuLetsThePlayerLookAroundButNotMove) {
    Level l;
    l.TapAndRelease(KeyCode::Escape);
    ASSERT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
    l.Press({KeyCode::J});
    EXPECT_EQ(l.engine->time().timeScale, 0);
    EXPECT_EQ(l.in().lockMode(), CursorLockMode::None);
    EXPECT_TRUE(l.in().cursorVisible());

    l.Press({KeyCode::K});
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PlayerController::canMove);
    EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
    EXPECT_EQ(l.engine->time().timeScale, 0);
    EXPECT_EQ(l.in().lockMode(), CursorLockMode::None);

    GameObject& player = *l.Object("Player");
    const Vec3 at = player.transform().position();
    const float yaw = player.transform().eulerAngles().y;
    // Both axes stay at 1 for all ten frames, so the yaw should grow by 10 * 1 * 2 = 20 degrees.
    l.input->SetAxis("Mouse X", 1);
    l.input->SetAxis("Vertical", 1);
    l.Frames(10);
    // Look input is a change per frame, not scaled by the stopped time; walking is.
    EXPECT_NEAR(player.transform().eulerAngles().y, yaw + 10 * 2, 1e-3);  // lookSpeed 2
    // Exact equality is intended: with time stopped, not even a small step may be added.
    EXPECT_EQ(player.transform().position(), at);
}

// The click runs the binding read from the scene file, so the text, with its non-ASCII letter,
// must survive both the JSON and the call.
TEST(DEBUGMANAGER, DebugMessageWritesItsTextToTheGamesLogAsItIs) {
    Level l;
    l.Get<Button>("Say")->Click();
    const auto logs = l.Lines("log");
    // Stops the test before logs[0] is read from an empty list, and shows that the click logged
    // just one line.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["level"], "info");
    EXPECT_EQ(logs[0]["message"], "Tür 3: offen");
}

}  // namespace
