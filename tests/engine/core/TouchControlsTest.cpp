// The on-screen touch controls' visibility: traced on each change, in the dump, and shown again
// whenever a scene replaces the current one.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace hf {
namespace {

TEST(TouchControls, ChangesAreTracedDumpedAndEveryNewSceneShowsThemAgain) {
    AppEngine engine({});
    engine.trace().KeepInMemory(true);
    engine.NewScene("Level");
    Input& input = engine.input();
    EXPECT_TRUE(input.touchControlsVisible());
    input.SetTouchControlsVisible(false);
    input.SetTouchControlsVisible(false);  // no change, no line
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.Dump()["engine"]["touchControlsVisible"], false);

    engine.LoadScene("Menu");
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string&) {
        return std::make_unique<Scene>(e, name);
    });
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.scene()->name(), "Menu");
    EXPECT_TRUE(input.touchControlsVisible());
    EXPECT_EQ(engine.Dump()["engine"]["touchControlsVisible"], true);

    std::vector<std::pair<std::uint64_t, bool>> changes;
    for (const auto& l : engine.trace().lines())
        if (l["event"] == "touch_controls") changes.emplace_back(l["frame"], l["visible"]);
    // The second line comes with the load at the end of frame 2, before its scene_loaded line.
    EXPECT_EQ(changes, (std::vector<std::pair<std::uint64_t, bool>>{{0, false}, {2, true}}));
}

}  // namespace
}  // namespace hf
