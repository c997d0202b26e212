// Day and night: the blend from the scene's own fog and sky toward the chosen setting, frame by
// frame; turning back mid-blend; holding still at time scale 0; landing exactly on the target.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Sky/DayNightCycle.h"
#include "engine/render/RenderSettings.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;
using hf::test::kFlowFrame;

// The scene's own lighting, and the two settings. Each night value is one that the plain
// formula a + (b - a) x 1 misses by a float step, so "reaches the target" means exactly.
const Vec4 kOwnColor{0.2f, 0.3f, 0.4f, 1};
constexpr float kOwnDensity = 0.05f, kOwnExposure = 0.8f;
const Vec4 kDayColor{0.6f, 0.7f, 0.8f, 1}, kNightColor{0.02f, 0.03f, 0.08f, 0.5f};
constexpr float kDayDensity = 0.002f, kNightDensity = 0.01f;
constexpr float kDayExposure = 1.2f, kNightExposure = 0.1f;

struct Lit {
    Vec4 color;
    float density;
    float exposure;
};

// One frame of the blend, as floats compute it.
Lit Step(Lit from, Vec4 color, float density, float exposure, float t) {
    auto b = [t](float a, float target) { return a + (target - a) * t; };
    return {{b(from.color.x, color.x), b(from.color.y, color.y), b(from.color.z, color.z),
             b(from.color.w, color.w)},
            b(from.density, density),
            b(from.exposure, exposure)};
}

struct Sky : FlowLevel {
    explicit Sky(const json& cycle = json::object()) {
        json c = {{"type", "DayNightCycle"},
                  {"DayFogColor", {kDayColor.x, kDayColor.y, kDayColor.z, kDayColor.w}},
                  {"NightFogColor", {kNightColor.x, kNightColor.y, kNightColor.z, kNightColor.w}},
                  {"DayTargetSkyBoxExposure", kDayExposure},
                  {"NightTargetSkyBoxExposure", kNightExposure},
                  {"DayFogDestiny", kDayDensity},
                  {"NightFogDestiny", kNightDensity},
                  {"Day", false}};
        c.update(cycle);
        Write("Sky",
              json::array({{{"name", "Lighting"},
                            {"components",
                             {{{"type", "SceneLighting"},
                               {"fog", true},
                               {"fogColor", {kOwnColor.x, kOwnColor.y, kOwnColor.z, kOwnColor.w}},
                               {"fogDensity", kOwnDensity},
                               {"skyExposure", kOwnExposure}}}}},
                           {{"name", "Cycle"}, {"components", {c}}}}));
        Load("Sky");
    }
    DayNightCycle& cycle() const { return *Get<DayNightCycle>("Cycle"); }
    Lit now() const {
        const RenderSettings& s = RenderSettings::Of(*engine);
        return {s.fogColor, s.fogDensity, s.skyExposure};
    }
    std::size_t writes() const { return Lines("fog").size() + Lines("sky").size(); }
};

void ExpectSame(const Lit& got, const Lit& want) {
    EXPECT_FLOAT_EQ(got.color.x, want.color.x);
    EXPECT_FLOAT_EQ(got.color.y, want.color.y);
    EXPECT_FLOAT_EQ(got.color.z, want.color.z);
    EXPECT_FLOAT_EQ(got.color.w, want.color.w);
    EXPECT_FLOAT_EQ(got.density, want.density);
    EXPECT_FLOAT_EQ(got.exposure, want.exposure);
}

void ExpectExactly(const Lit& got, Vec4 color, float density, float exposure) {
    EXPECT_EQ(got.color, color);
    EXPECT_EQ(got.density, density);
    EXPECT_EQ(got.exposure, exposure);
}

