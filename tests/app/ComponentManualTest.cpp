// The component manual and the scene schema: the committed copies under docs/ match what the
// build writes, every field and operation says what it means, the manual shows each field's
// kind, default and range, the schema takes every shipped scene and refuses the usual mistakes,
// and `hushfall --list-components` prints the same descriptions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "app/ComponentManual.h"
#include "app/Runner.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "game/register.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Checks the two documents generated from the component registry, the manual and the scene schema,
// and the command-line options that print or write them. The tests take their types from one
// shared registry, which is filled on first use, so they can run alone or in any order. Files are
// compared byte for byte with the generator's text. The schema is also put to work: a small
// validator walks a schema and a scene together and returns the first mismatch as text. The
// command-line tests call the program's main function inside this process and capture what it
// prints.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Registration does its work once, so calling this from each test is cheap. The reference is to
// the process-wide registry, which the command-line tests in this process use as well.
const Registry& Types() {
    game::RegisterAll(Registry::Get());
    return Registry::Get();
}

// Compares in two steps: the committed files with those the build wrote, then the build's files
// with what the generator linked into this test returns. The second step shows when the build's
// own copies are out of date, which the first alone would blame on docs/.
TEST(ComponentManual, CommittedDocsMatchWhatTheBuildWrites) {
    for (const char* name : {app::kManualFile, app::kSchemaFile}) {
        SCOPED_TRACE(name);
        const std::string built = ReadFile(fs::path(HUSHFALL_GENERATED_DOCS) / name);
        // A file that cannot be opened reads as an empty string, so without this check two missing
        // files would compare equal and pass.
        ASSERT_FALSE(built.empty()) << "the build did not write " << name;
        // Compares with == inside EXPECT_TRUE so that a failure prints the short refresh hint
        // instead of both documents in full.
        EXPECT_TRUE(ReadFile(fs::path(HUSHFALL_DOCS_DIR) / name) == built)
            << "docs/" << name << " is stale; run build/hushfall --write-docs docs to refresh it";
    }
    // The build's copies are the generator's output as it stands in this binary.
    EXPECT_EQ(ReadFile(fs::path(HUSHFALL_GENERATED_DOCS) / app::kManualFile),
              app::ComponentManualMarkdown(Types()));
    EXPECT_EQ(ReadFile(fs::path(HUSHFALL_GENERATED_DOCS) / app::kSchemaFile),
              app::SceneSchemaText(Types()));
}

TEST(ComponentManual, EveryFieldAndOperationSaysWhatItMeansOnOneLine) {
    // The base class is put in by hand, so its own fields and operations are checked whether or
    // not the registry lists it.
    std::vector<const TypeInfo*> types{&Component::StaticType()};
    for (const auto& [name, type] : Types().types()) types.push_back(type);
    for (const TypeInfo* type : types) {
        for (const FieldInfo& f : type->fields) {
            EXPECT_FALSE(f.doc.empty()) << type->name << " field " << f.name;
            // The manual gives each field one table row, and a line break inside the text would
            // cut that row in two.
            EXPECT_EQ(f.doc.find('\n'), std::string::npos) << type->name << " field " << f.name;
        }
        for (const OpInfo& op : type->ops) {
            EXPECT_FALSE(op.doc.empty()) << type->name << " operation " << op.name;
            EXPECT_EQ(op.doc.find('\n'), std::string::npos) << type->name << " op " << op.name;
        }
        EXPECT_FALSE(type->source.empty()) << type->name;
        // rfind with position 0 can match only at the start, so this is a prefix test: a source
        // such as "src/engine/x.h" fails it.
        EXPECT_TRUE(type->source.rfind("engine/", 0) == 0 || type->source.rfind("game/", 0) == 0)
            << type->name << " is described in " << type->source;
    }
}

