/*
 * Checks the easing curves at their ends, at hand-computed points inside, around the middle and by
 * name. The list of curves drives the tests that hold for every entry, while the other tests pick
 * the curves whose shape they concern.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace crowdrun {
namespace {

// A new curve has to be added here by hand, or the tests for end points and names pass without
// looking at it.
constexpr Ease kAll[] = {
    Ease::Linear,    Ease::InQuad,     Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,  Ease::InOutQuart,
    Ease::InSine,    Ease::OutSine,    Ease::InOutSine, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo, Ease::InBack,     Ease::OutBack,   Ease::InOutBack,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // NaN fails every ordered comparison, so a plain clamp by t <= 0 and t >= 1 would let it
    // through. It has to come out as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Ease e : kAll) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
        EXPECT_EQ(Evaluate(e, nan), 0.0f);
    }
}

TEST(Ease, PennerValuesInside) {
    const double pi = 3.14159265358979323846;
    // s sets how far the Back curves swing past their ends. The in-out form uses the larger s2,
    // about 2.595.
    const double s = 1.70158, s2 = s * 1.525;
    struct Case {
        Ease ease;
        float t;
        double expected;
    };
    // An Out value mirrors its In value, so cubic at 0.5 gives 0.125 and 1 - 0.125 = 0.875. An
    // in-out curve at 0.25 is half the In curve at 0.5, here 0.0625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InQuad, 0.3f, 0.09},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::InOutQuad, 0.25f, 0.125},
        {Ease::InOutQuad, 0.75f, 0.875},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::OutCubic, 0.5f, 0.875},
        {Ease::InOutCubic, 0.25f, 0.0625},
        {Ease::InOutCubic, 0.75f, 0.9375},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::OutQuart, 0.5f, 0.9375},
        {Ease::InOutQuart, 0.25f, 0.03125},
        {Ease::InOutQuart, 0.75f, 0.96875},
        {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.25f, (1 - std::cos(pi / 4)) / 2},
        {Ease::InExpo, 0.5f, 0.03125},
        {Ease::OutExpo, 0.5f, 0.96875},
        {Ease::InOutExpo, 0.25f, 0.015625},
        {Ease::InOutExpo, 0.75f, 0.984375},
        {Ease::InBack, 0.5f, 0.125 * (s + 1) - 0.25 * s},
        {Ease::OutBack, 0.5f, 1 - 0.125 * (s + 1) + 0.25 * s},
        {Ease::InOutBack, 0.25f, 0.5 * 0.25 * ((s2 + 1) * 0.5 - s2)},
        {Ease::InOutBack, 0.75f, 0.5 * (0.25 * ((s2 + 1) * -0.5 + s2) + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " t=" + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5);
    }
}

TEST(Ease, InOutCurvesAreSymmetricAndContinuousAtTheMiddle) {
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutSine,
                   Ease::InOutExpo, Ease::InOutBack}) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5);
        // Catches a jump where the two halves meet. Even the steepest curve here, InOutExpo,
        // climbs only about 0.00014 between these points.
        EXPECT_NEAR(Evaluate(e, 0.49999f), Evaluate(e, 0.50001f), 1e-3);
        // Point symmetry about the middle: InOutCubic gives 0.004 at 0.1 and 0.996 at 0.9, which
        // add up to 1.
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1 - t), 1.0f, 1e-5);
    }
}

TEST(Ease, BackCurvesOvershoot) {
    // InBack gives about -0.046 here, and OutBack at 0.8 mirrors it at about 1.046.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

TEST(Ease, NamesRoundTrip) {
    for (Ease e : kAll) {
        // For Linear this start value already matches, so there only the returned true proves the
        // parse.
        Ease read = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(e), read)) << EaseName(e);
        EXPECT_EQ(read, e);
    }
    // A failed parse must leave the output alone, so a caller can set a default beforehand.
    Ease untouched = Ease::InBack;
    EXPECT_FALSE(ParseEase("outquad", untouched));
    EXPECT_FALSE(ParseEase("", untouched));
    EXPECT_EQ(untouched, Ease::InBack);
}

}  // namespace
}  // namespace crowdrun
