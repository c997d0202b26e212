// Key names, and the pointer and screen state every input backend shares.
#include "engine/core/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

// The table is built once, on the first call, and later calls return the same vector. KeyName and
// KeyFromName both scan it from the front, so a key added to KeyCode has no name in either
// direction until it gets a row here.
const std::vector<std::pair<KeyCode, const char*>>& EnumNames<KeyCode>::names() {
    static const std::vector<std::pair<KeyCode, const char*>> n = [] {
        std::vector<std::pair<KeyCode, const char*>> v;
        static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                        "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                        "S", "T", "U", "V", "W", "X", "Y", "Z"};
        static const char* digits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                       "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
        static const char* fkeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                      "F7", "F8", "F9", "F10", "F11", "F12"};
        v.emplace_back(KeyCode::None, "None");
        // Letters, digits and function keys are numbered by offset from the first key of their
        // run, so each run must stay consecutive in KeyCode and in the same order as its array.
        // For example, i = 2 gives KeyCode::A + 2, which is C, paired with letters[2], "C".
        for (int i = 0; i < 26; ++i)
            v.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), letters[i]);
        for (int i = 0; i < 10; ++i)
            v.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), digits[i]);
        v.insert(v.end(), {{KeyCode::Space, "Space"},
                           {KeyCode::Return, "Return"},
                           {KeyCode::Escape, "Escape"},
                           {KeyCode::Tab, "Tab"},
                           {KeyCode::Backspace, "Backspace"},
                           {KeyCode::LeftShift, "LeftShift"},
                           {KeyCode::RightShift, "RightShift"},
                           {KeyCode::LeftControl, "LeftControl"},
                           {KeyCode::RightControl, "RightControl"},
                           {KeyCode::LeftAlt, "LeftAlt"},
                           {KeyCode::RightAlt, "RightAlt"},
                           {KeyCode::UpArrow, "UpArrow"},
                           {KeyCode::DownArrow, "DownArrow"},
                           {KeyCode::LeftArrow, "LeftArrow"},
                           {KeyCode::RightArrow, "RightArrow"}});
        for (int i = 0; i < 12; ++i)
            v.emplace_back(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), fkeys[i]);
        v.insert(v.end(), {{KeyCode::Mouse0, "Mouse0"},
                           {KeyCode::Mouse1, "Mouse1"},
                           {KeyCode::Mouse2, "Mouse2"}});
        return v;
    }();
    return n;
}

// A value without a row, such as KeyCode::Count, reads as "None", just like KeyCode::None itself.
// The pointer is to a string literal, so callers may keep it.
const char* KeyName(KeyCode key) {
    for (auto& [k, name] : EnumNames<KeyCode>::names())
        if (k == key) return name;
    return "None";
}

// The match is exact, case included: "Space" is found, while "space" gives KeyCode::None. The name
// "None" gives that same result, so a caller can't tell it from an unknown name.
KeyCode KeyFromName(std::string_view name) {
    for (auto& [k, n] : EnumNames<KeyCode>::names())
        if (name == n) return k;
    return KeyCode::None;
}

const std::vector<std::pair<CursorLockMode, const char*>>& EnumNames<CursorLockMode>::names() {
    static const std::vector<std::pair<CursorLockMode, const char*>> n = {
        {CursorLockMode::None, "None"},
        {CursorLockMode::Locked, "Locked"},
        {CursorLockMode::Confined, "Confined"}};
    return n;
}

void Input::SetLockMode(CursorLockMode mode) {
    // Setting the mode already held returns here, so the trace gets an event only when the mode
    // changes.
    if (mode == lockMode_) return;
    lockMode_ = mode;
    // The new mode is stored even when no engine is current; only the trace event needs one, so
    // HasCurrent is tested before Current is used.
    if (Engine::HasCurrent() && Engine::Current().trace().enabled())
        Engine::Current().trace().Emit(
            "pointer",
            {{"lock", Codec<CursorLockMode>::write(lockMode_)}, {"visible", cursorVisible_}});
}

void Input::SetCursorVisible(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    // The event has the same shape as the one from SetLockMode: either change reports both the
    // lock and the visibility, so one event gives the whole pointer state.
    if (Engine::HasCurrent() && Engine::Current().trace().enabled())
        Engine::Current().trace().Emit(
            "pointer",
            {{"lock", Codec<CursorLockMode>::write(lockMode_)}, {"visible", cursorVisible_}});
}

void Input::SetTouchControlsVisible(bool visible) {
    if (visible == touchControlsVisible_) return;
    touchControlsVisible_ = visible;
    if (Engine::HasCurrent() && Engine::Current().trace().enabled())
        Engine::Current().trace().Emit("touch_controls", {{"visible", visible}});
}

void Input::SceneChanging() {
    // Going through the setter traces the change if the controls were hidden, and traces nothing
    // if they were already visible.
    SetTouchControlsVisible(true);
    touchControlsInUse_ = false;
}

std::vector<Resolution> Input::Resolutions() const {
    return {{640, 360, 60}, {1280, 720, 60}, {1920, 1080, 60}, {2560, 1440, 60}};
}

void Input::SetResolution(int width, int height, bool fullScreen) {
    // The refresh rate carries over from the previous resolution, and the size isn't checked
    // against Resolutions(). From the initial 1280 x 720 at 60, a call with 1920, 1080 gives 1920
    // x 1080 at 60.
    resolution_ = {width, height, resolution_.refreshRate};
    fullScreen_ = fullScreen;
    // There is no test for an unchanged value here, so repeating a call traces the event again.
    if (Engine::HasCurrent() && Engine::Current().trace().enabled())
        Engine::Current().trace().Emit(
            "resolution", {{"width", width}, {"height", height}, {"fullscreen", fullScreen}});
}

void Input::Dump(nlohmann::json& dump) const {
    // Indexing creates "engine" when the dump lacks it and otherwise keeps the keys already there,
    // so other writers can share the object.
    nlohmann::json& eng = dump["engine"];
    eng["resolution"] = {{"width", resolution_.width},
                         {"height", resolution_.height},
                         {"refreshRate", resolution_.refreshRate}};
    eng["fullScreen"] = fullScreen_;
    eng["pointerLock"] = Codec<CursorLockMode>::write(lockMode_);
    eng["pointerVisible"] = cursorVisible_;
    eng["touchControlsVisible"] = touchControlsVisible_;
    eng["touchControlsInUse"] = touchControlsInUse_;
}

}  // namespace hf
