// Coins: the balance on screen and in the store every frame, its reload at each scene start,
// the scripted coin find, and the vendor's till with its screen, voice and remembered sale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include "Scripts/Audio/TvWoman.h"
#include "Scripts/Bank/CoinCatcher.h"
#include "Scripts/Bank/CoinManager.h"
#include "Scripts/Bank/ItemReciver.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "game/Audio/Stage.h"

namespace {

using hf::test::Stage;
using json = nlohmann::json;
using Lines = std::vector<std::string>;

// A level with the coin display, a coin find behind a button, and a vendor: its screen, its
// voice, a buy button at `price`, and an object for each of its hooks to show.
json Level(int price = 500) {
    // Tests edit this scene by position: objects 2 (Bank), 5 (Woman), 8 (Vendor) and 9 (BuyButton)
    // are reached by index, so a new object belongs at the end of the list. Goods and SoldSign
    // start inactive, so finding one active means a hook switched it on.
    json level = json::parse(R"({"objects": [
      { "name": "Sounds", "components": [ { "type": "AudioClips", "clips": [
          { "name": "Thanks", "silence": 1 }, { "name": "Sorry1", "silence": 1 },
          { "name": "Sorry2", "silence": 2 } ] } ] },
      { "name": "HUD", "children": [
          { "name": "Coins", "components": [ { "type": "Text", "text": "?" } ] } ] },
      { "name": "Bank", "components": [ { "type": "CoinManager", "CoinText": "HUD/Coins" } ] },
      { "name": "Chest", "components": [
          { "type": "CoinCatcher" },
          { "type": "Button",
            "OnClick": [ { "target": "Chest", "component": "CoinCatcher", "call": "CatchCoins" } ] } ] },
      { "name": "Screen", "components": [
          { "type": "Animator", "states": [ { "name": "Idle", "loop": true },
                                            { "name": "NotEnoughCoins" } ] } ] },
      { "name": "Woman", "components": [
          { "type": "AudioSource" },
          { "type": "TvWoman", "audioSource": "Woman", "SuccesClips": ["Thanks"],
            "FailedClips": ["Sorry1", "Sorry2"] } ] },
      { "name": "Goods", "active": false },
      { "name": "SoldSign", "active": false },
      { "name": "Vendor", "components": [
          { "type": "ItemReciver", "CoinTv": "Screen", "TvWomanComponent": "Woman",
            "IfSucces": [ { "target": "Goods", "call": "SetActive", "arg": true },
                          { "target": "Woman", "component": "TvWoman", "call": "SuccesBuy" } ],
            "SaveLoaded": [ { "target": "SoldSign", "call": "SetActive", "arg": true } ] } ] },
      { "name": "BuyButton", "components": [
          { "type": "Button",
            "OnClick": [ { "target": "Vendor", "component": "ItemReciver", "call": "CoinLess",
                           "arg": 0 } ] } ] }
    ]})");
    // Replaces the 0 written in the button's action, so the price reaches the till as the argument
    // of CoinLess. No range check here: the negative price test relies on -1 passing through to
    // the scene loader.
    level["objects"][9]["components"][0]["OnClick"][0]["arg"] = price;
    return level;
}

// The helpers look their objects up by path on each call and keep no pointers, so they stay usable
// after a Reload. They need a loaded scene that holds the Level objects.
struct CoinStage : Stage {
    using Stage::Stage;
    // Click runs the whole OnClick chain before it returns: a test may read the new balance, the
    // goods and the Vendor key straight away, but the stored balance follows with the next frame.
    void Buy() { Get<hf::Button>("BuyButton")->Click(); }
    std::string shown() const { return Get<hf::Text>("HUD/Coins")->text; }
    std::string screen() const { return Get<hf::Animator>("Screen")->currentState(); }
    // A source keeps its clip name whether or not it plays, so the name counts here just while
    // there is sound; silence gives an empty string.
    std::string voice() const {
        auto* s = Get<hf::AudioSource>("Woman");
        return s->isPlaying() ? s->clip : "";
    }
};

