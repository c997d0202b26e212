// Readies a benchmark process for the shipped content: the game's component types, a navigation
// cache of the benchmarks' own (never the player's), and the shipped layer table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Registry.h"
#include "engine/nav/NavWorld.h"
#include "engine/scene/LayerFile.h"
#include "register.h"

namespace hf::bench {

// False, with `error` saying why, when the shipped layer file does not read.
inline bool UseShippedContent(const std::string& contentDir, std::string& error) {
    game::RegisterAll(Registry::Get());
    NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    std::optional<LayerTable> layers = ReadLayerFile(LayerFilePath(contentDir), error);
    if (!layers) return false;
    Layers::SetTable(std::move(*layers));
    return true;
}

}  // namespace hf::bench
