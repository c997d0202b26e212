// Reading a JSON file's text for the scene loader and the input timeline: malformed text, a
// number beyond a double and nesting deeper than the game ever needs are each refused with the
// file, line and column, so a damaged file can neither throw nor exhaust the stack later (the
// copy, dump and loading of a JSON value recurse over its depth).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace hf {

// Arrays and objects nested deeper than this are refused. A scene object nests two levels per
// child ("children" list, object), so scenes may nest objects about a hundred deep.
inline constexpr int kMaxJsonDepth = 256;

// Parses `text` into `out`. On failure returns false and `error` reads
// "<file>: line L, column C: <what>".
bool ParseJsonText(const std::string& text, const std::string& file, nlohmann::json& out,
                   std::string& error, int maxDepth = kMaxJsonDepth);

// A byte offset as "line L, column C" (both from 1).
std::string LineColumn(const std::string& text, std::size_t byteOffset);

}  // namespace hf
