// Sound sources: one main clip that plays, loops and stops, plus one-shots layered on top.
// Whether a source plays comes from its playback clock (run by the scene's AudioSystem on
// unscaled time), never from the output device.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {

class AudioSystem;
struct AudioClip;

class AudioSource : public Component {
    HF_COMPONENT(AudioSource)
public:
    static void Describe(TypeBuilder<AudioSource>& t);

    std::string clip;  // a name from the scene's AudioClips, looked up when played
    float volume = 1;  // 0 to 1, before the master volume
    bool loop = false;
    bool playOnAwake = false;  // plays the clip when the source is created
    // Heard at the object's position, quieter with distance; false plays flat, the same in both
    // ears wherever the listener is (music, the interface).
    bool spatial = true;
    float minDistance = 1;   // metres of full loudness
    float maxDistance = 50;  // metres beyond which it grows no quieter

    // Plays the main clip from its start (restarting it if it plays). Does nothing on a
    // disabled or inactive source, or without a clip; an unknown clip logs an error once.
    void Play();
    // Plays `clipName` once on top: the main clip and whether it plays are left alone.
    void PlayOneShot(const std::string& clipName);
    // Stops the main clip and every one-shot.
    void Stop();
    // Changes the main clip; one that was playing stops.
    void SetClip(const std::string& clipName);
    void SetVolume(float v);

    bool isPlaying() const { return playing_; }
    // Seconds into the main clip.
    float time() const { return time_; }
    int oneShotsPlaying() const { return oneShotCount_; }

    // What a hook's PlayOneShot or SetClip must name (Registry ArgCheck).
    static std::string clipNamed(const AudioSource& source, const HookArg& arg);
    void OnCreate() override;
    // A main clip no AudioClips of the scene declares.
    void Check(CheckReport& report) const override;
    void EngineAttach() override;
    void EngineDetach() override;
    void EngineActiveChanged() override;

    // The clock: called by AudioSystem once per frame with the unscaled frame time.
    void Advance(float dt);
    // Where this source's voices sound now.
    VoicePlacement placement() const;
    // Moves the voices that play to placement(); AudioSystem calls it after Advance.
    void PlaceVoices(AudioOutput& out) const;

private:
    struct OneShot {
        std::string clip;
        float length;
        float elapsed;
        VoiceId voice;
        std::uint64_t startFrame;
    };
    const AudioClip* resolve(const std::string& name);
    // The placement when the output hears it; the null output is spared working it out.
    VoicePlacement placementFor(const AudioOutput& out) const;
    void stopAll(const char* event);
    void emit(const char* event, const std::string& clipName);

    bool playing_ = false;
    float time_ = 0;
    std::uint64_t startFrame_ = 0;
    std::string playingClip_;
    float length_ = 0;
    VoiceId voice_ = 0;
    float voiceVolume_ = 1;
    bool voiceLoop_ = false;
    std::vector<OneShot> oneShots_;
    int oneShotCount_ = 0;
    AudioSystem* system_ = nullptr;
    std::set<std::string> reported_;
};

}  // namespace hf
