// The board's effect slots: what the board does when pieces pop, a lock breaks or a dragged fat piece
// hits the edge. Each slot keeps the game screen's pop counters, handles the lock of the piece first and,
// for super pieces and locks, adjusts the lock grace and shakes the screen. The effects they make join
// the game screen's effects in the order made.
#include "engine/audio/Sound.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_EscapingEye.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_ScoreUp.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_SpiralTrail.h"
#include "game/board/Animator_SpriteFade.h"
#include "game/board/Animator_SpriteStrip.h"
#include "game/board/Animator_Star.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

namespace
{

// Tests the float coordinates before they are truncated: -0.5 would become 0 as an int and pass
// for the first column.
bool InBoard(Point cell)
{
    return cell.x >= 0.0f && cell.x < Board::kSize && cell.y >= 0.0f && cell.y < Board::kSize;
}

} // namespace

// Gives null both for a cell off the board and for an empty slot, so callers need a single test.
Mopplet* Board::SlotPiece(Point cell) const
{
    if (!InBoard(cell))
        return nullptr;
    return mGrid[Index(static_cast<int>(cell.x), static_cast<int>(cell.y))];
}

// Drops any fraction of the cell, so cell (2.7, 3) gives mRect.x + 2 * kCell + 40 across. The
// result is in screen coordinates and does not depend on the slot holding a piece.
Point Board::CellCentre(Point cell) const
{
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    return Point(mRect.x + static_cast<float>(x * kCell + 40), mRect.y + static_cast<float>(y * kCell + 40));
}

// White is the answer for no piece and for a colour outside 0 to 8, which keeps the index into
// mColors in range.
Color Board::PieceColour(const Mopplet* piece) const
{
    if (piece == nullptr || piece->mColor < 0 || piece->mColor > 8)
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    return mColors[0][piece->mColor];
}

// Takes over the effect, and deletes it at once when there is no game screen. Callers therefore
// set its fields before the call, and each object may be passed only once because nothing here
// looks for duplicates.
void Board::AddEffect(Object* effect)
{
    // A new object cannot be in the list yet: appended without the manager's search for a second add,
    // which would make a super piece's 500 effects cost a quadratic number of comparisons.
    if (mGameScreen != nullptr)
        mGameScreen->mEffects.mList.Add(effect);
    else
        delete effect;
}

Animator_EscapingEye* Board::MakeEscapingEye(Point position, Mopplet* piece)
{
    // Without this return, AddEffect would delete the eye and mGroupEyes would keep a dangling
    // pointer to it.
    if (mGameScreen == nullptr)
        return nullptr;
    auto* eye = new Animator_EscapingEye(mGameScreen, position, piece, 1);
    AddEffect(eye);
    // The match test may still make it a bonus eye.
    mGroupEyes.push_back(eye);
    return eye;
}

// Places a puff every step degrees, starting straight above the centre, and then jitters x and y
// separately. The number of puffs follows from end / step, so 360 and 30 give 12; an end above 360
// goes round again. The step must be above zero or the loop does not finish.
void Board::MakeFuzzRing(Point centre, float radius, int spread, float step, float end, const Color& tint)
{
    for (float a = 0.0f; a < end; a += step)
    {
        const float x =
            centre.x + animator::SinDeg(a) * radius + static_cast<float>(gRandom.Get(spread, true));
        const float y =
            centre.y - animator::CosDeg(a) * radius + static_cast<float>(gRandom.Get(spread, true));
        AddEffect(new Animator_Fuzz(mApp, Point(x, y), tint));
    }
}

void Board::MakeFuzzCloud(Point centre, int count, int spread, const Color& tint)
{
    for (int i = 0; i < count; ++i)
    {
        const float x = centre.x + static_cast<float>(gRandom.Get(spread, true));
        const float y = centre.y + static_cast<float>(gRandom.Get(spread, true));
        AddEffect(new Animator_Fuzz(mApp, Point(x, y), tint));
    }
}

// Needs the app because the strip is given the address of the app's own mMoppletSplode.
void Board::MakeSplode(Point centre, const Color& tint, float scale)
{
    if (mApp == nullptr)
        return;
    auto* strip = new Animator_SpriteStrip(mApp, centre, &mApp->mMoppletSplode, 0.5f);
    strip->mTint = tint;
    strip->mScale = scale;
    AddEffect(strip);
}

