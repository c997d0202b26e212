// Pixels per dp.
#include "app/window/DpScale.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/core/Store.h"

namespace hf {

namespace {
// Far outside any real screen: a corrupt setting or DPI reading is not used.
constexpr float kLowest = 0.25f;
constexpr float kHighest = 8.0f;

bool usable(float s) {
    return std::isfinite(s) && s >= kLowest && s <= kHighest;
}
}  // namespace

float DpScaleFrom(float setting, std::optional<float> displayDpi) {
    if (usable(setting)) return setting;
    if (displayDpi && usable(*displayDpi / 96.0f)) return *displayDpi / 96.0f;
    return 1.0f;
}

float WindowDpScale(const Store& store, int displayIndex) {
    float ddpi = 0;
    std::optional<float> dpi;
    if (SDL_GetDisplayDPI(displayIndex, &ddpi, nullptr, nullptr) == 0) dpi = ddpi;
    return DpScaleFrom(store.GetFloat(kDpScaleKey), dpi);
}

}  // namespace hf
