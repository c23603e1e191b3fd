// Index: [SECTION] TimeBaseLockSystem, coinLoackSys, oneTimeFreeReward, RewardedVideoAdsSingle,
// getRewardButton, GameButtons, ShineUISCript.
#include "meta/timed_rewards.h"

#include <memory>

#include "core/custome_event_name.h"
#include "core/stored_values.h"
#include "gameplay/player_increas_dec.h"
#include "meta/coin_manager.h"
#include "meta/meta_util.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "platform/storage/prefs.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "sdk/sdk_manager.h"
#include "ui/sound_manager.h"

namespace crowdrun {
namespace {

// Reward keys are saved at once: a lock opened or a reward taken must not come back after
// the game is killed.
void Store(const std::string& key, const char* value) {
    Prefs::SetString(key, value);
    Prefs::Save();
}

bool Online() {
    return Network::Reachability() != NetworkReachability::NotReachable;
}

// Gives `self` the sprite of `from`, so a lock looks like the item it covers.
void CopySprite(GameObject& self, const Image* from) {
    Image* own = self.GetComponent<Image>();
    // When the image found is the object's own there is nothing to copy.
    if (own && from && own != from) own->SetSprite(from->sprite());
}

Image* ParentImage(GameObject& self) {
    Transform* parent = self.transform().parent();
    return parent ? parent->gameObject().GetComponent<Image>() : nullptr;
}

}  // namespace

// [SECTION] TimeBaseLockSystem

void TimeBaseLockSystem::DeclareMethods(MethodTable& t) {
    t.Add<&TimeBaseLockSystem::StartTimer>("StartTimer");
    t.Add<&TimeBaseLockSystem::recall>("recall");
}

void TimeBaseLockSystem::OnStart() {
    if (StoredValues::ReadString(UniqueId) == kOpen) {
        gameObject().SetActive(false);
        return;
    }
    CopySprite(gameObject(), ParentImage(gameObject()));
    // Only the opened state is stored. The seconds left live in TimeInSec alone, so a countdown
    // cut short begins again from the full time.
    meta::SetText(TimeText, std::to_string(TimeInSec));
}

void TimeBaseLockSystem::StartTimer() {
    // A second press would start another countdown beside the first, and both would take seconds
    // off the same TimeInSec.
    if (check) return;
    check = true;
    recall();
}

// Works in turn with Countdown, which waits one second and calls back here. With TimeInSec at 3,
// three countdowns show 3, 2 and 1; the next call finds 0, stores the lock as open and hides it. A
// time of zero or less opens the lock at once.
void TimeBaseLockSystem::recall() {
    if (TimeInSec > 0) {
        StartCoroutine(std::make_unique<Routine>(Countdown()));
        return;
    }
    Store(UniqueId, kOpen);
    gameObject().SetActive(false);
}

Routine TimeBaseLockSystem::Countdown() {
    meta::SetText(TimeText, std::to_string(TimeInSec));
    co_yield WaitForSeconds(1);
    TimeInSec -= 1;
    recall();
}

// [SECTION] coinLoackSys

void coinLoackSys::DeclareMethods(MethodTable& t) {
    t.Add<&coinLoackSys::purchesItem>("purchesItem");
}

void coinLoackSys::OnStart() {
    // A lock once bought stays open: the player paid for it.
    if (StoredValues::ReadString(UniqueId) == kBought) {
        gameObject().SetActive(false);
        return;
    }
    CopySprite(gameObject(), ParentImage(gameObject()));
    // The price label is found by position, the first child of the first child, so reordering the
    // lock's children in the scene breaks this lookup. Each level is tested because either may be
    // missing.
    Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    Transform* label = first && first->childCount() > 0 ? first->GetChild(0) : nullptr;
    Text* text = label ? label->gameObject().GetComponent<Text>() : nullptr;
    if (!text) {
        Log::Error("coinLoackSys: \"" + gameObject().name() + "\" has no price text at child 0/0");
        return;
    }
    text->SetText(std::to_string(ItemPrice));
}

void coinLoackSys::purchesItem() {
    // The balance is read through a callable that can be empty, so this is tested before the call
    // below.
    if (CoinManager::crruntAmount.empty()) {
        Log::Error("coinLoackSys: no CoinManager in the scene; \"" + gameObject().name() +
                   "\" cannot be bought");
        return;
    }
    // Having exactly the price is enough: 100 coins buy an item costing 100, while 99 leave
    // everything unchanged, without a message.
    if (CoinManager::crruntAmount() < ItemPrice) return;
    CoinManager::Decrement(ItemPrice);
    Store(UniqueId, kBought);
    gameObject().SetActive(false);
    SoundManager::PlaySfx("coinSound");
}

// [SECTION] oneTimeFreeReward

void oneTimeFreeReward::DeclareMethods(MethodTable& t) {
    t.Add<&oneTimeFreeReward::clickOnParcel>("clickOnParcel");
}

void oneTimeFreeReward::OnStart() {
    if (StoredValues::ReadString(uniqueID) == kCollected) gameObject().SetActive(false);
}

void oneTimeFreeReward::clickOnParcel() {
    // Checked again on each click, because the parcel stays in the scene for 1.5 seconds after it
    // is opened and a second click in that time would pay again.
    if (StoredValues::ReadString(uniqueID) == kCollected) return;
    // Refused before anything is stored, so the parcel can still be collected later.
    if (CoinManager::Increment.empty()) {
        Log::Error("oneTimeFreeReward: no CoinManager in the scene; the parcel stays closed");
        return;
    }
    CoinManager::Increment(kParcelCoins);
    // Children are picked by position: the third is shown and the second hidden. The delayed
    // Destroy below leaves time for the new one to be seen.
    if (transform().childCount() > 2) transform().GetChild(2)->gameObject().SetActive(true);
    if (transform().childCount() > 1) transform().GetChild(1)->gameObject().SetActive(false);
    Store(uniqueID, kCollected);
    Destroy(&gameObject(), 1.5f);
}

// [SECTION] RewardedVideoAdsSingle

void RewardedVideoAdsSingle::DeclareMethods(MethodTable& t) {
    t.Add<&RewardedVideoAdsSingle::ShowRewardeVideo>("ShowRewardeVideo");
}

void RewardedVideoAdsSingle::OnStart() {
    bool watched = StoredValues::ReadString(rewardUniqID) == kWatched;
    if (watched) {
        gameObject().SetActive(false);
    } else {
        CopySprite(gameObject(), gameObject().GetComponentInParent<Image>());
    }
    if (Online()) {
        if (!isRewradSomeGift && watched) gameObject().SetActive(false);
        if (isShowRewardTimer) {
            meta::SetShown(NextButton, false);
            // Keeps the full length before OnUpdate counts filltimer down, since the bar's fill is
            // measured against it. Offline this is skipped and NextButton is shown straight away.
            fixedtime = filltimer;
        }
    } else {
        meta::SetShown(NextButton, true);
    }
}

void RewardedVideoAdsSingle::OnUpdate() {
    if (!isShowRewardTimer) return;
    if (filltimer > 0) {
        // The fill grows from 0 to 1 as time runs out: with fixedtime 5 and filltimer 2 it is (5 -
        // 2) / 5 = 0.6. A fixedtime of zero gives a full bar and avoids the division.
        filltimer -= Time::deltaTime();
        if (Image* bar = fillBar.Get())
            bar->SetFillAmount(fixedtime > 0 ? (fixedtime - filltimer) / fixedtime : 1);
    } else {
        meta::SetShown(NextButton, true);
    }
}

void RewardedVideoAdsSingle::ShowRewardeVideo() {
    Log::Info("RewardedVideoAdsSingle: rewarded video asked for \"" + rewardUniqID + "\"");
    meta::RequestRewardVideo<RewardedVideoAdsSingle, &RewardedVideoAdsSingle::OnRewardVideo>(*this);
}

void RewardedVideoAdsSingle::OnRewardVideo(const std::string& code) {
    // Only the exact text "1" counts as a watched video. On any other answer CompleteMethod
    // returns at once, so the offer stays and can be asked for again.
    CompleteMethod(code == "1");
}

void RewardedVideoAdsSingle::CompleteMethod(bool result) {
    if (!result) return;
    // A gift is passed on as a message to the receiver and is not stored as watched, so the offer
    // can return the next time the scene starts. The other branch uses the offer up for good.
    if (isRewradSomeGift) {
        meta::SetShown(NextButton, true);
        if (GameObject* receiver = MessageReceiver.Get()) receiver->SendMessage(methodName);
        gameObject().SetActive(false);
        return;
    }
    // Stored before the scene change below, so the watched mark is already saved when this scene
    // goes away.
    Store(rewardUniqID, kWatched);
    gameObject().SetActive(false);
    if (isNavigateToNextScene) SceneManager::LoadScene(SceneName);
}

// [SECTION] getRewardButton

void getRewardButton::DeclareMethods(MethodTable& t) {
    t.Add<&getRewardButton::ShowRewardedVideo>("ShowRewardedVideo");
}

void getRewardButton::OnStart() {
    // Connectivity is looked at once, at the start; a connection that drops or returns later does
    // not change the button.
    if (!Online()) gameObject().SetActive(false);
}

void getRewardButton::ShowRewardedVideo() {
    Log::Info("getRewardButton: rewarded video asked for the crowd reward");
    meta::RequestRewardVideo<getRewardButton, &getRewardButton::OnRewardVideo>(*this);
}

void getRewardButton::OnRewardVideo(const std::string& code) {
    CompleteMethod(code == "1");
}

void getRewardButton::CompleteMethod(bool result) {
    if (!result) return;
    if (Player_increas_dec* crowd = FindObjectOfType<Player_increas_dec>()) {
        crowd->rewardDouble();
    } else {
        Log::Error("getRewardButton: no crowd controller (Player_increas_dec) in the scene to pay");
    }
    // The button goes after one completed video, so it pays once per scene load.
    gameObject().SetActive(false);
}

// [SECTION] GameButtons

void GameButtons::DeclareMethods(MethodTable& t) {
    t.Add<&GameButtons::OnClickBtn>("OnClickBtn");
}

void GameButtons::OnStart() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Error("GameButtons: no Button on \"" + gameObject().name() + "\"");
        return;
    }
    // The listener keeps a Ref and tests it on each click instead of capturing this, because the
    // button may outlive this component.
    Ref<GameButtons> self(this);
    button->onClick.AddListener([self] {
        if (GameButtons* g = self.Get()) g->OnClickBtn();
    });
}

