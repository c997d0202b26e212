// Scripted input: reads the timeline, fires its entries at the start of their frame, latches
// held state and key-downs, and resolves call entries against whatever scene is loaded then.
#include "engine/input/ScriptedInput.h"

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneRefs.h"

namespace hf {

namespace {

using json = nlohmann::json;

// Every field an entry of any kind may carry. Read() checks against this list first, so a misspelt
// field is reported as unknown before any check on kinds. A new field has to be added here as well
// as to the reader that uses it.
const std::set<std::string, std::less<>> kEntryKeys = {
    "frame", "time",   "realTime",  "after",  "delay",  "delayFrames", "comment",
    "axis",  "value",  "frames",    "lookAt", "button", "key",         "held",
    "tap",   "target", "component", "call",   "arg",    "activate",    "quit"};
// Fields that say when an entry fires. They are accepted beside every kind of entry and left out
// of the traced copy.
const std::set<std::string, std::less<>> kTriggerKeys = {"frame", "time",  "realTime",
                                                         "after", "delay", "delayFrames"};
constexpr float kMaxLookChange = 10000;
// The axes an entry may name. SetAxis does not check against this list, and GetAxis reads 0 for a
// name that was not set.
const std::set<std::string, std::less<>> kAxes = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};

// Gives the field readers an owner while an entry's values are read.
struct NoOwner final : Component {
    const TypeInfo& typeInfo() const override { return Component::StaticType(); }
};

// One timeline entry, checked in full at load. After loading, only `matched`, `matchFrame`,
// `matchTime` and `fired` change, so the rest can be read at fire time without checking it again.
struct Entry {
    enum class Trigger { Frame, Time, RealTime, After };
    enum class Kind { Axis, LookAt, Button, Key, Call, Quit };

    Trigger trigger = Trigger::Frame;
    // First frame the entry may fire in, for frame triggers. The reader refuses values below 1,
    // since the first frame is number 1.
    std::uint64_t frame = 0;
    // Seconds whose meaning depends on the trigger: a point in game time, a point in unscaled
    // time, or for "after" entries the game-time delay counted from the matching line. The default
    // 0 means no extra delay.
    double time = 0;
    // "after" entries: the fields a trace line must have, and how long after it to wait (game
    // seconds in `time`, or whole frames here when `delayFrames` is set).
    nlohmann::ordered_json after;
    int delayFrames = 0;
    // Set once by Observe when a trace line fits `after`. The two fields below then hold that
    // line's own frame and time stamps, which the delays count from.
    bool matched = false;
    std::uint64_t matchFrame = 0;
    double matchTime = 0;

    Kind kind = Kind::Quit;
    std::string name;  // axis, button, or the object a look turns to
    KeyCode key = KeyCode::None;
    float value = 0;
    int frames = 0;  // 0: the axis holds until changed
    bool held = false;
    bool tap = false;
    json action;  // call entries (activate entries become SetActive calls)
    json traced;  // the entry as the trace shows it
    // Makes an entry fire once. The due() tests are "at or past" tests and stay true in later
    // frames, so without this flag the entry would fire again every frame.
    bool fired = false;
};

// Thrown by EntryReader and caught in FromJson, which turns it into the caller's error string. It
// does not leave this code.
struct LoadFailure {
    std::string message;
};

// Reads one entry; throws LoadFailure naming the entry and the field.
class EntryReader {
public:
    // Keeps references to the source name and the JSON entry rather than copies, so both must
    // outlive the reader. FromJson uses it as a temporary within one expression.
    EntryReader(const std::string& source, std::size_t index, const json& e)
        : source_(source), index_(index), e_(e) {}

    // Checks run from general to specific: shape, unknown fields, trigger, then exactly one kind,
    // whose reader refuses fields that belong to other kinds. The first problem throws, so a
    // returned entry is complete.
    Entry Read() {
        if (!e_.is_object()) fail("", "expected an object");
        for (auto it = e_.begin(); it != e_.end(); ++it)
            if (!kEntryKeys.contains(it.key())) fail(it.key(), "unknown field");
        if (e_.contains("comment") && !e_["comment"].is_string())
            fail("comment", "expected a string");

        Entry out;
        readTrigger(out);

        const char* kinds[] = {"axis", "lookAt", "button", "key", "call", "activate", "quit"};
        const char* kind = nullptr;
        // Finds the one kind field. An entry with both "key" and "call" fails on "call", the later
        // in the list, and the message names "key" as the one already there.
        for (const char* k : kinds) {
            if (!e_.contains(k)) continue;
            if (kind)
                fail(k, std::string("an entry does one thing; it already has \"") + kind + "\"");
            kind = k;
        }
        if (!kind)
            fail("",
                 "nothing to do: expected one of \"axis\", \"lookAt\", \"button\", \"key\", "
                 "\"call\", \"activate\", \"quit\"");
        const std::string k = kind;
        if (k == "axis")
            readAxis(out);
        else if (k == "lookAt")
            readLookAt(out);
        else if (k == "button" || k == "key")
            readPress(out, k);
        else if (k == "call" || k == "activate")
            readCall(out, k);
        else
            readQuit(out);

        // The traced copy holds the entry's index and what it does. Trigger fields must stay out:
        // Trace::write copies fields over the line, so a "frame" or "time" here would replace the
        // line's own stamp. Entry 2 as {"frame": 5, "key": "E", "tap": true} is traced as
        // {"entry": 2, "key": "E", "tap": true}.
        out.traced = json{{"entry", index_}};
        for (auto it = e_.begin(); it != e_.end(); ++it)
            if (!kTriggerKeys.contains(it.key()) && it.key() != "comment")
                out.traced[it.key()] = it.value();
        return out;
    }

private:
    // Builds messages such as `run.json: entry 3, field "frame": frames count from 1`. Entries are
    // counted from 0, as in the trace and in fire-time errors. An empty `field` blames the entry
    // as a whole.
    [[noreturn]] void fail(const std::string& field, const std::string& message) const {
        std::string m = source_ + ": entry " + std::to_string(index_);
        if (!field.empty()) m += ", field \"" + field + "\"";
        throw LoadFailure{m + ": " + message};
    }

