/*
 * Checks the level progress bar's fill and its two level labels against a crowd moved by hand
 * along z. Each test builds a crowd, calls MakeBar() and runs one frame with the crowd still at
 * its start, so the bar measures from there. The fill is then the distance run as a share of the
 * way from start to finish.
 */
#include "gameplay/level_progress_bar.h"

#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

class LevelProgressBarTest : public GameplayTest {
protected:
    LevelProgressBar* MakeBar() {
        // The scope lasts until the return, so all three references are wired before it closes.
        ConstructionScope scope(engine);
        GameObject* root = GameObject::Create("LevelProgress");
        bar = root->AddComponent<LevelProgressBar>();
        fill = GameObject::Create("Fill", &root->transform())->AddComponent<Image>();
        from = GameObject::Create("From", &root->transform())->AddComponent<Text>();
        to = GameObject::Create("To", &root->transform())->AddComponent<Text>();
        bar->fill = fill;
        bar->levelText = from;
        bar->nextLevelText = to;
        return bar;
    }
    LevelProgressBar* bar = nullptr;
    Image* fill = nullptr;
    Text *from = nullptr, *to = nullptr;
};

TEST_F(LevelProgressBarTest, FillsFromTheStartToTheFinishLineAndShowsTheLevelAndTheNext) {
    Prefs::SetInt(KaleoTool::kLvlCount, 4);
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd(Vec3{0, 0, 10});
    MakeFinish(110);
    MakeBar();
    engine.RunFrame(kFrame);
    EXPECT_EQ(from->text(), "5");
    EXPECT_EQ(to->text(), "6");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);

    // With the start at 10 and the finish at 110, z 35 gives (35 - 10) / 100 = 0.25. The step from
    // 60 back to 0 shows that the fill follows the crowd backwards too; positions outside the run
    // are held at 0 and 1.
    const std::pair<float, float> cases[] = {{35, 0.25f}, {60, 0.5f}, {0, 0}, {110, 1}, {140, 1}};
    for (auto [z, expected] : cases) {
        crowd.root->transform().SetPosition(Vec3{0, 0, z});
        engine.RunFrame(kFrame);
        EXPECT_NEAR(fill->fillAmount(), expected, 1e-4) << z;
    }
    // The win counts the level at once; the bar keeps the level it was played as.
    Prefs::SetInt(KaleoTool::kLvlCount, 5);
    engine.RunFrame(kFrame);
    EXPECT_EQ(from->text(), "5");
}

TEST_F(LevelProgressBarTest, AnEmptiedCrowdRunsOnButTheBarStaysWhereItWasLost) {
    Prefs::SetInt(KaleoTool::kCharacterLv, 3);
    CrowdParts crowd = MakeCrowd();
    MakeFinish(100);
    MakeBar();
    engine.RunFrame(kFrame);
    crowd.root->transform().SetPosition(Vec3{0, 0, 40});
    engine.RunFrame(kFrame);
    while (crowd.ctl->crowdCount() > 0) crowd.ctl->RemoveElements(crowd.ctl->crowd().back().Get());
    crowd.root->transform().SetPosition(Vec3{0, 0, 90});
    engine.RunFrame(kFrame);
    // 40 of the 100 units were run with members left; following the empty root to 90 would give
    // 0.9.
    EXPECT_NEAR(bar->progress(), 0.4f, 1e-4);
}

TEST_F(LevelProgressBarTest, WithoutAFinishLineTheBarStaysEmpty) {
    CrowdParts crowd = MakeCrowd();
    MakeBar();
    engine.RunFrame(kFrame);
    crowd.root->transform().SetPosition(Vec3{0, 0, 50});
    engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
