/*
 * Keeps the crowd as a list of runner references, allInstObj, whose size is the number on the
 * counter. OnCreate seeds it with the leading runner and a starting bonus; gates, obstacles and
 * events then grow or shrink it. Those paths finish in updateText, which refreshes the counter and
 * queues the delayed loss check. A run ends either in lossScreneOn or in openWinPanel, and the
 * flags lost_ and check make the two exclude each other. A win pays coins and raises the level
 * count in the saved preferences.
 */
#include "gameplay/player_increas_dec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/add_vibrations.h"
#include "core/kaleo_tool.h"
#include "core/saturate.h"
#include "core/stored_values.h"
#include "gameplay/crowd_drag.h"
#include "gameplay/effects/run_feedback.h"
#include "gameplay/m_calculation.h"
#include "gameplay/movement.h"
#include "gameplay/skin_manager.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "platform/storage/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun {
namespace {

// Adds in 64 bits, so two large 32-bit values, such as a full coin balance and a reward, cannot
// overflow before the result is narrowed.
int32_t SaturatedSum(int64_t a, int64_t b) {
    return SaturateToInt32(a + b);
}

// Accepts null, so the result of a lookup by name can be passed straight in.
Text* UiTextOf(GameObject* obj) {
    return obj ? obj->GetComponent<Text>() : nullptr;
}

}  // namespace

void Player_increas_dec::Fields(FieldVisitor& v) {
    v("man", man);
    v("lossScrene", lossScrene);
    v("render", render);
    v("mater", mater);
    v("text", text);
    v("splashImage", splashImage);
    v("winPanel", winPanel);
}

void Player_increas_dec::DeclareMethods(MethodTable& t) {
    t.Add<&Player_increas_dec::AddPeople>("AddPeople");
    t.Add<&Player_increas_dec::InitPeople>("InitPeople");
    t.Add<&Player_increas_dec::updateText>("updateText");
    // Invoke and CancelInvoke refer to the loss check by this exact string; renaming it here means
    // changing it there too.
    t.Add<&Player_increas_dec::lossScreneOn>("lossScreneOn");
    t.Add<&Player_increas_dec::listcheck>("listcheck");
    t.Add<&Player_increas_dec::UpdateVevlTxt>("UpdateVevlTxt");
    t.Add<&Player_increas_dec::openWinPanel>("openWinPanel");
    t.Add<&Player_increas_dec::rewardDouble>("rewardDouble");
    t.Add<&Player_increas_dec::loadRandScene>("loadRandScene");
    t.Add<&Player_increas_dec::ReloadSameScene>("ReloadSameScene");
}

// [SECTION] Lifecycle

void Player_increas_dec::OnCreate() {
    EventManager& bus = EventManager::Instance();
    bus.RegisterClientEventListener(ClientEventType::AddPeople, this);
    bus.RegisterClientEventListener(ClientEventType::ChangeSkin, this);
    bus.RegisterClientEventListener(ClientEventType::UpdateCoin, this);

    // The list starts from the scene itself: child 0 of the root is the leading runner and takes
    // index 0, ahead of all spawned ones.
    allInstObj.clear();
    if (transform().childCount() > 0) {
        allInstObj.emplace_back(&transform().GetChild(0)->gameObject());
    } else {
        Log::Error("Player_increas_dec: the crowd root \"" + gameObject().name() +
                   "\" has no leading runner");
    }
    updateText();
    bus.DispatchClientEvent(ClientEventType::OpenGameUI, {});
    ApplySkin(KaleoTool::GetCurrentSkinIndex());
    InitPeople();
}

void Player_increas_dec::OnStart() {
    // This listener is added later than the other three, which OnCreate registers. The direct
    // UpdateVevlTxt call that follows fills the texts for the first time, without waiting for an
    // event.
    EventManager::Instance().RegisterClientEventListener(ClientEventType::RefeshCoin, this);
    UpdateVevlTxt();
    Log::Info("GameCoin:" + std::to_string(StoredValues::ReadInt(KaleoTool::kGameCoin, 0)) +
              " lvlCount:" + std::to_string(StoredValues::ReadInt(KaleoTool::kLvlCount, 0)));
}

