// The widgets' font: DejaVu Sans with its Latin, Hebrew and Arabic glyphs (Arabic joined forms
// included), looked for in the content's fonts/ folder first, which an installed build ships,
// then where Debian puts it. Without it the widgets fall back to Dear ImGui's own font.
#pragma once

#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace hf {

// Where the font is looked for, in order.
std::vector<std::string> UiFontCandidates(const std::string& contentDir);

// Adds the first candidate that is a font file to `atlas` at `pixelSize`. Returns the font,
// and in `path` the file used (empty for the fallback, which it reports with one content line).
ImFont* AddUiFont(ImFontAtlas& atlas, const std::vector<std::string>& candidates, float pixelSize,
                  std::string& path);

}  // namespace hf
