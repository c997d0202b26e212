// The touch buttons drive the real player controller: the crouch button crouches on whatever
// key the scene's controller crouches on.
#include <gtest/gtest.h>

#include "TouchDriver.h"
#include "helpers/PlayerRig.h"

namespace hf {
namespace {

TEST(TouchPlayer, TheCrouchButtonCrouchesOnTheControllersKey) {
    for (const KeyCode key : {KeyCode::LeftControl, KeyCode::C}) {
        SCOPED_TRACE(KeyName(key));
        PlayerController::isCroughing = false;
        test::PlayerRig rig;
        rig.AddPlayer();
        rig.controller->CroughKey = key;
        test::TouchDriver events;  // builds the events only
        auto owned = std::make_unique<TouchInput>(nullptr);
        TouchInput& touch = *owned;
        touch.SetScreen(1280, 720, 1, true);
        rig.engine.setInput(std::move(owned));
        rig.Settle();
        const TouchRect& r = touch.layout().rect(TouchControl::Crouch);
        touch.Handle(events.Finger(SDL_FINGERDOWN, 1, r.centreX(), r.centreY()));
        rig.Frames(30);
        EXPECT_TRUE(touch.GetKey(key));
        EXPECT_TRUE(PlayerController::isCroughing);
        EXPECT_LT(rig.capsule->height, rig.controller->InstallCroughHeight);
    }
}

}  // namespace
}  // namespace hf
