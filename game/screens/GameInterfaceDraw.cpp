// The game screen's drawing: the nine backdrops and their cross-fade, the hint button with its glow before
// the board, and after it the side panel, score, speed bar, level-up darkness, effects, bottle, cork, menu
// button and the board's "Go" sign; and the level-number picture.
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameScreenPopups.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBackdrops = 9;

// The pressed state is tested first, so a held button keeps its pressed picture even after the
// pointer has slid off it.
int ButtonFrame(const Button& button)
{
    if (button.mDown)
        return Button::kFrameDown;
    return button.mMouseOver ? Button::kFrameHover : Button::kFrameNormal;
}

void DrawFrame(SpriteStrip& strip, int frame, float x, float y, bool centred)
{
    // A strip that did not load has no frames.
    Sprite* sprite = strip.GetFrame(frame);
    if (sprite == nullptr)
        return;
    if (centred)
        sprite->DrawCentered(x, y);
    else
        sprite->Draw(x, y);
}

} // namespace

// Both numbers count from 1 and wrap round the nine pictures. The remainder is taken twice because
// C++ keeps the sign of a negative one: 0 gives (-1 + 9) % 9 = 8, the ninth picture, while 10
// gives 9 % 9 = 0, the first again.
void GameInterface::SetBackdrop(int from, int to)
{
    mOldBackdrop = ((from - 1) % kBackdrops + kBackdrops) % kBackdrops;
    mNewBackdrop = ((to - 1) % kBackdrops + kBackdrops) % kBackdrops;
    mOldBackdropAlpha = 1.0f;
    mNewBackdropAlpha = 0.0f;
    mBackdropFading = true;
    if (mApp != nullptr)
    {
        // Only the new picture is loaded here, so the old one has to be loaded already to be seen
        // fading. The file names count from 1, the array from 0.
        mApp->mBackdrops[mNewBackdrop].Load(
            FormatString("Textures\\Backdrops\\bkg%d", mNewBackdrop + 1).c_str());
        mApp->ResetTimer();
    }
}

// Each call moves both alphas by 0.01, so a fade takes about a hundred calls. The clamps keep
// rounding from pushing either alpha outside 0 to 1, and the end test relies on the new one
// reaching exactly 1.
void GameInterface::UpdateBackdropFade()
{
    if (!mBackdropFading)
        return;
    mOldBackdropAlpha = std::max(0.0f, mOldBackdropAlpha - 0.01f);
    mNewBackdropAlpha = std::min(1.0f, mNewBackdropAlpha + 0.01f);
    if (mNewBackdropAlpha >= 1.0f)
    {
        // The screen drawn once the old one is gone must not be the one just freed.
        if (mApp != nullptr && mOldBackdrop != mNewBackdrop)
            mApp->mBackdrops[mOldBackdrop].Free();
        // DrawBackdrop reads mBackdrop only when no fade runs, so it has to be set together with
        // clearing the flag.
        mBackdrop = mNewBackdrop;
        mBackdropFading = false;
    }
}

void GameInterface::DrawBackdrop()
{
    // mApp is not tested here; Draw has already returned if it is null.
    Sprite* backdrops = mApp->mBackdrops;
    if (!mBackdropFading)
    {
        backdrops[mBackdrop].Draw(0.0f, 0.0f);
        return;
    }
    if (!gGraphics.mSafeMode)
    {
        gGraphics.SetColor(mOldBackdropAlpha);
        backdrops[mOldBackdrop].Draw(0.0f, 0.0f);
        gGraphics.SetColor(mNewBackdropAlpha);
        backdrops[mNewBackdrop].Draw(0.0f, 0.0f);
        gGraphics.ResetColor();
        return;
    }
    // Safe mode blends no whole-screen pictures: the new one wipes in from the top.
    backdrops[mOldBackdrop].Draw(0.0f, 0.0f);
    // The clip height follows the new picture's alpha: 0.25 uncovers the top 150 of the 600 rows.
    // It is made whole so that the edge falls on a pixel row.
    gGraphics.SetClipRect(0.0f, 0.0f, 800.0f, static_cast<float>(WholeNumber(mNewBackdropAlpha * 600.0f)));
    backdrops[mNewBackdrop].Draw(0.0f, 0.0f);
    // The clip goes back to the full screen rather than to what it was before, so a narrower clip
    // set by a caller would be lost here.
    gGraphics.SetClipRect(0.0f, 0.0f, 800.0f, 600.0f);
}

