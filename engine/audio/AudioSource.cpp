// Sound sources: starting, layering, stopping and clocking their clips.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hf {

// Plays one main clip and any number of layered one-shots through the scene's AudioSystem, which
// supplies the clip table, the output and the per-frame Advance. Starting a sound copies its name
// and length and keeps the output's voice handle; from then on the source's own clock decides when
// it ends and tells the output to stop. EngineAttach must run before anything can play, because it
// sets the system pointer the other methods test.
HF_DEFINE_COMPONENT(AudioSource, ::hf::Component)

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.HF_FIELD(clip)
        .Doc("the main clip's name")
        .HF_FIELD(volume, {0, 1})
        .Doc("loudness from 0 to 1, before the master volume")
        .HF_FIELD(loop)
        .Doc("the main clip starts over when it ends")
        .HF_FIELD(playOnAwake)
        .Doc("plays the main clip as soon as the source is created")
        .HF_FIELD(spatial)
        .Doc(
            "heard at the object's position and quieter with distance; off plays it flat, the "
            "same in both ears (music, the interface)")
        .HF_FIELD(minDistance, {0.01f, 1e5f})
        .Doc("metres within which the source is heard at full loudness")
        .HF_FIELD(maxDistance, {0.01f, 1e5f})
        .Doc("metres beyond which the source grows no quieter")
        .Field("isPlaying", &AudioSource::playing_)
        .Doc("whether the main clip plays now")
        .Field("time", &AudioSource::time_)
        .Doc("seconds into the main clip")
        .Field("oneShotsPlaying", &AudioSource::oneShotCount_)
        .Doc("how many one-shots still sound")
        .HF_OP(Play)
        .Doc("plays the main clip from its start")
        .HF_OP(PlayOneShot)
        .Doc("plays the named clip once on top of the main clip")
        .ArgCheck(clipNamed)
        .HF_OP(Stop)
        .Doc("stops the main clip and every one-shot")
        .HF_OP(SetClip)
        .Doc("changes the main clip; one that was playing stops")
        .ArgCheck(clipNamed)
        .HF_OP(SetVolume)
        .Doc("sets the loudness, 0 to 1");
}

namespace {
// A scene that has no AudioSystem counts as declaring nothing.
bool declared(const Scene& scene, const std::string& name) {
    const AudioSystem* clips = scene.FindSystem<AudioSystem>();
    return clips && clips->FindClip(name);
}
}  // namespace

// An empty result means no complaint. Arguments that are not strings, and empty names, pass as
// well.
std::string AudioSource::clipNamed(const AudioSource& source, const HookArg& arg) {
    const std::string* name = std::get_if<std::string>(&arg);
    if (!name || name->empty() || declared(source.scene(), *name)) return "";
    return "no clip named \"" + *name + "\" is declared (an AudioClips component in the scene)";
}

void AudioSource::Check(CheckReport& report) const {
    if (!clip.empty() && !declared(scene(), clip))
        report.Add(*this, "clip",
                   "no clip named \"" + clip +
                       "\" is declared (an AudioClips component in the scene): it stays silent");
}

void AudioSource::emit(const char* event, const std::string& clipName) {
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit(event, TracedObject(gameObject(), {{"clip", clipName}}));
}

const AudioClip* AudioSource::resolve(const std::string& name) {
    if (name.empty() || !system_) return nullptr;
    if (const AudioClip* c = system_->FindClip(name)) return c;
    // The main clip was named at the load already, when no AudioClips declared it.
    if (reported_.insert(name).second && !(name == clip && ReportedAtLoad("clip")))
        Log::Content("AudioSource on \"" + gameObject().path() + "\": no clip named \"" + name +
                     "\" (clips are declared by an AudioClips component in the scene)");
    return nullptr;
}

VoicePlacement AudioSource::placement() const {
    VoicePlacement p;
    p.spatial = spatial;
    if (spatial) p.position = gameObject().transform().position();
    p.minDistance = minDistance;
    // A maximum inside the minimum would make the source louder with distance.
    p.maxDistance = std::max(minDistance, maxDistance);
    return p;
}

// An output that ignores positions gets the default flat placement, which saves reading the
// transform.
VoicePlacement AudioSource::placementFor(const AudioOutput& out) const {
    return out.positional() ? placement() : VoicePlacement{};
}

void AudioSource::PlaceVoices(AudioOutput& out) const {
    if (!voice_ && oneShots_.empty()) return;
    const VoicePlacement p = placement();
    if (voice_) out.Place(voice_, p);
    for (const OneShot& s : oneShots_) out.Place(s.voice, p);
}

// Relies on EngineAttach having run already; without a system Play would return silently.
void AudioSource::OnCreate() {
    if (playOnAwake) Play();
}

void AudioSource::EngineAttach() {
    // A copy made by Instantiate carries the original's clock; the copy starts silent.
    playing_ = false;
    time_ = 0;
    // The copied handles belong to the original's voices, so they are forgotten rather than
    // stopped; stopping them would cut off the original.
    voice_ = 0;
    oneShots_.clear();
    oneShotCount_ = 0;
    system_ = &scene().System<AudioSystem>();
    system_->AddSource(*this);
}

