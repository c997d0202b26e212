// Widgets: ranges and choices kept valid, hooks fired only by real changes, presses that
// respect the button's state, and right-to-left text in display order.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Services.h"
#include "engine/ui/Widgets.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

using test::BindPing;
using test::Probe;

// The probe counts calls through the hook and the listener records the values passed, so both ways
// of hearing a change are checked against the same calls.
TEST(Widgets, SliderKeepsItsRangeAndNotifiesOnlyOnChange) {
    AppEngine engine({});
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("T");
    auto* s = scene.Spawn("Volume")->AddComponent<Slider>();
    // This writes the field directly, before anything is bound. The minimum keeps its default,
    // which the -3 row shows to be 0.
    s->maxValue = 10;
    Probe* probe = BindPing(scene, s->OnValueChanged);
    std::vector<float> heard;
    s->AddListener([&](float v) { heard.push_back(v); });

    struct Case {
        float set;
        float value;
        bool fires;
    };
    // The rows share one slider, so their order matters: each starts from the value the previous
    // one left. 12 is clamped to 10 and fires because the value was 5; 15 is clamped to 10 too,
    // but nothing changes, so it stays silent. NAN must not be stored, since it would compare
    // unequal even to itself.
    const Case cases[] = {{5, 5, true},    {5, 5, false}, {12, 10, true},
                          {15, 10, false}, {-3, 0, true}, {NAN, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // The probe's count runs on across rows, so only the difference belongs to this call.
        const int before = probe->pings;
        s->SetValue(c.set);
        EXPECT_EQ(s->value, c.value);
        EXPECT_EQ(probe->pings - before, c.fires ? 1 : 0);
    }
    EXPECT_EQ(heard, (std::vector<float>{5, 10, 0}));

    s->wholeNumbers = true;
    s->SetValue(2.5f);
    EXPECT_EQ(s->value, 2) << "halves round to the even neighbour";
    // 7 is valid under the old maximum of 10 but not under the new one of 4, so the next call has
    // to move the value.
    s->SetValue(7);
    s->SetMaxValue(4);
    EXPECT_EQ(s->value, 4) << "a smaller maximum pulls the value in, and says so";
    EXPECT_EQ(heard.back(), 4);

    // Trace lines are kept in order, so the last widget event left here is the one from lowering
    // the maximum, not from a SetValue call.
    json last;
    for (const json& l : engine.trace().lines())
        if (l["event"] == "widget") last = l;
    EXPECT_EQ(last["object"], "Volume");
    EXPECT_EQ(last["type"], "Slider");
    EXPECT_EQ(last["field"], "value");
    EXPECT_EQ(last["value"], 4);
}

// An index out of range is moved to the nearest valid one, and listeners hear the index that was
// stored, not the one asked for.
TEST(Widgets, DropdownKeepsItsIndexWithinTheOptions) {
    AppEngine engine({});
    Scene& scene = engine.NewScene("T");
    auto* d = scene.Spawn("Resolution")->AddComponent<Dropdown>();
    Probe* probe = BindPing(scene, d->OnValueChanged);
    std::vector<int> heard;
    d->AddListener([&](int i) { heard.push_back(i); });

    d->AddOptions({"1920 x 1080", "1280 x 720", "800 x 600"});
    EXPECT_EQ(d->captionText(), "1920 x 1080");
    // With three options 5 becomes 2 and fires; asking for 2 then changes nothing; -1 becomes 0
    // and fires. That leaves two notifications for three calls.
    d->SetValue(5);
    d->SetValue(2);
    d->SetValue(-1);
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
    EXPECT_EQ(probe->pings, 2);

    // Moving off index 0 first gives ClearOptions something to reset. This call adds the third
    // entry in heard, so a count still at 3 afterwards shows that the reset was silent.
    d->SetValue(1);
    d->ClearOptions();
    EXPECT_EQ(d->value, 0);
    EXPECT_EQ(d->captionText(), "");
    EXPECT_EQ(heard.size(), 3u) << "clearing resets the choice without a change action";
    d->SetValue(3);
    EXPECT_EQ(d->value, 0) << "no options: index 0";
}

TEST(Widgets, ButtonClickFiresOnlyWhenInteractableActiveAndEnabled) {
    struct Case {
        const char* what;
        bool interactable, active, enabled;
        int pings;
    };
    // The first row shows that the click works at all; each other row turns off a single
    // condition, so a failure points to the check that was missed.
    const Case cases[] = {{"ready", true, true, true, 1},
                          {"not interactable", false, true, true, 0},
                          {"object inactive", true, false, true, 0},
                          {"component disabled", true, true, false, 0}};
    AppEngine engine({});
    Scene& scene = engine.NewScene("T");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new object and button, so flags switched off in one row cannot affect
        // the next.
        GameObject* o = scene.Spawn("Start");
        auto* b = o->AddComponent<Button>();
        Probe* probe = BindPing(scene, b->OnClick);
        b->SetInteractable(c.interactable);
        b->SetEnabled(c.enabled);
        o->SetActive(c.active);
        b->Click();
        EXPECT_EQ(probe->pings, c.pings);
    }
}

TEST(Widgets, RtlLabelShowsLogicalTextInDisplayOrder) {
    struct Case {
        const char* what;
        const char* logical;
        TextDirection direction;
        const char* display;
    };
    // A number keeps its own order inside right-to-left text: "3-5" must not turn into "5-3", and
    // the percent sign stays to the right of 50. Line breaks keep their place, because each line
    // is reordered by itself.
    const Case cases[] = {
        {"Hebrew word and number", "שלום 123", TextDirection::Auto, "123 םולש"},
        // Arabic letters come out in their joined forms: ﺔﻌﻄﻗ 42 ﺩﺪﻋ
        {"Arabic with a number inside", "عدد 42 قطعة", TextDirection::Auto,
         "\uFE94\uFECC\uFEC4\uFED7 42 \uFEA9\uFEAA\uFECB"},
        // ٤٢ ﻢﻗﺮﻟﺍ
        {"Arabic-Indic digits", "الرقم ٤٢", TextDirection::Auto,
         "٤٢ \uFEE2\uFED7\uFEAE\uFEDF\uFE8D"},
        {"number range", "עמוד 3-5", TextDirection::Auto, "3-5 דומע"},
        {"percent stays with its number", "50% הנחה", TextDirection::Auto, "החנה 50%"},
        {"brackets mirror", "(שלום)", TextDirection::Auto, "(םולש)"},
        {"Latin inside Hebrew", "שלום World", TextDirection::Auto, "World םולש"},
        {"Hebrew inside Latin", "Hello שלום", TextDirection::Auto, "Hello םולש"},
        {"health numbers in a right-to-left label", "80/50", TextDirection::RightToLeft, "80/50"},
        {"two lines laid out apart", "שלום\nעמוד 2", TextDirection::Auto, "םולש\n2 דומע"},
    };
    AppEngine engine({});
    Scene& scene = engine.NewScene("T");
    auto* label = scene.Spawn("Health")->AddComponent<RtlLabel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The direction is set before the text, so the row's own direction already applies when
        // SetText runs; the label is reused and would otherwise still hold the previous row's.
        label->direction = c.direction;
        label->SetText(c.logical);
        EXPECT_EQ(label->displayText(), c.display);
        EXPECT_EQ(label->text, c.logical) << "the stored text stays in logical order";
    }
}

}  // namespace
}  // namespace hf
