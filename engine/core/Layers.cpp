// The layer names every scene shares.
#include "engine/core/Layers.h"

namespace hf {

// Keeps one process-wide table of layer names, which starts as the built-in set and can be
// replaced whole. Naming a layer checks first and writes last, so a refused name leaves the table
// unchanged. The free functions at the end read or replace that single table in place, so a
// reference from Table() shows the new names after a SetTable.
LayerTable LayerTable::BuiltIn() {
    LayerTable t;
    // The position in this list is the layer number: entries 2, 6 and 8 must agree with
    // kIgnoreRaycast, kLookThrough and kKey.
    const char* names[] = {"Default", "Effects",      "Ignore Ray", "Player", "Water",
                           "UI",      "Look Through", "Enemy",      "Key"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) t.names_[i] = names[i];
    return t;
}

std::optional<std::string> LayerTable::Name(int layer, std::string name) {
    if (layer < 0 || layer >= Layers::kCount)
        return "layer " + std::to_string(layer) + " is out of range [0, 31]";
    if (name.empty()) return "a layer name may not be empty";
    if (!names_[layer].empty())
        return "layer " + std::to_string(layer) + " is named twice (\"" + names_[layer] +
               "\" and \"" + name + "\")";
    if (const int other = NameToLayer(name); other >= 0)
        return "\"" + name + "\" already names layer " + std::to_string(other);
    names_[layer] = std::move(name);
    return std::nullopt;
}

int LayerTable::NameToLayer(std::string_view name) const {
    // Unnamed layers are stored as empty strings, so without this check an empty name would match
    // the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < Layers::kCount; ++i)
        if (name == names_[i]) return i;
    return -1;
}

std::string LayerTable::LayerToName(int layer) const {
    if (layer < 0 || layer >= Layers::kCount) return "";
    return names_[layer];
}

namespace Layers {

namespace {
LayerTable& current() {
    static LayerTable table = LayerTable::BuiltIn();
    return table;
}
}  // namespace

const LayerTable& Table() {
    return current();
}

void SetTable(LayerTable table) {
    current() = std::move(table);
}

int NameToLayer(std::string_view name) {
    return current().NameToLayer(name);
}

std::string LayerToName(int layer) {
    return current().LayerToName(layer);
}

}  // namespace Layers

}  // namespace hf