// Withdraws all four listeners, including the one added in OnStart, so the event manager keeps no
// pointer to a destroyed crowd.
void Player_increas_dec::OnDestroy() {
    EventManager& bus = EventManager::Instance();
    bus.UnRegisterClientEventListener(ClientEventType::AddPeople, this);
    bus.UnRegisterClientEventListener(ClientEventType::ChangeSkin, this);
    bus.UnRegisterClientEventListener(ClientEventType::RefeshCoin, this);
    bus.UnRegisterClientEventListener(ClientEventType::UpdateCoin, this);
}

void Player_increas_dec::OnClientEventHandler(ClientEventType type, const ParamArray& param) {
    switch (type) {
        case ClientEventType::AddPeople:
            AddPeople();
            break;
        case ClientEventType::ChangeSkin: {
            // An empty parameter list and a first parameter of another type both end as null, and
            // the skin then stays as it is.
            const int* index = param.empty() ? nullptr : std::get_if<int>(&param[0]);
            if (!index) {
                Log::Error("Player_increas_dec: ChangeSkin needs a skin index");
                return;
            }
            Log::Info("index:" + std::to_string(*index));
            ApplySkin(*index);
            break;
        }
        case ClientEventType::RefeshCoin:
            UpdateVevlTxt();
            break;
        case ClientEventType::UpdateCoin: {
            const int* coins = param.empty() ? nullptr : std::get_if<int>(&param[0]);
            if (!coins) {
                Log::Error("Player_increas_dec: UpdateCoin needs a coin amount");
                return;
            }
            UpdateCoin(*coins);
            break;
        }
        default:
            break;
    }
}

// [SECTION] Growing and shrinking the crowd

void Player_increas_dec::SpawnOne(float xRange) {
    if (!man) {
        // Without a template nothing can be copied; say so once rather than per runner.
        if (!warnedNoTemplate_) Log::Error("Player_increas_dec: no runner template (man) set");
        warnedNoTemplate_ = true;
        return;
    }
    float x = Random::Range(-xRange, xRange);
    float z = Random::Range(-kSpawnSpread, kSpawnSpread);
    offset = Vec3{x, 0, z};
    // New runners appear around the root's first child, in world space. With that child at (2, 0,
    // 50) and an offset of (0.3, 0, -0.2), the copy lands at (2.3, 0, 49.8). The root's own
    // position serves when it has no children.
    Vec3 origin =
        transform().childCount() > 0 ? transform().GetChild(0)->position() : transform().position();
    GameObject* runner = Instantiate(*man, origin + offset, Quat::Identity(), &transform());
    allInstObj.emplace_back(runner);
}

// The list must not be empty, as back() and pop_back() are undefined on an empty vector; both
// callers make sure of it. The newest entry leaves first, so the leading runner is the last to go.
// An entry whose object is already gone is still popped.
void Player_increas_dec::RemoveLast() {
    if (GameObject* last = allInstObj.back().Get()) Destroy(last);
    allInstObj.pop_back();
}

void Player_increas_dec::AddPeople() {
    SpawnOne(kSpawnSpread);
    updateText();
}

// The starting bonus depends on the saved character level. The counter is refreshed once after the
// whole batch, and a count of zero or less adds nobody.
void Player_increas_dec::InitPeople() {
    int count = KaleoTool::GetCharacterAddCountByLevel(KaleoTool::GetCharacterLv());
    for (int n = 0; n < count; ++n) SpawnOne(kSpawnSpread);
    updateText();
}

