// The checks a loaded scene runs over its components: a small level that has everything its
// guard, its player and the attacks rely on, then one mistake at a time, each reported as one
// exact line naming the file, the object, the component and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Services.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "game/register.h"
#include "helpers/LayerTableScope.h"

namespace hf {
namespace {

using json = nlohmann::json;

// The loader gets this as the scene's path next to the JSON text, and Where starts each expected
// line with it, so both sides of a comparison name the same file.
const std::string kFile = "content/scenes/Level.json";

// Returns an array holding one object, ready to be assigned as a whole "children" value. The order
// inside counts: the bar comes first and the text second, and the case that drops the text removes
// child 1.
json Panel() {
    return json::parse(R"([{ "name": "Panel", "children": [
        { "name": "Bar", "components": [ { "type": "Slider" } ] },
        { "name": "Numbers", "components": [ { "type": "RtlLabel" } ] } ] }])");
}

// A guard with its round, its meter and its touch attack; the red overlay, the player's meter
// and the shake the attacks use; a player with a capsule, a look ray and a stick; a button and
// a switch to look at, and the prompt that shows when the player does.
json Level() {
    // The mistakes below address this level by position, so the order of objects, components,
    // children and states is part of the tests: 0 PointA, 1 Guard, 2 RedScreen, 3 PlayerHealth, 4
    // Shake, 5 Player, 6 Tv, 7 Button, 8 Switch, 9 Prompt, 10 Hud, 11 Doorway. Add new objects at
    // the end; one put in the middle would turn the later pointers toward the wrong object.
    json level = json::parse(R"({ "objects": [
      { "name": "PointA", "tag": "GuardPoints",
        "components": [ { "type": "PatrolPoint", "AnimationName": "Look" } ] },
      { "name": "Guard", "tag": "Enemy",
        "components": [
          { "type": "Animator", "states": [ { "name": "Look" }, { "name": "Seen" },
            { "name": "Chase" }, { "name": "Attack" }, { "name": "Hit" }, { "name": "Die" } ] },
          { "type": "AIController", "PatrolPointsTag": "GuardPoints" },
          { "type": "AiHealth", "HealthRefernce": "Guard/Meter", "AiAnimator": "Guard",
            "DieAnimation": "Die", "CanRagdoll": false } ],
        "children": [
          { "name": "Hands", "components": [ { "type": "BoxCollider", "isTrigger": true },
              { "type": "AudioSource" }, { "type": "NPCAttack", "Stress": "Shake" } ] },
          { "name": "Meter", "components": [ { "type": "Health" } ] } ] },
      { "name": "RedScreen", "tag": "Red",
        "components": [ { "type": "Animator",
                          "states": [ { "name": "Clear" }, { "name": "Red_Screen_Do" } ] } ] },
      { "name": "PlayerHealth", "tag": "Health", "components": [ { "type": "Health" } ] },
      { "name": "Shake", "components": [ { "type": "TraumaInducer" } ] },
      { "name": "Player", "tag": "Player",
        "components": [ { "type": "CharacterCapsule" }, { "type": "PlayerController" } ],
        "children": [ { "name": "Camera", "components": [ { "type": "RayCaster" } ],
          "children": [ { "name": "Hands", "components": [
            { "type": "Animator", "states": [ { "name": "Rest" }, { "name": "Swing1" } ] },
            { "type": "PlayerAttack", "Stickanimations": ["Swing1"],
              "HandsAnimator": "Player/Camera/Hands" } ] } ] } ] },
      { "name": "Tv", "components": [ { "type": "AudioSource" },
          { "type": "TvAttack", "Stress": "Shake", "GunSound": "Tv" } ] },
      { "name": "Button", "layer": "Key", "components": [ { "type": "BoxCollider" },
          { "type": "Animator", "states": [ { "name": "Pressed" } ] },
          { "type": "InvokerButton" } ] },
      { "name": "Switch", "layer": "Key",
        "components": [ { "type": "BoxCollider" }, { "type": "InvokerSwitch" } ] },
      { "name": "Prompt" },
      { "name": "Hud", "components": [ { "type": "IntractManager", "IntractImage": "Prompt" } ] },
      { "name": "Doorway", "components": [ { "type": "BoxCollider", "isTrigger": true },
          { "type": "InvokerTrigger" } ] }
    ] })");
    // Child 1 of the guard is its Meter. Both meters get a panel of their own, so a case can break
    // the player's at /objects/3 while the guard's stays whole and adds no line.
    level["objects"][1]["children"][1]["children"] = Panel();
    level["objects"][3]["children"] = Panel();
    return level;
}

