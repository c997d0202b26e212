// A character's footstep and voice share one sound source: each call cuts off the other.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/AI/WanderLevel.h"

namespace {

using namespace hf;

using AiFootSound = wander::Level;

// Both orders run on one character with no reset, so the second case starts while the growl from
// the first is still playing.
TEST_F(AiFootSound, FootAndCharacterCutEachOtherOffOnTheOneSource) {
    struct Case {
        const char* first;
        const char* second;
        const char* firstClip;
        const char* secondClip;
    };
    const Case cases[] = {{"Foot", "Character", "step", "growl"},
                          {"Character", "Foot", "growl", "step"}};
    GameObject* sounds = scene.CreateObject("Sounds");
    // The clips last one and two seconds, so neither can run out during the 20 frames a case
    // waits.
    sounds->AddComponent<AudioClips>()->clips = {{"step", AudioClipKind::Silence, "", 0, 1},
                                                 {"growl", AudioClipKind::Silence, "", 0, 2}};
    scene.Enter(*sounds);
    GameObject* character = scene.CreateObject("Character");
    auto* source = character->AddComponent<AudioSource>();
    auto* voice = character->AddComponent<AiFoot>();
    voice->Sound = source;
    voice->FootSound = "step";
    voice->CharacterSound = "growl";
    // The character enters the scene only once its source and clip names are set.
    scene.Enter(*character);
    Frames(1);

    // The way the scene calls them: operations by name.
    const TypeInfo& type = AiFoot::StaticType();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        type.FindOp(c.first)->invoke(*voice, HookArg{});
        // 20 frames of 1/60 s are about 0.33 s, enough to pass the 0.2 checked below, so a restart
        // can be told from a clip that carries on.
        Frames(20);
        ASSERT_TRUE(source->isPlaying());
        EXPECT_EQ(source->clip, c.firstClip);
        EXPECT_GT(source->time(), 0.2f);
        type.FindOp(c.second)->invoke(*voice, HookArg{});
        EXPECT_EQ(source->clip, c.secondClip);
        EXPECT_TRUE(source->isPlaying());
        // No frame runs after the second call, so the position must still be exactly zero.
        EXPECT_EQ(source->time(), 0) << "from the start";
        EXPECT_EQ(source->oneShotsPlaying(), 0) << "replaced, not layered";
    }
}

}  // namespace
