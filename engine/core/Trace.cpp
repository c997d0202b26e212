// Writing trace lines.
#include "engine/core/Trace.h"

#include <cmath>

namespace hf {

bool Trace::OpenFile(const std::string& path) {
    file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
}

void Trace::Emit(std::string_view event, const json& fields) {
    if (!enabled()) return;
    // Game time is rounded to microseconds so lines are stable across runs and readable.
    const double t = std::round(time_ * 1e6) / 1e6;
    nlohmann::ordered_json line;
    line["frame"] = frame_;
    line["time"] = t;
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (file_.is_open()) {
        file_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        if (!file_) failed_ = true;
    }
    if (keep_) lines_.push_back(json(line));
    for (auto& [id, observer] : observers_) observer(line);
}

int Trace::AddObserver(Observer observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void Trace::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

bool Trace::Close() {
    if (!file_.is_open()) return !failed_;
    file_.flush();
    if (!file_) failed_ = true;
    file_.close();
    if (file_.fail()) failed_ = true;
    return !failed_;
}

}  // namespace hf
