// The ImGui context's life, its font atlas and style at the dp scale, and its input.
#include "app/ui/UiContext.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/ui/UiFont.h"
#include "app/ui/WidgetPainter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace hf {

namespace {

// The atlas holds glyphs this tall in dp; widgets scale them to their own text size.
constexpr float kAtlasDp = 24;

// Keeps a bad scale out of the sizes built on it: NaN, infinity, zero and negatives become 1, and
// the rest are held to 0.25 to 8, which puts the base font between 6 and 192 pixels.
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
    // The point stays as it is when the window is unknown or a size is empty, which also avoids a
    // division by zero. A 1280-wide window with a 2560-wide drawable turns x = 100 into 200.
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
    // A context that was current before is put back at the end, which is why the public methods
    // that touch ImGui's state select this one again first.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    use();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files.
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

// The context must be selected first. Starting from a fresh style matters because ScaleAllSizes
// multiplies what is there: going from scale 2 to 3 on the old style would give 6. The 16 for a
// slider's knob becomes 32 pixels at scale 2.
void UiContext::applyStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.FrameRounding = 4;
    style.GrabRounding = 4;
    style.GrabMinSize = 16;
    style.ScaleAllSizes(dpScale_);
}

// Throws the atlas away and makes it again: the base font, then a font for each size in wanted_,
// then the pixels. ImFont pointers handed out earlier die at Clear, so this must not run inside a
// frame, and the context must be selected first. The new generation number tells a renderer to
// upload again.
void UiContext::buildFonts() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    sized_.clear();
    ranges_.clear();
    const float px = std::round(kAtlasDp * dpScale_);
    font_ = AddUiFont(atlas, UiFontCandidates(contentDir_), px, fontPath_);
    // Each size in use, with the printable ASCII letters and whatever else was asked of it.
    ranges_.reserve(wanted_.size());
    for (const auto& [size, letters] : wanted_) {
        if (fontPath_.empty()) break;  // the built-in font is a bitmap: it only scales
        ImFontGlyphRangesBuilder builder;
        for (ImWchar c = 0x20; c < 0x7F; ++c) builder.AddChar(c);
        for (ImWchar c : letters) builder.AddChar(c);
        // The atlas keeps a pointer to these ranges until it builds; the reserve above stops the
        // vector from reallocating and moving the earlier ones.
        ranges_.emplace_back();
        builder.BuildRanges(&ranges_.back());
        ImFontConfig config;
        // Big letters need no oversampling to look smooth, and would take much of the atlas.
        config.OversampleH = size > 40 ? 1 : 2;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        if (ImFont* f = atlas.AddFontFromFileTTF(fontPath_.c_str(), static_cast<float>(size),
                                                 &config, ranges_.back().Data))
            sized_[size] = f;
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels is what builds the atlas, so a file that passed AddUiFont but cannot
    // be parsed shows up here.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || !atlas.IsBuilt()) {
        // A font file that exists but does not parse.
        Log::Content("widgets: the font " + fontPath_ +
                     " could not be read; using the built-in one");
        atlas.Clear();
        // With the path empty, FontFor asks for no more sizes and text is scaled from the built-in
        // font, until a later rebuild finds a usable file.
        fontPath_.clear();
        sized_.clear();
        ImFontConfig config;
        config.SizePixels = px;
        font_ = atlas.AddFontDefault(&config);
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ++fontGeneration_;
    fontsStale_ = false;
}

namespace {

// The next code point of UTF-8 `text` from `at`, which moves past it; U+FFFD for a bad byte.
ImWchar nextLetter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the number of bytes to follow; -1 marks one that cannot start
    // a letter. A sequence cut off by the end of the text counts as bad too, and `at` still moves
    // by one, so a caller's loop ends.
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's own bits and each further byte adds six: D7 90 gives 0x17, then
    // (0x17 << 6) | 0x10 = 0x5D0.
    unsigned code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    at += static_cast<std::size_t>(extra) + 1;
    return code <= 0xFFFF ? static_cast<ImWchar>(code) : ImWchar(0xFFFD);
}

}  // namespace

