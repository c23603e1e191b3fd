/*
 * Runs the panels that end a level and the banner of the game panel. Enabling the win panel shows
 * ads, holds back the next button for a while and plays a coin burst, while OnStart sets the dial
 * swinging. A click on the reward button stops the dial and requests a video; the video's callback
 * reads the angle where the dial stopped and pays the bonus. The loss panel only shows ads and
 * restarts the level.
 */
#include "meta/level_panels.h"

#include <algorithm>
#include <limits>

#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "core/saturate.h"
#include "core/version.h"
#include "meta/meta_util.h"
#include "meta/routines/coroutine_helper.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {
namespace {

int32_t SaturatedProduct(int64_t a, int64_t b) {
    return SaturateToInt32(a * b);
}

}  // namespace

// [SECTION] WinPanel

void WinPanel::DeclareMethods(MethodTable& t) {
    t.Add<&WinPanel::OnClickMuiltyRewardBtn>("OnClickMuiltyRewardBtn");
    t.Add<&WinPanel::GetMultiPlyReward>("GetMultiPlyReward");
}

void WinPanel::OnStart() {
    // The listener holds a Ref and checks it at click time, so it does nothing once the panel is
    // gone.
    Ref<WinPanel> self(this);
    if (Button* b = BtnMulityReward.Get())
        b->onClick.AddListener([self] {
            if (WinPanel* p = self.Get()) p->OnClickMuiltyRewardBtn();
        });
    if (Transform* t = pointer.Get()) {
        // The swing loops without end, so it runs until the reward click kills it.
        pointerTween =
            DOLocalRotate(*t, {0, 0, kSwingDegrees}, kSwingSeconds, RotateMode::FastBeyond360)
                ->SetRelative()
                ->SetEase(Ease::InOutCubic)
                ->SetLoops(-1, LoopType::Yoyo);
    } else {
        Log::Error("WinPanel: no pointer set; the dial does not swing");
    }
}

void WinPanel::OnEnable() {
    SDKManager::Instance().ShowBigNative();
    SDKManager::Instance().ShowInters();
    meta::SetShown(BtnMulityReward, true);
    meta::SetShown(ObjNextBtn, false);
    Ref<GameObject> next = ObjNextBtn;
    // Captures the button's Ref rather than the panel, so the delayed call does not depend on the
    // panel still existing.
    CoroutineHelper::DelayInvoke([next] { meta::SetShown(next, true); }, kNextButtonDelay, true);
    if (CoinBurst* burst = coinBurst.Get()) burst->coinIncrementEffect();
}

// Expects an angle from 0 to 360: 40 gives 2, 330 gives 5, and the rest, such as 200, gives 3. A
// missing pointer is read as 0 and so gives 2.
int32_t WinPanel::MultiplierForAngle(float z) {
    if (z >= 0 && z <= 95) return 2;
    if (z >= 305 && z <= 360) return 5;
    return 3;
}

void WinPanel::GetMultiPlyReward() {
    Transform* t = pointer.Get();
    bonusMultiplier = MultiplierForAngle(t ? t->eulerAngles().z : 0);
}

void WinPanel::OnClickMuiltyRewardBtn() {
    // Stopped before the video is requested, so the angle read in the callback is the one the
    // player clicked on.
    if (pointerTween) pointerTween->Kill();
    meta::RequestRewardVideo<WinPanel, &WinPanel::OnRewardVideo>(*this);
}

void WinPanel::OnRewardVideo(const std::string& code) {
    // Any other code pays nothing and leaves the button shown, so the player can try again.
    if (code != "1") return;
    GetMultiPlyReward();
    int32_t m = bonusMultiplier;
    // Copied first because WinCoin is overwritten next, while the event at the end still needs the
    // original win. With a win of 50 and a multiplier of 3, WinCoin becomes 100 and is added, and
    // the event carries the full 150.
    int32_t w = KaleoTool::WinCoin;
    KaleoTool::WinCoin = SaturatedProduct(w, m - 1);
    Log::Info("获取金币：" + std::to_string(KaleoTool::WinCoin) + "    倍数：" + std::to_string(m));
    KaleoTool::AddCoin(KaleoTool::WinCoin);
    meta::SetShown(BtnMulityReward, false);
    if (CoinBurst* burst = coinBurst.Get()) burst->coinIncrementEffect();
    EventManager::Instance().DispatchClientEvent(ClientEventType::UpdateCoin,
                                                 {SaturatedProduct(w, m)});
}

// [SECTION] LossPanel and GamePanel

void LossPanel::DeclareMethods(MethodTable& t) {
    t.Add<&LossPanel::Replay>("Replay");
}

void LossPanel::OnEnable() {
    SDKManager::Instance().ShowBigNative();
    SDKManager::Instance().ShowInters();
}

void LossPanel::Replay() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
}

void GamePanel::OnEnable() {
    if (Version::IsDouYin()) SDKManager::Instance().ShowBanner("0");
}

}  // namespace crowdrun
