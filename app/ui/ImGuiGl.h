// Draws Dear ImGui's draw data with OpenGL 3.3 core (its shaders also build as OpenGL ES
// 3.0): one shader, one vertex array, the font atlas as a texture. Needs a current context.
#pragma once

#include <string>

struct ImDrawData;
struct ImFontAtlas;

namespace hf {

class ImGuiGl {
public:
    ImGuiGl() = default;
    ~ImGuiGl();
    ImGuiGl(const ImGuiGl&) = delete;
    ImGuiGl& operator=(const ImGuiGl&) = delete;

    bool Init(std::string& error);
    // Uploads the atlas's pixels and gives the atlas the texture's id.
    void UploadFonts(ImFontAtlas& atlas);
    // Draws into the current framebuffer, over what is there, leaving GL state as it found it
    // for the parts it touches.
    void Render(const ImDrawData& data);
    // Drops the GL objects; call it while the context is still current.
    void Shutdown();

private:
    unsigned program_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
    unsigned fontTexture_ = 0;
    int projection_ = -1, texture_ = -1;
    bool baseVertex_ = false;
};

}  // namespace hf
