// OpenAL Soft as the sound output: one AL buffer per clip, one AL source per voice, the listener
// on the main camera.
#include "app/sound/OpenALOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <set>
#include <unordered_map>

#include "engine/audio/ClipSamples.h"
#include "engine/core/Log.h"

namespace hf {

namespace {

// The engine is left-handed (+z forward), OpenAL right-handed (-z forward): mirroring z turns
// one into the other for positions and directions alike, keeping +x on the right.
struct AlVec {
    ALfloat x, y, z;
};
AlVec toAl(Vec3 v) {
    return {v.x, v.y, -v.z};
}

class OpenALOutput final : public AudioOutput {
public:
    OpenALOutput(ALCdevice* device, ALCcontext* context, const OpenALOptions& options)
        : device_(device), context_(context) {
        if (options.pauseDevice && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
            pauseDevice_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
                alcGetProcAddress(device_, "alcDevicePauseSOFT"));
            resumeDevice_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
                alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        }
        // Without it a stereo clip ignores its source's position and distance altogether.
        spatializeStereo_ = alIsExtensionPresent("AL_SOFT_source_spatialize");
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // A moving source or listener should not bend the pitch: the engine reports no
        // velocities.
        alDopplerFactor(0);
    }

    ~OpenALOutput() override {
        // A new output may already be current (it is made before this one goes).
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(context_);
        for (auto& [id, v] : voices_) dropSource(v);
        for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(previous == context_ ? nullptr : previous);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }
    bool positional() const override { return true; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }

    VoiceId Start(const AudioClip& clip, float volume, bool loop) override {
        return StartAt(clip, volume, loop, VoicePlacement{});
    }

    VoiceId StartAt(const AudioClip& clip, float volume, bool loop,
                    const VoicePlacement& placement) override {
        Voice v;
        v.buffer = bufferFor(clip, v.ownsBuffer);
        if (!v.buffer) return 0;
        v.clip = clip.id;
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            // Every source is taken: this voice stays silent, its clock runs all the same.
            if (v.ownsBuffer) alDeleteBuffers(1, &v.buffer);
            return 0;
        }
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer));
        alSourcef(v.source, AL_GAIN, volume);
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        place(v, placement, true);
        // A voice started while paused waits for the resume.
        if (paused_)
            v.heldByPause = true;
        else
            alSourcePlay(v.source);
        const VoiceId id = ++lastId_;
        voices_.emplace(id, v);
        return id;
    }

    void Stop(VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        dropSource(it->second);
        voices_.erase(it);
    }

    void SetVolume(VoiceId voice, float volume) override {
        if (Voice* v = find(voice)) alSourcef(v->source, AL_GAIN, volume);
    }

    void SetLoop(VoiceId voice, bool loop) override {
        if (Voice* v = find(voice)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    void SetMasterVolume(float volume) override { alListenerf(AL_GAIN, volume); }

    void Place(VoiceId voice, const VoicePlacement& placement) override {
        if (Voice* v = find(voice)) place(*v, placement, false);
    }

    void SetListener(const ListenerPose& pose) override {
        const AlVec p = toAl(pose.position);
        const AlVec f = toAl(pose.forward);
        const AlVec u = toAl(pose.up);
        const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void PrepareClip(const AudioClip& clip) override {
        bool owned = false;
        if (clip.id != 0) bufferFor(clip, owned);
    }

    void ReleaseClip(const AudioClip& clip) override {
        failed_.erase(clip.id);
        auto it = buffers_.find(clip.id);
        if (it == buffers_.end()) return;
        // A buffer still attached to a source cannot be deleted: its voices fall silent first,
        // and keep their ids until the engine stops them.
        for (auto& [id, v] : voices_)
            if (v.buffer == it->second && !v.ownsBuffer) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                v.buffer = 0;
            }
        alDeleteBuffers(1, &it->second);
        buffers_.erase(it);
    }

    void SetPaused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        if (!paused && pauseDevice_) resumeDevice_(device_);
        // Each source holds where it is, so a voice resumes mid-clip whatever the device does.
        for (auto& [id, v] : voices_) {
            if (paused) {
                ALint state = 0;
                alGetSourcei(v.source, AL_SOURCE_STATE, &state);
                v.heldByPause = state == AL_PLAYING;
                if (v.heldByPause) alSourcePause(v.source);
            } else if (v.heldByPause) {
                v.heldByPause = false;
                alSourcePlay(v.source);
            }
        }
        // The mixer stops too, which is what saves the battery in the background.
        if (paused && pauseDevice_) pauseDevice_(device_);
    }
    bool paused() const override { return paused_; }

private:
    struct Voice {
        ALuint source = 0;
        ALuint buffer = 0;
        bool ownsBuffer = false;  // a clip without an id gets a buffer of its own
        std::uint64_t clip = 0;
        bool heldByPause = false;
        bool spatial = false;
        bool placed = false;
    };

    Voice* find(VoiceId voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    void dropSource(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
        if (v.ownsBuffer && v.buffer) alDeleteBuffers(1, &v.buffer);
    }

    void place(Voice& v, const VoicePlacement& p, bool first) {
        if (!p.spatial) {
            // Flat: at the listener itself, so neither direction nor distance changes it.
            if (!first && v.placed && !v.spatial) return;
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0, 0, 0);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
        } else {
            const AlVec at = toAl(p.position);
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(v.source, AL_POSITION, at.x, at.y, at.z);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 1);
            alSourcef(v.source, AL_REFERENCE_DISTANCE, p.minDistance);
            alSourcef(v.source, AL_MAX_DISTANCE, p.maxDistance);
        }
        if (spatializeStereo_)
            alSourcei(v.source, AL_SOURCE_SPATIALIZE_SOFT, p.spatial ? AL_TRUE : AL_FALSE);
        v.spatial = p.spatial;
        v.placed = true;
    }

    // The clip's buffer, decoded on first use. Zero (logged once) when it cannot be decoded.
    ALuint bufferFor(const AudioClip& clip, bool& owned) {
        owned = clip.id == 0;
        if (!owned) {
            auto it = buffers_.find(clip.id);
            if (it != buffers_.end()) return it->second;
            if (failed_.count(clip.id)) return 0;
        }
        ClipSamples samples;
        std::string error;
        if (!DecodeClipSamples(clip, samples, error)) {
            if (!owned) failed_.insert(clip.id);
            Log::Content("clip \"" + clip.name + "\" cannot be decoded and stays silent: " + error);
            return 0;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = samples.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, samples.data.data(),
                     static_cast<ALsizei>(samples.data.size() * sizeof(std::int16_t)),
                     samples.sampleRate);
        if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
            Log::Error("OpenAL refused the samples of clip \"" + clip.name + "\" (error " +
                       std::to_string(e) + ")");
            alDeleteBuffers(1, &buffer);
            if (!owned) failed_.insert(clip.id);
            return 0;
        }
        if (!owned) buffers_.emplace(clip.id, buffer);
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCDEVICEPAUSESOFT pauseDevice_ = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice_ = nullptr;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<std::uint64_t, ALuint> buffers_;
    std::set<std::uint64_t> failed_;
    VoiceId lastId_ = 0;
    bool paused_ = false;
    bool spatializeStereo_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string& deviceName, std::string& error) {
    return MakeOpenALOutput(deviceName, error, OpenALOptions{});
}

std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string& deviceName, std::string& error,
                                              const OpenALOptions& options) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        error = deviceName.empty() ? "no sound device opens"
                                   : "the sound device \"" + deviceName + "\" does not open";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "the sound device opens but makes no OpenAL context";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenALOutput>(device, context, options);
}

}  // namespace hf
