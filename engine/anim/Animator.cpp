// The animation controller's state machine, its parameters and their scene-file records.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/RecordCodec.h"
#include "engine/ui/Widgets.h"

namespace hf {

// How the records of this file read from scene data and write to the dump.
template <>
struct Codec<AnimatorState> {
    static constexpr const char* kind = "animation state";
    // Returns nothing on success and a message on failure. The readers here fill a local record
    // and move it into `out` as their last step, so a failed read leaves `out` as it was.
    static std::optional<std::string> read(const json& v, FieldContext& ctx, AnimatorState& out);
    static json write(const AnimatorState& v);
};
template <>
struct Codec<AnimatorParameter> {
    static constexpr const char* kind = "animation parameter";
    static std::optional<std::string> read(const json& v, FieldContext& ctx,
                                           AnimatorParameter& out);
    static json write(const AnimatorParameter& v);
};
template <>
struct Codec<AnimatorCondition> {
    static constexpr const char* kind = "transition condition";
    static std::optional<std::string> read(const json& v, FieldContext& ctx,
                                           AnimatorCondition& out);
    static json write(const AnimatorCondition& v);
};
// A specialization has to be declared before the first use that would instantiate it. The reading
// of "when" as a vector of conditions and the fields in Describe come further down, so these
// declarations stay at the top.
template <>
struct Codec<AnimatorTransition> {
    static constexpr const char* kind = "transition";
    static std::optional<std::string> read(const json& v, FieldContext& ctx,
                                           AnimatorTransition& out);
    static json write(const AnimatorTransition& v);
};

const std::vector<std::pair<AnimatorParamType, const char*>>&
EnumNames<AnimatorParamType>::names() {
    // Built on the first call, so code that runs during static initialization elsewhere still
    // finds the table filled. The strings are both what scene files say and what traces and
    // messages show.
    static const std::vector<std::pair<AnimatorParamType, const char*>> n = {
        {AnimatorParamType::Bool, "bool"},
        {AnimatorParamType::Int, "int"},
        {AnimatorParamType::Float, "float"},
        {AnimatorParamType::Trigger, "trigger"}};
    return n;
}

namespace {

const char* typeName(AnimatorParamType t) {
    for (auto& [value, name] : EnumNames<AnimatorParamType>::names())
        if (value == t) return name;
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

// Parameters store their value as a double whatever their type. This turns it back into the JSON
// form the declared type reads: 1 becomes true for a bool or trigger, 1 for an int and 1.0 for a
// float.
json paramValueJson(AnimatorParamType type, double value) {
    switch (type) {
        case AnimatorParamType::Bool:
        case AnimatorParamType::Trigger:
            return value != 0;
        case AnimatorParamType::Int:
            return static_cast<int>(value);
        case AnimatorParamType::Float:
            return static_cast<float>(value);
    }
    return nullptr;
}

// Pairs a threshold test with its scene-file key. Reading and writing both walk this table, so a
// numeric test added here works in both directions. "is" stays out because it takes a bool and
// stands for two tests, True and False.
struct TestKey {
    AnimatorCondition::Test test;
    const char* key;
};
constexpr TestKey kTestKeys[] = {{AnimatorCondition::Test::Above, "above"},
                                 {AnimatorCondition::Test::Below, "below"},
                                 {AnimatorCondition::Test::Equals, "equals"},
                                 {AnimatorCondition::Test::NotEquals, "notEquals"}};

// "alpha": [[seconds, alpha], ...], times not going back, alphas within 0..1.
std::optional<std::string> readAlphaKeys(const json& v, std::vector<Vec2>& out) {
    const auto it = v.find("alpha");
    // A missing track is no error: `out` keeps its empty default, which means the state leaves the
    // Image alone.
    if (it == v.end()) return std::nullopt;
    if (!it->is_array()) return "\"alpha\" must be a list of [seconds, alpha] keys";
    // Keys gather in a local list, so a bad key halfway through leaves no partial track behind.
    std::vector<Vec2> keys;
    for (const json& k : *it) {
        // The shape is tested before the elements are read, since the size check must pass before
        // k[0] and k[1] may be indexed.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            return "an \"alpha\" key must be [seconds, alpha]";
        const Vec2 key{k[0].get<float>(), k[1].get<float>()};
        // Finiteness is tested after the narrowing to float: a JSON number like 1e39 is valid in
        // the file but does not fit a float. The test also stops a NaN, which would pass the range
        // comparisons.
        if (!std::isfinite(key.x) || key.x < 0) return "an \"alpha\" key's time must be 0 or more";
        if (!std::isfinite(key.y) || key.y < 0 || key.y > 1)
            return "an \"alpha\" key's alpha must be within 0..1";
        // Equal times are allowed and make a jump. With [0, 0], [0.5, 0], [0.5, 1] the alpha is 0
        // up to and including 0.5 and 1 right after it.
        if (!keys.empty() && key.x < keys.back().x)
            return "the \"alpha\" keys must be in time order";
        keys.push_back(key);
    }
    out = std::move(keys);
    return std::nullopt;
}

// "position" / "rotation": [[seconds, [x, y, z]], ...], times not going back.
std::optional<std::string> readVec3Keys(const json& v, const char* name,
                                        std::vector<AnimatorState::Vec3Key>& out) {
    const auto it = v.find(name);
    if (it == v.end()) return std::nullopt;
    // The quoted field name goes into the messages, as "position" and "rotation" share this
    // reader.
    const std::string field = std::string("\"") + name + "\"";
    if (!it->is_array()) return field + " must be a list of [seconds, [x, y, z]] keys";
    std::vector<AnimatorState::Vec3Key> keys;
    for (const json& k : *it) {
        // The order of these tests matters: the outer pair and then the inner triple are known to
        // have the right size before their elements are indexed.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_array() ||
            k[1].size() != 3 || !k[1][0].is_number() || !k[1][1].is_number() ||
            !k[1][2].is_number())
            return "a " + field + " key must be [seconds, [x, y, z]]";
        AnimatorState::Vec3Key key{
            k[0].get<float>(), {k[1][0].get<float>(), k[1][1].get<float>(), k[1][2].get<float>()}};
        if (!std::isfinite(key.time) || key.time < 0)
            return "a " + field + " key's time must be 0 or more";
        // The same bound holds for positions and for Euler degrees, so a rotation may run past 360
        // to make several turns.
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(key.value[i]) || std::abs(key.value[i]) > 1e5f)
                return "a " + field + " key's value must be a finite number within 100000";
        if (!keys.empty() && key.time < keys.back().time)
            return "the " + field + " keys must be in time order";
        keys.push_back(key);
    }
    out = std::move(keys);
    return std::nullopt;
}

json writeVec3Keys(const std::vector<AnimatorState::Vec3Key>& keys) {
    json out = json::array();
    // The nested braces become [time, [x, y, z]], the shape readVec3Keys accepts, so written
    // tracks can be read back.
    for (const auto& k : keys) out.push_back({k.time, {k.value.x, k.value.y, k.value.z}});
    return out;
}

}  // namespace

