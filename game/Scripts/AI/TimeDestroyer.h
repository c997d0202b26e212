// Removes its object a fixed time of game time after it starts.
#pragma once

#include "engine/core/Component.h"

class TimeDestroyer : public hf::Component {
    HF_COMPONENT(TimeDestroyer)
public:
    static void Describe(hf::TypeBuilder<TimeDestroyer>& t);

    float DestroyTime = 4;  // seconds

    void OnStart() override;
};
