// Buffers, render targets and the shadow map.
#include "app/draw/GpuResources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hf {

// Creates and deletes the OpenGL objects behind meshes, scene targets and the shadow map, so a
// context must be current for all of it. The Ensure functions return at once when the stored size
// still fits; otherwise they release the old objects, build new ones and leave the new framebuffer
// bound. Callers therefore bind the framebuffer they want afterwards. The structs hold bare GL
// names and delete nothing by themselves: each must go through its Release, and a copy goes stale
// once the other copy is released.
GpuMesh UploadMesh(const MeshData& data) {
    GpuMesh m;
    // With no indices every name stays 0, so releasing this mesh later deletes nothing.
    if (data.indices.empty()) return m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while the vertex array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // Skinning needs exactly one entry per vertex. With a shorter list the GPU would fetch past
    // the buffer, so a mismatch uploads the mesh as unskinned.
    if (data.skin.size() == data.vertices.size() && !data.skin.empty()) {
        glGenBuffers(1, &m.skinVbo);
        // Attributes 0 to 2 keep reading the first buffer: each glVertexAttribPointer call
        // captured the buffer bound at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.skin.size() * sizeof(SkinWeights)),
                     data.skin.data(), GL_STATIC_DRAW);
        const auto skinStride = GLsizei(sizeof(SkinWeights));
        // Joint numbers arrive as whole floats (0.0, 1.0, ...), which ES 3.0 shaders index by.
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(SkinWeights, joints)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(SkinWeights, weights)));
        m.skinned = true;
    }
    // Unbound here so that later element buffer bindings cannot change this mesh's vertex array.
    glBindVertexArray(0);
    m.count = GLsizei(data.indices.size());
    m.parts = data.parts;
    if (!data.palette.empty()) {
        std::vector<unsigned char> texels;
        // Each channel is clamped, then rounded to the nearest byte: 0.5 gives 127.5 and is stored
        // as 128, while 1.2 is stored as 255.
        for (const Vec4& c : data.palette)
            for (int i = 0; i < 4; ++i)
                texels.push_back(
                    static_cast<unsigned char>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255)));
        glGenTextures(1, &m.palette);
        glBindTexture(GL_TEXTURE_2D, m.palette);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(data.palette.size()), 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texels.data());
        // Each vertex reads its own texel's centre: nothing to blend between neighbours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return m;
}

void Release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    if (m.palette) glDeleteTextures(1, &m.palette);
    // Zeroing the names makes a second Release harmless.
    m = {};
}

void Release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    // Without multisampling both fields hold the same framebuffer, which is deleted just once.
    if (t.textureFbo && t.textureFbo != t.fbo) glDeleteFramebuffers(1, &t.textureFbo);
    // OpenGL ignores the name 0 here, so a target without a colour renderbuffer needs no test.
    GLuint rbs[2] = {t.color, t.depth};
    glDeleteRenderbuffers(2, rbs);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t = {};
}

void Release(Shadow& s) {
    if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
    if (s.depth) glDeleteTextures(1, &s.depth);
    s = {};
}

namespace {

// The bound 2D texture is read with linear filtering and never repeats past its edges.
void sampleLinearClamped() {
    // The default minifying filter reads mipmaps, and these textures have only level 0, so they
    // would count as incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

void EnsureTarget(Target& target, int width, int height, int samples) {
    // The fbo test keeps a fresh Target, whose sizes are all 0, from passing as already built.
    if (target.width == width && target.height == height && target.samples == samples &&
        target.fbo)
        return;
    // Release clears the whole struct, so it has to run before the new sizes are stored.
    Release(target);
    target.width = width;
    target.height = height;
    target.samples = samples;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    sampleLinearClamped();
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    // A sample count of 0 gives ordinary storage, so one call serves both kinds of target.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                     height);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    // Single-sampled, the scene is drawn straight into the texture, and both framebuffer fields
    // share one name.
    if (samples == 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               target.texture, 0);
        target.textureFbo = target.fbo;
        return;
    }
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    // Drawing into the multisampled framebuffer does not fill the texture; this second framebuffer
    // is where the samples can be resolved to.
    glGenFramebuffers(1, &target.textureFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.textureFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture,
                           0);
}

void EnsureShadow(Shadow& shadow, int size) {
    if (shadow.size == size && shadow.fbo) return;
    Release(shadow);
    shadow.size = size;
    glGenTextures(1, &shadow.depth);
    glBindTexture(GL_TEXTURE_2D, shadow.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    sampleLinearClamped();
    // A lookup now returns the result of a comparison instead of a depth: against a stored 0.5, a
    // reference of 0.4 gives 1 and 0.6 gives 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow.depth, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; desktop
    // OpenGL 3.3 may otherwise call the framebuffer incomplete. Both settings belong to the bound
    // framebuffer.
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
}

}  // namespace hf