// ---- Scene-file records ----

std::optional<std::string> Codec<AnimatorState>::read(const json& v, FieldContext& ctx,
                                                      AnimatorState& out) {
    // Unknown keys are refused first, so a misspelt optional key like "lenght" gives an error
    // instead of silently leaving the default length of 1.
    if (auto e = record::CheckKeys(v, {"name", "length", "loop", "alpha", "position", "rotation"},
                                   "{\"name\", \"length\", \"loop\", \"alpha\", \"position\", "
                                   "\"rotation\"}"))
        return e;
    AnimatorState s;
    if (auto e = record::Required(v, "name", ctx, s.name)) return e;
    if (s.name.empty()) return "a state needs a non-empty \"name\"";
    if (auto e = record::Optional(v, "length", ctx, s.length)) return e;
    // Zero is allowed: such a state counts as at its end from the moment it is entered.
    if (auto e = record::NonNegative(s.length, "length")) return e;
    if (auto e = record::Optional(v, "loop", ctx, s.loop)) return e;
    if (auto e = readAlphaKeys(v, s.alpha)) return e;
    if (auto e = readVec3Keys(v, "position", s.position)) return e;
    if (auto e = readVec3Keys(v, "rotation", s.rotation)) return e;
    out = std::move(s);
    return std::nullopt;
}

