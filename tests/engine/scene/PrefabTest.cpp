// Prefabs placed in scenes, and hook actions that set a field: what loads, what each copy ends
// up with, and the message a designer gets for each mistake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A content folder of its own, with the prefabs a case writes into it.
class Prefabs : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with a new engine and with just Crate and Shelf
    // on disk.
    void SetUp() override {
        test::RegisterTestTypes();
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the name, which is why TearDown removes the folder.
        dir_ = fs::temp_directory_path() / ("hf-prefabs-" + std::to_string(getpid()));
        fs::create_directories(dir_ / "prefabs");
        engine_ = std::make_unique<AppEngine>(EngineConfig{dir_.string(), "", 1});
        // "@Crate" stands for the root of the copy being made, under whatever name it is placed,
        // and "@Crate/Lid" for that copy's lid. The lid's "Floor" is a plain scene path, so the
        // scenes that place a crate also list a Floor. The position [9, 9, 9] is easy to recognise
        // where a placement gives none of its own.
        Write("Crate", R"({
          "name": "Crate", "tag": "Box", "position": [9, 9, 9],
          "components": [
            { "type": "Probe" },
            { "type": "AllFields", "speed": 2, "target": "@Crate/Lid", "probe": "@Crate",
              "OnThing": [ { "target": "@Crate/Lid", "call": "SetActive", "arg": false } ] } ],
          "children": [ { "name": "Lid", "position": [0, 1, 0],
                          "components": [ { "type": "AllFields", "target": "Floor" } ] } ]
        })");
        // The shelf holds a crate renamed "Top", and its root's reference goes through that new
        // name into the inner prefab.
        Write("Shelf", R"({
          "name": "Shelf",
          "components": [ { "type": "AllFields", "target": "@Shelf/Top/Lid" } ],
          "children": [ { "prefab": "Crate", "name": "Top", "position": [0, 2, 0],
                          "overrides": { "AllFields": { "label": "top" } } } ]
        })");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces a prefab of the same name, which lets a test rewrite its files between loads. The
    // stream is a temporary, so the file is closed, with its text written out, when the statement
    // ends.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "prefabs" / (name + ".json")) << text;
    }
    // The scene comes from the text alone. The path given here is what messages name as the
    // scene's file, and the expected texts below repeat it.
    std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
        return LoadSceneFromText(*engine_, "Level", "content/scenes/Level.json", text, error);
    }
    // Returns an empty string when the load succeeds, so a check for a message fails if the
    // mistake goes unnoticed. The loaded scene is dropped at once.
    std::string Error(const std::string& text) {
        std::string error;
        return Load(text, error) ? "" : error;
    }
    // Builds the path in the form in which messages name a prefab's file.
    std::string PrefabFile(const std::string& name) const {
        return (dir_ / "prefabs" / (name + ".json")).string();
    }
    // Prefabs P0 ... P<n-1>, each `depth` objects deep: the deepest object of each places the
    // next as its child "C", and that of the last holds a Probe.
    void WriteChain(int n, int depth) {
        for (int i = 0; i < n; ++i) {
            // Starts from the deepest object: the last prefab gets the Probe, the others the
            // placement of the next one.
            json o = i + 1 == n
                         ? json{{"components", json::array({{{"type", "Probe"}}})}}
                         : json{{"children", json::array({{{"prefab", "P" + std::to_string(i + 1)},
                                                           {"name", "C"}}})}};
            // Each pass names the object so far "D" and puts it under a new parent, which makes
            // depth - 1 wrappings. With depth 1 nothing is wrapped, and with 64 there are 63
            // passes for 64 levels.
            for (int d = depth - 1; d > 0; --d) {
                o["name"] = "D";
                o = json{{"children", json::array({o})}};
            }
            // After the wrapping, o is the outermost object, so the prefab's name goes on its
            // root.
            o["name"] = "P" + std::to_string(i);
            Write("P" + std::to_string(i), o.dump());
        }
    }

    fs::path dir_;
    std::unique_ptr<AppEngine> engine_;
};