// Looks for exact pieces of the generated Markdown, spaces included. A field without a range
// leaves its cell empty, which shows as two spaces between the bars, while the rows for operations
// have no default or range cells at all.
TEST(ComponentManual, RowsShowKindDefaultRangeAndMeaning) {
    const std::string manual = app::ComponentManualMarkdown(Types());
    // A float default of 0.4f reads 0.4; a range with both ends; an enum lists its names.
    const char* rows[] = {
        "| `speed` | float | `3.5` | 0 to 1000 | walking pace, metres per second |",
        "| `radius` | float | `0.4` | 0.01 to 100 | space kept clear of other agents, metres |",
        "| `volume` | float | `1` | 0 to 1 | loudness from 0 to 1, before the master volume |",
        "| `Steps` | list of string | `[]` |  | walking step clip names on concrete, drawn for "
        "each step; also any empty set's |",
        "| `enabled` | bool | `true` | whether the component runs: a disabled one gets no frame "
        "or physics callbacks |",
        "| `MoveTo` | object | walks to the given object's position |",
        "| `ChangeMusic` | AudioSource | stops the ambient track that plays and plays the given "
        "one |",
    };
    for (const char* row : rows) EXPECT_NE(manual.find(row), std::string::npos) << row;

    // Each type sits under its folder, and a derived type points to its base.
    const std::size_t nav = manual.find("## engine/nav\n");
    ASSERT_NE(nav, std::string::npos);
    EXPECT_GT(manual.find("### NavAgent\n"), nav);
    EXPECT_NE(manual.find("### BoxCollider\n\nHas every field and operation of Collider as well."),
              std::string::npos);
    // The base itself is written once, with the defaults of a type built on it.
    EXPECT_NE(
        manual.find("### Collider\n\nNot placed on its own: scenes use the types built on "
                    "it.\n\n| field | kind | default | range | meaning |\n|---|---|---|---|---|\n"
                    "| `isTrigger` | bool | `false` |  | reports who enters, stays and leaves "
                    "instead of blocking |\n"),
        std::string::npos);
    // A long list of names points to the schema instead of filling the row.
    EXPECT_NE(manual.find("| `CroughKey` | enum of 67 names (see scene.schema.json) | "
                          "`\"LeftControl\"` |  | the key that crouches |"),
              std::string::npos);
    // Together with the next line this asks for exactly one line break at the end: the last
    // character is one, and the last two are not both.
    EXPECT_EQ(manual.back(), '\n');
    EXPECT_NE(manual.substr(manual.size() - 2), "\n\n");
}

// Enough of JSON Schema for what the generator writes: types, enum and const, anyOf, allOf with
// if/then, references into $defs, object properties, lists, number bounds and patterns.
class SchemaCheck {
public:
    explicit SchemaCheck(const json& root) : root_(root) {}

    // Returns "" when `v` fits, otherwise where and why it does not.
    std::string Check(const json& s, const json& v, const std::string& at) const {
        // A reference is followed and checked first, and the keywords beside it still apply
        // afterwards, so a schema may add limits next to its $ref.
        if (s.contains("$ref")) {
            const std::string ref = s["$ref"].get<std::string>();
            const json* target = &root_;
            // Walks the path one key at a time. For "#/$defs/x" the first pass takes "$defs"
            // (positions 2 to 6) and moves to 8; the second finds no further slash, takes "x" up
            // to the end at 9 and moves to 10, which ends the loop. A bare "#" skips the loop and
            // means the root. Each key must exist, because indexing a const JSON object with a
            // missing key is undefined.
            std::size_t from = 2;  // past "#/"
            while (from <= ref.size()) {
                const std::size_t to = std::min(ref.find('/', from), ref.size());
                target = &(*target)[ref.substr(from, to - from)];
                from = to + 1;
            }
            if (auto e = Check(*target, v, at); !e.empty()) return e;
        }
        // Comes before the checks on content, so a value of the wrong kind is reported as such and
        // not as a bound or pattern it misses.
        if (s.contains("type") && !TypeFits(s["type"], v)) return at + ": wrong kind of value";
        if (s.contains("const") && s["const"] != v) return at + ": expected " + s["const"].dump();
        if (s.contains("enum") &&
            std::find(s["enum"].begin(), s["enum"].end(), v) == s["enum"].end())
            return at + ": not one of the names";
        // One fitting form is enough, and the search stops there. The reasons why single forms
        // failed are dropped, so the message names just the place.
        if (s.contains("anyOf")) {
            bool any = false;
            for (const json& alt : s["anyOf"]) any = any || Check(alt, v, at).empty();
            if (!any) return at + ": fits none of the forms";
        }
        if (s.contains("allOf"))
            for (const json& part : s["allOf"]) {
                // A part whose condition does not fit says nothing about this value and is
                // skipped. When the condition fits, its "then" is checked; a part without a "then"
                // is checked as a plain schema.
                if (part.contains("if") && !Check(part["if"], v, at).empty()) continue;
                if (auto e = Check(part.contains("then") ? part["then"] : part, v, at); !e.empty())
                    return e;
            }
        if (v.is_number()) {
            // Both bounds are inclusive: with the NavAgent speed range of 0 to 1000, the value
            // 1000 passes and 1001 is refused.
            if (s.contains("minimum") && v.get<double>() < s["minimum"].get<double>())
                return at + ": below the minimum";
            if (s.contains("maximum") && v.get<double>() > s["maximum"].get<double>())
                return at + ": above the maximum";
        }
        // regex_search accepts a match anywhere in the text, as JSON Schema does, so a pattern
        // that must cover the whole string needs its own ^ and $.
        if (v.is_string() && s.contains("pattern") &&
            !std::regex_search(v.get<std::string>(), std::regex(s["pattern"].get<std::string>())))
            return at + ": does not match the pattern";
        if (v.is_array()) {
            if (s.contains("minItems") && v.size() < s["minItems"].get<std::size_t>())
                return at + ": too few items";
            if (s.contains("maxItems") && v.size() > s["maxItems"].get<std::size_t>())
                return at + ": too many items";
            // The item's index is added to the path, so a message reads like
            // "Walls.json/objects/0: ..." and leads to the exact element.
            if (s.contains("items"))
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (auto e = Check(s["items"], v[i], at + "/" + std::to_string(i)); !e.empty())
                        return e;
        }
        if (v.is_object()) {
            if (s.contains("required"))
                for (const json& key : s["required"])
                    if (!v.contains(key.get<std::string>()))
                        return at + ": misses " + key.get<std::string>();
            // Without "properties" this is an empty object, so each key of the value falls through
            // to the additionalProperties test below.
            const json props = s.value("properties", json::object());
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (props.contains(it.key())) {
                    if (auto e = Check(props[it.key()], it.value(), at + "/" + it.key());
                        !e.empty())
                        return e;
                } else if (s.value("additionalProperties", true) == false) {
                    // Reached when extra keys are explicitly refused. A schema that leaves
                    // additionalProperties out counts as allowing them, so misspelt keys are
                    // caught only where the generator writes false.
                    return at + ": unknown key " + it.key();
                }
            }
        }
        return "";
    }

