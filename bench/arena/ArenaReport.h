// The arena's sizes, the peer engine's work counters for them, and the printed table.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ArenaRun.h"

namespace arena {

struct Size {
    int enemies, wanderers;
};
inline const std::vector<Size> kSizes = {{25, 75}, {100, 300}, {400, 1200}, {1600, 4800}};

// The peer's counters at a size it was measured at (deterministic on its side), by name.
std::optional<std::uint64_t> PeerCounter(Size size, const std::string& name);

// One line in the peer runner's form: "hushfall arena N=.. M=.. mean_ms=.. median_ms=..".
void PrintLine(std::FILE* out, Size size, const Result& r);
// Per size: the frame's mean and median, its split, and each counter beside the peer's.
void PrintTable(std::FILE* out, const std::vector<std::pair<Size, Result>>& runs);

}  // namespace arena