void GameInterface::Draw()
{
    if (mApp == nullptr)
        return;
    // At full darkness the backdrop is skipped. Any lower value still needs it, because the dark
    // layer DrawOverlay paints later is then see-through.
    if (mDarkness != 1.0f)
        DrawBackdrop();
    // The Rarudu screen takes the hint button out of its children, so neither the button nor its
    // halo is drawn in that mode.
    if (mApp->mRaruduMode)
        return;
    DrawHintButton();
}

// The halo breathes with the sine of mGlowAngle, which is in degrees. As s goes from -1 to 1 its
// alpha falls from 0.65 to 0.35 while its scale grows from 0.95 to 1.15, so it is faintest when
// largest. Safe mode keeps the fading but leaves out the scaling.
void GameInterface::DrawHintButton()
{
    const float cx = mHintButton.mRect.x + mHintButton.mRect.w * 0.5f;
    const float cy = mHintButton.mRect.y + mHintButton.mRect.h * 0.5f;
    const float s = std::sin(mGlowAngle * gMath.pi / 180.0f);

    gGraphics.SetColor(1.0f - (0.5f + 0.15f * s));
    Matrix glow;
    if (!gGraphics.mSafeMode)
    {
        const float scale = 1.05f + 0.1f * s;
        glow.Scale(scale, scale, 1.0f);
    }
    glow.Translate(cx, cy - 2.0f, 0.0f);
    mApp->mHintButtonHalo.DrawTransformed(glow);
    gGraphics.ResetColor();

    int frame = ButtonFrame(mHintButton);
    // The flash swaps to the pressed picture for ten timer steps out of every twenty: 25 / 10 = 2
    // is even and looks pressed, 15 / 10 = 1 is odd and looks normal. A button really hovered or
    // held keeps its own picture.
    if (mHintFlashTimer != 0 && frame == Button::kFrameNormal && (mHintFlashTimer / 10) % 2 == 0)
        frame = Button::kFrameDown;
    DrawFrame(mApp->mHintButton, frame, cx, cy, true);
}

