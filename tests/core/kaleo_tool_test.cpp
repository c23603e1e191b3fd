/*
 * Checks the player's saved progress and the formulas around it: coins, upgrade levels, skins,
 * free colour changes, chests and the two selection toggles. KaleoTool's state lives mostly in
 * Prefs, so tests set keys directly to reach a starting state and call prefs.Reopen() to prove
 * that a value was really saved. The fixture listens for the coin and people events, which lets
 * tests check that a change is announced as well as stored.
 */
#include "core/kaleo_tool.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "core/event_manager.h"
#include "core/version.h"
#include "platform/random/random.h"
#include "platform/storage/prefs.h"
#include "tests/support/core_test.h"

namespace crowdrun {
namespace {

class EventCounter : public IClientEventListener {
public:
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override {
        ++counts[type];
        // Both events are sent without a value; listeners have to read the new state themselves.
        EXPECT_TRUE(param.empty());
    }
    std::map<ClientEventType, int> counts;
};

class KaleoToolTest : public CoreTest {
protected:
    void SetUp() override {
        for (auto t : {ClientEventType::RefeshCoin, ClientEventType::AddPeople})
            EventManager::Instance().RegisterClientEventListener(t, &events);
    }

    EventCounter events;
};

TEST_F(KaleoToolTest, FreshInstallDefaults) {
    EXPECT_EQ(KaleoTool::GetCoin(), 0);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
    EXPECT_EQ(KaleoTool::GetCoinLv(), 1);
    EXPECT_EQ(KaleoTool::GetCurrentSkinIndex(), 0);
    EXPECT_EQ(KaleoTool::GetCurrentLevel(), 1);
    EXPECT_EQ(KaleoTool::GetCurrentLv(), 1);
    EXPECT_EQ(Prefs::GetInt("lvlCount", 0), 0);
    EXPECT_TRUE(KaleoTool::CanFreeChangeColor());
}

// The balance stays between 0 and INT_MAX: 300 - 500 would be -200 and gives 0, while INT_MAX - 10
// + 100 does not fit an int and gives INT_MAX.
TEST_F(KaleoToolTest, AddCoinClampsSaturatesSavesAndAlwaysRefreshes) {
    struct Case {
        int balance;
        int count;
        int expected;
    };
    const std::vector<Case> cases = {
        {300, -500, 0},
        {300, 200, 500},
        {0, 0, 0},
        {300, -300, 0},
        {INT_MAX - 10, 100, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {100, INT_MIN, 0},
        {0, INT_MIN, 0},
    };
    int refreshes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " + " << c.count);
        // Writing the key directly sends no event, so the refresh counted below comes from AddCoin
        // alone.
        Prefs::SetInt("GameCoin", c.balance);
        KaleoTool::AddCoin(c.count);
        EXPECT_EQ(KaleoTool::GetCoin(), c.expected);
        // One refresh per call, even when the balance does not change, as with 0 + 0.
        EXPECT_EQ(events.counts[ClientEventType::RefeshCoin], ++refreshes);
        prefs.Reopen();  // saved at once: a restart reads the same balance
        EXPECT_EQ(KaleoTool::GetCoin(), c.expected);
    }
}

TEST_F(KaleoToolTest, UpgradesRaiseTheirLevelAndOnlyCharacterAddsPeople) {
    KaleoTool::CharacterUpGrade();
    KaleoTool::CharacterUpGrade();
    KaleoTool::CoinUpGrade();
    prefs.Reopen();
    // Levels start at 1, so two character upgrades give 3 and one coin upgrade gives 2.
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 3);
    EXPECT_EQ(KaleoTool::GetCoinLv(), 2);
    EXPECT_EQ(events.counts[ClientEventType::AddPeople], 2);
    EXPECT_EQ(KaleoTool::GetCoin(), 0) << "upgrades do not take coins themselves";

    // The character level stops at the largest starting crowd; the coin level saturates.
    Prefs::SetInt("CharacterLv", KaleoTool::kMaxCharacterLv - 1);
    Prefs::SetInt("CoinLv", INT_MAX);
    // Takes the character level from one below the maximum to the maximum and sends the third
    // AddPeople; the next call is refused and sends none.
    KaleoTool::CharacterUpGrade();
    EXPECT_FALSE(KaleoTool::CanCharacterUpGrade());
    KaleoTool::CharacterUpGrade();
    KaleoTool::CoinUpGrade();
    EXPECT_EQ(KaleoTool::GetCharacterLv(), KaleoTool::kMaxCharacterLv);
    EXPECT_EQ(events.counts[ClientEventType::AddPeople], 3) << "no runner for an upgrade refused";
    EXPECT_EQ(KaleoTool::GetCoinLv(), INT_MAX);
}

// The cost is 100 per level and the add count is the level minus 1, both held within the int
// range. The coin bonus equals the level except at level 1, where it is 0: levels 1, 2 and 3 give
// 0, 2 and 3.
TEST(KaleoToolFormulaTest, CostsAndCountsByLevel) {
    struct Case {
        int level;
        int upgradeCost;  // both upgrades cost the same
        int addCount;
        int coinBonus;
    };
    for (const Case& c : std::vector<Case>{
             {1, 100, 0, 0},
             {2, 200, 1, 2},
             {3, 300, 2, 3},
             {7, 700, 6, 7},
             {0, 0, -1, 0},
             {INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX},
             {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
         }) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(KaleoTool::GetCharacterUpGradeCostByLevel(c.level), c.upgradeCost);
        EXPECT_EQ(KaleoTool::GetCoinUpGradeByLv(c.level), c.upgradeCost);
        EXPECT_EQ(KaleoTool::GetCharacterAddCountByLevel(c.level), c.addCount);
        EXPECT_EQ(KaleoTool::GetCoinCountByLv(c.level), c.coinBonus);
    }
}

