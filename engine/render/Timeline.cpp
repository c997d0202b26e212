// Timeline playback: the clock, the cues and the stopped report.
#include "engine/render/Timeline.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/RecordCodec.h"

namespace hf {

// How the records of this file read from scene data and write to the dump.
template <>
struct Codec<TimelineCue> {
    static constexpr const char* kind = "timeline cue";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, TimelineCue& out);
    static json write(const TimelineCue& v);
    static void copy(const TimelineCue& from, TimelineCue& to, const CopyMap& map);
};

const std::vector<std::pair<TimelineWrap, const char*>>& EnumNames<TimelineWrap>::names() {
    static const std::vector<std::pair<TimelineWrap, const char*>> n = {
        {TimelineWrap::None, "none"}, {TimelineWrap::Hold, "hold"}, {TimelineWrap::Loop, "loop"}};
    return n;
}

const std::vector<std::pair<TimelineState, const char*>>& EnumNames<TimelineState>::names() {
    static const std::vector<std::pair<TimelineState, const char*>> n = {
        {TimelineState::Stopped, "stopped"}, {TimelineState::Playing, "playing"}};
    return n;
}

std::optional<std::string> Codec<TimelineCue>::read(const json& v, FieldContext& ctx,
                                                    TimelineCue& out) {
    // Checked before the required members, so a misspelt "time" is reported as an unknown key and
    // not as a missing one.
    if (auto e = record::CheckKeys(v, {"time", "actions"}, "{\"time\", \"actions\"}")) return e;
    // Filled in apart from `out`, which changes only when the whole record has been read without
    // an error.
    TimelineCue c;
    if (auto e = record::Required(v, "time", ctx, c.time)) return e;
    if (auto e = record::NonNegative(c.time, "time")) return e;
    if (auto e = record::Required(v, "actions", ctx, c.actions)) return e;
    out = std::move(c);
    return std::nullopt;
}

json Codec<TimelineCue>::write(const TimelineCue& v) {
    return {{"time", v.time}, {"actions", Codec<EventHook>::write(v.actions)}};
}

// The time is a plain value, but the hook goes through its own codec so that the copy map reaches
// its actions.
void Codec<TimelineCue>::copy(const TimelineCue& from, TimelineCue& to, const CopyMap& map) {
    to.time = from.time;
    Codec<EventHook>::copy(from.actions, to.actions, map);
}

HF_DEFINE_COMPONENT(TimelinePlayer, ::hf::Component)

void TimelinePlayer::Describe(TypeBuilder<TimelinePlayer>& t) {
    t.HF_FIELD(duration, {0, 1e6})
        .Doc("length of the timeline, seconds of game time")
        .HF_FIELD(cues)
        .Doc("hook actions fired at set times along the timeline")
        .HF_FIELD(wrap)
        .Doc("at the end: stop, hold the last moment, or start over")
        .HF_FIELD(playOnAwake)
        .Doc("plays as soon as the player is created")
        .HF_FIELD(OnStopped)
        .Doc("fired when the timeline reaches its end or is stopped")
        .Field("state", &TimelinePlayer::state_)
        .Doc("whether it plays or stands stopped")
        .Field("time", &TimelinePlayer::time_)
        .Doc("seconds into the timeline")
        .HF_OP(Play)
        .Doc("starts from the beginning; a playing timeline continues")
        .HF_OP(Stop)
        .Doc("stops a playing timeline and reports it");
}

void TimelinePlayer::OnCreate() {
    // Cue hooks sit inside a list, where the registry does not bind them to their owner; a copy
    // made by Instantiate also starts afresh here.
    for (TimelineCue& c : cues) c.actions.bind(this, "cues");
    state_ = TimelineState::Stopped;
    time_ = 0;
    // The request is cleared before it is acted on, so an early Play counts once. It is read apart
    // from playOnAwake, and either one is enough to start.
    const bool asked = playAsked_;
    playAsked_ = false;
    if (playOnAwake || asked) Play();
}

