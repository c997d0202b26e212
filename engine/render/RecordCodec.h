// Reading small records ({"name": ..., "length": ...}) inside list fields of scene files: the
// key check and the optional / required members that the record codecs of the platform pieces
// (animator states, audio clips, timeline cues) share.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Registry.h"

namespace hf::record {

// A misspelt key would otherwise be dropped without a word.
inline std::optional<std::string> CheckKeys(const json& v,
                                            std::initializer_list<std::string_view> allowed,
                                            const char* what) {
    if (!v.is_object()) return std::string("expected ") + what;
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (known) continue;
        std::string msg = "unknown key \"" + it.key() + "\"; expected";
        for (std::string_view a : allowed) msg += " " + std::string(a);
        return msg;
    }
    return std::nullopt;
}

template <class M>
std::optional<std::string> Optional(const json& v, const char* key, FieldContext& ctx, M& out) {
    if (!v.contains(key)) return std::nullopt;
    if (auto e = Codec<M>::read(v[key], ctx, out)) return std::string("\"") + key + "\": " + *e;
    return std::nullopt;
}

template <class M>
std::optional<std::string> Required(const json& v, const char* key, FieldContext& ctx, M& out) {
    if (!v.contains(key)) return std::string("needs \"") + key + "\"";
    return Optional(v, key, ctx, out);
}

inline std::optional<std::string> NonNegative(float value, const char* key) {
    if (value >= 0) return std::nullopt;
    return std::string("\"") + key + "\" may not be negative";
}

}  // namespace hf::record
