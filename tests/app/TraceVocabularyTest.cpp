// The trace's vocabulary, which tells a timeline entry that can never fire, names exactly the
// events docs/trace-format.md documents, and an enemy's states as its state machine names them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "app/TraceVocabulary.h"
#include "engine/core/Registry.h"
#include "game/register.h"

namespace hf {
namespace {

TEST(TraceVocabulary, NamesTheDocumentedEventsAndTheEnemyStates) {
    game::RegisterAll(Registry::Get());
    const TraceVocabulary v = app::GameTraceVocabulary(Registry::Get());

    std::ifstream in(std::string(HUSHFALL_DOCS_DIR) + "/trace-format.md", std::ios::binary);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Each event is introduced in bold: **`name`**.
    std::set<std::string, std::less<>> documented;
    const std::regex bold(R"(\*\*`([a-z_]+)`\*\*)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), bold);
         it != std::sregex_iterator(); ++it)
        documented.insert((*it)[1].str());
    EXPECT_EQ(v.events, documented);

    const std::set<std::string> states = {"Nothing",
                                          "DoingSomething",
                                          "Patroling",
                                          "Seen",
                                          "ChasingPlayer",
                                          "Attacking",
                                          "LookingLastPlayerPosition",
                                          "Dead"};
    EXPECT_EQ(v.values.at("ai_state").at("state"), states);
    EXPECT_EQ(v.values.at("quality").at("name"), (std::set<std::string>{"Low", "Normal", "High"}));
}

}  // namespace
}  // namespace hf
