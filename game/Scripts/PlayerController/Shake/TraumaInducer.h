// A shake source: after a delay, starts its particle effects and adds trauma to every camera-
// shake receiver in range, less the farther away the receiver is.
#pragma once

#include <optional>

#include "engine/core/Component.h"

class TraumaInducer : public hf::Component {
    HF_COMPONENT(TraumaInducer)
public:
    static void Describe(hf::TypeBuilder<TraumaInducer>& t);

    float Delay = 1.0f;          // seconds of game time before the effects and the trauma
    float MaximumStress = 0.6f;  // trauma at distance 0
    float Range = 45.0f;         // receivers farther than this are left alone

    // Starts a shake; each call runs on its own, so quick calls add up.
    void PlayStress();
    // The shake itself (scene content may start it directly).
    hf::Sequence Do();

private:
    // Trauma for a receiver `distance` away; nothing when it is out of range.
    std::optional<float> stressAt(float distance) const;
};
