// A 2-D curve through a list of points, parameterised by point index: t = 0 at the first point, t = 1
// at the second, up to GetMaxT() at the last. Each segment is a polynomial in the fraction of t inside
// it; x and y are fitted and evaluated apart. Add every point, then Make, then evaluate.
#pragma once

#include "engine/base/Point.h"

#include <vector>

// Dense linear equations solved by Gaussian elimination with partial pivoting, in single precision.
class SplineSolver
{
public:
    explicit SplineSolver(int n);

    // Cells outside the system are ignored.
    void Set(int row, int column, float value);
    void SetResult(int row, float value);
    void Solve();
    const std::vector<float>& Solution() const { return mSolution; }

private:
    float& Cell(int row, int column) { return mMatrix[static_cast<size_t>(row) * (mSize + 1) + column]; }

    int mSize;
    std::vector<float> mMatrix; // mSize rows of mSize + 1 columns, the last the right-hand side
    std::vector<float> mSolution;
};

class Spline
{
public:
    void AddPoint(Point p);
    // Needs at least two points; with fewer the coefficients stay as they were.
    void Make(bool linear = false);
    float GetX(float t) const { return Evaluate(mCoefX, t); }
    float GetY(float t) const { return Evaluate(mCoefY, t); }
    Point GetPoint(float t) const { return Point(GetX(t), GetY(t)); }
    // -1 when empty.
    int GetMaxT() const { return static_cast<int>(mX.size()) - 1; }
    void Clear();
    void ComputeSegmentLengths();

    // Four coefficients a, b, c, d per segment: a*f^3 + b*f^2 + c*f + d.
    static void FitLinear(const std::vector<float>& values, std::vector<float>& coefficients);
    // Passes through every point, smooth in slope and curvature inside, at rest at both ends.
    static void FitCubic(const std::vector<float>& values, std::vector<float>& coefficients);

    std::vector<float> mX;
    std::vector<float> mY;
    std::vector<float> mSegmentLengths;
    std::vector<float> mCoefX;
    std::vector<float> mCoefY;

private:
    float Evaluate(const std::vector<float>& coefficients, float t) const;
};
