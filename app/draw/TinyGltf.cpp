// tinygltf's implementation, compiled once for the desktop and the web build alike.
#define TINYGLTF_IMPLEMENTATION
#include "app/draw/TinyGltf.h"
