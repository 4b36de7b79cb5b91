// A 4x4 transform, row-major, in the row-vector convention: a point (x, y, z, 1) is multiplied on the
// left, so the translation lives in row 3. Every operation multiplies on the right, so the step added
// last applies after the ones already in the matrix. Angles are in degrees; with y pointing down a
// positive angle turns clockwise on screen.
#pragma once

#include "engine/base/Point.h"

class Matrix
{
public:
    // The identity.
    Matrix();
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;
    virtual ~Matrix();

    void Identity();
    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    void Rotate(float degrees);
    Point Transform(float x, float y) const;
    // False only when the upper-left 3x3 block is exactly the identity.
    bool HasRotationOrScale() const;
    bool HasSubpixelTranslation() const;

    float m[4][4];
};