json Codec<AnimatorState>::write(const AnimatorState& v) {
    json out = {{"name", v.name}, {"length", v.length}, {"loop", v.loop}};
    // Empty tracks are left out, and reading a record without the key gives an empty track again.
    if (!v.position.empty()) out["position"] = writeVec3Keys(v.position);
    if (!v.rotation.empty()) out["rotation"] = writeVec3Keys(v.rotation);
    if (v.alpha.empty()) return out;
    json keys = json::array();
    for (const Vec2& k : v.alpha) keys.push_back({k.x, k.y});
    out["alpha"] = keys;
    return out;
}

// Needs at least one key, since front() on an empty list is undefined; applyTracks checks that
// before it calls. Each component is blended on its own: from (0, 0, 0) at 0 to (0, 90, 0) at 2,
// second 0.5 gives (0, 22.5, 0). For Euler angles this means 350 to 10 turns back through 180, not
// the short way through 0.
Vec3 AnimatorState::At(const std::vector<Vec3Key>& keys, float seconds) {
    if (seconds <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Vec3Key& a = keys[i - 1];
        const Vec3Key& b = keys[i];
        // Past this segment's end, so the next one is tried. The first segment that ends at or
        // after `seconds` is the one used.
        if (seconds > b.time) continue;
        if (b.time <= a.time) return b.value;
        return a.value + (b.value - a.value) * ((seconds - a.time) / (b.time - a.time));
    }
    return keys.back().value;
}

// With the keys [0, 0], [0.1, 0.6], [0.5, 0], second 0.3 falls halfway between the last two and
// gives 0.6 - 0.6 * 0.2 / 0.4 = 0.3. Without keys the answer is fully opaque, though applyTracks
// does not ask in that case.
float AnimatorState::AlphaAt(float seconds) const {
    if (alpha.empty()) return 1;
    if (seconds <= alpha.front().x) return alpha.front().y;
    for (std::size_t i = 1; i < alpha.size(); ++i) {
        const Vec2 a = alpha[i - 1], b = alpha[i];
        if (seconds > b.x) continue;
        if (b.x <= a.x) return b.y;
        return a.y + (b.y - a.y) * (seconds - a.x) / (b.x - a.x);
    }
    return alpha.back().y;
}

std::optional<std::string> Codec<AnimatorParameter>::read(const json& v, FieldContext& ctx,
                                                          AnimatorParameter& out) {
    if (auto e = record::CheckKeys(v, {"name", "type", "value"}, "{\"name\", \"type\", \"value\"}"))
        return e;
    AnimatorParameter p;
    if (auto e = record::Required(v, "name", ctx, p.name)) return e;
    if (p.name.empty()) return "a parameter needs a non-empty \"name\"";
    // The type has to be known before "value" is read, because it picks the codec that the value
    // must satisfy.
    if (auto e = record::Required(v, "type", ctx, p.type)) return e;
    if (v.contains("value")) {
        const json& x = v["value"];
        switch (p.type) {
            case AnimatorParamType::Bool:
            // A trigger can be declared as already raised with true; it then stays up until a
            // transition uses it or ResetTrigger lowers it.
            case AnimatorParamType::Trigger: {
                bool b = false;
                // The inner codec sees just the value, so the key is put in front of its message
                // here.
                if (auto e = Codec<bool>::read(x, ctx, b)) return "\"value\": " + *e;
                p.value = b ? 1 : 0;
                break;
            }
            case AnimatorParamType::Int: {
                int i = 0;
                if (auto e = Codec<int>::read(x, ctx, i)) return "\"value\": " + *e;
                p.value = i;
                break;
            }
            case AnimatorParamType::Float: {
                float f = 0;
                if (auto e = Codec<float>::read(x, ctx, f)) return "\"value\": " + *e;
                p.value = f;
                break;
            }
        }
    }
    out = std::move(p);
    return std::nullopt;
}

