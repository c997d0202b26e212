/*
 * Collects SDL touches, keys and mouse motion as they arrive and turns them into one snapshot per
 * frame for the game to query. Handle feeds a shared State under its mutex: presses become counts
 * on channels, one per key plus one for jump, and look motion adds up. BeginFrame then finds the
 * crouch key, drops fingers if the controls are inactive and latches the snapshot that GetAxis,
 * GetKey and the other queries read. Lifecycle events take their own path, which wipes the pending
 * input and raises a pause request for the window loop.
 */
#include "app/touch/TouchInput.h"

#include <algorithm>
#include <cmath>

#include "Scripts/PlayerController/PlayerController.h"
#include "app/touch/TouchState.h"
#include "engine/core/Engine.h"
#include "engine/core/Store.h"

namespace hf {
namespace {

int ChannelOf(KeyCode key) {
    return static_cast<int>(key);
}

// Jump has no key in the control table, so KeyCode::None stands for the jump channel here.
int ChannelOf(TouchControl control) {
    const KeyCode key = ControlInfo(control).key;
    return key == KeyCode::None ? kJumpChannel : ChannelOf(key);
}

// Picks out the events that Handle must pass to HandleLifecycle instead of treating as input.
bool IsLifecycle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
        case SDL_APP_TERMINATING:
            return true;
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        default:
            return false;
    }
}

// Buttons beyond these three give -1, which Handle skips before it can index a channel.
int MouseChannel(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return ChannelOf(KeyCode::Mouse0);
        case SDL_BUTTON_RIGHT:
            return ChannelOf(KeyCode::Mouse1);
        case SDL_BUTTON_MIDDLE:
            return ChannelOf(KeyCode::Mouse2);
        default:
            return -1;
    }
}

}  // namespace

// ---- State ----

float TouchInput::State::scale() const {
    // Look and stick distances are divided by this value, so it must stay above zero; SetScreen
    // keeps reportedScale positive.
    if (settings.dpScaleOverride > 0) return settings.dpScaleOverride;
    return reportedScale;
}

// Works from the copy of the game's show flag that Handle and BeginFrame refresh, so it is only as
// new as the last event or frame.
bool TouchInput::State::controlsActive() const {
    return shown && (touchScreen || settings.showOnDesktop);
}

// Crouch goes through crouchKey because a scene's player may name another key; the rest come from
// the fixed control table.
int TouchInput::State::channelOf(TouchControl control) const {
    return control == TouchControl::Crouch ? ChannelOf(crouchKey) : ChannelOf(control);
}

// Compares channels, not controls, so the keyboard toggles too: with runToggle on, LeftShift flips
// the run state just as the Run button does.
bool TouchInput::State::isToggle(int channel) const {
    return (settings.crouchToggle && channel == channelOf(TouchControl::Crouch)) ||
           (settings.runToggle && channel == channelOf(TouchControl::Run));
}

void TouchInput::State::FollowCrouchKey(const Scene* scene) {
    if (scene != crouchScene) {
        crouchScene = scene;
        crouchFound = false;
    }
    // Looked for until the scene has a player: one may be spawned after the scene loads.
    if (crouchFound) return;
    // Stays the choice while the scene has no player, or when its player names no key.
    KeyCode key = KeyCode::LeftControl;
    if (const auto* player = scene ? scene->FindComponent<PlayerController>(true) : nullptr) {
        crouchFound = true;
        if (player->CroughKey != KeyCode::None) key = player->CroughKey;
    }
    if (key == crouchKey) return;
    // The old key stops being a toggle here, so a state left on would have no second press to end
    // it. Its holders stay, since the fingers and keys behind them still send their own releases.
    channels[ChannelOf(crouchKey)].toggled = false;
    crouchKey = key;
}

// A toggle flips on each press and reports a key-down only when it turns on. Other channels count
// holders, so a finger and a key can share one: the first press makes the count 1 and marks a
// key-down, the second makes it 2 without another, and the channel stays held until both let go.
void TouchInput::State::Press(int channel) {
    TouchChannel& c = channels[channel];
    if (isToggle(channel)) {
        c.toggled = !c.toggled;
        if (c.toggled) c.pendingDown = true;
        return;
    }
    if (++c.holders == 1) c.pendingDown = true;
}

