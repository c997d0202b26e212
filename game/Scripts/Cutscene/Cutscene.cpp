// Cutscenes.
#include "Scripts/Cutscene/Cutscene.h"

#include <memory>

#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Timeline.h"

using namespace hf;

HF_DEFINE_COMPONENT(Cutscene, Component)

void Cutscene::Describe(TypeBuilder<Cutscene>& t) {
    t.HF_FIELD(TouchUI)
        .Doc("the touch controls, hidden while the cutscene plays")
        .Needs("only the input layer's touch controls are hidden")
        .HF_FIELD(AfterCutscene)
        .Doc("fired once the cutscene has stopped")
        .HF_FIELD(playableDirector)
        .Doc("the timeline that plays the cutscene")
        .Needs("the cutscene does not run")
        .HF_FIELD(CutsceneFade)
        .Doc("the fade whose bool Fade is true during the cutscene")
        .Needs("the cutscene plays without a fade")
        .HF_OP(Run)
        .Doc("starts the cutscene");
}

bool Cutscene::AnyPlaying(const Scene& scene) {
    for (const Component* c : scene.components())
        if (c->alive() && &c->typeInfo() == &StaticType() &&
            static_cast<const Cutscene*>(c)->playing_)
            return true;
    return false;
}

void Cutscene::Run() {
    TimelinePlayer* timeline = playableDirector.get();
    if (!timeline) {
        if (!reportedTimeline_)
            if (!ReportedAtLoad("playableDirector"))
                Log::Content("Cutscene on \"" + gameObject().path() +
                             "\" has no playableDirector (a TimelinePlayer): it does not run");
        reportedTimeline_ = true;
        return;
    }
    playing_ = true;
    // Every despawning object farther than 0 from the player removes itself on its next frame.
    DestroyDistance::destroyDistance = 0;
    PauseGame::Cutscene = false;
    fade(true);
    PlayerController::Pause();
    timeline->Play();
    // One subscription per cutscene: a second Run while it plays must not end it twice.
    if (!subscribed_) {
        subscribed_ = true;
        auto id = std::make_shared<int>(0);
        Ref<Cutscene> self(this);
        *id = timeline->AddStoppedListener([self, id](TimelinePlayer& stopped) {
            stopped.RemoveStoppedListener(*id);
            Cutscene* c = self.get();
            if (!c) return;
            c->subscribed_ = false;
            c->afterTimeline();
        });
    }
    showTouch(engine(), TouchUI.get(), false);
}

void Cutscene::afterTimeline() {
    playing_ = false;
    DestroyDistance::destroyDistance = 150;  // the fixed default, not the spawner's own setting
    fade(false);
    PlayerController::UnPause();
    // The hook may remove this cutscene's object: what the last steps need is taken first.
    Engine& eng = engine();
    const Scene& here = scene();
    const Ref<GameObject> touch = TouchUI;
    AfterCutscene.Invoke();
    // A cutscene that the hook started (a chained one) keeps the pause key off and the
    // controls hidden until it ends in turn.
    if (AnyPlaying(here)) return;
    PauseGame::Cutscene = true;
    showTouch(eng, touch.get(), true);
}

void Cutscene::showTouch(Engine& eng, GameObject* touchUI, bool shown) {
    if (!touchUI && !reportedTouchUI_ && alive()) {
        if (!ReportedAtLoad("TouchUI"))
            Log::Content("Cutscene on \"" + gameObject().path() +
                         "\" has no TouchUI: only the input layer's touch controls are hidden");
        reportedTouchUI_ = true;
    }
    PauseGame::ShowTouchControls(eng, touchUI, shown);
}

void Cutscene::fade(bool on) {
    if (Animator* overlay = CutsceneFade.get()) {
        overlay->SetBool("Fade", on);
        return;
    }
    if (!reportedFade_)
        if (!ReportedAtLoad("CutsceneFade"))
            Log::Content("Cutscene on \"" + gameObject().path() +
                         "\" has no CutsceneFade (an Animator): the cutscene plays without a fade");
    reportedFade_ = true;
}
