// Display order from FriBidi: what a left-to-right glyph renderer draws for mixed Hebrew,
// Arabic, Latin and numbers, and which side a line is aligned to.
#include <gtest/gtest.h>

#include "engine/ui/Bidi.h"

namespace hf {
namespace {

// Each row passes a string in logical (typing) order and compares the whole result with the glyphs
// in drawing order, the leftmost first. An editor that reorders right-to-left text itself can show
// these literals differently from how they are stored.
TEST(Bidi, DisplayOrderGlyphByGlyph) {
    struct Case {
        const char* what;
        const char* logical;
        TextDirection direction;
        const char* display;
    };
    // In the bracket row the line starts at the right, so the logical opening bracket ends up last
    // in the result and is swapped for its mirror glyph, while Bob keeps its letter order.
    // Malformed input gives one U+FFFD per bad byte here, so the two bytes C0 AF give two.
    const Case cases[] = {
        {"plain Latin is untouched", "Score: 12 (best)", TextDirection::Auto, "Score: 12 (best)"},
        {"a Latin word inside brackets in Hebrew", "(שלום Bob) סוף", TextDirection::Auto,
         "ףוס (Bob םולש)"},
        {"a right-to-left line ends on its left", "שלום!", TextDirection::Auto, "!םולש"},
        {"forced left to right, the mark stays on the right", "שלום!", TextDirection::LeftToRight,
         "םולש!"},
        {"Latin forced right to left moves the full stop", "Hello.", TextDirection::RightToLeft,
         ".Hello"},
        {"a number after Arabic letters stays left to right", "عدد 1234", TextDirection::Auto,
         "1234 \uFEA9\uFEAA\uFECB"},
        // لا: lam then alef make one ligature glyph.
        {"lam and alef join into one glyph", "لا", TextDirection::Auto, "\uFEFB"},
        {"a lone letter takes its isolated form", "ع", TextDirection::Auto, "\uFEC9"},
        {"a direction mark decides the line but draws nothing", "\u200F42 km", TextDirection::Auto,
         "km 42"},
        {"malformed bytes show as replacement glyphs", "\xFFש\xC3", TextDirection::Auto,
         "\uFFFDש\uFFFD"},
        {"an overlong encoding is malformed", "\xC0\xAF", TextDirection::Auto, "\uFFFD\uFFFD"},
        {"empty lines stay", "\nשלום\n", TextDirection::Auto, "\nםולש\n"},
        {"each line decides its own direction", "abc אב\nאב abc", TextDirection::Auto,
         "abc בא\nabc בא"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BidiDisplayText(c.logical, c.direction), c.display);
    }
}

// With Auto the first strong letter decides and digits are skipped: "123 عدد" is right to left,
// while "123" and the empty line fall back to left to right. A forced direction overrides the
// letters.
TEST(Bidi, LineAlignmentFollowsTheResolvedDirection) {
    struct Case {
        const char* line;
        TextDirection direction;
        bool rightToLeft;
    };
    // The last row holds two lines with opposite directions; the answer is that of the first, abc.
    const Case cases[] = {{"שלום World", TextDirection::Auto, true},
                          {"World שלום", TextDirection::Auto, false},
                          {"123 عدد", TextDirection::Auto, true},
                          {"123", TextDirection::Auto, false},
                          {"", TextDirection::Auto, false},
                          {"abc", TextDirection::RightToLeft, true},
                          {"שלום", TextDirection::LeftToRight, false},
                          {"abc\nשלום", TextDirection::Auto, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BidiLineIsRightToLeft(c.line, c.direction), c.rightToLeft);
    }
}

}  // namespace
}  // namespace hf
