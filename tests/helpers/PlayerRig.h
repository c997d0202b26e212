// A small level for player tests: a floor, and a player with its capsule, controller, camera
// holder, camera and camera bob, driven by scripted input.
#pragma once

#include "Scripts/PlayerController/HeadBob.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

namespace hf::test {

inline constexpr float kFrame = 1.0f / 60;

struct PlayerRig {
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("Level");
    ScriptedInput* input = nullptr;
    GameObject* player = nullptr;
    GameObject* holder = nullptr;
    GameObject* cameraObject = nullptr;
    PlayerController* controller = nullptr;
    CharacterCapsule* capsule = nullptr;
    Camera* camera = nullptr;
    HeadBob* bob = nullptr;

    PlayerRig() {
        std::string error;
        auto in = ScriptedInput::FromJson({{"events", nlohmann::json::array()}}, "test", error);
        input = in.get();
        engine.setInput(std::move(in));
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    }

    GameObject* Box(const char* name, Vec3 at, Vec3 size, int layer = 0) {
        GameObject* o = scene.CreateObject(name);
        o->transform().localPosition = at;
        o->layer = layer;
        o->AddComponent<BoxCollider>()->size = size;
        scene.Enter(*o);
        return o;
    }

    // The player stands with its feet on the floor (the capsule's middle 1 unit up).
    void AddPlayer(Vec3 at = {0, 1, 0}) {
        player = scene.CreateObject("Player");
        player->tag = "Player";
        player->layer = 3;
        player->transform().localPosition = at;
        capsule = player->AddComponent<CharacterCapsule>();
        holder = scene.CreateObject("CameraHolder", player);
        holder->transform().localPosition = {0, 0.6f, 0};
        cameraObject = scene.CreateObject("Camera", holder);
        camera = cameraObject->AddComponent<Camera>();
        bob = cameraObject->AddComponent<HeadBob>();
        controller = player->AddComponent<PlayerController>();
        controller->Camera = holder;
        scene.Enter(*player);
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    // Runs until `done` holds or `limit` frames passed; returns the frames run.
    template <class F>
    int Until(F done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(kFrame);
            if (done()) return i;
        }
        return -1;
    }
    void Settle() { Frames(10); }
};

}  // namespace hf::test