TEST(DayNightCycle, TheSceneStartsFromItsOwnFogAndSkyAndGlidesTowardTheChosenSetting) {
    struct Case {
        const char* what;
        bool day;
        Vec4 color;
        float density, exposure;
    };
    const Case cases[] = {{"night", false, kNightColor, kNightDensity, kNightExposure},
                          {"day", true, kDayColor, kDayDensity, kDayExposure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sky l(json{{"Day", c.day}});
        const Lit own{kOwnColor, kOwnDensity, kOwnExposure};
        l.Frames(1);
        const float t = 5 * kFlowFrame;  // a twelfth of the gap per frame
        ExpectSame(l.now(), Step(own, c.color, c.density, c.exposure, t));
        l.Frames(11);
        // Twelve frames leave (11/12)^12 of each gap.
        const float left = std::pow(11.0f / 12, 12);
        const Lit now = l.now();
        EXPECT_NEAR(now.color.x, c.color.x + (kOwnColor.x - c.color.x) * left, 1e-6);
        EXPECT_NEAR(now.color.w, c.color.w + (kOwnColor.w - c.color.w) * left, 1e-6);
        EXPECT_NEAR(now.density, c.density + (kOwnDensity - c.density) * left, 1e-6);
        EXPECT_NEAR(now.exposure, c.exposure + (kOwnExposure - c.exposure) * left, 1e-6);
        EXPECT_TRUE(RenderSettings::Of(*l.engine).fog);  // the blend leaves fog on as it was
        EXPECT_EQ(l.cycle().Day, c.day);
    }
}

TEST(DayNightCycle, DayTimeMidBlendTurnsTheBlendBackFromWhereverItIs) {
    Sky l;
    l.Frames(6);
    const Lit midway = l.now();
    ASSERT_LT(midway.exposure, kOwnExposure);  // on its way down to the night it started with
    l.cycle().DayTime();
    EXPECT_TRUE(l.cycle().Day);
    l.Frames(1);
    ExpectSame(l.now(), Step(midway, kDayColor, kDayDensity, kDayExposure, 5 * kFlowFrame));
    EXPECT_GT(l.now().exposure, midway.exposure);
    l.Frames(600);
    ExpectExactly(l.now(), kDayColor, kDayDensity, kDayExposure);
}

TEST(DayNightCycle, AtTimeScaleZeroTheBlendHoldsStillAndGoesOnAfterwards) {
    Sky l;
    l.Frames(6);
    l.engine->SetTimeScale(0);
    l.Frames(1);  // this frame's time was scaled before the change
    const Lit held = l.now();
    const std::size_t writes = l.writes();
    l.Frames(120);
    ExpectExactly(l.now(), held.color, held.density, held.exposure);
    // A blend that keeps changing never settles: the hold shows as one settled line each for
    // the fog and the sky, and nothing else.
    EXPECT_EQ(l.writes(), writes + 2);
    ASSERT_FALSE(l.Lines("fog").empty());
    ASSERT_FALSE(l.Lines("sky").empty());
    EXPECT_EQ(l.Lines("fog").back()["settled"], true);
    EXPECT_EQ(l.Lines("sky").back()["settled"], true);
    EXPECT_FLOAT_EQ(l.Lines("fog").back()["density"].get<float>(), held.density);
    l.engine->SetTimeScale(1);
    l.Frames(1);
    ExpectSame(l.now(), Step(held, kNightColor, kNightDensity, kNightExposure, 5 * kFlowFrame));
}

TEST(DayNightCycle, AFrameThatCoversTheWholeGapLandsExactlyOnTheTarget) {
    struct Case {
        const char* what;
        float transitionSpeed;
        float frame;
    };
    const Case cases[] = {{"rate x frame time of exactly 1", 60, kFlowFrame},
                          {"a half-second frame", 5, 0.5f},
                          {"a very high rate", 1000, kFlowFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sky l(json{{"transitionSpeed", c.transitionSpeed}});
        l.Frames(1, c.frame);
        ExpectExactly(l.now(), kNightColor, kNightDensity, kNightExposure);
    }
}

TEST(DayNightCycle, TheGlideSettlesExactlyOnTheTargetAndThenWritesNothing) {
    Sky l;
    l.Frames(600);
    ExpectExactly(l.now(), kNightColor, kNightDensity, kNightExposure);
    const std::size_t writes = l.writes();
    l.Frames(30);
    EXPECT_EQ(l.writes(), writes);
}

// A night left behind by a level (the player dies after dark) stays in that level: the game-over
// screen and the menu have no lighting of their own and start from the engine's defaults. The
// quality the player chose is kept; a level with its own lighting starts from that as before.
TEST(DayNightCycle, ANightLeftBehindDoesNotFollowIntoTheNextScene) {
    Sky l;
    RenderSettings::Of(*l.engine).SetQualityLevel(0);
    l.Frames(600);
    ASSERT_EQ(l.now().density, kNightDensity);
    l.Write("Plain", json::array({{{"name", "Title"}}}));
    l.engine->LoadScene("Plain");
    l.Frames(1);
    ASSERT_EQ(l.engine->scene()->name(), "Plain");
    const RenderSettings defaults(*l.engine);
    const RenderSettings& s = RenderSettings::Of(*l.engine);
    EXPECT_EQ(s.fog, defaults.fog);
    ExpectExactly(l.now(), defaults.fogColor, defaults.fogDensity, defaults.skyExposure);
    EXPECT_EQ(s.skyColor, defaults.skyColor);
    EXPECT_EQ(s.qualityLevel, 0);
    const json fog = l.Lines("fog").back();
    EXPECT_EQ(fog["enabled"], false) << "the return to the defaults is traced";
    EXPECT_FLOAT_EQ(fog["density"].get<float>(), defaults.fogDensity);

    l.engine->LoadScene("Sky");
    l.Frames(2);  // loaded at the end of the first, blended once in the second
    ExpectSame(l.now(), Step({kOwnColor, kOwnDensity, kOwnExposure}, kNightColor, kNightDensity,
                             kNightExposure, 5 * kFlowFrame));
    EXPECT_TRUE(s.fog);
}

// Six floats and two colours side by side: each set by name reads back from its own slot.
TEST(DayNightCycle, EveryFieldSetByNameReadsBack) {
    const json fields = {{"enabled", true},
                         {"DayFogColor", {0.125, 0.25, 0.375, 0.5}},
                         {"NightFogColor", {0.625, 0.75, 0.875, 1}},
                         {"DayTargetSkyBoxExposure", 1.5},
                         {"NightTargetSkyBoxExposure", 0.25},
                         {"DayFogDestiny", 0.0625},
                         {"NightFogDestiny", 0.5},
                         {"Day", false},
                         {"transitionSpeed", 3.5},
                         {"targetFogColor", {0.5, 0.5, 0.25, 1}},
                         {"targetExposure", 2.5},
                         {"targetFogDestiny", 0.75}};
    FlowLevel l;
    json c = fields;
    c["type"] = "DayNightCycle";
    l.Write("Sky", json::array({{{"name", "Cycle"}, {"components", {c}}}}));
    l.Load("Sky");
    const Component& cycle = *l.Get<DayNightCycle>("Cycle");
    std::size_t seen = 0;
    cycle.typeInfo().ForEachField([&](const FieldInfo& f) {
        ++seen;
        ASSERT_TRUE(fields.contains(f.name)) << "the test misses field " << f.name;
        EXPECT_EQ(f.get(cycle), fields[f.name]) << f.name;
    });
    EXPECT_EQ(seen, fields.size());
}

}  // namespace
