/*
 * Tests the coin counter and the rewards that depend on time, coins or a watched video. The
 * counter keeps its balance under the key "Coin", apart from the game coins, and listens on the
 * static hooks CoinManager::Increment and Decrement while it is enabled. Locks and parcels record
 * that they were opened under a key of their own, so prefs.Reopen() followed by a newly built
 * object stands for a restart. Waits are checked just before and just after their end, and the
 * fixture grants videos at once, so those rewards are complete when the call returns.
 */
#include <gtest/gtest.h>

#include "core/kaleo_tool.h"
#include "meta/coin_manager.h"
#include "meta/timed_rewards.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/prefs.h"
#include "tests/meta/meta_fixture.h"

namespace crowdrun {
namespace {

class CoinCounterTest : public MetaFixture {
protected:
    CoinManager* Counter() {
        ConstructionScope scope(engine);
        GameObject* canvas = MakeCanvas();
        auto* counter = canvas->AddComponent<CoinManager>();
        counter->TxtNumOfCoin = MakeText("Coins", canvas);
        return counter;
    }
    size_t SoftPulses() const {
        size_t n = 0;
        // Other presets are left out, so a different haptic effect would not count as a coin
        // pulse.
        for (auto& c : haptics.Calls()) n += c.preset == HapticPreset::SoftImpact ? 1 : 0;
        return n;
    }
};

TEST_F(CoinCounterTest, HooksChangeShowAndStoreTheBalance) {
    CoinManager* counter = Counter();
    engine.RunFrame(kFrame);
    EXPECT_EQ(TextOf(counter->TxtNumOfCoin), "0");
    // The hooks are static and carry no counter. The one that is enabled in the scene picks the
    // change up.
    CoinManager::Increment(500);
    EXPECT_EQ(TextOf(counter->TxtNumOfCoin), "500");
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 500);
    EXPECT_EQ(SoftPulses(), 1u);
    EXPECT_EQ(CoinManager::crruntAmount(), 500);
    CoinManager::Decrement(500);
    EXPECT_EQ(TextOf(counter->TxtNumOfCoin), "0");
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 0);
    EXPECT_EQ(SoftPulses(), 1u) << "spending gives no pulse";
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin, 0), 0) << "apart from the game coins";
    prefs.Reopen();
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("Coin", -1), 0) << "saved, not only kept in memory";
}

TEST_F(CoinCounterTest, DisabledOrDestroyedCounterLeavesTheBalanceAlone) {
    Prefs::SetInt("Coin", 70);
    CoinManager* counter = Counter();
    engine.RunFrame(kFrame);
    counter->SetEnabled(false);
    // Disabling has to take the counter off the hooks. If it stayed on, enabling would add it a
    // second time and 70 + 5 would come out as 80.
    counter->SetEnabled(true);
    CoinManager::Increment(5);
    EXPECT_EQ(counter->CrruntAmountOfCoin, 75) << "enabled twice, still counted once";
    counter->gameObject().SetActive(false);
    // The hooks outlive the scene's objects, so a subscription left behind would later call into a
    // destroyed counter.
    EXPECT_TRUE(CoinManager::Increment.empty());
    engine.Destroy(&counter->gameObject());
    engine.RunFrame(kFrame);
    EXPECT_EQ(Prefs::GetInt("Coin", 0), 75);
}

TEST_F(CoinCounterTest, ChangeBeforeTheFirstFrameIsNotOverwrittenByTheStoredBalance) {
    Prefs::SetInt("Coin", 30);
    CoinManager* counter = Counter();
    // The counter is already on the hooks but has not had its first frame. Loading the stored 30
    // during that frame would wipe out this change, so the balance has to be read before it: 30 +
    // 10 = 40.
    CoinManager::Increment(10);
    engine.RunFrame(kFrame);
    EXPECT_EQ(counter->CrruntAmountOfCoin, 40);
    EXPECT_EQ(TextOf(counter->TxtNumOfCoin), "40");
}

