// The project's layer file, <content>/layers.json: the names of the layers that scenes and
// layer masks use. The format is documented in docs/scene-format.md (Layers).
#pragma once

#include <optional>
#include <string>

#include "engine/core/Layers.h"

namespace hf {

// Where the layer file of a content folder lives.
std::string LayerFilePath(const std::string& contentDir);

// Reads a layer table from the file at `path`. On a missing file, malformed JSON or a bad
// entry returns nothing, and `error` names the file (with the line and column for bad JSON,
// the entry for a bad entry).
std::optional<LayerTable> ReadLayerFile(const std::string& path, std::string& error);
// The same for text already read; `file` names it in messages.
std::optional<LayerTable> ParseLayerFile(const std::string& file, const std::string& text,
                                         std::string& error);

}  // namespace hf