    // Only the fields named in `allowed` (plus the trigger and comment) may appear.
    void onlyFields(const std::string& kind, std::initializer_list<const char*> allowed) const {
        for (auto it = e_.begin(); it != e_.end(); ++it) {
            if (kTriggerKeys.contains(it.key()) || it.key() == "comment") continue;
            bool ok = false;
            for (const char* a : allowed) ok = ok || it.key() == a;
            if (!ok) fail(it.key(), "not used by a \"" + kind + "\" entry");
        }
    }

    // Reads one field through the same codecs the engine uses for typed fields, with no scene and
    // a dummy owner to satisfy the context. The field must be present: indexing a const JSON
    // object with a missing key is undefined, so callers check contains() first or know the field
    // from the entry's kind.
    template <class V>
    V read(const char* field) {
        SceneRefs none(nullptr);
        NoOwner owner;
        FieldContext ctx{none, owner, field};
        V v{};
        if (auto err = Codec<V>::read(e_[field], ctx, v)) fail(field, *err);
        return v;
    }

    std::string readName(const char* field) {
        std::string s = read<std::string>(field);
        if (s.empty()) fail(field, "expected a non-empty name");
        return s;
    }

    // Requires exactly one trigger. The delay fields are refused for all but "after" entries,
    // because the other triggers already name an absolute moment.
    void readTrigger(Entry& out) {
        const char* seen = nullptr;
        for (const char* t : {"frame", "time", "realTime", "after"}) {
            if (!e_.contains(t)) continue;
            if (seen)
                fail(t, std::string("an entry has one of \"frame\", \"time\", \"realTime\", "
                                    "\"after\"; it already has \"") +
                            seen + "\"");
            seen = t;
        }
        if (!seen) fail("", "needs \"frame\", \"time\", \"realTime\" or \"after\"");
        const std::string t = seen;
        for (const char* d : {"delay", "delayFrames"})
            if (e_.contains(d) && t != "after") fail(d, "only an \"after\" entry waits");
        if (t == "after") {
            readAfter(out);
            return;
        }
        if (t == "frame") {
            // Read as a signed int so that a negative number is caught by the range check below
            // instead of wrapping to a huge unsigned frame.
            const int f = read<int>("frame");
            if (f < 1) fail("frame", "frames count from 1");
            out.trigger = Entry::Trigger::Frame;
            out.frame = static_cast<std::uint64_t>(f);
            return;
        }
        const json& v = e_[seen];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
            fail(seen, "expected a number of seconds, 0 or more");
        out.trigger = t == "time" ? Entry::Trigger::Time : Entry::Trigger::RealTime;
        out.time = v.get<double>();
    }

    // Accepts a pattern with a non-empty "event" and plain values only, which matches() then
    // compares field by field. With neither delay given, `time` stays 0 and the entry acts in the
    // frame after the matching line.
    void readAfter(Entry& out) {
        const json& a = e_["after"];
        if (!a.is_object() || !a.contains("event") || !a["event"].is_string() ||
            a["event"].get<std::string>().empty())
            fail("after", "expected the fields of a trace line, its \"event\" among them");
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!it.value().is_primitive() || it.value().is_null())
                fail("after", "field \"" + it.key() + "\": expected a string, number or bool");
        out.trigger = Entry::Trigger::After;
        out.after = nlohmann::ordered_json(a);
        if (e_.contains("delay") && e_.contains("delayFrames"))
            fail("delayFrames", "an entry waits \"delay\" seconds or \"delayFrames\", not both");
        if (e_.contains("delay")) {
            const json& v = e_["delay"];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
                fail("delay", "expected a number of seconds, 0 or more");
            out.time = v.get<double>();
        }
        if (e_.contains("delayFrames")) {
            out.delayFrames = read<int>("delayFrames");
            if (out.delayFrames < 1) fail("delayFrames", "expected 1 or more frames");
        }
    }

