// The ImGui context's life, its font atlas and style at the dp scale, and its input.
#include "app/ui/UiContext.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/ui/UiFont.h"
#include "app/ui/WidgetPainter.h"
#include "engine/core/Log.h"

namespace hf {

namespace {

// The atlas holds glyphs this tall in dp; widgets scale them to their own text size.
constexpr float kAtlasDp = 24;

float saneScale(float s) {
    return std::isfinite(s) && s > 0 ? std::clamp(s, 0.25f, 8.0f) : 1.0f;
}

// SDL's left, middle and right buttons as ImGui's 0, 2 and 1; -1 for the others.
int imguiButton(Uint8 sdl) {
    switch (sdl) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Window coordinates to drawable pixels (they differ on high-density screens).
void toPixels(Uint32 windowId, float& x, float& y) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
    x *= static_cast<float>(dw) / static_cast<float>(ww);
    y *= static_cast<float>(dh) / static_cast<float>(wh);
}

}  // namespace

UiContext::UiContext(const std::string& contentDir, float dpScale)
    : contentDir_(contentDir), dpScale_(saneScale(dpScale)) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    use();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "hushfall-sdl";
    applyStyle();
    buildFonts();
    if (previous) ImGui::SetCurrentContext(previous);
}

UiContext::~UiContext() {
    ImGui::DestroyContext(context_);
}

void UiContext::use() const {
    ImGui::SetCurrentContext(context_);
}

ImFontAtlas& UiContext::fonts() {
    use();
    return *ImGui::GetIO().Fonts;
}

void UiContext::applyStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.FrameRounding = 4;
    style.GrabRounding = 4;
    style.GrabMinSize = 16;
    style.ScaleAllSizes(dpScale_);
}

void UiContext::buildFonts() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    const float px = std::round(kAtlasDp * dpScale_);
    font_ = AddUiFont(atlas, UiFontCandidates(contentDir_), px, fontPath_);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || !atlas.IsBuilt()) {
        // A font file that exists but does not parse.
        Log::Content("widgets: the font " + fontPath_ +
                     " could not be read; using the built-in one");
        atlas.Clear();
        fontPath_.clear();
        ImFontConfig config;
        config.SizePixels = px;
        font_ = atlas.AddFontDefault(&config);
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ++fontGeneration_;
    fontsStale_ = false;
}

void UiContext::PrepareFonts() {
    if (!fontsStale_ || inFrame_) return;
    use();
    buildFonts();
}

void UiContext::SetDpScale(float dpScale) {
    dpScale = saneScale(dpScale);
    if (dpScale == dpScale_) return;
    dpScale_ = dpScale;
    use();
    applyStyle();
    fontsStale_ = true;  // the atlas is locked inside a frame: rebuilt at the next one
}

void UiContext::HandleEvent(const SDL_Event& event) {
    use();
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
            pointerX_ = static_cast<float>(event.motion.x);
            pointerY_ = static_cast<float>(event.motion.y);
            toPixels(event.motion.windowID, pointerX_, pointerY_);
            pointerKnown_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            pointerX_ = static_cast<float>(event.button.x);
            pointerY_ = static_cast<float>(event.button.y);
            toPixels(event.button.windowID, pointerX_, pointerY_);
            pointerKnown_ = true;
            const int b = imguiButton(event.button.button);
            if (b < 0) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            held_[b] = down;
            if (down) pressed_[b] = true;
            break;
        }
        case SDL_MOUSEWHEEL: {
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            wheelX_ += flip * static_cast<float>(event.wheel.x);
            wheelY_ += flip * static_cast<float>(event.wheel.y);
            break;
        }
        case SDL_TEXTINPUT:
            io.AddInputCharactersUTF8(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointerKnown_ = false;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) io.AddFocusEvent(true);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) io.AddFocusEvent(false);
            break;
        default:
            break;
    }
}

bool UiContext::WantsPointer() const {
    use();
    if (ImGui::IsAnyItemActive() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) return true;
    if (!pointerKnown_) return false;
    for (const ScreenRect& r : interactive_)
        if (r.contains(pointerX_, pointerY_)) return true;
    return false;
}

void UiContext::BeginFrame(int width, int height, float dt) {
    use();
    if (inFrame_) EndFrame();
    PrepareFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    io.DeltaTime = std::isfinite(dt) && dt > 0 ? dt : 1.0f / 60;
    io.MousePos = pointerKnown_ ? ImVec2(pointerX_, pointerY_) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < 3; ++b) {
        io.MouseDown[b] = held_[b] || pressed_[b];
        pressed_[b] = false;
    }
    io.MouseWheel = wheelY_;
    io.MouseWheelH = wheelX_;
    wheelX_ = wheelY_ = 0;
    ImGui::NewFrame();
    drawing_.clear();
    inFrame_ = true;
}

void UiContext::DrawWidgets(Engine& engine) {
    if (!inFrame_) return;
    use();
    PaintWidgets(engine, font_, dpScale_, drawing_);
}

ImDrawList* UiContext::Overlay() {
    if (!inFrame_) return nullptr;
    use();
    return ImGui::GetForegroundDrawList();
}

const char* PausedSignText(bool touchScreen) {
    return touchScreen ? "Paused: tap to go on" : "Paused: press a key or click to go on";
}

void UiContext::DrawPausedSign(bool touchScreen) {
    ImDrawList* list = Overlay();
    if (!list || !font_) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const char* text = PausedSignText(touchScreen);
    const float px = 26 * dpScale_;
    const ImVec2 size = font_->CalcTextSizeA(px, FLT_MAX, 0, text);
    const float padX = 28 * dpScale_, padY = 16 * dpScale_;
    const ImVec2 at((screen.x - size.x) / 2, (screen.y - size.y) / 2);
    list->AddRectFilled(ImVec2(0, 0), screen, IM_COL32(0, 0, 0, 110));
    list->AddRectFilled(ImVec2(at.x - padX, at.y - padY),
                        ImVec2(at.x + size.x + padX, at.y + size.y + padY),
                        IM_COL32(16, 16, 20, 230), 10 * dpScale_);
    list->AddText(font_, px, at, IM_COL32(240, 240, 240, 255), text);
}

ImDrawData* UiContext::EndFrame() {
    if (!inFrame_) return nullptr;
    use();
    ImGui::Render();
    inFrame_ = false;
    interactive_ = std::move(drawing_);
    drawing_.clear();
    return ImGui::GetDrawData();
}

}  // namespace hf
