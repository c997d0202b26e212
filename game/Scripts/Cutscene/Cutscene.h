// A cutscene: plays a timeline while the player is frozen behind a fade, the touch controls are
// hidden, the pause key is off and every despawning object is cleared away. When the timeline
// reports that it stopped, everything comes back and AfterCutscene fires.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
class Engine;
class Scene;
class TimelinePlayer;
}  // namespace hf

class Cutscene : public hf::Component {
    HF_COMPONENT(Cutscene)
public:
    static void Describe(hf::TypeBuilder<Cutscene>& t);

    hf::Ref<hf::GameObject> TouchUI;               // hidden while the cutscene plays
    hf::EventHook AfterCutscene;                   // fired once the cutscene has ended
    hf::Ref<hf::TimelinePlayer> playableDirector;  // plays the cutscene and says when it stopped
    hf::Ref<hf::Animator> CutsceneFade;            // its bool "Fade" is true during the cutscene

    // Starts the cutscene. Without a timeline it does nothing at all.
    void Run();

    // From Run until the timeline has stopped.
    bool isPlaying() const { return playing_; }
    // Whether a cutscene of `scene` plays now.
    static bool AnyPlaying(const hf::Scene& scene);

private:
    void afterTimeline();
    void fade(bool on);
    void showTouch(hf::Engine& engine, hf::GameObject* touchUI, bool shown);
    bool playing_ = false;
    bool subscribed_ = false;
    bool reportedTimeline_ = false;
    bool reportedFade_ = false;
    bool reportedTouchUI_ = false;
};
