// Bidirectional reordering: character classes, weak and neutral resolution, levels, reversal.
#include "engine/ui/Bidi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hf {

const std::vector<std::pair<TextDirection, const char*>>& EnumNames<TextDirection>::names() {
    static const std::vector<std::pair<TextDirection, const char*>> n = {
        {TextDirection::Auto, "auto"},
        {TextDirection::LeftToRight, "ltr"},
        {TextDirection::RightToLeft, "rtl"}};
    return n;
}

namespace {

// Left, right (Hebrew), Arabic letter, European and Arabic numbers, number separators and
// terminators, common separators, marks, white space, other neutrals.
enum class Cls { L, R, AL, EN, AN, ES, ET, CS, NSM, WS, ON };

bool in(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

Cls classify(char32_t c) {
    if (in(c, '0', '9') || in(c, 0x06F0, 0x06F9)) return Cls::EN;
    if (in(c, 0x0660, 0x0669) || c == 0x066B || c == 0x066C) return Cls::AN;
    if (c == '+' || c == '-' || c == 0x2212) return Cls::ES;
    if (c == '#' || c == '$' || c == '%' || in(c, 0xA2, 0xA5) || c == 0xB0 || c == 0xB1 ||
        c == 0x066A || in(c, 0x2030, 0x2034) || in(c, 0x20A0, 0x20CF))
        return Cls::ET;
    if (c == ',' || c == '.' || c == '/' || c == ':' || c == 0xA0 || c == 0x060C) return Cls::CS;
    if (c == ' ' || c == '\t' || in(c, 0x2000, 0x200A)) return Cls::WS;
    if (c == 0x200E) return Cls::L;
    if (c == 0x200F) return Cls::R;
    if (c == 0x061C) return Cls::AL;
    // Hebrew points and accents, Arabic vowel marks.
    if (in(c, 0x0591, 0x05BD) || c == 0x05BF || in(c, 0x05C1, 0x05C2) || in(c, 0x05C4, 0x05C5) ||
        c == 0x05C7 || c == 0xFB1E || in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x065F) ||
        c == 0x0670 || in(c, 0x06D6, 0x06DC) || in(c, 0x06DF, 0x06E4) || in(c, 0x06E7, 0x06E8) ||
        in(c, 0x06EA, 0x06ED) || in(c, 0x0300, 0x036F))
        return Cls::NSM;
    if (in(c, 0x0590, 0x05FF) || in(c, 0x07C0, 0x085F) || in(c, 0xFB1D, 0xFB4F)) return Cls::R;
    if (in(c, 0x0600, 0x07BF) || in(c, 0x0860, 0x08FF) || in(c, 0xFB50, 0xFDFF) ||
        in(c, 0xFE70, 0xFEFE))
        return Cls::AL;
    if (c < 0x80) {
        if (in(c, 'a', 'z') || in(c, 'A', 'Z')) return Cls::L;
        return c < 0x20 ? Cls::WS : Cls::ON;  // controls and the remaining ASCII punctuation
    }
    if (in(c, 0xA1, 0xBF) || c == 0xD7 || c == 0xF7 || in(c, 0x2010, 0x205E) ||
        in(c, 0x2190, 0x2BFF) || in(c, 0x3000, 0x3003) || c >= 0x1F000)
        return Cls::ON;
    return Cls::L;  // the other scripts are written left to right
}

char32_t mirror(char32_t c) {
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        case '{':
            return '}';
        case '}':
            return '{';
        case '<':
            return '>';
        case '>':
            return '<';
        case 0xAB:
            return 0xBB;
        case 0xBB:
            return 0xAB;
        case 0x2039:
            return 0x203A;
        case 0x203A:
            return 0x2039;
        default:
            return c;
    }
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb >> 6) != 2) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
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

bool isStrongOrNumber(Cls c) {
    return c == Cls::L || c == Cls::R || c == Cls::EN || c == Cls::AN;
}
// For neutrals, numbers count as right to left.
Cls strongSide(Cls c) {
    return c == Cls::L ? Cls::L : Cls::R;
}

