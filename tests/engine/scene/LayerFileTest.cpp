// The project's layer file: the shipped one, a designer's own names in scenes and masks, and
// the message for each kind of mistake in the file.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/scene/LayerFile.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/LayerTableScope.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

// Follows layer names from the project's file into scenes and back out. One function parses text
// and the other reads a path; both give a table, or nothing and an error message. The tests that
// load scenes put their table in force with LayerTableScope first, because the loader is not
// handed a table. This first test ties the shipped file to the built-in table, so a layer added or
// renamed in one has to change in the other.
TEST(LayerFile, TheShippedFileNamesExactlyTheBuiltInLayers) {
    std::string error;
    const auto table = ReadLayerFile(LayerFilePath(HUSHFALL_CONTENT_DIR), error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(*table, LayerTable::BuiltIn());
}

TEST(LayerFile, ScenesResolveLayerNamesAndMasksAgainstTheProjectsNames) {
    test::RegisterTestTypes();
    std::string error;
    // Layer 3 is left without a name on purpose, so that the mask below can mix names with a bare
    // number.
    const auto table = ParseLayerFile("content/layers.json", R"({"layers": [
        {"number": 0, "name": "Default"}, {"number": 9, "name": "Wall"},
        {"number": 12, "name": "Key"}]})",
                                      error);
    ASSERT_TRUE(table) << error;
    // Has to stand before the load, since layer names are looked up while the scene is read. The
    // names in this table replace the built-in ones and are not added to them.
    test::LayerTableScope scope(*table);
    Engine engine({});

    auto scene = LoadSceneFromText(engine, "Level", "content/scenes/Level.json", R"({"objects": [
        {"name": "Wall", "layer": "Wall"},
        {"name": "Button", "layer": "Key"},
        {"name": "Eye", "components": [{"type": "AllFields", "mask": ["Wall", "Key", 3]}]}]})",
                                   error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->FindByPath("Wall")->layer, 9);
    EXPECT_EQ(scene->FindByPath("Button")->layer, 12);
    auto* eye = scene->FindByPath("Eye")->GetComponent<test::AllFields>();
    // Every entry sets the bit of its layer number: 512 for Wall, 4096 for Key and 8 for the bare
    // 3, together 4616.
    EXPECT_EQ(eye->mask.bits, (1u << 9) | (1u << 12) | (1u << 3));
    // Writing goes by ascending layer number and not by the order in the scene file, which is why
    // 3 comes before Wall (9) and Key (12).
    EXPECT_EQ(Codec<LayerMask>::write(eye->mask), json::parse(R"([3, "Wall", "Key"])"))
        << "written back with the project's names, by number where a layer has none";

    // Names the built-in table has but this project does not.
    EXPECT_FALSE(LoadSceneFromText(engine, "Level", "content/scenes/Level.json",
                                   R"({"objects": [{"name": "Glass", "layer": "Look Through"}]})",
                                   error));
    EXPECT_EQ(error,
              "content/scenes/Level.json: object \"Glass\", field \"layer\": no layer is named "
              "\"Look Through\"");
    EXPECT_FALSE(LoadSceneFromText(
        engine, "Level", "content/scenes/Level.json",
        R"({"objects": [{"name": "Eye", "components": [{"type": "AllFields", "mask": ["Enemy"]}]}]})",
        error));
    EXPECT_EQ(error,
              "content/scenes/Level.json: object \"Eye\", component AllFields, field \"mask\": no "
              "layer is named \"Enemy\"");
}

TEST(LayerFile, EveryMistakeNamesTheFileAndWhereInIt) {
    struct Case {
        const char* what;
        const char* text;
        std::string error;
    };
    // The parser gets its text from each case; this path serves as the prefix of the expected
    // messages.
    const std::string f = "content/layers.json";
    // Entries count from 0, and a clash is reported at the later of the two, so layer 8 named
    // twice is entry 1. In the first case column 36 is the second of the two commas. The part in
    // brackets there is the JSON library's own wording, so an update of that library may require
    // new text here.
    const Case cases[] = {
        {"malformed JSON", "{\"layers\": [\n  {\"number\": 0, \"name\": \"Default\"},,\n]}",
         f + ": line 2, column 36: malformed JSON (parse error at line 2, column 36: syntax error "
             "while parsing value - unexpected ','; expected '[', '{', or a literal)"},
        {"not an object", "[]", f + ": the file must hold one object with a \"layers\" list"},
        {"an unknown top-level key", R"({"layers": [], "tags": []})",
         f + ": the file must hold one object with a \"layers\" list"},
        {"a list of names", R"({"layers": ["Default"]})",
         f + ": entry 0: expected {\"number\": 0 to 31, \"name\": \"...\"}"},
        {"a misspelt key", R"({"layers": [{"number": 0, "nmae": "Default"}]})",
         f + ": entry 0: expected {\"number\": 0 to 31, \"name\": \"...\"}"},
        {"a fractional number", R"({"layers": [{"number": 1.5, "name": "Wall"}]})",
         f + ": entry 0: \"number\" must be a whole number"},
        {"a name that is no string", R"({"layers": [{"number": 1, "name": 7}]})",
         f + ": entry 0: \"name\" must be a string"},
        {"a number out of range",
         R"({"layers": [{"number": 0, "name": "Default"}, {"number": 32, "name": "Wall"}]})",
         f + ": entry 1: layer 32 is out of range [0, 31]"},
        {"a layer named twice",
         R"({"layers": [{"number": 8, "name": "Key"}, {"number": 8, "name": "Wall"}]})",
         f + ": entry 1: layer 8 is named twice (\"Key\" and \"Wall\")"},
        {"a name used twice",
         R"({"layers": [{"number": 8, "name": "Key"}, {"number": 9, "name": "Key"}]})",
         f + ": entry 1: \"Key\" already names layer 8"},
        {"an empty name", R"({"layers": [{"number": 8, "name": ""}]})",
         f + ": entry 0: a layer name may not be empty"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseLayerFile(f, c.text, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // A file that cannot be opened fails before there is any text to parse, so this mistake needs
    // the reading function and a path that does not exist.
    std::string error;
    EXPECT_FALSE(ReadLayerFile("/nonexistent-content/layers.json", error));
    EXPECT_EQ(error, "/nonexistent-content/layers.json: cannot open the layer file");
}

// An empty list is valid, and not even layer 0 needs a name. Numbers do not go through the table
// of names, so layer 8 can still be used.
TEST(LayerFile, AnEmptyListNamesNoLayerAndNumbersStillWork) {
    std::string error;
    const auto table = ParseLayerFile("layers.json", R"({"layers": []})", error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(*table, LayerTable());
    test::LayerTableScope scope(*table);
    Engine engine({});
    auto scene = LoadSceneFromText(engine, "Level", "Level.json",
                                   R"({"objects": [{"name": "A", "layer": 8}]})", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->FindByPath("A")->layer, 8);
}

}  // namespace
}  // namespace hf