TEST_F(Prefabs, EachCopyTakesItsPlacementAndOverridesAndReferencesItsOwnParts) {
    std::string error;
    // An override key is a component type on the root, or a child's path followed by the type, as
    // in "Lid/AllFields". The third placement gives no name and keeps the prefab's own, and the
    // template is found under "@Spare".
    auto scene = Load(R"({
      "objects": [
        { "name": "Floor" },
        { "prefab": "Crate", "name": "Crate1", "position": [1, 0, 0], "tag": "Loot",
          "overrides": { "AllFields": { "speed": 4, "count": 7 },
                         "Lid/AllFields": { "label": "lid", "target": "@Crate" } } },
        { "prefab": "Crate", "name": "Crate2", "position": [-1, 0, 0] },
        { "prefab": "Crate" }
      ],
      "templates": [ { "prefab": "Crate", "name": "Spare" } ]
    })",
                      error);
    ASSERT_TRUE(scene) << error;

    struct Copy {
        const char* path;
        Vec3 position;
        const char* tag;
        float speed;
        int count;
        const char* lidLabel;
        const char* lidTarget;  // the lid's own reference, which the first copy overrides
    };
    // Speed 2 and the tag "Box" come from the prefab's file. Count 3 and label "x" are written in
    // neither file, so they are the component's own defaults. Only Crate1 has overrides, and the
    // other rows show that these do not leak into later copies.
    const Copy copies[] = {
        {"Crate1", {1, 0, 0}, "Loot", 4, 7, "lid", "Crate1"},
        {"Crate2", {-1, 0, 0}, "Box", 2, 3, "x", "Floor"},
        {"Crate", {9, 9, 9}, "Box", 2, 3, "x", "Floor"},
        {"@Spare", {9, 9, 9}, "Box", 2, 3, "x", "Floor"},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.path);
        GameObject* root = scene->FindByPath(c.path);
        ASSERT_NE(root, nullptr);
        GameObject* lid = scene->FindByPath(std::string(c.path) + "/Lid");
        ASSERT_NE(lid, nullptr);
        EXPECT_EQ(root->transform().localPosition, c.position);
        EXPECT_EQ(root->tag, c.tag);
        const auto* fields = root->GetComponent<test::AllFields>();
        EXPECT_EQ(fields->speed, c.speed);
        EXPECT_EQ(fields->count, c.count);
        // Compares object identity: a reference to the lid of another copy would have the same
        // name and still fail here.
        EXPECT_EQ(fields->target.get(), lid);
        EXPECT_EQ(fields->probe.get(), root->GetComponent<test::Probe>());
        // Asserted because the next line reads the first action.
        ASSERT_EQ(fields->OnThing.actions.size(), 1u);
        EXPECT_EQ(fields->OnThing.actions[0].object.get(), lid);
        const auto* lidFields = lid->GetComponent<test::AllFields>();
        EXPECT_EQ(lidFields->label, c.lidLabel);
        // Crate1's override writes "@Crate", the prefab's name and not the copy's, and it still
        // resolves to Crate1. The other lids keep the plain path to the scene's Floor.
        EXPECT_EQ(lidFields->target.get(), scene->FindByPath(c.lidTarget));
    }
}

// Two shelves, each with a crate inside, give four places where a reference could land in the
// wrong copy.
TEST_F(Prefabs, APrefabPlacedInsideAnotherReferencesWithinItsOwnCopy) {
    std::string error;
    auto scene = Load(R"({"objects": [ { "name": "Floor" },
                                       { "prefab": "Shelf", "name": "Left" },
                                       { "prefab": "Shelf", "name": "Right" } ]})",
                      error);
    ASSERT_TRUE(scene) << error;
    for (const std::string shelf : {"Left", "Right"}) {
        GameObject* top = scene->FindByPath(shelf + "/Top");
        ASSERT_NE(top, nullptr) << shelf;
        // The position in the shelf's file replaces the crate's own [9, 9, 9] and is not added to
        // it.
        EXPECT_EQ(top->transform().localPosition, Vec3(0, 2, 0));
        EXPECT_EQ(top->GetComponent<test::AllFields>()->label, "top");
        // Written as "@Crate/Lid" in the crate's file, it follows the inner copy although that is
        // called "Top" here.
        EXPECT_EQ(top->GetComponent<test::AllFields>()->target.get(),
                  scene->FindByPath(shelf + "/Top/Lid"));
        // The outer prefab's reference reaches the same lid from two levels up.
        EXPECT_EQ(scene->FindByPath(shelf)->GetComponent<test::AllFields>()->target.get(),
                  scene->FindByPath(shelf + "/Top/Lid"));
    }
}