json Codec<AnimatorParameter>::write(const AnimatorParameter& v) {
    return {{"name", v.name},
            {"type", Codec<AnimatorParamType>::write(v.type)},
            {"value", paramValueJson(v.type, v.value)}};
}

std::optional<std::string> Codec<AnimatorCondition>::read(const json& v, FieldContext& ctx,
                                                          AnimatorCondition& out) {
    if (auto e = record::CheckKeys(v, {"parameter", "is", "above", "below", "equals", "notEquals"},
                                   "{\"parameter\": name} with at most one of is, above, below, "
                                   "equals, notEquals"))
        return e;
    AnimatorCondition c;
    if (auto e = record::Required(v, "parameter", ctx, c.parameter)) return e;
    // Counts the tests given. None leaves the default, Test::True, so {"parameter": "Walk"} alone
    // asks for a value other than 0.
    int tests = 0;
    if (v.contains("is")) {
        bool is = true;
        if (auto e = record::Optional(v, "is", ctx, is)) return e;
        c.test = is ? AnimatorCondition::Test::True : AnimatorCondition::Test::False;
        ++tests;
    }
    for (const TestKey& k : kTestKeys) {
        if (!v.contains(k.key)) continue;
        float threshold = 0;
        if (auto e = record::Optional(v, k.key, ctx, threshold)) return e;
        c.test = k.test;
        c.threshold = threshold;
        ++tests;
    }
    // {"parameter": "Speed", "above": 2, "below": 5} counts two and is refused, as a condition
    // holds one test and one threshold. A range takes two conditions in "when", which must both
    // hold.
    if (tests > 1)
        return "a condition tests one thing: use one of is, above, below, equals, notEquals";
    out = std::move(c);
    return std::nullopt;
}

json Codec<AnimatorCondition>::write(const AnimatorCondition& v) {
    json j = {{"parameter", v.parameter}};
    // Test::True writes no key at all, since a condition without a test reads back as True.
    if (v.test == AnimatorCondition::Test::False) j["is"] = false;
    for (const TestKey& k : kTestKeys)
        if (v.test == k.test) j[k.key] = v.threshold;
    return j;
}

std::optional<std::string> Codec<AnimatorTransition>::read(const json& v, FieldContext& ctx,
                                                           AnimatorTransition& out) {
    if (auto e = record::CheckKeys(v, {"from", "to", "when", "atEnd", "back"},
                                   "{\"from\", \"to\", \"when\", \"atEnd\", \"back\"}"))
        return e;
    AnimatorTransition t;
    if (auto e = record::Optional(v, "from", ctx, t.from)) return e;
    if (auto e = record::Optional(v, "back", ctx, t.back)) return e;
    // "back" is read before "to" because it decides whether "to" is forbidden or required.
    if (t.back && v.contains("to")) return "a transition goes \"to\" a state or \"back\", not both";
    if (!t.back)
        if (auto e = record::Required(v, "to", ctx, t.to)) return e;
    if (auto e = record::Optional(v, "when", ctx, t.when)) return e;
    if (auto e = record::Optional(v, "atEnd", ctx, t.atEnd)) return e;
    // An explicit empty "from" means the same as a missing one. The rest of the code compares
    // against "any" and gives the empty string no meaning of its own.
    if (t.from.empty()) t.from = "any";
    out = std::move(t);
    return std::nullopt;
}

json Codec<AnimatorTransition>::write(const AnimatorTransition& v) {
    json j = {{"from", v.from},
              {"to", v.to},
              {"when", Codec<std::vector<AnimatorCondition>>::write(v.when)},
              {"atEnd", v.atEnd}};
    // The reader refuses "to" together with "back", so the key written above is taken out again to
    // keep the record readable.
    if (v.back) {
        j.erase("to");
        j["back"] = true;
    }
    return j;
}

// ---- The controller ----

HF_DEFINE_COMPONENT(Animator, ::hf::Component)

