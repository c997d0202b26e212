// The peer engine's counters as its runner reports them, and the tables of a run.
#include "ArenaReport.h"

#include <map>

namespace arena {

namespace {

// Measured frames of the peer at (25, 75), (100, 300) and (400, 1200).
const std::map<std::string, std::vector<std::uint64_t>>& peerTable() {
    // Built once, on the first call. Each row must hold three values in the order 25, 100, 400
    // enemies, because PeerCounter indexes it by column without a bounds check. The rows can be
    // checked against each other: rays is sightings plus blocked (2976 + 5 = 2981), and eye_checks
    // is one per character per frame (100 characters * 600 frames = 60000).
    static const std::map<std::string, std::vector<std::uint64_t>> t = {
        {"eye_checks", {60000, 240000, 960000}},
        {"in_range", {5862, 18593, 71310}},
        {"rays", {2981, 8999, 35643}},
        {"sightings", {2976, 8974, 35551}},
        {"blocked", {5, 25, 92}},
        {"chase_entries", {0, 7, 31}},
        {"chase_frames", {1200, 4583, 17583}},
        {"search_entries", {0, 0, 0}},
        {"patrol_arrivals", {16, 59, 247}},
        {"wander_heading_entries", {15, 47, 148}},
        {"heading_frames", {1776, 4434, 18202}},
        {"wander_picks", {150, 600, 2400}},
        {"path_queries", {428, 1466, 5761}},
        {"path_empty", {0, 0, 0}},
        {"stalls", {0, 0, 0}},
        {"chasing_at_end", {2, 12, 46}},
    };
    return t;
}

}  // namespace

std::optional<std::uint64_t> PeerCounter(Size size, const std::string& name) {
    // Only the enemy count picks the column; the wanderers are not looked at. 1600 enemies gives
    // -1 and so no value, as does an unknown name.
    const int column = size.enemies == 25 ? 0 : size.enemies == 100 ? 1 : size.enemies == 400 ? 2 : -1;
    auto it = peerTable().find(name);
    if (column < 0 || it == peerTable().end()) return std::nullopt;
    return it->second[column];
}

void PrintLine(std::FILE* out, Size size, const Result& r) {
    if (r.skipped) {
        // The count covers measured frames only, so a run stopped during its warm-up reports 0.
        std::fprintf(out, "hushfall arena N=%d M=%d skipped (over the time limit after %zu frames)\n",
                     size.enemies, size.wanderers, r.frameMs.size());
        return;
    }
    std::fprintf(out, "hushfall arena N=%d M=%d mean_ms=%.4f median_ms=%.4f\n", size.enemies,
                 size.wanderers, r.MeanMs(), r.MedianMs());
}

void PrintTable(std::FILE* out, const std::vector<std::pair<Size, Result>>& runs) {
    // A loop over the pairs, not a structured binding: the web build's clang (14) cannot capture
    // a binding in the row's lambda.
    for (const std::pair<Size, Result>& run : runs) {
        const Size& size = run.first;
        const Result& r = run.second;
        std::fprintf(out, "\n== N=%d M=%d%s\n", size.enemies, size.wanderers,
                     r.skipped ? "  SKIPPED (over 3 minutes)" : "");
        // A run skipped before its first measured frame has no times; 1 keeps the divisions below
        // finite.
        const double frames = r.frameMs.empty() ? 1 : static_cast<double>(r.frameMs.size());
        std::fprintf(out, "frame ms: mean %.4f  median %.4f  (%zu frames, %d physics steps)\n",
                     r.MeanMs(), r.MedianMs(), r.frameMs.size(), r.physicsSteps);
        // What the four timed parts leave of the mean frame. The split is in seconds over all
        // frames, the mean in milliseconds per frame: with 600 frames, a mean of 2 ms and 0.9 s of
        // split, 2 - 0.9 * 1000 / 600 leaves 0.5 ms.
        const double other = r.MeanMs() - (r.split.logic + r.split.paths + r.split.rays +
                                           r.split.physics) * 1e3 / frames;
        std::fprintf(out,
                     "split ms/frame: logic %.4f  paths %.4f  rays %.4f  physics %.4f  engine %.4f\n",
                     r.split.logic * 1e3 / frames, r.split.paths * 1e3 / frames,
                     r.split.rays * 1e3 / frames, r.split.physics * 1e3 / frames, other);
        std::fprintf(out, "%-24s %10s %10s\n", "counter", "hushfall", "peer");
        // The casts make the 64-bit counts match %llu on platforms where std::uint64_t is unsigned
        // long. A counter the peer has no figure for shows "-", not 0.
        auto row = [&](const std::string& name, std::uint64_t mine) {
            const auto peer = PeerCounter(size, name);
            if (peer)
                std::fprintf(out, "%-24s %10llu %10llu\n", name.c_str(),
                             static_cast<unsigned long long>(mine),
                             static_cast<unsigned long long>(*peer));
            else
                std::fprintf(out, "%-24s %10llu %10s\n", name.c_str(),
                             static_cast<unsigned long long>(mine), "-");
        };
        for (const Counters::Entry& e : Counters::Entries()) row(e.name, r.counts.*e.value);
        // Kept in Result, not in Counters, so the loop above cannot reach it; the name must match
        // its key in the peer's table.
        row("chasing_at_end", static_cast<std::uint64_t>(r.chasingAtEnd));
    }
}

}  // namespace arena
