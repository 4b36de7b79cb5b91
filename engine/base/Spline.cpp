/*
 * Fits piecewise polynomials through points and evaluates them by point index. Make turns the x
 * and y lists into separate coefficient lists, either directly for straight segments or by filling
 * a SplineSolver with one equation per unknown coefficient. Evaluate then picks a segment from the
 * whole part of t and applies its four coefficients to the fraction, so it reads the last fit, not
 * the current points.
 */
#include "engine/base/Spline.h"

#include <cmath>
#include <utility>

// The vectors are sized from mSize, which must stay declared before them; a negative n becomes an
// empty system.
SplineSolver::SplineSolver(int n)
    : mSize(n > 0 ? n : 0), mMatrix(static_cast<size_t>(mSize) * (mSize + 1), 0.0f),
      mSolution(static_cast<size_t>(mSize), 0.0f)
{
}

void SplineSolver::Set(int row, int column, float value)
{
    if (row >= 0 && row < mSize && column >= 0 && column < mSize)
        Cell(row, column) = value;
}

void SplineSolver::SetResult(int row, float value)
{
    if (row >= 0 && row < mSize)
        Cell(row, mSize) = value;
}

void SplineSolver::Solve()
{
    const int n = mSize;
    for (int i = 0; i < n - 1; i++)
    {
        int pivot = i;
        for (int r = i + 1; r < n; r++)
        {
            if (std::fabs(Cell(r, i)) > std::fabs(Cell(pivot, i)))
                pivot = r;
        }
        if (pivot != i)
        {
            // Whole rows move, right-hand side included, so each equation stays intact while the
            // largest value becomes the divisor.
            for (int c = 0; c <= n; c++)
                std::swap(Cell(i, c), Cell(pivot, c));
        }
        // A zero pivot means the column is already clear below it (the system is singular); dividing
        // by it would only spread NaNs.
        if (Cell(i, i) == 0.0f)
            continue;
        for (int r = i + 1; r < n; r++)
        {
            float q = Cell(r, i) / Cell(i, i);
            if (q == 0.0f)
                continue;
            for (int c = i; c <= n; c++)
                Cell(r, c) -= q * Cell(i, c);
        }
    }
    // Back substitution from the last unknown up, since each row needs the solutions after it. An
    // unknown with a zero pivot is set to 0.
    for (int j = n - 1; j >= 0; j--)
    {
        float sum = Cell(j, n);
        for (int k = j + 1; k < n; k++)
            sum -= Cell(j, k) * mSolution[k];
        mSolution[j] = Cell(j, j) == 0.0f ? 0.0f : sum / Cell(j, j);
    }
}

void Spline::AddPoint(Point p)
{
    mX.push_back(p.x);
    mY.push_back(p.y);
}

void Spline::Make(bool linear)
{
    ComputeSegmentLengths();
    if (mX.size() >= 2)
    {
        if (linear)
        {
            FitLinear(mX, mCoefX);
            FitLinear(mY, mCoefY);
        }
        else
        {
            FitCubic(mX, mCoefX);
            FitCubic(mY, mCoefY);
        }
    }
    ComputeSegmentLengths();
}

void Spline::Clear()
{
    mX.clear();
    mY.clear();
    mSegmentLengths.clear();
    mCoefX.clear();
    mCoefY.clear();
}

void Spline::ComputeSegmentLengths()
{
    mSegmentLengths.clear();
    for (size_t i = 1; i < mX.size(); i++)
    {
        // Straight distances between neighbouring points, not lengths along the curve.
        float dx = mX[i] - mX[i - 1];
        float dy = mY[i] - mY[i - 1];
        mSegmentLengths.push_back(std::sqrt(dx * dx + dy * dy));
    }
}

void Spline::FitLinear(const std::vector<float>& values, std::vector<float>& coefficients)
{
    coefficients.clear();
    for (size_t i = 0; i + 1 < values.size(); i++)
    {
        // With a and b zero only c*f + d remains: values 10 and 14 give 0, 0, 4, 10, hence 12 at f
        // = 0.5.
        coefficients.push_back(0.0f);
        coefficients.push_back(0.0f);
        coefficients.push_back(values[i + 1] - values[i]);
        coefficients.push_back(values[i]);
    }
}

void Spline::FitCubic(const std::vector<float>& values, std::vector<float>& coefficients)
{
    if (values.size() < 2)
    {
        coefficients.clear();
        return;
    }
    // The rows must match the 4 * segments unknowns: one for the start, four per inner segment and
    // three for the last. Three points make 2 segments and 1 + 4 + 3 = 8 rows.
    const int segments = static_cast<int>(values.size()) - 1;
    SplineSolver solver(4 * segments);
    int row = 0;
    solver.Set(row, 2, 1.0f); // leaves the first point at rest
    row++;
    for (int i = 0; i < segments; i++)
    {
        const int a = 4 * i;
        const int b = a + 1;
        const int c = a + 2;
        const int d = a + 3;
        const bool last = i == segments - 1;

        solver.Set(row, d, 1.0f);
        solver.SetResult(row, values[i]);
        row++;

        // At f = 1 the segment is a + b + c + d, and d is values[i], so a + b + c must equal the
        // step to the next point.
        solver.Set(row, a, 1.0f);
        solver.Set(row, b, 1.0f);
        solver.Set(row, c, 1.0f);
        solver.SetResult(row, values[i + 1] - values[i]);
        row++;

        // Slope: equal to the next segment's start, or 0 at the last point.
        solver.Set(row, a, 3.0f);
        solver.Set(row, b, 2.0f);
        solver.Set(row, c, 1.0f);
        if (!last)
            solver.Set(row, c + 4, -1.0f);
        row++;

        if (!last)
        {
            // Curvature equal to the next segment's start.
            solver.Set(row, a, 6.0f);
            solver.Set(row, b, 2.0f);
            solver.Set(row, b + 4, -2.0f);
            row++;
        }
    }
    solver.Solve();
    coefficients = solver.Solution();
}

float Spline::Evaluate(const std::vector<float>& coefficients, float t) const
{
    // The segment count comes from the coefficients, so points added since Make are never read past.
    const int segments = static_cast<int>(coefficients.size() / 4);
    if (segments == 0)
        return 0.0f;
    float start = std::floor(t);
    int s;
    float f;
    // Written as a negation so that a NaN t lands here as well, instead of reaching the integer
    // conversion.
    if (!(start >= 0.0f))
    {
        s = 0;
        f = 0.0f;
    }
    else if (start >= static_cast<float>(segments))
    {
        // The last point is the end of the last segment, not the start of another: with 2
        // segments, t = 2 reads segment 1 at f = 1.
        s = segments - 1;
        f = 1.0f;
    }
    else
    {
        s = static_cast<int>(start);
        f = t - start;
    }
    const float* k = &coefficients[static_cast<size_t>(s) * 4];
    return k[0] * f * f * f + k[1] * f * f + k[2] * f + k[3];
}
