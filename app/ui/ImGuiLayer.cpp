// The headless ImGui frame plus its GL drawing.
#include "app/ui/ImGuiLayer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include "app/draw/Texture.h"
#include "app/ui/ImGuiGl.h"
#include "app/ui/UiContext.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace hf {

// Ties a GL-free ImGui context to the code that draws it, and adds a cache of image textures. Init
// builds everything in a fresh State and publishes it only once GL set-up has succeeded; until
// then, and after Shutdown, the other methods do nothing or return null or false. A frame runs
// BeginFrame, DrawWidgets, any drawing into Overlay, then EndFrame, and the font atlas reaches the
// GPU in BeginFrame, ahead of the drawing that needs it.
struct ImGuiLayer::State {
    State(const std::string& contentDir_, float dpScale)
        : contentDir(contentDir_), ui(contentDir_, dpScale) {}
    std::string contentDir;
    UiContext ui;
    ImGuiGl gl;
    int uploadedFonts = -1;
    std::map<std::string, GLuint, std::less<>> pictures;  // 0: looked for and not there

    // Files the outcome under the name as given, failures included, so a missing picture costs one
    // look at the disk. "hand" and "hand.png" read the same file but are two entries, with a
    // texture each.
    GLuint picture(const std::string& name) {
        if (auto it = pictures.find(name); it != pictures.end()) return it->second;
        GLuint tex = 0;
        std::string file = "images/" + name;
        if (!std::filesystem::path(name).has_extension()) file += ".png";
        if (!name.empty() && ContentFileProblem(file).empty() &&
            std::filesystem::exists(contentDir + "/" + file)) {
            // A first request can come in the middle of other GL work, so the 2D binding found
            // here is put back after the load.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            std::string error;
            tex = LoadTextureFile(contentDir + "/" + file, error);
            if (!tex) Log::Content("image \"" + file + "\" could not be read: " + error);
            // A picture is drawn once over its rectangle: its edges must not take in the
            // opposite edge's texels, as a repeating surface's do.
            if (tex) {
                // These act on whatever is bound to GL_TEXTURE_2D, so they count on the load
                // leaving its new texture bound.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        }
        return pictures.emplace(name, tex).first->second;
    }
};

namespace {

ImTextureID asImage(GLuint tex) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex));
}

}  // namespace

ImGuiLayer::ImGuiLayer() = default;
ImGuiLayer::~ImGuiLayer() = default;

bool ImGuiLayer::Init(const std::string& contentDir, float dpScale, std::string& error) {
    state_.reset();
    auto state = std::make_unique<State>(contentDir, dpScale);
    if (!state->gl.Init(error)) return false;
    ImGui::GetIO().BackendRendererName = "hushfall-gl3";
    // The callback keeps a plain pointer: the State is on the heap, so moving the unique_ptr below
    // does not move it, and the callback lives in the State's own ui.
    State* s = state.get();
    state->ui.SetPictures([s](const std::string& sprite) { return asImage(s->picture(sprite)); });
    state_ = std::move(state);
    return true;
}

void ImGuiLayer::Shutdown() {
    if (!state_) return;
    for (auto& [name, tex] : state_->pictures)
        if (tex) glDeleteTextures(1, &tex);
    state_->gl.Shutdown();
    state_.reset();
}

ImTextureID ImGuiLayer::Picture(const std::string& name) {
    return state_ ? asImage(state_->picture(name)) : nullptr;
}

void ImGuiLayer::SetDpScale(float dpScale) {
    if (state_) state_->ui.SetDpScale(dpScale);
}

void ImGuiLayer::HandleEvent(const SDL_Event& event) {
    if (state_) state_->ui.HandleEvent(event);
}

bool ImGuiLayer::WantsPointer() const {
    return state_ && state_->ui.WantsPointer();
}

void ImGuiLayer::BeginFrame(int width, int height, float dt) {
    if (!state_) return;
    state_->ui.EndFrame();  // a frame left open is closed, undrawn
    // A changed dp scale rebuilds the atlas: its pixels go to the GPU again, before the frame
    // takes the texture's id.
    state_->ui.PrepareFonts();
    // uploadedFonts starts at -1 and the context's constructor has already built generation 1, so
    // the first frame uploads; later ones do so only after a rebuild.
    if (state_->uploadedFonts != state_->ui.fontGeneration()) {
        state_->gl.UploadFonts(state_->ui.fonts());
        state_->uploadedFonts = state_->ui.fontGeneration();
    }
    state_->ui.BeginFrame(width, height, dt);
}

void ImGuiLayer::DrawWidgets(Engine& engine) {
    if (state_) state_->ui.DrawWidgets(engine);
}

ImDrawList* ImGuiLayer::Overlay() {
    return state_ ? state_->ui.Overlay() : nullptr;
}

void ImGuiLayer::DrawPausedSign(bool touchScreen) {
    if (state_) state_->ui.DrawPausedSign(touchScreen);
}

void ImGuiLayer::EndFrame() {
    if (!state_) return;
    if (const ImDrawData* data = state_->ui.EndFrame()) state_->gl.Render(*data);
}

}  // namespace hf