void GameInterface::DrawOverlay()
{
    if (mApp == nullptr)
    {
        mEffects.DrawAll();
        return;
    }
    mApp->mMarquee.Draw(0.0f, 0.0f);

    // The tests are not exclusive: a later one overrides an earlier one, so their order decides
    // which title wins if several flags are set. With none set, frame 0 is shown.
    int label = 0;
    if (mApp->mSpeedMode)
        label = 3;
    if (mApp->mZenMode)
        label = 1;
    if (mApp->mClassicMode)
        label = 2;
    if (mApp->mGlimmerjigMode)
        label = 4;
    DrawFrame(mApp->mGameModeTitle, label, 116.0f, 183.0f, true);

    // While the score animation runs, the score is drawn only in the lit half of the blink; at
    // rest it is always drawn.
    if (mScoreAnimTimer == 0 || mScoreBlink.mState)
    {
        const Font& font = mApp->mTexasLed28;
        const float w = static_cast<float>(font.GetTextWidth(mScoreText));
        gGraphics.PushClipRect();
        gGraphics.SetClipRect(36.0f, 113.0f, 160.0f, 36.0f);
        gGraphics.SetColor(mScoreColor);
        // The score can scroll sideways with a second copy of itself following 178 pixels behind.
        // With direction 1 and a slide of 178 the first copy has left the panel on the left and
        // the second stands where the first began. The clip hides whatever lies outside the
        // 160-pixel panel.
        const float d = static_cast<float>(mScoreSlideDir) * mScoreSlide;
        const float second = 178.0f * static_cast<float>(mScoreSlideDir);
        if (w >= 160.0f)
        {
            // Too wide for the panel: squeezed into it.
            Matrix m;
            // A text 200 pixels wide is scaled by 160 / 200 = 0.8. The scale comes before the
            // move, so it does not shift the position.
            m.Scale(160.0f / w, 1.0f, 1.0f);
            m.Translate(194.0f - 160.0f - d, 116.0f, 0.0f);
            font.DrawTransformed(mScoreText, m);
            if (mScoreSliding)
            {
                // The matrix already holds the first copy's place and slide, so this adds just the
                // distance between the copies.
                m.Translate(second, 0.0f, 0.0f);
                font.DrawTransformed(mScoreText, m);
            }
        }
        else
        {
            font.Draw(mScoreText, 194.0f - w - d, 116.0f);
            if (mScoreSliding)
                font.Draw(mScoreText, 194.0f - w - d + second, 116.0f);
        }
        gGraphics.ResetColor();
        gGraphics.PopClipRect();
    }

    if (mApp->mSpeedMode)
    {
        mApp->mSpeedBar.Draw(243.0f, 552.0f);
        gGraphics.PushClipRect();
        // The overlay is uncovered from the left by its clip: a value of 0.5 shows 177 of the 354
        // pixels. Values above 1 are capped so that the fill stays inside the bar.
        gGraphics.SetClipRect(256.0f, 557.0f, 354.0f * std::min(mSpeedBar, 1.0f), 30.0f);
        mApp->mSpeedBarOverlay.Draw(255.0f, 556.0f);
        gGraphics.PopClipRect();
    }

    // With a level-up popup the darkness is a turning spiral, otherwise in Zen mode a plain fill.
    // In the remaining case nothing is painted, whatever mDarkness holds.
    if (mDarkness != 0.0f)
    {
        if (mLevelupPopup != nullptr)
        {
            gGraphics.SetColor(0.0f, 0.0f, 0.25f, mDarkness);
            Matrix m;
            m.Scale(4.4f, 4.4f, 1.0f);
            m.Rotate(GameScreenPopups::SpiralAngle(*this));
            m.Translate(480.0f, 300.0f, 0.0f);
            mApp->mSpiral.DrawTransformed(m);
        }
        else if (mApp->mZenMode)
        {
            gGraphics.SetColor(0.0f, 0.0f, 0.25f, mDarkness);
            gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
        }
        gGraphics.ResetColor();
    }

    mEffects.DrawAll();
    // An effect may leave its colour set (the hint marker leaves its labels' fading white), which would
    // tint or hide the bottle and the menu button.
    gGraphics.ResetColor();

    // Without the bottle its cork and the ambient effects are not drawn either, and
    // mBottleSurfaceY keeps its last value.
    if (!mApp->mGlimmerjigMode)
        DrawBottle();

    DrawFrame(mApp->mMainMenuButton, ButtonFrame(mMenuButton), 0.0f, 550.0f, false);

    if (mBoard != nullptr && mBoard->mIntroActive && mBoard->mIntroAlpha > 0.0f)
    {
        gGraphics.SetColor(mBoard->mIntroAlpha);
        mApp->mGo.DrawCentered(mBoard->mRect.x + mBoard->mRect.w * 0.5f,
                               mBoard->mRect.y + mBoard->mRect.h * 0.5f);
        gGraphics.ResetColor();
    }
}