void TimelinePlayer::Play() {
    if (!created()) {
        playAsked_ = true;
        return;
    }
    if (isPlaying()) return;
    state_ = TimelineState::Playing;
    time_ = 0;
    startFrame_ = engine().time().frame;
    // A new run number lets a fireDue still on the stack see that its run is over, even when a cue
    // stopped the timeline and started it again.
    ++run_;
    order_.resize(cues.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Sorts indices and leaves `cues` in its written order. The sort is stable, so cues with equal
    // times fire in the order they are listed: times 2, 0, 2 give the order 1, 0, 2.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::size_t a, std::size_t b) { return cues[a].time < cues[b].time; });
    nextCue_ = 0;
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit("timeline_play", TracedObject(gameObject()));
    // Cues at time 0 fire inside Play itself, because OnFrame skips the frame in which the run
    // started.
    fireDue(0);
}

void TimelinePlayer::Stop() {
    playAsked_ = false;
    if (!isPlaying()) return;
    finish();
}

// Goes on from nextCue_, so a cue fires once until nextCue_ is set back to 0. With cues at 1 and 2
// and duration 3, t = 1.5 fires the first and stops at the second. A cue timed after the duration
// does not fire.
bool TimelinePlayer::fireDue(float t) {
    const unsigned run = run_;
    Ref<Component> self(this);
    while (nextCue_ < order_.size()) {
        const std::size_t i = order_[nextCue_];
        // The list may have been edited by code since Play.
        if (i >= cues.size() || cues[i].time > t + kTimerSlack || cues[i].time > duration) break;
        // Moved on before the hook runs: if the hook restarts the timeline, Play sets nextCue_ to
        // 0 and that value must stand.
        ++nextCue_;
        // A copy, because the actions may edit `cues` and so destroy the hook while it runs.
        const EventHook hook = cues[i].actions;
        hook.Invoke();
        // self is tested first, since the hook may have destroyed the player and the other two
        // tests read its members.
        if (!self || run_ != run || !isPlaying()) return false;
    }
    return true;
}

void TimelinePlayer::finish() {
    // Saved for the trace, as time_ goes back to 0 before the event is written.
    const float at = time_;
    // The state is settled before anyone is told, so a hook or listener that calls Play starts a
    // new run instead of finding one still playing.
    state_ = TimelineState::Stopped;
    time_ = 0;
    ++run_;
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit("timeline_stopped", TracedObject(gameObject(), {{"at", at}}));
    // The hook may destroy the player, and its listeners with it; they are notified only if it is
    // still there.
    Ref<Component> self(this);
    OnStopped.Invoke();
    if (self) stopped_.Notify(*this);
}

void TimelinePlayer::OnFrame() {
    if (!isPlaying()) return;
    // Started during this frame: the time counts from the next one.
    if (startFrame_ == engine().time().frame) return;
    time_ += engine().time().deltaTime;
    // A timeline too short to advance through that holds or loops rests on its only moment.
    if (wrap != TimelineWrap::None && duration <= kTimerSlack) {
        time_ = 0;
        // Looping as below would never end here, since at time 0 the slack alone already reaches
        // the duration. nextCue_ is not reset, so the cues fire once and not every frame.
        fireDue(duration);
        return;
    }
    // The slack lets a sum of frame times that falls just short of the duration through rounding
    // count as the end.
    if (time_ + kTimerSlack < duration) {
        fireDue(time_);
        return;
    }
    switch (wrap) {
        case TimelineWrap::None:
            // Cues up to the very end fire before the stop is reported. If one of them stopped or
            // restarted the timeline, finish() must not run on top of that.
            if (!fireDue(duration)) return;
            time_ = duration;
            finish();
            return;
        case TimelineWrap::Hold:
            // The state stays Playing, so this case is reached again on later frames; time_ is
            // pinned to the end and cues that have fired stay behind nextCue_.
            time_ = duration;
            fireDue(duration);
            return;
        case TimelineWrap::Loop:
            // One pass for each round the frame completed, so a long frame skips no cues. With
            // duration 1 and time_ 2.5, two rounds fire to their end, time_ becomes 0.5, and the
            // call after the loop fires the third round's cues up to there.
            while (time_ + kTimerSlack >= duration) {
                if (!fireDue(duration)) return;
                // When only the slack reached the end, the difference is slightly negative and is
                // raised to 0.
                time_ = std::max(0.0f, time_ - duration);
                nextCue_ = 0;
            }
            fireDue(time_);
            return;
    }
}

}  // namespace hf
