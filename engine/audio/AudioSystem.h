// The scene's audio: the clips its AudioClips components declare, and the playback clocks of
// its sources. The clocks run on unscaled frame time, so a sound ends in real time even while
// the game is paused (time scale 0); a game that wants silence then stops its sources.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace hf {

class AudioSource;

// A scene component that declares named clips for every source in the scene. File clips are
// read from the content folder when the object enters the scene; a clip that cannot be read
// logs an error and is left out. A prefab may declare the clips it plays: its copies declare
// them again, the same way, which is one clip that lasts while any of them is in the scene.
class AudioClips : public Component {
    HF_COMPONENT(AudioClips)
public:
    static void Describe(TypeBuilder<AudioClips>& t);

    std::vector<AudioClipRecipe> clips;

    void EngineAttach() override;
    void EngineDetach() override;
};

class AudioSystem final : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;
    int order() const override { return 20; }
    void Frame(float dt, float unscaledDt) override;
    void Dump(nlohmann::json& engineState) const override;

    // Clips by name; the first declaration of a name wins. Null when none is declared.
    const AudioClip* FindClip(const std::string& name) const;
    void AddClips(const AudioClips& owner);
    void RemoveClips(const AudioClips& owner);

    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);

    AudioOutput& output() const { return CurrentAudioOutput(); }

private:
    // The listener on the main camera and every playing voice at its source.
    void placeVoices();

    struct Entry {
        std::vector<const AudioClips*> owners;  // every declaration of this clip, first first
        AudioClipRecipe recipe;
        AudioClip clip;
    };
    Scene& scene_;
    Entry* find(const std::string& name);
    static bool sameRecipe(const AudioClipRecipe& a, const AudioClipRecipe& b);
    std::vector<Entry> clips_;
    std::vector<AudioSource*> sources_;
    std::uint64_t sourcesChanged_ = 0;  // counts additions and removals
    float appliedMaster_ = -1;
    const AudioOutput* appliedTo_ = nullptr;
};

}  // namespace hf
