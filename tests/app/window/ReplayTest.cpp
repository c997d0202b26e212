// A window run records what its input did each frame and how long each frame took; the
// headless runner plays the recording back frame for frame and writes the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/RunHushfall.h"
#include "helpers/Xvfb.h"

namespace hf {
namespace {

const std::string kContent = HUSHFALL_CONTENT_DIR;

TEST(Replay, AWindowRunReplayedHeadlessWritesTheSameTrace) {
    struct Case {
        const char* what;
        std::vector<std::string> timing;
    };
    // Fixed steps, and the time that really passed between the window's frames (a player's run).
    const Case cases[] = {{"fixed frame times", {"--fixed-dt"}}, {"frames as they came", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::XvfbDisplay xvfb(1280, 720);
        HF_REQUIRE_XVFB(xvfb);
        test::TempDir dir;
        std::vector<std::string> window = {
            "--scene",  "TestLevel",   "--content",
            kContent,   "--input",     kContent + "/input/TestLevel-walk.json",
            "--frames", "480",         "--store",
            "",         "--record",    "walk.replay",
            "--trace",  "window.jsonl"};
        window.insert(window.end(), c.timing.begin(), c.timing.end());
        const test::RunResult played = test::RunHushfall(dir.path(), window);
        ASSERT_EQ(played.exitCode, 0) << played.err;

        const test::RunResult replayed =
            test::RunHushfall(dir.path(), {"--headless", "--replay", "walk.replay", "--content",
                                           kContent, "--store", "", "--trace", "headless.jsonl"});
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        const std::string trace = test::ReadFile(dir.File("window.jsonl"));
        // The walk looks, walks off the ledge and reaches the button: far more than the load.
        EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 30);
        EXPECT_EQ(test::ReadFile(dir.File("headless.jsonl")), trace);
    }
}

TEST(Replay, ABrokenRecordingStopsTheRunWithOneLine) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* names;
    };
    const Case cases[] = {
        {"", "the file is empty"},
        {"{\"scene\": \"Small\"}\n", "line 1: not a replay file"},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"axes\": {}}\n",
         "line 2: a frame needs its \"dt\""},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"dt\": 0.1, \"keys\": [\"Shfit\"]}\n",
         "line 2: unknown key name \"Shfit\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        std::ofstream(dir.File("r.replay"), std::ios::trunc) << c.text;
        const test::RunResult r = test::RunHushfall(
            dir.path(), {"--headless", "--replay", "r.replay", "--content", kContent});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

}  // namespace
}  // namespace hf
