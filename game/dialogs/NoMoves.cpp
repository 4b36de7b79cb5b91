/*
 * Plays the no-moves popup as a state machine that Update steps. States 0 to 2 fly the sign in and
 * raise the button or count down to the game's end, and state 3 waits for the click. Notify then
 * starts 4 to 6, timed pauses in which the scramble is spent; 7 slides the popup away and 8 fades
 * it out under the game over screen. Record and Apply carry the running values to and from a saved
 * game; the path, the wobble, the rings and the two delays are not saved and start as the
 * constructor sets them.
 */
#include "game/dialogs/NoMoves.h"

#include "engine/base/Matrix.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator_RetroCircle.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/Levelup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"

#include <algorithm>
#include <cmath>

namespace
{

// Both bounds are included; NaN and infinity from a damaged save are refused.
bool Within(float v, float lo, float hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// The sign's curve stays well inside this around the screen (its points lie within 393..593, -255..500).
constexpr float kSignLeft = -800.0f;
constexpr float kSignRight = 1600.0f;
constexpr float kSignTop = -1200.0f;
constexpr float kSignBottom = 1800.0f;
constexpr int32_t kLowestTimer = -100000;
// What each step's timer starts at.
constexpr int32_t kHighestTimer[NoMoves::kLastState + 1] = {0, 0, 0, 0, 35, 10, 75, 0, 0};

} // namespace

// Eleven values of four bytes make up the 44 of kSize. Read takes them in this same order, so a
// change here must be made there too.
void NoMovesRecord::Write(IOBuffer& buffer) const
{
    buffer.PutFloat(signPos.x);
    buffer.PutFloat(signPos.y);
    buffer.PutFloat(buttonPos.x);
    buffer.PutFloat(buttonPos.y);
    buffer.PutFloat(pathT);
    buffer.PutInt(ringTimer);
    buffer.PutFloat(buttonTop);
    buffer.PutInt(state);
    buffer.PutInt(timer);
    buffer.PutInt(slideOut);
    buffer.PutFloat(alpha);
}

bool NoMovesRecord::Read(IOBuffer& buffer)
{
    signPos.x = buffer.GetFloat();
    signPos.y = buffer.GetFloat();
    buttonPos.x = buffer.GetFloat();
    buttonPos.y = buffer.GetFloat();
    pathT = buffer.GetFloat();
    ringTimer = buffer.GetInt();
    buttonTop = buffer.GetFloat();
    state = buffer.GetInt();
    timer = buffer.GetInt();
    slideOut = buffer.GetInt();
    alpha = buffer.GetFloat();
    return !buffer.Failed() && IsValid();
}

bool NoMovesRecord::IsValid() const
{
    // Must come first, because the state is the index into kHighestTimer below.
    if (state < 0 || state > NoMoves::kLastState)
        return false;
    // The button rises from 1000 to 425 and slides at most 615 pixels up from its top of 335.
    return Within(signPos.x, kSignLeft, kSignRight) && Within(signPos.y, kSignTop, kSignBottom) &&
           buttonPos.x == 493.0f && Within(buttonPos.y, 425.0f, 1000.0f) && Within(pathT, 0.0f, 3.03f) &&
           ringTimer >= 0 && ringTimer <= 10 && Within(buttonTop, 335.0f - 615.0f, 1000.0f) &&
           timer >= kLowestTimer && timer <= kHighestTimer[state] && slideOut >= 0 && slideOut <= 615 &&
           Within(alpha, 0.0f, 1.0f);
}

NoMoves::NoMoves(GameInterface* screen) : mScreen(screen)
{
    mApp = screen->mApp;
    SetFullScreen();
    mTypeName = "NoMoves";
    mNoScramblesLeft = screen->mScrambles <= 0;
    mGameOverDelay = 100;
    mStartDelay = 100;

    mSignPos = Point(493.0f, -255.0f);
    mPath.AddPoint(Point(493.0f, -255.0f));
    mPath.AddPoint(Point(593.0f, 500.0f));
    mPath.AddPoint(Point(393.0f, 500.0f));
    // The path ends at y 225 when the button needs room below the sign, and at 315 when no
    // scramble is left.
    mPath.AddPoint(Point(493.0f, 300.0f - 100.0f + (mNoScramblesLeft ? 115.0f : 25.0f)));
    mPath.Make(false);
    mButtonPos = Point(493.0f, 1000.0f);
    mRingTimer = 0;
    mPathT = 0.0f;
    mState = 0;

    mScrambleButton.SetupFromStrip(this, &mApp->mZaruzadadozeButton, mButtonPos.x, mButtonPos.y,
                                   &mApp->mSoundClick, &mApp->mSoundHilite);
    // Centres the button on x 493 at a whole pixel: a width of 101 gives a left edge of 443.
    mScrambleButton.mRect.x = 493.0f - std::floor(mScrambleButton.mRect.w / 2.0f);
    mScrambleButton.mSticky = true;
    mScrambleButton.mClickOnPress = false;

    mSlideOut = 0;
    mWobble = 0.0f;
    mAlpha = 1.0f;

    // The cast relies on every entry in the board's piece list being a Mopplet.
    if (screen->mBoard != nullptr)
        for (int i = 0; i < screen->mBoard->mPieces.Count(); ++i)
            static_cast<Mopplet*>(screen->mBoard->mPieces.mList.Get(i))->mJiggle = 1.25f;

    mApp->mSoundMoppledDoom.Play(1.0f);
    // Lets go of a left button still held when the popup opens, at a point far off the screen
    // where no gadget lies.
    mApp->MouseUp(-9999, -9999, kButtonLeft);
}

NoMoves::~NoMoves()
{
    mEffects.DeleteAll();
}

void NoMoves::Kill()
{
    Object::Kill();
    // Cleared only while it still points here, so another popup set in the meantime is kept.
    if (mScreen->mNoMovesPopup == this)
        mScreen->mNoMovesPopup = nullptr;
}

// The popup covers the whole screen, so without this exception the menu button below could not be
// clicked.
bool NoMoves::HitTest(int x, int y)
{
    if (Levelup::LeavesToMenuButton(mScreen, x, y))
        return false;
    return Gadget::HitTest(x, y);
}

void NoMoves::Notify(Object* sender)
{
    if (sender == &mScrambleButton)
    {
        // The click only starts a countdown of 35 updates; the scramble is taken when state 4
        // ends.
        mState = 4;
        mTimer = 35;
    }
}

void NoMoves::EndGame()
{
    auto* over = new GameOver(mApp);
    mApp->mGameOverScreen = over;
    mApp->mGadgets.Add(over);
    mState = 8;
}

void NoMoves::Update()
{
    if (mApp->mZenMode)
    {
        mScreen->ScrambleBoard();
        Kill();
        return;
    }
    // For the first 100 updates the states, the rings and the wobble all stand still; the sound
    // marks the end of the wait.
    if (mStartDelay > 0)
    {
        mStartDelay--;
        if (mStartDelay == 0)
            mApp->mSoundNoMoreMoves.Play(1.0f);
        return;
    }
    mEffects.UpdateAll();
    mWobble += 0.1f;
    if (mWobble >= 9.0f)
        mWobble -= 9.0f;

    switch (mState)
    {
    case 0:
        mSignPos = mPath.GetPoint(mPathT);
        mPathT += 0.03f;
        mRingTimer--;
        // The timer starts at 0, so a ring appears on the first step and then on every tenth one
        // after it: 1, 11, 21.
        if (mRingTimer <= 0)
        {
            mRingTimer = 10;
            mEffects.Add(new Animator_RetroCircle(mApp, mSignPos));
        }
        if (mPathT >= static_cast<float>(mPath.GetMaxT()))
            mState = 1;
        break;
    case 1:
        mState = 2;
        break;
    case 2:
        if (!mNoScramblesLeft)
        {
            mButtonPos.y -= 10.0f;
            mScrambleButton.mRect.y = mButtonPos.y - 90.0f;
            // Steps of 10 from 1000 miss 425 and reach 420 on the 58th update, so both values are
            // set exactly, with the button's top 90 above its centre.
            if (mButtonPos.y < 425.0f)
            {
                mButtonPos.y = 425.0f;
                mScrambleButton.mRect.y = 335.0f;
                mState = 3;
            }
        }
        else if (--mGameOverDelay <= 0)
            EndGame();
        break;
    case 3:
        break;
    case 4:
        if (--mTimer <= 0)
        {
            mTimer = 10;
            mScreen->mScrambles -= 1;
            mApp->mSoundSwitchClick.Play(1.0f);
            mState = 5;
        }
        break;
    case 5:
        if (--mTimer <= 0)
        {
            mTimer = 75;
            mState = 6;
        }
        break;
    case 6:
        if (--mTimer <= 0)
        {
            // The scramble is already taken off, so 0 is still a paid one: a player with one left
            // arrives here with 0 and goes on to state 7.
            if (mScreen->mScrambles >= 0)
                mState = 7;
            else
                EndGame();
        }
        break;
    case 7:
        mSlideOut += 15;
        // The button's rectangle is moved by hand to keep pace with the pictures, which Draw
        // shifts by mSlideOut. The 41st step brings the slide to 615 and ends it.
        mScrambleButton.mRect.y -= 15.0f;
        if (mSlideOut > 600)
        {
            Kill();
            mScreen->ScrambleBoard();
        }
        break;
    // Only state 8 comes here, since 0 to 7 have their own cases and IsValid refuses higher ones.
    // The fade takes about 50 updates.
    default:
    {
        const bool wasZero = mAlpha == 0.0f;
        mAlpha -= 0.02f;
        if (mAlpha < 0.0f)
        {
            if (!wasZero)
                Kill();
            mAlpha = 0.0f;
        }
        break;
    }
    }
}

void NoMoves::Draw()
{
    gGraphics.SetColor(mAlpha);
    const float slide = static_cast<float>(mSlideOut);
    gGraphics.Translate(0.0f, -slide);
    mEffects.DrawAll();
    gGraphics.SetColor(mAlpha);
    mApp->mZaruzadadozeDot.DrawCentered(mSignPos);
    // Frame 0 stands for a count below zero, frame 1 for no scrambles, and three or more share
    // frame 4.
    const int count = std::clamp(mScreen->mScrambles + 1, 0, 4);
    if (Sprite* digit = mApp->mZaruzadadozeFont.GetFrame(count))
        digit->DrawCentered(mSignPos.x + 82.0f, mSignPos.y + 52.0f);

    // Folds the wobble, which runs from 0 to just under 9, into a swing there and back: frames 0 1
    // 2 3 4 4 3 2 1, about ten updates each.
    int w = static_cast<int>(mWobble);
    if (w >= 5)
        w = 9 - w;
    w = std::clamp(w, 0, 4);
    mApp->mZaruzadadozeButtonBg.DrawCentered(mButtonPos);
    if (Sprite* arrow = mApp->mZaruzadadozeArrow.GetFrame(w))
    {
        arrow->DrawCentered(mButtonPos.x - 120.0f, mButtonPos.y + 3.0f);
        Matrix m;
        m.Identity();
        // Mirrored before it is moved, otherwise the flip would turn the position round as well.
        m.Scale(-1.0f, 1.0f, 1.0f);
        m.Translate(mButtonPos.x + 120.0f, mButtonPos.y + 3.0f, 0.0f);
        arrow->DrawTransformed(m);
    }
    // Takes the slide back, so that whatever is drawn next is not shifted.
    gGraphics.Translate(0.0f, slide);
}

NoMovesRecord NoMoves::Record() const
{
    NoMovesRecord r;
    r.signPos = mSignPos;
    r.buttonPos = mButtonPos;
    r.pathT = mPathT;
    r.ringTimer = mRingTimer;
    // Saved apart from buttonPos because in state 7 the rectangle slides up while mButtonPos
    // stays.
    r.buttonTop = mScrambleButton.mRect.y;
    r.state = mState;
    r.timer = mTimer;
    r.slideOut = mSlideOut;
    r.alpha = mAlpha;
    return r;
}

void NoMoves::Apply(const NoMovesRecord& r)
{
    mSignPos = r.signPos;
    mButtonPos = r.buttonPos;
    mPathT = r.pathT;
    mRingTimer = r.ringTimer;
    mScrambleButton.mRect.y = r.buttonTop;
    mState = r.state;
    mTimer = r.timer;
    mSlideOut = r.slideOut;
    mAlpha = r.alpha;
    // From state 4 on the click has been used or the game is ending. A restored button that still
    // took clicks would send the popup back to state 4 and spend another scramble.
    if (mState >= 4)
    {
        mScrambleButton.HandleMouseLeave();
        mScrambleButton.mDisabled = true;
    }
}

void NoMoves::SaveState(IOBuffer& buffer) const
{
    Record().Write(buffer);
}

bool NoMoves::LoadState(IOBuffer& buffer)
{
    NoMovesRecord r;
    if (!r.Read(buffer))
        return false;
    Apply(r);
    return true;
}
