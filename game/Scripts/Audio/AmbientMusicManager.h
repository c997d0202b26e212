// The level's music: its ambient track, a chase track while one of three watched enemies
// chases the player, and the interrupted track again 0.2 seconds after the chase is over. One
// source plays at a time; each switch stops it and starts the next from its beginning. While a
// chase track plays, the colliders on the ambient tracks' objects are off, so whatever they
// drive (an area's own music, say) stays quiet.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace hf {
class AudioSource;
}

class AIController;

class AmbientMusicManager : public hf::Component {
    HF_COMPONENT(AmbientMusicManager)
public:
    static void Describe(hf::TypeBuilder<AmbientMusicManager>& t);

    // Chase tracks (set in the scene, normally looping), one per watched enemy.
    hf::Ref<hf::AudioSource> Action_Tv;
    hf::Ref<hf::AudioSource> Action_Radio;
    hf::Ref<hf::AudioSource> Action_Stalker;
    // The ambient tracks; the first plays when the scene starts.
    std::vector<hf::Ref<hf::AudioSource>> audioSources;
    hf::Ref<hf::AudioSource> currentAudioSource;  // what plays now
    hf::Ref<hf::AudioSource> newAudioSource;      // the last source asked for
    hf::Ref<hf::AudioSource> LastAudio;           // what a chase returns to
    hf::Ref<AIController> Ai_Tv;
    hf::Ref<AIController> Ai_Radio;
    hf::Ref<AIController> Ai_Stalker;

    // Makes `audioSource` the one that plays. Asking for the source that plays already
    // changes nothing; with nothing playing yet nothing starts.
    void ChangeMusic(hf::AudioSource* audioSource);
    // Begins a chase track: the ambient colliders go off, the track that plays is remembered.
    void ActionStart(hf::AudioSource* audioSource);
    // Ends the chase track and returns to the remembered one, unless the player is still
    // being chased.
    void ActionStop();

    void OnStart() override;
    void OnFrame() override;
    // The first ambient track, and a looping chase track for each watched enemy.
    void Check(hf::CheckReport& report) const override;

private:
    hf::Sequence EndActionTimer();
    bool chasePlaying() const;
    // A chase track plays, or is the current source though it has played to its end.
    bool inChase() const;
    bool isChaseTrack(const hf::AudioSource* source) const;
    void setAmbientColliders(bool on);
    void startChaseFor(const hf::Ref<AIController>& enemy, const hf::Ref<hf::AudioSource>& track,
                       const char* trackField, bool& reported);
    bool reportedTrack_[3] = {};
};