void Player_increas_dec::updateText() {
    if (TextMesh* counter = text.Get()) {
        counter->SetFontSize(kCounterFontSize);
        counter->SetText(std::to_string(allInstObj.size()));
    } else if (!warnedNoCounter_) {
        Log::Warning("Player_increas_dec: no crowd counter (text) set");
        warnedNoCounter_ = true;
    }
    // A crowd grown by thousands in one frame asks for the same check each time. Checks that
    // fall due back to back act once: the first ends the run or finds runners, and the rest
    // find the same. So one pending check stands for the burst.
    if (!Engine::Current().scheduler().LastInvokeIs(this, "lossScreneOn", kLossCheckDelay))
        Invoke("lossScreneOn", kLossCheckDelay);
}

void Player_increas_dec::lossScreneOn() {
    // Emptiness is tested again because the check runs after a delay, in which the crowd may have
    // grown. The two flags keep a second loss, or a loss after a win, from going any further.
    if (!allInstObj.empty() || lost_ || check) return;
    Log::Info("弹出失败面板");
    // Comes before the panel is looked at, so the run stops even when no panel is set.
    EndLostRun();
    if (lossScrene) {
        // Read before SetActive, so the feedback plays only if the panel was not already open.
        const bool shown = lossScrene->activeSelf();
        lossScrene->SetActive(true);
        if (!shown) RunFeedback::LevelLost();
    } else {
        Log::Error("Player_increas_dec: no loss panel (lossScrene) set");
    }
}

// Once lost_ is set, later gates, obstacle hits, wins and double rewards return at once. The
// pending loss check is dropped, and whichever movers sit on the same object are told to stop for
// good.
void Player_increas_dec::EndLostRun() {
    lost_ = true;
    CancelInvoke("lossScreneOn");
    if (ForwardMovement* forward = GetComponent<ForwardMovement>()) forward->EndRun();
    if (CrowdDrag* drag = GetComponent<CrowdDrag>()) drag->EndRun();
}

void Player_increas_dec::OnTriggerExit(Collider& other) {
    if (lost_) return;
    GameObject& gate = other.gameObject();
    M_Calculation* calc = gate.GetComponent<M_Calculation>();
    // Both the component and the tag are required, so other colliders leaving the crowd's volume
    // change nothing.
    if (!calc || !gate.CompareTag("action")) return;

    // Deactivated rather than destroyed: its operands, position and label are still read below.
    gate.SetActive(false);
    // Both gates of a pair sit at child indexes 3 and 4 of their common parent; taking one
    // closes the other.
    if (Transform* group = gate.transform().parent()) {
        for (int index : {3, 4}) {
            if (index >= group->childCount()) continue;
            if (Collider* c = group->GetChild(index)->GetComponent<Collider>())
                c->SetEnabled(false);
        }
    }
    AddVibrations::MediumVibrate();

    // The count before the gate acts. Multiplying and dividing work from it, and the feedback
    // reports it next to the count afterwards.
    const int n = crowdCount();
    if (calc->plus_b) {
        for (int32_t k = 0; k < calc->plus; ++k) SpawnOne(kSpawnSpread);
    } else if (calc->minus_b) {
        Log::Info(std::to_string(calc->minus));
        for (int32_t k = 0; k < calc->minus; ++k) {
            // A gate may take more than there is: with 3 runners and an operand of 5, three are
            // removed and the last two passes only queue the loss check.
            if (allInstObj.empty()) {
                Invoke("lossScreneOn", kLossCheckDelay);
            } else {
                RemoveLast();
            }
        }
    } else if (calc->multiplay_b) {
        // Wraps as 32-bit arithmetic does, without the undefined behaviour of an int overflow.
        int32_t k = static_cast<int32_t>(int64_t{n} * calc->multiplay - n);
        Log::Info(std::to_string(k));
        // Only the difference is spawned: 12 runners at x2 give k = 24 - 12 = 12 new ones, and a
        // factor of 1 adds none.
        for (int32_t m = 0; m < k; ++m) SpawnOne(kMultiplySpread);
    } else if (calc->devide_b) {
        if (calc->devide <= 0) {
            // A zero or negative divisor has no meaningful quotient; keep the crowd as it is.
            Log::Error("M_Calculation: divide gate \"" + gate.name() + "\" has divisor " +
                       std::to_string(calc->devide) + "; the crowd is left unchanged");
            return;
        }
        float quotient = static_cast<float>(n) / static_cast<float>(calc->devide);
        // Rounding up favours the player: 7 runners divided by 2 give 3.5, so 4 stay and 3 are
        // removed. A crowd of at least one therefore never drops to zero here.
        int q = static_cast<int>(std::ceil(quotient));
        while (static_cast<float>(allInstObj.size()) > static_cast<float>(q)) RemoveLast();
        Invoke("lossScreneOn", kLossCheckDelay);
    } else {
        // A gate without a kind has closed its pair by now, but it brings no counter refresh and
        // no feedback.
        return;
    }
    updateText();
    const TextMesh* label =
        gate.transform().childCount() > 0
            ? gate.transform().GetChild(0)->gameObject().GetComponent<TextMesh>()
            : nullptr;
    // Sent after the crowd has changed, so the last argument is the new count. A gate without a
    // label passes empty text.
    RunFeedback::GatePassed({gate.transform().position(), &transform(), calc->effect(),
                             label ? std::string_view(label->text()) : std::string_view(), n,
                             crowdCount()});
}

