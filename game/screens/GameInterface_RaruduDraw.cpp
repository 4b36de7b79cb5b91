// The Vaze Rarudu screen's own side panel: the target preview, the five slots with their thumbnails, the
// level stars sliding between levels, the solved band with its strip, and the menu button.
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/screens/GameInterface_Rarudu.h"

#include <algorithm>
#include <cmath>

namespace
{

float SinDeg(float degrees)
{
    return std::sin(degrees * gMath.pi / 180.0f);
}

// The pressed frame needs the pointer over the button as well, so dragging off a held button shows
// the normal picture again.
int FrameOf(const Button& b)
{
    return b.mMouseOver ? (b.mDown ? 2 : 1) : 0;
}

Point Centre(const Button& b)
{
    return Point(b.mRect.x + b.mRect.w / 2.0f, b.mRect.y + b.mRect.h / 2.0f);
}

// GetFrame gives null for a strip that did not load; the test sits here and in DrawCentred to
// spare the callers.
void DrawAt(Sprite* sprite, const Matrix& m)
{
    if (sprite != nullptr)
        sprite->DrawTransformed(m);
}

void DrawCentred(Sprite* sprite, float x, float y)
{
    if (sprite != nullptr)
        sprite->DrawCentered(x, y);
}

// A cell character's colour and kind: 0 plain, 1 a fat piece's top-left cell, 2 another fat cell.
int Cell(char c, int& colour)
{
    // The letters hold the same colours twice: 'C' is colour 2 as a top-left cell and 'K' is
    // colour 2 as another cell of a fat piece. A plain cell is a digit, so '3' is colour 3.
    if (c >= 'A' && c <= 'H')
    {
        colour = c - 'A';
        return 1;
    }
    if (c >= 'I')
    {
        colour = c - 'I';
        return 2;
    }
    colour = c - '0';
    return 0;
}

} // namespace

