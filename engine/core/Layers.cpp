// The named layers every scene shares.
#include "engine/core/Layers.h"

#include <array>

namespace hf::Layers {

namespace {
const std::array<const char*, kCount> kNames = {
    "Default", "Effects", "Ignore Ray", "Player", "Water", "UI", "Look Through", "Enemy",
    "Key",     "",        "",           "",       "",      "",   "",              "",
    "",        "",        "",           "",       "",      "",   "",              "",
    "",        "",        "",           "",       "",      "",   "",              ""};
}  // namespace

int NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

std::string LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return "";
    return kNames[layer];
}

}  // namespace hf::Layers
