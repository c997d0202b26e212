// The stick attack.
#include "Scripts/PlayerController/Gun/PlayerAttack.h"

#include "Scripts/AI/AiHealth.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

// Updates the hands' walk and stick flags each frame and, on a left mouse press, starts a swing if
// the stick is out and CanAttack is true. The swing starts the cooldown, plays a random clip and
// the whoosh, and settles the hit in the same call from RayCaster's HitObject. PlayerPower is not
// passed along, as AiHealth::Hit takes no argument. CanAttack is static and shared with
// PlayerController, whose Pause and UnPause also write it.
HF_DEFINE_COMPONENT(PlayerAttack, Component)

void PlayerAttack::Describe(TypeBuilder<PlayerAttack>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(CanAttack);
    t.HF_FIELD(Stickanimations)
        .Doc("swing clips, each also a state of the hands' animator")
        .HF_FIELD(PlayerPower)
        .Doc("damage of one hit; read from the store at the start")
        .HF_FIELD(HandsAnimator)
        .Doc("the animator of the player's hands")
        .HF_FIELD(StickSound)
        .Doc("the source that plays the hit sound")
        .HF_FIELD(SwingSound)
        .Doc("the source that whooshes on every swing")
        .HF_FIELD(IsEnable)
        .Doc("the stick is out and may swing")
        .HF_FIELD(ray)
        .Doc("the look ray that names the enemy a swing hits")
        .HF_FIELD(previousPosition)
        .Doc("where the player stood last frame, for the walk flag")
        .HF_OP(PowerUp)
        .Doc("raises the hit damage and keeps it in the store")
        .HF_OP(EnableStick)
        .Doc("takes the stick out")
        .HF_OP(StickPlay)
        .Doc("plays the hit sound");
}

void PlayerAttack::OnStart() {
    Store& store = engine().store();
    PlayerPower = store.GetInt("Power");
    // A new game (or a spoilt value) starts with 45.
    if (PlayerPower <= 0) {
        PlayerPower = 45;
        // Written back, unlike the default health in PlayerHealth, so the store holds a usable
        // power from the first start on.
        store.SetInt("Power", 45);
    }
    ray = scene().FindComponent<RayCaster>();
    if (!ray && !ReportedAtLoad("ray"))
        Log::Content("PlayerAttack on \"" + gameObject().path() +
                     "\" finds no RayCaster in the scene: the stick swings but never hits");
    // Without this the first frame would measure the distance from the origin and could count it
    // as walking.
    previousPosition = transform().position();
}

void PlayerAttack::OnFrame() {
    Animator* hands = HandsAnimator.get();
    const Vec3 position = transform().position();
    // Walking means faster than 1 unit per second: at 0.02 s a frame, a move of 0.05 gives 2.5 and
    // walks, while 0.01 gives 0.5 and does not. The distance includes height.
    const float dt = engine().time().deltaTime;
    // With no time passed (time scale 0) nothing walks: skip the division.
    const bool walking = dt > 0 && glm::distance(position, previousPosition) / dt > 1;
    // Stored before the early returns below, so the next measurement spans one frame even while
    // the stick is away.
    previousPosition = position;
    if (hands) hands->SetBool("Walk", walking);

    if (!IsEnable) {
        if (hands) hands->SetBool("IsEnable", false);
        return;
    }
    if (hands) hands->SetBool("IsEnable", true);

    if (!engine().input().GetKeyDown(KeyCode::Mouse0)) return;
    // A press during the cooldown or a pause is dropped, not queued. It also switches the hit
    // source off, and swing() turns it on again at the next enemy.
    if (!CanAttack) {
        if (AudioSource* sound = StickSound.get()) sound->SetEnabled(false);
        return;
    }
    swing();
}

void PlayerAttack::swing() {
    // Comes before the target test, so a miss costs the same half second as a hit.
    StartSequence("Cooldown", Cooldown());
    // With no clips there is no index to draw, but the swing still sounds and can still hit.
    if (!Stickanimations.empty()) {
        const int i = engine().random().Range(0, static_cast<int>(Stickanimations.size()));
        if (Animator* hands = HandsAnimator.get()) hands->Play(Stickanimations[i]);
    }
    if (AudioSource* whoosh = SwingSound.get()) whoosh->Play();
    // The hit is decided now, by what the look ray names at this moment.
    const RayCaster* r = ray.get();
    GameObject* target = r ? r->HitObject.get() : nullptr;
    if (!target || target->tag != "Enemy") return;
    // Must come before StickPlay, because a refused press may have left the source off and it
    // would stay silent.
    if (AudioSource* sound = StickSound.get()) sound->SetEnabled(true);
    // An enemy without AiHealth takes no hit.
    if (AiHealth* enemy = target->GetComponent<AiHealth>()) enemy->Hit();
    // The hands' swings carry no timed events to play it from, so the blow sounds with the hit
    // itself (the clip opens with the swing's travel).
    StickPlay();
}

Sequence PlayerAttack::Cooldown() {
    CanAttack = false;
    co_await Seconds(0.5f);
    CanAttack = true;
}

// Adds to the current power: at 45, PowerUp(10) stores 55, which the next start reads back. A
// total of 0 or less would be replaced by 45 there.
void PlayerAttack::PowerUp(int PowerUpNum) {
    PlayerPower += PowerUpNum;
    engine().store().SetInt("Power", PlayerPower);
}

void PlayerAttack::EnableStick() {
    IsEnable = true;
}

void PlayerAttack::StickPlay() {
    if (AudioSource* sound = StickSound.get()) sound->Play();
}

void PlayerAttack::Check(CheckReport& report) const {
    if (!scene().FindComponent<RayCaster>(true))
        report.Add(*this, "ray", "no RayCaster in the scene: the stick never hits");
    // Without clips no swing needs the animator, so a missing one is not reported.
    if (Stickanimations.empty()) return;
    const Animator* hands = HandsAnimator.get();
    if (!hands) {
        report.Add(*this, "HandsAnimator", "is not set: the swings never play");
        return;
    }
    for (const std::string& clip : Stickanimations)
        if (!hands->FindState(clip))
            report.Add(*this, "Stickanimations",
                       "\"" + hands->gameObject().path() + "\" has no state \"" + clip + "\"");
}
