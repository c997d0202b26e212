// The options' controls panel: it shows the touch controls' stored comfort settings, and each
// change stores the set under the input layer's keys and reaches the touch controls at once.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Menu/TouchOptions.h"
#include "app/touch/TouchInput.h"
#include "engine/core/TouchSettings.h"
#include "engine/ui/Widgets.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

// Each name is used twice, as the child object's name and as the TouchOptions field that refers to
// it, so it must match the component's field exactly.
const char* const kWidgets[][2] = {{"LeftHanded", "Dropdown"},   {"ControlSize", "Slider"},
                                   {"ControlOpacity", "Slider"}, {"LookSensitivity", "Slider"},
                                   {"InvertLook", "Dropdown"},   {"CameraBob", "Slider"},
                                   {"CameraShake", "Slider"}};

// The panel as the menu has it, its sliders with the scene's default range, and the window's
// touch controls reading and saving the same store.
struct Controls : ProgressWorld {
    // Not owned: the engine takes over the input in the constructor, and this pointer is good only
    // while the engine keeps it.
    hf::TouchInput* touch = nullptr;

    // The stored callback fills the store before anything reads it. With references false the
    // widgets are still in the scene, but the component's fields don't name them.
    explicit Controls(std::function<void(hf::Store&)> stored = {}, bool references = true) {
        json options = {{"type", "TouchOptions"}};
        json children = json::array();
        for (const auto& [name, type] : kWidgets) {
            if (references) options[name] = std::string("Controls/") + name;
            json widget = {{"type", type}};
            // Off is entry 0 and On is entry 1, so a list's value can be compared directly with a
            // flag.
            if (std::string(type) == "Dropdown") widget["options"] = {"Off", "On"};
            children.push_back({{"name", name}, {"components", {widget}}});
        }
        Write("Menu",
              {{"objects",
                {{{"name", "Controls"}, {"components", {options}}, {"children", children}}}}});
        // This has to come before the touch input is built and the scene is loaded, since both
        // work from this store.
        if (stored) stored(store());
        auto input = std::make_unique<hf::TouchInput>(&store());
        // Taken before the move below, which leaves input empty.
        touch = input.get();
        touch->SetScreen(1280, 720, 1, true);
        engine->setInput(std::move(input));
        Load("Menu");
        // Loading starts nothing; the first frame runs the panel's start, which puts the stored
        // settings into the widgets.
        Frames(1);
    }
    hf::Slider& slider(const char* name) const {
        return *Find<hf::Slider>(std::string("Controls/") + name);
    }
    hf::Dropdown& list(const char* name) const {
        return *Find<hf::Dropdown>(std::string("Controls/") + name);
    }
    // 640 is the middle of the 1280 wide screen set in the constructor, so the side of the attack
    // button tells whether the layout is mirrored.
    bool attackOnTheLeft() const {
        return touch->layout().rect(hf::TouchControl::Attack).centreX() < 640;
    }
};

TEST(TouchOptions, TheStartShowsTheStoredSettingsAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(hf::Store&)> stored;
        int leftHanded, invert;
        float size, opacity, look, bob, shake;
    };
    // Look sensitivity is shown as a multiple of the default: a touch value of 0.4 over the
    // default 0.2 gives the 2 expected below. The mouse value stays at its default, so the 2 can
    // come only from the touch value.
    const auto played = [](hf::Store& s) {
        hf::TouchSettings t;
        t.leftHanded = true;
        t.invertY = true;
        t.buttonScale = 1.25f;
        t.idleOpacity = 0.6f;
        t.touchSensitivity = 0.4f;
        t.headBobPercent = 30;
        t.cameraShakePercent = 0;
        t.Save(s);
    };
    for (const Case& c : {Case{"a fresh installation", {}, 0, 0, 1, 0.4f, 1, 100, 100},
                          Case{"a player's own set", played, 1, 1, 1.25f, 0.6f, 2, 30, 0}}) {
        SCOPED_TRACE(c.what);
        Controls m(c.stored);
        EXPECT_EQ(m.list("LeftHanded").value, c.leftHanded);
        EXPECT_EQ(m.list("InvertLook").value, c.invert);
        EXPECT_FLOAT_EQ(m.slider("ControlSize").value, c.size);
        EXPECT_FLOAT_EQ(m.slider("ControlOpacity").value, c.opacity);
        EXPECT_FLOAT_EQ(m.slider("LookSensitivity").value, c.look);
        EXPECT_FLOAT_EQ(m.slider("CameraBob").value, c.bob);
        EXPECT_FLOAT_EQ(m.slider("CameraShake").value, c.shake);
        // The scene gives its sliders no range, so the limit of 100 and the whole steps must come
        // from the panel's start.
        EXPECT_FLOAT_EQ(m.slider("CameraBob").maxValue, 100);
        EXPECT_TRUE(m.slider("CameraShake").wholeNumbers);
        // The test's own Save runs before any frame, so its lines carry frame 0; a write made by
        // the panel's start would carry a later one.
        for (const json& l : m.Lines("store_write"))
            EXPECT_EQ(l["frame"], 0) << "written by the test: " << l.dump();
    }
}

