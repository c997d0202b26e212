// Records which object stays inside its trigger volume.
#pragma once

#include "engine/core/Component.h"

class TriggerDetector : public hf::Component {
    HF_COMPONENT(TriggerDetector)
public:
    static void Describe(hf::TypeBuilder<TriggerDetector>& t);

    hf::Ref<hf::GameObject> TriggerObject;
    hf::Ref<hf::GameObject> Temp;

    void OnTriggerStay(hf::Collider& other) override;
    void OnTriggerLeave(hf::Collider& other) override;
};
