// The interaction prompt.
#include "Scripts/PlayerController/IntractManager.h"

#include "Scripts/PlayerController/PromptText.h"
#include "Scripts/PlayerController/RayCaster.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Shows or hides the prompt each frame by the layer of the object RayCaster names, then chooses
// its words. The ray is looked up once at the start, while visibility is worked out afresh every
// frame, so the prompt follows the look with no state to reset.
HF_DEFINE_COMPONENT(IntractManager, Component)

void IntractManager::Describe(TypeBuilder<IntractManager>& t) {
    t.HF_FIELD(IntractImage)
        .Doc("the prompt shown while the player looks at something usable")
        .HF_FIELD(IntractText)
        .Doc("the prompt's words, from the looked-at object's PromptText or DefaultText")
        .HF_FIELD(DefaultText)
        .Doc("what the prompt says for a usable object without a PromptText")
        .HF_FIELD(ray)
        .Doc("the look ray that says what the player looks at");
}

void IntractManager::OnStart() {
    ray = scene().FindComponent<RayCaster>();
}

void IntractManager::OnFrame() {
    GameObject* prompt = IntractImage.get();
    if (!prompt) return;
    const RayCaster* r = ray.get();
    const GameObject* looked = r ? r->HitObject.get() : nullptr;
    // With no layer named "Key" nothing matches and the prompt stays hidden.
    const int key = Layers::NameToLayer("Key");
    // A missing layer gives a negative index, which is ruled out before the comparison.
    const bool usable = looked && key >= 0 && looked->layer == key;
    prompt->SetActive(usable);
    Text* words = IntractText.get();
    // A hidden prompt keeps its last words; they are corrected in the frame it shows again.
    if (!usable || !words) return;
    const PromptText* own = looked->GetComponent<PromptText>();
    // A PromptText with empty text counts as having none.
    const std::string& said = own && !own->text.empty() ? own->text : DefaultText;
    // Sets the text only when the words change, not on every frame of looking.
    if (words->text != said) words->SetText(said);
}

void IntractManager::Check(CheckReport& report) const {
    if (!IntractImage) report.Add(*this, "IntractImage", "is not set: no prompt shows");
    if (!scene().FindComponent<RayCaster>(true))
        report.Add(*this, "ray", "no RayCaster in the scene: the prompt never shows");
    if (Layers::NameToLayer("Key") < 0)
        report.Add(*this, "", "no layer is named \"Key\": the prompt never shows");
}