void AudioSource::EngineDetach() {
    if (!system_) return;
    // A null event stops the voices without a trace entry. It has to come before system_ is
    // cleared, since the output is reached through it.
    stopAll(nullptr);
    system_->RemoveSource(*this);
    system_ = nullptr;
}

void AudioSource::EngineActiveChanged() {
    // Becoming active again does not resume anything; the clip has to be played anew.
    if (!activeAndEnabled()) stopAll("sound_stop");
}

void AudioSource::Play() {
    if (!activeAndEnabled() || !system_) return;
    // Resolved before the old voice is stopped, so an unknown name leaves the current sound
    // playing.
    const AudioClip* c = resolve(clip);
    if (!c) return;
    AudioOutput& out = system_->output();
    // Without this a restart would overwrite the handle, and the old voice could no longer be
    // stopped from here.
    if (voice_) out.Stop(voice_);
    voice_ = out.StartAt(*c, volume, loop, placementFor(out));
    // What the output was last told; Advance compares the public fields with these to notice
    // direct writes.
    voiceVolume_ = volume;
    voiceLoop_ = loop;
    playing_ = true;
    time_ = 0;
    startFrame_ = engine().time().frame;
    // Copied because the table entry can be erased while the sound plays, and `clip` may be
    // rewritten; the later stop or end event must still name what was playing.
    playingClip_ = c->name;
    length_ = c->length;
    emit("sound_play", playingClip_);
}

void AudioSource::PlayOneShot(const std::string& clipName) {
    if (!activeAndEnabled() || !system_) return;
    const AudioClip* c = resolve(clipName);
    if (!c) return;
    AudioOutput& out = system_->output();
    const VoiceId v = out.StartAt(*c, volume, false, placementFor(out));
    oneShots_.push_back({c->name, c->length, 0, v, engine().time().frame});
    // Mirrors the list's size as a plain int, which Describe exposes as a field; update it
    // wherever the list changes.
    oneShotCount_ = static_cast<int>(oneShots_.size());
    emit("sound_oneshot", c->name);
}

void AudioSource::Stop() {
    stopAll("sound_stop");
}

void AudioSource::stopAll(const char* event) {
    if (system_) {
        AudioOutput& out = system_->output();
        for (const OneShot& s : oneShots_) out.Stop(s.voice);
        if (voice_) out.Stop(voice_);
    }
    oneShots_.clear();
    oneShotCount_ = 0;
    voice_ = 0;
    // Remembered before the reset, so the event is emitted only if the main clip was playing.
    // Stopping one-shots alone leaves no trace.
    const bool was = playing_;
    playing_ = false;
    time_ = 0;
    if (was && event) emit(event, playingClip_);
}

void AudioSource::SetClip(const std::string& clipName) {
    if (clipName == clip) return;
    // This goes through stopAll, so one-shots end along with a playing main clip; if the main clip
    // is idle they carry on.
    if (playing_) stopAll("sound_stop");
    clip = clipName;
}

void AudioSource::SetVolume(float v) {
    // NaN and infinities become silence, and 1.5 becomes 1. Voices already sounding pick up the
    // new value at the next Advance.
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::Advance(float dt) {
    if (!system_) return;
    AudioOutput& out = system_->output();
    const std::uint64_t frame = engine().time().frame;
    // Game code may write the fields directly; the voices follow here.
    if (volume != voiceVolume_) {
        voiceVolume_ = volume;
        if (voice_) out.SetVolume(voice_, volume);
        for (const OneShot& s : oneShots_) out.SetVolume(s.voice, volume);
    }
    if (playing_) {
        if (loop != voiceLoop_) {
            voiceLoop_ = loop;
            out.SetLoop(voice_, loop);
        }
        // A clip started during this frame counts from the next one: the frame time passed
        // before it started.
        if (startFrame_ != frame) time_ += dt;
        // A clock that falls short of the length by no more than kTimerSlack already counts as
        // finished.
        if (time_ + kTimerSlack >= length_) {
            if (loop) {
                // The overshoot carries into the next round: with a length of 2, a time of 2.1
                // becomes 0.1. The max covers an end reached early through the slack, and a clip
                // of zero length stays at 0 instead of dividing by it.
                time_ = length_ > 0 ? std::fmod(std::max(0.0f, time_ - length_), length_) : 0;
            } else {
                out.Stop(voice_);
                voice_ = 0;
                playing_ = false;
                time_ = 0;
                // Emitted after the state is reset, and under a different name from the sound_stop
                // of an interrupted clip.
                emit("sound_end", playingClip_);
            }
        }
    }
    if (oneShots_.empty()) return;
    for (OneShot& s : oneShots_)
        if (s.startFrame != frame) s.elapsed += dt;
    // One-shots are clocked even when the main clip is idle. A finished one has its voice stopped
    // as it leaves the list, with no trace event.
    std::erase_if(oneShots_, [&](const OneShot& s) {
        if (s.elapsed + kTimerSlack < s.length) return false;
        out.Stop(s.voice);
        return true;
    });
    oneShotCount_ = static_cast<int>(oneShots_.size());
}

}  // namespace hf
