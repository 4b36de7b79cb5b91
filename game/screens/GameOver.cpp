/*
 * Runs the end-of-game banner as a chain of countdowns stepped by Update: the slide, a pause, then
 * either the name dialog or a timed wait, both ending in GotoHighScores. The constructor does the
 * one-time work, reading the score from the game screen, removing the mode's save file, awarding
 * trophies and rendering the texts to sprites. Draw only reads the state that Update leaves,
 * chiefly mSlide, mDim and mTrailAlpha. Held() stops both of them, and OnTop() stops the two last
 * countdowns while another gadget lies above.
 */
#include "game/screens/GameOver.h"

#include "engine/DebugLog.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/files/ProfileManager.h"
#include "engine/files/WriteFailureNotice.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator_RetroCircle2.h"
#include "game/dialogs/HighScoreDialog.h"
#include "game/dialogs/Levelup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/SavedGame.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>

namespace
{

// "Final Score" and the score: a gradient from white, a white glow and a dark rim, then shrunk.
void RenderLabel(Sprite& sprite, const String& text, const Font& font, const Color& bottom, float scale)
{
    ImageCanvas canvas;
    canvas.CreateFromText(text, font, 20, true);
    canvas.FillGradient(Color(1.0f, 1.0f, 1.0f, 1.0f), bottom, false);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.75f), 6, 0.01f, true);
    canvas.Glow(Color(0.0f, 0.0f, 0.0f, 0.75f), 3, 0.01f, true);
    // An empty canvas is not resized. Adding 0.5 before the cast rounds to the nearest pixel: a
    // width of 101 at scale 0.75 gives 75.75 and becomes 76.
    if (canvas.mWidth > 0 && canvas.mHeight > 0)
        canvas.Resize(static_cast<int>(static_cast<float>(canvas.mWidth) * scale + 0.5f),
                      static_cast<int>(static_cast<float>(canvas.mHeight) * scale + 0.5f), nullptr);
    sprite.SetImage(canvas);
}

} // namespace

String GameOver::WithSeparators(const String& digits)
{
    std::string s = digits.IsNull() ? std::string() : std::string(digits.c_str());
    // The second test counts the comma just inserted: "123456" becomes "123,456", 7 characters,
    // and stops there, while "1234567" becomes "1234,567", 8 characters, and then "1,234,567".
    if (s.size() > 3)
        s.insert(s.size() - 3, ",");
    if (s.size() > 7)
        s.insert(s.size() - 7, ",");
    return String(s.c_str());
}

GameOver::GameOver(GameApp* app) : mApp(app)
{
    mTypeName = "GameOver";
    SetFullScreen();
    mRingTimer.mPeriod = 20;
    mColorTimer.mPeriod = 100;
    mStarAngle = static_cast<float>(gRandom.Get(360));

    GameInterface* screen = Screen();
    mScoreText = WithSeparators(screen != nullptr ? screen->mScoreText : String("0"));

    // Classic is tested before Speed. With neither flag set the pointer stays null and no file is
    // touched.
    const char* save = app->mClassicMode ? "\\SAVEGAME-MOPPLETPUZZLE.DAT"
                       : app->mSpeedMode ? "\\SAVEGAME-SPEEDMOPPLET.DAT"
                                         : nullptr;
    if (save != nullptr)
    {
        const std::string file = std::string(app->mProfiles.GetFolder().c_str()) + save;
        int error = 0;
        // The order matters: a file marked as left unread is kept, and only otherwise is deletion
        // tried. ENOENT counts as success, since the file may vanish between the existence test
        // and the deletion.
        if (SavedGame::IsLeftUnread(file.c_str()))
        {
            gDebugLog.Log("GameOver: %s could not be read in this run and is left as it is", file.c_str());
        }
        else if (plat::Exists(file) && !plat::DeleteFile(file, &error) && error != ENOENT)
        {
            // Else the finished game would be offered again.
            gDebugLog.Log("GameOver: could not delete %s: %s", file.c_str(), plat::ErrorText(error).c_str());
            gWriteFailureNotice.Report(file.c_str(), error);
        }
    }

    if (screen != nullptr)
    {
        if (screen->mFatState == 1)
            screen->AwardTrophy(7);
        // This award and the next need a level past the first, so a game that ends on level 1
        // earns neither.
        if (screen->mNoHintUsed && screen->mLevel > 1)
            screen->AwardTrophy(26);
        if (screen->mNoBadMove && screen->mLevel > 1)
            screen->AwardTrophy(20);
    }

    RenderLabel(mFinalScoreLabel, "Final Score", app->mBauhaus9336, Color(1.0f, 0.0f, 0.0f, 1.0f), 0.75f);
    RenderLabel(mScorePicture, mScoreText, app->mBauhaus9336, Color(1.0f, 0.5f, 0.0f, 1.0f), 0.9f);
    app->ResetTimer();
}

