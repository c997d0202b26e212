// The project's table of named layers (0 to 31). The names are a project setting: the app reads
// them from the content folder and hands them here; until it does, the built-in table holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hf {

namespace Layers {
inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
// These rules go by number, whatever the project calls the layer.
inline constexpr int kIgnoreRaycast = 2;  // skipped by default ray casts
inline constexpr int kLookThrough = 6;    // the look ray passes through it
// Where the built-in table puts "Key"; game code looks "Key" up by its name.
inline constexpr int kKey = 8;
// Default ray casts hit every layer but layer 2.
inline constexpr std::uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycast);
}  // namespace Layers

// Names for some of the 32 layers; a layer without a name can still be given by number.
class LayerTable {
public:
    // The table the shipped game uses: 0 "Default", 1 "Effects", 2 "Ignore Ray", 3 "Player",
    // 4 "Water", 5 "UI", 6 "Look Through", 7 "Enemy", 8 "Key".
    static LayerTable BuiltIn();

    // Gives `layer` its name. Refuses (with the reason) a number outside 0 to 31, an empty
    // name, a layer already named, and a name another layer has.
    std::optional<std::string> Name(int layer, std::string name);

    // -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    // "" for an unnamed layer or a number out of range.
    std::string LayerToName(int layer) const;

    bool operator==(const LayerTable&) const = default;

private:
    std::array<std::string, Layers::kCount> names_;
};

namespace Layers {
// The table every scene of this process uses.
const LayerTable& Table();
// Replaces it; scenes loaded afterwards resolve their layer names against `table`.
void SetTable(LayerTable table);
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
}  // namespace Layers

// A set of layers, one bit each. Scene files give it as a list of layer names or numbers, or
// as the bits as one whole number.
struct LayerMask {
    std::uint32_t bits = 0;
    bool Contains(int layer) const {
        return layer >= 0 && layer < Layers::kCount && (bits >> layer) & 1u;
    }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace hf
