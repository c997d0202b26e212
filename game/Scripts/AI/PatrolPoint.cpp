// Patrol point data.
#include "Scripts/AI/PatrolPoint.h"

#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(PatrolPoint, Component)

void PatrolPoint::Describe(TypeBuilder<PatrolPoint>& t) {
    t.HF_FIELD(isChosen).HF_FIELD(AnimationName).HF_FIELD(StopTime);
}
