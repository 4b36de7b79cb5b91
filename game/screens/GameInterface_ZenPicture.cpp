// The Zen picture and what grows from it: landing and painting pieces, the boil with its sparks, the five
// light bars, the rainbow trail and the charm row.
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/base/Rect.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Board.h"
#include "game/screens/DanceColors.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/Levelup_Zen.h"

#include <algorithm>
#include <cmath>

namespace
{

// Drawing caps the level at 1, so the silhouette stays at full strength for the last (1.25 - 1) /
// 0.005 = 50 updates of the rise and the first 25 of the fall. The whole rise takes 250 updates,
// the fall 125.
constexpr float kBoilTop = 1.25f;
constexpr float kBoilRise = 0.005f;
constexpr float kBoilFall = 0.01f;
constexpr float kTrailStep = 0.02f;
constexpr float kBarTopAlpha = 0.5f;
constexpr float kBarAlphaStep = 0.01f;

// The band of the screen a piece must touch to be painted.
const Rect kPaintBand(0.0f, 344.0f, 800.0f, 256.0f);

const Color kBarHues[GameInterface_Zen::kBars] = {Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.5f, 0.0f),
                                                  Color(1.0f, 1.0f, 0.0f), Color(0.0f, 1.0f, 0.0f),
                                                  Color(0.0f, 1.0f, 1.0f)};

const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

int Alpha(uint32_t pixel)
{
    return static_cast<int>(pixel >> 24);
}

// Corner indices of bar k.
int TopLeft(int k)
{
    return 4 * k;
}
int BottomLeft(int k)
{
    return 4 * k + 2;
}

} // namespace

void GameInterface_Zen::SetUpBars()
{
    for (int k = 0; k < kBars; ++k)
    {
        const float left = 27.0f + 35.0f * static_cast<float>(k);
        const float right = left + 35.0f;
        mBarCorners[4 * k] = Point(left, 600.0f);
        mBarCorners[4 * k + 1] = Point(right, 600.0f);
        mBarCorners[4 * k + 2] = Point(left, 600.0f);
        mBarCorners[4 * k + 3] = Point(right, 600.0f);
        for (int c = 0; c < 4; ++c)
            mBarColors[4 * k + c] = Color(kBarHues[k].r, kBarHues[k].g, kBarHues[k].b, 0.0f);
        mBarGlowY[k] = 600.0f;
    }
    ImageCanvas glow;
    glow.Create(35, 100);
    const Color stops[6] = {Color(1.0f, 1.0f, 1.0f, 0.0f),   Color(1.0f, 1.0f, 1.0f, 0.0f),
                            Color(1.0f, 1.0f, 1.0f, 0.375f), Color(1.0f, 1.0f, 1.0f, 0.25f),
                            Color(1.0f, 1.0f, 1.0f, 0.125f), Color(1.0f, 1.0f, 1.0f, 0.0f)};
    glow.FillGradientArray(stops, 6, true);
    mBarGlowSprite.SetImage(glow);
}

void GameInterface_Zen::AddLandedPiece(float x, float y, int kind)
{
    mLandedPieces.push_back({x, y, kind, 1.0f});
    // Has to run while mFallingPiece is still set, because PaintPiece takes the tints and the eyes
    // from it.
    PaintPiece(static_cast<int>(x), static_cast<int>(y), kind);
    // The pointer is only dropped, as a launched piece belongs to mPictureEffects. LevelComplete
    // may now make the next one.
    mFallingPiece = nullptr;
    mLandedSinceClear = SaturatingAdd(mLandedSinceClear, 1);
    // The count goes back to 0 in ClearPicture, not here, so a sixth landing before then also gets
    // past this test.
    if (mLandedSinceClear < 5)
        return;
    // A landing during a boil starts it over, the silhouette now holding the new piece.
    mPictureSilhouette = mPicture;
    mPictureSilhouette.Fill(kWhite, false);
    mSilhouetteSprite.SetImage(mPictureSilhouette);
    mBoilSound.Play(1.0f);
    mBoiling = true;
    mBoilEnding = false;
    mBoilLevel = 0.0f;
}

