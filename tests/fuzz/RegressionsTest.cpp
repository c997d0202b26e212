// Every file that once crashed, hung or overflowed a reader is replayed through the same entry
// points the fuzzers use; each must be refused or run without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

void ReplayFolder(const std::string& folder, void (*target)(const std::uint8_t*, std::size_t)) {
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(HUSHFALL_FUZZ_REGRESSIONS) / folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no regression files in " << folder;
}

}  // namespace

TEST(FuzzRegressions, SceneFilesThatOnceFailedLoadOrAreRefused) {
    ReplayFolder("scene", hf::fuzz::SceneFile);
}

TEST(FuzzRegressions, InputFilesThatOnceFailedReadOrAreRefused) {
    ReplayFolder("input", hf::fuzz::InputFile);
}
