// The arena benchmark on its own. With no arguments it runs every size and prints the frame's
// cost, its split and the work counters beside the peer's; with "N M" it runs one size and
// prints one line in the peer runner's form (the counters go to stderr).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ArenaReport.h"

int main(int argc, char** argv) {
    try {
        if (argc == 3) {
            const arena::Size size{std::atoi(argv[1]), std::atoi(argv[2])};
            if (size.enemies < 0 || size.wanderers < 0) {
                std::fprintf(stderr, "usage: hf_arena [ENEMIES WANDERERS]\n");
                return 2;
            }
            arena::Arena a(size.enemies, size.wanderers);
            const arena::Result r = a.Run();
            arena::PrintLine(stdout, size, r);
            arena::PrintTable(stderr, {{size, r}});
            return 0;
        }
        if (argc != 1) {
            std::fprintf(stderr, "usage: hf_arena [ENEMIES WANDERERS]\n");
            return 2;
        }
        std::vector<std::pair<arena::Size, arena::Result>> runs;
        for (const arena::Size& size : arena::kSizes) {
            arena::Arena a(size.enemies, size.wanderers);
            runs.emplace_back(size, a.Run());
            arena::PrintLine(stdout, size, runs.back().second);
            std::fflush(stdout);
        }
        arena::PrintTable(stdout, runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hf_arena: %s\n", e.what());
        return 1;
    }
    return 0;
}
