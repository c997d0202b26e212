// Cutscenes.
#include "Scripts/Cutscene/Cutscene.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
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

namespace {

// The cutscenes that play in a scene, kept by the scene rather than by the cutscenes: a
// cutscene that is removed mid-run, or whose timeline goes, can no longer end itself, and what
// it took (the player, the pause key, the touch controls) is given back from here once no
// cutscene plays. Also keeps the player's death, which holds all of that while it runs.
class PlayingCutscenes final : public SceneSystem {
public:
    explicit PlayingCutscenes(Scene& scene) : scene_(scene) {}

    bool playing(const Cutscene& c) const { return find(&c) != entries_.end(); }
    bool any() const { return !entries_.empty(); }
    bool deathHolds() const { return holding(); }
    void hold(Component& owner, std::string sequence) {
        holder_ = &owner;
        holdSequence_ = std::move(sequence);
        held_ = true;
    }

    // Starts keeping `c`, which plays `timeline`, with its stopped report subscribed. A
    // cutscene that plays already is kept once.
    void begin(Cutscene& c, TimelinePlayer& timeline) {
        if (c.TouchUI) remember(c.TouchUI.get());
        if (playing(c)) return;
        Entry e{++lastId_,
                &c,
                &timeline,
                c.CutsceneFade,
                c.gameObject().path(),
                timeline.gameObject().path(),
                0};
        const std::uint64_t id = e.id;
        e.listener = timeline.AddStoppedListener([id](TimelinePlayer& stopped) {
            if (auto* self = stopped.scene().FindSystem<PlayingCutscenes>()) self->stopped(id);
        });
        entries_.push_back(std::move(e));
    }

    // Cuts off, in the frame it is seen, every cutscene that can no longer reach the end of its
    // timeline. An inactive or switched-off timeline holds still, so it counts as gone. A hold
    // whose sequence was cut short with its object gives everything back once none plays.
    void Frame(float, float) override {
        for (std::size_t i = 0; i < entries_.size();) {
            const std::string why = cutOff(entries_[i]);
            if (why.empty()) {
                ++i;
                continue;
            }
            end(i, why);
        }
        if (held_ && !holding()) {
            held_ = false;
            if (any()) return;
            PlayerController::UnPause();
            giveBackKeyAndControls();
        }
    }

    // `touch` is shown again with the player.
    void remember(GameObject* touch) {
        for (const Ref<GameObject>& t : hiddenTouch_)
            if (t == touch) return;
        hiddenTouch_.emplace_back(touch);
    }

private:
    struct Entry {
        std::uint64_t id;
        Ref<Cutscene> cutscene;
        Ref<TimelinePlayer> timeline;
        Ref<Animator> fade;
        std::string path;          // for the report once the cutscene itself is gone
        std::string timelinePath;  // the same for its timeline
        int listener;
    };

    std::vector<Entry>::const_iterator find(const Cutscene* c) const {
        return std::find_if(entries_.begin(), entries_.end(),
                            [c](const Entry& e) { return e.cutscene.get() == c; });
    }

    // The death's sequence still runs. Once it has asked for "GameOver" it ends, but the load
    // replaces the scene at the end of that frame, before anything here looks again.
    bool holding() const {
        const Component* owner = holder_.get();
        return held_ && owner && scene_.engine().sequences().runningFor(*owner, holdSequence_);
    }

    static std::string cutOff(const Entry& e) {
        if (!e.cutscene) return "its object was removed";
        const TimelinePlayer* t = e.timeline.get();
        if (!t) return "its timeline \"" + e.timelinePath + "\" was removed";
        if (!t->activeAndEnabled())
            return "its timeline \"" + e.timelinePath + "\" was deactivated";
        return {};
    }

