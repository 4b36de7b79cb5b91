/*
 * Checks that Matrix and the MatrixMath functions share one convention: a point is a row vector
 * multiplied from the left, so translation sits in m[3][0] to m[3][2] and steps take effect in the
 * order they were added. The Matrix tests read results back through Transform, while the
 * projection test uses the local Apply, which also yields z and divides by w. The remaining tests
 * cover writing a result over an input, vectors too short to normalize, and which side of a plane
 * counts as inside.
 */
#include "engine/base/Matrix.h"
#include "engine/graphics/MatrixMath.h"

#include <gtest/gtest.h>

namespace
{

// The tolerance is needed because the sine and cosine of a quarter turn do not come out as exact 0
// and 1 in floating point.
void ExpectNear(Point p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

TEST(Matrix, NewMatrixIsIdentity)
{
    Matrix m;
    EXPECT_FALSE(m.HasRotationOrScale());
    EXPECT_FALSE(m.HasSubpixelTranslation());
    EXPECT_EQ(m.Transform(3.5f, -2), Point(3.5f, -2));
    // The scale dirties the matrix first, so the check after Identity shows a real reset and not
    // just the state left by the constructor.
    m.Scale(2, 3, 4);
    m.Identity();
    EXPECT_FALSE(m.HasRotationOrScale());
}

TEST(Matrix, RotateTurnsClockwiseOnScreen)
{
    Matrix m;
    m.Rotate(90);
    // With y growing downwards, going from (1, 0) to (0, 1) is a clockwise turn.
    ExpectNear(m.Transform(1, 0), 0, 1);
    ExpectNear(m.Transform(0, 1), -1, 0);
}

TEST(Matrix, StepsApplyInTheOrderAdded)
{
    Matrix translateThenRotate;
    translateThenRotate.Translate(5, 0, 0);
    translateThenRotate.Rotate(90);
    // The origin moves to (5, 0) and the turn then swings it to (0, 5). In the reverse order
    // below, the turn leaves the origin in place and only the move shows.
    ExpectNear(translateThenRotate.Transform(0, 0), 0, 5);

    Matrix rotateThenTranslate;
    rotateThenTranslate.Rotate(90);
    rotateThenTranslate.Translate(5, 0, 0);
    ExpectNear(rotateThenTranslate.Transform(0, 0), 5, 0);

    Matrix scaleThenTranslate;
    scaleThenTranslate.Scale(2, 3, 1);
    scaleThenTranslate.Translate(5, 1, 0);
    // Scaling first gives (2, 3), and the move then adds (5, 1) unscaled. The other order would
    // give (12, 6).
    EXPECT_EQ(scaleThenTranslate.Transform(1, 1), Point(7, 4));
}

TEST(Matrix, RotationOrScaleDetection)
{
    struct Case
    {
        const char* name;
        void (*build)(Matrix&);
        bool expected;
    };
    // The answer depends on the cell values, not on which calls were made: a unit scale or zero
    // turn leaves it false, while a single off-diagonal cell of 0.001 makes it true. Scaling z
    // alone counts too, but m[0][3], which feeds w, is not looked at.
    const Case cases[] = {
        {"translate", [](Matrix& m) { m.Translate(3.5f, 2, 1); }, false},
        {"unit scale", [](Matrix& m) { m.Scale(1, 1, 1); }, false},
        {"zero turn", [](Matrix& m) { m.Rotate(0); }, false},
        {"scale x", [](Matrix& m) { m.Scale(2, 1, 1); }, true},
        {"scale z only", [](Matrix& m) { m.Scale(1, 1, 0.5f); }, true},
        {"turn", [](Matrix& m) { m.Rotate(1); }, true},
        {"shear cell", [](Matrix& m) { m.m[2][1] = 0.001f; }, true},
        {"row 3 ignored", [](Matrix& m) { m.m[0][3] = 5; }, false},
    };
    for (const Case& c : cases)
    {
        Matrix m;
        c.build(m);
        EXPECT_EQ(m.HasRotationOrScale(), c.expected) << c.name;
    }
}

TEST(Matrix, SubpixelTranslation)
{
    struct Case
    {
        float x, y, z;
        bool expected;
    };
    // A fraction on one axis is enough, z included. Negative whole numbers are still whole.
    for (const Case& c : {Case{-3, 7, 0, false}, Case{0.5f, 0, 0, true}, Case{0, -0.25f, 0, true},
                          Case{0, 0, 2.5f, true}, Case{-100, 0, 4, false}})
    {
        Matrix m;
        m.Translate(c.x, c.y, c.z);
        EXPECT_EQ(m.HasSubpixelTranslation(), c.expected) << c.x << "," << c.y << "," << c.z;
    }
}

// Full 4x4 transform of a point with an implied fourth component of 1, written out here so that
// the check does not depend on Matrix::Transform. The caller must pass a matrix that gives a
// nonzero w, since x, y and z are divided by it.
Point Apply(const Matrix& m, float x, float y, float z, float* outZ)
{
    float w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    *outZ = (x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]) / w;
    return Point((x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]) / w,
                 (x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]) / w);
}

