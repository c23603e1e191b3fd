#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "core/stored_values.h"
#include "gameplay/crowd_drag.h"
#include "gameplay/mouse_input.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/track_view.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"
#include "sdk/full_screen_ad.h"

namespace crowdrun {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLookAhead = 45.0f;      // world units of track the bot considers
constexpr float kCrowdHalfWidth = 3.0f;  // runners spawn up to 3 to either side
constexpr float kMaxRunSeconds = 120.0f;
// Real seconds a run may take with its ads, which stop the game's own clock meanwhile.
constexpr float kMaxRunRealSeconds = 600.0f;
// The close button of an ad placeholder.
const char* const kAdClose = "Panel/AD/Close";
// The main menu's start button.
const char* const kStartButton = "StartGame_Bt";
// The panels between two levels, in the order the bot takes them. A step marked once is
// clicked at most once per level (a video, a chest); the others whenever they show.
struct PanelStep {
    const char* path;
    bool once;
    float waitAfter;  // seconds of play after the click, for what it sets moving
};
const PanelStep kPanelSteps[] = {
    {kAdClose, false, 0.3f},               // an ad placeholder in the way
    {"WinPanel/MultiReward", true, 0.3f},  // the multiplied reward, for a video
    {"UiCanvas_RewardChest/Panel/Chest0/Box", true, 0.3f},
    {"UiCanvas_RewardChest/Panel/Chest1/Box", true, 0.3f},
    // The chests shake before they show their coins; claim once all three have.
    {"UiCanvas_RewardChest/Panel/Chest2/Box", true, 2.5f},
    {"UiCanvas_RewardChest/Panel/Claim", true, 0.3f},  // the chests' total, for a video
    {"UiCanvas_RewardChest/Panel/Close", false, 0.3f},
    {"WinPanel/Next", false, 0.3f},
    {"LossPanel/HomeReturn_Bt", false, 0.3f},
};

int LevelsWon() {
    return StoredValues::ReadInt("lvlCount", 0);
}

// The extras panel's rewards: a one-time parcel for the wallet, a lock that opens after a
// countdown, a lock bought from the wallet. Their keys say whether they were taken.
const char* const kExtrasOpen = "ExtrasOpen";
const char* const kExtrasClose = "ExtrasClose";
const char* const kParcel = "ExtrasPanel/Parcel";
const char* const kTimeLock = "TimeItem/Lock";
const char* const kTimeLockKey = "meta.lock.time";
const char* const kCoinLock = "CoinItem/Lock";
const char* const kWalletKey = "Coin";

bool Shown(const char* path) {
    GameObject* go = Engine::Current().Find(path);
    return go && go->activeInHierarchy();
}

// The share of a crowd centred on x, `half` wide each way, that an obstacle in [lo, hi] on X
// touches.
float Overlap(float x, float half, float lo, float hi) {
    float a = std::max(x - half, lo);
    float b = std::min(x + half, hi);
    return std::max(0.0f, b - a) / (2 * half);
}

// How far the runners spread sideways from the crowd root, as they stand now.
float CrowdHalfWidth() {
    Player_increas_dec* crowd = FindCrowd();
    if (!crowd) return kCrowdHalfWidth;
    const float rootX = crowd->transform().position().x;
    float half = 0.5f;
    for (const Ref<GameObject>& r : crowd->crowd())
        if (GameObject* runner = r.Get())
            half = std::max(half, std::fabs(runner->transform().position().x - rootX) + 0.3f);
    return half;
}

}  // namespace

AutoplayBot::AutoplayBot(Engine& engine, int levels, BotOptions options)
    : engine_(engine), levels_(levels), options_(options) {}

