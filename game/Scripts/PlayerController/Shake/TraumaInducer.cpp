// Shake sources.
#include "Scripts/PlayerController/Shake/TraumaInducer.h"

#include <functional>
#include <vector>

#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleEffect.h"

using namespace hf;

HF_DEFINE_COMPONENT(TraumaInducer, Component)

void TraumaInducer::Describe(TypeBuilder<TraumaInducer>& t) {
    t.HF_FIELD(Delay)
        .Doc("seconds of game time before the shake lands")
        .HF_FIELD(MaximumStress)
        .Doc("trauma given to a receiver right at the source")
        .HF_FIELD(Range)
        .Doc("receivers farther than this are left alone, metres")
        .HF_OP(PlayStress)
        .Doc("starts a shake; quick calls add up")
        .Op("Do", [](TraumaInducer& inducer) { inducer.PlayStress(); })
        .Doc("starts a shake, as PlayStress does");
}

void TraumaInducer::PlayStress() {
    StartSequence("Do", Do());
}

std::optional<float> TraumaInducer::stressAt(float distance) const {
    // The one guard for the edge: beyond it the fall-off would turn negative and calm a
    // shaking receiver. Within it, distance / Range already lies in [0, 1].
    if (distance > Range) return std::nullopt;
    // A range of 0 reaches only its own centre, which then lies on the edge and gets nothing.
    const float n = Range > 0 ? distance / Range : 1.0f;
    return (1 - n * n) * MaximumStress;
}

Sequence TraumaInducer::Do() {
    co_await Seconds(Delay);

    std::function<void(GameObject&)> playEffects = [&](GameObject& o) {
        for (const auto& c : o.components())
            if (c->typeInfo().IsA(ParticleEffect::StaticType()))
                static_cast<ParticleEffect&>(*c).Play();
        for (GameObject* child : o.children()) playEffects(*child);
    };
    playEffects(gameObject());

    // Disabled receivers on active objects count too: the trauma waits for them.
    std::vector<StressReceiver*> receivers;
    for (Component* c : scene().components())
        if (c->alive() && c->typeInfo().IsA(StressReceiver::StaticType()) &&
            c->gameObject().activeInHierarchy())
            receivers.push_back(static_cast<StressReceiver*>(c));

    const Vec3 centre = transform().position();
    for (StressReceiver* r : receivers) {
        if (auto stress = stressAt(glm::distance(centre, r->transform().position())))
            r->InduceStress(*stress);
    }
}
