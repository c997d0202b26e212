// Images from the content folder as GL textures (PNG, JPEG, TGA, BMP through stb_image).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace hf {

// The most anisotropic filtering the GL offers; 1 without the extension.
float MaxAnisotropy();

// A mipmapped (sampled trilinearly, and anisotropically up to 8 where the GL can), repeating RGBA
// texture of the image at `path`; 0, with `error`, when the file
// cannot be read.
GLuint LoadTextureFile(const std::string& path, std::string& error);

// A 1 x 1 texture of one colour (what surfaces without an image sample).
GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

}  // namespace hf