float AutoplayBot::ChooseTargetX(float crowdX, float crowdZ, int crowd, float minX, float maxX) {
    // The next pair of gates still ahead: aim at the better one of it.
    std::optional<float> gateX;
    float gateZ = crowdZ + kLookAhead;
    auto gates = ListGates();
    for (const GateInfo& g : gates) {
        if (!g.active || g.position.z + g.size.z * 0.5f < crowdZ) continue;
        const GateInfo* best = &g;
        int bestCount = ApplyGate(g, crowd);
        for (const GateInfo& o : gates) {
            if (o.gate != g.pair || !o.active) continue;
            int c = ApplyGate(o, crowd);
            if (c > bestCount || (c == bestCount && std::fabs(o.position.x - crowdX) <
                                                        std::fabs(best->position.x - crowdX))) {
                best = &o;
                bestCount = c;
            }
        }
        gateX = best->position.x;
        gateZ = g.position.z;
        break;
    }

    auto obstacles = ListObstacles();
    const float half = CrowdHalfWidth();
    float bestX = gateX.value_or(crowdX);
    float bestCost = 1e30f;
    for (float x = minX; x <= maxX + 1e-3f; x += 0.25f) {
        float cost = 0;
        for (const ObstacleInfo& o : obstacles) {
            const float front = o.position.z - o.size.z * 0.5f - crowdZ;
            const float back = o.position.z + o.size.z * 0.5f - crowdZ;
            if (!o.active || back < -1.0f || front > kLookAhead) continue;
            // Runners lost, in per cent of the crowd: near ones count most, the ones past the
            // next gate only once it is taken.
            float weight = 10.0f / (1.0f + std::max(0.0f, front) / 30.0f);
            if (gateX && front > gateZ - crowdZ) weight *= 0.1f;
            cost +=
                weight * 100.0f *
                Overlap(x, half, o.position.x - o.size.x * 0.5f, o.position.x + o.size.x * 0.5f);
        }
        if (gateX) {
            // Lined up with the gate once it is near; before that, the way there is free.
            float dz = std::max(0.0f, gateZ - crowdZ);
            cost += std::fabs(x - *gateX) * (1.0f + 100.0f / (1.0f + dz / 3.0f));
        } else {
            cost += std::fabs(x - crowdX) * 0.2f;
        }
        if (cost < bestCost) {
            bestCost = cost;
            bestX = x;
        }
    }
    return std::clamp(bestX, minX, maxX);
}

void AutoplayBot::Frame() {
    if (!options_.frame) {
        engine_.RunFrame(kFrame);
    } else if (!options_.frame()) {
        engine_.Quit();
    }
}

bool AutoplayBot::HandleFullScreenAd() {
    if (!FullScreenAd::Covered()) return false;
    // A player's finger is off the track while an ad covers it; a placeholder is closed as a
    // player would close it, the channel's own ad is waited out.
    ReleasePointer();
    if (engine_.Find(kAdClose)) UiSystem::ClickByPath(kAdClose);
    return true;
}

bool AutoplayBot::SitOutFullScreenAd() {
    if (!HandleFullScreenAd()) return false;
    Frame();
    return true;
}

void AutoplayBot::ReleasePointer() {
    if (!pressed_) return;
    Input::State().OnPointerUp(pointerX_, UiScreen::height() * 0.3f);
    pressed_ = false;
}

void AutoplayBot::Steer(float targetX) {
    Player_increas_dec* crowd = FindCrowd();
    CrowdDrag* drag = crowd ? crowd->gameObject().GetComponentInChildren<CrowdDrag>(true) : nullptr;
    if (!drag) drag = engine_.FindObjectOfType<CrowdDrag>();
    auto pos = CrowdRootPosition();
    if (!drag || !pos || drag->Sensitivity() <= 0) return;
    const float width = static_cast<float>(UiScreen::width());
    // Low on the screen, where a thumb rests and no button sits during a run.
    const float y = UiScreen::height() * 0.3f;
    float dxPixels = (targetX - pos->x) / drag->Sensitivity();
    dxPixels = std::clamp(dxPixels, -width * 0.04f, width * 0.04f);
    if (!pressed_) {
        pointerX_ = width * 0.5f;
        Input::State().OnPointerDown(pointerX_, y);
        pressed_ = true;
        return;  // a press carries no movement
    }
    float next = pointerX_ + dxPixels;
    if (next < width * 0.05f || next > width * 0.95f) {
        // Out of room: lift the finger and put it down in the middle again.
        ReleasePointer();
        return;
    }
    pointerX_ = next;
    Input::State().OnPointerMove(pointerX_, y);
}

bool AutoplayBot::WaitForLevel() {
    for (int i = 0, ads = 0; i < 600; ++i) {
        if (engine_.activeScene().buildIndex() >= 1 && FindCrowd()) return true;
        if (engine_.quitRequested()) return false;
        // A splash holds the start-up flow as long as it shows.
        if (ads < 60 * 60 && SitOutFullScreenAd()) {
            ++ads;
            --i;
            continue;
        }
        if (i == 120 && engine_.activeScene().buildIndex() == 0) {
            // A start scene without a start-up flow: go where that flow would go.
            Log::Info("autoplay: the start scene did not move on; loading 1MainMenu");
            SceneManager::LoadScene("1MainMenu");
        }
        Frame();
    }
    Log::Error("autoplay: no level scene came up");
    return false;
}