TEST_F(CoinCounterTest, FlyEffectSpawnsACoinThatFliesAndVanishes) {
    CoinManager* counter = Counter();
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({4, 8, -3});
    GameObject* templ = GameObject::Create("CoinTemplate");
    counter->endPosCoin = target;
    counter->CoinObj = templ;
    engine.RunFrame(kFrame);
    size_t before = engine.ObjectCount();
    counter->coinIncrementEffect();
    ASSERT_EQ(engine.ObjectCount(), before + 1);
    GameObject* coin = nullptr;
    engine.ForEachObject(
        [&](GameObject& o) {
            if (o.name() == "CoinTemplate(Clone)") coin = &o;
        },
        true);
    ASSERT_NE(coin, nullptr);
    Vec3 p = coin->transform().position();
    // The start point is random within a box, -3 to 2 across and -2 to 2 in height, while the
    // depth is taken from the target so that the coin flies in its plane.
    EXPECT_GE(p.x, -3);
    EXPECT_LE(p.x, 2);
    EXPECT_GE(p.y, -2);
    EXPECT_LE(p.y, 2);
    EXPECT_EQ(p.z, -3);
    EXPECT_EQ(coin->GetComponent<AudioSource>(), nullptr) << "no sounds given, none played";
    // The reference turns false once its object is destroyed, which a raw pointer cannot show.
    Ref<GameObject> alive(coin);
    // The flight ends between 0.45 s and 0.55 s: the coin is then within half a unit of the target
    // and has not been removed yet.
    engine.Advance(0.45f, kFrame);
    ASSERT_TRUE(alive);
    EXPECT_NEAR(alive->transform().position().x, 4, 0.5f);
    engine.Advance(0.1f, kFrame);
    EXPECT_FALSE(alive);
}

class TimedRewardsTest : public MetaFixture {
protected:
    explicit TimedRewardsTest(bool grant = true) : MetaFixture(grant) {}

    // An item with its lock over it, as the bonus panel holds them.
    template <class Lock>
    Lock* Locked(const std::string& key, GameObject** itemOut = nullptr) {
        // Builds item, lock, badge and price text as a chain of children. The lock finds the
        // item's picture and the price text through that chain, so the nesting matters.
        ConstructionScope scope(engine);
        GameObject* canvas = MakeCanvas();
        GameObject* item = UiObject("Item", canvas);
        item->AddComponent<Image>()->SetSprite(std::string("items/hat"));
        GameObject* lockObj = UiObject("Lock", item);
        lockObj->AddComponent<Image>();
        GameObject* badge = UiObject("Badge", lockObj);
        MakeText("Price", badge);
        auto* lock = lockObj->AddComponent<Lock>();
        // Compiled in just for lock types that have a UniqueId field. Others ignore the key.
        if constexpr (requires { lock->UniqueId; }) lock->UniqueId = key;
        if (itemOut) *itemOut = item;
        return lock;
    }
    CoinManager* Counter() {
        // This counter has no text field, so the balance has to change without one as well.
        auto* c = GameObject::Create("Counter")->AddComponent<CoinManager>();
        return c;
    }
};

TEST_F(TimedRewardsTest, TimeLockCountsDownOnceThenStaysOpen) {
    auto* lock = Locked<TimeBaseLockSystem>("lock.hat");
    // Set after the lock has come to life, which works because the seconds are first shown during
    // the first frame.
    lock->TimeInSec = 3;
    lock->TimeText = MakeText("Time", &lock->gameObject());
    engine.RunFrame(kFrame);
    EXPECT_EQ(lock->GetComponent<Image>()->spriteName(), "items/hat")
        << "looks like the item it covers";
    EXPECT_EQ(TextOf(lock->TimeText), "3");
    lock->StartTimer();
    std::vector<std::string> shown{TextOf(lock->TimeText)};
    for (int s = 0; s < 2; ++s) {
        // Each round lasts 1.02 s in two parts. The small excess makes sure that the whole second
        // has passed despite rounding in the frame steps.
        engine.Advance(0.5f, kFrame);
        // If this call began a second countdown, two seconds would be taken off per round and the
        // text would skip a number.
        lock->StartTimer();  // later calls do not speed it up
        engine.Advance(0.52f, kFrame);
        shown.push_back(TextOf(lock->TimeText));
    }
    EXPECT_EQ((std::vector<std::string>{"3", "2", "1"}), shown);
    EXPECT_TRUE(lock->gameObject().activeSelf());
    engine.Advance(1.02f, kFrame);
    EXPECT_FALSE(lock->gameObject().activeSelf());
    EXPECT_EQ(Prefs::GetString("lock.hat"), "ok");

    prefs.Reopen();  // a restart
    auto* again = Locked<TimeBaseLockSystem>("lock.hat");
    again->TimeInSec = 3;
    // The stored "ok" hides the new lock in its first frame, although its own timer is set to 3
    // again.
    engine.RunFrame(kFrame);
    EXPECT_FALSE(again->gameObject().activeSelf());
}

