// Free functions on 3-vectors, planes and 4x4 matrices (row-major, row-vector convention, translation
// in row 3). Each writes its result through its first argument and returns it; the output may be the
// same object as an input.
#pragma once

#include "engine/base/Matrix.h"

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The points q with a*q.x + b*q.y + c*q.z + d = 0; (a, b, c) is the unit normal.
struct Plane
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

Matrix& MatrixMultiply(Matrix& out, const Matrix& a, const Matrix& b);
Matrix& MatrixScaling(Matrix& out, float sx, float sy, float sz);
Matrix& MatrixTranslation(Matrix& out, float x, float y, float z);
Matrix& MatrixRotationZ(Matrix& out, float radians);
// Left-handed orthographic off-centre projection onto -1..1 in x and y, 0..1 in z.
Matrix& MatrixOrthoOffCenter(Matrix& out, float left, float right, float bottom, float top, float zNear,
                             float zFar);
Vec3& Vec3Cross(Vec3& out, const Vec3& a, const Vec3& b);
// A vector already of unit length (within 0.00001 squared) is kept as it is; a near-zero one gives zero.
Vec3& Vec3Normalize(Vec3& out, const Vec3& v);
// The plane through the three points with normal (p1 - p2) x (p1 - p3).
Plane& PlaneFromPoints(Plane& out, const Vec3& p1, const Vec3& p2, const Vec3& p3);
