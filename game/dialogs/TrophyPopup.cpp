/*
 * Presents a won trophy as a sequence driven by mState, which StepState advances from 0 to 6: a
 * star rises, wobbles and bursts into the trophy, captions circle it, and a click leads to the
 * trophy room. The constructor records the trophy and freezes the board; the destructor unfreezes
 * it. Start loads the pictures and runs the popup modally, while Draw reads the values that Update
 * and StepState change.
 */
#include "game/dialogs/TrophyPopup.h"

#include "engine/base/Color.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TrophyColors.h"
#include "game/screens/TrophyTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kBoardCentreY = 297.0f;

float SinDegrees(float degrees)
{
    return std::sin(degrees * 3.14159265358979f / 180.0f);
}

} // namespace

TrophyPopup::TrophyPopup(GameApp* app, int trophy) : mApp(app), mTrophy(trophy), mDescription("")
{
    mTypeName = "TrophyPopup";
    SetFullScreen();
    // Half the star's height plus 610 puts it wholly below the 600-high screen, from where state 0
    // lifts it.
    mY = static_cast<float>(mApp->mTransitionStars[0].mHeight / 2) + 610.0f;
    mSpin = static_cast<float>(gRandom.Get(360));
    // Trophies are numbered from 1 and the table from 0. A number outside the range keeps the
    // empty description, and LoadPictures uses an empty title for it.
    if (mTrophy >= 1 && mTrophy <= kTrophyCount)
        mDescription =
            mApp->mBauhaus9316.WrapText(String(TrophyTable[mTrophy - 1].description), kDescriptionWidth);
    GameInterface* game = mApp->mGameScreen;
    if (game != nullptr)
        game->mShownTrophy = mTrophy;
    String key;
    // Trophy 7 is stored under "T7". It is saved before the show begins, so closing the popup
    // halfway does not lose the trophy.
    key.Format("T%d", mTrophy);
    mApp->mProfileInfo.SetString(key.c_str(), TrophyReceivedText().c_str());
    mApp->mProfileInfo.Save();
    if (game != nullptr && game->mBoard != nullptr)
        game->mBoard->FreezeInput();
}

TrophyPopup::~TrophyPopup()
{
    // Closed while its burst is still in flight (the game or the program ending under it).
    mStars.DeleteAll();
    GameInterface* game = mApp->mGameScreen;
    if (game == nullptr)
        return;
    game->mShownTrophy = -1;
    // Cleared just when it still names this popup, so a successor's entry is left alone.
    if (game->mTrophyPopup == this)
        game->mTrophyPopup = nullptr;
    if (game->mBoard != nullptr)
        game->mBoard->UnfreezeInput();
}

float TrophyPopup::CentreX() const
{
    const GameInterface* game = mApp->mGameScreen;
    if (game != nullptr && game->mBoard != nullptr)
        return game->mBoard->mRect.x + game->mBoard->mRect.w * 0.5f;
    return 495.0f;
}

// The upper text starts at 65 and grows downwards; the lower one grows upwards so that its last
// line starts at 517. With a line height of 20, three lines start at 517 - 40 = 477. Line breaks
// are counted, and one is added for the last line.
Rect TrophyPopup::DescriptionBox(bool upper) const
{
    const Font& font = mApp->mBauhaus9316;
    const char* text = mDescription.c_str();
    const float lines = static_cast<float>(std::count(text, text + std::strlen(text), '\n') + 1);
    const int width = font.GetTextWidth(mDescription);
    const float top = upper ? 65.0f : 517.0f - (lines - 1.0f) * font.mLineHeight;
    return Rect(CentreX() - static_cast<float>(width / 2), top, static_cast<float>(width),
                lines * font.mLineHeight);
}

void TrophyPopup::Start()
{
    mApp->mGadgets.Add(this);
    // The first picture appears before the loading. The opening states use the application's own
    // star and rainbow; the trophy's picture is not drawn until state 3.
    RunUntilDrawn();
    LoadPictures();
    mApp->mSoundGetTrophy.Play(1.0f);
    mApp->ResetTimer();
    DoModal();
    Kill();
}

void TrophyPopup::LoadPictures()
{
    String name;
    // The number is padded to two digits, so trophy 7 loads t07.
    name.Format("textures\\trophies\\t%.2d", mTrophy);
    mTrophyPicture.Load(name.c_str());
    mNewTrophyPicture.Load("textures\\trophies\\newtrophy");
    mPromptPicture.Load("textures\\clicktocontinue");

    ImageCanvas canvas;
    const char* title = mTrophy >= 1 && mTrophy <= kTrophyCount ? TrophyTable[mTrophy - 1].title : "";
    canvas.CreateFromText(String(title), mApp->mBauhaus9336, 15, true);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.25f), 5, 0.01f, true);
    const Color bands[5] = {Color(1.0f, 0.5f, 0.5f, 1.0f), Color(1.0f, 0.5f, 0.5f, 1.0f),
                            Color(1.0f, 1.0f, 0.5f, 1.0f), Color(0.5f, 1.0f, 0.5f, 1.0f),
                            Color(0.5f, 1.0f, 0.5f, 1.0f)};
    canvas.FillGradientArray(bands, 5, false);
    mTitlePicture.SetImageRegion(
        canvas, Rect(0.0f, 0.0f, static_cast<float>(canvas.mWidth), static_cast<float>(canvas.mHeight)));
}

