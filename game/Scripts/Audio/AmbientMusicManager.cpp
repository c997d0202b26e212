// The level's ambient and chase music.
#include "Scripts/Audio/AmbientMusicManager.h"

#include "Scripts/AI/AIController.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

using namespace hf;

HF_DEFINE_COMPONENT(AmbientMusicManager, Component)

void AmbientMusicManager::Describe(TypeBuilder<AmbientMusicManager>& t) {
    t.HF_FIELD(Action_Tv)
        .Doc("chase track for the first watched enemy")
        .HF_FIELD(Action_Radio)
        .Doc("chase track for the second watched enemy")
        .HF_FIELD(Action_Stalker)
        .Doc("chase track for the third watched enemy")
        .HF_FIELD(audioSources)
        .Doc("the ambient tracks; the first plays at the start")
        .HF_FIELD(currentAudioSource)
        .Doc("the track that plays now")
        .HF_FIELD(newAudioSource)
        .Doc("the track asked for last")
        .HF_FIELD(LastAudio)
        .Doc("the track a chase returns to")
        .HF_FIELD(Ai_Tv)
        .Doc("the first watched enemy")
        .HF_FIELD(Ai_Radio)
        .Doc("the second watched enemy")
        .HF_FIELD(Ai_Stalker)
        .Doc("the third watched enemy")
        .HF_OP(ChangeMusic)
        .Doc("stops the ambient track that plays and plays the given one")
        .HF_OP(ActionStart)
        .Doc("begins the given chase track")
        .HF_OP(ActionStop)
        .Doc("ends the chase track once no enemy chases");
}

void AmbientMusicManager::OnStart() {
    // An empty list leaves the scene silent, and since a change of music needs a current
    // source, no chase track starts either.
    if (audioSources.empty()) return;
    currentAudioSource = audioSources.front();
    if (AudioSource* first = currentAudioSource.get()) {
        first->Play();
    } else {
        if (!ReportedAtLoad("audioSources"))
            Log::Content("AmbientMusicManager on \"" + gameObject().path() +
                         "\": the first of audioSources is empty; the scene stays silent");
    }
}

void AmbientMusicManager::ChangeMusic(AudioSource* audioSource) {
    newAudioSource = audioSource;
    if (!audioSource) return;
    AudioSource* current = currentAudioSource.get();
    if (!current || current == audioSource) return;
    current->Stop();
    audioSource->Play();
    currentAudioSource = audioSource;
}

void AmbientMusicManager::ActionStart(AudioSource* audioSource) {
    setAmbientColliders(false);
    // The current source is remembered only when it is not a chase track: when two watched
    // enemies start chasing in one frame the second track takes over from the first, and the
    // chase must still end on the ambient track, not return to the first chase track, which
    // loops and would then count as a chase that never ends.
    if (!isChaseTrack(currentAudioSource.get())) LastAudio = currentAudioSource;
    ChangeMusic(audioSource);
}

void AmbientMusicManager::ActionStop() {
    if (PlayerController::playerState == PlayerStates::GettingChased) return;
    setAmbientColliders(true);
    ChangeMusic(LastAudio.get());
}

void AmbientMusicManager::OnFrame() {
    const bool chased = PlayerController::playerState == PlayerStates::GettingChased;
    if (chased && !chasePlaying()) {
        // All three run in the same frame; a later match takes over from an earlier one.
        startChaseFor(Ai_Tv, Action_Tv, "Action_Tv", reportedTrack_[0]);
        startChaseFor(Ai_Radio, Action_Radio, "Action_Radio", reportedTrack_[1]);
        startChaseFor(Ai_Stalker, Action_Stalker, "Action_Stalker", reportedTrack_[2]);
    }
    // One new sequence in every frame this holds; they run side by side, and the first that
    // finds the chase still over stops the track, so the others find nothing left to stop.
    if (!chased && inChase()) StartSequence("EndActionTimer", EndActionTimer());
}

Sequence AmbientMusicManager::EndActionTimer() {
    co_await Seconds(0.2f);
    if (PlayerController::playerState != PlayerStates::GettingChased && inChase()) ActionStop();
}

void AmbientMusicManager::startChaseFor(const Ref<AIController>& enemy,
                                        const Ref<AudioSource>& track, const char* trackField,
                                        bool& reported) {
    const AIController* ai = enemy.get();
    if (!ai || ai->states != AIStates::ChasingPlayer) return;
    if (AudioSource* source = track.get()) {
        ActionStart(source);
        return;
    }
    // Without its track the chase leaves the music and the ambient colliders as they are:
    // switching the colliders off with nothing to mark the chase would leave them off for good.
    if (!reported) {
        reported = true;
        if (!ReportedAtLoad(trackField))
            Log::Content("AmbientMusicManager on \"" + gameObject().path() + "\" has no " +
                         trackField + " for " + ai->gameObject().path() +
                         ": its chase keeps the ambient music");
    }
}

bool AmbientMusicManager::chasePlaying() const {
    for (const Ref<AudioSource>* track : {&Action_Tv, &Action_Radio, &Action_Stalker})
        if (const AudioSource* s = track->get(); s && s->isPlaying()) return true;
    return false;
}

bool AmbientMusicManager::inChase() const {
    // A chase track that does not loop may end before the chase does; the chase still holds
    // the music (and the ambient colliders) until it is over, or the ambient track would never
    // come back.
    return chasePlaying() || isChaseTrack(currentAudioSource.get());
}

bool AmbientMusicManager::isChaseTrack(const AudioSource* source) const {
    return source && (source == Action_Tv.get() || source == Action_Radio.get() ||
                      source == Action_Stalker.get());
}

void AmbientMusicManager::setAmbientColliders(bool on) {
    // A source without a collider on its object, or an empty entry, is skipped.
    for (const Ref<AudioSource>& entry : audioSources)
        if (AudioSource* source = entry.get())
            if (Collider* c = source->gameObject().GetComponent<Collider>()) c->SetEnabled(on);
}

void AmbientMusicManager::Check(CheckReport& report) const {
    if (!audioSources.empty() && !audioSources.front())
        report.Add(*this, "audioSources", "the first is empty: the scene stays silent");
    const struct {
        const Ref<AIController>& enemy;
        const Ref<AudioSource>& track;
        const char* enemyField;
        const char* trackField;
    } watched[] = {{Ai_Tv, Action_Tv, "Ai_Tv", "Action_Tv"},
                   {Ai_Radio, Action_Radio, "Ai_Radio", "Action_Radio"},
                   {Ai_Stalker, Action_Stalker, "Ai_Stalker", "Action_Stalker"}};
    for (const auto& w : watched) {
        const AudioSource* track = w.track.get();
        if (w.enemy && !track)
            report.Add(*this, w.trackField,
                       std::string("left empty while ") + w.enemyField +
                           " is watched: its chase keeps the ambient music");
        // A chase track that ends by itself while the chase is over is never stopped: the
        // ambient track never comes back and the ambient colliders stay off.
        if (track && !track->loop)
            report.Add(*this, w.trackField,
                       "\"" + track->gameObject().path() +
                           "\" does not loop: a chase that outlasts it restarts it, and one that "
                           "ends after it leaves the level silent");
    }
}
