// The window plays a scene file saved while it runs: a copy of a shipped level in a content
// folder of the test's own, edited on disk between frames at a fixed frame time. The change
// comes in at the watch's next look, with the player where it stood; a save that does not load
// leaves the old scene playing and draws its error over the game.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/window/WindowRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "helpers/NavCache.h"
#include "helpers/RunHushfall.h"
#include "helpers/Xvfb.h"
#include "register.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360;

// Pixels of the error's colour (a light red) in the strip the error is written in.
int ErrorPixels() {
    constexpr int kStrip = 40;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kStrip * 4);
    glReadPixels(0, kHeight - kStrip, kWidth, kStrip, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int count = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        count += rgba[i] > 200 && rgba[i + 1] > 60 && rgba[i + 1] < 140 && rgba[i + 2] > 40 &&
                 rgba[i + 2] < 120;
    return count;
}

// Writes the scene file and moves its time stamp on, so each save is seen as new even when
// two land within the file system's clock step.
void Save(const fs::path& file, const std::string& text, int nth) {
    std::ofstream(file, std::ios::trunc) << text;
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(nth));
}

TEST(HotReloadWindow, ASavedSceneComesInAtTheNextLookAndABrokenSaveShowsItsError) {
    test::XvfbDisplay xvfb(kWidth, kHeight);
    HF_REQUIRE_XVFB(xvfb);
    test::NavCache cache;
    game::RegisterAll(Registry::Get());
    test::TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(HUSHFALL_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path file = content / "examples" / "TestLevel.json";
    const std::string original = test::ReadFile(file);
    const std::string from = R"("name": "Button", "layer": "Key", "position": [0, 1.6, 12])";
    ASSERT_NE(original.find(from), std::string::npos);
    std::string moved = original;
    moved.replace(moved.find(from), from.size(),
                  R"("name": "Button", "layer": "Key", "position": [3, 1.6, 12])");
    // The player walks for the first 20 frames, then stands.
    std::ofstream(dir.File("walk.json"))
        << R"({"events": [{"frame": 1, "axis": "Vertical", "value": 1, "frames": 20}]})";

    // The watch looks in frames 0, 15, 30 and 45: a save before frame 20 comes in at frame 30,
    // a broken one before frame 35 fails at frame 45.
    constexpr std::uint64_t kSaved = 20, kBroken = 35;
    constexpr std::uint64_t kLoaded = 2 * kSceneWatchFrames, kFailed = 3 * kSceneWatchFrames;
    struct Seen {
        float buttonX = -1;
        Vec3 player{0};
        const Scene* scene = nullptr;
        int errorPixels = -1;
    };
    std::vector<Seen> seen(kFailed + 2);
    Vec3 playerBeforeLoad{0};
    WindowRun run;
    run.scene = "TestLevel";
    run.contentDir = content.string();
    run.inputFile = dir.File("walk.json");
    run.frames = kFailed + 2;
    run.fixedDt = true;
    run.width = kWidth;
    run.height = kHeight;
    run.beforeFrame = [&](AppEngine& engine, std::uint64_t frame) {
        if (frame == kSaved) Save(file, moved, 1);
        if (frame == kBroken) Save(file, R"({"objects": [ {"name": "Level", )", 2);
        if (frame == kLoaded)
            playerBeforeLoad = engine.scene()->FindByPath("Player")->transform().position();
    };
    run.drawn = [&](AppEngine& engine, std::uint64_t frame) {
        Seen& s = seen[frame];
        s.scene = engine.scene();
        s.buttonX = engine.scene()->FindByPath("Level/Button")->transform().position().x;
        s.player = engine.scene()->FindByPath("Player")->transform().position();
        s.errorPixels = ErrorPixels();
    };
    ASSERT_EQ(RunWindow(run), 0);

    EXPECT_EQ(seen[kLoaded - 1].buttonX, 0) << "the save is not looked at before frame 30";
    EXPECT_EQ(seen[kLoaded].buttonX, 3) << "and comes in at frame 30";
    EXPECT_NE(seen[kLoaded].scene, seen[kLoaded - 1].scene) << "built again from the file";
    EXPECT_GT(glm::distance(seen[kSaved - 1].player, seen[0].player), 0.5f) << "the player walked";
    EXPECT_LT(glm::distance(seen[kLoaded].player, playerBeforeLoad), 0.05f)
        << "and stands where it stood";

    EXPECT_EQ(seen[kFailed - 1].errorPixels, 0);
    EXPECT_GT(seen[kFailed].errorPixels, 50) << "the broken save's error is drawn from frame 45";
    EXPECT_GT(seen[kFailed + 1].errorPixels, 50) << "and stays";
    EXPECT_EQ(seen[kFailed + 1].scene, seen[kFailed - 1].scene) << "the old scene plays on";
    EXPECT_EQ(seen[kFailed + 1].buttonX, 3);
}

}  // namespace
}  // namespace hf