// Rebuilds the canvas instead of drawing on it, since the new piece has to go in first. x and y
// are the piece's centre on the screen. The canvas begins at the screen's left edge and at
// kPictureTop, so only y is shifted: a top edge at 520 lands on canvas row 120.
void GameInterface_Zen::PaintPiece(int x, int y, int kind)
{
    const Image& body = kind == 0 ? mRainbowBody : mColorBody;
    const Image* hilite = kind == 1 ? &mHiliteBody : nullptr;
    Color bodyTint = kWhite;
    Color hiliteTint = kWhite;
    int eyeStyle = 0;
    int pupilStyle = 0;
    if (mFallingPiece != nullptr)
    {
        if (kind == 1)
        {
            bodyTint = mFallingPiece->mColors[0];
            hiliteTint = mFallingPiece->mColors[1];
        }
        // The styles index EyeLayouts and pick a frame from sheets of four eyes and six pupils, so
        // they are held in range.
        eyeStyle = std::clamp(mFallingPiece->mEyeStyle, 0, 3);
        pupilStyle = std::clamp(mFallingPiece->mPupilStyle, 0, 5);
    }
    const float look = static_cast<float>(gRandom.Get(360));

    const int bw = std::max(body.mWidth, 0);
    const int bh = std::max(body.mHeight, 0);
    const int x0 = x - bw / 2;
    const int y0 = y - bh / 2;
    // A body wholly above y 344 is not painted, though IsPointBlocked and OverlapsLandedPiece
    // still count its entry. One 50 high and centred at y 300 spans 275 to 325 and is left out.
    if (!Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(bw), static_cast<float>(bh))
             .Intersects(kPaintBand))
        return;

    // Create replaces the canvas, so the former picture is copied first. After ClearPicture that
    // copy is 10 by 10, and the canvas gets back its 300 by 200 here.
    const ImageCanvas older = mPicture;
    mPicture.Create(kPictureWidth, kPictureHeight);
    mPicture.DrawImage(body, x0, y0 - kPictureTop, bodyTint);
    if (hilite != nullptr)
        mPicture.DrawImage(*hilite, x0, y0 - kPictureTop, hiliteTint);

    if (mApp != nullptr)
    {
        const Image& eyes = mApp->mEyes;
        const Image& pupils = mApp->mPupils;
        const int ew = std::max(eyes.mWidth, 0) / 4;
        const int pwFrame = std::max(pupils.mWidth, 0) / 6;
        const int ex = x0 + 15;
        const int ey = y0 - kPictureTop - 5;
        mPicture.DrawImageRect(eyes, ex, ey,
                               Rect(static_cast<float>(ew * eyeStyle), 0.0f, static_cast<float>(ew),
                                    static_cast<float>(std::max(eyes.mHeight, 0))),
                               kWhite);
        const Sprite* pupilFrame = mApp->mPupilFrames.GetFrame(0);
        const int pw = pupilFrame != nullptr ? pupilFrame->mWidth : 0;
        const int ph = pupilFrame != nullptr ? pupilFrame->mHeight : 0;
        const Rect pupilRect(static_cast<float>(pwFrame * pupilStyle), 0.0f, static_cast<float>(pwFrame),
                             static_cast<float>(std::max(pupils.mHeight, 0)));
        const EyeLayout& layout = EyeLayouts[eyeStyle];
        const Point sockets[2] = {layout.mLeftSocket, layout.mRightSocket};
        const float travel[2] = {layout.mTravelLeft, layout.mTravelRight};
        for (int i = 0; i < 2; ++i)
        {
            // look is in degrees with 0 upwards: at 0 a pupil moves up by its travel, at 90 to the
            // right. Both eyes share the angle, each with its own travel.
            const float px = static_cast<float>(ex) + sockets[i].x - static_cast<float>(pw / 2) +
                             animator::SinDeg(look) * travel[i];
            const float py = static_cast<float>(ey) + sockets[i].y - static_cast<float>(ph / 2) -
                             animator::CosDeg(look) * travel[i];
            mPicture.DrawImageRect(pupils, static_cast<int>(px), static_cast<int>(py), pupilRect, kWhite);
        }
    }
    // Older pieces lie over the new one; whatever lay beyond the canvas is cut off.
    if (!older.IsEmpty())
        mPicture.DrawImage(older, 0, 0, kWhite);
    RefreshPictureSprites();
}

