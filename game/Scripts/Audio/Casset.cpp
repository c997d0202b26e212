// A cassette tape lying in a level.
#include "Scripts/Audio/Casset.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

HF_DEFINE_COMPONENT(Casset, Component)

void Casset::Describe(TypeBuilder<Casset>& t) {
    t.HF_FIELD(MusicName)
        .Doc("the tape's store key, shared with its slot in the tape menu")
        .Needs("the tape stays in the level every time")
        .HF_OP(SAVEINT)
        .Doc("marks the tape under this key as collected");
}

void Casset::OnStart() {
    if (MusicName.empty()) {
        if (!ReportedAtLoad("MusicName"))
            Log::Content("Casset on \"" + gameObject().path() +
                         "\" has no MusicName: the tape stays in the level every time");
        return;
    }
    if (engine().store().GetInt(MusicName) != 1) return;
    // Removed at once rather than at the end of the frame, so nothing on a collected tape (its
    // prompt, its trigger, its sound) gets a frame in which it could be found again.
    scene().RemoveNow(gameObject());
}

void Casset::SAVEINT(std::string key) {
    if (key.empty()) {
        if (reportedKey_) return;
        reportedKey_ = true;
        Log::Content("Casset on \"" + gameObject().path() +
                     "\": SAVEINT was bound without a tape key; nothing is stored");
        return;
    }
    engine().store().SetInt(key, 1);
}