// Each change stores the set (the changed setting, everything else as it was) and the touch
// controls take it up in the same moment.
TEST(TouchOptions, EachChangeIsStoredUnderTheLayersKeysAndReachesTheTouchControls) {
    using Settings = hf::TouchSettings;
    // The same change is made twice, by change on the live panel and by expect on a plain settings
    // object, and the two results must be equal in full.
    struct Case {
        const char* what;
        std::function<void(Controls&)> change;
        std::function<void(Settings&)> expect;  // on the defaults
    };
    const Case cases[] = {
        {"left-handed", [](Controls& m) { m.list("LeftHanded").SetValue(1); },
         [](Settings& t) { t.leftHanded = true; }},
        {"control size", [](Controls& m) { m.slider("ControlSize").SetValue(1.5f); },
         [](Settings& t) { t.buttonScale = 1.5f; }},
        {"control opacity", [](Controls& m) { m.slider("ControlOpacity").SetValue(0.8f); },
         [](Settings& t) { t.idleOpacity = 0.8f; }},
        {"look sensitivity, touch and mouse alike",
         [](Controls& m) { m.slider("LookSensitivity").SetValue(2.5f); },
         [](Settings& t) {
             // The slider's value multiplies both defaults, so 2.5 gives 0.5 for touch and 0.25
             // for the mouse.
             t.touchSensitivity = 0.2f * 2.5f;
             t.mouseSensitivity = 0.1f * 2.5f;
         }},
        {"inverted look", [](Controls& m) { m.list("InvertLook").SetValue(1); },
         [](Settings& t) { t.invertY = true; }},
        {"camera bob, kept whole", [](Controls& m) { m.slider("CameraBob").SetValue(42.4f); },
         [](Settings& t) { t.headBobPercent = 42; }},
        {"camera shake off", [](Controls& m) { m.slider("CameraShake").SetValue(0); },
         [](Settings& t) { t.cameraShakePercent = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings expected;
        // A value other than the default shows that a change keeps settings the panel doesn't
        // display; rebuilding the set from the widgets alone would lose it.
        expected.deadZoneDp = 12;  // no widget of its own
        // The callback holds expected by reference but runs inside this constructor, so it saves
        // the set as it was before the next line alters it. Swapping the two would store the
        // result in advance, and the check would prove nothing.
        Controls m([&](hf::Store& s) { expected.Save(s); });
        c.expect(expected);
        c.change(m);
        EXPECT_EQ(m.store().GetInt("touch.saved"), 1);
        EXPECT_EQ(Settings::Load(&m.store()), expected);
        EXPECT_EQ(m.touch->settings(), expected);
        // Only the left-handed case may move the attack button to the left; the others must leave
        // it on the right.
        EXPECT_EQ(m.attackOnTheLeft(), expected.leftHanded) << "laid out again at once";
    }
}

TEST(TouchOptions, WithoutItsWidgetsItSaysSoOnceAndChangesNothing) {
    Controls m({}, false);
    m.Frames(10);
    // A single line lists all seven missing widgets, and ten frames show that it isn't repeated
    // each frame.
    EXPECT_EQ(m.ContentAbout("TouchOptions on \"Controls\" misses LeftHanded ControlSize "
                             "ControlOpacity LookSensitivity InvertLook CameraBob CameraShake"),
              1);
    // Apply is called directly because no linked widget could trigger it; it has to cope with
    // every reference empty and leave the touch controls at their defaults.
    m.Find<TouchOptions>("Controls")->Apply();
    EXPECT_EQ(m.touch->settings(), hf::TouchSettings{});
}

}  // namespace
