// The scene's clip table, its sources' clocks and the process's audio output.
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace hf {

namespace {
std::unique_ptr<AudioOutput>& outputSlot() {
    static std::unique_ptr<AudioOutput> output = std::make_unique<NullAudioOutput>();
    return output;
}
}  // namespace

AudioOutput& CurrentAudioOutput() {
    return *outputSlot();
}

void InstallAudioOutput(std::unique_ptr<AudioOutput> output) {
    outputSlot() = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

// ---- AudioClips ----

HF_DEFINE_COMPONENT(AudioClips, ::hf::Component)

void AudioClips::Describe(TypeBuilder<AudioClips>& t) {
    t.HF_FIELD(clips).Doc("the clips the scene declares by name: files, tones, noise or silence");
}

void AudioClips::EngineAttach() {
    scene().System<AudioSystem>().AddClips(*this);
}

void AudioClips::EngineDetach() {
    if (AudioSystem* s = scene().FindSystem<AudioSystem>()) s->RemoveClips(*this);
}

// ---- AudioSystem ----

AudioSystem::AudioSystem(Scene& scene) : scene_(scene) {}

// Sources detach (and stop their voices) before a scene's systems go; clips still declared let
// the output free what it keeps for them.
AudioSystem::~AudioSystem() {
    for (const Entry& e : clips_) output().ReleaseClip(e.clip);
}

const AudioClip* AudioSystem::FindClip(const std::string& name) const {
    for (const Entry& e : clips_)
        if (e.clip.name == name) return &e.clip;
    return nullptr;
}

AudioSystem::Entry* AudioSystem::find(const std::string& name) {
    for (Entry& e : clips_)
        if (e.recipe.name == name) return &e;
    return nullptr;
}

bool AudioSystem::sameRecipe(const AudioClipRecipe& a, const AudioClipRecipe& b) {
    return a.kind == b.kind && a.file == b.file && a.frequency == b.frequency &&
           a.length == b.length;
}

void AudioSystem::AddClips(const AudioClips& owner) {
    const std::string& contentDir = scene_.engine().config().contentDir;
    for (const AudioClipRecipe& recipe : owner.clips) {
        const std::string where =
            "AudioClips on \"" + owner.gameObject().path() + "\", clip \"" + recipe.name + "\": ";
        if (Entry* same = find(recipe.name)) {
            if (sameRecipe(same->recipe, recipe))
                same->owners.push_back(&owner);
            else
                Log::Content(where +
                             "a different clip of that name is already declared; this one is "
                             "ignored");
            continue;
        }
        AudioClip clip;
        std::string error;
        if (!MakeAudioClip(recipe, contentDir, clip, error)) {
            Log::Content(where + error);
            continue;
        }
        output().PrepareClip(clip);
        clips_.push_back({{&owner}, recipe, std::move(clip)});
    }
}

void AudioSystem::RemoveClips(const AudioClips& owner) {
    std::erase_if(clips_, [&](Entry& e) {
        std::erase(e.owners, &owner);
        if (!e.owners.empty()) return false;
        output().ReleaseClip(e.clip);
        return true;
    });
}

void AudioSystem::AddSource(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) != sources_.end()) return;
    sources_.push_back(&source);
    ++sourcesChanged_;
}

void AudioSystem::RemoveSource(AudioSource& source) {
    if (std::erase(sources_, &source) > 0) ++sourcesChanged_;
}

void AudioSystem::Frame(float /*dt*/, float unscaledDt) {
    const float master = scene_.engine().masterVolume();
    // An output installed after the scene began has not heard the master volume yet.
    if (master != appliedMaster_ || &output() != appliedTo_) {
        output().SetMasterVolume(master);
        appliedMaster_ = master;
        appliedTo_ = &output();
    }
    // The clocks run on real time, so a sound ends while the game is paused; but a paused
    // device (the app in the background) holds its voices mid-clip, and the clocks hold with
    // them, or a radio line would end unheard while the player was away.
    const float clock = output().paused() ? 0.0f : unscaledDt;
    // A copy: a clock that ends may let game code react, which could add or remove sources.
    // Only once the list has changed is each later source looked up again.
    const std::vector<AudioSource*> sources = sources_;
    const std::uint64_t listed = sourcesChanged_;
    for (AudioSource* s : sources)
        if (sourcesChanged_ == listed ||
            std::find(sources_.begin(), sources_.end(), s) != sources_.end())
            s->Advance(clock);
    if (output().positional()) placeVoices();
}

void AudioSystem::placeVoices() {
    AudioOutput& out = output();
    // A scene without a camera (a menu of flat sounds) hears from the origin, facing +z, not
    // from wherever the last scene's camera stood.
    ListenerPose pose;
    if (const Camera* camera = Camera::Main(scene_)) {
        const Transform& t = camera->gameObject().transform();
        pose = {t.position(), t.forward(), t.up()};
    }
    out.SetListener(pose);
    for (const AudioSource* s : sources_) s->PlaceVoices(out);
}

void AudioSystem::Dump(nlohmann::json& engineState) const {
    nlohmann::json clips = nlohmann::json::array();
    for (const Entry& e : clips_)
        clips.push_back({{"name", e.clip.name},
                         {"kind", Codec<AudioClipKind>::write(e.clip.kind)},
                         {"length", e.clip.length}});
    int playing = 0;
    for (const AudioSource* s : sources_) playing += s->isPlaying() ? 1 : 0;
    engineState["audio"] = {{"output", output().name()},
                            {"clips", std::move(clips)},
                            {"sourcesPlaying", playing},
                            {"voices", output().voiceCount()}};
}

}  // namespace hf
