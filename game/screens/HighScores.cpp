/*
 * Shows the Classic and Speed tables with drifting row colours over a turning fan of stars. The
 * constructor reads both tables once and renders every title, name and score to a sprite, so later
 * table changes don't appear on a screen already built. Update advances the star angle and the
 * base colour; Draw works on copies of that colour, stepping it from row to row. The button
 * reports to Notify, which disables the screen after its call to the application.
 */
#include "game/screens/HighScores.h"

#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/files/HighScoreTable.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"

namespace
{

const Color kYellowGlow(1.0f, 1.0f, 0.0f, 0.25f);

void RenderRowText(Sprite& sprite, const String& text, const Font& font, int margin, bool copyGlyphs)
{
    ImageCanvas canvas;
    canvas.CreateFromText(text, font, margin, copyGlyphs);
    canvas.Glow(kYellowGlow, 2, 0.01f, false);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.45f), 2, 0.01f, false);
    sprite.SetImage(canvas);
}

// A channel moves by its step and bounces between 0.5 and 1.
void StepChannel(float& value, float step, float& dir)
{
    // Overshoot is cut off at the limit: 0.98 with a step of 0.05 gives 1.03, which becomes 1 and
    // turns downward. The direction belongs to the caller, so each channel bounces on its own.
    value += step * dir;
    if (value > 1.0f)
    {
        value = 1.0f;
        dir = -1.0f;
    }
    else if (value < 0.5f)
    {
        value = 0.5f;
        dir = 1.0f;
    }
}

} // namespace

String HighScores::FittingName(GameApp* app, const String& name)
{
    // A null name is answered first, because std::string must not be built from a null pointer.
    if (name.IsNull())
        return String("");
    // The name loses one byte at a time from its end and is measured again after each cut. The
    // test for empty text guarantees that the loop ends.
    std::string text = name.c_str();
    // A table file may hold any name; only what fits the box is drawn.
    while (!text.empty() && app->mBauhaus9316.GetTextWidth(String(text.c_str())) > kNameWidth)
        text.pop_back();
    return String(text.c_str());
}

HighScores::HighScores(GameApp* app) : mApp(app)
{
    mTypeName = "HighScores";
    SetFullScreen();
    app->mMusic.FadeOut(1.0f);
    app->mMusic2.Play("High Score Theme", true);

    mMainMenuButton.SetRect(267, 530, 267, 60);
    mMainMenuButton.SetHoverSound(&app->mSoundHilite);
    mMainMenuButton.SetClickSound(&app->mSoundGameSelect);
    // Ownership of the button's events is what makes its clicks arrive in Notify.
    mMainMenuButton.SetOwner(this, true);
    mBottom.Load("Textures\\HighScoreScreenBottom");
    mTop.Load("Textures\\HighScoreScreenTop");
    for (float& c : mRowColor)
        c = 0.75f + 0.25f * gRandom.GetFloat();

    const char* const titles[2] = {"- Classic Mopplet -", "- Speed Mopplet -"};
    for (int i = 0; i < 2; ++i)
    {
        ImageCanvas canvas;
        canvas.CreateFromText(titles[i], app->mBauhaus9336, 10, true);
        // The glows come after the shrinking, so they keep their full size instead of being scaled
        // with the letters.
        if (canvas.mWidth > 0 && canvas.mHeight > 0)
            canvas.Resize(static_cast<int>(static_cast<float>(canvas.mWidth) * 0.6f),
                          static_cast<int>(static_cast<float>(canvas.mHeight) * 0.6f), nullptr);
        canvas.Glow(kYellowGlow, 4, 0.01f, false);
        canvas.Glow(Color(0.0f, 0.0f, 0.0f, 0.25f), 2, 0.01f, false);
        mTitles[i].SetImage(canvas);
    }

    const HighScoreTable* tables[2] = {&app->mPuzzleHighScores, &app->mSpeedHighScores};
    for (int t = 0; t < 2; ++t)
        for (int row = 0; row < kRows; ++row)
        {
            // Both tables share one array, Classic rows first and Speed rows after them. DrawRows
            // uses the same formula, so the two must change together.
            const int i = t * kRows + row;
            RenderRowText(mNamePictures[i], FittingName(app, tables[t]->GetName(row)), app->mBauhaus9316, 6,
                          false);
            String score;
            score.Format("%d", tables[t]->GetScore(row));
            RenderRowText(mScorePictures[i], score, app->mBauhaus9316, 10, true);
        }
    app->ResetTimer();
}

