/*
 * Checks how covers with different owners stop the game together, and how a timed cover ends by
 * itself. A cover is known by the address passed in; while one is left the time scale is 0 and the
 * sound output is paused, and when the last goes the earlier time scale returns. Frames have to
 * run between the steps for input and timed covers to catch up.
 */
#include "sdk/full_screen_ad.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class FullScreenAdTest : public EngineTest {
protected:
    bool Silent() { return engine.System<AudioSystem>().outputPaused(); }
    // Only the addresses matter: two members make two distinct owners, though both hold 0.
    const char a = 0, b = 0;
};

TEST_F(FullScreenAdTest, TheGameStandsUntilTheLastCoverGoesAndGetsItsOwnTimeScaleBack) {
    // Not the usual 1, so going back to a fixed default would fail the checks at the end.
    Time::SetTimeScale(0.5f);
    Input::State().OnPointerDown(10, 10);
    engine.RunFrame(kFrame);
    ASSERT_TRUE(Input::GetMouseButton(0));

    FullScreenAd::Cover(&a);
    FullScreenAd::Cover(&b);
    FullScreenAd::Cover(&a);  // the same cover again counts once
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(Silent());
    // The silence comes from pausing the output; the game's own pause flag stays as it was.
    EXPECT_FALSE(AudioListener::pause);
    engine.RunFrame(kFrame);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the finger that was down is let go";

    FullScreenAd::Uncover(&a);
    EXPECT_TRUE(FullScreenAd::Covered());
    EXPECT_EQ(Time::timeScale(), 0);
    FullScreenAd::Uncover(&b);
    EXPECT_FALSE(FullScreenAd::Covered());
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(Silent());
    FullScreenAd::Uncover(&b);  // once gone, gone
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(FullScreenAdTest, ATimedCoverEndsAtTheStartOfTheFrameAfterItsTimeWithItsScreen) {
    // Reads false once the object is destroyed, so it can still be asked after the cover has taken
    // the screen away.
    Ref<GameObject> screen(GameObject::Create("Screen"));
    // Steps a binary fraction long, so the clock reads exactly 0.25 s after two of them.
    FullScreenAd::CoverFor(&a, 0.25, screen.Get());
    engine.RunFrame(0.125f);
    EXPECT_TRUE(FullScreenAd::Covered());
    engine.RunFrame(0.125f);  // its time is up in this frame's updates
    EXPECT_TRUE(FullScreenAd::Covered()) << "nothing can be pressed before the next frame";
    engine.RunFrame(0.125f);
    EXPECT_FALSE(FullScreenAd::Covered());
    EXPECT_FALSE(screen) << "what it showed goes with it";
    EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace crowdrun