bool GameInterface_Zen::IsPointBlocked(int x, int y) const
{
    if (y >= 600 || x < 0 || x > 800)
        return true;
    for (const ZenLandedPiece& p : mLandedPieces)
    {
        // An ellipse of radii 56 and 29, whatever the piece's scale. For a piece at (100, 500) the
        // point (150, 500) gives (50 / 56)² = 0.80 and is blocked; (156, 500) gives exactly 1 and
        // is free.
        const float dx = (static_cast<float>(x) - p.x) / 56.0f;
        const float dy = (static_cast<float>(y) - p.y) / 29.0f;
        if (dx * dx + dy * dy < 1.0f)
            return true;
    }
    return false;
}

bool GameInterface_Zen::OverlapsLandedPiece(int x, int y, int, Point& out) const
{
    for (const ZenLandedPiece& p : mLandedPieces)
    {
        // The landed ellipse is widened by 42 and 22 for the falling piece, whose centre can then
        // be tested as a point. At scale 1 the radii are 97 and 50: an offset of (60, 30) gives
        // 0.38 + 0.36 = 0.74, a touch. When nothing is touched, out keeps its value.
        const float dx = (static_cast<float>(x) - p.x) / (55.0f * p.scale + 42.0f);
        const float dy = (static_cast<float>(y) - p.y) / (28.0f * p.scale + 22.0f);
        if (dx * dx + dy * dy < 1.0f)
        {
            out = Point(p.x, p.y);
            return true;
        }
    }
    return false;
}

// Leaves a 10 by 10 canvas, which still passes ReadPicture's size test once saved. The piece list
// and the count are emptied too; bars, charms and a piece in flight are not touched.
void GameInterface_Zen::ClearPicture()
{
    mPicture.Create(10, 10);
    mPictureHalo.Create(10, 10);
    mPictureSprite.SetImage(mPicture);
    mHaloSprite.SetImage(mPicture);
    mLandedPieces.clear();
    mLandedSinceClear = 0;
}

void GameInterface_Zen::RefreshPictureSprites()
{
    if (mPicture.mWidth <= 0 || mPicture.mHeight <= 0)
    {
        mPictureSprite.Free();
        mHaloSprite.Free();
        return;
    }
    mPictureHalo = mPicture;
    mPictureHalo.Glow(Color(0.0f, 0.0f, 0.0f, 0.35f), 1, 0.01f, true);
    mPictureHalo.Glow(Color(1.0f, 1.0f, 1.0f, 0.5f), 4, 0.01f, true);
    const Rect whole(0.0f, 0.0f, static_cast<float>(mPicture.mWidth), static_cast<float>(mPicture.mHeight));
    mPictureSprite.SetImageRegion(mPicture, whole);
    mHaloSprite.SetImageRegion(mPictureHalo, whole);
}

// The manager takes ownership. The spark points at mDotSprite, so the destructor's DeleteAll calls
// have to come before the members go. A rise of 0 leaves the spark standing.
void GameInterface_Zen::AddSpark(ObjectManager& manager, Point at, const Color& color, float fade, float rise)
{
    auto* spark = new Animator_Particle(&mDotSprite, color, 1.0f, fade, at);
    spark->mVelocity = Point(0.0f, -rise);
    manager.Add(spark);
}

