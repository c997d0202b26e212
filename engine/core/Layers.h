// The project's table of named layers (0 to 31).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hf {

namespace Layers {
inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;  // skipped by default ray casts
inline constexpr int kLookThrough = 6;     // the look ray passes through it
inline constexpr int kKey = 8;            // "Key": things the player can use
// Default ray casts hit every layer but layer 2.
inline constexpr std::uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);

// -1 when no layer has that name.
int NameToLayer(std::string_view name);
// "" for an unnamed layer.
std::string LayerToName(int layer);
}  // namespace Layers

// A set of layers, one bit each. Scene files give it as a list of layer names or numbers, or
// as the bits as one whole number.
struct LayerMask {
    std::uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < Layers::kCount && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};


}  // namespace hf