std::string GameButtons::EventForName(const std::string& name) {
    // Names are matched by part, so "StartGame_Bt(Clone)" still finds its event. The match is
    // case-sensitive, and the first entry found wins if a name holds two of them. A name that
    // matches none gives an empty string, for which OnClickBtn sends nothing.
    static const std::pair<const char*, const char*> kNames[] = {
        {"HomeReturn_Bt", CustomeEventName::MainUI_show},
        {"StartGame_Bt", CustomeEventName::MainUI_Start_Click},
        {"SelectLv_Bt", CustomeEventName::MainUI_GameSel_Click},
        {"TiShi_Bt", CustomeEventName::promote_Vclick},
        {"GetAnswerTip_Bt", CustomeEventName::video_promote_Vclick},
    };
    for (auto [part, event] : kNames)
        if (name.find(part) != std::string::npos) return event;
    return {};
}

void GameButtons::OnClickBtn() {
    std::string event = EventForName(gameObject().name());
    if (!event.empty()) SDKManager::Instance().UmCustomeEvent(event);
}

// [SECTION] ShineUISCript

void ShineUISCript::DeclareMethods(MethodTable& t) {
    t.Add<&ShineUISCript::shineCreator>("shineCreator");
}

void ShineUISCript::OnStart() {
    shineCreator();
}

void ShineUISCript::shineCreator() {
    if (!shine) {
        Log::Error("ShineUISCript: no sparkle template (shine) set");
        return;
    }
    // Each call starts a chain of its own, so calling shineCreator again while one is running adds
    // sparkles at twice the rate.
    StartCoroutine(std::make_unique<Routine>(Chain()));
}

Routine ShineUISCript::Chain() {
    for (;;) {
        // Looked up anew in each round, because the template can disappear during the wait; the
        // chain then ends.
        GameObject* original = shine.Get();
        if (!original) co_return;
        Vec3 at{Random::Range(-1.3f, 1.35f), Random::Range(-1.35f, 3.71f),
                original->transform().position().z};
        GameObject* copy = Instantiate(*original, at, Quat());
        // Each copy is given its own lifetime here, since the loop has no end and the copies would
        // otherwise pile up.
        Destroy(copy, kSparkleLife);
        co_yield WaitForSeconds(kLinkSeconds);
    }
}

}  // namespace crowdrun