void Board::MakeStars(Point centre, int count)
{
    for (int i = 0; i < count; ++i)
        AddEffect(new Animator_Star(mApp, centre));
}

// The piece must still be in its slot when this runs. Its mLocked flag is only read here, so a
// second call for the same cell would count and award the lock again.
void Board::HandleLock(Point cell)
{
    const Mopplet* piece = SlotPiece(cell);
    if (piece != nullptr && piece->mLocked)
    {
        CountLockedPop(cell);
        SpiralBurst(cell);
    }
}

void Board::ExplodeSuper(Point cell)
{
    HandleLock(cell);
    if (mGameScreen != nullptr)
    {
        mGameScreen->CountPop();
        mGameScreen->CountSuperPop();
    }
    Mopplet* piece = SlotPiece(cell);
    const Point centre = CellCentre(cell);
    const Color tint = PieceColour(piece);
    MakeEscapingEye(centre, piece);
    MakeSplode(centre, tint, 2.5f);
    MakeStars(centre, 4);
    // Four turns of 120 puffs.
    MakeFuzzRing(centre, 160.0f, 40, 3.0f, 1440.0f, tint);
    // A chain below 5 gets one rainbow ring. From 5 on two plain waves replace it, the second
    // growing at half the speed of the first, so they spread apart.
    if (mChain < 5)
    {
        auto* ring = new Animator_RainbowShockwave(mApp, centre);
        ring->mScale = 2.0f;
        AddEffect(ring);
    }
    else
    {
        auto* first = new Animator_Shockwave(mApp, centre);
        auto* second = new Animator_Shockwave(mApp, centre);
        for (Animator_Shockwave* wave : {first, second})
        {
            wave->mScale = 2.0f;
            wave->mAlpha = 2.0f;
            wave->mFade *= 0.5f;
        }
        first->mGrowth *= 1.75f;
        // Read after the first wave's growth has been raised, so the second gets 0.875 of the
        // growth the first was created with.
        second->mGrowth = first->mGrowth * 0.5f;
        AddEffect(first);
        AddEffect(second);
    }
    // Ten speeders about 45 degrees apart cover more than a full turn, and the random start and
    // steps keep the last ones from lying exactly on the first.
    float angle = static_cast<float>(gRandom.Get(360));
    for (int i = 0; i < 10; ++i)
    {
        AddEffect(new Animator_StarSpeeder(mApp, centre, angle));
        angle += 45.0f + static_cast<float>(gRandom.Get(10, true));
    }
    mSupersExploded += 1;
    AddLockGrace(1);
    // Counts the super just added: the first one does not shake the screen, the second sets the
    // shake to 25 and the third or later to 50. From a chain of 5 on this whole step is skipped.
    if (mSupersExploded > 1 && mChain < 5)
    {
        if (mApp != nullptr)
            mApp->mScreenShake = 25.0f;
        AddLockGrace(2);
        if (mSupersExploded > 2)
        {
            AddLockGrace(2);
            if (mApp != nullptr)
                mApp->mScreenShake = 50.0f;
        }
    }
}

