// Where sound goes. The engine's playback clocks decide what plays and when it ends; an output
// only turns that into sound. Headless runs use the null output; the window installs a device
// output (SDL) later. One output serves the whole process, since it outlives scenes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace hf {

using VoiceId = std::uint64_t;  // 0 is "no voice"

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

private:
    VoiceId lastId_ = 0;
    int voices_ = 0;
};

// The process's output (the null output until another is installed).
AudioOutput& CurrentAudioOutput();
// Replaces the output; null puts the null output back. Call between scenes: voices of the old
// output are not carried over.
void InstallAudioOutput(std::unique_ptr<AudioOutput> output);

}  // namespace hf
