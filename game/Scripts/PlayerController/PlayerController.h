// The first-person controller: walks, runs, crouches and jumps with the character capsule,
// turns the body and pitches the camera holder, widens the view while running, and keeps the
// player's shared movement flags. Also owns the freeze and release of the player.
#pragma once

#include "Scripts/CustomEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Input.h"

namespace hf {
class CharacterCapsule;
class Camera;
}  // namespace hf

class PlayerController : public hf::Component {
    HF_COMPONENT(PlayerController)
public:
    static void Describe(hf::TypeBuilder<PlayerController>& t);

    // ---- Class-wide state every component may read and write ----
    static inline PlayerStates playerState = PlayerStates::IDK;
    static inline float gravity = 20;
    static hf::Ref<hf::CharacterCapsule> characterController;
    static inline bool canMove = true;
    static inline bool canJump = true;
    static inline bool CanRun = true;
    static inline bool CanCrough = true;
    static inline bool isMoving = false;
    static inline bool isJumping = false;
    static inline bool isRunning = false;
    static inline bool isCroughing = false;
    static inline bool isPause = false;

    // A controller needs its capsule on its own object.
    void Check(hf::CheckReport& report) const override;

    // Freezes the player (menus, cutscenes, teleports). Does not nest.
    static void Pause();
    // Releases the player, whatever number of Pause calls came before, unless something holds
    // the player (HeldBy): then it does nothing, and the hold releases the player as it ends.
    static void UnPause();

    // What holds the player frozen beyond a plain Pause, in the current scene: a cutscene that
    // plays, or the player's death (which wins when both do, since it outlasts its cutscene).
    // The one answer every release asks: the pause menu, checkpoints, the debug keys and every
    // other caller of UnPause.
    enum class Hold { None, Cutscene, Death };
    static Hold HeldBy();

    // ---- Tuning (scene fields) ----
    hf::Ref<hf::GameObject> Camera;  // the camera holder the look input pitches
    float walkingSpeed = 3;
    float CroughSpeed = 1;
    float RuningSpeed = 4;
    float jumpSpeed = 6;
    float lookSpeed = 2;
    float lookXLimit = 80;
    float RunningFOV = 65;
    float SpeedToFOV = 4;
    float CroughHeight = 1;
    float timeToRunning = 2;
    hf::KeyCode CroughKey = hf::KeyCode::LeftControl;

    // ---- State ----
    hf::Vec3 moveDirection{0, 0, 0};
    float InstallCroughHeight = 2;
    float rotationX = 0;
    float InstallFOV = 60;
    hf::Ref<hf::Camera> cam;
    float vertical = 0;
    float horizontal = 0;
    float Lookvertical = 0;
    float Lookhorizontal = 0;
    float RunningValue = 4;
    float WalkingValue = 3;
    bool JumpOnce = false;
    bool once = false;

    void OnCreate() override;
    // The view's pitch, so a scene file saved while it plays keeps where the player looks.
    void KeepOnReload(const hf::Component& old) override;
    void OnFrame() override;

private:
    hf::Sequence DelayJump();
    hf::Sequence DelayJump2();
    hf::Sequence DelayEnableAudio();
    void look(float dt);
    void holdLook();
    void crouchOrStand(hf::CharacterCapsule& capsule, float dt);
};