// Coinbalance is static and outlives a scene and even a stage, so one test's value leaks into the
// next unless a scene start replaces it from the store.
TEST(CoinManager, EachSceneStartReloadsTheStoredBalanceWhateverThePreviousSceneLeft) {
    struct Case {
        const char* what;
        bool stored;
        int coins;
        int expected;
    };
    const Case cases[] = {
        {"no key yet (a fresh install or a new game)", false, 0, 0},
        {"a stored balance", true, 750, 750},
        {"a stored 0", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoinStage stage;
        // Must come before Load, because the scene start is what reads the key.
        if (c.stored) stage.store().SetInt("Coins", c.coins);
        // 999 matches none of the expected values, so a skipped reload cannot pass by luck.
        CoinManager::Coinbalance = 999;  // left behind by the scene before
        stage.Load("Level", Level());
        stage.Frames(1);
        EXPECT_EQ(CoinManager::Coinbalance, c.expected);
        EXPECT_EQ(stage.shown(), std::to_string(c.expected));
        // GetInt gives 0 for a missing key as well, so the first case does not prove here that the
        // key was created; the write trace in the next test does.
        EXPECT_EQ(stage.store().GetInt("Coins"), c.expected);
    }
}

TEST(CoinManager, ShowsAndStoresTheBalanceInEveryFrame) {
    CoinStage stage;
    stage.Load("Level", Level());
    stage.Frames(1);
    // A reward paid by a dying enemy lands on the shared balance; the next frame shows it as
    // plain digits and stores it.
    CoinManager::Coinbalance += 1234567;
    // No frame has run since the reward, so the store still holds the 0 written in frame 1.
    // Changing the static alone writes nothing.
    EXPECT_EQ(stage.store().GetInt("Coins"), 0);
    stage.Frames(1);
    EXPECT_EQ(stage.shown(), "1234567");
    EXPECT_EQ(stage.store().GetInt("Coins"), 1234567);
    EXPECT_EQ(stage.FramesOf("store_write", "key", "Coins"), (std::vector<int>{1, 2}))
        << "the first frame creates the key; after that only a change is written";
    // A balance below zero is shown as it is, with its sign, and not raised to 0.
    CoinManager::Coinbalance = -5;
    stage.Frames(1);
    EXPECT_EQ(stage.shown(), "-5");
}

TEST(CoinManager, CoinsEarnedAfterTheCheckpointSurviveDeathAQuitAndResume) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // store. A real file is needed because the balance has to outlive the first stage.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hf-coins-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    {
        // The inner block destroys this stage and its engine before the second one opens the same
        // file, as quitting the game would.
        CoinStage stage(file.string());
        stage.Load("Level", Level());
        stage.Frames(1);
        stage.Get<hf::Button>("Chest")->Click();
        // The click raised the shared balance by 2000; this frame lets the coin manager write it
        // before the scene is replaced.
        stage.Frames(1);
        // Death: the game-over scene holds no coin manager and erases nothing.
        stage.Load("GameOver", {{"objects", json::array()}});
        stage.Frames(5);
    }
    // A new run of the game: the shared balance starts from its default again.
    CoinManager::Coinbalance = 0;
    {
        CoinStage stage(file.string());
        stage.Load("Level", Level());
        stage.Frames(1);
        // The static was set to 0 above, so 2000 can come from nowhere but the file.
        EXPECT_EQ(CoinManager::Coinbalance, 2000);
        EXPECT_EQ(stage.shown(), "2000");

        // A new game erases the store: the first game scene starts from 0 again.
        stage.store().DeleteAll();
        // Erasing the store leaves the static at 2000; it takes a scene start to bring it back to
        // 0.
        stage.Reload("Level");
        stage.Frames(1);
        EXPECT_EQ(CoinManager::Coinbalance, 0);
    }
    std::filesystem::remove(file);
    // SQLite may leave these write-ahead log and shared memory files beside the database. Removing
    // a file that does not exist is no error, so both calls are fine either way.
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
}

TEST(CoinManager, WithoutItsTextTheBalanceIsStillStoredAndTheGapReportedOnce) {
    CoinStage stage;
    json level = Level();
    level["objects"][2]["components"][0].erase("CoinText");
    stage.Load("Level", level);
    CoinManager::Coinbalance = 0;
    // Six frames run in total, three at 0 and three at 40, so a message repeated per frame would
    // break the exact one-line comparison below.
    stage.Frames(3);
    CoinManager::Coinbalance = 40;
    stage.Frames(3);
    EXPECT_EQ(stage.store().GetInt("Coins"), 40);
    EXPECT_EQ(stage.Reported(), Lines{"Level.json: object \"Bank\", component CoinManager, field "
                                      "\"CoinText\": left empty: the balance is kept but not shown"});
}