// Loads `level` through the real loader into a fresh engine and returns what the checks say.
struct Loaded {
    std::vector<std::string> report;   // CheckScene on the loaded scene
    std::vector<std::string> content;  // every content warning of the load
};

// The order of steps matters: component types are registered before a scene is built, the builder
// and the log sink are in place before the load, and the sink is gone again before CheckScene
// runs. That way content holds what the load itself said and report what a separate check of the
// same scene said, which lets the later tests compare the two.
Loaded Load(const json& level) {
    // Runs on each Load, dozens of times in one test process, so registering has to stand being
    // repeated.
    game::RegisterAll(Registry::Get());
    AppEngine engine({});
    // The builder below captures this string by reference and runs later, during LoadSceneNow, so
    // the text has to be a local that outlives that call.
    const std::string text = level.dump();
    // Stands in for finding the scene by name: whatever name is asked for, the builder hands over
    // the text of this level, and passes the loader's result and error straight back.
    engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, kFile, text, error);
    });
    Loaded out;
    // Only lines logged under "content" are kept. Each is copied into a string, because a
    // string_view does not own the characters it shows.
    Log::SetSink([&](std::string_view levelName, std::string_view line) {
        if (levelName == "content") out.content.emplace_back(line);
    });
    std::string error;
    const bool loaded = engine.LoadSceneNow("Level", &error);
    // The sink refers to the local out, so it must be dropped before this function returns; a
    // later log line would otherwise write into a dead object. Dropping it here also keeps the
    // CheckScene call below out of content.
    Log::SetSink({});
    // EXPECT rather than ASSERT, since a fatal gtest assertion returns without a value and would
    // not compile in a function that returns Loaded. A failed load leaves the report empty, and
    // this line is what keeps that from passing as a level without mistakes.
    EXPECT_TRUE(loaded) << error;
    if (loaded) out.report = CheckScene(*engine.scene()).lines();
    return out;
}

// Builds the part of a line before its message. Where("Guard", "AiHealth", "tag") gives:
// content/scenes/Level.json: object "Guard", component AiHealth, field "tag": with a space at the
// end. An empty field leaves out the field part, for mistakes that belong to the component as a
// whole. The object is a slash path from its root, such as Player/Camera/Hands.
std::string Where(const std::string& object, const std::string& type, const std::string& field) {
    std::string s = kFile + ": object \"" + object + "\", component " + type;
    if (!field.empty()) s += ", field \"" + field + "\"";
    return s + ": ";
}

// The baseline for the table below: if the untouched level reported anything, that line would turn
// up in the other cases too and hide which change caused it.
TEST(SceneCheck, AWholeLevelChecksClean) {
    EXPECT_EQ(Load(Level()).report, std::vector<std::string>{});
}

// One row of the table: a single edit to a fresh Level() and the full report it must lead to.
struct Mistake {
    const char* what;
    // A change to the whole level: a JSON pointer and the value it gets (null removes it).
    const char* at;
    // Only JSON null removes. An empty string is a value like any other, so the case with no
    // patrol-point tag sets the field to "" and gets the "is empty" message.
    json value;
    // The whole report in its order, not a selection. An empty list says that the edit is no
    // mistake at all.
    std::vector<std::string> lines;
};

