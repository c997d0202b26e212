// The first-person controller, and the player's freeze and release.
#include "Scripts/PlayerController/PlayerController.h"

#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/Menu/PlayerSettings.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "Scripts/PlayerController/HeadBob.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Queries.h"
#include "engine/render/Camera.h"

using namespace hf;

// Turns input into the movement of the player's capsule and the turning of the view. OnFrame works
// in a fixed order: landing, gravity, walking and running, jump, the capsule's move, look, then
// crouching, whose results the next frame's speed and gates use. Pause and UnPause are static and
// act through shared flags, which reach PlayerAttack and HeadBob as well, and UnPause gives way
// while a cutscene or the death holds the player. Short sequences give the jump back and end the
// silence at level start.
HF_DEFINE_COMPONENT(PlayerController, Component)

Ref<CharacterCapsule> PlayerController::characterController;

void PlayerController::Describe(TypeBuilder<PlayerController>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(playerState)
        .HF_STATIC(gravity)
        .HF_STATIC(characterController)
        .HF_STATIC(canMove)
        .HF_STATIC(canJump)
        .HF_STATIC(CanRun)
        .HF_STATIC(CanCrough)
        .HF_STATIC(isMoving)
        .HF_STATIC(isJumping)
        .HF_STATIC(isRunning)
        .HF_STATIC(isCroughing)
        .HF_STATIC(isPause);
    t.HF_FIELD(Camera)
        .Doc("the object that holds the player's camera and turns with the look")
        .HF_FIELD(walkingSpeed, {1, 10})
        .Doc("walking pace, metres per second")
        .HF_FIELD(CroughSpeed, {0.1, 8})
        .Doc("crouching pace, metres per second")
        .HF_FIELD(RuningSpeed, {2, 20})
        .Doc("running pace, metres per second")
        .HF_FIELD(jumpSpeed, {0, 20})
        .Doc("upward speed a jump starts with, metres per second")
        .HF_FIELD(lookSpeed, {0.1, 10})
        .Doc("how fast the view turns with the look input")
        .HF_FIELD(lookXLimit, {10, 120})
        .Doc("farthest the view tilts up or down, degrees")
        .HF_FIELD(RunningFOV)
        .Doc("field of view while running, degrees")
        .HF_FIELD(SpeedToFOV)
        .Doc("how fast the field of view follows the pace, per second")
        .HF_FIELD(CroughHeight)
        .Doc("the capsule's height while crouching, metres")
        .HF_FIELD(timeToRunning)
        .Doc("seconds of holding run before the full running pace")
        .HF_FIELD(CroughKey)
        .Doc("the key that crouches")
        .HF_FIELD(moveDirection)
        .Doc("the current movement, metres per second")
        .HF_FIELD(InstallCroughHeight)
        .Doc("the standing height, taken at the start")
        .HF_FIELD(rotationX)
        .Doc("the view's tilt up or down, degrees")
        .HF_FIELD(InstallFOV)
        .Doc("the resting field of view, taken at the start")
        .HF_FIELD(cam)
        .Doc("the camera itself")
        .HF_FIELD(vertical)
        .Doc("the forward and back move input")
        .HF_FIELD(horizontal)
        .Doc("the sideways move input")
        .HF_FIELD(Lookvertical)
        .Doc("the up and down look input")
        .HF_FIELD(Lookhorizontal)
        .Doc("the sideways look input")
        .HF_FIELD(RunningValue)
        .Doc("the running pace in use now")
        .HF_FIELD(WalkingValue)
        .Doc("the walking pace in use now")
        .HF_FIELD(JumpOnce)
        .Doc("a jump is under way; landing grants the next one after a delay")
        .HF_FIELD(once)
        .Doc("the player crouched; standing up again delays the next jump")
        .Op("Pause", [](PlayerController&) { Pause(); })
        .Doc("freezes the player; does not nest")
        .Op("UnPause", [](PlayerController&) { UnPause(); })
        .Doc(
            "releases the player, however often it was frozen, unless a cutscene or the death "
            "holds them");
}

namespace {
// Goes through the current engine because its callers are static and have no component to ask for
// a scene. Null when no engine or scene is current.
HeadBob* sceneHeadBob() {
    if (!Engine::HasCurrent() || !Engine::Current().scene()) return nullptr;
    return Engine::Current().scene()->FindComponent<HeadBob>();
}
}  // namespace

void PlayerController::Pause() {
    // OnFrame keeps running during a pause, so with gravity left on, an airborne player would
    // gather fall speed and be released with it.
    gravity = 0;
    PlayerAttack::CanAttack = false;
    isPause = true;
    canMove = canJump = CanRun = CanCrough = false;
    if (CharacterCapsule* capsule = characterController.get()) capsule->SetEnabled(false);
    if (HeadBob* bob = sceneHeadBob()) bob->Enabled = false;
}