GameOver::~GameOver()
{
    // The rings are allocated with new in Update and released here. The application's pointer is
    // cleared only if it still names this object, so a screen registered since then stays
    // registered.
    mRings.DeleteAll();
    if (mApp->mGameOverScreen == this)
        mApp->mGameOverScreen = nullptr;
}

GameInterface* GameOver::Screen() const
{
    return mApp->mGameScreen;
}

bool GameOver::Held() const
{
    // While this is true Update and Draw return at once, so the slide, the music start and the
    // countdowns wait and nothing of the banner is painted.
    return mApp->mTrophyRoom != nullptr || (Screen() != nullptr && Screen()->mCreatingTrophyPopup);
}

bool GameOver::OnTop() const
{
    // The last gadget in the list counts as the top one; an empty list has none.
    const List& list = mApp->mGadgets.mList;
    return list.mCount > 0 && list.Get(list.mCount - 1) == this;
}

void GameOver::GotoHighScores()
{
    mApp->GotoHighScores();
    HandleMouseLeave();
    mDisabled = true;
}

void GameOver::Update()
{
    if (Held())
        return;
    // Starting the music here rather than in the constructor delays it until Held() first returns
    // false.
    if (mFirstUpdate)
    {
        mFirstUpdate = false;
        mApp->mMusic.FadeOut(1.0f);
        mApp->mMusic2.FadeIn("Game Over Theme", 8.0f, true);
        mApp->mSoundGameOvers[mApp->mSpeedMode ? 1 : 0].Play(1.0f);
    }
    mDim = std::min(mDim + 0.025f, 0.66f);
    mRings.UpdateAll();

    // Taken before the step, so that the landing is noticed once. From 800 in steps of 15 the
    // slide reaches 5 after 53 updates; the 54th takes it to -10, which is set to 0 and starts the
    // wait. Later updates begin at 0 and don't restart it.
    const bool wasSliding = mSlide != 0.0f;
    mSlide -= 15.0f;
    if (mSlide >= 1.0f)
        return;
    mSlide = 0.0f;
    if (wasSliding)
        mWait = 150;

    mTrailAlpha = std::max(mTrailAlpha - 0.02f, 0.0f);
    // The flag is cleared by hand so that each timer change adds a single ring. No ring is added
    // during the slide, because of the return above.
    if (mRingTimer.mChanged)
    {
        mRingTimer.mChanged = false;
        mRings.Add(new Animator_RetroCircle2(mApp, Point(400.0f, 300.0f)));
    }

    // The branch runs once, when the count steps from 2 to 1; the next update takes it to 0, where
    // the first test stops it. A game without a table, such as the bonus game, takes the leaving
    // branch.
    if (mWait > 0 && --mWait == 1)
    {
        GameInterface* screen = Screen();
        HighScoreTable* table = mApp->mCurrentHighScores;
        if (table != nullptr && screen != nullptr && table->Qualifies(screen->mScore))
        {
            mAskName = true;
            mNameCountdown = 200;
        }
        else
        {
            mLeaving = true;
            mLeaveCountdown = 400;
        }
    }

    // The tests before the decrement keep the count still while something lies on top or leaving
    // has not begun.
    if (OnTop() && mLeaving && --mLeaveCountdown == 0)
        GotoHighScores();

    if (mColorTimer.mChanged)
    {
        mColorTimer.mChanged = false;
        static const Color kStarColors[6] = {{1.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.5f, 1.0f},
                                             {0.5f, 0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 1.0f},
                                             {1.0f, 0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f}};
        mStarColor = kStarColors[gRandom.Get(6)];
    }
    mStarAngle += 0.1f;

    // Stopping at 1 opens the dialog once, as the next step gives 0. RunModal returns only when
    // the dialog is done, and the high scores follow whatever its result.
    if (mAskName && OnTop() && mNameCountdown > 0 && --mNameCountdown == 1)
    {
        auto* dialog = new HighScoreDialog(mApp);
        dialog->RunModal();
        GotoHighScores();
    }
}

