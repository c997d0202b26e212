// Right-to-left text for display: turns logical order (as typed and stored) into the visual
// order a left-to-right glyph renderer draws, for Hebrew and Arabic with digits, Latin words
// and punctuation mixed in. FriBidi does the Unicode bidirectional algorithm, mirrors brackets
// and gives Arabic letters their joined forms (initial, medial, final, and the lam-alef
// ligatures), so each character of the result is one glyph to draw.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"

namespace hf {

enum class TextDirection : int { Auto = 0, LeftToRight = 1, RightToLeft = 2 };

template <>
struct EnumNames<TextDirection> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<TextDirection, const char*>>& names();
};

// `logical` is UTF-8 (a malformed byte shows as U+FFFD); each line ('\n') is laid out on its
// own. Auto takes the direction of the line's first letter (left to right when it has none).
// Direction marks and other invisible controls are dropped: they have no glyph.
std::string BidiDisplayText(std::string_view logical,
                            TextDirection direction = TextDirection::Auto);

// Whether the line reads right to left once Auto is decided: where a renderer aligns it.
bool BidiLineIsRightToLeft(std::string_view line, TextDirection direction = TextDirection::Auto);

}  // namespace hf
