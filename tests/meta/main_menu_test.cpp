/*
 * Drives the main menu through the event bus and its buttons, and checks the faces, texts, stored
 * levels and coins that result. Each test builds the menu, which hides itself on creation, and
 * then dispatches OpenGameUI to show it with values read from the store. Clicks either pay with
 * coins or ask for a rewarded video, depending on which face of a pair is shown. The base fixture
 * has videos granted inside the click; the derived one leaves them pending, so that refusals,
 * replaced callbacks and a destroyed menu can be tried.
 */
#include <gtest/gtest.h>

#include "core/kaleo_tool.h"
#include "meta/ui_canvas_game_ui.h"
#include "platform/storage/prefs.h"
#include "tests/meta/meta_fixture.h"

namespace crowdrun {
namespace {

class MainMenuTest : public MetaFixture {
protected:
    explicit MainMenuTest(bool grant = true) : MetaFixture(grant) {}

    // The menu as a scene would hold it: every field set before the panel comes to life.
    UiCanvas_GameUI* Build() {
        // Button listeners are added at creation, so the buttons have to be assigned before this
        // scope ends.
        ConstructionScope scope(engine);
        GameObject* root = MakeCanvas("UiCanvas_GameUI");
        // A start value other than 1 lets the first test see that creation itself makes the group
        // opaque.
        root->AddComponent<CanvasGroup>()->SetAlpha(0.3f);
        auto* ui = root->AddComponent<UiCanvas_GameUI>();
        ui->BtnStartGame = MakeButton("StartGame_Bt", root);
        auto face = [&](const char* name, Ref<GameObject>& field) { field = UiObject(name, root); };
        ui->BtnCharacterUpgrade = MakeButton("Character", root);
        ui->BtnCoinUpgrade = MakeButton("Coin", root);
        ui->BtnColorChange = MakeButton("Color", root);
        ui->TxtCharacterLv = MakeText("CharacterLv", root);
        ui->TxtCharacterCoinCost = MakeText("CharacterCost", root);
        ui->TxtCharacterCount = MakeText("CharacterCount", root);
        ui->TxtCoinLv = MakeText("CoinLv", root);
        ui->TxtCoinUpgradeCost = MakeText("CoinCost", root);
        ui->TxtCoinCount = MakeText("CoinCount", root);
        face("CoinCharacter_Normal", ui->CoinCharacter_Normal);
        face("AD_Character", ui->AD_Character);
        face("Coin_Normal", ui->Coin_Normal);
        face("AD_Coin", ui->AD_Coin);
        face("Color_Normal", ui->Color_Normal);
        face("AD_Color", ui->AD_Color);
        menu = ui;
        return ui;
    }
    // Goes through the bus and not through a method of the menu, which shows that the hidden menu
    // still listens.
    void Open() { EventManager::Instance().DispatchClientEvent(ClientEventType::OpenGameUI, {}); }
    bool Shown(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
    // "normal" or "video" for each face pair.
    std::string Faces() const {
        auto pick = [&](const Ref<GameObject>& normal,
                        const Ref<GameObject>& video) -> std::string {
            // Two equal states get a text of their own, so a pair with both faces up, or neither,
            // cannot pass for a valid one.
            if (Shown(normal) == Shown(video)) return "both-or-none";
            return Shown(normal) ? "normal" : "video";
        };
        return pick(menu->CoinCharacter_Normal, menu->AD_Character) + "/" +
               pick(menu->Coin_Normal, menu->AD_Coin) + "/" +
               pick(menu->Color_Normal, menu->AD_Color);
    }
    // A failed ASSERT leaves just this helper. The test marks the failure and runs on with its
    // next line.
    void Click(const Ref<Button>& b) { ASSERT_TRUE(b && b->Click()); }

    UiCanvas_GameUI* menu = nullptr;
    EventLog events{
        {ClientEventType::StartGame, ClientEventType::AddPeople, ClientEventType::ChangeSkin}};
};

TEST_F(MainMenuTest, StartsHiddenAndKeptThenOpenShowsFreshFaces) {
    Build();
    GameObject& root = menu->gameObject();
    EXPECT_FALSE(root.activeSelf());
    EXPECT_EQ(root.scene(), &engine.persistentScene());
    EXPECT_FLOAT_EQ(root.GetComponent<CanvasGroup>()->alpha(), 1);

    Open();
    ASSERT_TRUE(root.activeSelf());
    // A fresh install: both upgrades cost 100 and the player has 0 coins.
    EXPECT_EQ(Faces(), "video/video/normal");
    EXPECT_EQ(TextOf(menu->TxtCharacterLv), "1");
    EXPECT_EQ(TextOf(menu->TxtCharacterCount), "1");
    EXPECT_EQ(TextOf(menu->TxtCoinLv), "1");
    EXPECT_EQ(TextOf(menu->TxtCoinCount), "0");
    EXPECT_EQ(TextOf(menu->TxtCharacterCoinCost), "") << "a video face leaves the cost text alone";
}

TEST_F(MainMenuTest, StartButtonStartsTheRunAndHides) {
    Build();
    Open();
    Click(menu->BtnStartGame);
    EXPECT_EQ(events.Count(ClientEventType::StartGame), 1);
    EXPECT_FALSE(menu->gameObject().activeSelf());
    Open();
    EventManager::Instance().DispatchClientEvent(ClientEventType::HidenGameUI, {});
    EXPECT_FALSE(menu->gameObject().activeSelf());
    // This is the third opening. If each opening added a click listener, the click below would
    // start the run three times and the count would be 4, not 2.
    Open();
    Click(menu->BtnStartGame);
    EXPECT_EQ(events.Count(ClientEventType::StartGame), 2)
        << "listeners are added once, at creation";
}

TEST_F(MainMenuTest, AffordableUpgradesPayAndRefreshBothFaces) {
    struct Case {
        const char* name;
        int coins;
        bool character;  // else the coin upgrade
        std::string facesBefore;
        int coinsAfter;
        std::string facesAfter;
    };
    // An upgrade costs 100 times its current level. With 250 coins the character upgrade leaves
    // 150: its next price is 200, so it turns to the video face, while the coin upgrade still
    // costs 100 and stays normal. With 99 coins both are out of reach, and the level rises through
    // the video without a payment.
    for (Case c : {Case{"exactly 100 buys the character upgrade", 100, true, "normal/normal/normal",
                        0, "video/video/normal"},
                   Case{"exactly 100 buys the coin upgrade", 100, false, "normal/normal/normal", 0,
                        "video/video/normal"},
                   Case{"250 buys one and keeps the other affordable", 250, true,
                        "normal/normal/normal", 150, "video/normal/normal"},
                   Case{"99 asks for a video (granted at once here) and pays nothing", 99, true,
                        "video/video/normal", 99, "video/video/normal"}}) {
        SCOPED_TRACE(c.name);
        // Puts both levels back to 1 along with the coins. Otherwise the character upgrade bought
        // in the first case would cost 200 in the second, and its face would be the video one.
        Prefs::DeleteAll();
        Prefs::SetInt(KaleoTool::kGameCoin, c.coins);
        if (!menu) Build();
        NimboSDKInterface::Instance().OnRewardVideo = nullptr;
        Open();
        EXPECT_EQ(Faces(), c.facesBefore);
        // The cost text is written on the normal face alone, so with a video face it may still
        // hold an earlier price.
        if (c.facesBefore.starts_with("normal")) {
            EXPECT_EQ(TextOf(menu->TxtCharacterCoinCost), "100");
        }
        // The event log runs on across the cases, so the difference is compared and not the total.
        int peopleBefore = events.Count(ClientEventType::AddPeople);
        Click(c.character ? menu->BtnCharacterUpgrade : menu->BtnCoinUpgrade);
        EXPECT_EQ(KaleoTool::GetCoin(), c.coinsAfter);
        EXPECT_EQ(c.character ? KaleoTool::GetCharacterLv() : KaleoTool::GetCoinLv(), 2);
        EXPECT_EQ(events.Count(ClientEventType::AddPeople) - peopleBefore, c.character ? 1 : 0);
        EXPECT_EQ(Faces(), c.facesAfter);
        menu->OnClickClose();
    }
}

TEST_F(MainMenuTest, ShownLevelsCostsAndBonusFollowTheStore) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    Prefs::SetInt(KaleoTool::kCoinLv, 4);
    // 1000 covers both prices, 300 and 400. With less, a video face would leave its cost text
    // unwritten.
    Prefs::SetInt(KaleoTool::kGameCoin, 1000);
    Build();
    Open();
    EXPECT_EQ(TextOf(menu->TxtCharacterLv), "3");
    EXPECT_EQ(TextOf(menu->TxtCharacterCount), "3");
    EXPECT_EQ(TextOf(menu->TxtCharacterCoinCost), "300");
    EXPECT_EQ(TextOf(menu->TxtCoinLv), "4");
    // From level 2 on the coin bonus shown equals the level, as here with 4. At level 1 it is 0,
    // as the first test expects, whereas the character count starts at 1.
    EXPECT_EQ(TextOf(menu->TxtCoinCount), "4");
    EXPECT_EQ(TextOf(menu->TxtCoinUpgradeCost), "400");
}

TEST_F(MainMenuTest, ColourIsFreeThreeTimesAndNeverRepeatsTheSkin) {
    Build();
    Open();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The faces are read before the click, with 0, 1 and 2 changes used so far. The third
        // click brings the count to 3, and the colour face then switches to the video.
        EXPECT_EQ(Faces(), "video/video/normal");
        int before = KaleoTool::GetCurrentSkinIndex();
        Click(menu->BtnColorChange);
        int after = KaleoTool::GetCurrentSkinIndex();
        // The new skin is drawn at random under the fixture's fixed seed. A draw that could return
        // the current index would look to the player like a click without effect.
        EXPECT_NE(after, before);
        EXPECT_EQ(events.LastInt(ClientEventType::ChangeSkin), after);
    }
    EXPECT_EQ(Faces(), "video/video/video") << "the fourth change needs a video";
    // The video is granted at once here; it counts too and still picks another skin.
    int before = KaleoTool::GetCurrentSkinIndex();
    Click(menu->BtnColorChange);
    EXPECT_EQ(events.Count(ClientEventType::ChangeSkin), 4);
    EXPECT_NE(KaleoTool::GetCurrentSkinIndex(), before);
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kChangeColorCount, 0), 4);
}

