// Spawns a shake source under a parent once every `second` seconds while enabled; each copy is
// removed 1.1 seconds after it appears.
#pragma once

#include "engine/core/Component.h"

class ShakeManager : public hf::Component {
    HF_COMPONENT(ShakeManager)
public:
    static void Describe(hf::TypeBuilder<ShakeManager>& t);

    hf::Ref<hf::GameObject> ShakeTemplate;    // what each period spawns
    hf::Ref<hf::GameObject> ShakeSpawnPlace;  // the parent of every copy
    float second = 0;                         // the spawn period in seconds

    void OnFrame() override;
    void Check(hf::CheckReport& report) const override;

private:
    static constexpr float kCopyLifetime = 1.1f;
    float timer = 0;  // seconds since the last spawn
    bool reported_ = false;
};
