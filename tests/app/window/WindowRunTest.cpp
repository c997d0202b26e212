// hushfall in its window, under a private Xvfb: a scripted walk played to the end with its
// screenshots saved, the window's size, and the game's quit ending the loop on its frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/WindowRun.h"
#include "helpers/RunHushfall.h"
#include "helpers/Xvfb.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

const std::string kContent = HUSHFALL_CONTENT_DIR;
const std::string kData = std::string(HUSHFALL_TEST_DATA) + "/runner";

struct PngSize {
    std::uint32_t width = 0, height = 0;
};

// The size in a PNG's header; zero when the file is not a PNG.
PngSize ReadPngSize(const fs::path& path) {
    const std::string bytes = test::ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(WindowRun, PlaysAScriptedRunAndSavesItsScreenshots) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> shots;  // in the order they were written
        PngSize size;
    };
    const std::vector<Case> cases = {
        {"the shipped walk, every 30 frames of 60",
         {"--scene", "TestLevel", "--input", kContent + "/input/TestLevel-walk.json", "--frames",
          "60", "--screenshot-every", "30"},
         {"TestLevel-000030.png", "TestLevel-000060.png"},
         {1280, 720}},
        {"a smaller window",
         {"--scene", "TestLevel", "--size", "640x360", "--fixed-dt", "--frames", "3",
          "--screenshot-every", "3"},
         {"TestLevel-000003.png"},
         {640, 360}},
        {"named moments beside every 30 frames",
         {"--scene", "TestLevel", "--input", kContent + "/input/TestLevel-walk.json", "--frames",
          "60", "--screenshot-every", "30", "--screenshot-at", "45=02-later,1=01-first"},
         {"01-first.png", "TestLevel-000030.png", "02-later.png", "TestLevel-000060.png"},
         {1280, 720}},
        // The game quits in its frame 10, before the 120 frames asked for.
        {"the game quits",
         {"--scene", "Small", "--content", kData, "--input", kData + "/input/QuitEarly.json",
          "--frames", "120", "--screenshot-every", "5"},
         {"Small-000005.png", "Small-000010.png"},
         {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::XvfbDisplay xvfb(1280, 720);
        HF_REQUIRE_XVFB(xvfb);
        test::TempDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--screenshots", "shots", "--store", ""});
        const test::RunResult r = test::RunHushfall(dir.path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        std::vector<std::string> expected;
        for (const std::string& shot : c.shots) expected.push_back("shots/" + shot);
        EXPECT_EQ(Lines(r.out), expected);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(dir.path() / "shots")) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, c.shots.size());
        for (const std::string& shot : c.shots) {
            const PngSize size = ReadPngSize(dir.path() / "shots" / shot);
            EXPECT_EQ(size.width, c.size.width) << shot;
            EXPECT_EQ(size.height, c.size.height) << shot;
        }
    }
}

// Screenshot names sort by frame: frame 5 before frame 10, in a long run as in a short one.
TEST(WindowRun, ScreenshotFramesHaveOneWidthPerRun) {
    EXPECT_EQ(ScreenshotFrame(5, 120), "000005");
    EXPECT_EQ(ScreenshotFrame(10, std::nullopt), "000010");
    EXPECT_EQ(ScreenshotFrame(60, 2'000'000), "0000060");
    EXPECT_EQ(ScreenshotFrame(2'000'000, 2'000'000), "2000000");
}

}  // namespace
}  // namespace hf