void GameInterface_Zen::BoilSparks()
{
    const ImageCanvas& s = mPictureSilhouette;
    if (s.IsEmpty() || s.mWidth <= 0 || s.mHeight <= 0)
        return;
    for (int spark = 0; spark < 3; ++spark)
    {
        int x = 0;
        int y = 0;
        bool found = false;
        // At most 100 guesses at a covered pixel, so a nearly transparent silhouette cannot hold
        // up the update; the spark is then left out.
        for (int tries = 0; tries < 100 && !found; ++tries)
        {
            x = gRandom.Get(s.mWidth);
            y = gRandom.Get(s.mHeight);
            found = Alpha(s.GetPixel(x, y)) > 64;
        }
        if (!found)
            continue;
        // Up to the silhouette's top edge above the pixel.
        while (y > 0)
        {
            --y;
            if (Alpha(s.GetPixel(x, y)) < 64)
                break;
        }
        // From canvas to screen x stays and y gains kPictureTop. The loop stopped on the first
        // faint pixel above the shape, and the 2 puts the spark back inside it: row 57 becomes
        // 459.
        AddSpark(mPictureEffects, Point(static_cast<float>(x), static_cast<float>(y + kPictureTop + 2)),
                 Color(1.0f, 1.0f, 1.0f, std::min(mBoilLevel, 1.0f)), 0.01f, 1.0f);
    }
}

void GameInterface_Zen::StepBoil()
{
    if (!mBoiling)
        return;
    if (!mBoilEnding)
    {
        mBoilLevel = std::min(mBoilLevel + kBoilRise, kBoilTop);
        // Within half a step: the sum of 250 float steps misses 1.25 by a rounding error.
        if (mBoilLevel >= kBoilTop - kBoilRise * 0.5f)
        {
            mBoilLevel = kBoilTop;
            mBoilEnding = true;
            if (mBarIndex >= kBars)
                mBarsFading = true;
            else
                mBarGrowing = true;
            SetBackdrop(mBackdrop + 1, mBackdrop + 2);
        }
    }
    else
    {
        mBoilLevel = std::max(mBoilLevel - kBoilFall, 0.0f);
        if (mBoilLevel <= kBoilFall * 0.5f)
        {
            // DrawPicture has left the picture out since the turn, so emptying it when the
            // silhouette has faded shows no jump.
            ClearPicture();
            mBoiling = false;
            mBoilEnding = false;
            mBoilLevel = 0.0f;
        }
    }
    if (mBoiling)
        BoilSparks();
}

void GameInterface_Zen::StepBars()
{
    for (int k = 0; k < kBars; ++k)
    {
        const float top = mBarCorners[TopLeft(k)].y;
        const float bottom = mBarCorners[BottomLeft(k)].y;
        // Bar 0's glow climbs 1 pixel an update, bar 4's 1.4. Past the top it starts again at the
        // bottom; the second limit carries it along when the bottom rises in a collapse.
        mBarGlowY[k] -= 1.0f + 0.1f * static_cast<float>(k);
        if (mBarGlowY[k] < top)
            mBarGlowY[k] = bottom;
        mBarGlowY[k] = std::min(mBarGlowY[k], bottom);
    }

    // A saved index of 5 with the growing flag set has no bar to grow.
    if (mBarGrowing && mBarIndex >= kBars)
        mBarGrowing = false;
    if (mBarGrowing)
    {
        const int k = mBarIndex;
        Point* corners = mBarCorners + TopLeft(k);
        Color* colors = mBarColors + TopLeft(k);
        // First stage: the top edge climbs 2 pixels an update, 300 updates from 600 to 0, while
        // the bottom's alpha reaches 1 after about 100.
        if (corners[0].y > 0.0f)
        {
            const float top = std::max(corners[0].y - 2.0f, 0.0f);
            corners[0].y = corners[1].y = top;
            const float alpha = std::min(colors[2].a + 0.01f, 1.0f);
            colors[2].a = colors[3].a = alpha;
            for (int i = 0; i < 3; ++i)
                AddSpark(mBarEffects, Point(corners[0].x + static_cast<float>(gRandom.Get(35)), top),
                         Color(1.0f, 1.0f, 1.0f, gRandom.GetFloat()), 0.005f, 0.0f);
        }
        else
        {
            // Second stage, at full height: the top's alpha climbs to 0.5 in 50 updates, with half
            // a step allowed for float error. Only then does mBarIndex move to the next bar.
            float alpha = colors[0].a + kBarAlphaStep;
            const bool done = alpha >= kBarTopAlpha - kBarAlphaStep * 0.5f;
            if (done)
                alpha = kBarTopAlpha;
            colors[0].a = colors[1].a = alpha;
            if (done)
            {
                mBarIndex++;
                mBarGrowing = false;
            }
        }
    }

    if (mBarsFading)
    {
        // The bottoms move alike, so bar 0 stands for the rest. At 4.5 an update 600 pixels take
        // 134 updates; an alpha of 1, at 0.0225, is gone after 45.
        if (mBarCorners[BottomLeft(0)].y > 0.0f)
            for (int k = 0; k < kBars; ++k)
                for (int c = 2; c < 4; ++c)
                {
                    mBarCorners[4 * k + c].y = std::max(mBarCorners[4 * k + c].y - 4.5f, 0.0f);
                    mBarColors[4 * k + c].a = std::max(mBarColors[4 * k + c].a - 0.0225f, 0.0f);
                }
        // Not an else: the update that brings the bottoms to 0 also resets the bars. Only the
        // tops' alpha is cleared, since the bottoms' has run out by then.
        if (mBarCorners[BottomLeft(0)].y <= 0.0f)
        {
            for (int i = 0; i < kBars * 4; ++i)
            {
                mBarCorners[i].y = 600.0f;
                if (i % 4 < 2)
                    mBarColors[i].a = 0.0f;
            }
            mBarsFading = false;
            mBarIndex = 0;
            LaunchTrail();
        }
    }
}

