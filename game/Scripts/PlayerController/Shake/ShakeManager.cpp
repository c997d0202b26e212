// Periodic shake sources.
#include "Scripts/PlayerController/Shake/ShakeManager.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(ShakeManager, Component)

void ShakeManager::Describe(TypeBuilder<ShakeManager>& t) {
    t.HF_FIELD(ShakeTemplate)
        .Doc("the shake source each period copies")
        .Needs("nothing is spawned")
        .HF_FIELD(ShakeSpawnPlace)
        .Doc("the parent of every copy")
        .Needs("nothing is spawned")
        .HF_FIELD(timer)
        .Doc("seconds since the last copy")
        .HF_FIELD(second)
        .Doc("seconds between copies");
}

void ShakeManager::OnFrame() {
    timer += engine().time().deltaTime;
    // Float sums of frame times fall a hair short (180 frames of 1/60 s add up to just under
    // 3): a period that is due by game time must not slip to the next frame.
    if (timer + kTimerSlack < second) return;
    timer = 0;  // the overshoot of this frame is dropped

    GameObject* original = ShakeTemplate.get();
    GameObject* place = ShakeSpawnPlace.get();
    // Without a template or a parent the period still runs; only the copy is left out.
    if (!original || !place) {
        if (!reported_ && !ReportedAtLoad(original ? "ShakeSpawnPlace" : "ShakeTemplate"))
            Log::Content("ShakeManager on \"" + gameObject().path() +
                         "\": ShakeTemplate or ShakeSpawnPlace is not set; nothing is spawned");
        reported_ = true;
        return;
    }
    // Made under the spawn place, keeping the template's own local placement, so the copy's
    // creation steps and colliders start where it shakes.
    if (GameObject* copy = scene().Instantiate(*original, place))
        scene().Remove(*copy, kCopyLifetime);
}

void ShakeManager::Check(CheckReport& report) const {
    if (const GameObject* original = ShakeTemplate.get();
        original && CopiesItself(*this, *original))
        report.Add(*this, "ShakeTemplate",
                   "copies \"" + original->path() +
                       "\", which carries this ShakeManager: every copy makes copies of itself "
                       "until the scene refuses to copy more");
}