TEST_F(Prefabs, NamesTheFileObjectComponentAndFieldOfEveryMistake) {
    // Loop and Knot are each well formed alone, and the mistake shows only when one is followed
    // into the other.
    Write("Loop", R"({"name": "Loop", "children": [ { "prefab": "Knot", "name": "In" } ]})");
    Write("Knot", R"({"name": "Knot", "children": [ { "prefab": "Loop", "name": "Back" } ]})");
    // Valid JSON with a wrong value in a field, whereas Bad below cannot be parsed at all.
    Write("Broken",
          R"({"name": "Broken", "components": [ { "type": "AllFields", "speed": "x" } ]})");
    Write("Bad", R"({"name": "Bad",, })");
    struct Case {
        const char* what;
        const char* placement;
        // Pieces that must each occur somewhere in the message, so a case can leave the rest of
        // the wording open.
        std::vector<std::string> mentions;
    };
    // The object named is the one where the search failed: a missing "Handle" is reported at the
    // placement "C", but a missing component on the lid at "C/Lid". In the last case L is Loop and
    // In is Knot, and Back would be Loop again, so the file to open is Knot.json, which holds that
    // placement.
    const Case cases[] = {
        {"a missing prefab",
         R"({ "prefab": "Barrel", "name": "B1" })",
         {"content/scenes/Level.json: object \"B1\", field \"prefab\": no prefab \"Barrel\""}},
        {"a prefab name reaching outside the folder",
         R"({ "prefab": "../scenes/Level", "name": "B1" })",
         {"object \"B1\", field \"prefab\": \"../scenes/Level\" is not a valid prefab name"}},
        {"a key a placement does not take",
         R"({ "prefab": "Crate", "name": "C", "components": [] })",
         {"object \"C\": unknown key \"components\" for a placed prefab"}},
        {"an override of an object the prefab lacks",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "Handle/AllFields": { "count": 1 } } })",
         {"content/scenes/Level.json: object \"C\", field \"overrides/Handle/AllFields\": "
          "prefab \"Crate\" has no object \"Handle\""}},
        {"an override of a component the object lacks",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "Lid/Probe": { "count": 1 } } })",
         {"object \"C/Lid\", field \"overrides/Lid/Probe\": prefab \"Crate\" has no Probe "
          "component here"}},
        {"an override of an unknown type",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "Lid/Nope": { } } })",
         {"object \"C/Lid\", field \"overrides/Lid/Nope\": unknown component type \"Nope\""}},
        {"an override's unknown field",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "Lid/AllFields": { "sped": 1 } } })",
         {"content/scenes/Level.json: object \"C/Lid\", component AllFields, field \"sped\": "
          "unknown field"}},
        {"an override's bad value",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "AllFields": { "count": 101 } } })",
         {"content/scenes/Level.json: object \"C\", component AllFields, field \"count\": value "
          "101.0 is out of range"}},
        {"an override that changes a type",
         R"({ "prefab": "Crate", "name": "C", "overrides": { "AllFields": { "type": "Probe" } } })",
         {"object \"C\", component AllFields, field \"type\": an override cannot change"}},
        {"prefabs that place each other",
         R"({ "prefab": "Loop", "name": "L" })",
         {"Knot.json: object \"L/In/Back\", field \"prefab\": prefab \"Loop\" places itself (Loop "
          "-> Knot -> "
          "Loop)"}},
    };
    for (const Case& c : cases) {
        // The Floor is there for the crate's lid to refer to, so that the mistake under test is
        // the one reported.
        const std::string error =
            Error(std::string(R"({"objects": [ { "name": "Floor" }, )") + c.placement + "]}");
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos) << c.what << "\n  got: " << error;
    }
    // A mistake inside the prefab's own file names that file.
    std::string error = Error(R"({"objects": [ { "prefab": "Broken", "name": "K" } ]})");
    // Compares the whole message, so the scene's path may not appear in it.
    EXPECT_EQ(error, PrefabFile("Broken") +
                         ": object \"K\", component AllFields, field \"speed\": expected a number");
    error = Error(R"({"objects": [ { "prefab": "Bad", "name": "K" } ]})");
    // Column 16 is the second comma: the brace is column 1, the key fills 2 to 7, the value 10 to
    // 14, and the first comma is 15. Only the start is compared, which leaves the parser's own
    // wording free.
    EXPECT_EQ(error.rfind(PrefabFile("Bad") + ": line 1, column 16", 0), 0u) << error;
}