void GameInterface_Zen::DrawLightBars()
{
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.99f);
    gGraphics.SetAlphaBlend(true);
    for (int k = 0; k < kBars; ++k)
    {
        gGraphics.DrawGradientQuad(mBarCorners + 4 * k, mBarColors + 4 * k);
        mBarGlowSprite.Draw(mBarCorners[TopLeft(k)].x, mBarGlowY[k]);
    }
    gGraphics.ResetColor();
}

Point GameInterface_Zen::CharmSlot(int i) const
{
    // Without a board a fixed rectangle is used. Six slots of 80 fill its 480: slot 0 is centred
    // at (295, 32), slot 5 at (695, 32).
    const Rect board = mBoard != nullptr ? mBoard->mRect : Rect(255.0f, 57.0f, 480.0f, 480.0f);
    return Point(board.x + 80.0f * static_cast<float>(i) + 40.0f, board.y - 25.0f);
}

// Lays a three-point path from the slot to a place off the screen. The slot is the one the next
// charm fills: with 7 charms, 7 % 6 = 1, the second.
void GameInterface_Zen::LaunchTrail()
{
    mTrailStart = CharmSlot(mCharms % kCharmSlots);
    mTrail.mSpline.Clear();
    mTrail.mSpline.AddPoint(mTrailStart);
    const bool below = gRandom.Get(2) == 0;
    Point end = below ? Point(static_cast<float>(gRandom.Get(800)), 650.0f)
                      : Point(-100.0f, 300.0f + static_cast<float>(gRandom.Get(300)));
    // 100 to 199 pixels to either side.
    int offset = gRandom.Get(100, true);
    offset += offset < 0 ? -100 : 100;
    Point middle((mTrailStart.x + end.x) * 0.5f, (mTrailStart.y + end.y) * 0.5f);
    if (below)
        middle.x += static_cast<float>(offset);
    else
        middle.y += static_cast<float>(offset);
    mTrail.mSpline.AddPoint(middle);
    mTrail.mSpline.AddPoint(end);
    mTrail.mSprite = mApp != nullptr ? &mApp->mRainbowChaser : nullptr;
    mTrail.Build(40.0f, 200.0f);
    mTrailRunning = true;
    mTrailAlpha = 1.0f;
    // 0 is the slot's end of the path and 1 the far end, so both at 1 make an empty range.
    // StepTrail lowers mTrailFrom first and mTrailTo after it, and the rainbow runs into the slot.
    mTrailFrom = 1.0f;
    mTrailTo = 1.0f;
}