// Comparing whole reports checks two things at once: the expected line is there, and the edit sets
// off no other check. One edit may still rightly give several lines: without the RayCaster, the
// stick, the button, the switch and the prompt each report what they lose, in the order they stand
// in the level.
TEST(SceneCheck, EachMistakeIsOneLineNamingWhereItIs) {
    // To read a pointer, walk Level(): /objects/1/components/2/DieAnimation is the Guard, its
    // third component AiHealth, and the field there. Some pointers name a member the level does
    // not have, such as Tag on the Doorway's InvokerTrigger or active on PointA; the edit then
    // adds it.
    const std::vector<Mistake> cases = {
        {"a misspelt patrol-point tag",
         "/objects/1/components/1/PatrolPointsTag",
         "GuardPoint",
         {Where("Guard", "AIController", "PatrolPointsTag") +
          "no PatrolPoint is tagged \"GuardPoint\": the guard never starts its round"}},
        {"no patrol-point tag at all",
         "/objects/1/components/1/PatrolPointsTag",
         "",
         {Where("Guard", "AIController", "PatrolPointsTag") +
          "is empty: the guard never starts its round"}},
        {"a guard tagged Enemey",
         "/objects/1/tag",
         "Enemey",
         {Where("Guard", "AiHealth", "tag") +
          "the object is tagged \"Enemey\", not \"Enemy\": the stick cannot hit it"}},
        {"a point's animation the guard lacks",
         "/objects/0/components/0/AnimationName",
         "Lok",
         {Where("PointA", "PatrolPoint", "AnimationName") +
          "the Animator of guard \"Guard\" has no state \"Lok\""}},
        {"a guard animator without its chase state",
         "/objects/1/components/0/states/2",
         nullptr,
         {Where("Guard", "AIController", "anim") + "the Animator has no state \"Chase\""}},
        {"a stick clip the hands lack",
         "/objects/5/children/0/children/0/components/1/Stickanimations",
         json::array({"Swing1", "Swing2"}),
         {Where("Player/Camera/Hands", "PlayerAttack", "Stickanimations") +
          "\"Player/Camera/Hands\" has no state \"Swing2\""}},
        {"stick clips without the hands",
         "/objects/5/children/0/children/0/components/1/HandsAnimator",
         nullptr,
         {Where("Player/Camera/Hands", "PlayerAttack", "HandsAnimator") +
          "is not set: the swings never play"}},
        {"no look ray",
         "/objects/5/children/0/components/0",
         nullptr,
         {Where("Player/Camera/Hands", "PlayerAttack", "ray") +
              "no RayCaster in the scene: the stick never hits",
          Where("Button", "InvokerButton", "ray") +
              "no RayCaster in the scene: it can never be looked at",
          Where("Switch", "InvokerSwitch", "ray") +
              "no RayCaster in the scene: it can never be looked at",
          Where("Hud", "IntractManager", "ray") +
              "no RayCaster in the scene: the prompt never shows"}},
        {"a button on the look-through layer",
         "/objects/7/layer",
         6,
         {Where("Button", "InvokerButton", "layer") +
          "the object is on layer 6, which the look ray passes through: it can never be "
          "looked at"}},
        {"a switch whose collider is a trigger",
         "/objects/8/components/0",
         json::parse(R"({ "type": "BoxCollider", "isTrigger": true })"),
         {Where("Switch", "InvokerSwitch", "") +
          "no solid Collider on this object: the look ray never names it"}},
        {"a button animator without its press",
         "/objects/7/components/1/states/0",
         nullptr,
         {Where("Button", "InvokerButton", "anim") + "the Animator has no state \"Pressed\""}},
        {"a strike with a solid collider",
         "/objects/1/children/0/components/0/isTrigger",
         false,
         {Where("Guard/Hands", "NPCAttack", "") +
          "no trigger volume on this object (a collider with isTrigger): the player never walks "
          "into the strike"}},
        {"a trigger area with no volume",
         "/objects/11/components/0",
         nullptr,
         {Where("Doorway", "InvokerTrigger", "") +
          "no trigger volume on this object (a collider with isTrigger): nothing can enter it"}},
        {"a trigger area for a misspelt tag",
         "/objects/11/components/1/Tag",
         "Palyer",
         {Where("Doorway", "InvokerTrigger", "Tag") +
          "nothing is tagged \"Palyer\": the area never fires"}},
        {"a prompt that is not set",
         "/objects/10/components/0/IntractImage",
         nullptr,
         {Where("Hud", "IntractManager", "IntractImage") + "is not set: no prompt shows"}},
        {"a death animation the guard lacks",
         "/objects/1/components/2/DieAnimation",
         "Dead",
         {Where("Guard", "AiHealth", "DieAnimation") + "\"Guard\" has no state \"Dead\""}},
        {"a guard without its meter",
         "/objects/1/components/2/HealthRefernce",
         nullptr,
         {Where("Guard", "AiHealth", "HealthRefernce") + "is not set: hits take no health off"}},
        {"no Red object",
         "/objects/2/tag",
         "Untagged",
         {Where("Guard/Hands", "NPCAttack", "") +
              "no object tagged \"Red\" with an Animator: strikes do not flash the screen",
          Where("Tv", "TvAttack", "") +
              "no object tagged \"Red\" with an Animator: strikes do not flash the screen"}},
        {"a Red overlay without its flash",
         "/objects/2/components/0/states/1",
         nullptr,
         {Where("Guard/Hands", "NPCAttack", "") +
              "the Animator of \"RedScreen\" (tagged \"Red\") has no state \"Red_Screen_Do\"",
          Where("Tv", "TvAttack", "") +
              "the Animator of \"RedScreen\" (tagged \"Red\") has no state \"Red_Screen_Do\""}},
        {"no Health object",
         "/objects/3/tag",
         "Untagged",
         {Where("Guard/Hands", "NPCAttack", "") +
              "no object tagged \"Health\" with a Health meter: strikes do no damage",
          Where("Tv", "TvAttack", "") +
              "no object tagged \"Health\" with a Health meter: strikes do no damage"}},
        {"a meter without its panel",
         "/objects/3/children",
         nullptr,
         {Where("PlayerHealth", "Health", "healthSlider") +
          "no panel (a first child holding the bar and the text): the meter shows nothing"}},
        {"a panel without its text",
         "/objects/3/children/0/children/1",
         nullptr,
         {Where("PlayerHealth", "Health", "healthText") +
          "the panel \"Panel\" has no RtlLabel as its second child"}},
        {"a controller without its capsule",
         "/objects/5/components/0",
         nullptr,
         {Where("Player", "PlayerController", "characterController") +
          "no CharacterCapsule on this object: the player cannot move"}},
        {"an attack without its shake",
         "/objects/1/children/0/components/2/Stress",
         nullptr,
         {Where("Guard/Hands", "NPCAttack", "Stress") +
          "is not set: strikes do not shake the camera"}},
        {"a silent touch attack",
         "/objects/1/children/0/components/1",
         nullptr,
         {Where("Guard/Hands", "NPCAttack", "") +
          "no AudioSource on this object: the strike is silent"}},
        {"a shot without its sound",
         "/objects/6/components/1/GunSound",
         nullptr,
         {Where("Tv", "TvAttack", "GunSound") + "is not set: the shot is silent"}},
        // Objects switched on later still count: a point that starts inactive is no mistake.
        {"an inactive patrol point", "/objects/0/active", false, {}},
        {"an inactive Red overlay", "/objects/2/active", false, {}},
        {"a guard switched off with no round",
         "/objects/1/components/1",
         json::parse(R"({ "type": "AIController", "enabled": false })"),
         {}},
    };
    for (const Mistake& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so edits never pile up and the positions hold even after a
        // case has erased an array element.
        json level = Level();
        const json::json_pointer at(c.at);
        // The parent is looked up with at, which throws when the path does not exist, so a pointer
        // gone stale fails loudly there. The last step is looser: operator[] adds an absent
        // member. For removal the parent decides: /objects/5/components/0 has an array as parent,
        // so "0" becomes index 0, while /objects/1/components/2/HealthRefernce has an object as
        // parent and is erased by key.
        if (json& parent = level.at(at.parent_pointer()); !c.value.is_null())
            level[at] = c.value;
        else if (parent.is_array())
            parent.erase(std::stoul(at.back()));
        else
            parent.erase(at.back());
        EXPECT_EQ(Load(level).report, c.lines);
    }
}

