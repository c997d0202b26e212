// ImGui's triangles through a shader that tints a texture by the vertex colour, clipped with
// the scissor per command.
#include "app/ui/ImGuiGl.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "app/draw/GlProgram.h"

namespace hf {

namespace {

// Shared bodies: BuildProgram puts the version line (and precision for ES) in front.
constexpr const char* kVertex = R"(
uniform mat4 projection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
out vec2 fragUv;
out vec4 fragColour;
void main() {
    fragUv = uv;
    fragColour = colour;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// ImGui's font atlas is white with coverage in alpha, so the product gives text the vertex colour
// at the glyph's opacity; plain shapes sample a white texel and keep their colour.
constexpr const char* kFragment = R"(
uniform sampler2D atlas;
in vec2 fragUv;
in vec4 fragColour;
out vec4 outColour;
void main() {
    outColour = fragColour * texture(atlas, fragUv);
}
)";

// ES 3.0 guarantees medium precision in fragment shaders, enough for a tinted texture.
const ProgramSource kWidgetProgram{"widget", kVertex, kFragment, "precision mediump float;\n"};

// The state Render changes, put back afterwards.
struct SavedState {
    GLint program, texture, activeTexture, vao, arrayBuffer, viewport[4], scissor[4];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean blend, cull, depth, scissorTest;

    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The 2D binding is kept per texture unit. The caller's unit is read first, then unit 0 is
        // selected, since that is the one Render binds textures on.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glUseProgram(static_cast<GLuint>(program));
        // Unit 0 must still be active here; going back to the caller's unit first would put the
        // texture on the wrong one.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        // The vertex array carries its own index buffer binding, so that one returns with it; the
        // array buffer binding is separate and needs its own restore.
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBlendEquationSeparate(static_cast<GLenum>(blendEqRgb), static_cast<GLenum>(blendEqAlpha));
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        setEnabled(GL_BLEND, blend);
        setEnabled(GL_CULL_FACE, cull);
        setEnabled(GL_DEPTH_TEST, depth);
        setEnabled(GL_SCISSOR_TEST, scissorTest);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
    static void setEnabled(GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
};

}  // namespace

ImGuiGl::~ImGuiGl() {
    // Without a current context the objects went with it.
    if (SDL_GL_GetCurrentContext()) Shutdown();
}

bool ImGuiGl::Init(std::string& error) {
    // Lets Init run again without leaking the earlier objects. The font texture goes too, so
    // UploadFonts has to follow before text can be drawn.
    Shutdown();
    // Asks epoxy what kind of context is current, so the same sources build for desktop GL or ES.
    // On failure program_ stays 0, which makes Render return at once.
    program_ = BuildProgram(kWidgetProgram, !epoxy_is_desktop_gl(), error);
    if (!program_) return false;
    projection_ = glGetUniformLocation(program_, "projection");
    texture_ = glGetUniformLocation(program_, "atlas");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    // An attribute pointer remembers the buffer bound to GL_ARRAY_BUFFER at this moment. Render
    // can therefore refill vbo_ under the same name without describing the layout again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // The colour is four packed bytes; GL_TRUE maps 0 to 255 onto 0 to 1, so 255 reaches the
    // shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    // Drawing from a base vertex is core in desktop OpenGL 3.2, not in OpenGL ES 3.0.
    baseVertex_ = epoxy_is_desktop_gl();
    return true;
}

void ImGuiGl::UploadFonts(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels) return;
    if (!fontTexture_) glGenTextures(1, &fontTexture_);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
}

void ImGuiGl::Render(const ImDrawData& data) {
    if (!program_) return;
    const float fbWidth = data.DisplaySize.x * data.FramebufferScale.x;
    const float fbHeight = data.DisplaySize.y * data.FramebufferScale.y;
    // A zero-sized display or an empty frame leaves before any GL state is queried. This also
    // keeps the projection below from dividing by zero.
    if (fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount == 0) return;
    SavedState saved;

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by source alpha, while alpha itself adds up as coverage: 0.5 drawn over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The vertices all sit at z 0 and are layered by draw order alone, so neither winding nor
    // depth may reject them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(fbWidth), static_cast<GLsizei>(fbHeight));

    // Pixels, y down, to clip space.
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Stored column by column, as glUniformMatrix4fv expects with GL_FALSE. For a 1280 by 720
    // display at the origin, x 640 gives 2 / 1280 * 640 - 1 = 0; y 0 gives 1, the top edge, and y
    // 720 gives -1.
    const float projection[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                  0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                  0,           1};
    glUseProgram(program_);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);

    const ImVec2 clipOff = data.DisplayPos;
    const ImVec2 clipScale = data.FramebufferScale;
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Each list replaces the whole contents of both buffers, so its index and vertex offsets
        // count from zero.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function, so it must
                // not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            // An empty rectangle shows nothing, and a negative width or height would make
            // glScissor fail.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL counts scissor rows from the bottom. In a framebuffer 720 pixels high, a clip
            // from y 100 to 150 starts at 720 - 150 = 570 and is 50 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbHeight - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // The draw calls take a byte offset: IdxOffset 300 with 2-byte indices becomes 600.
            void* offset = reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset) *
                                                   sizeof(ImDrawIdx));
            const auto count = static_cast<GLsizei>(cmd.ElemCount);
            // ImGui keeps VtxOffset at 0 unless ImGuiBackendFlags_RendererHasVtxOffset is set. The
            // plain call ignores that offset, so it draws the right vertices only while the flag
            // stays off on ES.
            if (baseVertex_)
                glDrawElementsBaseVertex(GL_TRIANGLES, count, indexType, offset,
                                         static_cast<GLint>(cmd.VtxOffset));
            else
                glDrawElements(GL_TRIANGLES, count, indexType, offset);
        }
    }
}

// Zeroing the names makes a second call harmless, so the destructor may follow an explicit
// Shutdown.
void ImGuiGl::Shutdown() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    fontTexture_ = vao_ = vbo_ = ebo_ = program_ = 0;
}

}  // namespace hf