HighScores::~HighScores()
{
    // The pointer may already name another screen, which must not be cleared.
    if (mApp->mHighScoresScreen == this)
        mApp->mHighScoresScreen = nullptr;
}

void HighScores::Notify(Object* sender)
{
    if (sender != &mMainMenuButton)
        return;
    mApp->GotoMainMenu();
    HandleMouseLeave();
    mDisabled = true;
}

void HighScores::Update()
{
    // One full turn takes about 3600 updates, and wrapping keeps the angle below 360.
    mSpin += 0.1f;
    if (mSpin >= 360.0f)
        mSpin -= 360.0f;
    // A fifteenth of the step between rows: after 15 updates a row has about the colour that the
    // row below it had, so the colours seem to climb the list.
    for (int c = 0; c < 3; ++c)
        StepChannel(mRowColor[c], mColorStep[c] / 15.0f, mColorDir[c]);
}

void HighScores::DrawTitle(int table, float y, const float color[3])
{
    // Only green follows the colour passed in, so a title moves between orange at 0.5 and yellow
    // at 1.
    gGraphics.SetColor(1.0f, color[1], 0.0f, 1.0f);
    mTitles[table].DrawCentered(400.0f, y);
}

void HighScores::DrawRows(int table, float firstRowY, float color[3], float dir[3])
{
    // The colour and direction arrays are changed in place, and the caller's next title and table
    // continue from where the last row stopped.
    for (int row = 0; row < kRows; ++row)
    {
        const int i = table * kRows + row;
        const float y = firstRowY + 23.0f * static_cast<float>(row);
        gGraphics.SetColor(color[0], color[1], color[2], 1.0f);
        // Names are right-aligned to end at x 415 and scores start at 420: a name 120 pixels wide
        // is drawn from 295.
        mNamePictures[i].Draw(415.0f - static_cast<float>(mNamePictures[i].mWidth), y);
        mScorePictures[i].Draw(420.0f, y - 3.0f);
        for (int c = 0; c < 3; ++c)
            StepChannel(color[c], mColorStep[c], dir[c]);
    }
}

void HighScores::Draw()
{
    gGraphics.ResetColor();
    mBottom.Draw(0.0f, 0.0f);

    gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
    for (int k = 0; k < 20; ++k)
    {
        float a = mSpin + 18.0f * static_cast<float>(k);
        while (a >= 360.0f)
            a -= 360.0f;
        // Only the quarter turn from 270 to 360 is drawn. With stars 18 degrees apart that holds
        // about five, and the mirrored pass supplies the other half of the fan.
        if (a < 270.0f || a > 360.0f)
            continue;
        for (float mirror : {1.0f, -1.0f})
        {
            // The order matters: the star is pushed out by 360, turned, then mirrored and slightly
            // flattened about the origin, and only then moved to its place on the screen.
            Matrix m;
            m.Identity();
            m.Translate(0.0f, -360.0f, 0.0f);
            m.Rotate(a);
            m.Scale(mirror, 0.95f, 1.0f);
            m.Translate(396.0f, 300.0f, 0.0f);
            mApp->mStar.DrawTransformed(m);
        }
    }

    // The top picture is painted after the stars, so it covers them wherever it is opaque.
    gGraphics.ResetColor();
    mTop.Draw(0.0f, 0.0f);

    gGraphics.Translate(0.0f, -8.0f);
    // Copies, because the rows step the colour as they are drawn; using the members would tie the
    // animation's speed to the number of draws.
    float color[3] = {mRowColor[0], mRowColor[1], mRowColor[2]};
    float dir[3] = {mColorDir[0], mColorDir[1], mColorDir[2]};
    DrawTitle(0, 210.0f, color);
    gGraphics.PushClipRect();
    gGraphics.SetClipRect(187.0f, 235.0f, 800.0f, 600.0f);
    DrawRows(0, 228.0f, color, dir);
    DrawTitle(1, 377.0f, color);
    DrawRows(1, 395.0f, color, dir);
    gGraphics.PopClipRect();
    gGraphics.ResetColor();
    // Undoes the shift of 8 pixels, so the button's picture lands exactly on its click area.
    gGraphics.Translate(0.0f, 8.0f);

    // A button held down with the pointer dragged off it shows frame 0, not the pressed frame 2.
    Sprite* frame = mApp->mGMMainMenu.GetFrame(mMainMenuButton.mDown && mMainMenuButton.mMouseOver ? 2
                                               : mMainMenuButton.mMouseOver                        ? 1
                                                                                                   : 0);
    if (frame != nullptr)
        frame->Draw(mMainMenuButton.mRect.x, mMainMenuButton.mRect.y);
}
