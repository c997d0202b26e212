// A cutscene: plays a timeline while the player is frozen behind a fade, the touch controls are
// hidden, the pause key is off and every despawning object is cleared away. When the timeline
// reports that it stopped, everything comes back and AfterCutscene fires. A cutscene that can no
// longer end by its timeline (removed, or its timeline removed or deactivated) is cut off.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Hook.h"

namespace hf {
class Animator;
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

    // From Run until the timeline has stopped or the cutscene was cut off.
    bool isPlaying() const;
    // Whether a cutscene of `scene` plays now.
    static bool AnyPlaying(const hf::Scene& scene);
    // Whether the player's death in `scene` holds the player now (HoldPlayerDuring).
    static bool DeathHolds(const hf::Scene& scene);
    // Shows the touch controls (the input layer's, and `touchUI` when set) at once, or, while
    // a cutscene or the death holds the player, once the hold gives the player back: a menu
    // closed meanwhile must not bring them back early.
    static void ShowTouchControlsWhenFree(hf::Scene& scene, hf::GameObject* touchUI);
    // The player's death: freezes the player and switches the pause key off while `owner`'s
    // timed sequence `sequence` runs. No cutscene that ends meanwhile gives the player, the
    // pause key or the touch controls back. A sequence that reaches its end loads the next
    // scene, which sets them up again; one cut short with its object gives them back once no
    // cutscene plays.
    static void HoldPlayerDuring(hf::Component& owner, const std::string& sequence);

private:
    void fade(bool on);
    void hideTouch();
    bool reportedTimeline_ = false;
    bool reportedFade_ = false;
    bool reportedTouchUI_ = false;
};
