/*
 * Accumulates a transform: each step builds an elementary matrix and multiplies it into this one,
 * and Transform then applies the result to 2D points. The two Has tests tell a caller whether
 * anything beyond a whole-number shift is present.
 */
#include "engine/base/Matrix.h"

#include "engine/base/Math.h"
#include "engine/graphics/MatrixMath.h"

#include <cmath>

Matrix::Matrix()
{
    Identity();
}

Matrix::~Matrix() = default;

void Matrix::Identity()
{
    for (int row = 0; row < 4; row++)
    {
        for (int col = 0; col < 4; col++)
            m[row][col] = row == col ? 1.0f : 0.0f;
    }
}

void Matrix::Translate(float x, float y, float z)
{
    Matrix step;
    // The result overwrites an operand, so MatrixMultiply must allow that.
    MatrixMultiply(*this, *this, MatrixTranslation(step, x, y, z));
}

void Matrix::Scale(float x, float y, float z)
{
    Matrix step;
    MatrixMultiply(*this, *this, MatrixScaling(step, x, y, z));
}

void Matrix::Rotate(float degrees)
{
    Matrix step;
    MatrixMultiply(*this, *this, MatrixRotationZ(step, gMath.pi * degrees * 0.0055555557f));
}

Point Matrix::Transform(float x, float y) const
{
    // Takes z as 0 and does no perspective divide, so row 2 and column 3 play no part.
    return Point(x * m[0][0] + y * m[1][0] + m[3][0], x * m[0][1] + y * m[1][1] + m[3][1]);
}

bool Matrix::HasRotationOrScale() const
{
    for (int row = 0; row < 3; row++)
    {
        for (int col = 0; col < 3; col++)
        {
            if (m[row][col] != (row == col ? 1.0f : 0.0f))
                return true;
        }
    }
    return false;
}

bool Matrix::HasSubpixelTranslation() const
{
    for (int col = 0; col < 3; col++)
    {
        // Shifts of 3 or -2 pass; 3.5 does not. The z shift counts too.
        if (m[3][col] != std::trunc(m[3][col]))
            return true;
    }
    return false;
}
