// Scene files: what loads, and the message a designer gets for each kind of mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/Probe.h"
#include "helpers/RunHushfall.h"

namespace hf {
namespace {

// Scene loading is tested at two levels here: JSON text handed straight to LoadSceneFromText, and
// scenes asked for by name through an engine. The table of mistakes goes through LoadError, which
// turns a load into its message and gives "" when the text loads, so an empty result there means a
// bad scene was accepted. The tests by name check which names and folders may be reached, and that
// a failed request leaves the playing scene alone. Engines are not shared between cases, so no
// scene carries over from one to the next.
std::string LoadError(const std::string& text) {
    test::RegisterTestTypes();
    AppEngine engine({});
    std::string error;
    auto scene = LoadSceneFromText(engine, "Level", "content/scenes/Level.json", text, error);
    return scene ? "" : error;
}

TEST(SceneLoader, BuildsNestedObjectsWithTransformsLayersAndTemplates) {
    test::RegisterTestTypes();
    AppEngine engine({});
    // The AllFields component names "@Enemy/Eye" before the "children" key that creates Eye, so
    // the reference can only be resolved once the template's objects exist.
    const char* text = R"({
      "objects": [
        { "name": "Player", "tag": "Player", "layer": "Key", "position": [1, 2, 3],
          "rotation": [0, 90, 0],
          "children": [ { "name": "Camera", "position": [0, 1.6, 0], "active": false } ] }
      ],
      "templates": [ { "name": "Enemy", "tag": "Enemy",
                       "components": [ { "type": "AllFields", "target": "@Enemy/Eye" } ],
                       "children": [ { "name": "Eye" } ] } ]
    })";
    std::string error;
    auto scene = LoadSceneFromText(engine, "Level", "Level.json", text, error);
    ASSERT_TRUE(scene) << error;
    // The camera is loaded with "active": false, so this also shows that a path lookup finds
    // inactive objects.
    GameObject* cam = scene->FindByPath("Player/Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->activeSelf());
    // The file gives the layer by name; "Key" has to come out as index 8.
    EXPECT_EQ(scene->FindByPath("Player")->layer, 8);
    // This is the world position: the player's (1, 2, 3) plus the camera's local (0, 1.6, 0) gives
    // y = 3.6. The player's 90 degree turn about y leaves an offset along y unchanged, so x stays
    // 1.
    const Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 3.6, 1e-5);
    EXPECT_NEAR(scene->FindByPath("Player")->transform().eulerAngles().y, 90, 1e-3);
    GameObject* tpl = scene->FindByPath("@Enemy");
    ASSERT_NE(tpl, nullptr);
    // Pointers are compared, so the target must be the template's own Eye and not merely an object
    // of that name.
    EXPECT_EQ(tpl->GetComponent<test::AllFields>()->target.get(), scene->FindByPath("@Enemy/Eye"));
}

struct BadCase {
    const char* what;
    const char* text;
    // Each entry must occur somewhere in the error. They are fragments, so wording around them can
    // change without breaking the case.
    std::vector<const char*> mentions;
};

TEST(SceneLoader, NamesTheFileObjectComponentAndFieldOfEveryMistake) {
    const BadCase cases[] = {
        {"malformed JSON",
         "{\n  \"objects\": [\n    { \"name\": \"A\" ,, }\n  ]\n}",
         {"content/scenes/Level.json", "line 3, column 20", "malformed JSON"}},
        {"unknown component type",
         R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         {"object \"A\"", "unknown component type \"Nope\""}},
        {"unknown field",
         R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"AllFields","sped":2}]}]}]})",
         {"Level.json", "object \"A/B\"", "component AllFields", "field \"sped\"",
          "unknown field"}},
        {"wrong value type",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","speed":"fast"}]}]})",
         {"field \"speed\"", "expected a number"}},
        {"non-finite number",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","speed":1e999}]}]})",
         {"Level.json", "line 1, column 67", "not finite"}},
        {"out of range",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":101}]}]})",
         {"field \"count\"", "out of range"}},
        {"fractional int",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":1.5}]}]})",
         {"field \"count\"", "whole number"}},
        {"missing object",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","target":"Ghost"}]}]})",
         {"field \"target\"", "no object at path \"Ghost\""}},
        {"missing component",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","probe":"A"}]}]})",
         {"field \"probe\"", "has no Probe component"}},
        {"duplicate name on a referenced path",
         R"({"objects":[{"name":"A","components":[{"type":"AllFields","target":"B"}]},{"name":"B"},{"name":"B"}]})",
         {"field \"target\"", "ambiguous", "2 objects are named \"B\""}},
        {"unknown operation",
         R"({"objects":[{"name":"A","components":[{"type":"Probe"},{"type":"AllFields","OnThing":[{"target":"A","component":"Probe","call":"Pong"}]}]}]})",
         {"field \"OnThing\"", "action 0", "no operation \"Pong\""}},
        {"wrong argument type",
         R"({"objects":[{"name":"A","components":[{"type":"Probe"},{"type":"AllFields","OnThing":[{"target":"A","component":"Probe","call":"SetCount","arg":"x"}]}]}]})",
         {"field \"OnThing\"", "arg: expected a whole number"}},
        {"layer out of range",
         R"({"objects":[{"name":"A","layer":32}]})",
         {"object \"A\"", "field \"layer\"", "out of range"}},
        {"unknown layer name",
         R"({"objects":[{"name":"A","layer":"Keys"}]})",
         {"field \"layer\"", "no layer is named \"Keys\""}},
        {"typo in an object key",
         R"({"objects":[{"name":"A","positon":[0,0,0]}]})",
         {"object \"A\"", "unknown key \"positon\""}},
        {"bad vector",
         R"({"objects":[{"name":"A","position":[0,0]}]})",
         {"field \"position\"", "[x, y, z]"}},
        {"nameless object", R"({"objects":[{"tag":"X"}]})", {"non-empty \"name\""}},
    };
    for (const BadCase& c : cases) {
        const std::string error = LoadError(c.text);
        // An assert, because fragments cannot be looked for in an empty message; it ends the whole
        // test at the first text that loads.
        ASSERT_FALSE(error.empty()) << c.what << ": loaded without an error";
        // The fragments use EXPECT, so one run reports everything a message lacks.
        for (const char* m : c.mentions)
            EXPECT_NE(error.find(m), std::string::npos)
                << c.what << ": \"" << error << "\" does not mention " << m;
    }
}