PlayerController::Hold PlayerController::HeldBy() {
    if (!Engine::HasCurrent() || !Engine::Current().scene()) return Hold::None;
    const Scene& scene = *Engine::Current().scene();
    // Asked before cutscenes, so the death is the answer even while its own cutscene plays.
    if (Cutscene::DeathHolds(scene)) return Hold::Death;
    if (Cutscene::AnyPlaying(scene)) return Hold::Cutscene;
    return Hold::None;
}

void PlayerController::UnPause() {
    // A cutscene or the death gives the player back itself once it is over; whatever else
    // releases the player meanwhile (a menu, a checkpoint, a key, a hook) must not.
    if (HeldBy() != Hold::None) return;
    // Everything Pause switches off is switched on again from here down; whatever is added to one
    // must be added to the other.
    PlayerAttack::CanAttack = true;
    if (CharacterCapsule* capsule = characterController.get()) capsule->SetEnabled(true);
    gravity = 20;  // a fixed value, not the one from before the pause
    isPause = false;
    canMove = canJump = CanRun = CanCrough = true;
    if (HeadBob* bob = sceneHeadBob()) bob->Enabled = true;
}

// Carries only the view's tilt over. The cast is unchecked, so the caller must pass a
// PlayerController.
void PlayerController::KeepOnReload(const Component& old) {
    rotationX = static_cast<const PlayerController&>(old).rotationX;
}

void PlayerController::OnCreate() {
    CharacterCapsule* capsule = gameObject().GetComponent<CharacterCapsule>();
    // Kept in a static reference so that Pause, UnPause and HeadBob reach the capsule without a
    // controller at hand. A controller created later replaces it.
    characterController = capsule;
    // The hf:: is needed, since plain Camera means this class's own field here.
    cam = gameObject().GetComponentInChildren<hf::Camera>(false);
    Input& input = engine().input();
    input.SetLockMode(CursorLockMode::Locked);
    input.SetCursorVisible(false);
    // The on-screen controls have someone to steer in this scene.
    input.SetTouchControlsInUse(true);
    // Height and field of view are taken before any crouch or run changes them; crouchOrStand and
    // look ease back to these values.
    if (capsule) InstallCroughHeight = capsule->height;
    if (cam) InstallFOV = cam->fieldOfView;
    RunningValue = RuningSpeed;
    WalkingValue = walkingSpeed;
    // Silent from here until DelayEnableAudio sets the volume two seconds later.
    engine().SetMasterVolume(0);
    StartSequence("DelayEnableAudio", DelayEnableAudio());
    if (capsule) capsule->setMaterial({0, 0});
    if (!capsule)
        Log::Content("PlayerController on \"" + gameObject().path() +
                     "\" has no CharacterCapsule on its object: the player cannot move");
}

Sequence PlayerController::DelayJump() {
    co_await Seconds(0.5f);
    canJump = true;
}

// The same wait as DelayJump, but started when the player begins to stand up from a crouch.
Sequence PlayerController::DelayJump2() {
    co_await Seconds(0.5f);
    canJump = true;
}

Sequence PlayerController::DelayEnableAudio() {
    co_await Seconds(2);
    // The volume the player chose in the menu, not full volume whatever was chosen.
    engine().SetMasterVolume(engine().hasStore() ? PlayerSettings::Volume(engine().store()) : 1);
}

void PlayerController::OnFrame() {
    CharacterCapsule* capsule = gameObject().GetComponent<CharacterCapsule>();
    if (!capsule) return;
    const float dt = engine().time().deltaTime;
    const Input& input = engine().input();
    // Read once before the move, so landing, gravity and jump all judge this frame by the same
    // ground state.
    const bool grounded = capsule->isGrounded();

    // Landing from a jump: jumping is granted again after a delay.
    if (grounded && JumpOnce) {
        // Cleared at once, so a landing starts one delay and not one on every grounded frame.
        JumpOnce = false;
        StartSequence("DelayJump", DelayJump());
    }
    // Gravity. On the ground the vertical speed is kept: it presses the capsule down and is
    // the starting fall speed when the player walks off an edge.
    if (!grounded) {
        CanCrough = false;
        isJumping = true;
        // With gravity 20 and a frame of 0.02 s this takes off 0.4 each time, so a jump begun at 8
        // stops rising after 20 frames.
        moveDirection.y -= gravity * dt;
    } else if (!isCroughing && !isPause) {
        // Skipped while crouched or paused, so the CanCrough that Pause cleared is not granted
        // again here.
        CanCrough = true;
        isJumping = false;
    }
    const Vec3 forward = transform().forward();
    const Vec3 right = transform().right();
    // The run gate reads the previous frame's isMoving.
    isRunning = !isCroughing && CanRun && isMoving && input.GetKey(KeyCode::LeftShift);
    // RunningValue is still last frame's, and it is held at WalkingValue while not running, so a
    // run's first frame moves at walking pace. Crouching slows the player through WalkingValue
    // too.
    const float speed = isRunning ? RunningValue : WalkingValue;
    if (canMove) {
        vertical = speed * input.GetAxis("Vertical");
        horizontal = speed * input.GetAxis("Horizontal");
    } else {
        // Zero input also makes isMoving false below, which ends a run in the next frame.
        vertical = horizontal = 0;
    }
    // A run starts at the walking speed and rises toward the running speed.
    RunningValue = isRunning ? Blend(RunningValue, RuningSpeed, timeToRunning * dt) : WalkingValue;
    const Vec3 planar = forward * vertical + right * horizontal;
    // Only x and z are replaced; y belongs to gravity and the jump.
    moveDirection.x = planar.x;
    moveDirection.z = planar.z;
    // GetButton stays true while the button is held, so canJump is what spaces the jumps: it is
    // cleared here and comes back only after a delay.
    if (input.GetButton("Jump") && canMove && canJump && grounded) {
        JumpOnce = true;
        // Replaces the vertical speed instead of adding to it, so the downward speed kept on the
        // ground does not weaken the jump.
        moveDirection.y = jumpSpeed;
        canJump = false;
        isJumping = true;
    }
    // Tests isPause and not canMove, so a player who merely may not walk still falls.
    if (!isPause) capsule->Move(moveDirection * dt);
    isMoving = horizontal != 0 || vertical != 0;
    if (canMove)
        look(dt);
    else
        holdLook();
    // Runs without canMove as well. Pause clears CanCrough, so a crouching player then takes the
    // standing path.
    crouchOrStand(*capsule, dt);
}

