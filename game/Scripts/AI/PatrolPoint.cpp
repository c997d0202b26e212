// Patrol point data.
#include "Scripts/AI/PatrolPoint.h"

#include "engine/core/Registry.h"

using namespace hf;

// Holds data only: it registers three fields and has no start or frame step, so other code has to
// change isChosen.
HF_DEFINE_COMPONENT(PatrolPoint, Component)

void PatrolPoint::Describe(TypeBuilder<PatrolPoint>& t) {
    t.HF_FIELD(isChosen)
        .Doc("an enemy walks to or stands at this point")
        .HF_FIELD(AnimationName)
        .Doc("the state an enemy plays while standing here")
        .HF_FIELD(StopTime)
        .Doc("seconds an enemy stands here once facing the point");
}