// Uses a layer table in which only layer 0 gets a name here, so the prompt has no "Key" to look
// for.
TEST(SceneCheck, APromptNeedsTheProjectToNameTheLayerKey) {
    LayerTable noKey;
    ASSERT_EQ(noKey.Name(0, "Default"), std::nullopt);
    json level = Level();
    // Button and Switch ask for their layer by the name "Key", which this table lacks, so the
    // request is taken out and the prompt's line is the only one expected.
    for (int i : {7, 8}) level["objects"][i].erase("layer");
    // A named local, so that it lives until the end of the test and the table is in force during
    // the Load below.
    const test::LayerTableScope layers(noKey);
    EXPECT_EQ(Load(level).report,
              std::vector<std::string>{Where("Hud", "IntractManager", "") +
                                       "no layer is named \"Key\": the prompt never shows"});
}

TEST(SceneCheck, TemplatesAreCheckedWithTheirOwnPaths) {
    json level = Level();
    // The doorway waits for copies of the template: its tag counts though no object has it yet.
    level["objects"][11]["components"][1]["Tag"] = "Enemey";
    // The one tag plays two parts: it satisfies the Doorway, which therefore adds no line, and it
    // is wrong for AiHealth, which does. The component also has no HealthRefernce, hence the
    // second line. A template's path starts with @.
    level["templates"] = json::parse(R"([{ "name": "Spare", "tag": "Enemey",
        "components": [ { "type": "AiHealth" } ] }])");
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma between the two list entries.
    EXPECT_EQ(Load(level).report,
              (std::vector<std::string>{
                  Where("@Spare", "AiHealth", "tag") +
                      "the object is tagged \"Enemey\", not \"Enemy\": the stick cannot hit it",
                  Where("@Spare", "AiHealth", "HealthRefernce") +
                      "is not set: hits take no health off"}));
}