    void readLookAt(Entry& out) {
        onlyFields("lookAt", {"lookAt", "frames"});
        out.kind = Entry::Kind::LookAt;
        out.name = readName("lookAt");
        // A look without "frames" makes the whole turn in one frame. Steer divides by the frames
        // left, so this must not be 0.
        out.frames = 1;
        if (e_.contains("frames")) {
            out.frames = read<int>("frames");
            if (out.frames < 1) fail("frames", "expected 1 or more frames");
        }
    }

    // Without "frames" the axis keeps its value until something else sets it. With "frames": 3 an
    // entry fired in frame 10 holds through frames 10, 11 and 12, and the axis is back at 0 in
    // frame 13.
    void readAxis(Entry& out) {
        onlyFields("axis", {"axis", "value", "frames"});
        out.kind = Entry::Kind::Axis;
        out.name = read<std::string>("axis");
        if (!kAxes.contains(out.name))
            fail("axis", "unknown axis \"" + out.name +
                             "\"; the axes are \"Horizontal\", \"Vertical\", \"Mouse X\", "
                             "\"Mouse Y\"");
        if (!e_.contains("value")) fail("value", "missing (an axis entry needs one)");
        out.value = read<float>("value");
        if ((out.name == "Horizontal" || out.name == "Vertical") && std::abs(out.value) > 1)
            fail("value", "\"" + out.name + "\" runs from -1 to 1");
        // A look change is degrees of turn per frame before the look speed: a few thousand
        // already spin the view many times over, and larger ones overflow the angles.
        if (std::abs(out.value) > kMaxLookChange)
            fail("value", "\"" + out.name + "\" changes by at most " +
                              std::to_string(static_cast<int>(kMaxLookChange)) + " a frame");
        if (e_.contains("frames")) {
            out.frames = read<int>("frames");
            if (out.frames < 1) fail("frames", "expected 1 or more frames");
        }
    }

    void readPress(Entry& out, const std::string& kind) {
        onlyFields(kind, {kind.c_str(), "held", "tap"});
        if (kind == "button") {
            out.kind = Entry::Kind::Button;
            out.name = readName("button");
        } else {
            out.kind = Entry::Kind::Key;
            const std::string name = read<std::string>("key");
            out.key = KeyFromName(name);
            if (out.key == KeyCode::None)
                fail("key",
                     "unknown key name \"" + name +
                         "\" (keys are named as in "
                         "docs/input-format.md: \"E\", \"Space\", \"LeftShift\", \"Mouse0\")");
        }
        const bool hasHeld = e_.contains("held"), hasTap = e_.contains("tap");
        // The two flags are equal both when neither field is given and when both are, so one test
        // refuses either case.
        if (hasHeld == hasTap) fail("", "a " + kind + " entry needs one of \"held\" and \"tap\"");
        if (hasHeld) {
            out.held = read<bool>("held");
        } else {
            if (!read<bool>("tap")) fail("tap", "only \"tap\": true means anything; use \"held\"");
            // A tap is a press that also schedules its own release: Apply sets the key or button
            // now and lets it go in the next frame.
            out.held = true;
            out.tap = true;
        }
    }

    void readCall(Entry& out, const std::string& kind) {
        out.kind = Entry::Kind::Call;
        if (!e_.contains("target")) fail("target", "missing (a \"" + kind + "\" entry needs one)");
        const std::string target = readName("target");
        if (kind == "activate") {
            onlyFields(kind, {"target", "activate"});
            out.action = {
                {"target", target}, {"call", "SetActive"}, {"arg", read<bool>("activate")}};
            return;
        }
        onlyFields(kind, {"target", "component", "call", "arg"});
        const std::string call = readName("call");
        out.action = {{"target", target}, {"call", call}};
        if (e_.contains("arg")) out.action["arg"] = e_["arg"];
        // The names that do not depend on the scene are checked now; the target at fire time.
        ArgKind argKind = ArgKind::None;
        FieldLimits limits;
        if (e_.contains("component")) {
            const std::string type = readName("component");
            const TypeInfo* t = Registry::Get().Find(type);
            if (!t) fail("component", "unknown component type \"" + type + "\"");
            const OpInfo* op = t->FindOp(call);
            if (!op) fail("call", "component " + type + " has no operation \"" + call + "\"");
            out.action["component"] = type;
            argKind = op->arg;
            limits = op->limits;
        } else {
            const ObjectOp* op = FindObjectOp(call);
            if (!op)
                fail("call", "objects have no operation \"" + call +
                                 "\" (name the \"component\" whose operation it is)");
            argKind = static_cast<ArgKind>(op->argKind);
        }
        if (argKind == ArgKind::Object || argKind == ArgKind::Component) return;
        SceneRefs none(nullptr);
        HookArg arg;
        std::string err;
        if (!none.ResolveArg(out.action.contains("arg") ? out.action["arg"] : json(), argKind,
                             nullptr, arg, err, limits))
            fail("arg", err.rfind("arg: ", 0) == 0 ? err.substr(5) : err);
    }