TEST_F(Prefabs, APlacementsOwnMistakesNameTheFileThatPlacesIt) {
    // Keys of the placement are written in the scene (or in the prefab that places another),
    // so that is the file a designer must open, whatever the prefab's own file holds.
    Write("Pair", R"({"name": "Pair", "children": [
        { "prefab": "Crate", "name": "Left", "position": "x" } ]})");
    struct Case {
        const char* what;
        const char* placement;
        // Must stand at the very start of the error, since the file name comes first and is what
        // this test is about.
        std::string message;
    };
    const std::string scene = "content/scenes/Level.json: ";
    // A placement whose name cannot be used is shown as object "?". The last case turns the rule
    // round: the bad position is written in Pair's file, so that file is named, while the object's
    // path "P/Left" still counts from the scene.
    const Case cases[] = {
        {"a position", R"({ "prefab": "Crate", "name": "C", "position": "x" })",
         scene + "object \"C\", field \"position\": expected [x, y, z]"},
        {"a position beyond the level",
         R"({ "prefab": "Crate", "name": "C", "position": [2e6, 0, 0] })",
         scene + "object \"C\", field \"position\": value 2000000.0 is beyond the level's limit"},
        {"a rotation", R"({ "prefab": "Crate", "name": "C", "rotation": [0, 0] })",
         scene + "object \"C\", field \"rotation\": expected [x, y, z]"},
        {"a scale", R"({ "prefab": "Crate", "name": "C", "scale": "x" })",
         scene + "object \"C\", field \"scale\": expected [x, y, z]"},
        {"a layer", R"({ "prefab": "Crate", "name": "C", "layer": "Keys" })",
         scene + "object \"C\", field \"layer\": no layer is named \"Keys\""},
        {"a tag", R"({ "prefab": "Crate", "name": "C", "tag": 5 })",
         scene + "object \"C\", field \"tag\": expected a string"},
        {"an active flag", R"({ "prefab": "Crate", "name": "C", "active": "x" })",
         scene + "object \"C\", field \"active\": expected true or false"},
        {"a name that is no string", R"({ "prefab": "Crate", "name": 5 })",
         scene + "object \"?\", field \"name\": the placement of prefab \"Crate\" needs a "
                 "non-empty name"},
        {"an empty name", R"({ "prefab": "Crate", "name": "" })",
         scene + "object \"?\", field \"name\": the placement of prefab \"Crate\" needs a "
                 "non-empty name"},
        {"a name with a slash", R"({ "prefab": "Crate", "name": "A/B" })",
         scene + "object \"?\", field \"name\": object names may not contain '/' or start "
                 "with '@'"},
        {"a placement inside a prefab", R"({ "prefab": "Pair", "name": "P" })",
         PrefabFile("Pair") + ": object \"P/Left\", field \"position\": expected [x, y, z]"},
    };
    for (const Case& c : cases) {
        const std::string error =
            Error(std::string(R"({"objects": [ { "name": "Floor" }, )") + c.placement + "]}");
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the error begins with the message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << "\n  got: " << error;
    }
}

