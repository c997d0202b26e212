// Damaged scene and input files are refused with one located line: too deep, numbers beyond a
// double or a float, malformed text. Nothing throws and nothing recurses over a hostile depth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Services.h"
#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneLoader.h"

using namespace hf;

namespace {
// Feeds damaged or extreme JSON to the text parser, the scene loader and the scripted input
// reader, and checks that each refuses it with a message that tells where the trouble is. The two
// helpers build the deep inputs: this one wraps a 0 in lists, so a depth of 2 gives [[0]], and the
// other nests scene objects. Inputs just inside a limit are tested beside those beyond it, so that
// a limit set too tight fails as well.
std::string Nested(int depth) {
    return std::string(depth, '[') + "0" + std::string(depth, ']');
}
// Each step adds two levels, the object and its children list. With the outer object, its list and
// the leaf, a depth of 100 makes 203 levels, which fits in 256, while 5000 makes 10003.
std::string NestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
}
}  // namespace

TEST(JsonText, NestingIsBoundedWithTheLineAndColumnOfTheFirstTooDeepBracket) {
    nlohmann::json doc;
    std::string error;
    // The limit itself is accepted and one more is refused. Columns count from 1, so in a text
    // that starts with brackets the first one too deep stands at column limit plus one.
    EXPECT_TRUE(ParseJsonText(Nested(kMaxJsonDepth), "f.json", doc, error)) << error;
    EXPECT_FALSE(ParseJsonText(Nested(kMaxJsonDepth + 1), "f.json", doc, error));
    EXPECT_EQ(error, "f.json: line 1, column " + std::to_string(kMaxJsonDepth + 1) +
                         ": nested deeper than 256 levels of lists and objects");
    // Brackets inside strings, escaped quotes included, are text and do not count.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\\\"" + "\"]";
    // The text is one list holding one string of a thousand brackets and an escaped quote, so its
    // real depth is 1. A scan that took the escaped quote for the end of the string would lose its
    // place.
    EXPECT_TRUE(ParseJsonText(quoted, "f.json", doc, error)) << error;
    // A million levels is refused before anything is built.
    EXPECT_FALSE(ParseJsonText(Nested(1000000), "f.json", doc, error));
}

TEST(JsonText, NumbersBeyondADoubleAndMalformedTextAreLocated) {
    nlohmann::json doc;
    std::string error;
    EXPECT_FALSE(ParseJsonText("{\n  \"time\": 1e400\n}", "in.json", doc, error));
    // Searching backwards from position 0 and expecting 0 tests that the message starts with this
    // text. Column 11 is the first digit of 1e400, after two spaces, the quoted key, the colon and
    // a space.
    EXPECT_EQ(error.rfind("in.json: line 2, column 11: a number is not finite", 0), 0u) << error;
    EXPECT_FALSE(ParseJsonText("{\"a\": [1, 2,]}", "in.json", doc, error));
    // Column 13 is the closing bracket: the comma before it promises another value.
    EXPECT_EQ(error.rfind("in.json: line 1, column 13: malformed JSON", 0), 0u) << error;
}

TEST(JsonText, SceneFilesRefuseDeepObjectsAndVectorsBeyondTheFloatRange) {
    AppEngine engine{EngineConfig{}};
    std::string error;
    ASSERT_TRUE(LoadSceneFromText(engine, "S", "S.json", NestedObjects(100), error)) << error;
    EXPECT_FALSE(LoadSceneFromText(engine, "S", "S.json", NestedObjects(5000), error));
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;

    // 1e39 is an ordinary double, so the parser lets it through, but it exceeds the largest float,
    // about 3.4e38. The refusal has to come from the loader, where the vector is read.
    for (const char* field : {"position", "rotation", "scale"}) {
        SCOPED_TRACE(field);
        const std::string text =
            std::string(R"({"objects": [{"name": "Crate", ")") + field + R"(": [1e39, 0, 0]}]})";
        EXPECT_FALSE(LoadSceneFromText(engine, "S", "S.json", text, error));
        EXPECT_NE(error.find("object \"Crate\""), std::string::npos) << error;
        EXPECT_NE(error.find("float range"), std::string::npos) << error;
    }
}

TEST(JsonText, InputFilesRefuseNumbersBeyondADoubleAndDeepArguments) {
    // The process id in the folder name keeps test processes running at the same time from
    // overwriting each other's file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hf-jsontext-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::string text, names;
    };
    // The last value fits in a float and is refused for another reason, the limit on how far a
    // mouse axis may change in one frame.
    const Case cases[] = {
        {R"({"events": [{"time": 1e400, "key": "E", "frames": 1}]})", "a number is not finite"},
        {R"({"events": [{"frame": 1, "call": "X.Y", "arg": )" + Nested(300) + "}]}",
         "nested deeper than"},
        {R"({"events": [{"frame": 1, "axis": "Mouse X", "value": 3.4e38, "frames": 1}]})",
         "\"Mouse X\" changes by at most 10000 a frame"},
    };
    for (const Case& c : cases) {
        const auto path = (dir / "in.json").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_EQ(ScriptedInput::FromFile(path, error), nullptr);
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(JsonText, SceneValuesBeyondWhatALevelCanHoldNameTheirField) {
    RegisterEngineTypes(Registry::Get());
    AppEngine engine{EngineConfig{}};
    struct Case {
        std::string object, names;
    };
    // Each of these numbers fits in a float, so they are refused by the limits of their fields and
    // not by the float range check.
    const Case cases[] = {
        {R"({"name": "Wall", "position": [2147483647, 0, 0]})", "field \"position\""},
        {R"({"name": "Wall", "scale": [1, 1e7, 1]})", "field \"scale\""},
        {R"({"name": "Wall", "components": [{"type": "BoxCollider", "size": [1, 2e5, 1]}]})",
         "component BoxCollider, field \"size\""},
        {R"({"name": "P", "components": [{"type": "CharacterCapsule", "radius": 3.4e38}]})",
         "component CharacterCapsule, field \"radius\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::string error;
        EXPECT_FALSE(
            LoadSceneFromText(engine, "S", "S.json", R"({"objects": [)" + c.object + "]}", error));
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
    // The counterpart to the refusals: a floor 800 wide placed 400 from the origin still has to
    // load, so the limits may not be tightened below that.
    std::string error;
    EXPECT_TRUE(LoadSceneFromText(
        engine, "S", "S.json",
        R"({"objects": [{"name": "Plain", "position": [-400, 0, 400], "components": [)"
        R"({"type": "BoxCollider", "size": [800, 1, 800]}]}]})",
        error))
        << error;
}
