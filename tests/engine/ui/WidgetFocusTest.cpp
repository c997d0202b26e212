// The shipped menu used from the keyboard alone: the arrows move the focus through what is
// shown in reading order, Return presses, Left and Right move a slider, Escape goes back.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/WidgetFocus.h"
#include "register.h"

namespace {

using namespace hf;

TEST(WidgetFocus, TheMenuIsPlayedFromTheKeyboard) {
    game::RegisterAll(Registry::Get());
    AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    struct Step {
        const char* key;      // tapped in this step's frame
        const char* focused;  // afterwards ("" for nothing)
        const char* shown;    // a panel on show afterwards
    };
    const Step steps[] = {
        {"Return", "", "Canvas/Main"},  // nothing focused yet: nothing pressed
        {"DownArrow", "Canvas/Main/NewGame", "Canvas/Main"},  // Resume is hidden: no saved game
        {"DownArrow", "Canvas/Main/Options", "Canvas/Main"},
        {"UpArrow", "Canvas/Main/NewGame", "Canvas/Main"},
        {"UpArrow", "Canvas/Main/Discord", "Canvas/Main"},  // round to the bottom row's last
        {"DownArrow", "Canvas/Main/NewGame", "Canvas/Main"},
        {"DownArrow", "Canvas/Main/Options", "Canvas/Main"},
        {"Return", "", "Canvas/Options"},  // the settings; the pressed button went with the panel
        {"DownArrow", "Canvas/Options/Low", "Canvas/Options"},
        {"RightArrow", "Canvas/Options/Normal", "Canvas/Options"},
        {"Return", "Canvas/Options/Normal", "Canvas/Options"},
        {"DownArrow", "Canvas/Options/High", "Canvas/Options"},
        {"DownArrow", "Canvas/Options/Volume", "Canvas/Options"},
        {"LeftArrow", "Canvas/Options/Volume", "Canvas/Options"},
        {"LeftArrow", "Canvas/Options/Volume", "Canvas/Options"},
        {"DownArrow", "Canvas/Options/Resolution", "Canvas/Options"},
        {"Escape", "", "Canvas/Main"},  // back to the main panel
    };
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < std::size(steps); ++i)
        events.push_back({{"frame", 10 + 10 * i}, {"key", steps[i].key}, {"tap", true}});
    std::string error;
    auto input = ScriptedInput::FromJson({{"events", events}}, "test", error);
    ASSERT_TRUE(input) << error;
    engine.setInput(std::move(input));
    ASSERT_TRUE(engine.LoadSceneNow("Menu", &error)) << error;
    engine.RunFrames(9, 1.0f / 60);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " -> " + s.focused);
        engine.RunFrames(10, 1.0f / 60);
        const Widget* f = engine.scene()->FindSystem<WidgetFocus>()->focused();
        EXPECT_EQ(f ? f->gameObject().path() : "", s.focused);
        EXPECT_TRUE(engine.scene()->FindByPath(s.shown)->activeInHierarchy());
    }
    EXPECT_EQ(RenderSettings::Of(engine).qualityLevel, 1) << "Return pressed Normal";
    EXPECT_EQ(engine.store().GetInt("Quality"), 2);
    EXPECT_FLOAT_EQ(engine.store().GetFloat("AudioListener"), 0.9f) << "two steps of 0.05 down";
    EXPECT_EQ(engine.scene()->name(), "Menu") << "New game was never pressed";
}

}  // namespace
