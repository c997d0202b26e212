// The trace: JSON lines of what a player or designer could observe, each stamped with the frame
// number and game time, in the order things happened. See docs/trace-format.md.
#pragma once

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

class Trace {
public:
    using json = nlohmann::json;

    // Writes lines to `path` (truncating it). Returns false when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Keeps every line in memory as well (tests read them back).
    void KeepInMemory(bool keep) { keep_ = keep; }
    bool enabled() const { return file_.is_open() || keep_; }

    void setClock(std::uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    // `fields` must be an object (or null); "frame", "time" and "event" come first.
    void Emit(std::string_view event, const json& fields = nullptr);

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
    std::uint64_t frame_ = 0;
    double time_ = 0;
};

}  // namespace hf