    void stopped(std::uint64_t id) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) return;
        // A removed cutscene's hook does not fire; the rest comes back all the same.
        const std::size_t i = static_cast<std::size_t>(it - entries_.begin());
        end(i, it->cutscene ? std::string() : "its object was removed");
    }

    // Ends entry `i`: by its stopped timeline when `cutOffBecause` is empty, else cut off.
    void end(std::size_t i, const std::string& cutOffBecause) {
        const Entry e = entries_[i];
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        if (TimelinePlayer* t = e.timeline.get()) t->RemoveStoppedListener(e.listener);
        if (!cutOffBecause.empty())
            Log::Content("Cutscene on \"" + e.path + "\" was cut off: " + cutOffBecause +
                         "; it ends without AfterCutscene");
        const bool others = any();
        // The fixed default, not the spawner's own setting.
        if (!others) DestroyDistance::destroyDistance = 150;
        // A fade that another playing cutscene shares stays on.
        if (Animator* overlay = e.fade.get();
            overlay && std::none_of(entries_.begin(), entries_.end(),
                                    [&](const Entry& o) { return o.fade.get() == overlay; }))
            overlay->SetBool("Fade", false);
        if (!others && !holding()) PlayerController::UnPause();
        if (Cutscene* c = e.cutscene.get(); c && cutOffBecause.empty()) c->AfterCutscene.Invoke();
        // A cutscene that the hook started (a chained one) keeps the pause key off and the
        // controls hidden until it ends in turn.
        if (any() || holding()) return;
        giveBackKeyAndControls();
    }

    void giveBackKeyAndControls() {
        PauseGame::Cutscene = true;
        const std::vector<Ref<GameObject>> touch = std::move(hiddenTouch_);
        hiddenTouch_.clear();
        PauseGame::ShowTouchControls(scene_.engine(), nullptr, true);
        for (const Ref<GameObject>& t : touch)
            if (GameObject* o = t.get()) PauseGame::ShowTouchControls(scene_.engine(), o, true);
    }

    Scene& scene_;
    std::vector<Entry> entries_;
    std::vector<Ref<GameObject>> hiddenTouch_;  // the TouchUI objects the cutscenes hid
    // The death: the player and the pause key stay held while this sequence of it runs.
    bool held_ = false;
    Ref<Component> holder_;
    std::string holdSequence_;
    std::uint64_t lastId_ = 0;
};

}  // namespace

bool Cutscene::AnyPlaying(const Scene& scene) {
    const PlayingCutscenes* playing = scene.FindSystem<PlayingCutscenes>();
    return playing && playing->any();
}

bool Cutscene::DeathHolds(const Scene& scene) {
    const PlayingCutscenes* playing = scene.FindSystem<PlayingCutscenes>();
    return playing && playing->deathHolds();
}

void Cutscene::ShowTouchControlsWhenFree(Scene& scene, GameObject* touchUI) {
    if (PlayerController::HeldBy() == PlayerController::Hold::None) {
        PauseGame::ShowTouchControls(scene.engine(), touchUI, true);
        return;
    }
    if (touchUI) scene.System<PlayingCutscenes>().remember(touchUI);
}

bool Cutscene::isPlaying() const {
    const PlayingCutscenes* playing = scene().FindSystem<PlayingCutscenes>();
    return playing && playing->playing(*this);
}

void Cutscene::HoldPlayerDuring(Component& owner, const std::string& sequence) {
    owner.scene().System<PlayingCutscenes>().hold(owner, sequence);
    PlayerController::Pause();
    PauseGame::Cutscene = false;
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
    PlayingCutscenes& playing = scene().System<PlayingCutscenes>();
    // Every despawning object farther than 0 from the player removes itself on its next frame.
    DestroyDistance::destroyDistance = 0;
    PauseGame::Cutscene = false;
    fade(true);
    PlayerController::Pause();
    // Subscribed before the timeline starts, so a stop during its start (a cue at 0) is heard.
    // One subscription per cutscene: a second Run while it plays must not end it twice.
    playing.begin(*this, *timeline);
    timeline->Play();
    // Ended already by that stop: the controls have been given back.
    if (!playing.playing(*this)) return;
    hideTouch();
}

void Cutscene::hideTouch() {
    GameObject* touchUI = TouchUI.get();
    if (!touchUI && !reportedTouchUI_) {
        if (!ReportedAtLoad("TouchUI"))
            Log::Content("Cutscene on \"" + gameObject().path() +
                         "\" has no TouchUI: only the input layer's touch controls are hidden");
        reportedTouchUI_ = true;
    }
    PauseGame::ShowTouchControls(engine(), touchUI, false);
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
