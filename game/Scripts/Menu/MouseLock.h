// For scenes that need a free pointer (the menus, the credits, game over): as the scene starts
// it frees and shows the pointer, runs game time at its normal speed again and releases a
// player frozen in an earlier scene.
#pragma once

#include "engine/core/Component.h"

class MouseLock : public hf::Component {
    HF_COMPONENT(MouseLock)
public:
    static void Describe(hf::TypeBuilder<MouseLock>& t);

    void OnStart() override;
};