void TrophyPopup::Update()
{
    // The flash is lowered before StepState can set it to 1, so it is drawn once at full strength
    // and then fades over about 10 updates.
    mFlash = std::max(0.0f, mFlash - 0.1f);
    mStars.UpdateAll();
    // State 6 takes 0.01 off mDim in StepState; adding 0.02 here as well would outweigh that and
    // keep the screen dark.
    if (mState != 6)
        mDim = std::min(0.75f, mDim + 0.02f);
    mSpin += 0.05f;
    StepState();
}

void TrophyPopup::StepState()
{
    switch (mState)
    {
    case 0:
        // The max stops the star at exactly 300, which is what makes the equality test reliable.
        mY = std::max(300.0f, mY - 20.0f);
        if (mY == 300.0f)
            mState = 1;
        break;
    case 1:
        mWobble += 4.0f;
        mRayAlpha -= 0.05f;
        if (mRayAlpha <= 0.0f)
        {
            mRayAlpha = 0.0f;
            mState = 2;
        }
        break;
    case 2:
        mWobble += 4.0f;
        // Past 240 the wobble runs at 7 a step instead of 4 and the star swells. It takes about 24
        // updates to pass 405, which adds about 0.36 to mGrowth.
        if (mWobble > 240.0f)
        {
            mWobble += 3.0f;
            mGrowth += 0.015f;
        }
        if (mWobble > 405.0f)
        {
            mApp->mSoundFlash.Play(1.0f);
            mApp->mSoundTrophyJoy.Play(1.0f);
            mFlash = 1.0f;
            mWobble = 405.0f;
            // State 3 lasts 50 updates and state 4 another 200, during which ButtonDown ignores
            // clicks.
            mCounter = 50;
            Burst();
            mState = 3;
        }
        break;
    case 3:
        mPulse += 1.25f;
        if (--mCounter <= 0)
        {
            mCounter = 200;
            mState = 4;
        }
        break;
    case 4:
    case 5:
        mBandAlpha = std::min(1.0f, mBandAlpha + 0.02f);
        mPulse += 1.25f;
        if (mState == 4)
        {
            if (--mCounter <= 0)
                mState = 5;
        }
        else
        {
            // The prompt fades in from state 5 on, the first state in which a click counts.
            mPromptAlpha = std::min(1.0f, mPromptAlpha + 0.01f);
            if (mClicked)
                mState = 6;
        }
        break;
    case 6:
        mBandAlpha = std::min(1.0f, mBandAlpha + 0.02f);
        mPulse += 1.25f;
        // mSpin grows by mRayScale, which itself grows, so the ring spins ever faster as it
        // widens.
        mRayScale += 0.055f;
        mSpin += mRayScale;
        mFade = std::max(0.0f, mFade - 0.02f);
        mDim = std::max(0.0f, mDim - 0.01f);
        // The popup stays up until the trophy room exists. mInModal keeps later updates from
        // ending a run that is already over.
        if (mApp->mTrophyRoom != nullptr && mInModal)
            EndModal(0);
        break;
    default:
        break;
    }
}

// Sends out 18 stars, 20 degrees apart, from a circle of radius 150. Their number is even, so
// small and large alternate all the way round. The list holds them, and the destructor deletes
// those still left.
void TrophyPopup::Burst()
{
    const float cx = CentreX();
    bool small = true;
    for (int a = 0; a < 360; a += 20)
    {
        const Point d = animator::Direction(static_cast<float>(a));
        auto* star = new Animator_StarSpeeder(mApp, Point(cx, kBoardCentreY), static_cast<float>(a));
        star->mPosition = Point(cx + 150.0f * d.x, kBoardCentreY + 150.0f * d.y);
        star->mVelocity = Point(2.0f * d.x, 2.0f * d.y);
        star->mAlpha = 1.0f;
        star->mFade = 0.025f;
        star->mSize = small ? 0.5f : 1.0f;
        small = !small;
        mStars.Add(star);
    }
}