void GameInterface_Zen::StepTrail()
{
    if (!mTrailRunning)
        return;
    // First half: mTrailFrom falls while mTrailTo rests at 1. The update in which it arrives goes
    // straight on into the second half, so a trail takes 50 + 49 = 99 steps, within kTrailSteps.
    if (mTrailFrom > 0.0f)
    {
        mTrailFrom -= kTrailStep;
        // Within half a step of 0 counts as arrived: 50 float steps of 0.02 miss 0 by a rounding error.
        if (mTrailFrom > kTrailStep * 0.5f)
            return;
        if (mApp != nullptr)
        {
            auto* ring = new Animator_RainbowShockwave(mApp, mTrailStart);
            ring->mAlpha = 3.0f;
            ring->mFade *= 0.5f;
            ring->mScale = 0.55f;
            ring->mGrowth /= 3.0f;
            mOverlayEffects.Add(ring);
            mApp->mSoundFlash.Play(1.0f);
            for (int angle = 0; angle < 360; angle += 15)
            {
                const Point d = gMath.AngleToVector(static_cast<float>(angle));
                for (int i = 0; i < 3; ++i)
                {
                    auto* light = new Animator_Light(mApp);
                    const float r = static_cast<float>(gRandom.Get(50));
                    light->mPosition = Point(mTrailStart.x + d.x * r, mTrailStart.y + d.y * r);
                    light->mVelocity = Point(d.x * 5.0f, d.y * 5.0f);
                    light->mBrightness *= 0.5f;
                    mOverlayEffects.Add(light);
                }
            }
        }
    }
    // Exactly 0, since DrawTrail compares with 0 before it shows the charm.
    mTrailFrom = 0.0f;
    mTrailTo -= kTrailStep;
    mTrailAlpha -= 0.01f;
    if (mTrailTo <= kTrailStep * 0.5f)
    {
        mTrailTo = 0.0f;
        // The charm counts only now: up to here DrawTrail draws it, afterwards DrawCharms does.
        AddCharms(1);
        mTrailRunning = false;
    }
}

// Charms fill the row of six in plain, then gold, then rainbow. With 4, slots 0 to 3 are plain.
// With 8 all are plain and row = 2 adds gold to slots 0 and 1. With 14 all are plain and gold, and
// slots 0 and 1 get rainbow. At exactly 6 there is no gold yet, at 12 no rainbow.
unsigned GameInterface_Zen::CharmLayers(int charms, int slot)
{
    unsigned layers = 0;
    const int row = charms % kCharmSlots;
    if (slot < charms)
        layers |= kPlainCharm;
    if (charms >= kCharmSlots && (slot < row || charms >= 2 * kCharmSlots))
        layers |= kGoldCharm;
    if (charms >= 2 * kCharmSlots && slot < row)
        layers |= kRainbowCharm;
    return layers;
}

void GameInterface_Zen::DrawCharms()
{
    if (mApp == nullptr)
        return;
    // The order has to match the CharmLayer bits: 1, 2 and 4 are bits 0, 1 and 2, drawn from the
    // bottom up.
    SpriteStrip* strips[3] = {&mApp->mZenCharms, &mApp->mZenGoldCharms, &mApp->mZenRainbowCharms};
    for (int i = 0; i < kCharmSlots; ++i)
    {
        const unsigned layers = CharmLayers(mCharms, i);
        const Point at = CharmSlot(i);
        for (int layer = 0; layer < 3; ++layer)
            if ((layers & (1u << layer)) != 0)
                if (Sprite* frame = strips[layer]->GetFrame(i))
                    frame->DrawCentered(at);
    }
}

void GameInterface_Zen::SparkleCharms()
{
    if (mApp == nullptr || mCharms < kCharmSlots || mApp->mZenCharms.mFrames == nullptr)
        return;
    Sprite* first = mApp->mZenCharms.GetFrame(0);
    if (first == nullptr)
        return;
    const int w = first->mWidth;
    const int h = first->mHeight;
    for (int i = 0; i < kCharmSlots; ++i)
    {
        if (gRandom.Get(10) != 1 || (CharmLayers(mCharms, i) & kGoldCharm) == 0)
            continue;
        const int rx = gRandom.Get(w);
        const int ry = gRandom.Get(h);
        Sprite* frame = mApp->mZenCharms.GetFrame(i);
        // Points on the frame's transparent surround are dropped, so a light sits on the charm
        // itself.
        if (frame == nullptr || frame->GetAlphaAt(static_cast<float>(rx), static_cast<float>(ry)) <= 0.1f)
            continue;
        const Point slot = CharmSlot(i);
        auto* light = new Animator_Light(mApp);
        light->mPosition = Point(slot.x - static_cast<float>(w / 2) + static_cast<float>(rx),
                                 slot.y - static_cast<float>(h / 2) + static_cast<float>(ry));
        light->mTint = Color(1.0f, 1.0f, 1.0f, 0.25f + 0.5f * gRandom.GetFloat());
        light->mVelocity = Point(0.0f, 0.0f);
        light->mBrightness /= 3.0f;
        mOverlayEffects.Add(light);
    }
}

