// The stick: the stored attack power, the swing and its cooldown, the hit on what the look ray
// names, the hit sound's switch, and the hands' "Walk" and "IsEnable" parameters.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/AI/AiHealth.h"
#include "Scripts/AI/Health.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/store/SettingsStore.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// The hands with the stick and its sound, a look ray from 1 unit up looking along +z, and a
// target 3 units ahead with a meter of 200.
struct StickRig : PlayerRig {
    hf::GameObject* stickObject = nullptr;
    PlayerAttack* stick = nullptr;
    hf::Animator* hands = nullptr;
    hf::AudioSource* sound = nullptr;
    hf::GameObject* target = nullptr;
    Health* meter = nullptr;

    // With storedPower left at 0, nothing is written to the store, which gives the tests a store
    // without a "Power" entry. Any other value, negative ones included, goes in before the stick
    // enters the scene, because the stick takes its power from there when it starts.
    explicit StickRig(int storedPower = 0, const char* targetTag = "Enemy",
                      bool targetHasAiHealth = true) {
        if (storedPower != 0) engine.store().SetInt("Power", storedPower);
        auto* clips = scene.CreateObject("Sounds")->AddComponent<hf::AudioClips>();
        auto& thwack = clips->clips.emplace_back();
        thwack.name = "thwack";
        thwack.kind = hf::AudioClipKind::Noise;
        thwack.length = 0.5f;
        scene.Enter(clips->gameObject());

        hf::GameObject* eye = scene.CreateObject("Eye");
        eye->transform().localPosition = {0, 1, 0};
        auto* ray = eye->AddComponent<RayCaster>();
        // HitObject falls back to this object when nothing is within reach, so the ray has a valid
        // target from the start.
        ray->TempCollider = scene.Spawn("Nothing");
        ray->Distance = 5;
        scene.Enter(*eye);

        // The box is 0.5 deep and centred at z 3, so its near face is at 2.75, well inside the
        // ray's length of 5.
        target = Box("Target", {0, 1, 3}, {1, 2, 0.5f});
        target->tag = targetTag;
        // The meter sits on a child object, not on the target the ray names. A hit finds it only
        // through the target's AiHealth, so leaving that out makes an enemy that cannot be hurt.
        meter = scene.CreateObject("Meter", target)->AddComponent<Health>();
        meter->maxHealth = meter->currentHealth = 200;
        scene.Enter(meter->gameObject());
        if (targetHasAiHealth) {
            auto* ai = target->AddComponent<AiHealth>();
            ai->HealthRefernce = meter;
        }

        stickObject = scene.CreateObject("Stick");
        hands = stickObject->AddComponent<hf::Animator>();
        hands->states = {{"Idle", 1, true}, {"SwingA", 0.4f}, {"SwingB", 0.4f}, {"SwingC", 0.4f}};
        sound = stickObject->AddComponent<hf::AudioSource>();
        sound->clip = "thwack";
        stick = stickObject->AddComponent<PlayerAttack>();
        stick->Stickanimations = {"SwingA", "SwingB", "SwingC"};
        stick->HandsAnimator = hands;
        stick->StickSound = sound;
        // The stick enters only after its animator, clips and sound are wired up, so it never
        // starts with them half set.
        scene.Enter(*stickObject);
        Frames(5);  // started, and the ray has stepped
    }

    // One frame with the attack key going down, from a standing pose.
    void Press() {
        // A swing lasts 0.4 s, so one from a press 0.3 s earlier would still be the current state.
        // Going back to Idle makes swung() answer for this press alone.
        hands->Play("Idle");
        input->SetKey(hf::KeyCode::Mouse0, true);
        Frames(1);
        // The key is up only from the next frame on, so tests that press twice run at least one
        // frame in between.
        input->SetKey(hf::KeyCode::Mouse0, false);
    }
    // Any of the three swings counts, so the tests do not depend on which one the stick picks.
    bool swung() const {
        const auto& s = stick->Stickanimations;
        return std::find(s.begin(), s.end(), hands->currentState()) != s.end();
    }
};

TEST(Stick, StartsWithTheStoredPowerOrFortyFiveWrittenBack) {
    struct Case {
        int stored, expect;
    };
    // Both 0 (nothing stored) and -3 (stored but unusable) end at 45, while 60 is kept as it is.
    for (const Case c : {Case{0, 45}, Case{-3, 45}, Case{60, 60}}) {
        SCOPED_TRACE(c.stored);
        StickRig rig(c.stored);
        EXPECT_EQ(rig.stick->PlayerPower, c.expect);
        EXPECT_EQ(rig.engine.store().GetInt("Power"), c.expect);
    }
}

TEST(Stick, PowerUpIsStoredAndTheNextHitDealsIt) {
    StickRig rig;
    // The default 45 plus 15 makes 60, and one hit then takes the meter from 200 to 140.
    rig.stick->PowerUp(15);
    EXPECT_EQ(rig.stick->PlayerPower, 60);
    EXPECT_EQ(rig.engine.store().GetInt("Power"), 60);
    rig.Press();
    EXPECT_TRUE(rig.swung());
    EXPECT_EQ(rig.meter->currentHealth, 140);
}