TEST_F(KaleoToolTest, RandomSkinAvoidsTheCurrentOneAndIsUniform) {
    // A fixed seed makes the draws repeatable, so the tolerance below cannot fail by chance from
    // run to run.
    Random::Seed(1234);
    constexpr int kDraws = 6000;
    struct Case {
        int stored;
        std::vector<int> expected;
        // What GetCurrentSkinIndex() returns for the stored value.
        int reads;
    };
    for (const Case& c : std::vector<Case>{
             {3, {0, 1, 2, 4, 5, 6}, 3},
             {0, {1, 2, 3, 4, 5, 6}, 0},
             {6, {0, 1, 2, 3, 4, 5}, 6},
             {9, {1, 2, 3, 4, 5, 6}, 0},  // out of range: read as skin 0, the one shown
         }) {
        SCOPED_TRACE(c.stored);
        KaleoTool::SetCurrentSkinIndex(c.stored);
        std::map<int, int> seen;
        for (int i = 0; i < kDraws; ++i) ++seen[KaleoTool::GetRandomIndex()];
        // Checked before the loop below, whose seen[index] would add missing keys. Together they
        // show that only the expected skins were drawn.
        ASSERT_EQ(seen.size(), c.expected.size());
        // 6000 draws over 6 skins give a share of 1000, so each count must lie between 800 and
        // 1200.
        const double share = double(kDraws) / double(c.expected.size());
        for (int index : c.expected) {
            EXPECT_GT(seen[index], share * 0.8) << index;
            EXPECT_LT(seen[index], share * 1.2) << index;
        }
        EXPECT_EQ(KaleoTool::GetCurrentSkinIndex(), c.reads) << "the draw is not stored";
        EXPECT_EQ(KaleoTool::skinsIndexList, c.expected) << "scratch list of the last draw";
    }
}

// Both limits are tested before the count goes up: counts 0, 1 and 2 still allow the action, 3 and
// 4 do not.
TEST_F(KaleoToolTest, FreeColourChangesAndChestsAreThreeEach) {
    for (int count = 0; count <= 4; ++count) {
        SCOPED_TRACE(count);
        EXPECT_EQ(KaleoTool::CanFreeChangeColor(), count < 3);
        // Assigned, not called: despite its name this holds the number of chests opened.
        KaleoTool::GetChestCount = count;
        EXPECT_EQ(KaleoTool::CanOpenChest(), count < 3);
        KaleoTool::SetChangeColorCount();
    }
    prefs.Reopen();
    // The loop ran five times, and the counter goes on past the limit of three.
    EXPECT_EQ(Prefs::GetInt("ChangeColorCount"), 5);
}

TEST_F(KaleoToolTest, SkinIndexIsStored) {
    KaleoTool::SetCurrentSkinIndex(5);
    prefs.Reopen();
    EXPECT_EQ(KaleoTool::GetCurrentSkinIndex(), 5);
}

#ifdef CROWDRUN_CHANNEL_XiaoMi
// The first six calls return false and count up; from the seventh on the answer is true and the
// stored count stays at 6. The sign toggle does the same after a single call.
TEST_F(KaleoToolTest, XiaoMiTogglesCountUpAndTurnTrue) {
    for (int i = 1; i <= 6; ++i) {
        EXPECT_FALSE(KaleoTool::SetTryBuffSelected()) << i;
        EXPECT_EQ(Prefs::GetInt("SetTryBuffSelected"), i);
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(KaleoTool::SetTryBuffSelected());
    prefs.Reopen();
    EXPECT_EQ(Prefs::GetInt("SetTryBuffSelected"), 6);

    EXPECT_FALSE(KaleoTool::SetSignSelected());
    EXPECT_TRUE(KaleoTool::SetSignSelected());
    EXPECT_TRUE(KaleoTool::SetSignSelected());
    prefs.Reopen();
    EXPECT_EQ(Prefs::GetInt("SetSignSelected"), 1);
}
#endif

// With the first argument false the answer is simply the second one, however often it is asked,
// and no key is created.
TEST_F(KaleoToolTest, TogglesOffXiaoMiReportThe233FlagAndWriteNothing) {
    for (bool is233 : {false, true}) {
        SCOPED_TRACE(is233);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(KaleoTool::SetSignSelectedFor(false, is233), is233);
            EXPECT_EQ(KaleoTool::SetTryBuffSelectedFor(false, is233), is233);
        }
        EXPECT_FALSE(Prefs::HasKey("SetSignSelected"));
        EXPECT_FALSE(Prefs::HasKey("SetTryBuffSelected"));
    }
}

// From a stored 5 one more call returns false and stores 6; the call after it returns true and
// leaves 6 in place.
TEST_F(KaleoToolTest, TryBuffToggleStartsFromAStoredCount) {
    Prefs::SetInt("SetTryBuffSelected", 5);
    EXPECT_FALSE(KaleoTool::SetTryBuffSelectedFor(true, false));
    EXPECT_TRUE(KaleoTool::SetTryBuffSelectedFor(true, false));
    EXPECT_EQ(Prefs::GetInt("SetTryBuffSelected"), 6);
}

}  // namespace
}  // namespace crowdrun
