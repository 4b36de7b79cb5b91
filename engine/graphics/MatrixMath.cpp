/*
 * Builds and combines transforms for row vectors, and does the small vector and plane arithmetic
 * beside them. The matrix builders fill the whole output, starting from zero or identity, so
 * nothing of its former content stays. Functions that read their inputs while writing work in a
 * local first, which lets calls be chained on one object.
 */
#include "engine/graphics/MatrixMath.h"

#include <cmath>

namespace
{
void Zero(Matrix& out)
{
    for (auto& row : out.m)
    {
        for (float& cell : row)
            cell = 0.0f;
    }
}
} // namespace

Matrix& MatrixMultiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    // Built aside first, since out may be a or b.
    float product[4][4];
    for (int row = 0; row < 4; row++)
    {
        for (int col = 0; col < 4; col++)
        {
            product[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] +
                                a.m[row][2] * b.m[2][col] + a.m[row][3] * b.m[3][col];
        }
    }
    for (int row = 0; row < 4; row++)
    {
        for (int col = 0; col < 4; col++)
            out.m[row][col] = product[row][col];
    }
    return out;
}

Matrix& MatrixScaling(Matrix& out, float sx, float sy, float sz)
{
    Zero(out);
    out.m[0][0] = sx;
    out.m[1][1] = sy;
    out.m[2][2] = sz;
    out.m[3][3] = 1.0f;
    return out;
}

Matrix& MatrixTranslation(Matrix& out, float x, float y, float z)
{
    out.Identity();
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

Matrix& MatrixRotationZ(Matrix& out, float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    out.Identity();
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    return out;
}

Matrix& MatrixOrthoOffCenter(Matrix& out, float left, float right, float bottom, float top, float zNear,
                             float zFar)
{
    float sx = 1.0f / (right - left);
    float sy = 1.0f / (top - bottom);
    float sz = 1.0f / (zFar - zNear);
    Zero(out);
    out.m[0][0] = 2.0f * sx;
    out.m[1][1] = 2.0f * sy;
    out.m[2][2] = sz;
    // Moves the middle of the range to 0. With left 0 and right 800, m[0][0] is 2/800 and m[3][0]
    // is -1, so x = 0 lands on -1 and x = 800 on 1. Equal bounds would divide by zero above.
    out.m[3][0] = -sx * (right + left);
    out.m[3][1] = -sy * (top + bottom);
    out.m[3][2] = -zNear * sz;
    out.m[3][3] = 1.0f;
    return out;
}

Vec3& Vec3Cross(Vec3& out, const Vec3& a, const Vec3& b)
{
    Vec3 r;
    r.x = a.y * b.z - a.z * b.y;
    r.y = a.z * b.x - a.x * b.z;
    r.z = a.x * b.y - a.y * b.x;
    out = r;
    return out;
}

Vec3& Vec3Normalize(Vec3& out, const Vec3& v)
{
    float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (std::fabs(s - 1.0f) <= 0.00001f)
    {
        out = v;
        return out;
    }
    // Written as a negated test so that a NaN length also ends in the zero vector.
    if (!(s > 1e-10f))
    {
        out = Vec3{};
        return out;
    }
    float inverse = 1.0f / std::sqrt(s);
    Vec3 r{v.x * inverse, v.y * inverse, v.z * inverse};
    out = r;
    return out;
}

Plane& PlaneFromPoints(Plane& out, const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    Vec3 e1{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
    Vec3 e2{p1.x - p3.x, p1.y - p3.y, p1.z - p3.z};
    Vec3 n;
    // The cross product is written to n, then n is normalised in place. Points on one line give a
    // zero normal, and d is then zero too.
    Vec3Normalize(n, Vec3Cross(n, e1, e2));
    Plane r;
    r.a = n.x;
    r.b = n.y;
    r.c = n.z;
    r.d = -(n.x * p1.x + n.y * p1.y + n.z * p1.z);
    out = r;
    return out;
}
