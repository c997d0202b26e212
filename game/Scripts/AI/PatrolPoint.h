// A place on an enemy's round: where it stops, which animation it performs there and for how
// long. The object's position is the spot, its yaw the direction the enemy turns to face.
#pragma once

#include <string>

#include "engine/core/Component.h"

class PatrolPoint : public hf::Component {
    HF_COMPONENT(PatrolPoint)
public:
    static void Describe(hf::TypeBuilder<PatrolPoint>& t);

    // Held by an enemy that walks to it or stands at it; the other enemies pass it over.
    bool isChosen = false;
    std::string AnimationName;
    float StopTime = 0;  // seconds, counted once the enemy has turned to face the point
};