void AutoplayBot::ClaimExtras(LevelResult& out) {
    const bool parcel = Shown(kParcel);
    const bool timeLock = Shown(kTimeLock) && Prefs::GetString(kTimeLockKey) != "ok";
    const bool coinLock = Shown(kCoinLock);
    if (!parcel && !timeLock && !coinLock) return;
    if (Shown(kExtrasOpen)) UiSystem::ClickByPath(kExtrasOpen);
    if (parcel) {
        const int wallet = Prefs::GetInt(kWalletKey, 0);
        if (UiSystem::ClickByPath(kParcel))
            out.bought.push_back("parcel +" +
                                 std::to_string(Prefs::GetInt(kWalletKey, 0) - wallet));
    }
    // The countdown runs while the level is played; it starts again with every scene until one
    // lasts long enough, and Run reports it once its key says so.
    if (timeLock) UiSystem::ClickByPath(kTimeLock);
    if (coinLock) {
        const int wallet = Prefs::GetInt(kWalletKey, 0);
        UiSystem::ClickByPath(kCoinLock);
        if (Prefs::GetInt(kWalletKey, 0) < wallet)
            out.bought.push_back("coin lock -" +
                                 std::to_string(wallet - Prefs::GetInt(kWalletKey, 0)) + " wallet");
    }
    if (Shown(kExtrasClose)) UiSystem::ClickByPath(kExtrasClose);
}

void AutoplayBot::Shop(LevelResult& out) {
    ClaimExtras(out);
    const int before = KaleoTool::GetCoin();
    // A colour change whenever a free one is left.
    if (Shown("Upgrades/Color/Color_Normal") && UiSystem::ClickByPath("Upgrades/Color"))
        out.bought.push_back("colour " + std::to_string(KaleoTool::GetCurrentSkinIndex()));
    // One upgrade a run: the cheaper of the two the balance covers, the runners on a tie.
    const int characterCost =
        KaleoTool::GetCharacterUpGradeCostByLevel(KaleoTool::GetCharacterLv());
    const int coinCost = KaleoTool::GetCoinUpGradeByLv(KaleoTool::GetCoinLv());
    const bool character = Shown("Upgrades/Character/CoinCharacter_Normal");
    const bool coin = Shown("Upgrades/Coin/Coin_Normal");
    const int beforeUpgrade = KaleoTool::GetCoin();
    const auto price = [&] {
        return " for " + std::to_string(beforeUpgrade - KaleoTool::GetCoin()) + " coins";
    };
    if (character && (!coin || characterCost <= coinCost)) {
        if (UiSystem::ClickByPath("Upgrades/Character"))
            out.bought.push_back("character level " + std::to_string(KaleoTool::GetCharacterLv()) +
                                 price());
    } else if (coin) {
        if (UiSystem::ClickByPath("Upgrades/Coin"))
            out.bought.push_back("coin level " + std::to_string(KaleoTool::GetCoinLv()) + price());
    }
    out.coinsSpent += before - KaleoTool::GetCoin();
}

bool AutoplayBot::PlayLevel(LevelResult& out) {
    out.buildIndex = engine_.activeScene().buildIndex();
    out.scene = engine_.activeScene().name();
    out.level = int64_t{LevelsWon()} + 1;
    const int wonBefore = LevelsWon();
    Frame();  // let the level's menu open
    for (int i = 0; i < 60 * 60 && SitOutFullScreenAd(); ++i) {
    }
    if (options_.economy) Shop(out);

    // A level without the menu (a scene loaded on its own) starts the way the button would.
    bool started = engine_.Find(kStartButton) && UiSystem::ClickByPath(kStartButton);
    if (!started) EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});

    const double t0 = engine_.time().time;
    const double real0 = engine_.time().unscaledTime;
    while (!engine_.quitRequested()) {
        if (engine_.time().unscaledTime - real0 > kMaxRunRealSeconds) {
            Log::Error("autoplay: the run did not end in time");
            return false;
        }
        if (SitOutFullScreenAd()) continue;
        Player_increas_dec* crowd = FindCrowd();
        if (!crowd) break;
        if (LevelsWon() > wonBefore || crowd->winPaid()) {
            out.won = true;
            out.crowdAtFinish = crowd->crowdCount();
            break;
        }
        GameObject* loss = crowd->lossScrene.Get();
        if (loss && loss->activeInHierarchy()) break;
        if (engine_.time().time - t0 > kMaxRunSeconds) {
            Log::Error("autoplay: the run did not end in time");
            return false;
        }
        auto pos = CrowdRootPosition();
        auto limits = FindCrowdLimits();
        if (pos && limits && options_.steer)
            Steer(ChooseTargetX(pos->x, pos->z, CrowdSize(), limits->minX, limits->maxX));
        Frame();
    }
    ReleasePointer();
    out.seconds = static_cast<float>(engine_.time().time - t0);
    // The reward is paid when the win panel opens; give the panel a moment.
    engine_.Advance(0.5f, kFrame);
    return true;
}

