// Reading glTF 2.0 models (.gltf, .glb) into one mesh, in the game's axes.
#pragma once

#include <string>

#include "app/draw/MeshData.h"
#include "engine/anim/Pose.h"

namespace hf {

// What moves a skinned model: its joints and its clips, in the game's axes like the mesh.
struct ModelRig {
    Skeleton skeleton;
    std::vector<Clip> clips;
};

// Reads every mesh of the file with its node transforms baked in. glTF's front faces +z with
// its right at -x; the game's right is +x, so x is mirrored (and the winding turned with it).
// False, with `error`, when the file cannot be read or holds no triangles.
//
// A file with a skin gives a skinned mesh (`out.skin`) in the pose it was bound in, and, when
// `rig` is given, its joints and clips; the mirror applies to them as to the mesh, so a joint
// matrix of the game's axes moves the game's vertices. Only the first skin is read; a skin of
// more than kMaxJoints joints fails. A part of the file that no joint holds stays still, one
// under a joint moves with it.
bool LoadModelFile(const std::string& path, MeshData& out, std::string& error,
                   ModelRig* rig = nullptr);

}  // namespace hf
