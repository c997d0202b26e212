// Small components for engine tests: they record what the engine called, in order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf::test {

// Every callback appends "<object>:<what>" to one shared journal.
std::vector<std::string>& Journal();

class Probe : public Component {
    HF_COMPONENT(Probe)
public:
    static void Describe(TypeBuilder<Probe>& t);
    void OnCreate() override { note("create"); }
    void OnStart() override { note("start"); }
    void OnFrame() override { note("frame"); }
    void OnPhysicsStep() override { note("step"); }
    void Ping() { note("ping"); ++pings; }
    void SetCount(int v) { count = v; }
    void note(const std::string& what) { Journal().push_back(gameObject().name + ":" + what); }
    int pings = 0;
    int count = 0;
};

// Binds `hook` to Ping on a fresh probe object in `scene` and returns the probe.
Probe* BindPing(Scene& scene, EventHook& hook);

enum class Mood : int { Calm = 0, Uneasy = 1, Terrified = 2 };

// One field of every kind a scene file can set.
class AllFields : public Component {
    HF_COMPONENT(AllFields)
public:
    static void Describe(TypeBuilder<AllFields>& t);
    bool flag = false;
    int count = 3;
    float speed = 1.5f;
    std::string label = "x";
    Vec3 offset{0, 0, 0};
    Vec4 tint{1, 1, 1, 1};
    Mood mood = Mood::Calm;
    LayerMask mask;
    Ref<GameObject> target;
    Ref<Probe> probe;
    EventHook OnThing;
    std::vector<float> weights;
    std::vector<Ref<GameObject>> points;
    std::vector<std::string> names;
};

void RegisterTestTypes();

}  // namespace hf::test

template <>
struct hf::EnumNames<hf::test::Mood> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<hf::test::Mood, const char*>>& names() {
        static const std::vector<std::pair<hf::test::Mood, const char*>> n = {
            {hf::test::Mood::Calm, "Calm"},
            {hf::test::Mood::Uneasy, "Uneasy"},
            {hf::test::Mood::Terrified, "Terrified"}};
        return n;
    }
};
