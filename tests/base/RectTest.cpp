/*
 * Checks the small geometry and colour types: Rect containment, overlap, clipping and random
 * points, then Point lengths, Color defaults and Line. The Rect tests share one rule, that the
 * left and top edges belong to the rectangle and the right and bottom ones do not, so rectangles
 * that merely touch do not overlap. The random point test reseeds the shared gRandom and follows
 * it with a twin of the same seed.
 */
#include "engine/base/Rect.h"
#include "engine/base/Color.h"
#include "engine/base/Line.h"
#include "engine/base/Point.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

namespace
{

TEST(Rect, ContainsIsHalfOpen)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Rect r(0, 0, 10, 10);
    for (const Case& c : {Case{0, 0, true}, Case{9.99f, 9.99f, true}, Case{10, 5, false}, Case{5, 10, false},
                          Case{-0.01f, 5, false}, Case{5, -0.01f, false}})
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(Rect().Contains(0, 0)) << "an empty rectangle holds nothing";
}

TEST(Rect, IntersectsNeedsPositiveOverlap)
{
    struct Case
    {
        Rect other;
        bool overlaps;
    };
    const Rect r(0, 0, 10, 10);
    // Sharing an edge is not an overlap, but half a unit is: the last case starts at -5 with width
    // 5.5 and so reaches x = 0.5.
    const Case cases[] = {
        {Rect(10, 0, 5, 5), false},   {Rect(9.5f, 0, 5, 5), true},  {Rect(-5, 0, 5, 5), false},
        {Rect(0, 10, 5, 5), false},   {Rect(0, -5, 5, 5), false},   {Rect(2, 2, 1, 1), true},
        {Rect(-5, -5, 20, 20), true}, {Rect(-5, 4, 5.5f, 1), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.Intersects(c.other), c.overlaps) << c.other.x << "," << c.other.y;
        // The overload taking four numbers must agree with the one taking a Rect.
        EXPECT_EQ(r.Intersects(c.other.x, c.other.y, c.other.w, c.other.h), c.overlaps);
    }
}

TEST(Rect, ClipNeverGoesNegative)
{
    struct Case
    {
        Rect r, other, clipped;
    };
    // A rectangle wholly outside collapses to size 0 on the nearest edge: (20, 20) moves to (10,
    // 10). Each axis is clipped by itself, so the last case loses its height but keeps x and
    // width. In the third, x from -5 to 25 is cut to 0 to 10.
    const Case cases[] = {
        {Rect(20, 20, 10, 10), Rect(0, 0, 10, 10), Rect(10, 10, 0, 0)},
        {Rect(5, 5, 10, 10), Rect(0, 0, 10, 10), Rect(5, 5, 5, 5)},
        {Rect(-5, 2, 30, 4), Rect(0, 0, 10, 10), Rect(0, 2, 10, 4)},
        {Rect(-20, -20, 5, 5), Rect(0, 0, 10, 10), Rect(0, 0, 0, 0)},
        {Rect(2, 2, 3, 3), Rect(0, 0, 10, 10), Rect(2, 2, 3, 3)},
        {Rect(2, -8, 3, 3), Rect(0, 0, 10, 10), Rect(2, 0, 3, 0)},
    };
    for (const Case& c : cases)
    {
        Rect r = c.r;
        r.Clip(c.other);
        EXPECT_EQ(r, c.clipped) << c.r.x << "," << c.r.y << " -> " << r.x << "," << r.y << " " << r.w << "x"
                                << r.h;
    }
}

TEST(Rect, RandomPointDrawsWidthThenHeight)
{
    for (const Rect& r :
         {Rect(100, 50, 30.9f, 12), Rect(10, 10, -7, 4), Rect(0, 0, 0, -3.5f), Rect(5, 5, 1, 1)})
    {
        gRandom.Seed(321);
        Random twin(321);
        for (int i = 0; i < 50; i++)
        {
            Point p = r.RandomPoint();
            // Sizes are cut to whole numbers towards zero, so 30.9 becomes 30 and -3.5 becomes -3.
            int w = static_cast<int>(r.w);
            int h = static_cast<int>(r.h);
            // A negative size asks for a signed offset, so points fall on both sides of the
            // corner: -7 gives -6 to 6. A size of 0 takes no draw. Width must be drawn before
            // height, or the two sequences part.
            int dx = twin.Get(w, w < 0);
            int dy = twin.Get(h, h < 0);
            ASSERT_EQ(p, Point(r.x + dx, r.y + dy)) << r.w << "x" << r.h;
        }
    }
}

TEST(Point, LengthAndSetLength)
{
    EXPECT_EQ(Point(3, 4).Length(), 5.0f);
    EXPECT_EQ(Point().Length(), 0.0f);
    Point p(3, 4);
    p.SetLength(10);
    EXPECT_FLOAT_EQ(p.x, 6.0f);
    EXPECT_FLOAT_EQ(p.y, 8.0f);
    Point zero;
    // A zero vector has no direction to stretch, so it stays zero instead of dividing by its
    // length.
    zero.SetLength(10);
    EXPECT_EQ(zero, Point(0, 0));
    Point flip(0, -2);
    // A negative length reverses the direction: (0, -2) is scaled by -1 / 2 to (0, 1).
    flip.SetLength(-1);
    EXPECT_EQ(flip, Point(0, 1));
}

TEST(Color, Constructors)
{
    // Alpha defaults to 1, so a default colour is opaque black, and a single number sets red,
    // green and blue alike.
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
    EXPECT_EQ(Color(0.25f, 0.5f, 0.75f), Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(Color(0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    Color copy = c;
    EXPECT_EQ(copy.r, 0.1f);
    EXPECT_EQ(copy.a, 0.4f);
}

TEST(Line, HoldsTwoPoints)
{
    Line line;
    EXPECT_EQ(line.first, Point());
    EXPECT_EQ(line.second, Point());
    line = Line(Point(1, 2), Point(3, 4));
    EXPECT_EQ(line.first, Point(1, 2));
    EXPECT_EQ(line.second, Point(3, 4));
}

} // namespace
