// The camera bob: while the player walks on the ground, the camera it sits on bobs up and
// down and sways a little; when the player stops it eases back to rest. Pause switches it off
// (Enabled false), and while off it leaves the camera alone. The bob moves the camera only by
// the change of its own offset, so it adds up with whatever else moves the camera (the shake).
// Its reach follows the player's camera-bob setting (touch.headBob, 0 to 100 %).
#pragma once

#include "engine/core/Component.h"

class HeadBob : public hf::Component {
    HF_COMPONENT(HeadBob)
public:
    static void Describe(hf::TypeBuilder<HeadBob>& t);

    bool Enabled = true;
    float BobFrequency = 1.6f;  // bobs per unit of distance walked
    float BobHeight = 0.04f;    // vertical amplitude
    float BobSway = 0.02f;      // sideways amplitude (half the vertical frequency)
    float RestSpeed = 0.2f;     // below this ground speed the camera rests
    float ReturnSmooth = 8;     // blend rate back to rest, per second

    float Phase = 0;  // radians along the bob cycle

    void OnStart() override;
    void OnFrame() override;

private:
    hf::Vec3 applied_{0, 0, 0};  // the offset this bob has put on the camera's local position
    float strength_ = 1;         // the player's camera-bob setting, 0 to 1
};