TEST(CoinCatcher, EachFindAddsTwoThousandAndTheBalanceNeverWraps) {
    struct Case {
        int before;
        int after;
    };
    constexpr int kMost = std::numeric_limits<int>::max();
    // The last two cases sit on either side of the limit: kMost - 2000 plus 2000 lands exactly on
    // kMost, while kMost - 1999 would go one past it, which is overflow for an int, and has to
    // stop at kMost.
    const Case cases[] = {{0, 2000}, {-300, 1700}, {kMost - 2000, kMost}, {kMost - 1999, kMost}};
    CoinStage stage;
    stage.Load("Level", Level());
    auto* find = stage.Get<CoinCatcher>("Chest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CoinManager::Coinbalance = c.before;
        // Called directly with no frame in between, so the coin manager has no part in the result
        // and one loaded scene serves all the cases.
        find->CatchCoins();
        EXPECT_EQ(CoinManager::Coinbalance, c.after);
    }
}

TEST(ItemReciver, SellsWhenTheBalanceCoversThePriceAndRefusesOneCoinShort) {
    struct Case {
        const char* what;
        int balance;
        int price;
        bool sells;
        int after;
    };
    // The sale needs balance >= price. 500 against 500 sells and leaves 0, 499 is refused and
    // stays 499, and -1 is refused even at price 0, since a debt does not cover a free item.
    const Case cases[] = {
        {"exact price", 500, 500, true, 0},
        {"one coin short", 499, 500, false, 499},
        {"more than enough", 2250, 500, true, 1750},
        {"free, with nothing", 0, 0, true, 0},
        {"in debt", -1, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoinStage stage;
        // The balance goes in through the store, because a value set on the static before Load
        // would be overwritten at the scene start.
        stage.store().SetInt("Coins", c.balance);
        stage.Load("Level", Level(c.price));
        stage.Frames(1);
        // Everything after this rests on the starting balance, so a wrong one ends the test here
        // instead of producing a row of misleading failures.
        ASSERT_EQ(CoinManager::Coinbalance, c.balance);
        stage.Buy();
        stage.Frames(1);
        EXPECT_EQ(CoinManager::Coinbalance, c.after);
        EXPECT_EQ(stage.store().GetInt("Coins"), c.after);
        EXPECT_EQ(stage.Find("Goods")->activeSelf(), c.sells);
        EXPECT_EQ(stage.store().GetInt("Vendor"), c.sells ? 1 : 0);
        EXPECT_EQ(stage.screen(), c.sells ? "Idle" : "NotEnoughCoins");
        // GoogleTest's macros are built so that an else after an unbraced EXPECT still pairs with
        // this if. Either apology is accepted because the line is drawn at random.
        if (c.sells)
            EXPECT_EQ(stage.voice(), "Thanks");
        else
            EXPECT_TRUE(stage.voice() == "Sorry1" || stage.voice() == "Sorry2") << stage.voice();
        // Counts the writes, since GetInt cannot tell a key that was never written from one
        // holding 0: a refused sale must not touch the key at all.
        EXPECT_TRUE(stage.Events("store_write", "key", "Vendor").size() == (c.sells ? 1u : 0u));
    }
}

TEST(ItemReciver, ANegativePriceIsRefusedAtLoadAndByTheTill) {
    {
        SCOPED_TRACE("in the scene: the load stops and names the action");
        CoinStage stage;
        // Stored in the map by hand because Load asserts that loading succeeds, and here it must
        // fail.
        stage.scenes["Level"] = Level(-1);
        std::string error;
        EXPECT_FALSE(stage.engine.LoadSceneNow("Level", &error));
        for (const char* m :
             {"Level.json", "object \"BuyButton\"", "component Button", "field \"OnClick\"",
              "action 0", "arg: value -1.0 is out of range (at least 0.0)"})
            EXPECT_NE(error.find(m), std::string::npos) << "\"" << error << "\" misses " << m;
    }
    {
        SCOPED_TRACE("called with one: nothing is sold, paid or stored");
        constexpr int kMost = std::numeric_limits<int>::max();
        CoinStage stage;
        stage.Load("Level", Level());
        stage.Frames(1);
        // At the top of the int range, subtracting -1 would overflow, so an unchanged balance
        // means the price was turned down before any arithmetic.
        CoinManager::Coinbalance = kMost;
        auto* vendor = stage.Get<ItemReciver>("Vendor");
        // A direct call goes around the range check made on scene files, leaving the till's own
        // check to refuse it.
        vendor->CoinLess(-1);
        vendor->CoinLess(-500);
        EXPECT_EQ(CoinManager::Coinbalance, kMost);
        EXPECT_FALSE(stage.Find("Goods")->activeSelf());
        // A negative price is not handled as too few coins: the screen stays on Idle.
        EXPECT_EQ(stage.screen(), "Idle");
        EXPECT_EQ(stage.store().GetInt("Vendor"), 0);
        // Two bad calls leave one line, which names the first price, -1; the -500 adds nothing.
        EXPECT_EQ(stage.Reported(),
                  Lines{"ItemReciver on \"Vendor\": a price of -1 is below 0; nothing is sold"});
    }
}

TEST(ItemReciver, TwoSalesInOneVisitBothChargeAndBothHandOver) {
    CoinStage stage;
    stage.store().SetInt("Coins", 1000);
    stage.Load("Level", Level(300));
    stage.Frames(1);
    stage.Buy();
    stage.Frames(1);
    stage.Buy();
    stage.Frames(1);
    // 1000 - 300 - 300 = 400. The Vendor key is already 1 at the second sale and does not block
    // it.
    EXPECT_EQ(CoinManager::Coinbalance, 400);
    EXPECT_EQ(stage.Events("hook", "hook", "IfSucces").size(), 2u);
    // A third sale still goes through; a fourth finds too few coins and is refused, and the
    // flag stays as the sales left it.
    stage.Buy();
    EXPECT_EQ(CoinManager::Coinbalance, 100);
    stage.Buy();
    EXPECT_EQ(CoinManager::Coinbalance, 100);
    EXPECT_EQ(stage.screen(), "NotEnoughCoins");
    EXPECT_EQ(stage.Events("hook", "hook", "IfSucces").size(), 3u);
    EXPECT_EQ(stage.store().GetInt("Vendor"), 1);
}

TEST(ItemReciver, TheSaleIsStoredUnderTheVendorsNameRightAfterTheGoodsAreHandedOver) {
    CoinStage stage;
    stage.store().SetInt("Coins", 500);
    stage.Load("Level", Level());
    stage.Frames(1);
    // Marks where the trace stands, so that lines from the load and the first frame stay out of
    // the comparison.
    const std::size_t before = stage.engine.trace().lines().size();
    stage.Buy();
    std::vector<std::string> seen;
    const auto& lines = stage.engine.trace().lines();
    for (std::size_t i = before; i < lines.size(); ++i) {
        const json& l = lines[i];
        if (l["event"] == "hook") seen.push_back("hook " + l["hook"].get<std::string>());
        if (l["event"] == "object_activated")
            seen.push_back("show " + l["object"].get<std::string>());
        if (l["event"] == "store_write") seen.push_back("store " + l["key"].get<std::string>());
    }
    // "store Coins" is absent because no frame runs after the click, so the new balance has not
    // been written yet. Trace lines of other kinds are skipped by the loop.
    const std::vector<std::string> expected = {"hook OnClick", "hook IfSucces", "show Goods",
                                               "store Vendor"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(stage.store().GetInt("Vendor"), 1);
    EXPECT_EQ(stage.Events("store_write", "key", "Vendor")[0]["value"], 1);
}

TEST(ItemReciver, ASceneStartReplaysASaleStoredAsExactlyOne) {
    struct Case {
        const char* what;
        bool stored;
        int flag;
        bool replays;
    };
    // The flag is compared with exactly 1, not tested for being non-zero, so a 2 replays nothing.
    const Case cases[] = {
        {"never sold", false, 0, false},
        {"sold", true, 1, true},
        {"a stored 2 is not a sale", true, 2, false},
        {"a stored 0", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoinStage stage;
        if (c.stored) stage.store().SetInt("Vendor", c.flag);
        stage.Load("Level", Level());
        stage.Frames(1);
        EXPECT_EQ(stage.Find("SoldSign")->activeSelf(), c.replays);
        EXPECT_EQ(stage.Events("hook", "hook", "SaveLoaded").size(), c.replays ? 1u : 0u);
        EXPECT_FALSE(stage.Find("Goods")->activeSelf()) << "a replay hands nothing over";
    }
}

TEST(ItemReciver, ASaleBoughtInOneRunIsShownAsSoldWhenTheSceneStartsAgain) {
    CoinStage stage;
    stage.store().SetInt("Coins", 800);
    stage.Load("Level", Level());
    stage.Frames(1);
    stage.Buy();
    stage.Frames(1);
    // SaveLoaded belongs to the scene start, so the sign stays hidden during the visit in which
    // the sale is made.
    ASSERT_FALSE(stage.Find("SoldSign")->activeSelf());
    // Rebuilds the scene from the same JSON, where the sign is inactive; the stored flag is what
    // carries the sale across.
    stage.Reload("Level");
    stage.Frames(1);
    EXPECT_TRUE(stage.Find("SoldSign")->activeSelf());
    // 800 - 500 = 300, read back from the store: replaying the sale does not charge again.
    EXPECT_EQ(CoinManager::Coinbalance, 300);
}

TEST(ItemReciver, AVendorWithoutItsScreenOrVoiceStillSellsAndReportsEachGapOnce) {
    struct Case {
        const char* what;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"no screen", "CoinTv",
         "Level.json: object \"Vendor\", component ItemReciver, field \"CoinTv\": left empty: a "
         "refused sale shows nothing"},
        {"no voice", "TvWomanComponent",
         "Level.json: object \"Vendor\", component ItemReciver, field \"TvWomanComponent\": left "
         "empty: a refused sale says nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoinStage stage;
        json level = Level(100);
        // Removes one reference per case and leaves the other wired, so exactly one message is
        // expected.
        level["objects"][8]["components"][0].erase(c.field);
        // 150 coins at a price of 100 allow one sale, leaving 50, and then make the next two
        // attempts fail.
        stage.store().SetInt("Coins", 150);
        stage.Load("Level", level);
        stage.Frames(1);
        stage.Buy();
        EXPECT_EQ(CoinManager::Coinbalance, 50);
        EXPECT_TRUE(stage.Find("Goods")->activeSelf());
        stage.Buy();
        stage.Buy();
        EXPECT_EQ(CoinManager::Coinbalance, 50) << "refused twice";
        EXPECT_EQ(stage.Reported(), Lines{c.message});
    }
}

TEST(ItemReciver, AVendorWhoseSaleBuysFromItselfAgainIsCutOffOnceAndTheGameGoesOn) {
    // The buy button's OnClick is the outermost hook, so the vendors' IfSucces fire one below the
    // engine's depth.
    const int kSales = static_cast<int>(hf::Engine::kMaxHookDepth) - 1;
    struct Case {
        const char* what;
        int price;
        int coins;
        bool twoVendors;  // Vendor's sale buys from Vendor2, whose sale buys from Vendor again
        int sales;
        const char* reported;  // nullptr: nothing is
    };
    // With a depth of 32, OnClick takes one level and 31 IfSucces fire. Two vendors at 10 coins
    // make 32 charges, 320 in all, and leave 99680; the 32nd sale falls to Vendor2, hence its name
    // in the message. With 50 coins, five sales reach 0 and the sixth is refused for lack of
    // coins, long before the limit.
    const Case cases[] = {
        // Free goods: nothing ever ends this loop but the engine.
        {"a free vendor buying from itself", 0, 0, false, kSales,
         "Level.json: object \"Vendor\", component ItemReciver, field \"IfSucces\": fires itself "
         "again (IfSucces of \"Vendor\" -> IfSucces of \"Vendor\"): hooks fire at most 32 deep "
         "inside one another, so this one fires nothing"},
        {"two vendors buying from each other", 10, 100000, true, kSales,
         "Level.json: object \"Vendor2\", component ItemReciver, field \"IfSucces\": fires "
         "itself again (IfSucces of \"Vendor2\" -> IfSucces of \"Vendor\" -> IfSucces of "
         "\"Vendor2\"): hooks fire at most 32 deep inside one another, so this one fires nothing"},
        // Each sale buys again until the coins run out: deep, but not too deep.
        {"a vendor buying from itself until the coins run out", 10, 50, false, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json level = Level(c.price);
        json& vendor = level["objects"][8];
        const json again = {{"target", c.twoVendors ? "Vendor2" : "Vendor"},
                            {"component", "ItemReciver"},
                            {"call", "CoinLess"},
                            {"arg", c.price}};
        // Appended last, so each sale hands over its goods and speaks before it buys again.
        vendor["components"][0]["IfSucces"].push_back(again);
        if (c.twoVendors) {
            // Copied after the repeat action was added, so the last IfSucces entry of the copy is
            // that action and needs just a new target. The vendor reference must not be used after
            // the push_back below, which may move the array's elements.
            json other = vendor;
            other["name"] = "Vendor2";
            other["components"][0]["IfSucces"].back()["target"] = "Vendor";
            level["objects"].push_back(other);
        }
        CoinStage stage;
        stage.store().SetInt("Coins", c.coins);
        stage.Load("Level", level);
        stage.Frames(1);
        stage.Buy();
        EXPECT_EQ(static_cast<int>(stage.Events("hook", "hook", "IfSucces").size()), c.sales);
        // Every sale the loop made was charged, the one whose IfSucces was refused too.
        EXPECT_EQ(CoinManager::Coinbalance, c.coins - c.price * (c.sales + (c.reported ? 1 : 0)));
        // Runs the chain a second time: the looping cases hit the limit again, yet the report is
        // still expected once.
        stage.Buy();
        stage.Frames(2);
        EXPECT_EQ(stage.store().GetInt("Coins"), CoinManager::Coinbalance);
        EXPECT_EQ(stage.Reported(), c.reported ? Lines{c.reported} : Lines{}) << "said once";
    }
}

TEST(TvWoman, SaysALineDrawnFromItsListFromTheStartCuttingOffTheLastOne) {
    CoinStage stage(/*storePath=*/"", /*seed=*/11);
    stage.Load("Level", Level());
    stage.Frames(1);
    auto* woman = stage.Get<TvWoman>("Woman");
    auto* voice = stage.Get<hf::AudioSource>("Woman");
    // The same draws the vendor makes, from a generator seeded alike and used by nothing else.
    hf::Random expected(11);
    for (int i = 0; i < 12; ++i) {
        woman->FailBuy();
        // One draw for each FailBuy keeps both generators in step. Anything else in the scene
        // drawing from the engine's generator would shift the sequence and break the comparison.
        const int pick = expected.Range(0, 2);
        EXPECT_EQ(voice->clip, pick == 0 ? "Sorry1" : "Sorry2") << "line " << i;
        EXPECT_TRUE(voice->isPlaying());
        EXPECT_EQ(voice->time(), 0) << "from its start";
        stage.Frames(20);  // a third of a second: still playing when the next one comes
    }
    // Lines are played as the source's own clip, so a new one takes the place of the old;
    // one-shots would overlap.
    EXPECT_EQ(voice->oneShotsPlaying(), 0) << "replaced, never layered";
    woman->SuccesBuy();
    EXPECT_EQ(voice->clip, "Thanks");
}

TEST(TvWoman, AnEmptyListOrAMissingSourceStaysSilent) {
    CoinStage stage;
    json level = Level();
    // Component 1 of Woman is TvWoman; component 0 is the AudioSource it speaks through.
    level["objects"][5]["components"][1]["FailedClips"] = json::array();
    stage.Load("Level", level);
    stage.Frames(1);
    auto* woman = stage.Get<TvWoman>("Woman");
    woman->FailBuy();
    EXPECT_FALSE(stage.Get<hf::AudioSource>("Woman")->isPlaying());
    EXPECT_TRUE(stage.Reported().empty()) << "an empty list is a silent vendor, not a gap";

    // Cleared on the live component after loading, so the report has to come from the call itself.
    // Two calls follow to check that it is made once.
    woman->audioSource = nullptr;
    woman->SuccesBuy();
    woman->SuccesBuy();
    EXPECT_EQ(stage.Reported(), Lines{"TvWoman on \"Woman\" has no audioSource: the vendor's "
                                      "lines are not heard"});
}

}  // namespace
