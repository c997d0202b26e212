// Reading the layer names of a project.
#include "engine/scene/LayerFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/SceneLoader.h"

namespace hf {

using json = nlohmann::json;

// Turns a project's layer list into a LayerTable. Reading runs from path to text to JSON, then
// entry by entry; the first problem ends it with an error that starts with the file, and no partly
// filled table is returned. LineColumn, shared with the scene loader, turns the parser's byte
// offset into a position for the message.
std::string LayerFilePath(const std::string& contentDir) {
    return contentDir + "/layers.json";
}

std::optional<LayerTable> ReadLayerFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the layer file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseLayerFile(path, ss.str(), error);
}

std::optional<LayerTable> ParseLayerFile(const std::string& file, const std::string& text,
                                         std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The offset nlohmann reports is one past the offending byte.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        const std::string what = e.what();
        const auto p = what.find("parse error");
        error = file + ": " + LineColumn(text, at) + ": malformed JSON (" +
                (p == std::string::npos ? what : what.substr(p)) + ")";
        return std::nullopt;
    } catch (const json::exception& e) {
        error = file + ": malformed JSON (" + e.what() + ")";
        return std::nullopt;
    }
    // The checks run left to right, so the indexing is reached only for an object whose single key
    // is "layers"; a second key is refused. An empty list passes.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("layers") ||
        !doc["layers"].is_array()) {
        error = file + ": the file must hold one object with a \"layers\" list";
        return std::nullopt;
    }
    LayerTable table;
    const json& entries = doc["layers"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const json& e = entries[i];
        auto bad = [&](const std::string& why) {
            error = file + ": entry " + std::to_string(i) + ": " + why;
            return std::nullopt;
        };
        if (!e.is_object() || e.size() != 2 || !e.contains("number") || !e.contains("name"))
            return bad("expected {\"number\": 0 to 31, \"name\": \"...\"}");
        if (!e["number"].is_number_integer()) return bad("\"number\" must be a whole number");
        if (!e["name"].is_string()) return bad("\"name\" must be a string");
        // Read as 64 bits and narrowed only after the range check: cut to 32 bits first,
        // 4294967297 would become 1 and pass.
        const auto number = e["number"].get<std::int64_t>();
        if (number < 0 || number >= Layers::kCount)
            return bad("layer " + std::to_string(number) + " is out of range [0, 31]");
        // The table can refuse a number and name too; its reason then becomes this entry's error.
        if (auto why = table.Name(static_cast<int>(number), e["name"].get<std::string>()))
            return bad(*why);
    }
    return table;
}

}  // namespace hf
