// The health meter: damage, the heal that sets a new value, the text, the bar's glide and the
// turn toward the player.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/AI/Health.h"
#include "engine/ui/Widgets.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// A meter laid out as scenes have it: Meter / Panel / {Bar, Text}.
struct MeterRig : PlayerRig {
    hf::GameObject* meterObject = nullptr;
    Health* meter = nullptr;
    hf::Slider* bar = nullptr;
    hf::RtlLabel* text = nullptr;

    // The numbers and the widgets are in place before the meter enters the scene, because the bar
    // takes its scale from the maximum at start. Without widgets, bar and text stay null and must
    // not be read.
    MeterRig(int current, int max, bool withWidgets = true) {
        meterObject = scene.CreateObject("Meter");
        meter = meterObject->AddComponent<Health>();
        meter->currentHealth = current;
        meter->maxHealth = max;
        if (withWidgets) {
            hf::GameObject* panel = scene.CreateObject("Panel", meterObject);
            bar = scene.CreateObject("Bar", panel)->AddComponent<hf::Slider>();
            text = scene.CreateObject("Text", panel)->AddComponent<hf::RtlLabel>();
        }
        scene.Enter(*meterObject);
        Frames(1);  // started
    }
};

struct MeterCase {
    const char* what;
    int current, max;
    // Runs on a meter that has already started, so the bar has to glide from its starting value to
    // the new one.
    std::function<void(Health&)> act;
    int expectCurrent;
    const char* expectText;
    float expectBar;  // where the bar settles
};

TEST(HealthMeter, DamageAndHealFollowTheTable) {
    const MeterCase cases[] = {
        {"damage beyond what is left", 50, 50, [](Health& h) { h.GetDamage(60); }, 0, "0/50", 0},
        {"a second damage on a meter at 0 rewrites nothing", 50, 50,
         [](Health& h) {
             h.GetDamage(60);
             h.maxHealth = 99;  // a rewrite would show 0/99
             h.GetDamage(5);
         },
         0, "0/50", 0},
        {"heal sets the value, it does not add", 10, 50, [](Health& h) { h.GetHill(30); }, 30,
         "30/50", 30},
        {"heal above the maximum is kept; the bar stops at its end", 50, 50,
         [](Health& h) { h.GetHill(80); }, 80, "80/50", 50},
        {"a negative heal stores 0", 20, 50, [](Health& h) { h.GetHill(-5); }, 0, "0/50", 0},
        {"a meter at 0 is not raised", 0, 50, [](Health& h) { h.GetHill(30); }, 0, "0/50", 0},
    };
    for (const MeterCase& c : cases) {
        SCOPED_TRACE(c.what);
        MeterRig rig(c.current, c.max);
        c.act(*rig.meter);
        // Each frame leaves nine tenths of the gap, so after 200 frames even a gap of 50 has
        // shrunk far below the 0.01 allowed.
        rig.Frames(200);
        EXPECT_EQ(rig.meter->currentHealth, c.expectCurrent);
        EXPECT_EQ(rig.text->text, c.expectText);
        EXPECT_NEAR(rig.bar->value, c.expectBar, 0.01f);
    }
}

TEST(HealthMeter, TheBarGlidesATenthOfTheGapPerFrame) {
    MeterRig rig(50, 50);
    // The target becomes 40, a gap of 10. The bar goes to 50 - 1 = 49, then 49 - 0.9 = 48.1, then
    // 48.1 - 0.81 = 47.29.
    rig.meter->GetDamage(10);
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.bar->value, 49);
    rig.Frames(1);
    EXPECT_NEAR(rig.bar->value, 48.1f, 1e-4f);
    // Three times as long as a 60th of a second, yet the step is still a tenth of the gap. The
    // glide counts frames, not time.
    rig.engine.Frame(1.0f / 20);  // a slow frame glides the same tenth
    EXPECT_NEAR(rig.bar->value, 47.29f, 1e-4f);
}

TEST(HealthMeter, ShowHealthAfterADirectWriteChangesOnlyTheText) {
    MeterRig rig(50, 50);
    // Sets the bar's target to 20. The direct write that follows goes round the methods that move
    // this target.
    rig.meter->GetDamage(30);
    rig.meter->maxHealth = rig.meter->currentHealth = 70;
    rig.meter->ShowHealth();
    EXPECT_EQ(rig.text->text, "70/70");
    rig.Frames(200);
    EXPECT_FLOAT_EQ(rig.bar->maxValue, 50) << "the bar's scale is set once, at start";
    EXPECT_NEAR(rig.bar->value, 20, 0.01f) << "the bar still glides to the old target";
}

TEST(HealthMeter, WithoutItsWidgetsTheNumbersStillCount) {
    MeterRig rig(50, 50, false);
    rig.meter->GetDamage(20);
    // 50 - 20 leaves 30, and the heal then replaces it with 45. An adding heal would give 75.
    rig.meter->GetHill(45);
    rig.Frames(2);
    EXPECT_EQ(rig.meter->currentHealth, 45);
}

TEST(HealthMeter, TurnsToFaceThePlayerKeepingWorldUp) {
    MeterRig rig(50, 50);
    rig.Frames(2);  // no player yet: nothing to face, nothing fails
    // Higher than the meter as well as to the side, so the meter has to tilt as well as turn.
    rig.AddPlayer({3, 1, 4});
    rig.Frames(2);
    const hf::Vec3 toPlayer = glm::normalize(rig.player->transform().position() -
                                             rig.meterObject->transform().position());
    const hf::Transform& t = rig.meterObject->transform();
    EXPECT_NEAR(glm::dot(t.forward(), toPlayer), 1, 1e-4f);
    // A level right axis still allows tilting up or down toward the player; it only rules out
    // leaning sideways.
    EXPECT_NEAR(t.right().y, 0, 1e-4f) << "no roll: the meter stays upright";
}

}  // namespace

namespace {
TEST(HealthMeter, AGlidingBarIsTracedWhereItStartsAndWhereItSettles) {
    MeterRig rig(100, 100);
    // Switched on before the damage, so that the first step of the glide is among the kept lines.
    rig.engine.trace().KeepInMemory(true);
    rig.meter->GetDamage(50);
    rig.Frames(600);  // the tenth-of-the-gap easing runs out of float steps well before this
    std::vector<nlohmann::json> lines;
    for (const auto& l : rig.engine.trace().lines())
        if (l["event"] == "widget" && l["object"] == "Meter/Panel/Bar" && l["field"] == "value")
            lines.push_back(l);
    // Hundreds of frames move the bar, but only the first step and the resting value are written.
    // A line per frame would flood the trace.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].contains("settled"));
    EXPECT_NEAR(lines[0]["value"].get<double>(), 95, 1e-4);  // the first tenth of the gap
    EXPECT_EQ(lines[1]["settled"], true);
    EXPECT_NEAR(lines[1]["value"].get<double>(), 50, 1e-3);
    // Compared exactly: the traced resting value must be the very float the bar still holds at the
    // end, so no later frame moved it unrecorded.
    EXPECT_EQ(rig.bar->value, lines[1]["value"].get<float>());
}
}  // namespace
