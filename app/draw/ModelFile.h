// Reading glTF 2.0 models (.gltf, .glb) into one mesh, in the game's axes.
#pragma once

#include <string>

#include "app/draw/MeshData.h"

namespace hf {

// Reads every mesh of the file with its node transforms baked in. glTF's front faces +z with
// its right at -x; the game's right is +x, so x is mirrored (and the winding turned with it).
// False, with `error`, when the file cannot be read or holds no triangles.
bool LoadModelFile(const std::string& path, MeshData& out, std::string& error);

}  // namespace hf
