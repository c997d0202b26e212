// Recording what the input latched, and playing it back.
#include "engine/input/InputReplay.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"

namespace hf {

namespace {

using json = nlohmann::json;

// The axes and named buttons the game reads; keys are recorded whole.
const char* const kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
// A name missing from these two lists is not recorded, so on playback GetAxis gives 0 for it and
// GetButton gives false.
const char* const kButtons[] = {"Jump"};
// Written into the header and compared in FromFile, which refuses any other number.
constexpr int kFormat = 1;

}  // namespace

InputRecorder::InputRecorder(Engine& engine) : engine_(engine) {}

// The trace observer holds `this`, so it has to be gone before the recorder is; the engine's trace
// must still exist here. The result of Close is dropped, so a caller who needs to know about lost
// lines calls Close first.
InputRecorder::~InputRecorder() {
    Close();
}

bool InputRecorder::Open(const std::string& path, const std::string& scene, std::uint64_t seed,
                         std::string& error) {
    path_ = path;
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = "cannot write the replay file \"" + path + "\"";
        return false;
    }
    scene_ = scene;
    seed_ = seed;
    headerWritten_ = false;
    // The timeline's own lines ("input") are kept so that the replay writes them too.
    observer_ = engine_.trace().AddObserver([this](const nlohmann::ordered_json& line) {
        // Observers get lines that KeepOnly filters out of the trace file, so the filter does not
        // thin the recording.
        if (line.value("event", "") == "input") pendingLines_.push_back(line);
    });
    return true;
}

// The screen sizes as the first frame starts: a phone's touch layer knows its screen (and so its
// render sizes) only once the page or window has handed it over.
void InputRecorder::writeHeader() {
    // BeginFrame, Text and Close all come through here, so even a recording without frames starts
    // with the header FromFile requires.
    if (headerWritten_) return;
    headerWritten_ = true;
    json screens = json::array();
    for (const Resolution& r : engine_.input().Resolutions())
        screens.push_back({r.width, r.height, r.refreshRate});
    file_ << json{{"replay", kFormat}, {"scene", scene_}, {"seed", seed_}, {"screens", screens}}
                 .dump()
          << '\n';
}

void InputRecorder::BeginFrame(Engine& engine) {
    if (!file_.is_open()) return;
    const Input& in = engine.input();
    writeHeader();
    // Every frame gets a line with its time, even an idle one: the line's position is what gives
    // the frame its number on playback.
    json frame = {{"dt", engine.time().unscaledDeltaTime}};
    json axes = json::object();
    // Zeros are left out, since playback reads a missing axis as 0. With only Horizontal at 0.5,
    // "axes" is {"Horizontal": 0.5}; with all at rest the field is absent.
    for (const char* a : kAxes)
        if (const float v = in.GetAxis(a); v != 0) axes[a] = v;
    if (!axes.empty()) frame["axes"] = axes;
    json buttons = json::array();
    for (const char* b : kButtons)
        if (in.GetButton(b)) buttons.push_back(b);
    if (!buttons.empty()) frame["buttons"] = buttons;
    json keys = json::array(), down = json::array();
    // Starts at 1 because 0 stands for no key. FromFile refuses names it cannot look up, so
    // KeyName and KeyFromName must agree on each key recorded here.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (in.GetKey(key)) keys.push_back(KeyName(key));
        // Key-downs cannot be worked out from "keys" alone: a key released and pressed again
        // between two frames is held in both, yet goes down anew.
        if (in.GetKeyDown(key)) down.push_back(KeyName(key));
    }
    if (!keys.empty()) frame["keys"] = keys;
    if (!down.empty()) frame["down"] = down;
    json lines = json::array();
    for (nlohmann::ordered_json& line : pendingLines_) {
        // Playback emits these lines again and the trace stamps them afresh. Its write copies the
        // fields after the stamps, so an old "frame" or "time" left in would overwrite the new
        // one.
        for (const char* stamp : {"frame", "time", "event"}) line.erase(stamp);
        lines.push_back(json(line));
    }
    pendingLines_.clear();
    if (!lines.empty()) frame["input"] = lines;
    // Taking the list and leaving an empty one puts each press in a single frame's line.
    if (!pendingWidgets_.empty()) frame["widgets"] = std::exchange(pendingWidgets_, json::array());
    file_ << frame.dump() << '\n';
    if (!file_) failed_ = true;
}

// The press is stored unchecked, but FromFile refuses one without a "widget" string and either a
// true "click" or a numeric "value".
void InputRecorder::WidgetPressed(json press) {
    if (file_.is_open()) pendingWidgets_.push_back(std::move(press));
}

// Presses after the last frame: a line of their own, without a frame time.
std::string InputRecorder::closingLine() const {
    return pendingWidgets_.empty() ? "" : json{{"widgets", pendingWidgets_}}.dump() + '\n';
}

// Reads the file back from disk, hence the flush first. The closing line goes only into the
// returned text: the pending presses stay queued for the next frame's line, so recording can go
// on.
std::string InputRecorder::Text() {
    if (!file_.is_open()) return "";
    writeHeader();
    file_.flush();
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str() + closingLine();
}

bool InputRecorder::Close() {
    if (!file_.is_open()) return !failed_;
    writeHeader();
    file_ << closingLine();
    pendingWidgets_ = json::array();
    engine_.trace().RemoveObserver(observer_);
    file_.close();
    // Writes are buffered, so a full disk may show up only when closing flushes them; the stream
    // is therefore tested after the close.
    return !failed_ && !file_.fail();
}