// Expects the cell of the fat anchor, which is the piece's top left cell. Adding 40 both ways
// moves from that cell's centre to the middle of the whole piece, and the wave, stars and puffs
// start there; only the eye starts 30 lower.
void Board::PopFatEffect(Point cell)
{
    HandleLock(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
    if (mGameScreen != nullptr)
        mGameScreen->CountFatPop();
    AddLockGrace(1);
    if (mGameScreen != nullptr)
        mGameScreen->NoteFatPiecePopped();
    Mopplet* piece = SlotPiece(cell);
    const Point fat(CellCentre(cell).x + 40.0f, CellCentre(cell).y + 40.0f);
    const Color tint = PieceColour(piece);
    MakeEscapingEye(Point(fat.x, fat.y + 30.0f), piece);
    auto* wave = new Animator_Shockwave(mApp, fat);
    wave->mScale = 2.0f;
    AddEffect(wave);
    MakeSplode(fat, tint, 2.0f);
    MakeStars(fat, 3);
    MakeFuzzCloud(fat, 25, 100, tint);
    MakeFuzzRing(fat, 130.0f, 20, 3.0f, 360.0f, tint);
}

void Board::MatchEffect(Point cell)
{
    Mopplet* piece = SlotPiece(cell);
    const Point centre = CellCentre(cell);
    if (mApp != nullptr && mApp->mGlimmerjigMode)
    {
        // The bonus pieces only shrink away: no eyes, no counters, no shriek.
        Sprite* bit = piece != nullptr ? mApp->mGlimmerbits.GetFrame(piece->mColor) : nullptr;
        AddEffect(new Animator_SpriteFade(bit, centre));
        return;
    }
    HandleLock(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
    const Color tint = PieceColour(piece);
    Animator_EscapingEye* eye = MakeEscapingEye(centre, piece);
    // The eye is null without a game screen, so both pointers are tested before colour 8 gets its
    // trail.
    if (eye != nullptr && piece != nullptr && piece->mColor == 8)
        eye->mTrail = true;
    AddEffect(new Animator_Shockwave(mApp, centre));
    MakeSplode(centre, tint, 1.0f);
    MakeFuzzCloud(centre, 5, 50, tint);
    MakeFuzzRing(centre, 65.0f, 8, 30.0f, 360.0f, tint);
    MakeStars(centre, 2);
    PlayPopShriek();
}

// Takes a start relative to the board and a direction, and sets four stars 39 apart: with dx = 1
// they lie near x, x + 39, x + 78 and x + 117.
void Board::StarTrail(float x, float y, float dx, float dy)
{
    for (int i = 0; i < 4; ++i)
    {
        auto* star = new Animator_Star(mApp, Point());
        // Replaces the star's own random offset.
        const float sx = mRect.x + x + static_cast<float>(gRandom.Get(20, true));
        const float sy = mRect.y + y + static_cast<float>(gRandom.Get(20, true));
        star->mPosition = Point(sx, sy);
        AddEffect(star);
        x += 39.0f * dx;
        y += 39.0f * dy;
    }
}

// The eye is made from the piece passed in, while the lock is read from the slot. A lock is
// counted and awarded here without SpiralBurst, so it brings no lock grace, trails or sound.
void Board::PopEffect(Point cell, Mopplet* piece)
{
    const Mopplet* inCell = SlotPiece(cell);
    if (inCell != nullptr && inCell->mLocked)
        CountLockedPop(cell);
    if (mGameScreen != nullptr)
        mGameScreen->CountPop();
    MakeEscapingEye(CellCentre(cell), piece);
}

void Board::ShowScoreUp(float x, float y, int kind)
{
    AddEffect(new Animator_ScoreUp(mApp, Point(x, y), kind));
}

void Board::SpiralBurst(Point cell)
{
    AddLockGrace(1);
    const Point centre = CellCentre(cell);
    const float base = 45.0f + static_cast<float>(gRandom.Get(20, true));
    for (int k = 0; k < 4; ++k)
    {
        // Steps of 90 degrees from one random base keep the four trails at right angles to each
        // other.
        const Point d = animator::Direction(base + 90.0f * static_cast<float>(k));
        AddEffect(new Animator_SpiralTrail(mApp, centre, Point(d.x * 5.0f, d.y * 5.0f)));
    }
    // Two turns of 48 lights drifting outwards.
    for (int t = 0; t < 720; t += 15)
    {
        const Point d(animator::SinDeg(static_cast<float>(t)), -animator::CosDeg(static_cast<float>(t)));
        auto* light = new Animator_Light(mApp);
        const float r = 30.0f + static_cast<float>(gRandom.Get(60));
        light->mPosition = Point(centre.x + d.x * r, centre.y + d.y * r);
        light->mBrightness /= 3.0f;
        light->mVelocity = Point(d.x * 2.0f, d.y * 2.0f);
        AddEffect(light);
    }
    if (mApp != nullptr)
        mApp->mSoundBreakLock.PlayAtRate(0.8f + gRandom.GetFloat() * 0.25f, mVolume);
    // When the board holds as many locks as it may, the player gets a run without new ones: 4 to 7
    // moves below level 8, 2 to 5 from there on. MaybeLockPiece looks at this count only in
    // classic mode.
    if (CountLockedPieces() >= mAllowedLocks)
        mLockFreeMoves = EffectiveLevel() < 8 ? 4 + gRandom.Get(4) : 2 + gRandom.Get(4);
}
