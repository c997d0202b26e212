// A small level for the saved-progress tests: a floor, the player (capsule, controller, camera
// holder with camera and camera bob), the level's music (an ambient track and a chase track), a
// SceneKeeper, and checkpoints at places of the test's choosing, in the order the scene file
// lists them.
#pragma once

#include <string>
#include <vector>

#include "game/Menu/ProgressWorld.h"

namespace hf::test {

struct CheckpointSetup {
    std::string name;
    int number;
    Vec3 at;
    bool withPlayer = true;
};

struct LevelSetup {
    std::vector<CheckpointSetup> checkpoints;
    bool keeper = true;
    bool keeperFirst = true;   // the SceneKeeper listed before the checkpoints
    bool keeperActive = true;  // false: its object starts inactive, and it starts when activated
};

inline nlohmann::json CheckpointLevel(const LevelSetup& setup) {
    using json = nlohmann::json;
    json objects = json::array();
    objects.push_back({{"name", "Floor"},
                       {"position", {0, -0.5, 0}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}});
    objects.push_back({{"name", "Player"},
                       {"tag", "Player"},
                       {"layer", "Player"},
                       {"position", {0, 1, 0}},
                       {"components",
                        {{{"type", "CharacterCapsule"}},
                         {{"type", "PlayerController"}, {"Camera", "Player/CameraHolder"}}}},
                       {"children",
                        {{{"name", "CameraHolder"},
                          {"position", {0, 0.6, 0}},
                          {"children",
                           {{{"name", "Camera"},
                             {"components", {{{"type", "Camera"}}, {{"type", "HeadBob"}}}}}}}}}}});
    objects.push_back(
        {{"name", "Sounds"},
         {"components",
          {{{"type", "AudioClips"},
            {"clips",
             {{{"name", "Hall"}, {"silence", 30}}, {{"name", "Chase"}, {"silence", 5}}}}}}}});
    objects.push_back(
        {{"name", "Hall"},
         {"components", {{{"type", "AudioSource"}, {"clip", "Hall"}, {"loop", true}}}}});
    objects.push_back(
        {{"name", "Chase"},
         {"components", {{{"type", "AudioSource"}, {"clip", "Chase"}, {"loop", true}}}}});
    objects.push_back({{"name", "Music"},
                       {"components",
                        {{{"type", "AmbientMusicManager"},
                          {"Action_Tv", "Chase"},
                          {"audioSources", {"Hall"}}}}}});
    json keeper = {{"name", "Keeper"},
                   {"components",
                    {{{"type", "SceneKeeper"},
                      {"Ambient", {{"object", "Music"}, {"component", "AmbientMusicManager"}}}}}}};
    if (!setup.keeperActive) keeper["active"] = false;
    if (setup.keeper && setup.keeperFirst) objects.push_back(keeper);
    for (const CheckpointSetup& c : setup.checkpoints) {
        json saver = {{"type", "PositionSaver"}, {"SaveState", c.number}};
        if (c.withPlayer) saver["Player"] = "Player";
        objects.push_back(
            {{"name", c.name}, {"position", {c.at.x, c.at.y, c.at.z}}, {"components", {saver}}});
    }
    if (setup.keeper && !setup.keeperFirst) objects.push_back(keeper);
    return {{"objects", objects}};
}

}  // namespace hf::test
