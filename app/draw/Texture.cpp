// Texture files through stb_image.
#include "app/draw/Texture.h"

#include <algorithm>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// Anisotropic filtering's names, which OpenGL ES headers leave to their extension header.
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace hf {

namespace {

GLuint upload(int width, int height, const unsigned char* pixels, bool mipmaps) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    if (!mipmaps) return tex;
    glGenerateMipmap(GL_TEXTURE_2D);
    // Floors and walls seen at a slant stay sharp along their length where the GL can filter
    // anisotropically (most desktops, many phones); elsewhere trilinear filtering alone.
    const float anisotropy = MaxAnisotropy();
    if (anisotropy > 1)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, 8.0f));
    return tex;
}

}  // namespace

float MaxAnisotropy() {
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") &&
        !epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        return 1;
    GLfloat most = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    return most;
}

GLuint LoadTextureFile(const std::string& path, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // Image rows run top down; texture rows bottom up.
    stbi_set_flip_vertically_on_load(1);
    // The 4 makes stb_image expand every file to RGBA, matching what upload expects; `channels`
    // only receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable image";
        return 0;
    }
    const GLuint tex = upload(width, height, pixels, true);
    // glTexImage2D has copied the pixels by now, so the decoder's memory can go.
    stbi_image_free(pixels);
    return tex;
}

GLuint MakeSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    const unsigned char pixel[4] = {r, g, b, a};
    return upload(1, 1, pixel, false);
}

}  // namespace hf
