#include "game/board/TexturedRibbon.h"

#include "engine/base/Matrix.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <cmath>

namespace
{

// The finest step of the walk, in spline parameter: the turn refinement stops there too.
constexpr float kFinestStep = 0.0001f;
// Nearly parallel steps store no section, so straight stretches are covered by long quads.
constexpr float kStraight = 0.99999f;
// The refinement's own tolerance while counting.
constexpr float kCountTolerance = 0.95f;

Point Unit(Point v)
{
    v.SetLength(1.0f);
    return v;
}

Point Minus(const Point& a, const Point& b)
{
    return Point(a.x - b.x, a.y - b.y);
}

float Dot(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y;
}

Line Section(const Point& p, const Point& d, float half)
{
    const Point side(d.y * half, -d.x * half);
    return Line(Point(p.x + side.x, p.y + side.y), Point(p.x - side.x, p.y - side.y));
}

} // namespace

TexturedRibbon::TexturedRibbon()
{
    mVertices.Create(kMaxVertices, true);
    mVertices.Register();
    mMaterial.mD3D.diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mMaterial.mD3D.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mMaterial.mBlend = false;
}

TexturedRibbon::~TexturedRibbon() = default;

void TexturedRibbon::Build(float startWidth, float endWidth)
{
    mSectionCount = 0;
    mStripCount = 0;
    if (mSpline.GetMaxT() < 1)
        return;
    MakeSections(startWidth, endWidth);

    TexVertex* v = static_cast<TexVertex*>(mVertices.Lock());
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    if (mSprite != nullptr)
    {
        mMaterial.mTexture = mSprite->mTexture;
        left = mSprite->mUV.x;
        top = mSprite->mUV.y;
        right = mSprite->mUV.w;
        bottom = mSprite->mUV.h;
    }
    // The memory is gone once the device has shut down: nothing is written, nothing drawn.
    const int room = v == nullptr ? 0 : std::min(kMaxSegments, mVertices.mCount / 4);
    const int segments = std::min(mSectionCount - 1, room);
    for (int i = 0; i < segments; ++i)
    {
        const Line& a = mSections[i];
        const Line& b = mSections[i + 1];
        v[4 * i + 0] = TexVertex{a.first.x, a.first.y, 0.0f, left, top};
        v[4 * i + 1] = TexVertex{a.second.x, a.second.y, 0.0f, left, bottom};
        v[4 * i + 2] = TexVertex{b.first.x, b.first.y, 0.0f, right, top};
        v[4 * i + 3] = TexVertex{b.second.x, b.second.y, 0.0f, right, bottom};
    }
    // Counted from the segments written, so a draw of the whole band stays inside the buffer.
    mStripCount = segments > 0 ? 4 * segments - 2 : 0;
    mVertices.Unlock();
}

void TexturedRibbon::MakeSections(float startWidth, float endWidth)
{
    mSectionCount = 0;
    if (mSpline.GetMaxT() < 1)
        return;
    mSpline.Make(false);
    const int count = CountSections(startWidth);
    // The count only sets the width step, so the last width may differ from the end width.
    const float step = count > 0 ? (endWidth - startWidth) / static_cast<float>(count) : 0.0f;
    mSectionCount = Walk(startWidth, step, true);
}

int TexturedRibbon::CountSections(float width)
{
    if (mSpline.GetMaxT() < 1 || mSpline.mSegmentLengths.empty())
        return 0;
    return Walk(width, 0.0f, false);
}

int TexturedRibbon::Walk(float startWidth, float step, bool store)
{
    const int lastSegment = static_cast<int>(mSpline.mSegmentLengths.size()) - 1;
    const float end = static_cast<float>(mSpline.GetMaxT());
    const bool keepEvery = mTolerance >= 1.0f;
    // Counting refines at a fixed tolerance; building at the ribbon's own, not at all when it keeps every
    // step.
    const float turn = store ? mTolerance : kCountTolerance;
    const bool refine = !(store && keepEvery);

    int count = 0;
    float w = startWidth;
    float t = 0.0f;
    bool start = true;
    bool afterStart = false;
    Point direction;
    Point last;
    float minDistance = 0.0f;
    while (t <= end)
    {
        const float from = t;
        // t reaches the end point itself, which starts no segment of its own.
        const int segment = std::clamp(static_cast<int>(t), 0, lastSegment);
        const float length = mSpline.mSegmentLengths[segment];
        float dt = w / (length * ((start || afterStart) ? 100.0f : 3.0f));
        // A segment of no length (two equal points) is stepped over; a width of zero or less still walks.
        if (!(length > 0.0f) || !std::isfinite(dt))
            dt = static_cast<float>(segment + 1) - t;
        if (!(dt >= kFinestStep))
            dt = kFinestStep;
        const float half = w / 2.0f;
        Point p = mSpline.GetPoint(t);
        if (start)
        {
            start = false;
            direction = Unit(Minus(mSpline.GetPoint(t + 0.1f), p));
            last = p;
            afterStart = true;
        }
        else
        {
            const Point gap = Minus(p, last);
            if (Dot(gap, gap) >= minDistance)
            {
                minDistance = 4.0f;
                Point d;
                float c = 0.0f;
                // Back off by halves where the curve turns, never past the previous accepted point.
                float s = dt / 2.0f;
                for (;;)
                {
                    d = Unit(Minus(p, mSpline.GetPoint(t - 0.1f)));
                    c = Dot(direction, d);
                    if (!refine || c >= turn || c <= -turn)
                        break;
                    t -= s;
                    p = mSpline.GetPoint(t);
                    s /= 2.0f;
                    if (s < kFinestStep)
                        break;
                }
                direction = d;
                last = p;
                if (count < kMaxSections && (afterStart || (c > -kStraight && c < kStraight) || keepEvery))
                {
                    if (store)
                        mSections[count] = Section(p, d, half);
                    ++count;
                    w += step;
                }
                afterStart = false;
            }
        }
        t += dt;
        // Rounding must not let the walk stand still.
        if (!(t > from))
            t = std::nextafter(from, end + 1.0f);
    }

    const Point e = mSpline.GetPoint(end);
    if (!(last == e) && count < kMaxSections)
    {
        // The band closes at the start width, whatever width it grew to.
        if (store)
            mSections[count] = Section(e, Unit(Minus(e, mSpline.GetPoint(end - 0.1f))), startWidth / 2.0f);
        ++count;
    }
    return count;
}

void TexturedRibbon::DrawRange(float from, float to)
{
    if (mStripCount <= 0)
        return;
    // Keeps the conversion below defined for any input; the callers' fractions are inside already.
    if (std::isnan(from) || std::isnan(to))
        return;
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    const int g = mStripCount / 3;
    const int first = static_cast<int>(from * static_cast<float>(g));
    const int last = static_cast<int>(to * static_cast<float>(g));
    if (last <= first)
        return;
    gGraphics.SetWorldTransform(Matrix());
    gGraphics.Enter2D();
    gGraphics.SetMaterial(mMaterial);
    gGraphics.DrawVertexBuffer(mVertices, 3 * (last - first), 3 * first);
}
