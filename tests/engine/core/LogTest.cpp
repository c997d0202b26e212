// The game's own log and the designers' missing-content channel stay apart, in the trace and on
// stderr.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/AI/Health.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace hf;

namespace {
// Copies the matching lines in trace order, so a test can index them in the order they were
// logged.
std::vector<nlohmann::json> Events(Engine& e, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& l : e.trace().lines())
        if (l["event"] == kind) out.push_back(l);
    return out;
}
}  // namespace

TEST(Log, EachChannelHasItsOwnTraceEventAndStderrPrefix) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    // The capture starts only after the engine exists, so anything its construction prints stays
    // out of the exact comparison below.
    testing::internal::CaptureStderr();
    Log::Info("Random Number: 2");
    Log::Error("the store could not be opened");
    Log::Content("Health on \"Guard\" misses its bar");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err,
              "hushfall: Random Number: 2\n"
              "hushfall: error: the store could not be opened\n"
              "hushfall: content: Health on \"Guard\" misses its bar\n");
    const auto logs = Events(engine, "log");
    // An assert, because the indexing below needs both entries. Three calls were made, so a count
    // of two also shows that the content message did not land among the log events.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]["level"], "info");
    EXPECT_EQ(logs[0]["message"], "Random Number: 2");
    EXPECT_EQ(logs[1]["level"], "error");
    const auto content = Events(engine, "content");
    ASSERT_EQ(content.size(), 1u);
    EXPECT_EQ(content[0]["message"], "Health on \"Guard\" misses its bar");
    EXPECT_FALSE(content[0].contains("level"));
}

TEST(Log, AComponentMissingItsContentSaysSoOnTheContentChannelOnly) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    testing::internal::CaptureStderr();
    Scene& scene = engine.NewScene("T");
    scene.Spawn("Guard")->AddComponent<Health>();  // no panel, bar or text under it
    engine.Frame(1.0f / 60);
    // The returned text is dropped. The call is still needed to end the capture, which would
    // otherwise swallow the stderr of later tests.
    testing::internal::GetCapturedStderr();

    EXPECT_TRUE(Events(engine, "log").empty());
    const auto content = Events(engine, "content");
    ASSERT_EQ(content.size(), 1u);
    // Only the quoted object name is looked for, so the wording around it may change freely.
    EXPECT_NE(content[0]["message"].get<std::string>().find("\"Guard\""), std::string::npos);
}
