// The quality buttons show the level the game plays at, whoever chose it (the menu, the pause
// menu's settings, the stored setting), and the pause menu's settings keep what they choose
// under the menu's keys.
#include <gtest/gtest.h>

#include "Scripts/Menu/QualityChoice.h"
#include "Scripts/Pause/GameSettings.h"
#include "engine/core/Store.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// Name serves as both object name and label, so the paths read later, such as Settings/Low, follow
// from it. Level counts up from 0 for Low to 2 for High.
json QualityButton(const char* name, int level) {
    return {
        {"name", name},
        {"components",
         {{{"type", "Button"}, {"label", name}}, {{"type", "QualityChoice"}, {"Level", level}}}}};
}

TEST(QualityChoice, TheButtonOfTheLevelPlayedIsSelectedAndThePauseSettingsKeepTheChoice) {
    FlowLevel level;
    level.Write(
        "Pause",
        json::array(
            {{{"name", "Settings"},
              {"components",
               {{{"type", "Canvas"}}, {{"type", "GameSettings"}, {"Volume", "Settings/Volume"}}}},
              {"children",
               {QualityButton("Low", 0),
                QualityButton("Normal", 1),
                QualityButton("High", 2),
                {{"name", "Volume"},
                 {"components",
                  {{{"type", "Slider"},
                    {"OnValueChanged",
                     {{{"target", "Settings"},
                       {"component", "GameSettings"},
                       {"call", "SoundEdit"}}}}}}}}}}}}));
    // The stored volume and the playing volume are set apart, 0.7 against 0, so the slider's value
    // shows which of the two it was filled from. Both must be in place before the first frame
    // starts the components.
    level.engine->store().SetFloat("AudioListener", 0.7f);
    level.engine->SetMasterVolume(0);  // a level fading its sound in
    level.Load("Pause");
    level.Frames(1);
    // Reads all three buttons together, so comparing the whole list also catches two selected at
    // once or none.
    const auto selected = [&] {
        std::vector<bool> out;
        for (const char* b : {"Settings/Low", "Settings/Normal", "Settings/High"})
            out.push_back(level.Get<Button>(b)->selected);
        return out;
    };
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true})) << "High unless told";
    EXPECT_FLOAT_EQ(level.Get<Slider>("Settings/Volume")->value, 0.7f)
        << "the slider shows the chosen volume";
    EXPECT_EQ(level.engine->masterVolume(), 0) << "showing it changes nothing";

    // The choice is made through a GameSettings method and not by pressing a button, so the
    // buttons have to find the new level themselves.
    struct Case {
        void (GameSettings::*choose)();
        std::vector<bool> shown;
        int stored;
    };
    // The stored number is one above the button's Level: Low is level 0 but stored as 1, which
    // keeps it apart from the 0 that GetInt gives for a key never written.
    for (const Case& c : {Case{&GameSettings::Low, {true, false, false}, 1},
                          Case{&GameSettings::Normal, {false, true, false}, 2},
                          Case{&GameSettings::High, {false, false, true}, 3}}) {
        SCOPED_TRACE(c.stored);
        (level.Get<GameSettings>("Settings")->*c.choose)();
        // The buttons get one frame to follow the new level before they are read.
        level.Frames(1);
        EXPECT_EQ(selected(), c.shown);
        EXPECT_EQ(level.engine->store().GetInt("Quality"), c.stored);
    }
    // SetValue fires OnValueChanged, which the scene binds to SoundEdit; that one call has to
    // change both the playing and the stored volume. 0.25 differs from the 0.7 and the 0 set
    // above, so neither check can pass on an old value.
    level.Get<Slider>("Settings/Volume")->SetValue(0.25f);
    EXPECT_FLOAT_EQ(level.engine->masterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(level.engine->store().GetFloat("AudioListener"), 0.25f);
}

}  // namespace
