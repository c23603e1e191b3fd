// A lost run stays lost, in the shipped second level: once the loss panel shows, nothing on
// the track acts on the empty crowd any more, nothing is paid and nothing is stored.
#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "gameplay/finish_line.h"
#include "gameplay/movement.h"
#include "meta/ui_canvas_game_ui.h"
#include "tests/app/game_scenario.h"

namespace crowdrun {
namespace {

class LostRunScenario : public GameScenario {};

// The first gate pair of level 2 is "+N" on the left and "-N" (N at least 5) on the right.
constexpr int kLevel = 2;
constexpr float kSubtractX = 2.5f;
constexpr float kAddX = 2.5f;  // the "+N" gate of the third pair, past the loss

TEST_F(LostRunScenario, AnEmptiedCrowdPassesAPlusGateAndTheFinishAndNothingIsPaid) {
    Launch();
    EnterLevel(kLevel);
    Player_increas_dec* crowd = FindCrowd();
    ASSERT_NE(crowd, nullptr);
    ASSERT_EQ(crowd->crowdCount(), 1);
    Click("StartGame_Bt");

    // Into the "-N" gate: the crowd empties and the loss panel follows.
    Vec3 p = crowd->transform().position();
    crowd->transform().SetPosition({kSubtractX, p.y, p.z});
    for (int i = 0; i < 5 * 60 && !Visible("/Canvas/LossPanel"); ++i) engine.RunFrame(kFrame);
    ASSERT_TRUE(Visible("/Canvas/LossPanel"));
    EXPECT_EQ(crowd->crowdCount(), 0);
    EXPECT_TRUE(crowd->runLost());

    // The root stands still, and a StartGame now changes nothing.
    const float stoppedAt = crowd->transform().position().z;
    EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
    engine.Advance(1.0f, kFrame);
    EXPECT_EQ(crowd->transform().position().z, stoppedAt);
    EXPECT_FALSE(crowd->GetComponent<ForwardMovement>()->running());

    // Carried on anyway through the third pair's "+N" gate and over the finish.
    std::vector<GateInfo> gates = ListGates();
    const GateInfo* add = nullptr;
    for (const GateInfo& g : gates)
        if (g.op == GateInfo::kAdd && g.position.z > 140 && g.position.x > 0) add = &g;
    ASSERT_NE(add, nullptr) << "level 2 has a \"+N\" gate on the right of its third pair";
    Ref<GameObject> addGate(add->gate);
    Walk(kAddX, *FinishLineZ() + 10 - stoppedAt);
    EXPECT_GT(crowd->transform().position().z, *FinishLineZ());
    EXPECT_EQ(crowd->crowdCount(), 0) << "the \"+N\" gate did not refill the crowd";
    EXPECT_TRUE(addGate && addGate->activeSelf()) << "the gate was not used up either";

    // Even a runner that got onto the track now (an upgrade) is nobody's win at the finish.
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddPeople, {});
    Walk(0, 1);
    Vec3 at = crowd->transform().position();
    crowd->transform().SetPosition({0, at.y, *FinishLineZ() - 3});
    Walk(0, 8);
    engine.Advance(2.0f, kFrame);

    auto* finish = engine.FindObjectOfType<finishLine>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->coinCount(), 0);
    EXPECT_FALSE(finish->winScheduled());
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin, 0), 0);
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount, 0), 0);
    EXPECT_EQ(KaleoTool::WinCoin, 0);
    prefs.Reopen();
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kLvlCount, 0), 0) << "nothing was stored either";
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin, 0), 0);

    // The loss panel alone: no win panel under it, no menu, still the same level.
    EXPECT_TRUE(Visible("/Canvas/LossPanel"));
    EXPECT_FALSE(Visible("/Canvas/WinPanel"));
    auto* menu = engine.FindObjectOfType<UiCanvas_GameUI>(true);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->gameObject().activeSelf());
    EXPECT_EQ(ActiveIndex(), kLevel);

    // Its button is the way on: the same level again, with a fresh crowd.
    Click("/Canvas/LossPanel/HomeReturn_Bt");
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(ActiveIndex(), kLevel);
    ASSERT_NE(FindCrowd(), nullptr);
    EXPECT_FALSE(FindCrowd()->runLost());
    EXPECT_EQ(FindCrowd()->crowdCount(), 1);
}

}  // namespace
}  // namespace crowdrun
