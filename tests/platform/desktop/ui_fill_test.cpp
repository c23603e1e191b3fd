// Filled images: the part of the rectangle a fill shows, for each method and origin.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/ui_draw.h"

namespace crowdrun {
namespace {

struct Covered {
    float area = 0;
    Vec2 centroid;
};

// Area and centroid of a triangle fan around fan[0].
Covered Measure(const std::vector<Vec2>& fan) {
    // The sums rely on Vec2 starting at zero. A fan of fewer than three points never enters the
    // loop, so an empty fill comes back with area 0 and a zero centroid.
    Covered c;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vec2 a = fan[0], b = fan[i], d = fan[i + 1];
        // Half the cross product. The absolute value makes the result the same for either winding,
        // so clockwise and anticlockwise fills measure alike: (0,0), (1,0), (1,1) gives 0.5 in
        // both directions.
        const float area = std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
        c.area += area;
        // Each triangle's own centroid is weighted by its area; the division by the total waits
        // until the loop has ended.
        c.centroid.x += area * (a.x + b.x + d.x) / 3;
        c.centroid.y += area * (a.y + b.y + d.y) / 3;
    }
    // Without the guard an empty fan would divide 0 by 0 and yield NaN.
    if (c.area > 0) c.centroid = {c.centroid.x / c.area, c.centroid.y / c.area};
    return c;
}

UiElementView Fill(FillMethod m, int origin, float amount, bool clockwise = true) {
    UiElementView e;
    e.imageType = ImageType::Filled;
    e.fillMethod = m;
    e.fillOrigin = origin;
    e.fillAmount = amount;
    e.fillClockwise = clockwise;
    return e;
}

TEST(UiFillTest, CoversTheRightShareOnTheRightSide) {
    struct Case {
        const char* what;
        UiElementView e;
        float area;
        float cx, cy;  // where the covered part's centre lies
    };
    // The rectangle is the unit square with y pointing up, so a top half centres on y 0.75. The
    // three-quarter case is the whole square less a quarter centred on (0.25, 0.75): x = (0.5 -
    // 0.0625) / 0.75 = 7/12 and y = (0.5 - 0.1875) / 0.75 = 5/12.
    const Case cases[] = {
        {"horizontal from the left", Fill(FillMethod::Horizontal, 0, 0.3f), 0.3f, 0.15f, 0.5f},
        {"horizontal from the right", Fill(FillMethod::Horizontal, 1, 0.3f), 0.3f, 0.85f, 0.5f},
        {"vertical from the top", Fill(FillMethod::Vertical, 1, 0.5f), 0.5f, 0.5f, 0.75f},
        // Clockwise on screen from six o'clock runs to nine: the lower left eighth.
        {"radial 360 an eighth", Fill(FillMethod::Radial360, 0, 0.125f), 0.125f, 1 / 3.0f,
         1 / 6.0f},
        {"radial 360 a half", Fill(FillMethod::Radial360, 0, 0.5f), 0.5f, 0.25f, 0.5f},
        {"radial 360 a half, anticlockwise", Fill(FillMethod::Radial360, 0, 0.5f, false), 0.5f,
         0.75f, 0.5f},
        // From twelve o'clock round to nine: all but the upper left quarter.
        {"radial 360 three quarters from the top", Fill(FillMethod::Radial360, 2, 0.75f), 0.75f,
         7 / 12.0f, 5 / 12.0f},
        {"radial 180 a half from the bottom", Fill(FillMethod::Radial180, 0, 0.5f), 0.5f, 0.25f,
         0.5f},
        {"radial 90 a half from the lower left", Fill(FillMethod::Radial90, 0, 0.5f), 0.5f, 0.33f,
         0.67f},
        {"empty", Fill(FillMethod::Radial360, 0, 0), 0, 0, 0},
        {"full", Fill(FillMethod::Radial360, 3, 1), 1, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const Covered m = Measure(UiFillPolygon(c.e));
        EXPECT_NEAR(m.area, c.area, 1e-4) << c.what;
        // An empty fill has no centre to compare.
        if (c.area == 0) continue;
        EXPECT_NEAR(m.centroid.x, c.cx, 0.02f) << c.what;
        EXPECT_NEAR(m.centroid.y, c.cy, 0.02f) << c.what;
    }
}

TEST(UiFillTest, EveryPointStaysInsideTheRectangle) {
    for (FillMethod m : {FillMethod::Radial360, FillMethod::Radial180, FillMethod::Radial90})
        for (int origin = 0; origin < 4; ++origin)
            for (float amount : {0.1f, 0.37f, 0.62f, 0.9f})
                for (const Vec2 p : UiFillPolygon(Fill(m, origin, amount))) {
                    // The slack allows for float rounding at the edges.
                    EXPECT_GE(p.x, -1e-5f);
                    EXPECT_LE(p.x, 1 + 1e-5f);
                    EXPECT_GE(p.y, -1e-5f);
                    EXPECT_LE(p.y, 1 + 1e-5f);
                }
}

}  // namespace
}  // namespace crowdrun
