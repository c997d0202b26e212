// Attacks on the player, touch and shot: the red flash, the damage, the shake a second later
// and the sound; who sets a touch attack off, and how often; what a level without some of the
// pieces still gets.
#include <gtest/gtest.h>

#include "Scripts/AI/Health.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "Scripts/AI/NPCs/TvAttack.h"
#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "Scripts/PlayerController/Shake/TraumaInducer.h"
#include "app/Services.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "game/register.h"

namespace {

using namespace hf;

constexpr float kFrame = 1.0f / 60;

// A small level: the red overlay, the player's meter, a shake source with a camera at its very
// centre, a touch attacker (a trigger box at the origin) and a shooter, and a visitor capsule
// that walks into the box.
struct Pieces {
    bool red = true;
    bool meter = true;
    // Turning this off only leaves the attackers without their link. The shake source and the
    // camera stay in the scene, so a test can still check that no trauma arrives.
    bool stress = true;
    bool sound = true;
};

struct Arena {
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("Arena");
    Animator* flash = nullptr;
    Health* meter = nullptr;
    TraumaInducer* inducer = nullptr;
    StressReceiver* camera = nullptr;
    NPCAttack* touch = nullptr;
    TvAttack* shooter = nullptr;
    CharacterCapsule* visitor = nullptr;

    // Builds and enters each piece in turn, then runs three frames, so tests begin with a started
    // level and the visitor outside the box.
    explicit Arena(Pieces with = {}, int health = 50, const char* visitorTag = "Player") {
        game::RegisterAll(Registry::Get());
        Registry::Get().Add<NPCAttack>();
        Registry::Get().Add<TvAttack>();
        Registry::Get().Add<TraumaInducer>();
        Registry::Get().Add<StressReceiver>();
        engine.trace().KeepInMemory(true);

        GameObject* sounds = scene.CreateObject("Sounds");
        // The audio sources below name their clips by these strings, and the sound counts look for
        // the same names in the trace.
        sounds->AddComponent<AudioClips>()->clips = {{"bite", AudioClipKind::Noise, "", 0, 0.3f},
                                                     {"bang", AudioClipKind::Noise, "", 0, 0.3f}};
        scene.Enter(*sounds);

        if (with.red) {
            GameObject* red = scene.CreateObject("RedScreen");
            // Neither attacker is handed the overlay or the meter. The tags "Red" and "Health" are
            // all that sets these objects apart, so changing a tag breaks the link.
            red->tag = "Red";
            flash = red->AddComponent<Animator>();
            // The flash lasts half a second and then gives way to "Clear". Attacks closer together
            // than that share one flash.
            flash->states = {{"Clear", 1, true}, {"Red_Screen_Do", 0.5f, false}};
            flash->defaultState = "Clear";
            flash->transitions = {{"Red_Screen_Do", "Clear", {}, true}};
            scene.Enter(*red);
        }
        if (with.meter) {
            GameObject* m = scene.CreateObject("PlayerHealth");
            m->tag = "Health";
            meter = m->AddComponent<Health>();
            meter->maxHealth = 50;
            meter->currentHealth = health;
            scene.Enter(*m);
        }
        GameObject* source = scene.CreateObject("Shake");
        source->transform().localPosition = {0, 1.6f, 8};
        inducer = source->AddComponent<TraumaInducer>();
        scene.Enter(*source);
        GameObject* cam = scene.CreateObject("Camera");
        // Exactly where the shake source is, so distance takes nothing off the stress and the
        // expected trauma is a fixed number.
        cam->transform().localPosition = source->transform().localPosition;
        camera = cam->AddComponent<StressReceiver>();
        scene.Enter(*cam);

        GameObject* biter = scene.CreateObject("Biter");
        biter->transform().localPosition = {0, 1, 0};
        auto* box = biter->AddComponent<BoxCollider>();
        // Centred on x = 0, the box reaches from -1 to 1. The visitor starts at -4, clear of it,
        // and a walk of 4 brings it to the middle.
        box->size = {2, 2, 2};
        box->isTrigger = true;
        touch = biter->AddComponent<NPCAttack>();
        touch->AttackSize = 10;
        if (with.stress) touch->Stress = inducer;
        if (with.sound) biter->AddComponent<AudioSource>()->clip = "bite";
        scene.Enter(*biter);

        GameObject* tv = scene.CreateObject("Tv");
        // Far from the visitor, so whatever a shot does cannot come from contact.
        tv->transform().localPosition = {20, 1, 20};
        shooter = tv->AddComponent<TvAttack>();
        shooter->AttackSize = 10;
        if (with.stress) shooter->Stress = inducer;
        GameObject* gun = scene.CreateObject("Gun", tv);
        if (with.sound) {
            auto* source = gun->AddComponent<AudioSource>();
            source->clip = "bang";
            shooter->GunSound = source;
        }
        scene.Enter(*tv);

        GameObject* v = scene.CreateObject("Visitor");
        v->tag = visitorTag;
        v->transform().localPosition = {-4, 1, 0};
        visitor = v->AddComponent<CharacterCapsule>();
        scene.Enter(*v);
        engine.RunFrames(3, kFrame);
    }