// Takes one runner out by identity. A null item, or an object that is not in the crowd, leaves the
// list alone and merely refreshes the counter.
void Player_increas_dec::RemoveElements(GameObject* item) {
    if (lost_) return;
    // Only a Ref taken on the item itself can read as the item: compare the life blocks
    // rather than follow every runner's.
    const LifeBlock* life = item ? item->LifeIfAny() : nullptr;
    for (size_t i = 0; i < allInstObj.size(); ++i) {
        if (!life || !allInstObj[i].SharesLife(life)) continue;
        GameObject* runner = allInstObj[i].Get();
        if (!runner || runner != item) continue;
        // Copied before the runner is destroyed, because the splash and the feedback both need the
        // place.
        const Vec3 where = runner->transform().position();
        if (splashImage) {
            Instantiate(*splashImage, where, Quat::Euler(90, 0, 0));
        } else {
            Log::Warning("Player_increas_dec: no splash effect (splashImage) set");
        }
        Destroy(runner);
        RunFeedback::RunnerKnockedOut(where);
        // As the crowd has always done it: the walk goes on at the next index.
        allInstObj.erase(allInstObj.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Also queues the loss check, which is how losing the last runner to an obstacle ends the run.
    updateText();
}

void Player_increas_dec::listcheck() {
    for (size_t i = 0; i < allInstObj.size(); ++i) {
        // An entry that reads as null has already lost its object, so it is only taken off the
        // list and nothing is destroyed.
        if (allInstObj[i]) continue;
        allInstObj.erase(allInstObj.begin() + static_cast<std::ptrdiff_t>(i));
        countItemEmpty++;
    }
    updateText();
}

// [SECTION] Texts and skins

void Player_increas_dec::UpdateCoinTxt() {
    // The text is looked up by object name on each call, and a scene without it is passed over
    // quietly.
    if (Text* coins = UiTextOf(Engine::Current().Find("CoinTxt")))
        coins->SetText(std::to_string(StoredValues::ReadInt(KaleoTool::kGameCoin, 0)));
}

void Player_increas_dec::UpdateVevlTxt() {
    Engine& engine = Engine::Current();
    UpdateCoinTxt();
    // The saved count starts at 0 while players see levels from 1. Adding in 64 bits keeps the
    // largest 32-bit count from overflowing.
    if (Text* level = UiTextOf(engine.Find("levlCount")))
        level->SetText("关卡 " +
                       std::to_string(int64_t{StoredValues::ReadInt(KaleoTool::kLvlCount, 0)} + 1));
}

void Player_increas_dec::SetWinPanelCoins(int64_t amount) {
    GameObject* panel = winPanel.Get();
    Text* label = nullptr;
    // A missing panel, a panel without children and a child without a Text all leave the label
    // null and share the one error below.
    if (panel && panel->transform().childCount() > 0)
        label = panel->transform().GetChild(0)->gameObject().GetComponent<Text>();
    if (!label) {
        Log::Error("Player_increas_dec: the win panel's first child has no Text");
        return;
    }
    label->SetText("\n" + std::to_string(amount));
}

// Changes only the amount shown on the win panel; the saved balance is not touched.
void Player_increas_dec::UpdateCoin(int num) {
    SetWinPanelCoins(num);
}

void Player_increas_dec::ApplySkin(int index) {
    SkinManager* skins = SkinManager::_instance.Get();
    if (!skins) {
        Log::Error("Player_increas_dec: no SkinManager; the runners keep their material");
        return;
    }
    // Both checks come before mater is assigned, so a bad index leaves the current material in
    // place.
    if (!skins->HasMaterial(index)) {
        Log::Error("Player_increas_dec: skin index " + std::to_string(index) +
                   " is outside the skin list; the runners keep their material");
        return;
    }
    mater = skins->GetMaterial(index);
    // The chosen material is already kept in mater at this point, even if there is no renderer to
    // show it.
    if (SkinnedMeshRenderer* r = render.Get()) {
        r->SetMaterials({mater});
    } else {
        Log::Warning("Player_increas_dec: no leading runner renderer (render) set");
    }
}

// [SECTION] Level end

void Player_increas_dec::openWinPanel() {
    Log::Info("弹出胜利面板");
    if (check) return;
    if (lost_) {
        Log::Warning("Player_increas_dec: the run is lost; no win is paid");
        return;
    }
    // Set before anything is paid, so a repeated call returns above and cannot pay or raise the
    // level twice.
    check = true;
    if (winPanel) {
        winPanel->SetActive(true);
    } else {
        Log::Error("Player_increas_dec: no win panel (winPanel) set");
    }
    RunFeedback::LevelWon();
    // One coin per runner plus the bonus of the coin level: 20 runners and a bonus of 30 pay 50.
    int32_t reward =
        SaturatedSum(crowdCount(), KaleoTool::GetCoinCountByLv(KaleoTool::GetCoinLv()));
    SetWinPanelCoins(reward);
    // The new level count and the new balance are both written before the single Save, so they
    // reach storage together.
    Prefs::SetInt(KaleoTool::kLvlCount,
                  SaturatedSum(StoredValues::ReadInt(KaleoTool::kLvlCount, 0), 1));
    Prefs::SetInt(KaleoTool::kGameCoin,
                  SaturatedSum(StoredValues::ReadInt(KaleoTool::kGameCoin, 0), reward));
    // The win is saved at once: a game killed on the win panel must not lose it.
    Prefs::Save();
    KaleoTool::WinCoin = reward;
    // The balance on screen follows the payment (the level number waits for the next level).
    UpdateCoinTxt();
    Log::Info("胜利获取的金币：" + std::to_string(reward));
}

void Player_increas_dec::rewardDouble() {
    if (lost_) return;
    Prefs::SetInt(KaleoTool::kGameCoin,
                  SaturatedSum(StoredValues::ReadInt(KaleoTool::kGameCoin, 0), crowdCount()));
    // Saved before the next scene is loaded, so the payment does not depend on what follows.
    Prefs::Save();
    UpdateCoinTxt();
    loadRandScene();
}

void Player_increas_dec::loadRandScene() {
    // Goes by the saved count, not by the scene on screen; after a win openWinPanel has already
    // raised it. From kOrderedLevels on, the fixed order is over and a level is drawn.
    int32_t n = StoredValues::ReadInt(KaleoTool::kLvlCount, 0);
    if (n >= kOrderedLevels) {
        // Levels only: the demo scenes at the end of the build list are not drawn.
        SceneManager::LoadScene(Random::Range(1, SceneManager::numberedSceneCount()));
    } else {
        SceneManager::LoadScene(n + 1);
    }
}

void Player_increas_dec::ReloadSameScene() {
    SceneManager::LoadScene(StoredValues::ReadInt(KaleoTool::kLvlCount, 0));
}

}  // namespace crowdrun
