// The player's settings among the store's keys. Everything else the store holds is progress,
// which a new game erases; the settings stay as the player chose them.
#pragma once

#include <string_view>

namespace hf {
class Store;
}

namespace PlayerSettings {

// The resolution chosen in the options, in pixels; 0 when none was chosen.
inline constexpr const char* kResolutionWidth = "ResolutionWidth";
inline constexpr const char* kResolutionHeight = "ResolutionHeight";

// "Quality", "AudioListener", "First Time", the chosen resolution, and every key of the input
// layer and the window ("touch.", "window.").
bool IsSetting(std::string_view key);

// The master volume the player chose: "AudioListener" once the menu's first run has stored
// one ("First Time" is then 1, and a stored 0 is a muted player), full volume before that.
float Volume(const hf::Store& store);

}  // namespace PlayerSettings
