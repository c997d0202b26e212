// The interaction prompt: shown while the player looks at an object on the layer "Key".
#pragma once

#include "engine/core/Component.h"

class RayCaster;

class IntractManager : public hf::Component {
    HF_COMPONENT(IntractManager)
public:
    static void Describe(hf::TypeBuilder<IntractManager>& t);

    hf::Ref<hf::GameObject> IntractImage;
    hf::Ref<RayCaster> ray;

    void OnStart() override;
    // The prompt, the look ray and the layer "Key" the prompt goes by.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;
};
