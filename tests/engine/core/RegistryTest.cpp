// Every field kind a scene file can set reads back the same, by name, through the registry.
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

// Walks the fields the registry knows, not the keys written here. A field newly registered on the
// type therefore fails this test until it gets an entry in `fields`.
TEST(Registry, EveryFieldSetByNameReadsBack) {
    test::RegisterTestTypes();
    Engine engine({});
    // Distinct values per field: two fields read into each other's slots cannot pass.
    const json fields = {{"enabled", false},
                         {"flag", true},
                         {"count", 42},
                         {"speed", 2.25},
                         {"label", "hello"},
                         {"offset", {1, 2, 3}},
                         {"tint", {0.25, 0.5, 0.75, 1}},
                         {"mood", "Terrified"},
                         {"mask", {"Default", "Key", 6}},
                         {"target", "Other"},
                         {"probe", "Other"},
                         {"OnThing",
                          {{{"target", "Other"}, {"component", "Probe"}, {"call", "SetCount"}, {"arg", 7}},
                           {{"target", "Other"}, {"call", "SetActive"}, {"arg", false}}}},
                         {"weights", {0.5, 1.5}},
                         {"points", {"Other", "Holder"}},
                         {"names", {"a", "b"}}};
    // The type name goes into a copy, so `fields` keeps exactly one entry per field and its size
    // can be compared with the number visited.
    json withType = fields;
    withType["type"] = "AllFields";
    const json doc = {{"objects",
                       {{{"name", "Holder"}, {"components", {withType}}},
                        {{"name", "Other"}, {"components", {{{"type", "Probe"}}}}}}}};
    std::string error;
    auto scene = LoadSceneFromText(engine, "T", "t.json", doc.dump(), error);
    // Stops here with the loader's own message, since everything below dereferences the scene.
    ASSERT_TRUE(scene) << error;

    // Index 0 is the AllFields component, because the document gives Holder no other.
    const Component& c = *scene->FindByPath("Holder")->components()[0];
    const TypeInfo& t = c.typeInfo();
    std::size_t seen = 0;
    t.ForEachField([&](const FieldInfo& f) {
        ++seen;
        // Inside the lambda a failed assert leaves only this visit, and the walk goes on with the
        // next field. It must come before the lookup below, which has no defined result for a
        // missing key on a const json.
        ASSERT_TRUE(fields.contains(f.name)) << "the test misses field " << f.name;
        json expected = fields[f.name];
        // A mask reads back as names in its own order, not as it was written: the input "Default",
        // "Key", 6 returns with the number turned into "Look Through" and placed before "Key".
        if (f.name == "mask") expected = {"Default", "Look Through", "Key"};
        // A component reference is set by object name alone but reads back with the component type
        // beside it.
        if (f.name == "probe") expected = {{"object", "Other"}, {"component", "Probe"}};
        if (f.name == "OnThing") {
            expected[0]["target"] = "Other";
            expected[1] = {{"target", "Other"}, {"call", "SetActive"}, {"arg", false}};
        }
        EXPECT_EQ(f.get(c), expected) << f.name;
    });
    // The check in the other direction: an entry in `fields` that the registry does not know is
    // never visited, so the count would fall short of the 15 written above.
    EXPECT_EQ(seen, fields.size());
}

TEST(Registry, HooksFireTheirBoundOperationsInOrder) {
    test::RegisterTestTypes();
    Engine engine({});
    const json doc = {
        {"objects",
         {{{"name", "Holder"},
           {"components",
            {{{"type", "AllFields"},
              {"OnThing",
               {{{"target", "Other"}, {"component", "Probe"}, {"call", "SetCount"}, {"arg", 7}},
                {{"target", "Other"}, {"component", "Probe"}, {"call", "Ping"}},
                {{"target", "Other"}, {"call", "SetActive"}, {"arg", false}}}}}}}},
          {{"name", "Other"}, {"components", {{{"type", "Probe"}}}}}}}};
    std::string error;
    auto scene = LoadSceneFromText(engine, "T", "t.json", doc.dump(), error);
    ASSERT_TRUE(scene) << error;
    scene->EnterAll();
    // Recording starts after loading and entering, so the first line kept is the one from the hook
    // and the fixed indexes below hold.
    engine.trace().KeepInMemory(true);
    auto* holder = scene->FindByPath("Holder")->GetComponent<test::AllFields>();
    auto* other = scene->FindByPath("Other");
    holder->OnThing.Invoke();
    EXPECT_EQ(other->GetComponent<test::Probe>()->count, 7);
    EXPECT_EQ(other->GetComponent<test::Probe>()->pings, 1);
    // SetActive(false) is last in the list, so SetCount and Ping have both reached Other while it
    // was still active.
    EXPECT_FALSE(other->activeSelf());
    const auto& lines = engine.trace().lines();
    // One line for the hook itself plus one for each of its three operations makes four. The hook
    // line comes first, so operation n is at index n.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "hook");
    EXPECT_EQ(lines[0]["hook"], "OnThing");
    EXPECT_EQ(lines[1]["call"], "SetCount");
    EXPECT_EQ(lines[1]["arg"], 7);
}

}  // namespace
}  // namespace hf
