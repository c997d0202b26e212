// The engine's log: each line goes to stderr and to the trace.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hf {

namespace Log {
// A line of the game's own log (what scene content and the game write).
void Info(std::string_view line);
// A line of the game's own log that warns: something the game asked for could not be done
// and the game went on without it.
void Warning(std::string_view line);
// An engine problem a designer must see (bad scene data, a store that could not be opened).
void Error(std::string_view line);
// Scene content a component needs and did not find (a missing reference, tag or clip): the
// component skips the step that needs it. Kept apart from the game's own log.
void Content(std::string_view line);
// Tests may capture lines; an empty function restores the default.
void SetSink(std::function<void(std::string_view level, std::string_view line)> sink);
}  // namespace Log

}  // namespace hf