void TouchInput::State::Release(int channel) {
    TouchChannel& c = channels[channel];
    // Toggles change on the press alone and never took a holder, so there is nothing to give back.
    if (isToggle(channel)) return;
    // A key let go that went down before the layer saw it (focus came back with it held).
    c.holders = std::max(0, c.holders - 1);
}

void TouchInput::State::FingerDown(const SDL_TouchFingerEvent& e) {
    const auto id = std::make_pair(e.touchId, e.fingerId);
    // A down for a finger still on record means its lift was lost: it starts over.
    if (auto it = fingers.find(id); it != fingers.end()) {
        LiftFinger(it->second);
        fingers.erase(it);
    }
    if (!controlsActive()) return;
    TouchFinger f;
    // SDL reports finger positions as fractions of the window, while the layout is in drawable
    // pixels: 0.25 across a width of 1920 is 480.
    f.x = f.lastX = e.x * static_cast<float>(width);
    f.y = f.lastY = e.y * static_cast<float>(height);
    const TouchControl button = layout.ButtonAt(f.x, f.y);
    // Stick and look allow one finger each. A second finger in the same zone is not recorded, so
    // its later motion and lift find nothing and do nothing.
    auto taken = [this](TouchFinger::Role role) {
        for (auto& [_, other] : fingers)
            if (other.role == role) return true;
        return false;
    };
    // Buttons are tested first because they lie over the look pad, which would otherwise swallow
    // their touches.
    if (button != TouchControl::Count) {
        f.role = TouchFinger::Role::Button;
        f.control = button;
        // The channel is kept with the finger so that its lift releases what it pressed, even if
        // the crouch key changes in between.
        f.channel = channelOf(button);
        Press(f.channel);
    } else if (layout.stickZone.Contains(f.x, f.y)) {
        if (taken(TouchFinger::Role::Stick)) return;
        f.role = TouchFinger::Role::Stick;
        // A floating stick starts centred under the thumb and so reads zero; a fixed one is
        // deflected at once by a touch away from its centre.
        f.baseX = settings.fixedStick ? layout.fixedStickX : f.x;
        f.baseY = settings.fixedStick ? layout.fixedStickY : f.y;
    } else if (layout.lookPad.Contains(f.x, f.y)) {
        if (taken(TouchFinger::Role::Look)) return;
        f.role = TouchFinger::Role::Look;
    } else {
        return;
    }
    fingers.emplace(id, f);
}

void TouchInput::State::FingerMotion(const SDL_TouchFingerEvent& e) {
    auto it = fingers.find({e.touchId, e.fingerId});
    if (it == fingers.end()) return;  // an ignored finger, or one released by a pause
    TouchFinger& f = it->second;
    f.x = e.x * static_cast<float>(width);
    f.y = e.y * static_cast<float>(height);
    // A finger on Attack also turns the view, so one thumb can attack and aim.
    const bool looks = f.role == TouchFinger::Role::Look ||
                       (f.role == TouchFinger::Role::Button && f.control == TouchControl::Attack);
    if (!looks) return;
    // Dividing by the scale makes a drag count by its dp length, not its pixels: at scale 2, 20 px
    // is 10 dp, times the sensitivity.
    const float perPx = settings.touchSensitivity / scale();
    lookX += (f.x - f.lastX) * perPx;
    // Screen y grows downward, so the difference is taken the other way round to make an upward
    // drag positive, unless invertY flips it.
    lookY += (f.lastY - f.y) * perPx * (settings.invertY ? -1.0f : 1.0f);
    // Each motion adds only the step since the previous one; without this the whole drag would be
    // counted again.
    f.lastX = f.x;
    f.lastY = f.y;
}

void TouchInput::State::FingerUp(const SDL_TouchFingerEvent& e) {
    auto it = fingers.find({e.touchId, e.fingerId});
    if (it == fingers.end()) return;
    // Finger ids come back for later touches: nothing of this one may stay.
    LiftFinger(it->second);
    fingers.erase(it);
}

// Only buttons hold a channel. Stick and look fingers act through their entry in the map, so the
// caller's erase is what ends them.
void TouchInput::State::LiftFinger(const TouchFinger& finger) {
    if (finger.role == TouchFinger::Role::Button) Release(finger.channel);
}

