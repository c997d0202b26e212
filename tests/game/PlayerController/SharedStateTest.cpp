// Freezing and releasing the player: what Pause and UnPause leave behind.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// Reads static flags of two classes, so it needs no player object. Gravity is not part of it and
// has to be checked separately.
bool AllPermissions() {
    return PlayerController::canMove && PlayerController::canJump && PlayerController::CanRun &&
           PlayerController::CanCrough && PlayerAttack::CanAttack && !PlayerController::isPause;
}

TEST(SharedState, PauseFreezesAndOneUnPauseReleasesWhateverCameBefore) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    PlayerController::Pause();
    EXPECT_EQ(PlayerController::gravity, 0);
    // The flags are joined with "or" before the negation, so a single permission left on fails the
    // check.
    EXPECT_FALSE(PlayerController::canMove || PlayerController::canJump ||
                 PlayerController::CanRun || PlayerController::CanCrough || PlayerAttack::CanAttack);
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(rig.capsule->enabled);
    EXPECT_FALSE(rig.bob->Enabled);

    // Pauses do not nest: after two of them one release must restore everything, which a pause
    // counter or a saved copy of the already frozen state would break.
    PlayerController::Pause();
    PlayerController::UnPause();
    EXPECT_EQ(PlayerController::gravity, 20);
    EXPECT_TRUE(AllPermissions());
    EXPECT_TRUE(rig.capsule->enabled);
    EXPECT_TRUE(rig.bob->Enabled);
}

TEST(SharedState, UnPauseRestoresGravityToTwentyNotToWhatItWas) {
    PlayerRig rig;
    rig.AddPlayer();
    // Any value other than 0 and 20 serves here: it tells a fixed reset apart from a restored
    // earlier value.
    PlayerController::gravity = 7;
    PlayerController::Pause();
    PlayerController::UnPause();
    EXPECT_EQ(PlayerController::gravity, 20);
}

TEST(SharedState, UnPauseWithoutAPlayerChangesTheFlagsAndLeavesTheRestAlone) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    // The capsule belongs to a scene that is gone: the reference reads empty.
    rig.engine.NewScene("Menu");
    PlayerController::Pause();
    EXPECT_TRUE(PlayerController::isPause);
    PlayerController::UnPause();
    EXPECT_TRUE(AllPermissions());
    // Nothing is asserted after these frames; they let the engine run on with the flags released
    // and no player in the scene.
    rig.engine.RunFrames(3, hf::test::kFrame);
}

TEST(SharedState, UnPauseEndsAJumpDelayAtOnce) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetButton("Jump", true);
    ASSERT_GT(rig.Until([] { return !PlayerController::canJump; }), 0);
    // Let go before the release, so a held button cannot start another jump. No frame runs between
    // the release and the check, so the delay cannot have run out by itself.
    rig.input->SetButton("Jump", false);
    PlayerController::UnPause();
    EXPECT_TRUE(PlayerController::canJump);
}

TEST(SharedState, APausedPlayerHangsMidJumpAndFallsAgainAfterUnPause) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetButton("Jump", true);
    rig.Frames(10);
    rig.input->SetButton("Jump", false);
    const float y = rig.player->transform().position().y;
    // The player rests at a height of about 1, so this makes sure the pause comes while it is in
    // the air; otherwise holding still would prove nothing.
    ASSERT_GT(y, 1.3f);
    PlayerController::Pause();
    rig.Frames(60);
    EXPECT_FLOAT_EQ(rig.player->transform().position().y, y);
    PlayerController::UnPause();
    // Landing needs both gravity and the capsule back, so reaching the ground shows that the
    // release restored the fall and not only the flags.
    ASSERT_GT(rig.Until([&] { return rig.capsule->isGrounded(); }), 0);
    EXPECT_NEAR(rig.player->transform().position().y, 1.0f, 0.05f);
}

}  // namespace
