// Bounded reading of JSON text.
#include "engine/scene/JsonText.h"

namespace hf {

namespace {

// The offset of the first bracket that opens a level deeper than `maxDepth`, outside strings;
// npos when the text stays within it. Runs before the parser so that no deep value is built.
std::size_t tooDeepAt(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string LineColumn(const std::string& text, std::size_t byteOffset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool ParseJsonText(const std::string& text, const std::string& file, nlohmann::json& out,
                   std::string& error, int maxDepth) {
    using json = nlohmann::json;
    if (const std::size_t at = tooDeepAt(text, maxDepth); at != std::string::npos) {
        error = file + ": " + LineColumn(text, at) + ": nested deeper than " +
                std::to_string(maxDepth) + " levels of lists and objects";
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        // nlohmann reports the offset just past the offending byte.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        const std::string what = e.what();
        const auto p = what.find("parse error");
        error = file + ": " + LineColumn(text, at) + ": malformed JSON (" +
                (p == std::string::npos ? what : what.substr(p)) + ")";
    } catch (const json::exception& e) {
        // A number too large for a double: the library names the token but not its place.
        const std::string what = e.what();
        std::string where;
        const auto q1 = what.find('\''), q2 = what.rfind('\'');
        if (q1 != std::string::npos && q2 > q1) {
            const auto at = text.find(what.substr(q1 + 1, q2 - q1 - 1));
            if (at != std::string::npos) where = LineColumn(text, at) + ": ";
        }
        error = file + ": " + where + "a number is not finite or out of range (" + what + ")";
    }
    return false;
}

}  // namespace hf