TEST_F(Prefabs, APrefabWhoseRootPlacesAnotherTakesEachPlacementOverTheOneInside) {
    // "Fancy" is the crate under another name and tag; the scene's placement goes over both.
    Write("Fancy", R"({ "prefab": "Crate", "name": "Fancy", "tag": "Fancy", "scale": [2, 2, 2] })");
    std::string error;
    auto scene = Load(R"({"objects": [ { "name": "Floor" },
        { "prefab": "Fancy", "name": "F1", "position": [1, 2, 3], "scale": [3, 3, 3] },
        { "prefab": "Fancy" } ]})",
                      error);
    ASSERT_TRUE(scene) << error;
    GameObject* f1 = scene->FindByPath("F1");
    ASSERT_NE(f1, nullptr);
    // The scene gives F1 no tag, so Fancy's holds over the crate's "Box".
    EXPECT_EQ(f1->tag, "Fancy");
    EXPECT_EQ(f1->transform().localPosition, Vec3(1, 2, 3));
    // The scene's scale replaces Fancy's: 3, and not 2 times 3.
    EXPECT_EQ(f1->transform().localScale, Vec3(3, 3, 3));
    // "@Crate/Lid" still finds its lid after the root has been renamed twice, from Crate to Fancy
    // to F1.
    EXPECT_EQ(f1->GetComponent<test::AllFields>()->target.get(), scene->FindByPath("F1/Lid"));
    GameObject* fancy = scene->FindByPath("Fancy");
    ASSERT_NE(fancy, nullptr);
    // Neither the scene nor Fancy gives a position here, so the crate's own comes through, while
    // the scale is Fancy's.
    EXPECT_EQ(fancy->transform().localPosition, Vec3(9, 9, 9));
    EXPECT_EQ(fancy->transform().localScale, Vec3(2, 2, 2));
    // A mistake in the scene's placement is the scene's, not either prefab's.
    EXPECT_EQ(Error(R"({"objects": [ { "name": "Floor" },
                                     { "prefab": "Fancy", "name": "F", "tag": [] } ]})"),
              "content/scenes/Level.json: object \"F\", field \"tag\": expected a string");
}

TEST_F(Prefabs, PrefabsPlaceEachOtherAtMostThirtyTwoDeep) {
    const std::string scene = R"({"objects": [ { "prefab": "P0", "name": "Root" } ]})";
    // Writes P0 to P31, one object each: exactly 32 prefabs, the deepest that is allowed.
    WriteChain(32, 1);
    std::string error;
    auto loaded = Load(scene, error);
    ASSERT_TRUE(loaded) << error;
    // Only the last prefab holds a Probe, so finding one shows that the chain was built to its
    // end.
    EXPECT_NE(loaded->FindComponent<test::Probe>(true), nullptr);

    // One more and the innermost placement is refused, naming every prefab on the way.
    WriteChain(33, 1);
    std::string chain = "P0";
    std::string where = "Root";
    // The chain lists all 33 names, P0 to P32. The path is that of P31's object: Root is P0 and
    // each "/C" goes one prefab further, so 31 of them lead to P31. The message adds one more "/C"
    // for the refused P32, and names P31's file because the placement is written there.
    for (int i = 1; i <= 32; ++i) chain += " -> P" + std::to_string(i);
    for (int i = 1; i < 32; ++i) where += "/C";
    EXPECT_EQ(Error(scene), PrefabFile("P31") + ": object \"" + where +
                                "/C\", field \"prefab\": prefab \"P32\" would be placed 33 deep (" +
                                chain + "); prefabs may place each other at most 32 deep");

    // Prefabs whose roots are placements add no object, and count all the same.
    for (int i = 0; i < 33; ++i)
        Write("P" + std::to_string(i),
              i < 32 ? json{{"prefab", "P" + std::to_string(i + 1)}}.dump() : R"({"name": "End"})");
    // Checks just this part, because the object's path differs from that of the chain above.
    EXPECT_NE(Error(scene).find("prefab \"P32\" would be placed 33 deep"), std::string::npos);
}

