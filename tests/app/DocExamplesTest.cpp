// The designers' pages teach by example: every hook action in a JSON example of docs/ calls an
// operation that exists, on a component type that exists, so an example copied into a scene
// loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Hook.h"
#include "engine/core/Registry.h"
#include "game/register.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The ```json blocks of a page. A block that is a fragment (a few keys of an object) is read
// inside braces; one that still does not parse is left out.
std::vector<json> JsonExamples(const fs::path& page) {
    std::ifstream in(page, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<json> found;
    std::size_t at = 0;
    while ((at = text.find("```json\n", at)) != std::string::npos) {
        const std::size_t begin = at + 8;
        const std::size_t end = text.find("```", begin);
        if (end == std::string::npos) break;
        const std::string block = text.substr(begin, end - begin);
        at = end + 3;
        json value = json::parse(block, nullptr, false);
        if (value.is_discarded()) value = json::parse("{" + block + "}", nullptr, false);
        if (!value.is_discarded()) found.push_back(std::move(value));
    }
    return found;
}

void ForEachAction(const json& value, const std::function<void(const json&)>& fn) {
    if (value.is_object() && value.contains("target") && value.contains("call")) fn(value);
    if (value.is_structured())
        for (const json& child : value) ForEachAction(child, fn);
}

TEST(DocExamples, EveryHookActionCallsAnOperationThatExists) {
    game::RegisterAll(Registry::Get());
    const Registry& types = Registry::Get();
    int actions = 0;
    for (const auto& entry : fs::directory_iterator(HUSHFALL_DOCS_DIR)) {
        if (entry.path().extension() != ".md") continue;
        for (const json& example : JsonExamples(entry.path())) {
            ForEachAction(example, [&](const json& action) {
                ++actions;
                const std::string call = action.value("call", "");
                const std::string where = entry.path().filename().string() + ": " + action.dump();
                if (!action.contains("component")) {
                    EXPECT_NE(FindObjectOp(call), nullptr) << where;
                    return;
                }
                const TypeInfo* type = types.Find(action.value("component", ""));
                ASSERT_NE(type, nullptr) << where;
                EXPECT_NE(type->FindOp(call), nullptr) << where;
            });
        }
    }
    // The pages hold many examples; finding none means the blocks were not read at all.
    EXPECT_GT(actions, 20);
}

}  // namespace
}  // namespace hf
