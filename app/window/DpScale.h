// Pixels per dp for the window's controls and widgets: the player's setting when there is one,
// else the display's DPI over 96, else 1 (SDL cannot read the DPI under Xvfb or the dummy and
// offscreen drivers).
#pragma once

#include <optional>

namespace hf {

class Store;

// The store key of the setting; 0 or a missing key means "from the display".
inline constexpr const char* kDpScaleKey = "window.dpScale";

// `setting` as stored, `displayDpi` as SDL reported it (none when it could not).
float DpScaleFrom(float setting, std::optional<float> displayDpi);

// The same for the display the window is on, with the setting read from `store`.
float WindowDpScale(const Store& store, int displayIndex);

}  // namespace hf
