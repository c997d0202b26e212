// The scene's widgets on screen: Dear ImGui draws the canvas, slider, text, right-to-left label,
// drop-down, button and image widgets in screen space at the touch layer's dp scale, with a font
// that has Hebrew and Arabic glyphs, and hands clicks and drags back to the widget components.
// The touch controls draw into its overlay, with their icons from Picture. Needs a current GL
// context.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>

union SDL_Event;

namespace hf {

class Engine;

class ImGuiLayer {
public:
    ImGuiLayer();
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // Makes the ImGui context, the font atlas and the GL objects. False, with `error`, when
    // it cannot.
    bool Init(const std::string& contentDir, float dpScale, std::string& error);
    void Shutdown();
    void SetDpScale(float dpScale);

    // Mouse, touch-mouse, wheel and text events for the widgets.
    void HandleEvent(const SDL_Event& event);
    // True while the widgets want the pointer (a press on a button or slider).
    bool WantsPointer() const;

    // One frame: begin, the scene's widgets, then anything drawn into Overlay(), then GL.
    void BeginFrame(int width, int height, float dt);
    void DrawWidgets(Engine& engine);
    ImDrawList* Overlay();
    // The paused sign (UiContext::DrawPausedSign), over everything drawn so far.
    void DrawPausedSign(bool touchScreen);
    void EndFrame();

    // A picture under the content's images/ folder as a texture to draw: `name` with or without
    // its ".png" ("hand", "touch/jump"), loaded once; null when it is not there.
    ImTextureID Picture(const std::string& name);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace hf
