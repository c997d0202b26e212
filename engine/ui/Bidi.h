// Right-to-left text for display: turns logical order (as typed and stored) into the visual
// order a left-to-right glyph renderer draws, for Hebrew and Arabic with digits, Latin words
// and punctuation mixed in. A reduced form of the Unicode bidirectional algorithm: no
// explicit embeddings or isolates, one level of paragraph per line. Letter joining (Arabic
// contextual forms) is the text renderer's job.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Registry.h"

namespace hf {

enum class TextDirection : int { Auto = 0, LeftToRight = 1, RightToLeft = 2 };

template <>
struct EnumNames<TextDirection> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<TextDirection, const char*>>& names();
};

// `logical` is UTF-8; each line ('\n') is laid out on its own. Auto takes the direction of
// the line's first letter (left to right when it has none).
std::string BidiDisplayText(std::string_view logical,
                            TextDirection direction = TextDirection::Auto);

}  // namespace hf
