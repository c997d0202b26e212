// Switches a character's inverse-kinematics object on while its eye sees the player.
#pragma once

#include "engine/core/Component.h"

class FieldOfView;

class IkMover : public hf::Component {
    HF_COMPONENT(IkMover)
public:
    static void Describe(hf::TypeBuilder<IkMover>& t);

    hf::Ref<hf::GameObject> IkObject;
    hf::Ref<FieldOfView> CharacterFOV;

    void OnFrame() override;
};
