// Freeing the pointer as a menu scene starts.
#include "Scripts/Menu/MouseLock.h"

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"

using namespace hf;

HF_DEFINE_COMPONENT(MouseLock, Component)

void MouseLock::Describe(TypeBuilder<MouseLock>&) {}

void MouseLock::OnStart() {
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::None);
    input.SetCursorVisible(true);
    // A game left with the pause menu open stopped time; it runs again here.
    engine().SetTimeScale(1);
    PlayerController::UnPause();
}