void PlayerController::look(float dt) {
    const Input& input = engine().input();
    const float y = input.GetAxis("Mouse Y");
    Lookvertical = -y;
    // With a limit of 80 and lookSpeed 2, a tilt of 79 and an input of -1 give 81, held at 80.
    rotationX = std::clamp(rotationX - y * lookSpeed, -lookXLimit, lookXLimit);
    if (GameObject* holder = Camera.get())
        holder->transform().localRotation = EulerToQuat({rotationX, 0, 0});
    Lookhorizontal = input.GetAxis("Mouse X");
    // The sideways turn goes to the body and the tilt only to the camera's holder, so looking up
    // or down does not bend the walking direction.
    transform().RotateSelf({0, Lookhorizontal * lookSpeed, 0});
    if (hf::Camera* c = cam.get()) {
        // isRunning rests on last frame's isMoving, so the fresh value is tested too and the view
        // narrows back as soon as the input stops.
        const float target = isRunning && isMoving ? RunningFOV : InstallFOV;
        c->fieldOfView = Blend(c->fieldOfView, target, SpeedToFOV * dt);
    }
}

void PlayerController::holdLook() {
    GameObject* holder = Camera.get();
    if (!holder) return;
    // A camera a cutscene turned is picked up where it was.
    const float pitch = holder->transform().localEulerAngles().x;
    // Brings the angle into -180 to 180, the form look() clamps: 350 becomes 530, wraps to 170 and
    // ends as -10, while 30 stays 30. Left at 350, it would snap to the upper limit once looking
    // resumes.
    rotationX = WrapAngle360(pitch + 180) - 180;
    holder->transform().localRotation = EulerToQuat({rotationX, 0, 0});
}

void PlayerController::crouchOrStand(CharacterCapsule& capsule, float dt) {
    const Input& input = engine().input();
    if (input.GetKey(CroughKey) && CanCrough) {
        // On the ground the capsule keeps its feet as it shrinks, so crouching never lifts the
        // player off the floor (an airborne frame would withdraw CanCrough).
        isCroughing = true;
        capsule.height = Blend(capsule.height, CroughHeight, 5 * dt);
        WalkingValue = Blend(WalkingValue, CroughSpeed, 6 * dt);
        // Repeated every crouched frame, so a jump delay that runs out meanwhile does not allow a
        // jump.
        canJump = false;
        once = true;
        return;
    }
    // Headroom: stay crouched while something is less than 1.5 units above the camera.
    hf::Camera* c = gameObject().GetComponentInChildren<hf::Camera>(false);
    const Vec3 from = c ? c->transform().position() : transform().position();
    RaycastHit hit;
    if (Physics::Raycast(from, transform().up(), 1.5f, hit)) return;
    // Fully upright: the steps below rest until the next crouch changes the height.
    if (capsule.height == InstallCroughHeight) return;
    // Starts the jump delay on the first frame of standing up only, though the rise takes many.
    if (once) {
        once = false;
        StartSequence("DelayJump2", DelayJump2());
    }
    // Cleared when the rise begins, not when it ends, so running is possible and FixPlayerPos
    // changes its offset while the height is still growing.
    isCroughing = false;
    capsule.height = Blend(capsule.height, InstallCroughHeight, 6 * dt);
    WalkingValue = Blend(WalkingValue, walkingSpeed, 4 * dt);
}

void PlayerController::Check(CheckReport& report) const {
    // Looks on this object alone, as OnCreate and OnFrame do; a capsule on a child would not serve
    // them.
    if (!gameObject().GetComponent<CharacterCapsule>())
        report.Add(*this, "characterController",
                   "no CharacterCapsule on this object: the player cannot move");
}