// Covers both ways round to itself: a component on a child that copies the template above it, and
// one on the template's root that copies that same root.
TEST(SceneCheck, ATemplateThatCopiesItselfNamesTheComponentThatCopiesIt) {
    json level = Level();
    // A spawner below the template it copies, and a shake source that copies its own object,
    // beside a nest that copies another template and a spawner in the level that copies the
    // wanderer: only the first two multiply.
    level["objects"].push_back(json::parse(R"({ "name": "Spawner",
        "components": [ { "type": "SpawnEnemy", "enemyTemplates": ["@Wanderer"],
                          "player": "Player" } ] })"));
    // Brood lists @Egg before @Wanderer, so the check has to look past the first entry, and only
    // the entry that leads back is named. Nest copies @Egg through both component types, and Egg
    // carries no components, so nothing there comes round again.
    level["templates"] = json::parse(R"([
      { "name": "Wanderer", "tag": "Enemy", "children": [ { "name": "Brood", "components": [
          { "type": "SpawnEnemy", "enemyTemplates": ["@Egg", "@Wanderer"], "player": "Player" } ] } ] },
      { "name": "Tremor", "components": [
          { "type": "ShakeManager", "ShakeTemplate": "@Tremor", "ShakeSpawnPlace": "Shake" } ] },
      { "name": "Nest", "components": [
          { "type": "SpawnEnemy", "enemyTemplates": ["@Egg"], "player": "Player" },
          { "type": "ShakeManager", "ShakeTemplate": "@Egg", "ShakeSpawnPlace": "Shake" } ] },
      { "name": "Egg", "tag": "Enemy" } ])");
    const std::vector<std::string> lines = {
        Where("@Wanderer/Brood", "SpawnEnemy", "enemyTemplates") +
            "copies \"@Wanderer\", which carries this spawner: every copy spawns copies of "
            "itself until the scene refuses to copy more",
        Where("@Tremor", "ShakeManager", "ShakeTemplate") +
            "copies \"@Tremor\", which carries this ShakeManager: every copy makes copies of "
            "itself until the scene refuses to copy more"};
    const Loaded loaded = Load(level);
    EXPECT_EQ(loaded.report, lines);
    // Equality here is stricter than counting: it also demands that loading this level gives no
    // content warning beyond these two.
    EXPECT_EQ(loaded.content, lines) << "the load warns with the same lines";
}

// Makes two unrelated mistakes on the guard in one level, so the load must pass on more than the
// first line it finds.
TEST(SceneCheck, ALoadWarnsWithEveryLineTheCheckReports) {
    json level = Level();
    level["objects"][1]["tag"] = "Enemey";
    level["objects"][1]["components"][1]["PatrolPointsTag"] = "GuardPoint";
    const Loaded loaded = Load(level);
    // Fatal on purpose: with an empty report the loop below would check nothing and the test would
    // pass.
    ASSERT_EQ(loaded.report.size(), 2u);
    // A count of exactly 1 catches a line the load left out as well as one it logged twice. Other
    // content warnings are allowed here.
    for (const std::string& line : loaded.report)
        EXPECT_EQ(std::count(loaded.content.begin(), loaded.content.end(), line), 1) << line;
}

}  // namespace
}  // namespace hf
