// The trace: JSON lines of what a player or designer could observe, each stamped with the frame
// number and game time, in the order things happened. See docs/trace-format.md.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

class GameObject;

// The fields that name an object in a trace line, added to `fields`: its path and, for a copy
// (docs/trace-format.md), its id as well, so that two wanderers copied from one template can be
// told apart.
nlohmann::json TracedObject(const GameObject& object,
                            nlohmann::json fields = nlohmann::json::object());

class Trace {
public:
    using json = nlohmann::json;

    // Writes lines to `path` (truncating it). Returns false when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Keeps every line in memory as well (tests read them back).
    void KeepInMemory(bool keep) { keep_ = keep; }
    bool enabled() const { return file_.is_open() || keep_ || !observers_.empty(); }
    // Keeps only lines of these events; an empty set keeps every line (the default). Observers
    // still see every line.
    void KeepOnly(std::set<std::string> events) { only_ = std::move(events); }

    // Moving to a new frame settles what held still for the whole frame that just ended.
    void setClock(std::uint64_t frame, double time);
    // `fields` must be an object (or null); "frame", "time" and "event" come first.
    void Emit(std::string_view event, const json& fields = nullptr);
    // A value that may glide frame after frame (a bar easing toward its target, fog blending
    // into the night): a change after a frame without one is written at once; changes in the
    // frames after it are held, and the last of them is written with "settled": true once a
    // whole frame passes without a change. `key` names the value (one per object and field).
    void EmitGliding(const std::string& key, std::string_view event, const json& fields);
    // Writes every held change now (the run ends, a scene replaces the last one).
    void SettleAll();

    // Observers see every line as it is emitted (a timeline waiting for an event). While one is
    // installed the trace counts as enabled. An observer must not emit lines itself, and its
    // owner removes it before going away.
    using Observer = std::function<void(const nlohmann::ordered_json& line)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);

    const std::vector<json>& lines() const { return lines_; }
    // Settles what is held, flushes and closes the file. Returns false when any line could not
    // be written (a full disk, a device that refuses writes): a trace that lost lines must not
    // pass for whole.
    bool Close();
    bool failed() const { return failed_; }

private:
    struct Glide {
        std::uint64_t lastChange = 0;  // the frame of the latest change
        std::string event;
        std::optional<json> held;  // the latest change, not written yet
    };
    void write(std::string_view event, const json& fields, bool settled);
    void settle(Glide& g);

    std::ofstream file_;
    bool keep_ = false;
    bool failed_ = false;
    std::set<std::string> only_;
    std::vector<json> lines_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
    // Ordered by key so settle lines of one frame come in a stable order.
    std::map<std::string, Glide> glides_;
    std::uint64_t frame_ = 0;
    double time_ = 0;
};

}  // namespace hf