TEST(SceneLoader, RejectsSceneNamesThatLeaveTheScenesFolder) {
    AppEngine engine({});
    // In turn: a climb to the parent folder, a subfolder, an empty name and a leading dot.
    for (const char* name : {"../secret", "a/b", "", ".hidden"}) {
        std::string error;
        EXPECT_FALSE(LoadSceneByName(engine, name, error)) << name;
        // The text matters as much as the failure: a missing file would fail too, but this message
        // shows the name itself was refused.
        EXPECT_NE(error.find("not a valid scene name"), std::string::npos) << name;
    }
}

TEST(SceneLoader, AFailedLoadKeepsTheCurrentScene) {
    EngineConfig config;
    // "Other" is an acceptable name, so with this folder the load gets as far as looking for the
    // file and fails there.
    config.contentDir = "/nonexistent-content";
    AppEngine engine(config);
    // There must be a scene to lose, or the last check would prove nothing.
    engine.NewScene("Current");
    std::string error;
    EXPECT_FALSE(engine.LoadSceneNow("Other", &error));
    EXPECT_NE(error.find("no such scene file"), std::string::npos);
    EXPECT_EQ(engine.scene()->name(), "Current");
}

// The shipped game finds its scenes only in content/scenes; the examples in content/examples are
// played when the app names one (the command line, a test), and the game reaches them only
// while an example plays, so an example's death or exit still reaches the shipped scenes.
TEST(SceneLoader, ExamplesAreReachedFromTheAppAndFromAnotherExampleOnly) {
    test::TempDir dir("hf-examples");
    const std::filesystem::path content = dir.path() / "content";
    for (const char* folder : {"scenes", "examples"})
        std::filesystem::create_directories(content / folder);
    // The object's name records which folder a file is in: the Menu file reads {"objects":
    // [{"name": "Shipped"}]}. The stream is a temporary, closed at the end of the statement, so
    // the file is complete before an engine reads it.
    const auto write = [&](const std::string& file, const std::string& object) {
        std::ofstream(content / file) << R"({"objects": [{"name": ")" + object + R"("}]})";
    };
    write("scenes/Menu.json", "Shipped");
    write("examples/Cabin.json", "Example");
    write("examples/Cellar.json", "Example");
    // A shipped scene comes first when an example has the same name.
    write("scenes/Both.json", "Shipped");
    write("examples/Both.json", "Example");

    struct Case {
        const char* from;  // the scene playing, loaded by the app ("" for none)
        bool game;         // the game asks for the next one (else the app, at once)
        const char* name;
        // `example` is checked only in rows that load; in the refused row its value is just a
        // filler.
        bool loads, example;
    };
    // The rows to compare are Menu to Cabin, which loads for the app but not for the game, and
    // Cabin to Cellar, which the game may load because an example is playing.
    const Case cases[] = {
        {"", false, "Cabin", true, true},      {"", false, "Menu", true, false},
        {"", false, "Both", true, false},      {"Menu", false, "Cabin", true, true},
        {"Menu", true, "Cabin", false, false}, {"Menu", true, "Both", true, false},
        {"Cabin", true, "Cellar", true, true}, {"Cabin", true, "Menu", true, false},
        {"Cabin", false, "Menu", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.game ? " asks the game for " : " then the app ") +
                     c.name);
        EngineConfig config;
        config.contentDir = content.string();
        AppEngine engine(config);
        std::string error;
        if (*c.from) {
            // Without its starting scene a row would test a different rule, so this stops the
            // test.
            ASSERT_TRUE(engine.LoadSceneNow(c.from, &error)) << error;
        }
        // Rows with an empty `from` have no scene yet, hence the null check.
        const std::string before = engine.scene() ? engine.scene()->name() : "";
        if (c.game) {
            // Asked before the switch, since the answer depends on the scene now playing: from
            // Menu, Cabin must be reported as absent.
            EXPECT_EQ(engine.HasScene(c.name), c.loads);
            engine.LoadScene(c.name);
            // LoadScene only files the request; running a frame carries it out.
            engine.Frame(1.0f / 60);
        } else {
            EXPECT_EQ(engine.LoadSceneNow(c.name, &error), c.loads) << error;
        }
        ASSERT_TRUE(engine.scene());
        // A refused request must leave the earlier scene playing: Menu asking for Cabin stays on
        // Menu.
        EXPECT_EQ(engine.scene()->name(), c.loads ? c.name : before);
        if (!c.loads) continue;
        EXPECT_EQ(engine.scene()->example, c.example);
        // The name "Both" exists in both folders, so only the object inside tells which file was
        // read.
        EXPECT_NE(engine.scene()->FindByPath(c.example ? "Example" : "Shipped"), nullptr);
    }
}

}  // namespace
}  // namespace hf
