// The credits.
#include "Scripts/Menu/Credits.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(Credits, Component)

void Credits::Describe(TypeBuilder<Credits>& t) {
    t.HF_FIELD(SceneName)
        .Doc("the scene loaded when the credits end")
        .HF_FIELD(SkipSpeed, {0, 100})
        .Doc("game speed while a key or button is held")
        .HF_FIELD(CanSkip)
        .Doc("the credits may still be sped up")
        .HF_OP(EndCredit)
        .Doc("ends the credits and loads the next scene");
}

void Credits::OnFrame() {
    // The frame's own time was scaled before this runs: a held key speeds up the next frame.
    const bool skipping = CanSkip && engine().input().AnyKey();
    engine().SetTimeScale(skipping ? SkipSpeed : 1);
}

void Credits::EndCredit() {
    engine().SetTimeScale(1);
    CanSkip = false;
    // The engine's loader takes plain scene names only, as for the saved scene.
    engine().LoadScene(SceneName);
}

void Credits::Check(CheckReport& report) const {
    if (!engine().HasScene(SceneName))
        report.Add(*this, "SceneName",
                   "no scene \"" + SceneName + "\" to load: the credits end where they are");
}