    void readQuit(Entry& out) {
        onlyFields("quit", {"quit"});
        if (!read<bool>("quit")) fail("quit", "only \"quit\": true means anything");
        out.kind = Entry::Kind::Quit;
    }

    const std::string& source_;
    std::size_t index_;
    const json& e_;
};

constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);

// Turns a key into an array index. Values at or below 0 or past the end give 0, which GetKey,
// GetKeyDown and SetKey take as "no such key", so a bad code cannot index outside the arrays.
std::size_t keyIndex(KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < static_cast<int>(kKeyCount) ? static_cast<std::size_t>(i) : 0;
}

// True when the line has every wanted field with an equal value; extra fields in the line do not
// matter. JSON numbers compare by value, so a wanted 1 also matches 1.0.
bool matches(const nlohmann::ordered_json& wanted, const nlohmann::ordered_json& line) {
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        auto have = line.find(it.key());
        if (have == line.end() || *have != it.value()) return false;
    }
    return true;
}

// Brings an angle into -180 up to but not including 180, so a turn takes the short way round: 190
// becomes -170. fmod keeps the sign of its input, so -190 gives -10 first, is lifted to 350, and
// ends as 170.
float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360;
    return degrees - 180;
}

// Where the player looks from and toward: the camera that draws the screen (the first active
// camera tagged "MainCamera", else the first active camera), else the object tagged "Player".
// The camera type is known by its name, since input sits beside the render module, not above it.
bool isCamera(const TypeInfo& type) {
    // Walks up the base types, so a type derived from the camera type counts as a camera too.
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->name == "Camera") return true;
    return false;
}

// A "MainCamera" ends the search at once, while the first other camera is only remembered in case
// none follows. Returns null when there is neither a camera nor a player, which Steer reports.
const GameObject* findView(const Scene& scene) {
    const GameObject* first = nullptr;
    for (const Component* c : scene.components()) {
        if (!c->alive() || !c->activeAndEnabled() || !isCamera(c->typeInfo())) continue;
        if (c->gameObject().tag == "MainCamera") return &c->gameObject();
        if (!first) first = &c->gameObject();
    }
    return first ? first : scene.FindWithTag("Player");
}

// Yaw (a positive turn faces +x) and pitch (positive looks down), in degrees.
void yawPitch(Vec3 direction, float& yaw, float& pitch) {
    // A zero direction, with the target exactly at the view, gives yaw and pitch 0 instead of a
    // division by zero. The clamp keeps rounding from pushing the ratio past 1, where asin would
    // return NaN.
    const float length = glm::length(direction);
    yaw = glm::degrees(std::atan2(direction.x, direction.z));
    pitch =
        length > 0 ? glm::degrees(std::asin(std::clamp(-direction.y / length, -1.0f, 1.0f))) : 0.0f;
}

}  // namespace

struct ScriptedInput::Impl {
    std::string source;
    std::vector<Entry> entries;
    // Every entry before this index has fired, so BeginFrame starts its scan here. Entries need
    // not be in time order: one late entry near the top holds the index back, and `fired` skips
    // those behind it.
    std::size_t firstUnfired = 0;

    // What the next frame will latch (entries and the direct setters write here).
    std::array<bool, kKeyCount> nextKeys{};
    std::map<std::string, bool, std::less<>> nextButtons;
    std::map<std::string, float, std::less<>> nextAxes;
    // Frame at which a tap lets go or a limited axis returns to 0; 0 when none is due.
    std::array<std::uint64_t, kKeyCount> keyRelease{};
    // Since the last latch: a key let go by a "held": false (or SetKey), and a key pressed anew,
    // so a key down in the last frame that was let go and pressed again goes down again. A
    // tap's own release at the next frame is not a letting go: a "held": true then keeps the
    // tap's press down.
    std::array<bool, kKeyCount> keyLetGo{};
    std::array<bool, kKeyCount> keyPressedAnew{};
    std::map<std::string, std::uint64_t, std::less<>> buttonRelease;
    std::map<std::string, std::uint64_t, std::less<>> axisReset;

    // A running look: the object it turns to and the frames it has left, this one included.
    struct Look {
        std::size_t entry = 0;
        std::string target;
        int framesLeft = 0;
        bool steered = false;  // the last frame sent a look change whose effect can be measured
        float yaw = 0, pitch = 0;
        float sentX = 0, sentY = 0;
        bool asked = false;   // some frame sent a look change
        bool turned = false;  // some frame's change moved the view
    };
    std::optional<Look> look;
    // A look whose last frame has run: the next frame tells whether that frame turned the view.
    std::optional<Look> ending;
    // Looks that asked for a turn and never moved the view, by entry: the player was frozen.
    std::vector<std::pair<std::size_t, std::string>> swallowed;
    // How many degrees the view turns per unit of "Mouse X" and "Mouse Y": the controller's look
    // speed, which the input cannot read. Measured from each frame a look turned the view; a
    // positive "Mouse Y" looks up.
    float gainX = 1, gainY = -1;

