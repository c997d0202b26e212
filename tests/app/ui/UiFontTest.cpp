// The widgets' font: found where an installed build ships it, else in the system fonts, with
// the glyphs that Hebrew, Arabic and its joined forms need; without it, the built-in font and
// one content line.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/UiFont.h"
#include "engine/core/Log.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct ContentLines {
    ContentLines() {
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") lines.emplace_back(line);
        });
    }
    ~ContentLines() { Log::SetSink({}); }
    std::vector<std::string> lines;
};

// A content folder of the test's own, with or without a fonts/ folder.
struct Content {
    explicit Content(const char* fontBytes) {
        static int made = 0;
        dir = fs::temp_directory_path() /
              ("hf-font-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::remove_all(dir);
        fs::create_directories(dir / "fonts");
        if (fontBytes) std::ofstream(dir / "fonts" / "DejaVuSans.ttf") << fontBytes;
    }
    ~Content() { fs::remove_all(dir); }
    fs::path dir;
};

TEST(UiFont, ContentFolderFirstThenTheSystemThenTheBuiltInFont) {
    if (!fs::exists(kSystemFont)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Content shipped(nullptr);
    fs::copy_file(kSystemFont, shipped.dir / "fonts" / "DejaVuSans.ttf");
    Content broken("not a font at all");
    Content none(nullptr);
    const std::string missing = (none.dir / "fonts" / "DejaVuSans.ttf").string();

    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        std::string chosen;
        bool hasHebrewAndArabic;
        int contentLines;
    };
    const Case cases[] = {
        {"the content's copy", UiFontCandidates(shipped.dir.string()),
         (shipped.dir / "fonts" / "DejaVuSans.ttf").string(), true, 0},
        {"a broken copy is passed over", UiFontCandidates(broken.dir.string()), kSystemFont, true,
         0},
        {"no copy: the system's", UiFontCandidates(none.dir.string()), kSystemFont, true, 0},
        {"nowhere: the built-in font", {missing}, "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentLines log;
        ImFontAtlas atlas;
        std::string path;
        ImFont* font = AddUiFont(atlas, c.candidates, 24, path);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(atlas.Build());
        EXPECT_EQ(path, c.chosen);
        EXPECT_EQ(static_cast<int>(log.lines.size()), c.contentLines);
        EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
        // Hebrew shin, Arabic ain, ain's initial form and the lam-alef ligature.
        for (ImWchar glyph : {ImWchar(0x05E9), ImWchar(0x0639), ImWchar(0xFECB), ImWchar(0xFEFB)}) {
            SCOPED_TRACE(glyph);
            EXPECT_EQ(font->FindGlyphNoFallback(glyph) != nullptr, c.hasHebrewAndArabic);
        }
    }
}

}  // namespace
}  // namespace hf