// Returns a font only when it has the letters of `text` that the base font has. Otherwise it notes
// the size and letters in wanted_, marks the atlas stale and returns null, so the caller scales
// the base font for now. At scale 1 the base font is 24 pixels: a request for 23.6 rounds to it,
// while 18 gets a font of its own at the next rebuild.
ImFont* UiContext::FontFor(float px, std::string_view text) {
    if (!font_ || !(px > 0)) return nullptr;
    const int size = static_cast<int>(std::lround(px));
    if (size == static_cast<int>(std::lround(font_->FontSize))) return font_;
    if (fontPath_.empty()) return nullptr;
    const auto made = sized_.find(size);
    ImFont* font = made == sized_.end() ? nullptr : made->second;
    const bool newSize = wanted_.find(size) == wanted_.end();
    std::set<ImWchar>& wanted = wanted_[size];
    bool complete = font != nullptr;
    for (std::size_t at = 0; at < text.size();) {
        const ImWchar c = nextLetter(text, at);
        if (c < 0x20) continue;
        if (font && font->FindGlyphNoFallback(c)) continue;
        // A letter the font file lacks would be asked for again every frame: the base font
        // shows its stand-in.
        if (!font_->FindGlyphNoFallback(c)) continue;
        complete = false;
        if (wanted.insert(c).second) fontsStale_ = true;
    }
    // A new size needs a build even when the text added no letters, since the printable ASCII ones
    // come with it.
    if (newSize) fontsStale_ = true;
    return complete ? font : nullptr;
}

std::vector<int> UiContext::fontSizes() const {
    std::vector<int> out;
    for (const auto& [size, font] : sized_) out.push_back(size);
    return out;
}

ImTextureID UiContext::Picture(const std::string& sprite, const GameObject& on) {
    if (!pictures_) return nullptr;
    if (ImTextureID picture = pictures_(sprite)) return picture;
    // insert succeeds once for a name, so a picture missing on frame after frame is logged once,
    // with the first object that asked for it.
    if (missingPictures_.insert(sprite).second)
        Log::Content("image \"" + sprite + "\" (the sprite on " + on.path() +
                     ") is not a picture under images/; it is drawn as a rectangle of its colour");
    return nullptr;
}

void UiContext::PrepareFonts() {
    // The flag stays set through an open frame, so the rebuild is put off and not lost.
    if (!fontsStale_ || inFrame_) return;
    use();
    buildFonts();
}

void UiContext::SetDpScale(float dpScale) {
    dpScale = saneScale(dpScale);
    // Compared after clamping: a change from 8 to 9 is no change, and costs no rebuild.
    if (dpScale == dpScale_) return;
    dpScale_ = dpScale;
    use();
    applyStyle();
    wanted_.clear();     // sizes in pixels change with the scale; the next frame asks again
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
            // held_ and pressed_ have three entries, so another button may move the pointer but
            // must not index them.
            if (b < 0) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            held_[b] = down;
            if (down) pressed_[b] = true;
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its amounts with the opposite sign. They are summed, so
            // several notches between two frames all count.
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
    // A drag that has left its slider, or an open list that reaches beyond its box, still owns the
    // pointer, so these come before the rectangle test.
    if (ImGui::IsAnyItemActive() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) return true;
    if (!pointerKnown_) return false;
    for (const ScreenRect& r : interactive_)
        if (r.contains(pointerX_, pointerY_)) return true;
    return false;
}

void UiContext::BeginFrame(int width, int height, float dt) {
    use();
    // An open frame has to be closed first, or PrepareFonts would skip the rebuild.
    if (inFrame_) EndFrame();
    PrepareFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    // ImGui needs a time step above zero, so an unusable one counts as a sixtieth of a second.
    io.DeltaTime = std::isfinite(dt) && dt > 0 ? dt : 1.0f / 60;
    io.MousePos = pointerKnown_ ? ImVec2(pointerX_, pointerY_) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < 3; ++b) {
        // A press and release between two frames leave held_ false and pressed_ true: this frame
        // sees the button down and the next sees it up, which ImGui takes as a click.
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
    PaintWidgets(engine, *this, dpScale_, drawing_);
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
    // The text is measured first so that the plate can be centred and padded around it. Later
    // shapes cover earlier ones, hence the order: dimmed screen, plate, text.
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
    // Published only when the frame is finished, so WantsPointer goes on testing a full set of
    // rectangles while a new one is being filled.
    interactive_ = std::move(drawing_);
    drawing_.clear();
    return ImGui::GetDrawData();
}

}  // namespace hf