TEST_F(Prefabs, ObjectsNestAtMost128DeepThroughPrefabs) {
    // Two files of 64 levels each fit; one more object above them goes one past.
    WriteChain(2, 64);
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [ { "prefab": "P0", "name": "Root" } ]})", error)) << error;
    // With Top above them everything moves down one level, and P1's deepest object, a "D", lands
    // at 129.
    const std::string deeper = R"({"objects": [ { "name": "Top", "children": [
        { "prefab": "P0", "name": "Root" } ] } ]})";
    const std::string message = Error(deeper);
    // The long run of names between the start and the final "/D" is left unchecked.
    EXPECT_EQ(message.rfind(PrefabFile("P1") + ": object \"Top/Root/", 0), 0u) << message;
    EXPECT_NE(message.find("/D\": objects nest 129 deep here (through prefabs P0 -> P1); a "
                           "scene's objects, those of its prefabs included, nest at most 128 "
                           "deep"),
              std::string::npos)
        << message;
}

TEST_F(Prefabs, ALoadStopsPastTheObjectsASceneMayHold) {
    // Each prefab places the next twice: 17 of them make 131,071 objects.
    for (int i = 0; i < 17; ++i) {
        json root{{"name", "P" + std::to_string(i)}};
        if (i + 1 < 17)
            root["children"] = {{{"prefab", "P" + std::to_string(i + 1)}, {"name", "A"}},
                                {{"prefab", "P" + std::to_string(i + 1)}, {"name", "B"}}};
        Write("P" + std::to_string(i), root.dump());
    }
    const std::string message =
        Error(R"({"objects": [ { "name": "Floor" }, { "prefab": "P0", "name": "Root" } ]})");
    // The object past the limit is built in whichever prefab the walk has reached by then.
    EXPECT_EQ(message.rfind((dir_ / "prefabs" / "P").string(), 0), 0u) << message;
    EXPECT_NE(message.find(": more than 100000 objects in one scene (through prefabs P0 -> P1 "),
              std::string::npos)
        << message;

    // A scene holds exactly as many objects as copying may make, templates included.
    auto objects = [](int roots, int templates) {
        json doc{{"objects", json::array()}, {"templates", json::array()}};
        for (int i = 0; i < roots; ++i) doc["objects"].push_back({{"name", "O"}});
        for (int i = 0; i < templates; ++i) doc["templates"].push_back({{"name", "T"}});
        return doc.dump();
    };
    std::string error;
    // 99,990 objects and 10 templates make exactly 100,000, which still loads. With an eleventh
    // template the message names "@T", the template that goes past the limit.
    EXPECT_TRUE(Load(objects(99990, 10), error)) << error;
    EXPECT_EQ(Error(objects(99990, 11)),
              "content/scenes/Level.json: object \"@T\": more than 100000 objects in one scene");
}

// ---- Hook actions that set a field ----