// Draws the solved layout the player has to reach, tinted green once the board shows it. The shift
// by 4 pixels is undone at the end, so there must be no early return between the two.
void GameInterface_Rarudu::DrawPreview()
{
    const bool solved = RaruduBoard()->mShowingLayout;
    const char* layout = mPuzzles[mSlotPuzzle[mCurrentSlot]] + kPuzzleLayoutOffset;
    const Color tint = solved ? Color(0.0f, 1.0f, 0.0f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 1.0f);
    gGraphics.Translate(-4.0f, 0.0f);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
        {
            int colour = 0;
            // A row takes seven characters for its six cells, so row 2, column 3 is at 7 * 2 + 3 =
            // 17.
            const int kind = Cell(layout[7 * r + c], colour);
            if (kind == 2)
                continue;
            const int cell = 6 * r + c;
            // Cells are 18 pixels apart. A fat piece covers two by two of them and is drawn once,
            // from its top-left cell, so its middle lies 9 pixels further right and down than that
            // of a plain cell.
            const float x = kind == 1 ? 97.0f + 18.0f * c : 88.0f + 18.0f * c;
            const float y = kind == 1 ? 221.0f + 18.0f * r : 212.0f + 18.0f * r;
            gGraphics.SetColor(tint);
            // In colour-blind mode colours 0 to 5 and 7 have a symbol, with colour 7 using frame
            // 6. A plain cell shows the symbol in place of its picture, a fat piece shows it on
            // top, and no cell gets eyes.
            const bool symbol = mApp->mColorBlind && (colour <= 5 || colour == 7);
            if (kind == 1)
            {
                Matrix m;
                m.Scale(2.0f, 2.0f, 1.0f);
                m.Translate(x, y, 0.0f);
                DrawAt(mApp->mMiniMopplets.GetFrame(colour), m);
            }
            else if (!symbol)
                DrawCentred(mApp->mMiniMopplets.GetFrame(colour), x, y);
            if (mApp->mColorBlind)
            {
                if (symbol)
                    DrawCentred(mApp->mColorblindSymbolsSmall.GetFrame(colour == 7 ? 6 : colour), x, y);
                continue;
            }
            // Eyes drawn in the piece's own colour blend into it and look shut for the length of
            // the blink. A solved preview keeps its green tint instead.
            if (mPreviewBlink[cell] != 0 && !solved)
                gGraphics.SetColor(mBoard->mColors[0][std::clamp(colour, 0, 8)]);
            DrawCentred(mApp->mMiniEyes.GetFrame(mPreviewEyes[cell]), x, kind == 1 ? y + 10.0f : y + 4.0f);
        }
    gGraphics.Translate(4.0f, 0.0f);
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void GameInterface_Rarudu::DrawSlots()
{
    for (int k = 0; k < kSlots; ++k)
    {
        const Point centre = Centre(mPuzzleButtons[k]);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        DrawCentred(mApp->mRaruduMini.GetFrame(FrameOf(mPuzzleButtons[k])), centre.x, centre.y);
        const char* layout = mPuzzles[mSlotPuzzle[k]] + kPuzzleLayoutOffset;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
            {
                int colour = 0;
                const int kind = Cell(layout[7 * r + c], colour);
                if (kind == 2)
                    continue;
                // The colours are the board's own, so the thumbnail matches the pieces in play.
                // The clamp keeps an odd layout character from indexing outside the nine entries.
                gGraphics.SetColor(mBoard->mColors[0][std::clamp(colour, 0, 8)]);
                if (kind == 0)
                    mDotSprite.Draw(centre.x - 11.0f + 4.0f * c, centre.y - 11.0f + 4.0f * r);
                else
                {
                    Matrix m;
                    m.Scale(2.0f, 2.0f, 1.0f);
                    // The dots are 4 pixels apart. A doubled dot is 6 pixels wide and placed by
                    // its middle, which is why it starts at -8 where a plain dot's corner starts
                    // at -11.
                    m.Translate(centre.x - 8.0f + 4.0f * c, centre.y - 8.0f + 4.0f * r, 0.0f);
                    mDotSprite.DrawTransformed(m);
                }
            }
    }
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The selection and check marks are drawn in a second pass so that no button or thumbnail can
    // cover them.
    for (int k = 0; k < kSlots; ++k)
    {
        const Point centre = Centre(mPuzzleButtons[k]);
        if (k == mCurrentSlot)
            mApp->mRaruduMiniSelect.DrawCentered(centre.x, centre.y);
        if (SlotSolved(k))
            mApp->mRaruduMiniCheck.DrawCentered(centre.x, centre.y);
    }
}

// mLevel has already changed when a slide begins, so the stars are drawn for the new level and
// travel from the old places to their own. t falls from 1 to 0 during the slide and is 0 at rest,
// which makes all offsets vanish.
void GameInterface_Rarudu::DrawLevelSelector()
{
    const bool sliding = mSlideForward || mSlideBack;
    const float p = mSlideProgress;
    const float t = sliding ? 1.0f - p : 0.0f;
    const float s = 1.0f - t / 2.0f;
    // Going forward the big star starts at (124 + 74, 454 + 28) = (198, 482), the next star's
    // place, at half size and turned like it. Going back it starts at (51, 482), the previous
    // star's place.
    const Point offset = mSlideBack ? Point(-73.0f * t, 28.0f * t) : Point(74.0f * t, 28.0f * t);
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    Matrix big;
    big.Rotate(mSlideBack ? -12.9f * t : 12.9f * t);
    big.Scale(s, s, 1.0f);
    big.Translate(124.0f + offset.x + 2.0f, 454.0f + offset.y, 0.0f);
    mApp->mRaruduBigStar.DrawTransformed(big);
    Matrix number;
    number.Scale(s, s, 1.0f);
    number.Translate(124.0f + offset.x - 11.0f - (mLevel >= 11 ? 1.0f : 0.0f),
                     454.0f + offset.y + 7.0f * s + 6.0f, 0.0f);
    mLevelNumber.DrawTransformed(number);

    const Font& font = mApp->mBauhaus9316;
    const auto tintAlpha = [this](int level) { return mHighestUnlocked > level ? 1.0f : 0.65f; };
    // The next level's star.
    {
        // Going forward this star is new and fades in from half size at the outer side. Going back
        // it was the big star a moment ago, so it starts at (124, 454) at double size and shrinks
        // into place.
        const bool open = mHighestUnlocked > mLevel;
        const Color tint = open ? Color(1.0f, 0.0f, 0.0f, 1.0f) : Color(0.5f, 0.0f, 0.0f, 0.65f);
        Point move(0.0f, 0.0f);
        float scale = 1.0f;
        float fade = 1.0f;
        if (mSlideForward)
        {
            move = Point(18.5f * t, 14.0f * t);
            scale = 1.0f - t / 2.0f;
            fade = p;
        }
        else if (mSlideBack)
        {
            move = Point(-74.0f * t, -28.0f * t);
            scale = 1.0f + t;
        }
        Point shake(0.0f, 0.0f);
        // The shake moves only the star picture; the label below is placed without it.
        if (mUnlockShake > 0)
            shake = Point(static_cast<float>(gRandom.Get(5, true)), static_cast<float>(gRandom.Get(5, true)));
        Matrix m;
        m.Rotate(-12.9f * t);
        m.Scale(scale, scale, 1.0f);
        m.Translate(198.0f + move.x + shake.x, 482.0f + move.y + shake.y, 0.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, fade * tint.a);
        DrawAt(mApp->mRaruduSmallStarRight.GetFrame(FrameOf(mNextLevelButton)), m);
        String label;
        // No level follows the last one, so its star carries a question mark.
        if (mLevel >= kLevels)
            label = "?";
        else
            label.Format("%d", mLevel + 1);
        Matrix text;
        // The label is first moved so that its middle is at the origin; turning and scaling then
        // happen about that middle, and the last step carries it to the star. The halves are whole
        // numbers, so a width of 15 shifts by 7.
        text.Translate(static_cast<float>(-(font.GetTextWidth(label) / 2)) - 2.0f,
                       -static_cast<float>(static_cast<int>(font.mLineHeight) / 2) + 2.0f, 0.0f);
        if (!gGraphics.mSafeMode)
            text.Rotate(12.9f);
        text.Scale(scale, scale, 1.0f);
        text.Translate(198.0f + move.x, 482.0f + move.y, 0.0f);
        gGraphics.SetColor(tint.r, tint.g, tint.b, tint.a * fade);
        font.DrawTransformed(label, text);
    }
    // When going back, the star that used to stand here belonged to level mLevel + 2. It shrinks
    // and fades out to the side, without a label or hover frame since it is no longer a button,
    // and dimmer if that level is locked.
    if (mSlideBack)
    {
        Matrix m;
        m.Scale(1.0f - p / 2.0f, 1.0f - p / 2.0f, 1.0f);
        m.Translate(198.0f + 18.5f * p, 482.0f + 14.0f * p, 0.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, (1.0f - p) * tintAlpha(mLevel + 1));
        DrawAt(mApp->mRaruduSmallStarRight.GetFrame(0), m);
    }
    // Level 1 has no previous star. Going forward this star is the former big one, starting at
    // (124, 454) and shrinking; going back it fades in from the outer side. It needs no locked
    // look, as a lower level is always open.
    if (mLevel >= 2)
    {
        Point move(0.0f, 0.0f);
        float scale = 1.0f;
        float alpha = 1.0f;
        if (mSlideForward)
        {
            move = Point(73.0f * t, -28.0f * t);
            scale = 1.0f + t;
        }
        else if (mSlideBack)
        {
            move = Point(-36.5f * t, 14.0f * t);
            scale = 1.0f - t / 2.0f;
            alpha = p;
        }
        Matrix m;
        m.Rotate(12.9f * t);
        m.Scale(scale, scale, 1.0f);
        m.Translate(51.0f + move.x, 482.0f + move.y, 0.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, alpha);
        DrawAt(mApp->mRaruduSmallStarLeft.GetFrame(FrameOf(mPrevLevelButton)), m);
        String label;
        label.Format("%d", mLevel - 1);
        Matrix text;
        text.Translate(static_cast<float>(-(font.GetTextWidth(label) / 2)) + 2.0f,
                       -static_cast<float>(static_cast<int>(font.mLineHeight) / 2) + 2.0f, 0.0f);
        if (!gGraphics.mSafeMode)
            text.Rotate(-12.9f);
        text.Scale(scale, scale, 1.0f);
        text.Translate(51.0f + move.x, 482.0f + move.y, 0.0f);
        gGraphics.SetColor(1.0f, 0.0f, 0.0f, alpha);
        font.DrawTransformed(label, text);
    }
    // The star leaving on this side stood for level mLevel - 2, which exists from level 3 on.
    if (mSlideForward && mLevel >= 3)
    {
        Matrix m;
        m.Scale(1.0f - p / 2.0f, 1.0f - p / 2.0f, 1.0f);
        m.Translate(51.0f - 36.5f * p, 482.0f + 14.0f * p, 0.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f - p);
        DrawAt(mApp->mRaruduSmallStarLeft.GetFrame(0), m);
    }
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void GameInterface_Rarudu::DrawSolved()
{
    // The band widens over the first 90 steps of the reveal: at 45 it is half of 483 pixels wide
    // and the sign has grown to sin 45, about 0.71.
    const float a = std::min(mSolvedReveal / 90.0f, 1.0f);
    gGraphics.SetColor(0.0f, 1.0f, 0.0f, 0.75f);
    gGraphics.FillRect(256.0f, 229.0f, 483.0f * a, 127.0f);
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    const Rect& board = mBoard->mRect;
    Matrix m;
    m.Rotate(-mSolvedSpin);
    // Held at 90 degrees because the reveal runs on to 160, where the sine would have shrunk the
    // sign again.
    const float grow = SinDeg(std::min(mSolvedReveal, 90.0f));
    m.Scale(grow, grow, 1.0f);
    m.Translate(board.x + board.w / 2.0f, board.y + board.h / 2.0f - 20.0f, 0.0f);
    mApp->mMatched.DrawTransformed(m);
    // The strip waits until the band is nine tenths open, at a reveal of about 81.
    if (a < 0.9f)
        return;
    const int frame = FrameOf(mClickHereButton);
    if (mJustSolved)
    {
        Sprite* strip = mApp->mClickHereNextPuzzle.GetFrame(frame);
        // The strip is centred on the button by its own width, cut to a whole pixel.
        if (strip != nullptr)
            strip->Draw(
                static_cast<float>(static_cast<int>(Centre(mClickHereButton).x - strip->mWidth / 2.0f)),
                317.0f);
    }
    else if (Sprite* strip = mApp->mClickHereToPlayAgain.GetFrame(frame))
        strip->Draw(315.0f, 317.0f);
}

// Takes the place of the base overlay without calling it, so the effects and the menu button have
// to be drawn here too. The marquee goes over the preview and glints, and the solved band over the
// effects.
void GameInterface_Rarudu::DrawOverlay()
{
    if (mApp == nullptr || !mPuzzlesLoaded)
        return;
    const bool solved = RaruduBoard()->mShowingLayout;
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    mApp->mRaruduGadget.Draw(1.0f, 123.0f);
    DrawPreview();
    if (solved)
        mApp->mRaruduSolvedSmall.DrawCentered(132.0f, 256.0f);
    if (mSelectPulse > 0.0f)
    {
        // A selection starts the pulse at 1.25, so the turning glint stays at full strength for
        // the first updates, while the still one begins at 0.625 and fades from there.
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mSelectPulse * 0.5f, 1.0f));
        mApp->mRaruduGlints[0].DrawCentered(132.0f, 256.0f);
        Matrix m;
        m.Rotate(10.0f * mGlintAngle);
        m.Translate(132.0f, 256.0f, 0.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mSelectPulse, 1.0f));
        mApp->mRaruduGlints[1].DrawTransformed(m);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    mApp->mRaruduMarquee.Draw(0.0f, 0.0f);
    DrawCentred(mApp->mGameModeTitle.GetFrame(0), 128.0f, 121.0f);
    DrawCentred(mApp->mMatchThis.GetFrame(static_cast<int>(mMatchPulse)), 129.0f, 166.0f);
    DrawSlots();
    DrawLevelSelector();
    mEffects.DrawAll();
    // The effects may leave another colour set, which would otherwise tint what follows.
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (solved)
        DrawSolved();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (Sprite* button = mApp->mMainMenuButton.GetFrame(FrameOf(mMenuButton)))
        button->Draw(0.0f, 550.0f);
}
