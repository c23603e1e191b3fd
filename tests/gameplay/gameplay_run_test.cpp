// A level read from a scene file, played from the start button to the next level: the scene
// fields bind by their written names and the pieces work together under physics and input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gameplay/loading_screne_on_next.h"
#include "gameplay/rotate_self.h"
#include "gameplay_fixture.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace crowdrun::gameplay_test {
namespace {

// A file that cannot be opened yields an empty string rather than an error, because nothing is
// copied from the failed stream. SetUp checks for that, so a wrong path stops the test before its
// body runs.
std::string FixtureText(const char* name) {
    std::ifstream in(std::filesystem::path(CROWDRUN_TESTS_DIR) / "gameplay/fixtures" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameplayRunTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        std::string level = FixtureText("gameplay_run.json");
        ASSERT_FALSE(level.empty());
        auto empty = [](Scene&, std::string&) { return true; };
        // The text is captured by value, so the builder in the build list keeps its own copy after
        // SetUp has returned.
        auto file = [level](Scene&, std::string& error) {
            return BuildSceneFromJson(level, "gameplay_run.json", error);
        };
        // The level sits at index 1 with an empty scene on either side. Index 2 gives the Next
        // button somewhere to go, and its number proves which scene was reached.
        SceneManager::SetBuildList({SceneEntry{"Start", "", empty},
                                    SceneEntry{"1MainMenu", "", file},
                                    SceneEntry{"2Level", "", empty}});
        SceneManager::LoadScene(1);
        engine.RunFrame(kFrame);  // the load completes at the end of this frame
        engine.RunFrame(kFrame);  // the level's first frame
    }
    template <class T>
    T* On(const char* path) {
        // The search has to include inactive objects, since the tests look up panels that are
        // still closed and a gate that has been used up. A missing object and a missing component
        // both give null.
        GameObject* go = UiSystem::FindIncludingInactive(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

TEST_F(GameplayRunTest, SceneFieldsBindByTheirWrittenNames) {
    // The last log line is streamed only when the assertion fails, so a level that did not build
    // reports its own reason.
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), 1) << log.Lines().back().text;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    auto* crowd = On<Player_increas_dec>("/Crowd");
    ASSERT_NE(crowd, nullptr);
    EXPECT_TRUE(crowd->man && crowd->splashImage);
    EXPECT_EQ(crowd->lossScrene.Get(), UiSystem::FindIncludingInactive("/Canvas/LossPanel"));
    EXPECT_EQ(crowd->winPanel.Get(), UiSystem::FindIncludingInactive("/Canvas/WinPanel"));
    EXPECT_EQ(crowd->render.Get(), On<SkinnedMeshRenderer>("/Crowd/Leader"));
    EXPECT_EQ(crowd->text.Get(), On<TextMesh>("/Crowd/Counter"));
    EXPECT_EQ(crowd->mater, skins[0]);

    ASSERT_NE(SkinManager::_instance.Get(), nullptr);
    EXPECT_EQ(SkinManager::_instance->skiens, skins);
    // The skin manager comes from the level file but must have moved to the persistent scene, so
    // it does not go away with the level on the next load.
    EXPECT_EQ(SkinManager::_instance->gameObject().scene(), &engine.persistentScene());

    auto* side = On<SidewayMovement>("/Crowd");
    EXPECT_EQ(side->_minLimitAmount, -4);
    EXPECT_EQ(side->_maxLimitAmount, 4);
    EXPECT_EQ(side->_mouseInput.Get(), On<MouseInput>("/Crowd"));
    EXPECT_EQ(On<ForwardMovement>("/Crowd")->_speed, 17);
    EXPECT_EQ(On<CrowdDrag>("/Crowd")->mouseInput.Get(), On<MouseInput>("/Crowd"));

    auto* cam = On<CsmeraFollow>("/Main Camera");
    EXPECT_EQ(cam->target.Get(), &crowd->transform());
    EXPECT_EQ(cam->offset, Vec3(0, 9, -12));
    EXPECT_EQ(cam->smoothspeed, 0.125f);

    auto* finish = On<finishLine>("/FinishLine");
    EXPECT_TRUE(finish->coin);
    EXPECT_EQ(finish->endposCOin.Get(), engine.Find("/Canvas"));

    auto* loader = On<loadingScrene_OnNext>("/Canvas/Loader");
    EXPECT_EQ(loader->loadingscrene.Get(), UiSystem::FindIncludingInactive("/Canvas/Loading"));
    EXPECT_EQ(loader->slider.Get(), On<Slider>("/Canvas/Loading/Bar"));
    EXPECT_TRUE(loader->showAd);
    EXPECT_EQ(loader->SceneName, "Next");

    auto* add = On<M_Calculation>("/Gates/AddGate");
    EXPECT_TRUE(add->useManual && add->plus_b);
    // The operand is drawn at random during the level's first frame, so the expected label is
    // built from the field and not from a fixed number.
    EXPECT_EQ(On<TextMesh>("/Gates/AddGate/Label")->text(), "+" + std::to_string(add->plus));
    EXPECT_EQ(On<TextMesh>("/Gates/SubGate/Label")->text(),
              "-" + std::to_string(On<M_Calculation>("/Gates/SubGate")->minus));
    EXPECT_NE(On<hurdel>("/Block"), nullptr);
    EXPECT_NE(On<RotateSelf>("/Decor"), nullptr);
    EXPECT_EQ(UiSystem::GetTextByPath("/Canvas/levlCount"), "关卡 1");
    EXPECT_EQ(UiSystem::GetTextByPath("/Canvas/CoinTxt"), "0");
}

TEST_F(GameplayRunTest, SteerIntoTheAddGateDodgeTheBlockFinishAndMoveOn) {
    auto* crowd = On<Player_increas_dec>("/Crowd");
    ASSERT_NE(crowd, nullptr);
    // The drawn operand is the basis for the later expectations. If it is 5, the crowd grows from
    // 1 to 6, six coins fly and 6 is stored.
    const int plus = On<M_Calculation>("/Gates/AddGate")->plus;

    EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {});
    EXPECT_EQ(engine.Find("/Hint"), nullptr);  // the start hint is gone
    // Half a track to the left is -2.5 at 8 units per screen width.
    auto drag = std::make_shared<ScriptedInput>();
    // The distance is a share of the screen width, 2.5 / 8 = 0.3125, so the crowd moves the same
    // 2.5 units at whatever width the screen has.
    drag->Press(270, 300).DragTo(270 - 2.5f * UiScreen::width() / 8, 300, 10).Release();
    engine.System<InputSystem>().SetScript(drag);
    engine.Advance(0.5f);
    EXPECT_NEAR(crowd->transform().position().x, -2.5f, 1e-3);

    // Together with the 0.5 s of steering this makes 1.5 s at 17 units per second, which is the
    // 25.5 in the note.
    engine.Advance(1.0f);  // z = 25.5: through the gate
    EXPECT_EQ(crowd->crowdCount(), 1 + plus);
    EXPECT_EQ(UiSystem::GetTextByPath("/Crowd/Counter"), std::to_string(1 + plus));
    EXPECT_FALSE(UiSystem::FindIncludingInactive("/Gates/AddGate")->activeSelf());

    auto* finish = On<finishLine>("/FinishLine");
    // The frame limit turns a crowd that never arrives into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 400 && !finish->winScheduled(); ++i) engine.RunFrame(kFrame);
    ASSERT_TRUE(finish->winScheduled());
    // The win panel opens 1.2 s after the first arrival, so 1.3 s is just enough for it to be open
    // and paid.
    engine.Advance(1.3f);
    EXPECT_EQ(crowd->crowdCount(), 1 + plus);  // nobody lost to the block on the other side
    EXPECT_EQ(finish->coinCount(), 1 + plus);
    EXPECT_TRUE(UiSystem::FindIncludingInactive("/Canvas/WinPanel")->activeSelf());
    EXPECT_EQ(UiSystem::GetTextByPath("/Canvas/WinPanel/Coins"), "\n" + std::to_string(1 + plus));
    // The stored coins equal the runner count because this run starts with no coins saved and no
    // coin level that would add a bonus.
    EXPECT_EQ(Prefs::GetInt(KaleoTool::kGameCoin), 1 + plus);
    EXPECT_FALSE(UiSystem::FindIncludingInactive("/Canvas/LossPanel")->activeSelf());

    ASSERT_TRUE(UiSystem::ClickByPath("/Canvas/WinPanel/Next"));
    // The click only requests the load. The new scene becomes active at the end of this frame, so
    // the index is read after it.
    engine.RunFrame(kFrame);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 2);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
