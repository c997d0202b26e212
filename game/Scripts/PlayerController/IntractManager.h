// The interaction prompt: shown while the player looks at an object on the layer "Key".
#pragma once

#include <string>

#include "engine/core/Component.h"

class RayCaster;
namespace hf {
class Text;
}

class IntractManager : public hf::Component {
    HF_COMPONENT(IntractManager)
public:
    static void Describe(hf::TypeBuilder<IntractManager>& t);

    hf::Ref<hf::GameObject> IntractImage;
    // The prompt's words: the looked-at object's PromptText, else DefaultText, so the prompt
    // never shows as a bare mark.
    hf::Ref<hf::Text> IntractText;
    std::string DefaultText = "Use";
    hf::Ref<RayCaster> ray;

    void OnStart() override;
    // The prompt, the look ray and the layer "Key" the prompt goes by.
    void Check(hf::CheckReport& report) const override;
    void OnFrame() override;
};