void Animator::Describe(TypeBuilder<Animator>& t) {
    // Doc and ArgCheck belong to the field or operation named just before them, so keep them
    // directly after it when entries are added or moved.
    t.HF_FIELD(states)
        .Doc("the named states, each with its length, whether it loops and its Image alpha keys")
        .HF_FIELD(defaultState)
        .Doc("the state played at creation; empty plays the first listed")
        .HF_FIELD(speed, {0, 100})
        .Doc("playback speed; 1 is normal")
        .HF_FIELD(parameters)
        .Doc("the bool, int, float and trigger parameters with their starting values")
        .HF_FIELD(transitions)
        .Doc("moves between states when their conditions hold")
        .HF_FIELD(crossFade, {0, 10})
        .Doc("seconds a skinned model takes to blend from one state's clip into the next")
        .Field("currentState", &Animator::current_)
        .Doc("the state that plays now")
        .Field("normalizedTime", &Animator::normalized_)
        .Doc("progress through the current state, 1 per round")
        .HF_OP(Play)
        .Doc("plays the named state; one that plays already continues")
        .ArgCheck(stateNamed)
        .HF_OP(PlayFromStart)
        .Doc("plays the named state from its beginning")
        .ArgCheck(stateNamed)
        .HF_OP(SetTrigger)
        .Doc("raises the named trigger")
        .ArgCheck(parameterNamed)
        .HF_OP(ResetTrigger)
        .Doc("lowers the named trigger")
        .ArgCheck(parameterNamed)
        .HF_OP(SetBoolOn)
        .Doc("sets the named bool parameter true")
        .ArgCheck(parameterNamed)
        .HF_OP(SetBoolOff)
        .Doc("sets the named bool parameter false")
        .ArgCheck(parameterNamed);
}

// Gives an empty string when there is nothing to complain about, which includes an argument that
// is not a string.
std::string Animator::stateNamed(const Animator& a, const HookArg& arg) {
    const std::string* name = std::get_if<std::string>(&arg);
    if (!name || a.FindState(*name)) return "";
    return "the Animator has no state \"" + *name + "\"";
}

// A parameter set by a hook matters only when it was declared or a transition reads it: one
// that is neither (a misspelt name) is made on the spot and changes nothing.
std::string Animator::parameterNamed(const Animator& a, const HookArg& arg) {
    const std::string* name = std::get_if<std::string>(&arg);
    if (!name || a.findParam(*name)) return "";
    for (const AnimatorTransition& t : a.transitions)
        for (const AnimatorCondition& c : t.when)
            if (c.parameter == *name) return "";
    return "the Animator has no parameter \"" + *name + "\" and no transition reads one";
}

void Animator::Check(CheckReport& report) const {
    // An empty default is fine, as OnCreate then takes the first listed state.
    if (!defaultState.empty() && !FindState(defaultState))
        report.Add(*this, "defaultState",
                   "no state \"" + defaultState + "\": the animator starts in none");
    for (const AnimatorTransition& t : transitions) {
        // A "back" transition has no fixed target, so its empty `to` is not looked up;
        // evaluateTransitions finds the target while the game runs.
        if (!t.back && !FindState(t.to))
            report.Add(*this, "transitions",
                       "a transition leads to the unknown state \"" + t.to + "\"");
        if (t.from != "any" && !FindState(t.from))
            report.Add(*this, "transitions",
                       "a transition leaves the unknown state \"" + t.from + "\": it never runs");
    }
}

void Animator::reportOnce(const std::string& key, const std::string& message) {
    // insert() tells whether the key is new, so a problem met on every frame is logged once per
    // animator. The "state:" and "type:" prefixes that callers use keep a state and a parameter
    // with the same name apart.
    if (!reported_.insert(key).second) return;
    Log::Content(message);
}

