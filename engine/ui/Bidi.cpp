// Bidirectional display order through FriBidi, one line at a time, with Arabic joining.
#include "engine/ui/Bidi.h"

#include <fribidi.h>

#include <cstdint>

#include "engine/core/Log.h"

namespace hf {

// Turns UTF-8 text into the order in which a left-to-right renderer draws it. BidiDisplayText cuts
// the text at newlines, decodes each line to code points, has FriBidi resolve, shape and reorder
// them, and encodes the visible ones back to UTF-8. BidiLineIsRightToLeft shares the decoding and
// the resolving but stops at the base direction, so alignment and drawing order agree on what Auto
// means. The buffers belong to one call; only the constant table of direction names outlives it.
const std::vector<std::pair<TextDirection, const char*>>& EnumNames<TextDirection>::names() {
    static const std::vector<std::pair<TextDirection, const char*>> n = {
        {TextDirection::Auto, "auto"},
        {TextDirection::LeftToRight, "ltr"},
        {TextDirection::RightToLeft, "rtl"}};
    return n;
}

namespace {

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are malformed too.
std::vector<FriBidiChar> decode(std::string_view s) {
    std::vector<FriBidiChar> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte tell how many bytes follow: 0xE2 >> 4 is 14, so two. A
        // stray continuation byte such as 0x82 fits no pattern and gives -1.
        const int extra = b < 0x80         ? 0
                          : (b >> 5) == 6  ? 1
                          : (b >> 4) == 14 ? 2
                          : (b >> 3) == 30 ? 3
                                           : -1;
        // Rejects a sequence cut off by the end of the string, since the loop below reads s[i + k]
        // unchecked: a lead byte wanting two more at index 0 of a two-byte string gives 0 + 2 >=
        // 2. The added 1 keeps single-byte characters out of this test.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. E2 82 AC grows from 0x02 to 0x82 to 0x20AC.
        FriBidiChar c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra && ok; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb >> 6) == 2;
            c = (c << 6) | (cb & 0x3F);
        }
        static constexpr FriBidiChar kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        // Steps over one byte only, so what follows a bad lead byte is decoded afresh: C0 80 gives
        // two U+FFFD.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Does not check c: decode has already replaced surrogates and values past U+10FFFF.
void encode(FriBidiChar c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Direction marks, embeddings, isolates and the filler a ligature leaves behind: no glyph.
bool invisible(FriBidiChar c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == FRIBIDI_CHAR_FILL;
}

FriBidiParType requested(TextDirection direction) {
    switch (direction) {
        case TextDirection::LeftToRight:
            return FRIBIDI_PAR_LTR;
        case TextDirection::RightToLeft:
            return FRIBIDI_PAR_RTL;
        case TextDirection::Auto:
            break;
    }
    return FRIBIDI_PAR_ON;
}

// Both vectors run parallel to the line's code points. The base goes into FriBidi as the requested
// direction and comes back as the resolved one.
struct Line {
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    FriBidiParType base = FRIBIDI_PAR_ON;
};

// Levels for one line; false when FriBidi could not (it only fails to allocate).
bool resolve(const std::vector<FriBidiChar>& text, TextDirection direction, Line& line) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    line.types.resize(text.size());
    line.levels.resize(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bidi_types(text.data(), n, line.types.data());
    // Needs the bidi types filled in just above.
    fribidi_get_bracket_types(text.data(), n, line.types.data(), brackets.data());
    line.base = requested(direction);
    return fribidi_get_par_embedding_levels_ex(line.types.data(), brackets.data(), n, &line.base,
                                               line.levels.data()) != 0;
}

// Takes the text by value because shaping and reordering rewrite it in place. If the levels cannot
// be resolved, the line goes out in its stored order.
void displayLine(std::vector<FriBidiChar> text, TextDirection direction, std::string& out) {
    if (text.empty()) return;
    Line line;
    if (resolve(text, direction, line)) {
        const auto n = static_cast<FriBidiStrIndex>(text.size());
        const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
        std::vector<FriBidiArabicProp> joining(text.size());
        // Joining depends on a letter's neighbours in logical order, so shaping has to come before
        // the reordering.
        fribidi_get_joining_types(text.data(), n, joining.data());
        fribidi_join_arabic(line.types.data(), n, line.levels.data(), joining.data());
        fribidi_shape(flags, line.levels.data(), n, joining.data(), text.data());
        if (fribidi_reorder_line(flags, line.types.data(), n, 0, line.base, line.levels.data(),
                                 text.data(), nullptr) == 0)
            Log::Error("right-to-left text: FriBidi could not reorder a line; shown as stored");
    }
    for (FriBidiChar c : text)
        if (!invisible(c)) encode(c, out);
}

}  // namespace

std::string BidiDisplayText(std::string_view logical, TextDirection direction) {
    std::string out;
    out.reserve(logical.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = logical.find('\n', start);
        // On the last line end is npos; the length is then larger than what remains and substr
        // stops at the end of the text.
        displayLine(decode(logical.substr(start, end - start)), direction, out);
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

bool BidiLineIsRightToLeft(std::string_view line, TextDirection direction) {
    if (direction != TextDirection::Auto) return direction == TextDirection::RightToLeft;
    line = line.substr(0, line.find('\n'));
    const std::vector<FriBidiChar> text = decode(line);
    // An empty line, or one with digits only, counts as left to right under Auto.
    if (text.empty()) return false;
    Line resolved;
    return resolve(text, direction, resolved) && resolved.base == FRIBIDI_PAR_RTL;
}

}  // namespace hf
