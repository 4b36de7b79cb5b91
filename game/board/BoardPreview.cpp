// The move preview while a line is held still near a whole-cell position: the pieces the move would pop
// jiggle and raise their faces, and in beginner assistance the line clicks into place and the cursor is
// held there a moment. The grid itself never changes; the preview looks at a rotated copy.
#include "engine/audio/Sound.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>
#include <vector>

static const char kSite[] = "BoardPreview";

void Board::PreviewRows(bool sparkle)
{
    if (mDraggingRows)
        PreviewLines(true, sparkle);
}

void Board::PreviewColumns(bool sparkle)
{
    if (mDraggingColumns)
        PreviewLines(false, sparkle);
}

// Rotates mGrid itself, because FindMatches reads only that, and copies it back at the end. Once
// the backup is made, every path must reach that last copy, or the board would keep a move that
// was never released.
void Board::PreviewLines(bool rows, bool sparkle)
{
    const float w = mAssist ? 15.0f : 30.0f;
    float* offsets = rows ? mRowOffset : mColumnOffset;
    const float o = offsets[mDragIndex[0]];
    // The division cuts towards zero, so d is the distance from the whole cell on the zero side.
    // Both ends of the range count as near: an offset of kCell - 10 gives d = kCell - 10, which is
    // beyond kCell - 15 and passes even with assistance.
    const float d = std::fabs(static_cast<float>(static_cast<int>(std::trunc(o)) / kCell * kCell) - o);
    if (w < d && d < static_cast<float>(kCell) - w)
        return;

    std::copy(std::begin(mGrid), std::end(mGrid), std::begin(mBackup));
    int steps = 0;
    for (int i = 0; i < mDragCount; ++i)
    {
        const int line = mDragIndex[i];
        steps = ReleaseSteps(offsets[line], steps);
        // The rotation functions get a direction of one cell, so a longer move is repeated step by
        // step.
        for (int k = 0; k < std::abs(steps); ++k)
        {
            if (rows)
                RotateRow(steps > 0 ? 1 : -1, line);
            else
                RotateColumn(steps > 0 ? 1 : -1, line);
        }
    }

    mPreviewPieces.clear();
    mPreviewCells.clear();
    FindMatches(&mPreviewCells, false);
    for (const Point& c : mPreviewCells)
    {
        // The pieces are remembered by pointer while the rotated grid is in place. Their pointers
        // stay right after the grid is restored, but the cells do not, which is why mPreviewCells
        // is emptied again.
        Mopplet* p = mGrid[Index(static_cast<int>(c.x), static_cast<int>(c.y))];
        if (p != nullptr)
            mPreviewPieces.push_back(p);
    }

    auto previewed = [this](const Mopplet* p)
    { return std::find(mPreviewPieces.begin(), mPreviewPieces.end(), p) != mPreviewPieces.end(); };
    if (sparkle)
    {
        bool marked = false;
        // Pieces that dropped out of the preview lose their mark, so they can set off the sparkle
        // again when they return.
        LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
        {
            if (!previewed(piece))
                piece->mMark = 0.0f;
        }
        // The sparkle starts only when at least one piece is newly marked; holding the line still
        // does not restart it while the marks last.
        for (Mopplet* p : mPreviewPieces)
            if (p->mMark == 0.0f)
            {
                p->mMark = 10.0f;
                marked = true;
            }
        if (marked)
            PreviewSparkle();
    }
    else if (std::any_of(mPreviewPieces.begin(), mPreviewPieces.end(),
                         [](const Mopplet* p) { return p->mRaise == 0.0f; }))
        PreviewReact();

    mPreviewCells.clear();
    std::copy(std::begin(mBackup), std::end(mBackup), std::begin(mGrid));
}

void Board::PreviewReact()
{
    if (mApp == nullptr || mApp->mGlimmerjigMode || mApp->mRaruduMode)
        return;
    // Pieces that mPieces no longer holds are skipped. The sound is played once for the whole set.
    for (Mopplet* p : mPreviewPieces)
        if (mPieces.Holds(p))
        {
            p->mJiggle = 1.0f;
            p->ResetIdleTimer();
        }
    PlaySound(mApp->mSoundMoppled);
}