    // "after" entries not yet matched, and the trace observer that matches them.
    std::vector<std::size_t> waiting;
    // The trace being watched, or null when no observer is installed. `observer` means something
    // only while this is set.
    Trace* observed = nullptr;
    int observer = 0;

    // This frame's latched state.
    std::array<bool, kKeyCount> keys{};
    std::array<bool, kKeyCount> keysDown{};
    std::map<std::string, bool, std::less<>> buttons;
    std::map<std::string, float, std::less<>> axes;

    bool due(const Entry& e, const Engine& engine) const {
        const Time& t = engine.time();
        switch (e.trigger) {
            case Entry::Trigger::Frame:
                return t.frame >= e.frame;
            // The slack makes up for summed frame times that land just short: sixty steps of 1/60
            // s can add up to a hair under 1, and an entry at time 1 still fires on that frame.
            case Entry::Trigger::Time:
                return t.time + kClockSlack >= e.time;
            case Entry::Trigger::RealTime:
                return t.unscaledTime + kClockSlack >= e.time;
            case Entry::Trigger::After:
                // The line came during a frame whose input was already latched: the earliest
                // an entry can act on it is the next frame.
                if (!e.matched || t.frame <= e.matchFrame) return false;
                // A line matched in frame 10 with "delayFrames": 3 lets the entry fire in frame
                // 13.
                if (e.delayFrames > 0) return t.frame >= e.matchFrame + e.delayFrames;
                // Trace lines carry time rounded to microseconds, so `matchTime` can be up to half
                // a microsecond late. The slack covers that as well.
                return t.time + kClockSlack >= e.matchTime + e.time;
        }
        return false;
    }

    // Called for each trace line while installed. One line may match several waiting entries, and
    // each leaves the list at its first match, so later lines cannot move its start. It changes
    // entries but does not fire them; BeginFrame does that.
    void Observe(const nlohmann::ordered_json& line) {
        for (auto it = waiting.begin(); it != waiting.end();) {
            Entry& e = entries[*it];
            if (!matches(e.after, line)) {
                ++it;
                continue;
            }
            e.matched = true;
            e.matchFrame = line["frame"].get<std::uint64_t>();
            e.matchTime = line["time"].get<double>();
            it = waiting.erase(it);
        }
    }

    // Watches the trace only while an entry waits for a line, so a run without such entries
    // builds no trace lines it does not write.
    void Watch(Engine& engine) {
        // Called from BeginFrame, not from Observe, because removing the observer while
        // Trace::write loops over its observers would change the list under that loop. After the
        // last match the observer stays until the next frame begins.
        if (!waiting.empty() && !observed) {
            observed = &engine.trace();
            observer = observed->AddObserver(
                [this](const nlohmann::ordered_json& line) { Observe(line); });
        } else if (waiting.empty() && observed) {
            Unwatch();
        }
    }
    void Unwatch() {
        if (!observed) return;
        observed->RemoveObserver(observer);
        observed = nullptr;
    }

    void StopLook(std::uint64_t frame) {
        if (!look) return;
        ending = std::move(look);
        look.reset();
        // The last change holds through its frame and returns to 0 in the next.
        for (const char* axis : {"Mouse X", "Mouse Y"}) axisReset[axis] = frame + 1;
    }

    // Sets this frame's look change so that the view points at the target once the look's
    // frames are over: what is left of the turn, spread over the frames left.
    void Steer(Engine& engine, std::uint64_t frame) {
        Look& l = *look;
        const Scene* scene = engine.scene();
        const GameObject* view = scene ? findView(*scene) : nullptr;
        std::string error;
        GameObject* target = nullptr;
        if (scene) {
            SceneRefs refs(const_cast<Scene*>(scene));
            target = refs.FindPath(l.target, error);
        } else {
            error = "no scene is loaded";
        }
        if (!view && error.empty())
            error = "the scene has no camera and no object tagged \"Player\"";
        if (!view || !target) {
            Log::Error(source + ": entry " + std::to_string(l.entry) + ": cannot look at \"" +
                       l.target + "\": " + error);
            nextAxes["Mouse X"] = nextAxes["Mouse Y"] = 0;
            look.reset();
            return;
        }
        const Transform& v = view->transform();
        float yaw, pitch, wantYaw, wantPitch;
        yawPitch(v.forward(), yaw, pitch);
        yawPitch(target->transform().position() - v.position(), wantYaw, wantPitch);
        if (l.steered) {
            measure(gainX, wrap180(yaw - l.yaw), l.sentX);
            measure(gainY, pitch - l.pitch, l.sentY);
            l.turned = l.turned || viewTurned(l, yaw, pitch);
        }
        const float k = static_cast<float>(l.framesLeft);
        const float x =
            std::clamp(wrap180(wantYaw - yaw) / k / gainX, -kMaxLookChange, kMaxLookChange);
        const float y =
            std::clamp((wantPitch - pitch) / k / gainY, -kMaxLookChange, kMaxLookChange);
        nextAxes["Mouse X"] = x;
        nextAxes["Mouse Y"] = y;
        l.asked = l.asked || std::abs(x) >= kNoTurn || std::abs(y) >= kNoTurn;
        axisReset.erase("Mouse X");
        axisReset.erase("Mouse Y");
        l.yaw = yaw;
        l.pitch = pitch;
        l.sentX = x;
        l.sentY = y;
        l.steered = true;
        if (--l.framesLeft == 0) StopLook(frame);
    }

