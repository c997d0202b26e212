// The runner's lines about a long navigation bake: how far it has come, every few percent, on
// stderr, and nothing when the mesh comes from the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/RunHushfall.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(NavBakeProgress, ALongBakePrintsAFewLinesOfProgressAndACachedLoadNone) {
    test::TempDir dir;
    // A 210 m plain: past one tile of 1024 cells, so 10 x 10 tiles of 25.6 m.
    fs::create_directories(dir.path() / "content/scenes");
    fs::copy_file(std::string(HUSHFALL_TEST_DATA) + "/runner/layers.json",
                  dir.path() / "content/layers.json");
    std::ofstream(dir.path() / "content/scenes/Plain.json") << R"({ "objects": [
        { "name": "Navigation", "components": [ { "type": "NavSettings" } ] },
        { "name": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [210, 1, 210] } ] } ] })";
    const std::vector<std::string> args = {
        "--headless", "--scene", "Plain", "--content", "content", "--frames", "1", "--store", ""};

    const test::RunResult cold = test::RunHushfall(dir.path(), args);
    ASSERT_EQ(cold.exitCode, 0) << cold.err;
    const std::vector<std::string> lines = Lines(cold.err);
    ASSERT_GE(lines.size(), 2u) << cold.err;
    EXPECT_LE(lines.size(), 21u) << "every few percent, not every tile";
    const std::string prefix = "hushfall: navmesh: scene Plain: baking tile ";
    for (const std::string& l : lines) EXPECT_EQ(l.rfind(prefix, 0), 0u) << l;
    EXPECT_EQ(lines.back().rfind(prefix + "100/100 (100%, ", 0), 0u) << lines.back();

    const test::RunResult cached = test::RunHushfall(dir.path(), args);
    ASSERT_EQ(cached.exitCode, 0) << cached.err;
    EXPECT_EQ(cached.err, "");
}

}  // namespace
}  // namespace hf