    // Counts the trace lines of one event whose key holds the value. Lines without that key are
    // skipped before it is read.
    int count(const char* event, const char* key, const char* value) {
        int n = 0;
        for (const auto& l : engine.trace().lines())
            if (l["event"] == event && l.contains(key) && l[key] == value) ++n;
        return n;
    }
    // Gives the time of the first match, or -1 if there is none, so callers first make sure that
    // the event happened.
    double timeOf(const char* event, const char* key, const char* value) {
        for (const auto& l : engine.trace().lines())
            if (l["event"] == event && l.contains(key) && l[key] == value) return l["time"];
        return -1;
    }
    int flashes() { return count("anim_play", "state", "Red_Screen_Do"); }
    int sounds(const char* clip) { return count("sound_play", "clip", clip); }
    // -1 means that the level has no meter, which keeps it apart from a meter at 0.
    int health() { return meter ? meter->currentHealth : -1; }

    // Moves the visitor by `by` and runs frames until a physics step has seen it there.
    void Walk(Vec3 by) {
        visitor->Move(by);
        engine.RunFrames(3, kFrame);
    }
    // Runs until the camera has trauma, for at most two seconds; returns the game time then.
    double UntilShaken() {
        // The shake follows a strike by one second, so 120 frames leave ample room. If none comes,
        // the loop simply ends with trauma still at 0, and callers must check it.
        for (int i = 0; i < 120 && camera->trauma() == 0; ++i) engine.Frame(kFrame);
        return engine.time().time;
    }
};

TEST(Attacks, TouchStrikesOnlyThePlayerAndAnEmptyMeterStillFlashesShakesAndSounds) {
    struct Case {
        const char* what;
        const char* tag;
        int health;
        int healthAfter;
        bool struck;
    };
    const std::vector<Case> cases = {
        {"the player", "Player", 50, 40, true},
        {"the player with an empty meter", "Player", 0, 0, true},
        {"an enemy", "Enemy", 50, 50, false},
        {"something untagged", "Untagged", 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a({}, c.health, c.tag);
        a.Walk({4, 0, 0});
        ASSERT_EQ(a.count("trigger_enter", "trigger", "Biter"), 1) << "the visitor is inside";
        // The moment of contact comes from the trace because Walk runs on for some frames after
        // it, and timing from its end would make the delay look too short.
        const double struckAt = a.timeOf("trigger_enter", "trigger", "Biter");
        EXPECT_EQ(a.health(), c.healthAfter);
        EXPECT_EQ(a.flashes(), c.struck ? 1 : 0);
        EXPECT_EQ(a.sounds("bite"), c.struck ? 1 : 0);
        if (c.struck) {
            EXPECT_EQ(a.flash->currentState(), "Red_Screen_Do");
        }

        // For a visitor that must not be struck, this waits the full two seconds, so a delayed
        // shake would still be caught.
        const double shakenAt = a.UntilShaken();
        if (!c.struck) {
            EXPECT_EQ(a.camera->trauma(), 0) << "no shake";
            continue;
        }
        EXPECT_NEAR(a.camera->trauma(), 0.6f, 1e-6) << "full stress at the inducer's centre";
        EXPECT_GE(shakenAt - struckAt, 1.0 - 1e-6);
        // The delay may overrun by up to two frames, about 0.033 s, because it can only end on a
        // frame. It may never be shorter than a second.
        EXPECT_LE(shakenAt - struckAt, 1.0 + 2 * kFrame);
    }
}

TEST(Attacks, StayingInsideStrikesOnceAndEachNewEntryStrikesAgain) {
    Arena a;
    a.Walk({4, 0, 0});
    // The visitor steps between x = -0.3 and x = 0, always well inside the box. Moving matters
    // here: contact goes on being felt, yet must not count as a new entry.
    for (int i = 0; i < 40; ++i) a.Walk({i % 2 ? 0.3f : -0.3f, 0, 0});  // two seconds inside
    EXPECT_EQ(a.health(), 40);
    EXPECT_EQ(a.flashes(), 1);
    EXPECT_EQ(a.sounds("bite"), 1);

    a.Walk({-4, 0, 0});
    // The steps above cancel out, so the walk out ends at -4 and this one returns to the middle.
    // The second entry takes 40 to 30, and it flashes again because the first flash ended long
    // before.
    a.Walk({4, 0, 0});
    EXPECT_EQ(a.health(), 30);
    EXPECT_EQ(a.flashes(), 2);
    EXPECT_EQ(a.sounds("bite"), 2);
}

TEST(Attacks, AShotNeedsNoContactAndAMissingPieceSkipsOnlyItsOwnStep) {
    struct Case {
        const char* what;
        Pieces with;
    };
    // Each row but the first and last removes one piece, so a step that wrongly depends on another
    // piece shows up under that row's name.
    const std::vector<Case> cases = {
        {"everything there", {}},
        {"no red overlay", {.red = false}},
        {"no health meter", {.meter = false}},
        {"no shake source", {.stress = false}},
        {"no gun sound", {.sound = false}},
        {"nothing at all", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a(c.with);
        a.shooter->Shoot();
        // Fired with no frame in between. Damage and sound count twice, 50 - 10 - 10 = 30 and two
        // bangs, but the overlay plays once.
        a.shooter->Shoot();
        a.engine.Frame(kFrame);
        EXPECT_EQ(a.flashes(), c.with.red ? 1 : 0) << "the overlay is still red from the first";
        EXPECT_EQ(a.health(), c.with.meter ? 30 : -1);
        EXPECT_EQ(a.sounds("bang"), c.with.sound ? 2 : 0);
        // The visitor never entered the box, so the touch attacker must have stayed silent.
        EXPECT_EQ(a.sounds("bite"), 0);
        a.UntilShaken();
        // Each shake adds 0.6, and the sum of 1.2 is held at 1. Without the link the wait runs out
        // and trauma is still 0.
        EXPECT_NEAR(a.camera->trauma(), c.with.stress ? 1 : 0, 1e-6) << "two shakes, clamped";
    }
}

}  // namespace
