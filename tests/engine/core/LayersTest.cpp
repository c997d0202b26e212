// The layer names: the built-in table, the refusals when naming layers, and a table of the
// project's own replacing it for every lookup.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "helpers/LayerTableScope.h"

namespace hf {
namespace {

TEST(Layers, WithoutAProjectTableTheBuiltInNamesHold) {
    // A name's position in this list is its layer number, so "Key" stands for layer 8.
    const std::vector<std::string> named = {"Default",      "Effects", "Ignore Ray",
                                            "Player",       "Water",   "UI",
                                            "Look Through", "Enemy",   "Key"};
    EXPECT_EQ(Layers::Table(), LayerTable::BuiltIn());
    // Goes through every layer, so the ones past the nine names are checked to be unnamed as well.
    for (int i = 0; i < Layers::kCount; ++i) {
        const std::string want = i < static_cast<int>(named.size()) ? named[i] : "";
        EXPECT_EQ(Layers::LayerToName(i), want) << "layer " << i;
        // The way back is tested for named layers alone, since the empty name finds no layer.
        if (!want.empty()) {
            EXPECT_EQ(Layers::NameToLayer(want), i);
        }
    }
    EXPECT_EQ(Layers::NameToLayer("Key"), Layers::kKey);
    EXPECT_EQ(Layers::LayerToName(Layers::kLookThrough), "Look Through");
    EXPECT_EQ(Layers::NameToLayer(""), -1) << "unnamed layers are not found by the empty name";
    EXPECT_EQ(Layers::NameToLayer("key"), -1) << "names are matched exactly";
    // A number outside the table gives an empty name, the same answer as an unnamed layer.
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
}

TEST(Layers, NamingRefusesWhatWouldMakeANameMeanTwoThings) {
    struct Case {
        int layer;
        std::string name;
        std::string error;
    };
    // The numbers and names are measured against the built-in table, where layer 8 is "Key" and
    // layer 9 is free.
    const Case cases[] = {
        {32, "Wall", "layer 32 is out of range [0, 31]"},
        {-1, "Wall", "layer -1 is out of range [0, 31]"},
        {9, "", "a layer name may not be empty"},
        {8, "Wall", "layer 8 is named twice (\"Key\" and \"Wall\")"},
        {9, "Key", "\"Key\" already names layer 8"},
    };
    for (const Case& c : cases) {
        // A fresh table per case, so one refusal cannot influence the next.
        LayerTable t = LayerTable::BuiltIn();
        // Name returns the reason for a refusal, or no value when it succeeded.
        EXPECT_EQ(t.Name(c.layer, c.name), c.error);
        EXPECT_EQ(t, LayerTable::BuiltIn()) << "a refused name changes nothing";
    }
    LayerTable t = LayerTable::BuiltIn();
    // 31 is the highest layer and is accepted.
    EXPECT_EQ(t.Name(31, "Wall"), std::nullopt);
    EXPECT_EQ(t.NameToLayer("Wall"), 31);
}

TEST(Layers, AProjectTableReplacesTheBuiltInOneForEveryLookup) {
    // Starts without names: nothing from the built-in table carries over.
    LayerTable own;
    ASSERT_EQ(own.Name(0, "Default"), std::nullopt);
    ASSERT_EQ(own.Name(9, "Wall"), std::nullopt);
    // The built-in table has "Key" at 8, so finding it at 12 shows which table answered.
    ASSERT_EQ(own.Name(12, "Key"), std::nullopt);
    {
        // Puts the table in force until the end of this block; the check after the block confirms
        // that the built-in one is back.
        test::LayerTableScope scope(own);
        EXPECT_EQ(Layers::NameToLayer("Wall"), 9);
        EXPECT_EQ(Layers::NameToLayer("Key"), 12);
        EXPECT_EQ(Layers::LayerToName(8), "");
        // A name missing from the project's table is not looked up in the built-in one.
        EXPECT_EQ(Layers::NameToLayer("Enemy"), -1);
    }
    EXPECT_EQ(Layers::Table(), LayerTable::BuiltIn());
}

}  // namespace
}  // namespace hf