TEST_F(TimedRewardsTest, TimeLockAtZeroOpensAtOnce) {
    auto* lock = Locked<TimeBaseLockSystem>("lock.zero");
    engine.RunFrame(kFrame);
    // With nothing to count, the lock opens and stores its mark inside this call, without waiting
    // for a frame.
    lock->StartTimer();
    EXPECT_FALSE(lock->gameObject().activeSelf());
    EXPECT_EQ(Prefs::GetString("lock.zero"), "ok");
}

TEST_F(TimedRewardsTest, CoinLockOpensOnlyForTheFullPrice) {
    struct Case {
        int balance;
        bool opens;
        int left;
    };
    // One coin short, the exact price, and more than the price: 450 - 300 leaves 150. A refused
    // purchase leaves the balance as it was.
    for (Case c : {Case{299, false, 299}, Case{300, true, 0}, Case{450, true, 150}}) {
        SCOPED_TRACE(c.balance);
        // Also removes the "ok" mark of the previous case, which would hide the next lock before
        // it could be bought.
        Prefs::DeleteAll();
        Prefs::SetInt("Coin", c.balance);
        CoinManager* counter = Counter();
        auto* lock = Locked<coinLoackSys>("lock.coin");
        lock->ItemPrice = 300;
        engine.RunFrame(kFrame);
        EXPECT_EQ(
            lock->transform().GetChild(0)->GetChild(0)->gameObject().GetComponent<Text>()->text(),
            "300");
        // The sound warning looked for below has to come from this purchase and not from an
        // earlier case.
        log.Clear();
        lock->purchesItem();
        EXPECT_EQ(lock->gameObject().activeSelf(), !c.opens);
        EXPECT_EQ(CoinManager::crruntAmount(), c.left);
        EXPECT_EQ(Prefs::GetString("lock.coin"), c.opens ? "ok" : "");
        // No SoundManager exists in this scene, so the warning stands in for the purchase sound:
        // it appears when the lock opens and stays away when the price is not met.
        EXPECT_EQ(log.Contains(LogLevel::Warning,
                               "Attempt to play a sound with no SoundManager in the scene "),
                  c.opens);
        // Leaves one counter at a time on the hooks, and none for the orphan lock after the loop.
        engine.Destroy(&counter->gameObject());
        engine.RunFrame(kFrame);
    }
    auto* orphan = Locked<coinLoackSys>("lock.orphan");
    engine.RunFrame(kFrame);
    orphan->purchesItem();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no CoinManager"));
    EXPECT_TRUE(orphan->gameObject().activeSelf());
}