void GameInterface::DrawBottle()
{
    float dx = mBottleOffset.x;
    float dy = mBottleOffset.y + mBottleBounce;
    // The random shift replaces the usual offset and bounce instead of adding to them. A pause
    // stops the trembling.
    if (mHintPending && !IsPaused())
    {
        // The bottle trembles while the hint is prepared.
        dx = static_cast<float>(gRandom.Get(5, true));
        dy = static_cast<float>(gRandom.Get(5, true));
    }
    const float bx = dx + 7.0f;
    const float by = dy + 312.0f;
    mApp->mBottle.Draw(bx, by);

    Sprite& fill = mApp->mBottleFill;
    gGraphics.SetColor(mFillAlpha);
    // This division needs a nonzero mCapacity. A bottle filled to capacity is normally drawn three
    // quarters high, so half full gives 0.375. During the level-up ambience the level is five
    // times the fraction and already reaches the top at a fifth of the capacity.
    float f = mFill / mCapacity;
    f = mLevelupAmbience ? std::min(5.0f * f, 1.0f) : 0.75f * f;
    fill.DrawClippedY(33.0f, by + 11.0f, f, -1);

    const float h = static_cast<float>(fill.mHeight);
    // The picture fills from the bottom, so the surface lies h - h * f below its top: with a
    // height of 200 and f at 0.75, 50 pixels down.
    const float y = by + 11.0f + h - h * f;
    gGraphics.SetColor(0.45f);
    gGraphics.PushClipRect();
    // A four-pixel band of the same picture is drawn again at the surface, which makes the
    // liquid's edge stand out.
    gGraphics.SetClipRect(0.0f, static_cast<float>(WholeNumber(y)), 800.0f, 4.0f);
    fill.Draw(33.0f, by + 11.0f);
    gGraphics.PopClipRect();
    mBottleSurfaceY = y;

    // The ambient effects are moved along with the bottle for this one call. The opposite shift
    // must follow, or everything drawn later would be displaced.
    gGraphics.Translate(dx, dy);
    mAmbientEffects.DrawAll();
    gGraphics.Translate(-dx, -dy);

    gGraphics.ResetColor();
    gGraphics.PushClipRect();
    // The clip ends 14 pixels below the bottle's top, so the part of the cork that reaches lower
    // is hidden, as if inside the neck. mCorkOffset moves the cork but not the clip.
    gGraphics.SetClipRect(0.0f, 0.0f, 800.0f, static_cast<float>(WholeNumber(by + 14.0f)));
    mApp->mCork.DrawCentered(bx + 108.0f, dy + mCorkOffset + 317.0f);
    gGraphics.PopClipRect();
}

void GameInterface::RenderLevelNumber(int level, Sprite* out)
{
    if (mApp == nullptr || out == nullptr)
        return;
    ImageCanvas result;
    ComposeLevelNumber(level, mApp->mLevelFontColor, mApp->mLevelFontOutline, result);
    out->SetImage(result);
}

// The number is centred in a 90 by 45 picture by starting 10 pixels left of the middle for each
// digit: "7" starts at 35, "12" at 25. Four digits still fit, from 5 to 85; a fifth would begin
// outside the picture.
void GameInterface::ComposeLevelNumber(int level, const Image& colour, const Image& outline,
                                       ImageCanvas& result)
{
    // The outlines are first drawn solid on a layer of their own, which is then laid down at half
    // strength as a whole. Blended one by one, overlapping outlines would come out darker than the
    // rest.
    ImageCanvas outlineLayer;
    outlineLayer.Create(90, 45);
    result.Create(90, 45);
    const String text = FormatString("%d", level);
    const int digits = text.Length();
    const int x0 = 45 - 10 * digits;
    // Each digit's tenth of a digit picture, 20 pixels apart.
    auto drawDigits = [&](ImageCanvas& into, const Image& font, const Color& tint)
    {
        const float w = static_cast<float>(font.mWidth / 10);
        for (int i = 0; i < digits; ++i)
        {
            const int v = text.CharAt(i) - '0';
            // A character that is not a digit, such as a minus sign, is skipped but still takes up
            // its 20 pixels.
            if (v >= 0 && v <= 9)
                into.DrawImageRect(font, x0 + 20 * i, 0,
                                   Rect(static_cast<float>(v) * w, 0.0f, w, static_cast<float>(font.mHeight)),
                                   tint);
        }
    };
    drawDigits(outlineLayer, outline, Color(0.0f, 0.0f, 0.0f, 1.0f));
    result.DrawImage(outlineLayer, 0, 0, Color(1.0f, 1.0f, 1.0f, 0.5f));
    drawDigits(result, colour, Color(1.0f, 1.0f, 1.0f, 1.0f));
}
