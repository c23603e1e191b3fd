#pragma once
// The main menu shown over each level before the run: the start button and three purchases
// (character upgrade, coin upgrade, colour change). Each purchase has a normal face, used
// while the player can pay (coins, or the free colour-change allowance), and a video face,
// where a watched rewarded video grants it instead. A panel of the UiCanvas_ family: made
// hidden in the start scene, kept across scene loads, opened by OpenGameUI (the crowd
// controller of each level raises it) and closed by HidenGameUI or the start button.
#include "core/event_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class UiCanvas_GameUI : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(UiCanvas_GameUI)
public:
    Ref<Button> BtnStartGame;
    Ref<Button> BtnColorChange;
    Ref<Button> BtnCharacterUpgrade;
    Ref<Button> BtnCoinUpgrade;
    Ref<Text> TxtCharacterLv;
    Ref<Text> TxtCharacterCoinCost;
    Ref<Text> TxtCharacterCount;
    Ref<Text> TxtCoinLv;
    Ref<Text> TxtCoinUpgradeCost;
    Ref<Text> TxtCoinCount;
    Ref<Text> TxtColorChange;
    Ref<GameObject> CoinCharacter_Normal;
    Ref<GameObject> AD_Character;
    Ref<GameObject> Coin_Normal;
    Ref<GameObject> AD_Coin;
    Ref<GameObject> Color_Normal;
    Ref<GameObject> AD_Color;
    bool IsColorShowAD = false;
    bool IsCharacterShowAD = false;
    bool IsCoinShowAD = false;

    void Fields(FieldVisitor& v) override;
    void DeclareMethods(MethodTable& t) override;

    void OnCreate() override;
    void OnEnable() override { show(); }
    void OnDestroy() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    void show();
    void ShowColorChange();
    void ShowCharacter();
    void ShowCoin();
    void OnClickClose();
    void OnClickStartBtn();
    void OnClickBtnCharacter();
    void OnClickBtnCoin();
    void OnClickBtnColor();
    void ChangeColor();

    // The reward callbacks of the three video faces; only "1" grants.
    void OnCharacterRewardVideo(const std::string& code);
    void OnCoinRewardVideo(const std::string& code);
    void OnColorRewardVideo(const std::string& code);

private:
    // Counts the change, picks and stores a new skin and announces it.
    void ApplyRandomColor();
};

}  // namespace crowdrun
