/*
 * Runs the reward chest from the win panel's button to the next level. The button either
 * dispatches OpenRewardChest or loads the next level; the persistent, hidden chest panel listens
 * for that event and shows itself. Each ChestItem shakes, draws its coins and dispatches AddCoin,
 * which the panel adds to its running total. Claiming pays the total after a rewarded video, and
 * both claiming and closing end in OnClickClose, which loads the next level and hides the panel.
 * The number of opened chests is shared through KaleoTool::GetChestCount, which the panel resets
 * each time it opens.
 */
#include "meta/reward_chest.h"

#include <algorithm>
#include <limits>

#include "core/kaleo_tool.h"
#include "core/saturate.h"
#include "gameplay/player_increas_dec.h"
#include "meta/meta_util.h"
#include "meta/routines/coroutine_helper.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "sdk/sdk_manager.h"
#include "sdk/toast_mgr.h"

namespace crowdrun {
namespace {

// Loads the next level through the level's crowd controller.
void LoadNextLevel(Player_increas_dec* crowd, const char* who) {
    if (!crowd) {
        Log::Error(
            std::string(who) +
            ": no crowd controller (Player_increas_dec) in the scene to load the next level");
        return;
    }
    crowd->loadRandScene();
}

}  // namespace

// [SECTION] assignButonFunc

void assignButonFunc::DeclareMethods(MethodTable& t) {
    t.Add<&assignButonFunc::OnClick>("OnClick");
}

void assignButonFunc::OnStart() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Error("assignButonFunc: no Button on \"" + gameObject().name() + "\"");
        return;
    }
    int n = KaleoTool::GetCurrentLevel();
    // The n >= 1 test is needed because 0 % 3 is also 0. With IsSuccess set, level 6 leads to the
    // chest and level 7 falls through to the next level.
    if (n >= 1 && n % 3 == 0 && IsSuccess) {
        Ref<assignButonFunc> self(this);
        button->onClick.AddListener([self] {
            if (assignButonFunc* a = self.Get()) a->OnClick();
        });
        return;
    }
    Ref<Player_increas_dec> crowd(FindObjectOfType<Player_increas_dec>());
    if (!crowd)
        Log::Error("assignButonFunc: no crowd controller (Player_increas_dec) in the scene");
    button->onClick.AddListener([crowd] { LoadNextLevel(crowd.Get(), "assignButonFunc"); });
}

void assignButonFunc::OnClick() {
    EventManager::Instance().DispatchClientEvent(ClientEventType::OpenRewardChest, {});
}

// [SECTION] UiCanvas_RewardChest

void UiCanvas_RewardChest::DeclareMethods(MethodTable& t) {
    t.Add<&UiCanvas_RewardChest::OnClickClaim>("OnClickClaim");
    t.Add<&UiCanvas_RewardChest::OnClickClose>("OnClickClose");
}