bool AutoplayBot::LeaveLevel(bool won) {
    // On to the next level the way the panels lead; where a build has no such panels, the
    // same road directly.
    const int scene = engine_.activeScene().buildIndex();
    Ref<GameObject> crowdObj(FindCrowd() ? &FindCrowd()->gameObject() : nullptr);
    std::vector<const char*> done;
    const double t0 = engine_.time().unscaledTime;
    while (crowdObj && engine_.time().unscaledTime - t0 < 30.0 && !engine_.quitRequested()) {
        if (SitOutFullScreenAd()) continue;
        float wait = 0.1f;
        for (const PanelStep& step : kPanelSteps) {
            if (step.once && std::find(done.begin(), done.end(), step.path) != done.end()) continue;
            GameObject* target = engine_.Find(step.path);
            if (!target || !UiSystem::ClickByPath(step.path)) continue;
            if (step.once) done.push_back(step.path);
            wait = step.waitAfter;
            break;
        }
        engine_.Advance(wait, kFrame);
    }
    if (crowdObj && !engine_.quitRequested()) {
        Log::Warning("autoplay: the panels did not lead on; taking the level flow directly");
        if (Player_increas_dec* crowd = FindCrowd()) {
            if (won)
                crowd->loadRandScene();
            else
                SceneManager::LoadScene(scene);
        }
        Frame();
    }
    return !engine_.quitRequested();
}

bool AutoplayBot::Run(const std::function<void(const LevelResult&)>& onLevel) {
    for (int played = 0; played < levels_; ++played) {
        if (!WaitForLevel()) return false;
        LevelResult r;
        const int balanceBefore = KaleoTool::GetCoin();
        const bool timeLockOpen = Prefs::GetString(kTimeLockKey) == "ok";
        if (!PlayLevel(r)) return false;
        // A run cut short (the game quit, a window's frame count ran out) is neither won nor lost.
        if (engine_.quitRequested() && !r.won) return false;
        // Through the panels first: a multiplied reward or a chest adds to the balance.
        bool left = LeaveLevel(r.won);
        if (!timeLockOpen && Prefs::GetString(kTimeLockKey) == "ok")
            r.bought.push_back("timed lock");
        r.balance = KaleoTool::GetCoin();
        r.coinsPaid = r.balance - balanceBefore + r.coinsSpent;
        onLevel(r);
        if (!left) return false;
    }
    return true;
}

std::string FormatLevelResult(const LevelResult& r) {
    char line[200];
    int n = std::snprintf(line, sizeof line,
                          "level %lld (%s, %.1f s): ", static_cast<long long>(r.level),
                          r.scene.c_str(), r.seconds);
    n = std::max(0, std::min(n, static_cast<int>(sizeof line)));
    if (r.won) {
        std::snprintf(line + n, sizeof line - n,
                      "won with %d runners at the finish, +%d coins, balance %d", r.crowdAtFinish,
                      r.coinsPaid, r.balance);
    } else {
        std::snprintf(line + n, sizeof line - n, "lost, +%d coins, balance %d", r.coinsPaid,
                      r.balance);
    }
    std::string out = line;
    if (!r.bought.empty()) {
        out += "; bought ";
        for (size_t i = 0; i < r.bought.size(); ++i) out += (i ? ", " : "") + r.bought[i];
    }
    return out;
}

int RunAutoplay(Engine& engine, const AppOptions& o, std::function<bool()> frame) {
    AutoplayBot bot(engine, o.levels, BotOptions{o.botSteers, true, std::move(frame)});
    int wins = 0, played = 0;
    bool ok = bot.Run([&](const LevelResult& r) {
        ++played;
        wins += r.won ? 1 : 0;
        std::printf("%s\n", FormatLevelResult(r).c_str());
        std::fflush(stdout);
    });
    std::printf("autoplay: %d of %d levels won, balance %d\n", wins, played, KaleoTool::GetCoin());
    return ok ? 0 : 1;
}

}  // namespace crowdrun
