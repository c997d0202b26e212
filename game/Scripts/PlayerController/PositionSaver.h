// A checkpoint: stores its number under "Posision" when the scene says it is reached, and when
// its scene starts with that number stored, puts the player on the checkpoint's position
// (frozen for 0.2 seconds of game time while the capsule is off).
#pragma once

#include "engine/core/Component.h"

class PositionSaver : public hf::Component {
    HF_COMPONENT(PositionSaver)
public:
    static void Describe(hf::TypeBuilder<PositionSaver>& t);

    int LoadNum = 0;    // "Posision" as read at the start
    int SaveState = 0;  // this checkpoint's number
    hf::Ref<hf::GameObject> Player;

    void OnStart() override;

    // Marks this checkpoint as the one to return to.
    void SavePosition();

private:
    hf::Sequence LoadPosition();
};