void TrophyPopup::Draw()
{
    const float cx = CentreX();
    const bool safe = gGraphics.IsSafeMode();

    gGraphics.SetColor(0.0f, 0.0f, 0.1f, mDim);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);

    gGraphics.SetColor(1.0f, 1.0f, 1.0f, mFade);
    mTitlePicture.DrawCentered(cx, 45.0f);
    mTitlePicture.DrawCentered(cx, 564.0f);
    mApp->mBauhaus9316.DrawCentered(mDescription, cx, DescriptionBox(false).y);
    mApp->mBauhaus9316.DrawCentered(mDescription, cx, DescriptionBox(true).y);

    // Painted after the texts and before the star, so the flash whitens the background and
    // captions while the star stays visible.
    if (mFlash != 0.0f)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mFlash);
        gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
    }

    if (mRayAlpha != 0.0f)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mRayAlpha);
        Matrix m;
        // The steps take effect in the order written. The strip is stretched 200 times along its
        // length, turned upright, and then narrowed to 0.82 across; swapping the last scale and
        // the turn would shorten it instead.
        m.Scale(200.0f, 1.0f, 1.0f);
        m.Rotate(90.0f);
        m.Scale(0.82f, 1.0f, 1.0f);
        m.Translate(cx, mY + 160.0f, 0.0f);
        mApp->mRainbow.DrawTransformed(m);
    }

    Sprite& star = mApp->mTransitionStars[0];
    if (mState < 3)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        // The sine swings the size by a quarter: a wobble of 90 gives 1.25 times mGrowth, one of
        // 270 gives 0.75.
        const float s = (1.0f + 0.25f * SinDegrees(mWobble)) * mGrowth;
        Matrix m;
        m.Scale(s, s, 1.0f);
        m.Translate(cx, mY, 0.0f);
        star.DrawTransformed(m);
    }
    else
    {
        // A faint copy of the star stays behind the trophy at the size it had reached. Safe mode
        // leaves it out, and the trophy's slight pulse too.
        if (!safe)
        {
            gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.15f * mFade);
            Matrix m;
            m.Scale(mGrowth, mGrowth, 1.0f);
            m.Translate(cx, mY, 0.0f);
            star.DrawTransformed(m);
        }
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        float s = safe ? mFade : (1.0f + 0.01f * SinDegrees(mPulse)) * mFade;
        if (s < 0.0f)
            s = 0.0f;
        if (s > 0.0f)
        {
            Matrix m;
            m.Scale(s, s, 1.0f);
            m.Translate(cx, mY, 0.0f);
            mTrophyPicture.DrawTransformed(m);
        }
    }

    if (mState >= 4)
    {
        gGraphics.PushClipRect();
        // Ten strips of 60 cover the 600 rows. The whole ring is drawn once per strip, clipped to
        // it and in that strip's hue, so a caption changes colour as it travels up or down.
        for (int k = 0; k < 10; ++k)
        {
            gGraphics.SetClipRect(0.0f, 60.0f * static_cast<float>(k), 800.0f, 60.0f);
            gGraphics.SetColor(TrophyColors.mHueWheel[k], mBandAlpha);
            for (int i = 0; i < 360; i += 120)
            {
                Matrix m;
                // Moving outwards before turning makes the picture circle the centre at radius
                // 151. Turned first, it would spin on the spot and stay above the trophy.
                m.Translate(0.0f, -151.0f, 0.0f);
                m.Rotate(static_cast<float>(i) + mSpin);
                m.Scale(mRayScale, mRayScale, 1.0f);
                m.Translate(cx, mY, 0.0f);
                mNewTrophyPicture.DrawTransformed(m);
            }
            for (int i = 0; i < 360; i += 120)
            {
                Matrix m;
                m.Scale(0.7f, 0.7f, 1.0f);
                // This first turn spins the star about itself at four times the ring's speed; the
                // second, after the move, carries it round. The extra 57.5 degrees puts it nearly
                // midway between two captions, which are 120 apart.
                m.Rotate(4.0f * mSpin);
                m.Translate(0.0f, -180.0f, 0.0f);
                m.Rotate(static_cast<float>(i) + mSpin + 57.5f);
                m.Scale(mRayScale, mRayScale, 1.0f);
                m.Translate(cx, mY, 0.0f);
                mApp->mStar.DrawTransformed(m);
            }
        }
        gGraphics.PopClipRect();
    }

    if (mPromptAlpha != 0.0f && mState < 6)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, mPromptAlpha);
        mPromptPicture.DrawCentered(cx, kBoardCentreY);
    }

    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    mStars.DrawAll();
}

void TrophyPopup::ButtonDown(int /*x*/, int /*y*/, int /*button*/)
{
    // A second click must not ask for the trophy room again. StepState sees mClicked at the next
    // update and goes on to state 6.
    if (mState < 5 || mClicked)
        return;
    mClicked = true;
    mApp->GotoTrophyRoomFromGame();
    mLeaving = true;
    HandleMouseLeave();
    mDisabled = true;
}
