// The first readable candidate file with the glyph ranges the game's languages need.
#include "app/ui/UiFont.h"

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace hf {

namespace {

constexpr const char* kFontFile = "DejaVuSans.ttf";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Latin with its supplements, punctuation and currency, Hebrew, Arabic and the Arabic
// presentation forms that joining produces.
const ImWchar kRanges[] = {
    0x0020, 0x024F,  // Basic Latin to Latin Extended-B
    0x0300, 0x036F,  // combining marks
    0x0590, 0x05FF,  // Hebrew
    0x0600, 0x06FF,  // Arabic
    0x2000, 0x206F,  // general punctuation
    0x20A0, 0x20CF,  // currency signs
    0xFB1D, 0xFB4F,  // Hebrew presentation forms
    0xFB50, 0xFDFF,  // Arabic presentation forms A
    0xFE70, 0xFEFE,  // Arabic presentation forms B
    0xFFFD, 0xFFFD,  // the replacement character
    0,
};

// A TrueType or OpenType file by its first four bytes; anything else would fail the atlas.
bool fontFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    char tag[4] = {};
    if (!in.read(tag, 4)) return false;
    const std::string_view t(tag, 4);
    return t == std::string_view("\0\1\0\0", 4) || t == "true" || t == "OTTO";
}

}  // namespace

std::vector<std::string> UiFontCandidates(const std::string& contentDir) {
    std::vector<std::string> out;
    if (!contentDir.empty())
        out.push_back((std::filesystem::path(contentDir) / "fonts" / kFontFile).string());
    out.push_back(kSystemFont);
    return out;
}

ImFont* AddUiFont(ImFontAtlas& atlas, const std::vector<std::string>& candidates, float pixelSize,
                  std::string& path) {
    path.clear();
    for (const std::string& candidate : candidates) {
        if (!fontFile(candidate)) continue;
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        if (ImFont* font =
                atlas.AddFontFromFileTTF(candidate.c_str(), pixelSize, &config, kRanges)) {
            path = candidate;
            return font;
        }
    }
    std::string tried;
    for (const std::string& candidate : candidates)
        tried += (tried.empty() ? "" : ", ") + candidate;
    Log::Content("widgets: no font file at " + tried +
                 "; using the built-in font, which has no Hebrew or Arabic letters");
    ImFontConfig config;
    config.SizePixels = pixelSize;
    return atlas.AddFontDefault(&config);
}

}  // namespace hf
