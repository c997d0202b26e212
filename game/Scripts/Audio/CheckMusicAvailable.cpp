// One slot of the tape menu.
#include "Scripts/Audio/CheckMusicAvailable.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Turns a stored tape key into an unlocked menu slot. At start, a stored value of exactly 1 leads
// to Available, which works on the Button and Image of the slot's own object; any other value
// leaves the slot as the scene set it. Check looks for the same two components and reports what
// Available would have to do without.
HF_DEFINE_COMPONENT(CheckMusicAvailable, Component)

void CheckMusicAvailable::Describe(TypeBuilder<CheckMusicAvailable>& t) {
    t.HF_FIELD(StoreKeyName)
        .Doc("the tape key of this slot")
        .HF_FIELD(MusicImage)
        .Doc("the picture shown once the tape is collected")
        .HF_FIELD(QuestionMarkImage)
        .Doc("the picture of a locked slot")
        .HF_OP(Available)
        .Doc("unlocks the slot");
}

void CheckMusicAvailable::OnStart() {
    // Once: a tape collected while the slot exists stays locked until the scene starts again.
    if (engine().store().GetInt(StoreKeyName) == 1) Available();
}

// Does not look at the key itself, so a scene hook bound to it unlocks the slot regardless. It
// stores nothing either: the next start goes by the key again.
void CheckMusicAvailable::Available() {
    const std::string where = "CheckMusicAvailable on \"" + gameObject().path() + "\"";
    // Button and Image are handled independently, so a slot without an Image still becomes
    // pressable.
    if (Button* button = gameObject().GetComponent<Button>()) {
        button->SetInteractable(true);
    } else if (!reportedButton_) {
        reportedButton_ = true;
        if (!ReportedAtLoad(""))
            Log::Content(where + " has no Button on its object: the slot cannot be pressed");
    }
    if (Image* image = gameObject().GetComponent<Image>()) {
        image->SetSprite(MusicImage);
    } else if (!reportedImage_) {
        reportedImage_ = true;
        if (!ReportedAtLoad(""))
            Log::Content(where + " has no Image on its object: the slot keeps its look");
    }
}

void CheckMusicAvailable::Check(CheckReport& report) const {
    // Two separate tests, so an object lacking both components gets both entries.
    if (!gameObject().GetComponent<Button>())
        report.Add(*this, "", "no Button on this object: the slot cannot be pressed");
    if (!gameObject().GetComponent<Image>())
        report.Add(*this, "", "no Image on this object: the slot keeps its look");
}