void GameOver::ButtonDown(int, int, int)
{
    // The next Update decrements before comparing, so 1 leaves at once, whereas 0 would step to -1
    // and miss the test. Clicks before the leaving stage do nothing.
    if (mLeaving)
        mLeaveCountdown = 1;
}

bool GameOver::HitTest(int x, int y)
{
    // Declining the hit here keeps this full-screen gadget from claiming points that Levelup's
    // test reserves.
    if (Levelup::LeavesToMenuButton(Screen(), x, y))
        return false;
    return Gadget::HitTest(x, y);
}

void GameOver::Draw()
{
    if (Held())
        return;
    // The banner's centre runs from 1200, beyond the 800-wide view, to 400.
    const float x0 = 400.0f + mSlide;
    gGraphics.SetColor(0.0f, 0.0f, 0.0f, mDim);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);

    Sprite& circle = mApp->mGameOverCircle;
    if (mTrailAlpha > 0.0f)
    {
        gGraphics.SetColor(mTrailAlpha);
        const float top = 300.0f - static_cast<float>(circle.mHeight / 2);
        // The strip is repeated at one-pixel steps to the right of the centre, forming a band that
        // follows the circle and fades after landing.
        for (int i = 0; i < 399; ++i)
            mApp->mRainbow.Draw(x0 + static_cast<float>(i), top);
    }

    gGraphics.ResetColor();
    mRings.DrawAll();
    gGraphics.ResetColor();
    circle.DrawCentered(x0, 300.0f);
    mApp->mGameOver.DrawCentered(x0, 270.0f);
    mFinalScoreLabel.DrawCentered(x0, 340.0f);
    mScorePicture.DrawCentered(x0, 383.0f);
    if (mAskName)
        DrawStarRing(x0);
}

void GameOver::DrawStarRing(float x0)
{
    Sprite& star = mApp->mHighScore;
    const float w = static_cast<float>(star.mWidth);
    const float h = static_cast<float>(star.mHeight);
    // The origin moves to the banner's centre for the whole ring and must be moved back at the
    // end, or later drawing would be shifted.
    gGraphics.Translate(x0, 300.0f);
    for (int i = 0; i < 360; i += 72)
    {
        Matrix m;
        m.Identity();
        // Shifting before rotating carries each of the five stars around the centre, 72 degrees
        // apart; the reverse order would not move them along the ring.
        m.Translate(w / 2.0f - 175.0f, h / 2.0f - 232.0f, 0.0f);
        m.Rotate(-(static_cast<float>(i) + mStarAngle));
        // Each star is drawn twice with the same matrix: a black copy 2 pixels right and down as a
        // shadow, then the coloured one over it.
        gGraphics.SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        gGraphics.Translate(2.0f, 2.0f);
        star.DrawTransformed(m);
        gGraphics.Translate(-2.0f, -2.0f);
        gGraphics.SetColor(mStarColor);
        star.DrawTransformed(m);
    }
    gGraphics.Translate(-x0, -300.0f);
    gGraphics.ResetColor();
}