// Gives back only what fingers hold; keyboard and mouse holders, toggles and presses not yet
// latched stay, unlike in ReleaseAll.
void TouchInput::State::ReleaseFingers() {
    for (auto& [_, f] : fingers) LiftFinger(f);
    fingers.clear();
}

// What this frame latched stays as it is (the event filter may call this while the game reads
// it); the next frame latches everything let go.
void TouchInput::State::ReleaseAll() {
    // The counts are zeroed directly below, so the fingers need no lift of their own. One still on
    // the glass is ignored until it touches down again.
    fingers.clear();
    onScreen.clear();
    fingerTapped = false;
    for (TouchChannel& c : channels) {
        c.holders = 0;
        c.toggled = false;
        c.pendingDown = false;
    }
    lookX = lookY = 0;
}

void TouchInput::State::Relayout() {
    layout = TouchLayout::Compute(width, height, scale(), settings);
}

// Moves everything gathered since the last frame into the values the queries read, and resets the
// one-frame parts so that each press and each look step is delivered once.
void TouchInput::State::Latch() {
    horizontal = vertical = 0;
    for (auto& [_, f] : fingers) {
        if (f.role != TouchFinger::Role::Stick) continue;
        const float dx = (f.x - f.baseX) / scale(), dy = (f.y - f.baseY) / scale();
        const float r = std::hypot(dx, dy);
        const float dead = settings.deadZoneDp;
        // Inside the dead zone the axes keep their zero. Leaving the loop is enough, as FingerDown
        // admits one stick finger at most.
        if (r <= dead) break;
        // Strength starts at zero on the dead zone's rim, so there is no jump, and reaches 1 at
        // full travel: with a dead zone of 8 dp, a thumb 36 dp out gives (36 - 8) / (64 - 8) =
        // 0.5.
        const float amount = std::min(1.0f, (r - dead) / (TouchLayout::kStickTravelDp - dead));
        horizontal = dx / r * amount;
        vertical = -dy / r * amount;  // screen y grows downward; up is forward
    }
    // fingerTapped covers a touch that came and went between two frames, which onScreen no longer
    // shows.
    anyHeld = fingerTapped || !onScreen.empty();
    fingerTapped = false;
    for (TouchChannel& c : channels) {
        c.down = c.pendingDown;
        // pendingDown counts as held too, so a key pressed and released between two frames still
        // reads as held for one frame.
        c.held = c.toggled || c.holders > 0 || c.pendingDown;
        c.pendingDown = false;
        anyHeld = anyHeld || c.held;
    }
    // Reads the held flags set by the loop above, so the movement keys must be worked out after
    // it.
    auto held = [this](KeyCode a, KeyCode b) {
        return channels[ChannelOf(a)].held || channels[ChannelOf(b)].held;
    };
    const float keysX = (held(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
                        (held(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f);
    const float keysY = (held(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
                        (held(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f);
    // Stick and keys add up, and the clamp bounds the sum: a stick at 0.5 plus D gives 1, not 1.5.
    // Opposite keys cancel out.
    horizontal = std::clamp(horizontal + keysX, -1.0f, 1.0f);
    vertical = std::clamp(vertical + keysY, -1.0f, 1.0f);
    mouseX = lookX;
    mouseY = lookY;
    lookX = lookY = 0;
}

// ---- TouchInput ----

TouchInput::TouchInput(Store* store) : state_(std::make_unique<State>()), store_(store) {
    // The layout depends on the button scale and handedness, so the settings are loaded before it
    // is computed.
    state_->settings = TouchSettings::Load(store_);
    state_->Relayout();
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
TouchInput::~TouchInput() = default;

void TouchInput::SetScreen(int width, int height, float dpScale, bool touchScreen) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    // A zero, negative, infinite or NaN scale falls back to 1, which keeps the divisions by
    // scale() valid.
    s.reportedScale = std::isfinite(dpScale) && dpScale > 0 ? dpScale : 1.0f;
    s.touchScreen = touchScreen;
    s.Relayout();
    SetTouchScreen(touchScreen);
}

void TouchInput::SetWindow(SDL_Window* window) {
    std::lock_guard lock(state_->mutex);
    state_->window = window;
}

void TouchInput::Handle(const SDL_Event& e) {
    // HandleLifecycle takes the mutex itself, so these events are passed on before this method
    // locks it.
    if (IsLifecycle(e)) {
        HandleLifecycle(e);
        return;
    }
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Refreshed for each event, so a touch that follows the game hiding the controls is already
    // ignored within the same frame.
    s.shown = touchControlsShown();
    switch (e.type) {
        case SDL_FINGERDOWN:
            // A mouse posing as a finger: the mouse events themselves already count.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Records every real finger, even one that lands on no control, because AnyKey answers
            // to a touch anywhere.
            s.onScreen.insert({e.tfinger.touchId, e.tfinger.fingerId});
            s.fingerTapped = true;
            s.FingerDown(e.tfinger);
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) s.FingerMotion(e.tfinger);
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            s.onScreen.erase({e.tfinger.touchId, e.tfinger.fingerId});
            s.FingerUp(e.tfinger);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat would raise the holder count with no matching release, and would flip a
            // toggle over and over.
            if (e.key.repeat) break;
            const KeyCode key = KeyFromScancode(e.key.keysym.scancode);
            if (key == KeyCode::None) break;
            const bool down = e.type == SDL_KEYDOWN;
            // Space feeds two channels, its own for GetKey and the jump channel for GetButton, and
            // both are pressed and released together.
            for (int channel : {ChannelOf(key), key == KeyCode::Space ? kJumpChannel : -1}) {
                if (channel < 0) continue;
                down ? s.Press(channel) : s.Release(channel);
            }
            break;
        }
        // Touches come again as mouse events for Dear ImGui; the game takes them as touches.
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (s.skipMouseMotion) {
                s.skipMouseMotion = false;  // the pointer's jump back into the window
                break;
            }
            const float sens = s.settings.mouseSensitivity;
            // Mouse motion goes into the same sums as touch drags but is not divided by the dp
            // scale.
            s.lookX += static_cast<float>(e.motion.xrel) * sens;
            s.lookY -=
                static_cast<float>(e.motion.yrel) * sens * (s.settings.invertY ? -1.0f : 1.0f);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int channel = MouseChannel(e.button.button);
            if (channel < 0) break;
            e.type == SDL_MOUSEBUTTONDOWN ? s.Press(channel) : s.Release(channel);
            break;
        }
        default:
            break;
    }
}

void TouchInput::SceneChanging() {
    Input::SceneChanging();
    std::lock_guard lock(state_->mutex);
    // Only a flag is set; the crouch key is looked up in BeginFrame, where the engine hands over
    // the scene.
    state_->sceneChanged = true;
}

void TouchInput::ReleaseAll() {
    std::lock_guard lock(state_->mutex);
    state_->ReleaseAll();
}

TouchInput::Lifecycle TouchInput::HandleLifecycle(const SDL_Event& e) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    const bool focusEvent = e.type == SDL_WINDOWEVENT;
    const bool away = e.type == SDL_APP_WILLENTERBACKGROUND ||
                      e.type == SDL_APP_DIDENTERBACKGROUND || e.type == SDL_APP_TERMINATING ||
                      (focusEvent && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
    const bool back = e.type == SDL_APP_DIDENTERFOREGROUND ||
                      (focusEvent && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
    if (away) {
        s.ReleaseAll();
        if (focusEvent) s.FreePointer();
        s.pauseRequested = true;
        return e.type == SDL_APP_TERMINATING ? Lifecycle::Quit : Lifecycle::Pause;
    }
    if (back) {
        // Fingers and the pointer moved while we were away: their next motion starts afresh.
        s.ReleaseAll();
        // Only desktops skip a motion; a touch screen would otherwise lose the first move of a
        // mouse that never jumped.
        s.skipMouseMotion = !s.touchScreen;
        s.pointerFreed = false;
        return Lifecycle::Resume;
    }
    return Lifecycle::None;
}

bool TouchInput::pauseRequested() const {
    return state_->pauseRequested;
}

bool TouchInput::TakePauseRequest() {
    // Reads and clears in one atomic step, so a request raised from the event filter at the same
    // moment is not lost.
    return state_->pauseRequested.exchange(false);
}

void TouchInput::BeginFrame(Engine& engine) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // A new scene may sit where the old one was: look again whatever its address.
    if (s.sceneChanged) s.crouchFound = false;
    s.sceneChanged = false;
    // The crouch key and the fingers are settled before Latch, so a new key or hidden controls
    // already count in this frame's snapshot.
    s.FollowCrouchKey(engine.scene());
    s.shown = touchControlsShown();
    if (!s.controlsActive()) s.ReleaseFingers();
    s.Latch();
    s.ApplyPointer(lockMode_, cursorVisible_);
}

float TouchInput::GetAxis(std::string_view name) const {
    const State& s = *state_;
    if (name == "Horizontal") return s.horizontal;
    if (name == "Vertical") return s.vertical;
    if (name == "Mouse X") return s.mouseX;
    if (name == "Mouse Y") return s.mouseY;
    return 0;
}

bool TouchInput::GetButton(std::string_view name) const {
    return name == "Jump" && state_->channels[kJumpChannel].held;
}

bool TouchInput::GetKey(KeyCode key) const {
    const int i = ChannelOf(key);
    // The bounds keep the index within the key channels and leave the jump channel to GetButton.
    return i > 0 && i < kJumpChannel && state_->channels[i].held;
}

bool TouchInput::GetKeyDown(KeyCode key) const {
    const int i = ChannelOf(key);
    return i > 0 && i < kJumpChannel && state_->channels[i].down;
}

bool TouchInput::AnyKey() const {
    return state_->anyHeld;
}

float TouchInput::renderScale() const {
    std::lock_guard lock(state_->mutex);
    return state_->renderScale;
}

bool TouchInput::pointerLockApplied() const {
    std::lock_guard lock(state_->mutex);
    return state_->pointerLocked;
}

const TouchSettings& TouchInput::settings() const {
    return state_->settings;
}

void TouchInput::SetSettings(const TouchSettings& wanted) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Clamped before the comparison, so a request that ends up at the current values causes no new
    // layout and no save.
    const TouchSettings next = wanted.Clamped();
    if (next == s.settings) return;
    // A control switched away from toggling lets go, or it would stay on with nothing to end it.
    if (s.settings.crouchToggle && !next.crouchToggle)
        s.channels[s.channelOf(TouchControl::Crouch)].toggled = false;
    if (s.settings.runToggle && !next.runToggle)
        s.channels[s.channelOf(TouchControl::Run)].toggled = false;
    s.settings = next;
    // Relayout reads the stored settings, so it must follow the assignment.
    s.Relayout();
    if (store_) next.Save(*store_);
}

float TouchInput::dpScale() const {
    std::lock_guard lock(state_->mutex);
    return state_->scale();
}

const TouchLayout& TouchInput::layout() const {
    return state_->layout;
}

bool TouchInput::controlsActive() const {
    std::lock_guard lock(state_->mutex);
    // Asks for the game's show flag directly, so drawing follows a change without waiting for the
    // next event or frame.
    return touchControlsShown() && (state_->touchScreen || state_->settings.showOnDesktop);
}

bool TouchInput::pressed(TouchControl control) const {
    std::lock_guard lock(state_->mutex);
    // Matches fingers by control, so holding the keyboard key does not light the button. A toggle
    // that is on does light it, whichever input turned it on.
    for (auto& [_, f] : state_->fingers)
        if (f.role == TouchFinger::Role::Button && f.control == control) return true;
    const int channel = state_->channelOf(control);
    return state_->isToggle(channel) && state_->channels[channel].toggled;
}

bool TouchInput::stickHeld(float& baseX, float& baseY, float& knobX, float& knobY) const {
    std::lock_guard lock(state_->mutex);
    const State& s = *state_;
    for (auto& [_, f] : s.fingers) {
        if (f.role != TouchFinger::Role::Stick) continue;
        const float travel = TouchLayout::kStickTravelDp * s.scale();
        float dx = f.x - f.baseX, dy = f.y - f.baseY;
        const float r = std::hypot(dx, dy);
        // Keeps the knob within the stick's travel along the same direction: at scale 2 the travel
        // is 128 px, so a thumb 256 px to the right draws the knob 128 px out. Latch caps the axis
        // at the same distance.
        if (r > travel) {
            dx *= travel / r;
            dy *= travel / r;
        }
        baseX = f.baseX;
        baseY = f.baseY;
        knobX = f.baseX + dx;
        knobY = f.baseY + dy;
        return true;
    }
    return false;
}

}  // namespace hf