TEST_F(Prefabs, ASetActionCopiesTheValueItReadAtLoadWhenItsHookFires) {
    std::string error;
    // The five actions each set a different kind of field: a number, a named value, a vector, a
    // list and a flag.
    auto scene = Load(R"({"objects": [
      { "name": "Target", "components": [ { "type": "AllFields" } ] },
      { "name": "Switch", "components": [ { "type": "AllFields", "OnThing": [
          { "target": "Target", "component": "AllFields", "set": "count", "value": 7 },
          { "target": "Target", "component": "AllFields", "set": "mood", "value": "Terrified" },
          { "target": "Target", "component": "AllFields", "set": "offset", "value": [1, 2, 3] },
          { "target": "Target", "component": "AllFields", "set": "names", "value": ["a", "b"] },
          { "target": "Target", "component": "AllFields", "set": "enabled", "value": false } ] } ] }
    ]})",
                      error);
    ASSERT_TRUE(scene) << error;
    auto* target = scene->FindByPath("Target")->GetComponent<test::AllFields>();
    // Points into the component that the scene owns, so it is valid only while the scene is. The
    // test fires the hook directly through it, with no frame run.
    const auto* hook = &scene->FindByPath("Switch")->GetComponent<test::AllFields>()->OnThing;
    EXPECT_EQ(target->count, 3) << "nothing is set until the hook fires";
    hook->Invoke();
    EXPECT_EQ(target->count, 7);
    EXPECT_EQ(target->mood, test::Mood::Terrified);
    EXPECT_EQ(target->offset, Vec3(1, 2, 3));
    EXPECT_EQ(target->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(target->enabled);
    // Fired again after the field moved on, it sets the same value again.
    target->count = 50;
    // The first firing also disabled the target component, and that does not keep a later one from
    // setting its fields.
    hook->Invoke();
    EXPECT_EQ(target->count, 7);
}

TEST_F(Prefabs, ASetActionsMistakesAreLocatedAtTheHook) {
    struct Case {
        const char* action;
        const char* message;
    };
    // Object A carries the hook and is also the usual target, with AllFields as its only
    // component. That is why the Probe case fails on the component, and only the Ghost case on the
    // object.
    const Case cases[] = {
        {R"({"target": "A", "component": "AllFields", "set": "cout", "value": 1})",
         "component AllFields has no field \"cout\""},
        {R"({"target": "A", "component": "AllFields", "set": "count", "value": "many"})",
         "value: expected a whole number"},
        {R"({"target": "A", "component": "AllFields", "set": "count", "value": 101})",
         "value: value 101.0 is out of range [0.0, 100.0]"},
        {R"({"target": "A", "component": "AllFields", "set": "mood", "value": "Bored"})",
         "value: unknown value \"Bored\"; expected one of Calm Uneasy Terrified"},
        {R"({"target": "A", "component": "AllFields", "set": "count"})",
         "a set action needs \"target\", \"component\", \"set\" and \"value\""},
        {R"({"target": "A", "set": "count", "value": 1})",
         "a set action needs \"target\", \"component\", \"set\" and \"value\""},
        {R"({"target": "A", "component": "Probe", "set": "count", "value": 1})",
         "object \"A\" has no Probe component"},
        {R"({"target": "A", "component": "AllFields", "set": "count", "value": 1, "call": "Ping"})",
         "an action either calls an operation or sets a field, not both"},
        {R"({"target": "A", "component": "AllFields", "set": "OnThing", "value": []})",
         "field \"OnThing\" (hook) cannot be set from a hook"},
        {R"({"target": "A", "component": "AllFields", "set": "target", "value": "A"})",
         "field \"target\" (object) cannot be set from a hook"},
        // Copies of a template would keep the original's objects in such a list.
        {R"({"target": "A", "component": "AllFields", "set": "points", "value": ["A"]})",
         "field \"points\" (list of object) cannot be set from a hook"},
        {R"({"target": "Ghost", "component": "AllFields", "set": "count", "value": 1})",
         "no object at path \"Ghost\""},
    };
    for (const Case& c : cases) {
        const std::string error =
            Error(std::string(R"({"objects": [ { "name": "A", "components": [ { "type": )"
                              R"("AllFields", "OnThing": [ )") +
                  c.action + "] } ] } ]}");
        // Whatever the mistake, the message first leads to the object, component, hook field and
        // action holding it. Each case has a single action, so its index is 0.
        EXPECT_EQ(error.rfind("content/scenes/Level.json: object \"A\", component AllFields, "
                              "field \"OnThing\": action 0: ",
                              0),
                  0u)
            << c.action << "\n  got: " << error;
        // The reason may stand anywhere after that prefix, so it is searched for separately.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.action << "\n  got: " << error;
    }
}

}  // namespace
}  // namespace hf