    static constexpr float kNoTurn = 1e-3f;  // degrees, or a look change, too small to tell

    static bool viewTurned(const Look& l, float yaw, float pitch) {
        return std::abs(wrap180(yaw - l.yaw)) >= kNoTurn || std::abs(pitch - l.pitch) >= kNoTurn;
    }

    // Settles a look that has ended: whether its last frame turned the view is seen now, one
    // frame later. A view that is gone by then tells nothing, and the look is not reported.
    void SettleEndedLook(const Engine& engine) {
        if (!ending) return;
        Look l = std::move(*ending);
        ending.reset();
        if (!l.asked || l.turned) return;
        const Scene* scene = engine.scene();
        const GameObject* view = scene ? findView(*scene) : nullptr;
        if (!view) return;
        float yaw, pitch;
        yawPitch(view->transform().forward(), yaw, pitch);
        if (!viewTurned(l, yaw, pitch)) swallowed.emplace_back(l.entry, l.target);
    }

    // A frame that sent `sent` and turned the view by `turned` tells the look speed, unless the
    // turn was too small to tell or went the other way (a clamped pitch, a frozen player, a
    // camera shake).
    static void measure(float& gain, float turned, float sent) {
        if (std::abs(sent) < 1e-3f || std::abs(turned) < 1e-3f) return;
        const float g = turned / sent;
        if ((g > 0) != (gain > 0)) return;
        // The limits keep one odd frame from giving an extreme speed, and keep the gain away from
        // 0, which Steer divides by. The gains outlive a look, so the next one starts from what
        // was learned.
        gain = std::copysign(std::clamp(std::abs(g), 0.05f, 20.0f), gain);
    }

    void setKey(std::size_t i, bool held, bool newPress) {
        if (held && (newPress || keyLetGo[i])) keyPressedAnew[i] = true;
        if (!held && nextKeys[i]) keyLetGo[i] = true;
        nextKeys[i] = held;
    }

    // Runs before the frame's entries fire, so an entry due in the same frame wins over a release.
    // A key tapped in frame 5 and set to held in frame 6 is let go and pressed again before the
    // latch, and stays down.
    void releaseDue(std::uint64_t frame) {
        for (std::size_t i = 0; i < kKeyCount; ++i)
            if (keyRelease[i] && keyRelease[i] <= frame) {
                keyRelease[i] = 0;
                nextKeys[i] = false;
            }
        for (auto it = buttonRelease.begin(); it != buttonRelease.end();) {
            if (it->second > frame) {
                ++it;
                continue;
            }
            nextButtons[it->first] = false;
            it = buttonRelease.erase(it);
        }
        for (auto it = axisReset.begin(); it != axisReset.end();) {
            if (it->second > frame) {
                ++it;
                continue;
            }
            nextAxes[it->first] = 0;
            it = axisReset.erase(it);
        }
    }

    // Input entries change what this frame latches; the rest wait for `Act`.
    void Apply(const Entry& e, std::uint64_t frame) {
        switch (e.kind) {
            case Entry::Kind::Axis:
                // Turning by hand ends a look.
                if (e.name == "Mouse X" || e.name == "Mouse Y") StopLook(frame);
                nextAxes[e.name] = e.value;
                if (e.frames > 0)
                    axisReset[e.name] = frame + static_cast<std::uint64_t>(e.frames);
                else
                    axisReset.erase(e.name);
                break;
            case Entry::Kind::LookAt:
                // A look cut short by the next one is judged on the frames it had.
                if (look && look->asked && !look->turned && look->steered &&
                    look->framesLeft + 1 < entries[look->entry].frames)
                    swallowed.emplace_back(look->entry, look->target);
                look = Look{static_cast<std::size_t>(&e - entries.data()), e.name, e.frames};
                break;
            case Entry::Kind::Button:
                nextButtons[e.name] = e.held;
                if (e.tap)
                    buttonRelease[e.name] = frame + 1;
                else
                    buttonRelease.erase(e.name);
                break;
            case Entry::Kind::Key:
                // A tap is a press of its own, even of a key held until now.
                setKey(keyIndex(e.key), e.held, e.tap);
                keyRelease[keyIndex(e.key)] = e.tap ? frame + 1 : 0;
                break;
            case Entry::Kind::Call:
            case Entry::Kind::Quit:
                break;
        }
    }

