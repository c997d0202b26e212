// Animation controllers: named states with their lengths, bool / int / float / trigger
// parameters and simple transitions between states. Besides which state plays and how far it
// is, a state may carry one property track: the alpha of the Image on the animator's object.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Hook.h"

namespace hf {

enum class AnimatorParamType : int { Bool = 0, Int = 1, Float = 2, Trigger = 3 };

template <>
struct EnumNames<AnimatorParamType> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<AnimatorParamType, const char*>>& names();
};

// {"name": "Idle", "length": 1.0, "loop": true, "alpha": [[0, 0], [0.1, 0.6], [0.5, 0]]}
struct AnimatorState {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    // Keys of [seconds into the state, alpha 0..1], in time order: while the state plays, the
    // alpha of the object's Image follows the line through them (held before the first and
    // after the last). Empty leaves the Image alone.
    std::vector<Vec2> alpha;
    float AlphaAt(float seconds) const;
    // Keys of a prop's local position and local rotation (Euler degrees) while the state plays:
    // a door swings, a gate slides. Each follows the line through its keys, held before the
    // first and after the last, so a state that has ended keeps the prop where it stopped.
    // Empty leaves the transform alone.
    struct Vec3Key {
        float time;
        Vec3 value;
    };
    std::vector<Vec3Key> position, rotation;
    static Vec3 At(const std::vector<Vec3Key>& keys, float seconds);
};

// {"name": "Walk", "type": "bool", "value": false}; the value defaults to false / 0.
struct AnimatorParameter {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Bool;
    double value = 0;  // bools and triggers are 0 or 1, ints are whole
};

// {"parameter": "Walk"} (true, or a trigger that is set), {"parameter": "Walk", "is": false},
// {"parameter": "Speed", "above": 2}, "below", "equals", "notEquals".
struct AnimatorCondition {
    enum class Test : int { True, False, Above, Below, Equals, NotEquals };
    std::string parameter;
    Test test = Test::True;
    double threshold = 0;
};

// {"from": "Idle" or "any", "to": "Walk", "when": [conditions], "atEnd": false}, or with
// "back": true in place of "to" (a flinch that returns to what played before it).
struct AnimatorTransition {
    std::string from = "any";
    std::string to;
    std::vector<AnimatorCondition> when;
    bool atEnd = false;  // only once the current state has reached its end
    // Back to the state that played before the current one, as far into it as it would have
    // got had it played on; no transition when there was none.
    bool back = false;
};

// The state clock advances in the animator's own frame callback by the scaled frame time times
// `speed`: it holds still at time scale 0 and while the animator is disabled or inactive.
class Animator : public Component {
    HF_COMPONENT(Animator)
public:
    static void Describe(TypeBuilder<Animator>& t);

    std::vector<AnimatorState> states;
    std::string defaultState;  // "" plays the first listed state at creation
    float speed = 1;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    // Seconds over which a skinned model's pose blends from the state that played into the
    // next one, on the animator's clock (0 switches at once).
    float crossFade = 0.2f;

    // Switches to `state` from its start; asking for the state that already plays lets it
    // continue, unless it is a state that does not loop and has ended: that one starts again.
    // An unknown state logs an error once and changes nothing.
    void Play(const std::string& state);
    // Like Play, but the state restarts even when it already plays.
    void PlayFromStart(const std::string& state);
    // Parameters. Setting one that was not declared creates it with the type of the setter;
    // setting one of another type logs an error once and changes nothing.
    void SetBool(const std::string& name, bool value);
    void SetInt(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // One-argument forms for hooks.
    void SetBoolOn(const std::string& name) { SetBool(name, true); }
    void SetBoolOff(const std::string& name) { SetBool(name, false); }
    // Reads give false / 0 for a parameter that does not exist.
    bool GetBool(const std::string& name) const;
    int GetInt(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return findParam(name) != nullptr; }

    const std::string& currentState() const { return current_; }
    bool IsInState(const std::string& name) const { return !current_.empty() && current_ == name; }
    // 0 at the state's start, 1 at its end; a looping state counts on (2.5 = halfway through
    // its third round), a state that does not loop stays at 1.
    float normalizedTime() const { return normalized_; }
    const AnimatorState* FindState(const std::string& name) const;
    // Seconds the current state has played, at the animator's speed.
    float stateTime() const { return stateTime_; }
    // The state the model's pose still blends from ("" when none), how far into it the pose
    // is now, and the share of the current state in the pose: 0 at the change, 1 once
    // `crossFade` has passed (and always 1 without a state to blend from).
    const std::string& fadeFrom() const { return fadeFrom_; }
    float fadeFromTime() const { return fadeFromTime_ + fadeTime_; }
    float fadeLeftAt() const { return fadeFromTime_; }  // into fadeFrom() when it was left
    float fadeWeight() const;

    void OnCreate() override;
    void OnFrame() override;
    // An unknown default state, and transitions from or to unknown states.
    void Check(CheckReport& report) const override;

private:
    // What a hook's Play or parameter call must name (Registry ArgCheck).
    static std::string stateNamed(const Animator& a, const HookArg& arg);
    static std::string parameterNamed(const Animator& a, const HookArg& arg);

    const AnimatorParameter* findParam(const std::string& name) const;
    void setParam(const std::string& name, AnimatorParamType type, double value);
    void enter(const AnimatorState& state);
    void updateNormalized();
    // Sets the Image's alpha from the current state's track, if it has one.
    void applyTracks();
    // The current state has played its length at least once.
    bool reachedEnd() const;
    // The current state does not loop and has reached its end (normalized time 1).
    bool ended() const;
    bool conditionHolds(const AnimatorCondition& c, const AnimatorParameter* p) const;
    void evaluateTransitions();
    void reportOnce(const std::string& key, const std::string& message);

    std::string current_;
    float stateTime_ = 0;
    std::uint64_t enteredFrame_ = 0;
    float normalized_ = 0;
    // The state that played before the current one (a state that restarts itself keeps it),
    // how far it had got, and the time since it was left.
    std::string previous_;
    float previousTime_ = 0;
    float sinceLeft_ = 0;
    std::string fadeFrom_;
    float fadeFromTime_ = 0;  // into fadeFrom_ when it was left
    float fadeTime_ = 0;      // since it was left
    std::set<std::string> reported_;
};

}  // namespace hf
