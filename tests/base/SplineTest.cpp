/*
 * Fits curves through a few known points and compares coefficients, positions and segment lengths
 * with values worked out by hand, then gives SplineSolver two small linear systems. The parameter
 * t counts points: t = 2 is the third point, and GetMaxT is one less than the number of points.
 * Points come first and the fit second, because coefficients exist only once Make has run on the
 * Spline. Each axis holds four coefficients per segment, highest power first.
 */
#include "engine/base/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

Spline Make(std::initializer_list<Point> points, bool linear = false)
{
    Spline s;
    for (const Point& p : points)
        s.AddPoint(p);
    s.Make(linear);
    return s;
}

TEST(Spline, TwoPointsGiveASmoothstep)
{
    Spline s = Make({{0, 0}, {10, 0}});
    ASSERT_EQ(s.mCoefX.size(), 4u);
    // With zero slope at both ends, x(t) = -20t^3 + 30t^2. It gives 10 at t = 1, and -2.5 + 7.5 =
    // 5 at t = 0.5.
    EXPECT_FLOAT_EQ(s.mCoefX[0], -20);
    EXPECT_FLOAT_EQ(s.mCoefX[1], 30);
    EXPECT_EQ(s.mCoefX[2], 0.0f); // at rest when leaving
    EXPECT_EQ(s.mCoefX[3], 0.0f);
    EXPECT_NEAR(3 * s.mCoefX[0] + 2 * s.mCoefX[1] + s.mCoefX[2], 0, 1e-4); // and when arriving
    EXPECT_FLOAT_EQ(s.GetX(0.5f), 5);
    EXPECT_FLOAT_EQ(s.GetX(0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
    EXPECT_EQ(s.GetY(0.5f), 0.0f);
    ASSERT_EQ(s.mSegmentLengths.size(), 1u);
    EXPECT_EQ(s.mSegmentLengths[0], 10.0f);
}

TEST(Spline, CubicPassesThroughEveryPointSmoothly)
{
    Spline s = Make({{0, 0}, {10, 30}, {40, 20}, {45, -5}, {60, 10}});
    EXPECT_EQ(s.GetMaxT(), 4);
    const float xs[] = {0, 10, 40, 45, 60};
    const float ys[] = {0, 30, 20, -5, 10};
    for (int i = 0; i < 5; i++)
    {
        EXPECT_NEAR(s.GetX(static_cast<float>(i)), xs[i], 1e-4) << i;
        EXPECT_NEAR(s.GetY(static_cast<float>(i)), ys[i], 1e-4) << i;
    }
    // Slope and curvature agree on both sides of every inner point.
    for (int i = 0; i + 1 < 4; i++)
    {
        // Four coefficients make a segment, so b is the segment after a. The derivatives of a at
        // its t = 1 must equal those of b at its t = 0, which reduce to b[2] and 2 * b[1].
        const float* a = &s.mCoefY[static_cast<size_t>(i) * 4];
        const float* b = a + 4;
        EXPECT_NEAR(3 * a[0] + 2 * a[1] + a[2], b[2], 1e-3) << i;
        EXPECT_NEAR(6 * a[0] + 2 * a[1], 2 * b[1], 1e-3) << i;
    }
}

TEST(Spline, ThreePointsHitTheMiddleExactly)
{
    Spline s = Make({{0, 0}, {7, 3}, {10, 10}});
    EXPECT_EQ(s.GetPoint(1), Point(7, 3));
    EXPECT_EQ(s.GetMaxT(), 2);
}

TEST(Spline, OutsideTheRangeStaysOnTheEnds)
{
    Spline s = Make({{1, 2}, {7, 3}, {10, 10}});
    struct Case
    {
        float t;
        Point p;
    };
    // NAN compares false with everything, so it can slip through a plain range check; it has to
    // land on the first point.
    for (const Case& c : {Case{-1, {1, 2}}, Case{-0.5f, {1, 2}}, Case{0, {1, 2}}, Case{2, {10, 10}},
                          Case{5, {10, 10}}, Case{NAN, {1, 2}}})
    {
        Point p = s.GetPoint(c.t);
        EXPECT_NEAR(p.x, c.p.x, 1e-4) << c.t;
        EXPECT_NEAR(p.y, c.p.y, 1e-4) << c.t;
    }
}

TEST(Spline, LinearFit)
{
    Spline s = Make({{0, 0}, {10, 20}}, true);
    EXPECT_EQ(s.GetPoint(0.25f), Point(2.5f, 5));
    Spline three = Make({{0, 0}, {10, 20}, {10, 30}}, true);
    // Halfway through the second segment x stays at 10 and y is 20 + 0.5 * 10 = 25.
    EXPECT_EQ(three.GetPoint(1.5f), Point(10, 25));
}

TEST(Spline, TooFewPointsAndClear)
{
    Spline empty;
    EXPECT_EQ(empty.GetMaxT(), -1);
    empty.Make();
    EXPECT_TRUE(empty.mCoefX.empty());
    EXPECT_TRUE(empty.mSegmentLengths.empty());

    Spline s = Make({{0, 0}, {3, 4}});
    s.Clear();
    EXPECT_EQ(s.GetMaxT(), -1);
    EXPECT_TRUE(s.mCoefX.empty());
    EXPECT_TRUE(s.mCoefY.empty());
    EXPECT_TRUE(s.mSegmentLengths.empty());
    EXPECT_EQ(s.GetX(0.5f), 0.0f) << "unmade curve reads as 0, not past its arrays";

    s.AddPoint({5, 5});
    s.Make();
    EXPECT_TRUE(s.mCoefX.empty()) << "one point: coefficients untouched";
}

TEST(Spline, PointsAddedAfterMakeAreNotReadPastTheCoefficients)
{
    Spline s = Make({{0, 0}, {10, 0}});
    s.AddPoint({20, 0});
    s.AddPoint({30, 0});
    // Four points make t = 3 look valid, but only one segment has been fitted, so the answer is
    // that segment's end, x = 10.
    EXPECT_NEAR(s.GetX(3), 10, 1e-5);
}

TEST(SplineSolver, PivotsOnTheLargestEntry)
{
    // The first pivot is 0, so the rows must be swapped.
    SplineSolver solver(3);
    const float m[3][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int r = 0; r < 3; r++)
    {
        for (int c = 0; c < 3; c++)
            solver.Set(r, c, m[r][c]);
    }
    solver.SetResult(0, 5); // y + z
    solver.SetResult(1, 4); // x + z
    solver.SetResult(2, 3); // x + y
    solver.Solve();
    ASSERT_EQ(solver.Solution().size(), 3u);
    EXPECT_FLOAT_EQ(solver.Solution()[0], 1);
    EXPECT_FLOAT_EQ(solver.Solution()[1], 2);
    EXPECT_FLOAT_EQ(solver.Solution()[2], 3);
}

TEST(SplineSolver, SingularSystemGivesFiniteValues)
{
    SplineSolver solver(2);
    solver.Set(0, 0, 1);
    solver.Set(0, 1, 2);
    solver.Set(1, 0, 2);
    solver.Set(1, 1, 4);
    solver.SetResult(0, 1);
    solver.SetResult(1, 2);
    solver.Set(5, 0, 1); // outside: ignored
    solver.SetResult(-1, 1);
    solver.Solve();
    // The second row is twice the first, so elimination leaves a zero pivot, and dividing by it
    // would give infinity or NaN.
    for (float v : solver.Solution())
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
