// Dear ImGui without GL: the context, the font atlas, SDL events turned into ImGui input, and
// the frame that draws the scene's widgets into draw data. ImGuiLayer adds the GL part; tests
// drive this one headless.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/WidgetLayout.h"
#include "app/ui/WidgetPainter.h"

union SDL_Event;
struct ImDrawData;
struct ImDrawList;
struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace hf {

class Engine;

// What the paused sign says: "Paused: tap to go on" on a touch screen, the same for a key or a
// click on a desktop.
const char* PausedSignText(bool touchScreen);

class UiContext final : public WidgetResources {
public:
    // Finds an Image's picture: a texture for the sprite's name, or null when there is none.
    using PictureSource = std::function<ImTextureID(const std::string& sprite)>;

    UiContext(const std::string& contentDir, float dpScale);
    ~UiContext() override;
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    void SetDpScale(float dpScale);
    float dpScale() const { return dpScale_; }

    void HandleEvent(const SDL_Event& event);
    // The pointer is over a button, slider or drop-down drawn last frame, or one of them is
    // being pressed or dragged, or a drop-down's list is open.
    bool WantsPointer() const;

    void BeginFrame(int width, int height, float dt);
    void DrawWidgets(Engine& engine);
    // The draw list drawn over the widgets; null outside a frame.
    ImDrawList* Overlay();
    // The sign a game paused by the background shows until the player's first press: a plate
    // across the middle of the screen saying PausedSignText, over everything else.
    void DrawPausedSign(bool touchScreen);
    // Ends the frame; the draw data stays valid until the next BeginFrame.
    ImDrawData* EndFrame();

    // Rebuilds the atlas after a change of dp scale; BeginFrame does it too, but a renderer
    // uploads the atlas before the frame begins.
    void PrepareFonts();
    ImFontAtlas& fonts();
    ImFont* font() const { return font_; }
    // The font file in use, empty for Dear ImGui's own.
    const std::string& fontPath() const { return fontPath_; }
    // Counts rebuilds of the font atlas, so a renderer knows to upload it again.
    int fontGeneration() const { return fontGeneration_; }
    // The sizes, in pixels, that the atlas holds fonts of besides the base font.
    std::vector<int> fontSizes() const;

    // Where Image widgets' pictures come from; without a source they draw as rectangles.
    void SetPictures(PictureSource source) { pictures_ = std::move(source); }

    ImFont* BaseFont() override { return font_; }
    // Text is drawn in a font made at its own size: the first frame that asks for a size (or a
    // letter the size's font lacks) draws with the base font scaled, and the next frame's atlas
    // has the font.
    ImFont* FontFor(float px, std::string_view text) override;
    ImTextureID Picture(const std::string& sprite, const GameObject& on) override;

private:
    void use() const;
    void buildFonts();
    void applyStyle();

    ImGuiContext* context_ = nullptr;
    std::string contentDir_;
    float dpScale_ = 1;
    ImFont* font_ = nullptr;
    std::string fontPath_;
    // The letters each size is asked for (pixels), and the fonts the atlas made of them.
    std::map<int, std::set<ImWchar>> wanted_;
    std::map<int, ImFont*> sized_;
    std::vector<ImVector<ImWchar>> ranges_;  // the atlas reads them while it builds
    PictureSource pictures_;
    std::set<std::string> missingPictures_;  // reported once each
    int fontGeneration_ = 0;
    bool fontsStale_ = false;
    bool inFrame_ = false;

    // Input between frames: a press shorter than a frame still shows for one frame.
    float pointerX_ = -1, pointerY_ = -1;
    bool pointerKnown_ = false;
    bool held_[3] = {};
    bool pressed_[3] = {};
    float wheelX_ = 0, wheelY_ = 0;

    std::vector<ScreenRect> interactive_;  // as drawn in the last finished frame
    std::vector<ScreenRect> drawing_;
};

}  // namespace hf
