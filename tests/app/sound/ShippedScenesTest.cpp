// The shipped scenes' music plays flat: a track heard from its object's position would fade as
// the player walks away from wherever the designer left the music object.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hf {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The object at a path such as "Music/Hall", from the scene's top-level objects.
const json* FindObject(const json& objects, const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const json& o : objects) {
        if (o.value("name", "") != head) continue;
        if (slash == std::string::npos) return &o;
        if (!o.contains("children")) return nullptr;
        return FindObject(o["children"], path.substr(slash + 1));
    }
    return nullptr;
}

bool AnyComponent(const json& objects, const std::string& type) {
    for (const json& o : objects) {
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == type) return true;
        if (o.contains("children") && AnyComponent(o["children"], type)) return true;
    }
    return false;
}

void CollectSources(const json& objects, const std::string& prefix, std::vector<std::string>& out) {
    for (const json& o : objects) {
        const std::string path = prefix + o.value("name", "");
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "AudioSource") out.push_back(path);
        if (o.contains("children")) CollectSources(o["children"], path + "/", out);
    }
}

// The tracks of every music manager, and every source of a scene without a player (the menu, the
// credits, game over): nobody walks there, so nothing is heard from a place. The menu draws a
// backdrop through a camera of its own, which does not make its sounds positional.
std::vector<std::string> FlatSources(const json& objects) {
    std::vector<std::string> paths;
    // The player comes as its own object or as the Player prefab.
    const bool placesPlayer = std::any_of(objects.begin(), objects.end(), [](const json& o) {
        return o.value("prefab", "") == "Player";
    });
    if (!placesPlayer && !AnyComponent(objects, "PlayerController")) {
        CollectSources(objects, "", paths);
        return paths;
    }
    std::function<void(const json&)> walk = [&](const json& list) {
        for (const json& o : list) {
            for (const json& c : o.value("components", json::array())) {
                if (c.value("type", "") != "AmbientMusicManager") continue;
                for (const json& t : c.value("audioSources", json::array()))
                    paths.push_back(t.get<std::string>());
                for (const char* f : {"Action_Tv", "Action_Radio", "Action_Stalker"})
                    if (c.contains(f)) paths.push_back(c[f].get<std::string>());
            }
            if (o.contains("children")) walk(o["children"]);
        }
    };
    walk(objects);
    return paths;
}

TEST(ShippedScenes, MusicAndSoundsWhereNoPlayerWalksPlayFlat) {
    int checked = 0;
    for (const char* folder : {"scenes", "examples"})
        for (const auto& entry : fs::directory_iterator(fs::path(HUSHFALL_CONTENT_DIR) / folder)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().filename().string());
            std::ifstream in(entry.path());
            const json scene = json::parse(in);
            for (const std::string& path : FlatSources(scene.value("objects", json::array()))) {
                SCOPED_TRACE(path);
                const json* o = FindObject(scene["objects"], path);
                ASSERT_NE(o, nullptr);
                bool flat = false;
                for (const json& c : (*o)["components"])
                    if (c.value("type", "") == "AudioSource") flat = !c.value("spatial", true);
                EXPECT_TRUE(flat);
                ++checked;
            }
        }
    EXPECT_GE(checked, 7) << "two tracks each in two levels, the menu, the credits, game over";
}

}  // namespace
}  // namespace hf