class MainMenuVideoTest : public MainMenuTest {
protected:
    MainMenuVideoTest() : MainMenuTest(false) {}
};

TEST_F(MainMenuVideoTest, VideoFacesGrantOnlyForCodeOneAndTakeNoCoins) {
    // 40 is below the price of 100, so both upgrades show their video face. The same 40 at the end
    // proves that the video path takes no coins.
    Prefs::SetInt(KaleoTool::kGameCoin, 40);
    Build();
    Open();
    Click(menu->BtnCharacterUpgrade);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1) << "nothing until the video reports";
    // Both refusals have to leave the callback in place, since the Answer("1") that follows is
    // given to the same request.
    Answer("0");
    Answer("");
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 2);
    EXPECT_EQ(TextOf(menu->TxtCharacterLv), "2");
    EXPECT_EQ(events.Count(ClientEventType::AddPeople), 1);

    Click(menu->BtnCoinUpgrade);  // replaces the character callback
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCoinLv(), 2);
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 2);
    EXPECT_EQ(TextOf(menu->TxtCoinCount), "2");
    EXPECT_EQ(KaleoTool::GetCoin(), 40);
}

TEST_F(MainMenuVideoTest, CallbackOfADestroyedMenuDoesNothing) {
    Build();
    Open();
    Click(menu->BtnCharacterUpgrade);
    // The video request outlives the menu. The frame lets the destruction go through before the
    // answer arrives, and the callback then must not raise the level for a menu that is gone.
    engine.Destroy(&menu->gameObject());
    engine.RunFrame(kFrame);
    Answer("1");
    EXPECT_EQ(KaleoTool::GetCharacterLv(), 1);
}

}  // namespace
}  // namespace crowdrun