TEST(Stick, APressDuringTheCooldownIsRejectedAndSilencesTheStick) {
    StickRig rig;
    rig.Press();
    ASSERT_EQ(rig.meter->currentHealth, 155);
    ASSERT_TRUE(rig.sound->enabled);
    rig.stick->StickPlay();
    EXPECT_TRUE(rig.sound->isPlaying());
    // The clip lasts 0.5 s and the later check comes 0.3 s from here, so a sound left running
    // could be mistaken for one started by the second StickPlay.
    rig.sound->Stop();

    rig.Frames(17);
    rig.Press();  // 0.3 s after the first
    EXPECT_FALSE(rig.swung());
    EXPECT_EQ(rig.meter->currentHealth, 155);
    EXPECT_FALSE(rig.sound->enabled);
    rig.stick->StickPlay();
    EXPECT_FALSE(rig.sound->isPlaying());

    // With these, 38 frames (about 0.63 s) have passed since the first press, and 20 since the
    // rejected one.
    rig.Frames(20);
    EXPECT_TRUE(PlayerAttack::CanAttack);
}

TEST(Stick, APressOnAnythingButAKillableEnemySwingsWithoutAHit) {
    struct Case {
        const char* tag;
        bool hasAiHealth, soundBefore, soundAfter;
    };
    // A wall leaves the sound's switch as it was, which takes both starting values to show.
    const Case cases[] = {
        {"Wall", true, true, true},
        {"Wall", true, false, false},
        // The sound is switched on before the hit that cannot land.
        {"Enemy", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.soundBefore ? ", sound on" : ", sound off"));
        PlayerAttack::CanAttack = true;  // the previous case's scene went mid-cooldown
        StickRig rig(0, c.tag, c.hasAiHealth);
        rig.sound->SetEnabled(c.soundBefore);
        rig.Press();
        EXPECT_TRUE(rig.swung());
        EXPECT_FALSE(PlayerAttack::CanAttack) << "the cooldown runs all the same";
        EXPECT_EQ(rig.meter->currentHealth, 200);
        EXPECT_EQ(rig.sound->enabled, c.soundAfter);
    }
}

TEST(Stick, EverySwingWhooshesAndOnlyAHitOnAnEnemySoundsTheBlow) {
    struct Case {
        const char* what;
        const char* tag;
        int presses;  // 0.3 s apart: the second is rejected by the cooldown
        std::vector<std::string> heard;
    };
    // The lists are compared in order, so the whoosh must also come before the blow. Nothing here
    // calls StickPlay: the press alone has to produce both sounds.
    const Case cases[] = {
        {"a hit", "Enemy", 1, {"Swoosh", "Stick"}},
        {"a miss", "Wall", 1, {"Swoosh"}},
        {"a hit, then a press too soon", "Enemy", 2, {"Swoosh", "Stick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerAttack::CanAttack = true;  // the previous case's scene went mid-cooldown
        StickRig rig(0, c.tag);
        rig.engine.trace().KeepInMemory(true);
        // Both sources play the same clip, so the whoosh gets an object of its own and the trace
        // lines are told apart by object name.
        hf::GameObject* swoosh = rig.scene.Spawn("Swoosh");
        auto* whoosh = swoosh->AddComponent<hf::AudioSource>();
        whoosh->clip = "thwack";
        rig.stick->SwingSound = whoosh;
        for (int i = 0; i < c.presses; ++i) {
            rig.Press();
            rig.Frames(17);
        }
        std::vector<std::string> heard;
        for (const nlohmann::json& line : rig.engine.trace().lines())
            if (line["event"] == "sound_play") heard.push_back(line["object"]);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(Stick, WalkNeedsMoreThanOneUnitPerSecond) {
    struct Case {
        float speed;
        bool walk;
    };
    // 1.0 lies exactly on the limit and must not count as walking.
    for (const Case c : {Case{1.25f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.speed);
        StickRig rig;
        // Back and forth along x, so each frame covers exactly speed * frame time.
        const float step = c.speed * hf::test::kFrame;
        for (int i = 1; i <= 10; ++i) {
            // The stick starts at x 0, so odd frames move it out by one step and even frames bring
            // it back. At 1.25 that is about 0.0208 units a frame, and the way back must count as
            // walking too.
            rig.stickObject->transform().localPosition.x = (i % 2) * step;
            rig.Frames(1);
            EXPECT_EQ(rig.hands->GetBool("Walk"), c.walk) << "frame " << i;
        }
    }
}

TEST(Stick, PutAwayTheKeyDoesNothingUntilEnableStick) {
    StickRig rig;
    rig.stick->IsEnable = false;
    for (int i = 0; i < 3; ++i) {
        rig.Press();
        EXPECT_FALSE(rig.hands->GetBool("IsEnable"));
        // The parameter is checked again with the key up, and this frame also makes the next press
        // a fresh one.
        rig.Frames(1);
        EXPECT_FALSE(rig.hands->GetBool("IsEnable"));
    }
    EXPECT_FALSE(rig.swung());
    EXPECT_TRUE(PlayerAttack::CanAttack);
    EXPECT_EQ(rig.meter->currentHealth, 200);

    rig.stick->EnableStick();
    // No cooldown is left over from the ignored presses, so this one lands at once: 200 - 45 =
    // 155.
    rig.Press();
    EXPECT_TRUE(rig.hands->GetBool("IsEnable"));
    EXPECT_EQ(rig.meter->currentHealth, 155);
}

TEST(Stick, ACooldownEndingDuringAPauseThatKeepsTimeFreesTheStick) {
    StickRig rig;
    rig.Press();
    PlayerController::Pause();  // a cutscene: game time keeps running
    EXPECT_FALSE(PlayerAttack::CanAttack);
    // 40 frames are about 0.67 s, longer than the cooldown. The player is still paused afterwards,
    // so it is the passing of time that frees the stick, not UnPause.
    rig.Frames(40);
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_TRUE(PlayerAttack::CanAttack);
    // The pause flag is class-wide and would outlive this rig.
    PlayerController::UnPause();
}

}  // namespace
