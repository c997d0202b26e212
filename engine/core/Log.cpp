// The engine's log.
#include "engine/core/Log.h"

#include <iostream>

#include "engine/core/Engine.h"

namespace hf::Log {

namespace {
// Sends each line to one output, the installed sink or else stderr, and then also to the current
// engine's trace if there is one and it is enabled. The public logging functions differ only in
// the level they pass to write, which sets the stderr prefix and the kind of trace event.
std::function<void(std::string_view, std::string_view)>& sink() {
    static std::function<void(std::string_view, std::string_view)> s;
    return s;
}

void write(std::string_view level, std::string_view line) {
    if (sink()) {
        sink()(level, line);
    } else {
        // An info line gets no level in its prefix; a warning has "warning: " before its text.
        std::cerr << "hushfall: " << (level == "info" ? "" : level) << (level == "info" ? "" : ": ")
                  << line << '\n';
    }
    // Lines may be logged while no engine exists, so this is checked before Engine::Current is
    // called.
    if (Engine::HasCurrent()) {
        Trace& t = Engine::Current().trace();
        if (!t.enabled()) return;
        // Missing content is its own trace event, so the game's log holds only its own lines.
        if (level == "content")
            t.Emit("content", {{"message", line}});
        else
            t.Emit("log", {{"level", level}, {"message", line}});
    }
}
}  // namespace

void Info(std::string_view line) {
    write("info", line);
}
void Warning(std::string_view line) {
    write("warning", line);
}
void Error(std::string_view line) {
    write("error", line);
}
void Content(std::string_view line) {
    write("content", line);
}
void SetSink(std::function<void(std::string_view, std::string_view)> s) {
    sink() = std::move(s);
}

}  // namespace hf::Log
