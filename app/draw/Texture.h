// Images from the content folder as GL textures (PNG, JPEG, TGA, BMP through stb_image).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace hf {

// A mipmapped, repeating RGBA texture of the image at `path`; 0, with `error`, when the file
// cannot be read.
GLuint LoadTextureFile(const std::string& path, std::string& error);

// A 1 x 1 texture of one colour (what surfaces without an image sample).
GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

}  // namespace hf