void UiCanvas_RewardChest::OnCreate() {
    EventManager& bus = EventManager::Instance();
    // Registered for the object's whole life rather than while enabled, because the panel is
    // hidden when OpenRewardChest has to reach it.
    bus.RegisterClientEventListener(ClientEventType::OpenRewardChest, this);
    bus.RegisterClientEventListener(ClientEventType::AddCoin, this);
    Ref<UiCanvas_RewardChest> self(this);
    if (Button* b = BtnClose.Get())
        b->onClick.AddListener([self] {
            if (UiCanvas_RewardChest* p = self.Get()) p->OnClickClose();
        });
    if (Button* b = BtnClaim.Get())
        b->onClick.AddListener([self] {
            if (UiCanvas_RewardChest* p = self.Get()) p->OnClickClaim();
        });
    if (CanvasGroup* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
    Engine::Current().MarkPersistent(gameObject());
    // Hidden only after the listeners and buttons are set up. OnEnable then runs again at each
    // opening and starts a new round.
    gameObject().SetActive(false);
}

void UiCanvas_RewardChest::OnDestroy() {
    EventManager& bus = EventManager::Instance();
    bus.UnRegisterClientEventListener(ClientEventType::OpenRewardChest, this);
    bus.UnRegisterClientEventListener(ClientEventType::AddCoin, this);
}

void UiCanvas_RewardChest::OnEnable() {
    // The chests shake on scaled time, so a time scale left at 0 would keep them from ever
    // finishing.
    Time::SetTimeScale(1);
    SDKManager::Instance().ShowBigNative();
    SDKManager::Instance().ShowInters();
    TotalCoins = 0;
    meta::SetText(TxtTotalCoin, "0");
    KaleoTool::GetChestCount = 0;
    meta::SetShown(BtnClose, false);
    // The lambda holds a copy of the Ref instead of the panel, since the delayed call runs on the
    // shared host and is not cancelled when the panel hides.
    Ref<Button> close = BtnClose;
    CoroutineHelper::DelayInvoke([close] { meta::SetShown(close, true); }, kCloseButtonDelay, true);
}

void UiCanvas_RewardChest::OnClientEventHandler(ClientEventType type, const ParamArray& param) {
    if (type == ClientEventType::AddCoin) {
        const int* coins = param.empty() ? nullptr : std::get_if<int>(&param[0]);
        if (!coins) {
            Log::Error("UiCanvas_RewardChest: AddCoin needs a coin amount");
            return;
        }
        // Added in 64 bits so that the sum cannot overflow before it is brought back to 32: a
        // total of 120 and a chest of 95 give 215.
        TotalCoins = SaturateToInt32(int64_t{TotalCoins} + *coins);
        meta::SetText(TxtTotalCoin, std::to_string(TotalCoins));
    } else if (type == ClientEventType::OpenRewardChest) {
        gameObject().SetActive(true);
    }
}

void UiCanvas_RewardChest::OnClickClaim() {
    meta::RequestRewardVideo<UiCanvas_RewardChest, &UiCanvas_RewardChest::OnRewardVideo>(*this);
}

void UiCanvas_RewardChest::OnRewardVideo(const std::string& code) {
    // Any other answer leaves the panel open with its total intact, so the player can claim again
    // or close.
    if (code != "1") return;
    KaleoTool::AddCoin(TotalCoins);
    OnClickClose();
}

void UiCanvas_RewardChest::OnClickClose() {
    LoadNextLevel(FindObjectOfType<Player_increas_dec>(), "UiCanvas_RewardChest");
    // The panel survives the scene load, so it has to hide itself.
    gameObject().SetActive(false);
}

// [SECTION] ChestItem

void ChestItem::DeclareMethods(MethodTable& t) {
    t.Add<&ChestItem::OnClickChest>("OnClickChest");
}

void ChestItem::OnStart() {
    Ref<ChestItem> self(this);
    if (Button* b = BtnChest.Get())
        b->onClick.AddListener([self] {
            if (ChestItem* c = self.Get()) c->OnClickChest();
        });
}

// Puts back the pose the last shake left behind, so a reopened panel starts with upright chests at
// normal size.
void ChestItem::OnEnable() {
    opening_ = false;
    meta::SetShown(ObjCoin, false);
    meta::SetShown(BtnChest, true);
    if (Transform* t = chest.Get()) {
        t->SetEulerAngles({0, 0, 0});
        t->SetLocalScale({1, 1, 1});
    }
}

void ChestItem::OnDisable() {
    // A chest hidden in mid-shake never reaches GetRandomCoin and adds nothing to the total.
    StopAllCoroutines();
    opening_ = false;
}

void ChestItem::OnClickChest() {
    // The flag stays set after the reveal and is cleared only when the item is enabled or
    // disabled, so an opened chest cannot pay twice.
    if (opening_) return;
    if (!KaleoTool::CanOpenChest()) {
        ToastMgr::Instance()->Show(kNoMoreChestsToast);
        return;
    }
    opening_ = true;
    StartCoroutine(std::make_unique<Routine>(ChestAnimation()));
}

Routine ChestItem::ChestAnimation() {
    // Counted at the start of the shake, so chests still shaking already use up the allowance that
    // OnClickChest checks.
    KaleoTool::GetChestCount += 1;
    float start = Time::time();
    // Each pass sets an absolute random pose, so errors do not build up. With steps of at least
    // 0.07 s, 2 s allow at most 29 poses, the last starting at 1.96 s.
    while (Time::time() - start < kShakeSeconds) {
        if (Transform* t = chest.Get()) {
            t->SetEulerAngles({0, 0, Random::Range(-10.0f, 10.0f)});
            float sx = Random::Range(0.9f, 1.3f);
            float sy = Random::Range(0.9f, 1.3f);
            float sz = Random::Range(0.9f, 1.3f);
            t->SetLocalScale({sx, sy, sz});
        }
        co_yield WaitForSeconds(kShakeStep);
    }
    if (Transform* t = chest.Get()) t->gameObject().SetActive(false);
    GetRandomCoin();
    meta::SetShown(ObjCoin, true);
}

void ChestItem::GetRandomCoin() {
    // The integer range excludes its upper bound, hence 151 for a highest reward of 150.
    int coins = Random::Range(50, 151);
    // The amount must travel as an int, because the panel reads it with std::get_if<int>.
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddCoin, {coins});
    meta::SetText(TxtCoin, std::to_string(coins));
}

}  // namespace crowdrun