std::u32string reorderLine(const std::u32string& text, TextDirection direction) {
    const std::size_t n = text.size();
    if (n == 0) return text;
    std::vector<Cls> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = classify(text[i]);

    int para = direction == TextDirection::RightToLeft ? 1 : 0;
    if (direction == TextDirection::Auto)
        for (Cls c : t)
            if (c == Cls::L || c == Cls::R || c == Cls::AL) {
                para = c == Cls::L ? 0 : 1;
                break;
            }
    const Cls edge = para ? Cls::R : Cls::L;

    // Weak types.
    for (std::size_t i = 0; i < n; ++i)  // marks take the class of what they mark
        if (t[i] == Cls::NSM) t[i] = i == 0 ? edge : t[i - 1];
    Cls lastStrong = edge;
    for (std::size_t i = 0; i < n; ++i) {  // numbers after Arabic letters are Arabic numbers
        if (t[i] == Cls::L || t[i] == Cls::R || t[i] == Cls::AL) lastStrong = t[i];
        if (t[i] == Cls::EN && lastStrong == Cls::AL) t[i] = Cls::AN;
    }
    for (Cls& c : t)
        if (c == Cls::AL) c = Cls::R;
    for (std::size_t i = 1; i + 1 < n; ++i) {  // a single separator inside a number
        if (t[i] == Cls::ES && t[i - 1] == Cls::EN && t[i + 1] == Cls::EN) t[i] = Cls::EN;
        if (t[i] == Cls::CS && t[i - 1] == t[i + 1] && (t[i - 1] == Cls::EN || t[i - 1] == Cls::AN))
            t[i] = t[i - 1];
    }
    for (std::size_t i = 0; i < n; ++i) {  // terminators next to a number join it
        if (t[i] != Cls::ET) continue;
        std::size_t j = i;
        while (j < n && t[j] == Cls::ET) ++j;
        const bool joins = (i > 0 && t[i - 1] == Cls::EN) || (j < n && t[j] == Cls::EN);
        for (std::size_t k = i; k < j; ++k) t[k] = joins ? Cls::EN : Cls::ON;
        i = j - 1;
    }
    for (Cls& c : t)
        if (c == Cls::ES || c == Cls::ET || c == Cls::CS) c = Cls::ON;
    lastStrong = edge;
    for (std::size_t i = 0; i < n; ++i) {  // numbers after Latin letters read as Latin
        if (t[i] == Cls::L || t[i] == Cls::R) lastStrong = t[i];
        if (t[i] == Cls::EN && lastStrong == Cls::L) t[i] = Cls::L;
    }

    // Neutrals take the side of their surroundings when both agree, else the paragraph's.
    for (std::size_t i = 0; i < n; ++i) {
        if (isStrongOrNumber(t[i])) continue;
        std::size_t j = i;
        while (j < n && !isStrongOrNumber(t[j])) ++j;
        const Cls before = i == 0 ? edge : strongSide(t[i - 1]);
        const Cls after = j == n ? edge : strongSide(t[j]);
        const Cls side = before == after ? before : edge;
        for (std::size_t k = i; k < j; ++k) t[k] = side;
        i = j - 1;
    }

    std::vector<int> level(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (para == 0)
            level[i] = t[i] == Cls::R ? 1 : (t[i] == Cls::AN || t[i] == Cls::EN) ? 2 : 0;
        else
            level[i] = t[i] == Cls::R ? 1 : 2;
    }
    // Trailing white space stays at the paragraph's end.
    for (std::size_t i = n; i-- > 0;) {
        if (classify(text[i]) != Cls::WS) break;
        level[i] = para;
    }

    std::u32string out = text;
    for (std::size_t i = 0; i < n; ++i)
        if (level[i] % 2 == 1) out[i] = mirror(out[i]);
    const int top = *std::max_element(level.begin(), level.end());
    for (int l = top; l >= 1; --l) {
        for (std::size_t i = 0; i < n; ++i) {
            if (level[i] < l) continue;
            std::size_t j = i;
            while (j < n && level[j] >= l) ++j;
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i),
                         out.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(level.begin() + static_cast<std::ptrdiff_t>(i),
                         level.begin() + static_cast<std::ptrdiff_t>(j));
            i = j - 1;
        }
    }
    return out;
}

}  // namespace

std::string BidiDisplayText(std::string_view logical, TextDirection direction) {
    const std::u32string text = decode(logical);
    std::string out;
    out.reserve(logical.size());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        for (char32_t c : reorderLine(text.substr(start, end - start), direction)) encode(c, out);
        if (end < text.size()) out.push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace hf