TEST_F(TimedRewardsTest, ParcelPaysFiveHundredOnceAndStaysTakenAfterARestart) {
    CoinManager* counter = Counter();
    GameObject* parcel = UiObject("Parcel", MakeCanvas());
    UiObject("Glow", parcel);
    GameObject* closed = UiObject("Closed", parcel);
    GameObject* opened = UiObject("Opened", parcel);
    opened->SetActive(false);
    // The reward is given no reference to the closed and opened pictures, so it has to find them
    // among the parcel's children itself.
    auto* reward = parcel->AddComponent<oneTimeFreeReward>();
    reward->uniqueID = "parcel.daily";
    engine.RunFrame(kFrame);
    reward->clickOnParcel();
    // The second click comes while the parcel is still on screen. Paid twice, the balance would be
    // 1000.
    reward->clickOnParcel();
    EXPECT_EQ(counter->CrruntAmountOfCoin, 500);
    EXPECT_TRUE(opened->activeSelf());
    EXPECT_FALSE(closed->activeSelf());
    Ref<GameObject> alive(parcel);
    // 1.45 s and then 1.55 s bracket the time the opened parcel stays before it is removed.
    engine.Advance(1.45f, kFrame);
    EXPECT_TRUE(alive);
    engine.Advance(0.1f, kFrame);
    EXPECT_FALSE(alive);

    prefs.Reopen();
    GameObject* next = UiObject("Parcel", MakeCanvas());
    next->AddComponent<oneTimeFreeReward>()->uniqueID = "parcel.daily";
    // The first frame finds the stored mark under the same uniqueID and hides the new parcel.
    engine.RunFrame(kFrame);
    EXPECT_FALSE(next->activeSelf());
}

TEST_F(TimedRewardsTest, ParcelWithoutACounterStaysClosed) {
    GameObject* parcel = UiObject("Parcel", MakeCanvas());
    auto* reward = parcel->AddComponent<oneTimeFreeReward>();
    reward->uniqueID = "parcel.lost";
    engine.RunFrame(kFrame);
    // The payment has to be possible before the mark is stored. In the other order the player
    // would lose the parcel for nothing.
    reward->clickOnParcel();
    EXPECT_EQ(Prefs::GetString("parcel.lost"), "") << "not marked taken when nothing was paid";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no CoinManager"));
}

TEST_F(TimedRewardsTest, GameButtonsReportTheFirstNameThatMatches) {
    struct Case {
        const char* name;
        const char* event;
    };
    // Names are matched by a part of the text, so "Menu/StartGame_Bt (1)" still counts, while
    // "StartGame" lacks the ending and gives an empty event. When two parts fit, the order of the
    // checks decides and not the position in the name: HomeReturn_Bt wins although it stands
    // second.
    for (Case c :
         {Case{"Menu/StartGame_Bt (1)", "MainUI_Start_Click"}, Case{"HomeReturn_Bt", "MainUI_show"},
          Case{"StartGame_Bt_HomeReturn_Bt", "MainUI_show"},
          Case{"SelectLv_Bt", "MainUI_GameSel_Click"}, Case{"TiShi_Bt", "promote_Vclick"},
          Case{"GetAnswerTip_Bt", "video_promote_Vclick"}, Case{"StartGame", ""}}) {
        EXPECT_EQ(GameButtons::EventForName(c.name), c.event) << c.name;
    }
    Button* button = MakeButton("StartGame_Bt", MakeCanvas());
    button->gameObject().AddComponent<GameButtons>();
    engine.RunFrame(kFrame);
    ASSERT_TRUE(button->Click());
    EXPECT_TRUE(log.Contains("打点事件名：MainUI_Start_Click"));
}

TEST_F(TimedRewardsTest, CrowdRewardButtonPaysTheCrowdAgainAfterAWatchedVideo) {
    InstallCodeLevels(6);
    Prefs::SetInt(KaleoTool::kLvlCount, 2);
    // The level built in code supplies the crowd controller and its single runner, which the
    // reward is computed from: 10 + 1 = 11.
    EnterScene(2);
    Prefs::SetInt(KaleoTool::kGameCoin, 10);
    GameObject* button = &MakeButton("GetAnswerTip_Bt", MakeCanvas())->gameObject();
    auto* gate = button->AddComponent<getRewardButton>();
    engine.RunFrame(kFrame);
    // The method is called by its name, as a button set up in a scene would do it. The result is
    // false when no component takes the message.
    ASSERT_TRUE(button->SendMessage("ShowRewardedVideo"));
    EXPECT_EQ(KaleoTool::GetCoin(), 11) << "a crowd of one runner";
    EXPECT_FALSE(gate->gameObject().activeSelf());
    engine.RunFrame(kFrame);
    EXPECT_EQ(ActiveIndex(), 3);
}

