// Records the game scene the player entered last, for the menu's resume: at the scene's start
// it ends any chase music, stores the scene's name under "SavedScene" and 1 under "CanResume",
// and releases the player from whatever freeze the previous scene left behind.
#pragma once

#include "engine/core/Component.h"

class AmbientMusicManager;

class SceneKeeper : public hf::Component {
    HF_COMPONENT(SceneKeeper)
public:
    static void Describe(hf::TypeBuilder<SceneKeeper>& t);

    hf::Ref<AmbientMusicManager> Ambient;  // the scene's music, whose chase track is ended

    void OnStart() override;
};