void Board::PreviewSparkle()
{
    // Set before the test for an empty preview, so the drag point and the cursor hold are updated
    // even when no sparkles follow.
    mSparklePoint = mLastDragPoint;
    mCursorHold = 0;
    if (mAssist)
    {
        const bool trophies = mGameScreen != nullptr && mGameScreen->mTrophiesAllowed;
        // The long hold needs both: trophies not allowed and beginner moves left. Without
        // assistance the hold stays 0.
        mCursorHold = (!trophies && mBeginnerMoves > 0) ? 40 : 2;
    }
    if (mPreviewPieces.empty())
        return;

    struct Centre
    {
        Point p;
        bool fat;
    };
    struct OutlinePoint
    {
        Point p;
        Color colour;
    };
    std::vector<Centre> centres;
    std::vector<OutlinePoint> points;
    float* offsets = mDraggingRows ? mRowOffset : mColumnOffset;
    for (Mopplet* piece : mPreviewPieces)
    {
        const Point cell = CellOf(piece);
        // The line clicks into the whole cell.
        for (int i = 0; i < mDragCount; ++i)
        {
            float& o = offsets[mDragIndex[i]];
            // Rounding a whole-cell offset again changes nothing, so repeating this for every
            // piece does no harm.
            o = std::round(o / static_cast<float>(kCell)) * static_cast<float>(kCell);
        }
        if (cell.x < 0.0f)
            continue;
        const bool fat = piece->mFatAnchor;
        // A fat piece is listed by its anchor cell, and its middle lies another 40 pixels on in
        // both directions.
        const float extra = fat ? 40.0f : 0.0f;
        const Point centre(cell.x * kCell + mRect.x + 40.0f + extra,
                           cell.y * kCell + mRect.y + 40.0f + extra);
        centres.push_back({centre, fat});
        const Color colour =
            piece->mColor >= 0 && piece->mColor <= 8 ? mColors[1][piece->mColor] : Color(1.0f);
        // Gives a point every 20 degrees round a plain piece and every 10 degrees round a fat one.
        const int count = fat ? 36 : 18;
        const float radius = fat ? 90.0f : 45.0f;
        for (int k = 0; k < count; ++k)
        {
            const Point d = animator::Direction(static_cast<float>(k * 360 / count));
            points.push_back({Point(centre.x + d.x * radius, centre.y + d.y * radius), colour});
        }
    }

    const auto distance = [](const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    std::vector<OutlinePoint> kept;
    for (const OutlinePoint& point : points)
    {
        bool inside = false;
        int near = 0;
        for (const Centre& c : centres)
        {
            const float d = distance(point.p, c.p);
            // Drops points lying within another piece's circle, so only the outer edge of the
            // group remains. The limits are one pixel below the radii of 90 and 45, which keeps a
            // piece from rejecting its own points.
            if ((c.fat && d < 89.0f) || (!c.fat && d < 44.0f))
                inside = true;
            // A plain piece's own centre is among those counted, as its points lie only 45 pixels
            // away. With four or more centres this close, the point sits in a gap between pieces
            // and not on the outline.
            if (!c.fat && d < 85.0f)
                near++;
        }
        if (inside || near > 3)
            continue;
        bool crowded = false;
        // Where two circles meet, points nearly coincide; the first one kept wins.
        for (const OutlinePoint& other : kept)
            if (distance(point.p, other.p) < 5.0f)
                crowded = true;
        if (!crowded)
            kept.push_back(point);
    }

    // Chained from the first point, always on to the nearest one left.
    std::vector<OutlinePoint> path;
    std::vector<bool> used(kept.size(), false);
    for (size_t current = 0; !kept.empty() && path.size() < kept.size();)
    {
        used[current] = true;
        path.push_back(kept[current]);
        float best = 0.0f;
        size_t next = kept.size();
        // next equal to kept.size() means that nothing has been found yet, so the first unused
        // point is taken whatever best holds.
        for (size_t j = 0; j < kept.size(); ++j)
            if (!used[j] && (next == kept.size() || distance(kept[current].p, kept[j].p) < best))
            {
                best = distance(kept[current].p, kept[j].p);
                next = j;
            }
        if (next == kept.size())
            break;
        current = next;
    }

    const int n = static_cast<int>(path.size());
    float ramp = 0.5f;
    for (int i = 0; i < n; ++i)
    {
        Color colour = path[i].colour;
        if (gRandom.Get(2) == 0)
        {
            const float dark = 1.0f - gRandom.GetFloat() * 0.25f;
            colour.r *= dark;
            colour.g *= dark;
            colour.b *= dark;
        }
        const float scale = 0.75f + gRandom.GetFloat() * 0.25f;
        auto* sparkle = new Animator_Particle(mApp != nullptr ? &mApp->mFizzyStar : nullptr, colour, scale,
                                              0.02f, path[i].p);
        // One after the other round the outline.
        sparkle->mStartDelay = i;
        // Along a long path the alpha climbs from 0.5 to 1 over the first five steps and falls by
        // 0.025 over each of the last twenty, ending near 0.5 again, so the two ends of the
        // outline match. A path of 21 points or fewer only falls.
        sparkle->mTint.a = ramp;
        sparkle->mPosition.x += gRandom.GetFloat() * 2.0f;
        sparkle->mPosition.y += gRandom.GetFloat() * 2.0f;
        sparkle->mRotation = static_cast<float>(gRandom.Get(45, true));
        // KillPreviewSparkles finds these effects by this tag and leaves all others running.
        sparkle->mTag = animator::kTagPreviewSparkle;
        AddEffect(sparkle);
        if (i + 1 >= n - 20)
            ramp = std::max(ramp - 0.025f, 0.0f);
        else
            ramp = std::min(ramp + 0.1f, 1.0f);
    }
}

void Board::KillPreviewSparkles()
{
    if (mGameScreen == nullptr)
        return;
    LIST_LOOP(Object, effect, mGameScreen->mEffects.mList, kSite, 1)
    {
        if (effect->mTag == animator::kTagPreviewSparkle)
            effect->Kill();
    }
}