    // Carries out a call or quit entry. The trace line is written before the call, so it precedes
    // whatever the call itself causes to be traced, and it appears even when the call cannot be
    // resolved.
    void Act(const Entry& e, std::size_t index, Engine& engine) {
        if (engine.trace().enabled()) engine.trace().Emit("input", e.traced);
        if (e.kind == Entry::Kind::Quit) {
            engine.Quit();
            return;
        }
        SceneRefs refs(engine.scene());
        HookAction action;
        std::string error;
        // The target is looked up now, in the scene loaded at this moment. A failure is logged and
        // the run goes on; the entry is already marked as fired and is not tried again.
        if (!refs.ResolveAction(e.action, action, error)) {
            Log::Error(source + ": entry " + std::to_string(index) + ": cannot call \"" +
                       e.action["call"].get<std::string>() + "\" on \"" +
                       e.action["target"].get<std::string>() + "\": " + error);
            return;
        }
        action.Invoke();
    }
};

ScriptedInput::ScriptedInput() : impl_(std::make_unique<Impl>()) {}
// The observer holds a pointer to the Impl, so it must be removed before the Impl is freed. If one
// is still installed, the trace has to be alive at this point.
ScriptedInput::~ScriptedInput() {
    impl_->Unwatch();
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromFile(const std::string& path,
                                                       std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the input file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return FromText(ss.str(), path, error);
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromText(const std::string& text,
                                                       const std::string& sourceName,
                                                       std::string& error) {
    json doc;
    if (!ParseJsonText(text, sourceName, doc, error)) return nullptr;
    return FromJson(doc, sourceName, error);
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromJson(const json& doc,
                                                       const std::string& sourceName,
                                                       std::string& error) {
    if (!doc.is_object() || !doc.contains("events")) {
        error = sourceName + ": the file must hold one object with an \"events\" list";
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "events" && it.key() != "comment") {
            error = sourceName + ": unknown top-level key \"" + it.key() + "\"";
            return nullptr;
        }
    // Refused as an entry's own comment is: a number there is a slip, not a note.
    if (doc.contains("comment") && !doc["comment"].is_string()) {
        error = sourceName + ": field \"comment\": expected a string";
        return nullptr;
    }
    const json& events = doc["events"];
    if (!events.is_array()) {
        error = sourceName + ": \"events\" must be a list";
        return nullptr;
    }
    std::unique_ptr<ScriptedInput> input(new ScriptedInput());
    input->impl_->source = sourceName;
    try {
        for (std::size_t i = 0; i < events.size(); ++i)
            input->impl_->entries.push_back(EntryReader(sourceName, i, events[i]).Read());
        for (std::size_t i = 0; i < input->impl_->entries.size(); ++i)
            if (input->impl_->entries[i].trigger == Entry::Trigger::After)
                input->impl_->waiting.push_back(i);
    } catch (const LoadFailure& f) {
        error = f.message;
        return nullptr;
    }
    return input;
}

void ScriptedInput::BeginFrame(Engine& engine) {
    Impl& m = *impl_;
    const std::uint64_t frame = engine.time().frame;
    m.SettleEndedLook(engine);
    m.releaseDue(frame);
    m.Watch(engine);

    std::vector<std::size_t> actions;
    for (std::size_t i = m.firstUnfired; i < m.entries.size(); ++i) {
        Entry& e = m.entries[i];
        if (e.fired || !m.due(e, engine)) continue;
        e.fired = true;
        if (e.kind == Entry::Kind::Call || e.kind == Entry::Kind::Quit) {
            actions.push_back(i);
            continue;
        }
        if (engine.trace().enabled()) engine.trace().Emit("input", e.traced);
        m.Apply(e, frame);
    }
    while (m.firstUnfired < m.entries.size() && m.entries[m.firstUnfired].fired) ++m.firstUnfired;
    if (m.look) m.Steer(engine, frame);

    for (std::size_t i = 0; i < kKeyCount; ++i)
        m.keysDown[i] = m.nextKeys[i] && (!m.keys[i] || m.keyPressedAnew[i]);
    m.keyLetGo = {};
    m.keyPressedAnew = {};
    m.keys = m.nextKeys;
    m.buttons = m.nextButtons;
    m.axes = m.nextAxes;

    // Calls run after the latch, so whatever they wake sees this frame's input.
    for (std::size_t i : actions) m.Act(m.entries[i], i, engine);
}

// Reads this frame's latched value, with 0 for an axis nothing has set. The map's transparent
// comparison finds a string_view without building a string.
float ScriptedInput::GetAxis(std::string_view name) const {
    auto it = impl_->axes.find(name);
    return it == impl_->axes.end() ? 0.0f : it->second;
}

bool ScriptedInput::GetButton(std::string_view name) const {
    auto it = impl_->buttons.find(name);
    return it != impl_->buttons.end() && it->second;
}

bool ScriptedInput::GetKey(KeyCode key) const {
    const std::size_t i = keyIndex(key);
    return i && impl_->keys[i];
}

bool ScriptedInput::GetKeyDown(KeyCode key) const {
    const std::size_t i = keyIndex(key);
    return i && impl_->keysDown[i];
}

// Counts held keys and buttons, not key-downs, and ignores axes.
bool ScriptedInput::AnyKey() const {
    for (bool k : impl_->keys)
        if (k) return true;
    for (auto& [name, held] : impl_->buttons)
        if (held) return true;
    return false;
}

// Takes effect at the next BeginFrame and then holds. Erasing the pending reset keeps an earlier
// limited axis entry from zeroing the new value. An entry that fires in that frame can still
// replace it.
void ScriptedInput::SetAxis(const std::string& name, float value) {
    impl_->nextAxes[name] = value;
    impl_->axisReset.erase(name);
}

void ScriptedInput::SetButton(const std::string& name, bool held) {
    impl_->nextButtons[name] = held;
    impl_->buttonRelease.erase(name);
}

void ScriptedInput::SetKey(KeyCode key, bool held) {
    const std::size_t i = keyIndex(key);
    if (!i) return;
    impl_->setKey(i, held, false);
    impl_->keyRelease[i] = 0;
}

std::vector<std::string> ScriptedInput::NeverFiring(const TraceVocabulary& vocabulary) const {
    const std::vector<Entry>& entries = impl_->entries;
    const std::string& source = impl_->source;
    std::vector<std::string> lines;
    auto say = [&](std::size_t i, const std::string& message) {
        lines.push_back(source + ": entry " + std::to_string(i) + ", field \"after\": " + message);
    };
    // The entry whose "input" line an entry waits on, when it names one.
    auto waitsOnEntry = [&](const Entry& e) -> std::optional<double> {
        if (e.trigger != Entry::Trigger::After || e.after.value("event", "") != "input")
            return std::nullopt;
        auto it = e.after.find("entry");
        if (it == e.after.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.trigger != Entry::Trigger::After) continue;
        const std::string event = e.after.value("event", "");
        if (!vocabulary.events.empty() && !vocabulary.events.contains(event)) {
            say(i, "waits for a \"" + event +
                       "\" line, and the trace has no such event (docs/trace-format.md): it "
                       "never fires");
            continue;
        }
        if (auto fields = vocabulary.values.find(event); fields != vocabulary.values.end()) {
            bool impossible = false;
            for (const auto& [field, values] : fields->second) {
                auto have = e.after.find(field);
                if (have == e.after.end()) continue;
                if (have->is_string() && values.contains(have->get<std::string>())) continue;
                std::string listed;
                for (const std::string& v : values)
                    listed += (listed.empty() ? "\"" : ", \"") + v + "\"";
                say(i, "waits for a \"" + event + "\" line with " + field + " " + have->dump() +
                           ", which never comes (it is one of " + listed + "): it never fires");
                impossible = true;
                break;
            }
            if (impossible) continue;
        }
        // Follow the chain of "input" waits: one that comes back to this entry, or that ends on
        // an entry that does not exist, never starts.
        std::optional<double> next = waitsOnEntry(e);
        std::set<std::size_t> seen{i};
        std::vector<std::size_t> chain{i};
        while (next) {
            const double n = *next;
            if (n < 0 || n != std::floor(n) || n >= static_cast<double>(entries.size())) {
                // Reported at the entry that names it; those waiting on that one wait in vain
                // too, but for the reason given there.
                if (chain.size() == 1)
                    say(i, "waits for the \"input\" line of entry " + e.after["entry"].dump() +
                               ", and the file has entries 0 to " +
                               std::to_string(entries.size() - 1) + ": it never fires");
                break;
            }
            const auto j = static_cast<std::size_t>(n);
            if (j == i) {
                std::string loop;
                for (std::size_t k = 1; k < chain.size(); ++k)
                    loop += (k == 1 ? " (through entry " : ", ") + std::to_string(chain[k]);
                if (!loop.empty()) loop += ")";
                say(i, "waits for its own \"input\" line" + loop +
                           ", which it writes only when it fires: it never fires");
                break;
            }
            // A loop that does not pass through this entry is reported at an entry on it.
            if (!seen.insert(j).second) break;
            chain.push_back(j);
            next = waitsOnEntry(entries[j]);
        }
    }
    return lines;
}

std::vector<std::string> ScriptedInput::SwallowedLooks() const {
    std::vector<std::string> lines;
    for (const auto& [entry, target] : impl_->swallowed)
        lines.push_back(impl_->source + ": entry " + std::to_string(entry) +
                        ", field \"lookAt\": the look at \"" + target +
                        "\" never turned the view: the player was frozen (a menu, a cutscene, "
                        "the tape menu) for all its frames");
    return lines;
}

}  // namespace hf
