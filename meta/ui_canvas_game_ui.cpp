/*
 * Keeps three purchase buttons in step with the coin balance and the free colour allowance.
 * Enabling the panel runs show(), whose three Show methods each store a flag saying which face is
 * up; the click handlers act on that stored flag and do not look at the balance again. A change of
 * coins therefore has to be followed by ShowCharacter and ShowCoin before the next click. Watched
 * videos come back through the reward callbacks.
 */
#include "meta/ui_canvas_game_ui.h"

#include <string>

#include "core/kaleo_tool.h"
#include "meta/meta_util.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"

namespace crowdrun {

// The three ShowAD flags are left out because the Show methods work them out afresh at each
// opening.
void UiCanvas_GameUI::Fields(FieldVisitor& v) {
    v("BtnStartGame", BtnStartGame);
    v("BtnColorChange", BtnColorChange);
    v("BtnCharacterUpgrade", BtnCharacterUpgrade);
    v("BtnCoinUpgrade", BtnCoinUpgrade);
    v("TxtCharacterLv", TxtCharacterLv);
    v("TxtCharacterCoinCost", TxtCharacterCoinCost);
    v("TxtCharacterCount", TxtCharacterCount);
    v("TxtCoinLv", TxtCoinLv);
    v("TxtCoinUpgradeCost", TxtCoinUpgradeCost);
    v("TxtCoinCount", TxtCoinCount);
    v("TxtColorChange", TxtColorChange);
    v("CoinCharacter_Normal", CoinCharacter_Normal);
    v("AD_Character", AD_Character);
    v("Coin_Normal", Coin_Normal);
    v("AD_Coin", AD_Coin);
    v("Color_Normal", Color_Normal);
    v("AD_Color", AD_Color);
}

void UiCanvas_GameUI::DeclareMethods(MethodTable& t) {
    t.Add<&UiCanvas_GameUI::show>("show");
    t.Add<&UiCanvas_GameUI::OnClickClose>("OnClickClose");
    t.Add<&UiCanvas_GameUI::OnClickStartBtn>("OnClickStartBtn");
    t.Add<&UiCanvas_GameUI::OnClickBtnCharacter>("OnClickBtnCharacter");
    t.Add<&UiCanvas_GameUI::OnClickBtnCoin>("OnClickBtnCoin");
    t.Add<&UiCanvas_GameUI::OnClickBtnColor>("OnClickBtnColor");
}

void UiCanvas_GameUI::OnCreate() {
    EventManager& bus = EventManager::Instance();
    // Registered here rather than on enabling, so that the panel still hears OpenGameUI while it
    // is inactive.
    bus.RegisterClientEventListener(ClientEventType::OpenGameUI, this);
    bus.RegisterClientEventListener(ClientEventType::HidenGameUI, this);
    // The listeners hold a Ref and look the panel up at each click, so a click that finds it gone
    // does nothing. A button left unset in the scene is skipped.
    Ref<UiCanvas_GameUI> self(this);
    auto on = [&](const Ref<Button>& button, void (UiCanvas_GameUI::*handler)()) {
        if (Button* b = button.Get())
            b->onClick.AddListener([self, handler] {
                if (UiCanvas_GameUI* p = self.Get()) (p->*handler)();
            });
    };
    on(BtnCharacterUpgrade, &UiCanvas_GameUI::OnClickBtnCharacter);
    on(BtnCoinUpgrade, &UiCanvas_GameUI::OnClickBtnCoin);
    on(BtnColorChange, &UiCanvas_GameUI::OnClickBtnColor);
    on(BtnStartGame, &UiCanvas_GameUI::OnClickStartBtn);
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
    Engine::Current().MarkPersistent(gameObject());
    gameObject().SetActive(false);
}

void UiCanvas_GameUI::OnDestroy() {
    EventManager& bus = EventManager::Instance();
    // The bus was given a plain this pointer, so both registrations must end before the object
    // does.
    bus.UnRegisterClientEventListener(ClientEventType::OpenGameUI, this);
    bus.UnRegisterClientEventListener(ClientEventType::HidenGameUI, this);
}

void UiCanvas_GameUI::OnClientEventHandler(ClientEventType type, const ParamArray&) {
    if (type == ClientEventType::HidenGameUI) {
        OnClickClose();
    } else if (type == ClientEventType::OpenGameUI) {
        // Activation leads to OnEnable and so to show(), which refreshes the prices and faces.
        gameObject().SetActive(true);
    }
}

void UiCanvas_GameUI::show() {
    ShowColorChange();
    ShowCharacter();
    ShowCoin();
}

void UiCanvas_GameUI::ShowColorChange() {
    IsColorShowAD = !KaleoTool::CanFreeChangeColor();
    meta::SetShown(Color_Normal, !IsColorShowAD);
    meta::SetShown(AD_Color, IsColorShowAD);
}

void UiCanvas_GameUI::ShowCharacter() {
    int level = KaleoTool::GetCharacterLv();
    int cost = KaleoTool::GetCharacterUpGradeCostByLevel(level);
    meta::SetText(TxtCharacterLv, std::to_string(level));
    // Level and count are the same number here: level 5 puts 5 in both texts. The coin panel
    // instead asks for a separate count by level.
    meta::SetText(TxtCharacterCount, std::to_string(level));
    // Having exactly the price is enough: at a cost of 100, 100 coins keep the normal face and 99
    // bring up the video face. The cost text is left as it was in the second case, since its face
    // is hidden.
    IsCharacterShowAD = KaleoTool::GetCoin() < cost;
    if (!IsCharacterShowAD) meta::SetText(TxtCharacterCoinCost, std::to_string(cost));
    meta::SetShown(AD_Character, IsCharacterShowAD);
    meta::SetShown(CoinCharacter_Normal, !IsCharacterShowAD);
}

void UiCanvas_GameUI::ShowCoin() {
    int level = KaleoTool::GetCoinLv();
    int cost = KaleoTool::GetCoinUpGradeByLv(level);
    meta::SetText(TxtCoinLv, std::to_string(level));
    meta::SetText(TxtCoinCount, std::to_string(KaleoTool::GetCoinCountByLv(level)));
    IsCoinShowAD = KaleoTool::GetCoin() < cost;
    if (!IsCoinShowAD) meta::SetText(TxtCoinUpgradeCost, std::to_string(cost));
    meta::SetShown(AD_Coin, IsCoinShowAD);
    meta::SetShown(Coin_Normal, !IsCoinShowAD);
}

void UiCanvas_GameUI::OnClickClose() {
    gameObject().SetActive(false);
}

void UiCanvas_GameUI::OnClickStartBtn() {
    EventManager& bus = EventManager::Instance();
    bus.DispatchClientEvent(ClientEventType::StartGame, {});
    // A level under way: the start-up flow's banner, if it has not come yet, stays away.
    bus.DispatchClientEvent(ClientEventType::StopShowBanner, {});
    OnClickClose();
}

void UiCanvas_GameUI::OnClickBtnCharacter() {
    // At the top level neither coins nor a video buy anything more.
    if (!KaleoTool::CanCharacterUpGrade()) {
        KaleoTool::CharacterUpGrade();
        return;
    }
    if (IsCharacterShowAD) {
        meta::RequestRewardVideo<UiCanvas_GameUI, &UiCanvas_GameUI::OnCharacterRewardVideo>(*this);
    } else {
        // The price depends on the current level, so it is read and taken before the upgrade.
        KaleoTool::AddCoin(-KaleoTool::GetCharacterUpGradeCostByLevel(KaleoTool::GetCharacterLv()));
        KaleoTool::CharacterUpGrade();
    }
    // Both purchases draw on one balance, so both faces are worked out again. With 150 coins and
    // two prices of 100, buying this one leaves 50, and the coin upgrade must switch to its video
    // face.
    ShowCharacter();
    ShowCoin();
}

void UiCanvas_GameUI::OnCharacterRewardVideo(const std::string& code) {
    if (code != "1") return;
    KaleoTool::CharacterUpGrade();
    ShowCharacter();
}

void UiCanvas_GameUI::OnClickBtnCoin() {
    if (IsCoinShowAD) {
        meta::RequestRewardVideo<UiCanvas_GameUI, &UiCanvas_GameUI::OnCoinRewardVideo>(*this);
    } else {
        // Charged at the present coin level, before CoinUpGrade, for the same reason as in the
        // character purchase.
        KaleoTool::AddCoin(-KaleoTool::GetCoinUpGradeByLv(KaleoTool::GetCoinLv()));
        KaleoTool::CoinUpGrade();
    }
    ShowCoin();
    ShowCharacter();
}

void UiCanvas_GameUI::OnCoinRewardVideo(const std::string& code) {
    if (code != "1") return;
    KaleoTool::CoinUpGrade();
    ShowCoin();
}

void UiCanvas_GameUI::OnClickBtnColor() {
    if (IsColorShowAD) {
        meta::RequestRewardVideo<UiCanvas_GameUI, &UiCanvas_GameUI::OnColorRewardVideo>(*this);
    } else {
        ApplyRandomColor();
    }
    // The change just made may have used up the free allowance, so the face is chosen again.
    ShowColorChange();
}

void UiCanvas_GameUI::OnColorRewardVideo(const std::string& code) {
    if (code != "1") return;
    ApplyRandomColor();
}

void UiCanvas_GameUI::ChangeColor() {
    KaleoTool::SetChangeColorCount();
}

// Shared by the free and the video path, so both count as a change. The index is stored before
// ChangeSkin goes out, so a listener that reads the current skin finds the same one the event
// carries.
void UiCanvas_GameUI::ApplyRandomColor() {
    ChangeColor();
    int index = KaleoTool::GetRandomIndex();
    KaleoTool::SetCurrentSkinIndex(index);
    EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {index});
}

}  // namespace crowdrun