TEST(MatrixMath, OrthoOffCenterMapsTheViewToTheUnitBox)
{
    Matrix m;
    // The x range 0 to 640 and the y range 0 to 480 map to -1 to 1, but the z range 0 to 100 maps
    // to 0 to 1. Here y is not flipped: 0 lands on -1.
    MatrixOrthoOffCenter(m, 0, 640, 0, 480, 0, 100);
    float z = 0;
    ExpectNear(Apply(m, 0, 0, 0, &z), -1, -1);
    EXPECT_NEAR(z, 0, 1e-6);
    ExpectNear(Apply(m, 640, 480, 100, &z), 1, 1);
    EXPECT_NEAR(z, 1, 1e-6);
    ExpectNear(Apply(m, 320, 240, 50, &z), 0, 0);
}

TEST(MatrixMath, MultiplyIntoEitherInput)
{
    Matrix a;
    Matrix b;
    MatrixRotationZ(a, 0.3f);
    a.m[3][0] = 2;
    a.m[3][1] = -1;
    MatrixScaling(b, 2, 3, 4);
    b.m[3][2] = 5;
    Matrix expected;
    MatrixMultiply(expected, a, b);

    // A product written cell by cell straight into an input would overwrite values that later
    // cells still need. Exact equality is right here because the same arithmetic must run whether
    // or not the output is an input.
    Matrix intoA = a;
    MatrixMultiply(intoA, intoA, b);
    Matrix intoB = b;
    MatrixMultiply(intoB, a, intoB);
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            EXPECT_EQ(intoA.m[r][c], expected.m[r][c]);
            EXPECT_EQ(intoB.m[r][c], expected.m[r][c]);
        }
    }

    // Squared in place: two turns of 0.3 and two translations.
    Matrix square = a;
    Matrix reference;
    MatrixMultiply(reference, a, a);
    // Comparing addresses shows that the function returns a reference to its output argument, not
    // a copy.
    EXPECT_EQ(&MatrixMultiply(square, square, square), &square);
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(square.m[r][c], reference.m[r][c]);
    }
    // Turns about the same axis add up, 0.3 + 0.3 = 0.6, and the translation in a does not reach
    // these two cells.
    Matrix turn;
    MatrixRotationZ(turn, 0.6f);
    EXPECT_NEAR(square.m[0][0], turn.m[0][0], 1e-6);
    EXPECT_NEAR(square.m[0][1], turn.m[0][1], 1e-6);
}

TEST(MatrixMath, Normalize)
{
    struct Case
    {
        Vec3 in, out;
    };
    // The 3, 0, 4 case has length 5, hence 0.6 and 0.8. The 1e-6 case has a squared length of
    // 1e-12, so it becomes zero instead of being blown up to unit length.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0.000001f}, {1, 0, 0.000001f}}, // already unit length: kept as given
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}}, // length squared below 1e-10
    };
    for (const Case& c : cases)
    {
        Vec3 v = c.in;
        Vec3Normalize(v, v);
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
}

TEST(MatrixMath, CrossIntoAnInput)
{
    Vec3 a{1, 0, 0};
    Vec3 b{0, 1, 0};
    // The output is also the first input, so x must not be stored before y and z have been worked
    // out from the old a.
    Vec3Cross(a, a, b);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 1);
}

// The clip planes of a rectangle put its inside on the positive side.
TEST(MatrixMath, PlanesOfAClipRectangle)
{
    const float x = 10, y = 20, w = 100, h = 50;
    const Vec3 tl{x, y, 0}, tr{x + w, y, 0}, bl{x, y + h, 0}, br{x + w, y + h, 0};
    const Vec3 tl1{x, y, 1}, br1{x + w, y + h, 1};
    Plane planes[4];
    // The order of the three points fixes which way the normal faces; swapping two would turn the
    // inside negative. For the top edge the normal is (0, 1, 0) and d is -20, so the centre at y =
    // 45 gives 25.
    PlaneFromPoints(planes[0], tr, tl, tl1);
    PlaneFromPoints(planes[1], br, tr, br1);
    PlaneFromPoints(planes[2], bl, br, br1);
    PlaneFromPoints(planes[3], tl, bl, tl1);
    auto side = [](const Plane& p, float px, float py) { return p.a * px + p.b * py + p.d; };
    for (const Plane& p : planes)
    {
        EXPECT_GT(side(p, x + w / 2, y + h / 2), 0);
        // Points far off towards opposite corners must get opposite signs, which a plane that is
        // positive everywhere would fail.
        EXPECT_LT(side(p, x - 1000, y - 1000) * side(p, x + 1000, y + 1000), 0.0f);
        EXPECT_FLOAT_EQ(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f);
    }
    EXPECT_FLOAT_EQ(side(planes[0], 50, y), 0);
    EXPECT_FLOAT_EQ(side(planes[1], x + w, 40), 0);
    EXPECT_FLOAT_EQ(side(planes[2], 50, y + h), 0);
    EXPECT_FLOAT_EQ(side(planes[3], x, 40), 0);
    EXPECT_LT(side(planes[0], 50, y - 1), 0);
}

} // namespace
