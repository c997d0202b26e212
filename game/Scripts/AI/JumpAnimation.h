// Raises a character's "Jump" animation flag while its navigation agent crosses a link.
#pragma once

#include "engine/core/Component.h"

namespace hf {
class Animator;
class NavAgent;
}  // namespace hf

class JumpAnimation : public hf::Component {
    HF_COMPONENT(JumpAnimation)
public:
    static void Describe(hf::TypeBuilder<JumpAnimation>& t);

    hf::Ref<hf::Animator> animator;

    void OnStart() override;
    void OnFrame() override;

private:
    hf::Ref<hf::NavAgent> agent;
};