// The first match wins when names repeat. The pointer leads into `states` and is invalid once that
// vector grows or is reassigned, so callers look the state up anew instead of keeping it.
const AnimatorState* Animator::FindState(const std::string& name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::OnCreate() {
    // A copy made by Instantiate carries the original's clock; the copy starts afresh.
    current_.clear();
    // previousTime_ and sinceLeft_ need no reset here: their sum is used only to go back to
    // previous_, which is now empty, and enter() sets both when it next fills in previous_.
    stateTime_ = 0;
    normalized_ = 0;
    fadeFrom_.clear();
    fadeTime_ = 0;
    previous_.clear();
    if (states.empty()) return;
    if (defaultState.empty()) {
        enter(states.front());
        return;
    }
    // With current_ cleared, Play goes straight on to PlayFromStart. An unknown name logs there
    // and leaves current_ empty, and OnFrame then does nothing until a later Play succeeds.
    Play(defaultState);
}

void Animator::Play(const std::string& state) {
    // A state that plays carries on; one that has ended (a hit, a swing, a flash) plays again,
    // so a second hit shows without the designer adding a way out of the state.
    if (!current_.empty() && current_ == state && !ended()) return;
    PlayFromStart(state);
}

void Animator::PlayFromStart(const std::string& state) {
    const AnimatorState* s = FindState(state);
    if (!s) {
        reportOnce("state:" + state,
                   "animator on \"" + gameObject().path() + "\" has no state \"" + state + "\"");
        return;
    }
    enter(*s);
}

// The share grows in a straight line: with crossFade 0.2 and 0.05 seconds since the change it is
// 0.25. fadeFrom_ stays set after the blend is over, and the min holds the share at 1 from then
// on.
float Animator::fadeWeight() const {
    if (fadeFrom_.empty() || crossFade <= 0) return 1;
    return std::min(1.0f, fadeTime_ / crossFade);
}

// The single place where a new state takes over. What is needed from the old state is copied
// before current_ and stateTime_ are overwritten, and updateNormalized and applyTracks come after,
// because they work on the new values.
void Animator::enter(const AnimatorState& state) {
    // The model blends from where the state it leaves has got to; the first state of all
    // starts in its own pose.
    fadeFrom_ = current_;
    fadeFromTime_ = stateTime_;
    fadeTime_ = 0;
    // A restart of the same state keeps the way back: Idle, Flinch, Flinch again still returns to
    // Idle, and sinceLeft_ keeps counting from when Idle was left.
    if (state.name != current_) {
        previous_ = current_;
        previousTime_ = stateTime_;
        sinceLeft_ = 0;
    }
    current_ = state.name;
    stateTime_ = 0;
    // Lets OnFrame recognize a state entered earlier in the same frame and not add that frame's
    // time to it.
    enteredFrame_ = engine().time().frame;
    updateNormalized();
    // Applied at once, so the object shows the first keys in the frame of the change and not one
    // frame later.
    applyTracks();
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit("anim_play", TracedObject(gameObject(), {{"state", current_}}));
}

void Animator::applyTracks() {
    const AnimatorState* s = FindState(current_);
    if (!s) return;
    float t = stateTime_;
    // stateTime_ is never wrapped, as normalized time and reachedEnd need the full count; only
    // this local copy is. At 2.5 seconds into a looping state of length 1 the tracks are read at
    // 0.5.
    if (s->loop && s->length > 0) t = std::fmod(t, s->length);
    if (!s->position.empty())
        gameObject().transform().localPosition = AnimatorState::At(s->position, t);
    if (!s->rotation.empty())
        gameObject().transform().setLocalEulerAngles(AnimatorState::At(s->rotation, t));
    // Alpha comes last because its early returns would otherwise skip the transform tracks of
    // objects without an Image.
    if (s->alpha.empty()) return;
    Image* image = gameObject().GetComponent<Image>();
    if (!image) return;
    // Written straight to the tint, not through SetAlpha: a fade would put a widget line in the
    // trace on every frame it plays.
    image->color.w = s->AlphaAt(t);
}

void Animator::updateNormalized() {
    const AnimatorState* s = FindState(current_);
    if (!s) return;
    // Such a state has no progress to divide, so it counts as finished from the start.
    if (s->length <= 0) {
        normalized_ = 1;
        return;
    }
    normalized_ = stateTime_ / s->length;
    // At 2.5 seconds with length 1 a looping state gives 2.5 and any other gives 1. The slack
    // covers frame times whose float sum stops just short of the length; reachedEnd uses the same
    // slack, so the two agree on when a state that does not loop is over.
    if (!s->loop && (normalized_ > 1 || stateTime_ + kTimerSlack >= s->length)) normalized_ = 1;
}

bool Animator::ended() const {
    const AnimatorState* s = FindState(current_);
    return s && !s->loop && normalized_ >= 1;
}

// A looping state passes this once its first round is done and keeps passing. An "atEnd"
// transition whose conditions come true at 1.4 in a loop of length 1 therefore leaves at 1.4 and
// does not wait for 2. Being in an unknown state counts as having reached the end.
bool Animator::reachedEnd() const {
    const AnimatorState* s = FindState(current_);
    return !s || stateTime_ + kTimerSlack >= s->length;
}

const AnimatorParameter* Animator::findParam(const std::string& name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::setParam(const std::string& name, AnimatorParamType type, double value) {
    AnimatorParameter* p = nullptr;
    // Takes the first match, as findParam does, so reads and writes agree when a name is listed
    // twice.
    for (AnimatorParameter& q : parameters)
        if (!p && q.name == name) p = &q;
    // Adding may move the vector's storage, so pointers from findParam must not be held across a
    // set of a new name.
    if (!p) {
        // Created on first set: its previous value counts as the type's default.
        parameters.push_back({name, type, 0});
        p = &parameters.back();
    } else if (p->type != type) {
        reportOnce("type:" + name, "animator on \"" + gameObject().path() + "\": parameter \"" +
                                       name + "\" is a " + typeName(p->type) + ", not a " +
                                       typeName(type));
        return;
    }
    // A parameter created just above starts at 0, so SetBool("Walk", false) on an undeclared name
    // makes the parameter but puts no line in the trace.
    const bool changed = p->value != value;
    p->value = value;
    // Every SetTrigger counts, even on a trigger that is still set.
    if (!changed && !(type == AnimatorParamType::Trigger && value != 0)) return;
    Trace& trace = engine().trace();
    if (trace.enabled())
        trace.Emit("anim_param",
                   TracedObject(gameObject(), {{"name", name},
                                               {"type", typeName(type)},
                                               {"value", paramValueJson(type, value)}}));
}

void Animator::SetBool(const std::string& name, bool value) {
    setParam(name, AnimatorParamType::Bool, value ? 1 : 0);
}
void Animator::SetInt(const std::string& name, int value) {
    setParam(name, AnimatorParamType::Int, value);
}
void Animator::SetFloat(const std::string& name, float value) {
    // NaN differs even from itself, so it would count as a change on each set and fail the above,
    // below and equals tests. It and the infinities become 0.
    if (!std::isfinite(value)) value = 0;
    setParam(name, AnimatorParamType::Float, value);
}
void Animator::SetTrigger(const std::string& name) {
    setParam(name, AnimatorParamType::Trigger, 1);
}
void Animator::ResetTrigger(const std::string& name) {
    setParam(name, AnimatorParamType::Trigger, 0);
}

bool Animator::GetBool(const std::string& name) const {
    const AnimatorParameter* p = findParam(name);
    // The type is not checked on reads: any value other than 0 is true here, and GetInt cuts a
    // float of 2.7 down to 2.
    return p && p->value != 0;
}
int Animator::GetInt(const std::string& name) const {
    const AnimatorParameter* p = findParam(name);
    return p ? static_cast<int>(p->value) : 0;
}
float Animator::GetFloat(const std::string& name) const {
    const AnimatorParameter* p = findParam(name);
    return p ? static_cast<float>(p->value) : 0.0f;
}

bool Animator::conditionHolds(const AnimatorCondition& c, const AnimatorParameter* p) const {
    // A parameter that does not exist fails each test, "is": false included. A transition waiting
    // for an undeclared bool to be false starts to work only once something sets that bool.
    if (!p) return false;
    switch (c.test) {
        case AnimatorCondition::Test::True:
            return p->value != 0;
        case AnimatorCondition::Test::False:
            return p->value == 0;
        case AnimatorCondition::Test::Above:
            return p->value > c.threshold;
        case AnimatorCondition::Test::Below:
            return p->value < c.threshold;
        case AnimatorCondition::Test::Equals:
            // Exact comparison works for a value like 0.1, because SetFloat and the condition
            // reader both pass it through float before it is stored as a double, so both sides
            // carry the same rounding.
            return p->value == c.threshold;
        case AnimatorCondition::Test::NotEquals:
            return p->value != c.threshold;
    }
    return false;
}

void Animator::OnFrame() {
    if (current_.empty()) return;
    // A state entered during this frame counts its time from the next one: the frame time
    // passed before it started.
    if (enteredFrame_ != engine().time().frame) {
        // The three clocks advance by the same scaled step. That keeps a blend in time with the
        // states and lets sinceLeft_ tell how far the left state would have got.
        stateTime_ += engine().time().deltaTime * speed;
        fadeTime_ += engine().time().deltaTime * speed;
        sinceLeft_ += engine().time().deltaTime * speed;
    }
    updateNormalized();
    // Runs before the transitions so that a state left at its end has first written its final
    // keys. If the next state has no track of its own, the door stays fully open and not one frame
    // short.
    applyTracks();
    evaluateTransitions();
}

// The first transition in list order whose conditions hold is taken; one per frame.
void Animator::evaluateTransitions() {
    for (const AnimatorTransition& t : transitions) {
        const bool fromAny = t.from == "any";
        if (!fromAny && t.from != current_) continue;
        if (t.atEnd && !reachedEnd()) continue;
        bool holds = true;
        bool usesTrigger = false;
        // Each parameter is looked up once; the first condition that fails settles it (the
        // trigger flag only matters for a transition that is taken).
        for (const AnimatorCondition& c : t.when) {
            const AnimatorParameter* p = findParam(c.parameter);
            if (!conditionHolds(c, p)) {
                holds = false;
                break;
            }
            // p is not null here, since conditionHolds has already refused a missing parameter.
            usesTrigger = usesTrigger || p->type == AnimatorParamType::Trigger;
        }
        if (!holds) continue;
        // For a way back this refers to previous_ itself, which enter() rewrites. The target is
        // therefore looked up before entering, and `to` is not read afterwards.
        const std::string& to = t.back ? previous_ : t.to;
        // Without a trigger to use up, a transition from any state into the state that plays
        // would restart it every frame.
        if (fromAny && to == current_ && !usesTrigger) continue;
        // Nothing played before the first state: there is no way back.
        if (t.back && (previous_.empty() || !FindState(previous_))) continue;
        const AnimatorState* target = FindState(to);
        if (!target) {
            reportOnce("state:" + t.to, "animator on \"" + gameObject().path() +
                                            "\": a transition leads to the unknown state \"" +
                                            t.to + "\"");
            continue;
        }
        // Triggers are lowered only for the transition that is taken, so one raised too early
        // stays up until a transition can use it. This comes before enter(), so the trace shows
        // the trigger drop ahead of the new state.
        for (const AnimatorCondition& c : t.when) {
            const AnimatorParameter* p = findParam(c.parameter);
            if (p && p->type == AnimatorParamType::Trigger) ResetTrigger(c.parameter);
        }
        // Back resumes where the state would have got to, had it played on.
        const float resume = previousTime_ + sinceLeft_;
        // The resume time is taken before this call because enter() resets sinceLeft_ and
        // overwrites previousTime_. Idle left at 0.4 for a flinch of 0.3 seconds resumes at 0.7.
        // The flinch then becomes previous_, so another way back would lead to it.
        enter(*target);
        if (t.back) {
            // enter() has set the clock to 0 and shown the first keys, so progress and tracks are
            // worked out again for the resumed time; otherwise the object would show the state's
            // start for a frame.
            stateTime_ = resume;
            updateNormalized();
            applyTracks();
        }
        return;
    }
}

}  // namespace hf