private:
    // A list of kinds is met when any one of them fits.
    static bool TypeFits(const json& type, const json& v) {
        if (type.is_array()) {
            for (const json& t : type)
                if (TypeFits(t, v)) return true;
            return false;
        }
        const std::string t = type.get<std::string>();
        if (t == "object") return v.is_object();
        if (t == "array") return v.is_array();
        if (t == "string") return v.is_string();
        if (t == "boolean") return v.is_boolean();
        if (t == "null") return v.is_null();
        if (t == "number") return v.is_number();
        // A whole number written with a decimal point still counts as an integer, as JSON Schema
        // has it: 2.0 passes and 2.5 does not.
        if (t == "integer")
            return v.is_number_integer() ||
                   (v.is_number_float() && v.get<double>() == std::floor(v.get<double>()));
        // A kind this checker does not know fits nothing, so a new one in the generator shows up
        // as failing scenes rather than being let through.
        return false;
    }

    // Kept by reference because each $ref starts again from the root. The schema must outlive the
    // checker; the tests declare it first as a local.
    const json& root_;
};

TEST(SceneSchema, TakesEveryShippedScene) {
    const json schema = app::SceneSchema(Types());
    const SchemaCheck check(schema);
    int scenes = 0;
    for (const char* folder : {"scenes", "examples"})
        for (const auto& entry : fs::directory_iterator(fs::path(HUSHFALL_CONTENT_DIR) / folder)) {
            if (entry.path().extension() != ".json") continue;
            ++scenes;
            const json scene = json::parse(ReadFile(entry.path()));
            EXPECT_EQ(check.Check(schema, scene, entry.path().filename().string()), "");
        }
    // Guards against a wrong or empty folder, where the loop would check nothing and pass. Adding
    // or removing a shipped scene means changing this number.
    EXPECT_EQ(scenes, 8);
}

TEST(SceneSchema, RefusesTheMistakesTheLoaderRefuses) {
    const json schema = app::SceneSchema(Types());
    const SchemaCheck check(schema);
    // Wraps one component in the smallest scene, a single object named "A". That is why the
    // component reference and the hook cases below use "A" as their object or target.
    auto sceneWith = [](json component) {
        return json{{"objects", {{{"name", "A"}, {"components", {std::move(component)}}}}}};
    };
    struct Case {
        const char* what;
        json scene;
        bool fits;
    };
    const Case cases[] = {
        {"a good component", sceneWith({{"type", "NavAgent"}, {"speed", 2}}), true},
        {"a base field", sceneWith({{"type", "BoxCollider"}, {"isTrigger", true}}), true},
        {"an enum by name", sceneWith({{"type", "PlayerController"}, {"CroughKey", "C"}}), true},
        {"a component by object and type",
         sceneWith(
             {{"type", "Health"}, {"healthSlider", {{"object", "A"}, {"component", "Slider"}}}}),
         true},
        {"a hook",
         sceneWith({{"type", "Button"}, {"OnClick", {{{"target", "A"}, {"call", "Remove"}}}}}),
         true},
        {"an unknown type", sceneWith({{"type", "NavAgnet"}}), false},
        {"a misspelt field", sceneWith({{"type", "NavAgent"}, {"sped", 2}}), false},
        {"a number out of range", sceneWith({{"type", "NavAgent"}, {"speed", 1001}}), false},
        {"a string for a number", sceneWith({{"type", "NavAgent"}, {"speed", "fast"}}), false},
        {"a short vector", sceneWith({{"type", "BoxCollider"}, {"size", {1, 2}}}), false},
        {"an unknown enum name", sceneWith({{"type", "PlayerController"}, {"CroughKey", "Ctrl"}}),
         false},
        {"a hook action without a call",
         sceneWith({{"type", "Button"}, {"OnClick", {{{"target", "A"}}}}}), false},
        {"a component without a type", sceneWith({{"speed", 2}}), false},
        {"a misspelt object key", {{"objects", {{{"name", "A"}, {"positon", {0, 0, 0}}}}}}, false},
        {"an object named with a slash", {{"objects", {{{"name", "A/B"}}}}}, false},
        {"a layer beyond 31", {{"objects", {{{"name", "A"}, {"layer", 32}}}}}, false},
    };
    // Compares only whether the scene fits, not the message. The accepted cases matter as much as
    // the refused ones: they show that a refusal comes from the mistake and not from the wrapper
    // scene.
    for (const Case& c : cases)
        EXPECT_EQ(check.Check(schema, c.scene, "scene").empty(), c.fits) << c.what;
}