std::unique_ptr<ReplayInput> ReplayInput::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the replay file";
        return nullptr;
    }
    std::unique_ptr<ReplayInput> replay(new ReplayInput());
    std::string text;
    std::size_t lineNo = 0;
    // Counted from 1, as an editor shows lines; 0 appears only for an empty file.
    auto bad = [&](const std::string& why) {
        error = path + ": line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // Parsing without exceptions turns bad text into a discarded value, which is not an
        // object. A blank line is refused the same way.
        const json line = json::parse(text, nullptr, false);
        if (!line.is_object()) return bad("expected one JSON object per line");
        if (lineNo == 1) {
            if (line.value("replay", 0) != kFormat || !line.contains("scene") ||
                !line["scene"].is_string())
                return bad("not a replay file (its first line names the format and the scene)");
            replay->scene_ = line["scene"];
            // A missing seed becomes 1, while -1 or 1.5 is refused.
            if (line.contains("seed") && !line["seed"].is_number_unsigned())
                return bad("\"seed\": expected a whole number");
            replay->seed_ = line.value("seed", std::uint64_t{1});
            const json screens = line.value("screens", json::array());
            // Entries of another shape are skipped without an error: [1920, 1080, 60] is taken,
            // [1920, 1080] is not.
            for (const json& s : screens)
                if (s.is_array() && s.size() == 3 && s[0].is_number_integer() &&
                    s[1].is_number_integer() && s[2].is_number_integer())
                    replay->resolutions_.push_back(
                        {s[0].get<int>(), s[1].get<int>(), s[2].get<int>()});
            continue;
        }
        const json widgets = line.value("widgets", json::array());
        if (!widgets.is_array()) return bad("\"widgets\" is a list");
        for (const json& w : widgets)
            if (!w.is_object() || !w.contains("widget") || !w["widget"].is_string() ||
                !(w.value("click", false) || (w.contains("value") && w["value"].is_number())))
                return bad("a widget press names its \"widget\" and a \"click\" or a \"value\"");
        // Having "widgets" and nothing else marks the closing line; it adds no frame, so frames()
        // does not count it.
        if (!line.contains("dt") && line.size() == 1 && line.contains("widgets")) {
            replay->tailWidgets_ = widgets;
            continue;
        }
        if (!replay->tailWidgets_.empty()) return bad("a frame after the closing widget presses");
        Frame f;
        f.widgets = widgets;
        if (!line.contains("dt") || !line["dt"].is_number()) return bad("a frame needs its \"dt\"");
        f.dt = line["dt"].get<float>();
        // Read from named copies: items() of a temporary would outlive it.
        const json axes = line.value("axes", json::object());
        const json buttons = line.value("buttons", json::array());
        const json lines = line.value("input", json::array());
        if (!axes.is_object() || !buttons.is_array() || !lines.is_array())
            return bad("\"axes\" is an object, \"buttons\" and \"input\" are lists");
        for (const auto& [name, value] : axes.items()) {
            if (!value.is_number()) return bad("axis \"" + name + "\": expected a number");
            f.axes.emplace_back(name, value.get<float>());
        }
        for (const json& b : buttons) {
            if (!b.is_string()) return bad("expected button names");
            f.buttons.push_back(b);
        }
        for (const char* field : {"keys", "down"}) {
            const json names = line.value(field, json::array());
            if (!names.is_array())
                return bad(std::string("\"") + field + "\" is a list of key names");
            for (const json& k : names) {
                const KeyCode key =
                    k.is_string() ? KeyFromName(k.get<std::string>()) : KeyCode::None;
                // One unknown name fails the whole load, so a key press is not silently lost from
                // the run.
                if (key == KeyCode::None) return bad("unknown key name " + k.dump());
                (std::string(field) == "keys" ? f.keys : f.down).push_back(key);
            }
        }
        for (const json& l : lines) {
            if (!l.is_object()) return bad("an \"input\" line is an object");
            f.lines.push_back(nlohmann::ordered_json(l));
        }
        replay->frames_.push_back(std::move(f));
    }
    if (lineNo == 0) return bad("the file is empty");
    return replay;
}

void ReplayInput::BeginFrame(Engine& engine) {
    const std::uint64_t frame = engine.time().frame;
    // Engine frames count from 1 and the list from 0: with 3 recorded frames, frame 3 reads
    // frames_[2] and frame 4 gets null, after which every query answers as idle. The pointer stays
    // valid only while frames_ is not changed, so nothing may be added after loading.
    now_ = frame >= 1 && frame <= frames_.size() ? &frames_[frame - 1] : nullptr;
    if (!now_ || !engine.trace().enabled()) return;
    for (const nlohmann::ordered_json& line : now_->lines) engine.trace().Emit("input", json(line));
}

float ReplayInput::GetAxis(std::string_view name) const {
    if (!now_) return 0;
    for (const auto& [axis, value] : now_->axes)
        if (axis == name) return value;
    return 0;
}

bool ReplayInput::GetButton(std::string_view name) const {
    return now_ &&
           std::find(now_->buttons.begin(), now_->buttons.end(), name) != now_->buttons.end();
}

bool ReplayInput::GetKey(KeyCode key) const {
    return now_ && std::find(now_->keys.begin(), now_->keys.end(), key) != now_->keys.end();
}

// Answers from the recorded list and does not compare with the frame before.
bool ReplayInput::GetKeyDown(KeyCode key) const {
    return now_ && std::find(now_->down.begin(), now_->down.end(), key) != now_->down.end();
}

// Axis movement alone does not count as a key.
bool ReplayInput::AnyKey() const {
    return now_ && (!now_->keys.empty() || !now_->buttons.empty());
}

}  // namespace hf
