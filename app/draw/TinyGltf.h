// tinygltf as the model loader uses it, with the same settings in every file that includes it:
// no image decoding (a model's own textures are never drawn; a mesh renderer names its texture)
// and no image writing.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
