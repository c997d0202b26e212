// Where sound goes. The engine's playback clocks decide what plays and when it ends; an output
// only turns that into sound. Headless runs use the null output; the window installs a device
// output (OpenAL). One output serves the whole process, since it outlives scenes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace hf {

using VoiceId = std::uint64_t;  // 0 is "no voice"

// Where a voice sounds: at a world position, quieter with distance (inverse distance, full
// loudness inside minDistance, no quieter beyond maxDistance), or flat: the same in both ears
// wherever the listener stands, as music and the interface are.
struct VoicePlacement {
    bool spatial = false;
    Vec3 position{0, 0, 0};
    float minDistance = 1;
    float maxDistance = 50;
};

// The ears: world position and the world directions of forward and up.
struct ListenerPose {
    Vec3 position{0, 0, 0};
    Vec3 forward = kForward;
    Vec3 up = kUp;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual const char* name() const = 0;
    // Starts `clip` at `volume` (the source's, 0 to 1; the master volume applies on top).
    // The engine stops a voice that is not looping when its clock says the clip is over.
    virtual VoiceId Start(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual int voiceCount() const = 0;

    // The rest has defaults that make no sound, so an output without position or device
    // buffers (the null output) ignores it.

    // Whether placements and the listener are heard; the engine works them out only then.
    virtual bool positional() const { return false; }
    // Start at a placement, so that a positional voice's first sound is already in place.
    virtual VoiceId StartAt(const AudioClip& clip, float volume, bool loop, const VoicePlacement&) {
        return Start(clip, volume, loop);
    }
    // Moves a voice; called every frame for each voice while the output is positional.
    virtual void Place(VoiceId, const VoicePlacement&) {}
    // The listener; called every frame from the scene's main camera.
    virtual void SetListener(const ListenerPose&) {}
    // A clip was declared (the output may decode it now rather than when it first plays), or
    // its declaration is gone: whatever the output keeps for it must go, even while it plays.
    virtual void PrepareClip(const AudioClip&) {}
    virtual void ReleaseClip(const AudioClip&) {}
    // Holds every voice where it is, and lets them go on (the app went to the background and
    // came back). The sources' clocks hold with it (AudioSystem), so a voice that resumes
    // mid-clip also ends when its clip does.
    virtual void SetPaused(bool) {}
    virtual bool paused() const { return false; }
};

// Makes no sound; keeps count of its voices so the dump can show them.
class NullAudioOutput final : public AudioOutput {
public:
    const char* name() const override { return "null"; }
    VoiceId Start(const AudioClip&, float, bool) override {
        ++voices_;
        return ++lastId_;
    }
    void Stop(VoiceId voice) override {
        if (voice != 0 && voices_ > 0) --voices_;
    }
    void SetVolume(VoiceId, float) override {}
    void SetLoop(VoiceId, bool) override {}
    void SetMasterVolume(float) override {}
    int voiceCount() const override { return voices_; }
    // Kept, so the clocks hold in a headless run exactly as they do over a real device.
    void SetPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }

private:
    VoiceId lastId_ = 0;
    int voices_ = 0;
    bool paused_ = false;
};

// The process's output (the null output until another is installed).
AudioOutput& CurrentAudioOutput();
// Replaces the output; null puts the null output back. Call between scenes: voices of the old
// output are not carried over.
void InstallAudioOutput(std::unique_ptr<AudioOutput> output);

}  // namespace hf
