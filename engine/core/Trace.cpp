// Writing trace lines.
#include "engine/core/Trace.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace hf {

nlohmann::json TracedObject(const GameObject& object, nlohmann::json fields) {
    fields["object"] = object.path();
    if (object.isCopy()) fields["id"] = object.id();
    return fields;
}

bool Trace::OpenFile(const std::string& path) {
    file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
}

void Trace::setClock(std::uint64_t frame, double time) {
    // Settle lines carry the frame that held still, so they come after that frame's own lines
    // and before anything of the next one.
    for (auto it = glides_.begin(); it != glides_.end();) {
        if (it->second.lastChange < frame_) {
            settle(it->second);
            it = glides_.erase(it);
        } else {
            ++it;
        }
    }
    frame_ = frame;
    time_ = time;
}

void Trace::Emit(std::string_view event, const json& fields) {
    if (!enabled()) return;
    // A new scene's objects reuse the old scene's ids: nothing held may carry over into it.
    if (event == "scene_loaded") SettleAll();
    write(event, fields, false);
}

void Trace::EmitGliding(const std::string& key, std::string_view event, const json& fields) {
    if (!enabled()) return;
    auto it = glides_.find(key);
    // Still gliding: it changed in the frame before, or already holds a change in this one.
    if (it != glides_.end() && (it->second.lastChange + 1 == frame_ ||
                                (it->second.lastChange == frame_ && it->second.held))) {
        it->second.lastChange = frame_;
        it->second.held = fields;
        return;
    }
    write(event, fields, false);
    glides_[key] = Glide{frame_, std::string(event), std::nullopt};
}

void Trace::SettleAll() {
    for (auto& [key, g] : glides_) settle(g);
    glides_.clear();
}

void Trace::settle(Glide& g) {
    if (!g.held) return;
    write(g.event, *g.held, true);
    g.held.reset();
}

void Trace::write(std::string_view event, const json& fields, bool settled) {
    const bool kept = only_.empty() || only_.count(std::string(event));
    if (!kept && observers_.empty()) return;
    // Game time is rounded to microseconds so lines are stable across runs and readable.
    const double t = std::round(time_ * 1e6) / 1e6;
    nlohmann::ordered_json line;
    line["frame"] = frame_;
    line["time"] = t;
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (settled) line["settled"] = true;
    // The event filter shapes the file and the kept lines; a waiting timeline sees every line.
    for (auto& [id, observer] : observers_) observer(line);
    if (!kept) return;
    if (file_.is_open()) {
        file_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        if (!file_) failed_ = true;
    }
    if (keep_) lines_.push_back(json(line));
}

int Trace::AddObserver(Observer observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void Trace::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

bool Trace::Close() {
    SettleAll();
    if (!file_.is_open()) return !failed_;
    file_.flush();
    if (!file_) failed_ = true;
    file_.close();
    if (file_.fail()) failed_ = true;
    return !failed_;
}

}  // namespace hf