void GameInterface_Zen::AddCharms(int n)
{
    // Saturates because an overflow to a negative count would break the slot remainders, and
    // ReadRest would refuse it on loading.
    mCharms = SaturatingAdd(mCharms, n);
}

void GameInterface_Zen::DrawPicture()
{
    const float a = std::min(mBoilLevel, 1.0f);
    const float top = static_cast<float>(kPictureTop);
    if (gGraphics.mSafeMode)
    {
        if (!mBoilEnding)
        {
            mPictureEffects.DrawAll();
            if (mPictureSprite.IsReady())
                mPictureSprite.Draw(0.0f, top);
        }
        if (mBoilLevel != 0.0f)
        {
            mPictureEffects.DrawAll();
            gGraphics.SetColor(1.0f, 1.0f, 1.0f, a);
            mSilhouetteSprite.Draw(0.0f, top);
            gGraphics.ResetColor();
        }
        return;
    }
    // Breathes upwards by up to 2.5 % with its bottom edge fixed.
    const float w = static_cast<float>(mPictureSprite.mWidth);
    const float h = static_cast<float>(mPictureSprite.mHeight);
    Matrix m;
    // The bottom edge goes to the origin, so that the scale stretches upwards only, and then down
    // to its place on the screen. At the full 1.025 a picture 200 high has its top at 600 - 205 =
    // 395.
    m.Translate(0.0f, -h * 0.5f, 0.0f);
    m.Scale(1.0f, 1.0f + std::fabs(0.025f * animator::CosDeg(mClock / 3.0f)), 1.0f);
    m.Translate(w * 0.5f, h, 0.0f);
    m.Translate(0.0f, top, 0.0f);
    if (!mBoilEnding)
    {
        // mClock serves as degrees, so the halo swells and fades once in 180 updates. The factor 1
        // - a takes it out as the boil rises.
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::fabs(animator::SinDeg(mClock)) * (1.0f - a));
        if (mHaloSprite.IsReady())
            mHaloSprite.DrawTransformed(m);
        gGraphics.ResetColor();
    }
    mPictureEffects.DrawAll();
    if (!mBoilEnding && mPictureSprite.IsReady())
        mPictureSprite.DrawTransformed(m);
    if (mBoilLevel != 0.0f)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, a);
        if (mSilhouetteSprite.IsReady())
            mSilhouetteSprite.DrawTransformed(m);
        gGraphics.ResetColor();
    }
}

void GameInterface_Zen::DrawTrail()
{
    if (!mTrailRunning || mApp == nullptr)
        return;
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, mTrailAlpha);
    mTrail.DrawRange(mTrailFrom, mTrailTo);
    gGraphics.ResetColor();
    if (mTrailFrom != 0.0f)
        return;
    // The charm on its way, in the kind its slot will show.
    const int slot = mCharms % kCharmSlots;
    // The thresholds agree with what CharmLayers gives once the charm is counted: at 6 the next is
    // gold in slot 0, at 12 rainbow in slot 0.
    SpriteStrip* strip = &mApp->mZenCharms;
    if (mCharms >= 2 * kCharmSlots)
        strip = &mApp->mZenRainbowCharms;
    else if (mCharms >= kCharmSlots)
        strip = &mApp->mZenGoldCharms;
    if (Sprite* frame = strip->GetFrame(slot))
        frame->DrawCentered(CharmSlot(slot));
}
