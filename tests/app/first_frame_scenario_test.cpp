// The first frames of a launch in a real window (SDL's off-screen driver): a scene that comes
// in is drawn only once its start hooks have run, so nothing that hides itself at start
// (the feedback panel without a form address) and no text still waiting for its line feeds
// ever reaches the screen.
#include <gtest/gtest.h>

#ifdef HAVE_CROWDRUN_DESKTOP
#include <cstdlib>
#include <string>

#include "platform/desktop/desktop_session.h"
#include "tests/app/game_scenario.h"

namespace crowdrun {
namespace {

class FirstFrameScenario : public GameScenario {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The window goes before the base's reset of the screen and the engine.
    void TearDown() override { session.reset(); }

    static bool UnderFeedbackPanel(const GameObject* o) {
        for (const Transform* t = &o->transform(); t; t = t->parent())
            if (t->gameObject().name() == "FeedbackPanel") return true;
        return false;
    }

    std::unique_ptr<DesktopSession> session;
};

TEST_F(FirstFrameScenario, NoSceneIsDrawnBeforeItsStartHooksRan) {
    unsetenv("CROWDRUN_FEEDBACK_URL");  // the feedback panel hides itself at start
    session = std::make_unique<DesktopSession>(engine);
    DesktopOptions o;
    o.hidden = true;
    o.audio = false;
    if (!session->Open(o)) GTEST_SKIP() << "no OpenGL context on SDL's offscreen driver";

    ASSERT_TRUE(engine.LoadSceneNow(0));
    int levelFrames = 0;
    for (int frame = 0; frame < 240 && levelFrames < 5; ++frame) {
        ASSERT_TRUE(session->StepFixed(kFrame));
        if (ActiveIndex() == 1 && !session->drawnUi().empty()) ++levelFrames;
        for (const UiElementView& e : session->drawnUi()) {
            ASSERT_FALSE(UnderFeedbackPanel(e.object))
                << "frame " << frame << " drew " << e.object->transform().Path();
            if (e.kind == UiElementKind::Text) {
                ASSERT_EQ(std::string(e.text).find("\\n"), std::string::npos)
                    << "frame " << frame << " drew " << e.object->transform().Path();
            }
        }
    }
    EXPECT_EQ(levelFrames, 5) << "the first level came up on screen";
    EXPECT_EQ(session->heldFrames(), 1) << "the frame the level came in at was not shown";
}

}  // namespace
}  // namespace crowdrun
#endif
