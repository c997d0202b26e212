// Patrol point data.
#include "Scripts/AI/PatrolPoint.h"

using namespace hf;

HF_DEFINE_COMPONENT(PatrolPoint, Component)

void PatrolPoint::Describe(TypeBuilder<PatrolPoint>& t) {
    t.Field("isChosen", &PatrolPoint::isChosen)
        .Field("AnimationName", &PatrolPoint::AnimationName)
        .Field("StopTime", &PatrolPoint::StopTime);
}
