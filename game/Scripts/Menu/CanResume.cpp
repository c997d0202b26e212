// The resume button's visibility.
#include "Scripts/Menu/CanResume.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"

using namespace hf;

// Reads the resume flag from the store once, at the start, and only ever turns the button on, so a
// flag stored later shows at the next start.
HF_DEFINE_COMPONENT(CanResume, Component)

void CanResume::Describe(TypeBuilder<CanResume>& t) {
    t.HF_FIELD(ResumeButton)
        .Doc("the menu's resume button, shown only with a game to resume")
        .Needs("resuming is never offered")
        .HF_FIELD(Skibidi)
        .Doc("the resume flag read from the store at the start");
}

void CanResume::OnStart() {
    // Read before the button is checked, so Skibidi holds the flag even without one. A new game's
    // erase does not spare this key, and a missing key reads 0.
    Skibidi = engine().store().GetInt("CanResume");
    GameObject* button = ResumeButton.get();
    if (!button) {
        if (!ReportedAtLoad("ResumeButton"))
            Log::Content("CanResume on \"" + gameObject().path() +
                         "\" has no ResumeButton: resuming is never offered");
        return;
    }
    // A flag means exactly 1; anything else leaves the button hidden.
    if (Skibidi == 1) button->SetActive(true);
}
