// The component manual, written from the registry's own descriptions: every registered type with
// its fields (kind, default, range, meaning) and operations (argument, meaning), as Markdown for
// designers, as a JSON Schema of scene files for editors, and as plain text for the terminal.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hf {
class Registry;
struct TypeInfo;
}  // namespace hf

namespace hf::app {

// docs/components.md: the types by folder, each with its fields and operations.
std::string ComponentManualMarkdown(const Registry& registry);

// docs/scene.schema.json: a JSON Schema (draft 2020-12) of scene files.
nlohmann::json SceneSchema(const Registry& registry);

// `hushfall --list-components`: one line per type, its name and folder.
std::string ComponentListText(const Registry& registry);
// `hushfall --list-components TYPE`: the type's fields and operations.
std::string ComponentText(const TypeInfo& type);

// The two files as the build writes them, with the names they have under docs/.
inline constexpr const char* kManualFile = "components.md";
inline constexpr const char* kSchemaFile = "scene.schema.json";
std::string SceneSchemaText(const Registry& registry);

// Writes both files into `dir` (which must exist); false with `error` naming the file otherwise.
bool WriteComponentDocs(const Registry& registry, const std::string& dir, std::string& error);

}  // namespace hf::app
