// The trace: JSON lines of what a player or designer could observe, each stamped with the frame
// number and game time, in the order things happened. See docs/trace-format.md.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

class Trace {
public:
    using json = nlohmann::json;

    // Writes lines to `path` (truncating it). Returns false when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Keeps every line in memory as well (tests read them back).
    void KeepInMemory(bool keep) { keep_ = keep; }
    bool enabled() const { return file_.is_open() || keep_ || !observers_.empty(); }

    void setClock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    // `fields` must be an object (or null); "frame", "time" and "event" come first.
    void Emit(std::string_view event, const json& fields = nullptr);

    // Observers see every line as it is emitted (a timeline waiting for an event). While one is
    // installed the trace counts as enabled. An observer must not emit lines itself, and its
    // owner removes it before going away.
    using Observer = std::function<void(const nlohmann::ordered_json& line)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);

    const std::vector<json>& lines() const { return lines_; }
    // Flushes and closes the file. Returns false when any line could not be written (a full
    // disk, a device that refuses writes): a trace that lost lines must not pass for whole.
    bool Close();
    bool failed() const { return failed_; }

private:
    std::ofstream file_;
    bool keep_ = false;
    bool failed_ = false;
    std::vector<json> lines_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
    std::uint64_t frame_ = 0;
    double time_ = 0;
};

}  // namespace hf