TEST(SceneSchema, FieldsCarryTheirMeaningDefaultAndBounds) {
    const json schema = app::SceneSchema(Types());
    const json& speed = schema["$defs"]["types"]["NavAgent"]["properties"]["speed"];
    // Compares the whole property, so an extra or missing key in the generated schema fails too,
    // not just a wrong value.
    EXPECT_EQ(speed, json::parse(R"({"type": "number", "minimum": 0, "maximum": 1000,
        "default": 3.5, "description": "walking pace, metres per second"})"));
    // The float 0.4f widened to a double is about 0.400000006, which is not equal to 0.4. This
    // holds only when the generator writes the short decimal form.
    EXPECT_EQ(schema["$defs"]["types"]["NavAgent"]["properties"]["radius"]["default"], 0.4);
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
}

// The exit code starts at -1, which none of these tests expects, so a result that was never filled
// in cannot pass for a successful one.
struct CommandResult {
    int exit = -1;
    std::string out;
    std::string err;
};

// Runs the program's main function in this process. The arguments arrive by value because argv
// points into these very strings: the program name goes in before the pointers are taken, and the
// list is not changed after that.
CommandResult RunCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "hushfall");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // main's argv ends with a null pointer that argc does not count, hence args.size() in the call
    // below and not argv.size().
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CommandResult r;
    r.exit = app::RunMain(static_cast<int>(args.size()), argv.data(), HUSHFALL_CONTENT_DIR);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

TEST(ListComponents, ListsTypesOrOneTypesFieldsAndOperations) {
    const CommandResult all = RunCommand({"--list-components"});
    EXPECT_EQ(all.exit, 0);
    EXPECT_EQ(all.out, app::ComponentListText(Types()));
    EXPECT_NE(all.out.find("\nNavAgent             engine/nav\n"), std::string::npos);

    // The value may follow as its own argument or after an equals sign, and both spellings must
    // print the same text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list-components", "TimeDestroyer"},
          std::vector<std::string>{"--list-components=TimeDestroyer"}}) {
        const CommandResult one = RunCommand(args);
        EXPECT_EQ(one.exit, 0);
        EXPECT_EQ(one.out,
                  "TimeDestroyer (game/Scripts/AI)\n"
                  "fields:\n"
                  "  enabled (bool, default true): whether the component runs: a disabled one "
                  "gets no frame or physics callbacks\n"
                  "  DestroyTime (float, default 4): seconds of game time before the object is "
                  "removed\n"
                  "operations:\n"
                  "  SetEnabled (bool): switches the component on or off\n");
    }

    const CommandResult unknown = RunCommand({"--list-components", "Nope"});
    // An unknown name leaves stdout empty and puts its one line on stderr, so a script that reads
    // the list never takes the error for data.
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "hushfall: error: no component type is named \"Nope\"\n");
}

TEST(ListComponents, WriteDocsWritesBothFilesIntoTheFolder) {
    // The process id keeps test processes that run side by side out of each other's folder.
    // Neither this folder nor "new" inside it is created here, so the command has to make both.
    const fs::path dir = fs::temp_directory_path() / ("hf-docs-" + std::to_string(::getpid()));
    const CommandResult r = RunCommand({"--write-docs", (dir / "new").string()});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "new" / app::kManualFile), app::ComponentManualMarkdown(Types()));
    EXPECT_EQ(ReadFile(dir / "new" / app::kSchemaFile), app::SceneSchemaText(Types()));
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up cannot fail the test.
    fs::remove_all(dir, ec);

    const CommandResult missing = RunCommand({"--write-docs"});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_EQ(missing.err, "hushfall: error: --write-docs needs a value\n");
}

}  // namespace
}  // namespace hf