TEST_F(TimedRewardsTest, VideoGatesHideWithoutNetwork) {
    // Set before the gates are built, because they look at the network by their first frame.
    Network::OverrideReachability(NetworkReachability::NotReachable);
    GameObject* canvas = MakeCanvas();
    GameObject* crowdGate = UiObject("Gate", canvas);
    crowdGate->AddComponent<getRewardButton>();
    GameObject* next = UiObject("Next", canvas);
    next->SetActive(false);
    auto* single = UiObject("Single", canvas)->AddComponent<RewardedVideoAdsSingle>();
    single->NextButton = next;
    single->isShowRewardTimer = true;
    // A timer of two seconds is running here, so a Next button that is visible after one frame
    // shows that being offline skips the wait.
    single->filltimer = 2;
    engine.RunFrame(kFrame);
    EXPECT_FALSE(crowdGate->activeSelf());
    EXPECT_TRUE(next->activeSelf()) << "offline, the way on is open at once";
}

TEST_F(TimedRewardsTest, SingleVideoGateFillsItsTimerAndCompletesInBothModes) {
    GameObject* canvas = MakeCanvas();
    GameObject* next = UiObject("Next", canvas);
    auto* bar = UiObject("Bar", canvas)->AddComponent<Image>();
    auto* timed = UiObject("Timed", canvas)->AddComponent<RewardedVideoAdsSingle>();
    timed->rewardUniqID = "video.skip";
    timed->NextButton = next;
    timed->fillBar = bar;
    timed->isShowRewardTimer = true;
    timed->filltimer = 1;
    auto* counter = Counter();
    // The second mode: instead of opening a Next button, the gate sends the message methodName to
    // MessageReceiver once the video is watched.
    auto* gift = UiObject("Gift", canvas)->AddComponent<RewardedVideoAdsSingle>();
    gift->isRewradSomeGift = true;
    gift->MessageReceiver = &counter->gameObject();
    gift->methodName = "UpdateScore";
    engine.RunFrame(kFrame);
    EXPECT_FALSE(next->activeSelf());
    // Halfway through a timer of one second the bar is half full. The tolerance of 0.05 covers
    // about three frames.
    engine.Advance(0.5f, kFrame);
    EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.05f);
    engine.Advance(0.6f, kFrame);
    EXPECT_TRUE(next->activeSelf());

    // The SDK grants the video inside this call, so the mark is stored and the gate hidden without
    // another frame.
    timed->ShowRewardeVideo();
    EXPECT_EQ(Prefs::GetString("video.skip"), "Watched");
    EXPECT_FALSE(timed->gameObject().activeSelf());
    gift->ShowRewardeVideo();
    EXPECT_FALSE(gift->gameObject().activeSelf());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "UpdateScore")) << "the message reached the counter";
}

TEST_F(TimedRewardsTest, SparkleChainsLeaveAFewShortLivedCopies) {
    GameObject* templ = GameObject::Create("Sparkle");
    templ->transform().SetPosition({0, 0, 2});
    auto* shine = GameObject::Create("Shine")->AddComponent<ShineUISCript>();
    shine->shine = templ;
    auto copies = [&] {
        int n = 0;
        engine.ForEachObject([&](GameObject& o) { n += o.name() == "Sparkle(Clone)" ? 1 : 0; },
                             true);
        return n;
    };
    engine.RunFrame(kFrame);
    EXPECT_EQ(copies(), 1);
    engine.Advance(2, kFrame);
    // A copy is made every 0.2 s and lives for 1 s, so the number settles at 1 / 0.2 = 5 however
    // long the chain runs.
    EXPECT_EQ(copies(), 5) << "one every 0.2 s, each living 1 s";
    // Starts another chain beside the first one, which gives 5 + 5 = 10 copies.
    shine->shineCreator();
    engine.Advance(2, kFrame);
    EXPECT_EQ(copies(), 10);
    shine->SetEnabled(false);
    // Longer than the life of one copy, so the last ones are gone if disabling has stopped both
    // chains.
    engine.Advance(1.1f, kFrame);
    EXPECT_EQ(copies(), 0);
}

}  // namespace
}  // namespace crowdrun
