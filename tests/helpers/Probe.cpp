// Engine test components.
#include "helpers/Probe.h"

namespace hf::test {

std::vector<std::string>& Journal() {
    // Built on the first call and kept until the process ends, so entries from one test are still
    // there for the next unless a caller clears them.
    static std::vector<std::string> j;
    return j;
}

HF_DEFINE_COMPONENT(Probe, Component)
void Probe::Describe(TypeBuilder<Probe>& t) {
    // pings is not registered, so it can be read only from C++, while count can also be set by
    // name.
    t.Field("count", &Probe::count).Op("Ping", &Probe::Ping).Op("SetCount", &Probe::SetCount);
}

// Fills in the action by hand: the target object, its component and the op found by name. The name
// must match the one registered in Describe. The action is appended, so those already on the hook
// stay.
Probe* BindPing(Scene& scene, EventHook& hook) {
    GameObject* o = scene.Spawn("Listener");
    auto* p = o->AddComponent<Probe>();
    HookAction a;
    a.object = o;
    a.component = p;
    a.op = Probe::StaticType().FindOp("Ping");
    hook.actions.push_back(a);
    return p;
}

HF_DEFINE_COMPONENT(AllFields, Component)
void AllFields::Describe(TypeBuilder<AllFields>& t) {
    t.Field("flag", &AllFields::flag)
        .Field("count", &AllFields::count, {0, 100})
        .Field("speed", &AllFields::speed)
        .Field("label", &AllFields::label)
        .Field("offset", &AllFields::offset)
        .Field("tint", &AllFields::tint)
        .Field("mood", &AllFields::mood)
        .Field("mask", &AllFields::mask)
        .Field("target", &AllFields::target)
        .Field("probe", &AllFields::probe)
        .Field("OnThing", &AllFields::OnThing)
        .Field("weights", &AllFields::weights)
        .Field("points", &AllFields::points)
        .Field("names", &AllFields::names);
}

void RegisterTestTypes() {
    Registry::Get().Add<Probe>();
    Registry::Get().Add<AllFields>();
}

}  // namespace hf::test
