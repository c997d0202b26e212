// Timeline playback: a timeline described inline in the scene (its duration and hook actions
// at set times), played on game time. When it reaches its end or is stopped it reports so,
// through the OnStopped hook and to code that subscribed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Hook.h"
#include "engine/ui/Listeners.h"

namespace hf {

// {"time": 1.5, "actions": [hook actions]}: fired once per run when playback passes `time`.
struct TimelineCue {
    float time = 0;
    EventHook actions;
};

// What happens at the end: stop (and report), hold the last moment (never stops by itself),
// or start over (cues fire again each round).
enum class TimelineWrap : int { None = 0, Hold = 1, Loop = 2 };
enum class TimelineState : int { Stopped = 0, Playing = 1 };

template <>
struct EnumNames<TimelineWrap> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<TimelineWrap, const char*>>& names();
};
template <>
struct EnumNames<TimelineState> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<TimelineState, const char*>>& names();
};

// Time advances in the player's own frame callback by the scaled frame time: a timeline holds
// still at time scale 0 and while its object is inactive or the player is disabled.
class TimelinePlayer : public Component {
    HF_COMPONENT(TimelinePlayer)
public:
    static void Describe(TypeBuilder<TimelinePlayer>& t);

    float duration = 0;  // seconds
    std::vector<TimelineCue> cues;
    TimelineWrap wrap = TimelineWrap::None;
    bool playOnAwake = false;
    EventHook OnStopped;

    // Starts from the beginning; a timeline that plays already continues. Asked before the
    // timeline is created (by a cue of an object earlier in the scene), it starts as it is.
    void Play();
    // Stops a playing timeline and reports it, as reaching the end does; takes back a play
    // still waiting for the timeline's creation.
    void Stop();

    TimelineState state() const { return state_; }
    bool isPlaying() const { return state_ == TimelineState::Playing; }
    float time() const { return time_; }

    // Called with the player after OnStopped has fired.
    int AddStoppedListener(std::function<void(TimelinePlayer&)> fn) {
        return stopped_.Add(std::move(fn));
    }
    void RemoveStoppedListener(int id) { stopped_.Remove(id); }

    void OnCreate() override;
    void OnFrame() override;

private:
    // Fires the cues due up to `t`; false when a cue ended or restarted this run.
    bool fireDue(float t);
    void finish();

    TimelineState state_ = TimelineState::Stopped;
    float time_ = 0;
    bool playAsked_ = false;  // Play before creation, which would otherwise start it afresh
    std::uint64_t startFrame_ = 0;
    std::vector<std::size_t> order_;  // cue indices by time
    std::size_t nextCue_ = 0;
    unsigned run_ = 0;
    Listeners<TimelinePlayer&> stopped_;
};

}  // namespace hf
