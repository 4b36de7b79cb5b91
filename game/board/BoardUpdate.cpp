// One update of the board, after its child (a running scramble) has moved: the queued score numbers and
// the pop sound, the cursor push and the idle mouse, timers, idle prompts, the move check, the level-start
// ring, the match preview, falling and landing with the cascade tests that follow, the glide-back of
// released lines, the pieces' own updates, the refill and the doors.
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_StarSpeeder.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>

void Board::Update()
{
    if (!mScorePops.empty())
        ShowQueuedScorePops();
    if (mPlayMatchSound && mApp != nullptr)
    {
        if (mApp->mGlimmerjigMode)
            mApp->mSoundGotJewel.Play(mVolume);
        else
            PlaySound(mApp->mSoundPops[std::clamp(mMatchSoundIndex, 0, 4)]);
    }
    mPlayMatchSound = false;
    if (mCursorPush)
        PushCursor();
    UpdateIdleMouse();

    mShakeCount = std::max(0.0f, mShakeCount - 0.025f);
    mCursorHold = std::max(0, mCursorHold - 1);
    UpdateIdlePrompts();
    mRainbowLandDelay = std::max(0, mRainbowLandDelay - 1);
    if (mMoveCheckPending)
        CheckForMoves();
    if (mIntroActive)
        UpdateIntro();
    mLockFlashTimer = std::max(0, mLockFlashTimer - 1);
    if (mApp == nullptr || !mApp->mRaruduMode)
        UpdatePreviewTimers();
    mUnderEffects.UpdateAll();
    for (Mopplet* p : mPreviewPieces)
        if (mPieces.Holds(p))
            p->mRaise = std::min(0.5f, p->mRaise + 0.02f);

    LandingPass();

    if (mRowsSettling || mColumnsSettling)
        SettleOffsets();
    mPieces.UpdateAll();
    if (mNeedRefill)
        DropAndRefill();

    if (mDoorsClosing)
    {
        mDoorGap -= 2.0f;
        if (mDoorGap <= 0.0f)
        {
            mDoorGap = 0.0f;
            mDoorsClosing = false;
        }
    }
    const bool levelupOpen = mGameScreen != nullptr && mGameScreen->mLevelupPopup != nullptr;
    if (!(!mDoorsOpening && levelupOpen))
    {
        mDoorGap += 5.0f;
        if (mDoorGap >= kDoorsOpen)
        {
            mDoorGap = kDoorsOpen;
            mDoorsOpening = false;
        }
    }
}

void Board::UpdateIntro()
{
    switch (mIntroState)
    {
    case 0:
        mIntroAlpha += 0.08f;
        if (mIntroAlpha >= 1.0f)
        {
            mIntroAlpha = 1.0f;
            mIntroState = 1;
            mIntroTimer = 100;
            MakeIntroRing();
            if (mApp != nullptr)
                mApp->mSoundGo.Play(1.0f);
        }
        break;
    case 1:
        mIntroTimer--;
        if (mIntroTimer <= 0)
        {
            mIntroTimer = 0;
            mIntroState = 2;
        }
        break;
    case 2:
        mIntroAlpha -= 0.04f;
        if (mIntroAlpha <= 0.0f)
        {
            mIntroAlpha = 0.0f;
            mIntroActive = false;
        }
        break;
    default:
        break;
    }
}

void Board::UpdatePreviewTimers()
{
    auto tick = [](int32_t& timer)
    {
        const bool starts = timer == 2;
        timer--;
        return starts;
    };
    if (tick(mColumnReactTimer))
        PreviewColumns(false);
    if (tick(mRowReactTimer))
        PreviewRows(false);
    if (tick(mColumnSparkleTimer))
        PreviewColumns(true);
    if (tick(mRowSparkleTimer))
        PreviewRows(true);
    mColumnReactTimer = std::max(0, mColumnReactTimer);
    mRowReactTimer = std::max(0, mRowReactTimer);
    mColumnSparkleTimer = std::max(0, mColumnSparkleTimer);
    mRowSparkleTimer = std::max(0, mRowSparkleTimer);
}

void Board::LandingPass()
{
    int rounds = 0;
    for (;;)
    {
        const size_t n = mFalling.size();
        FallOnce();
        // The first settling tests at once, before anything fell.
        if (mFalling.empty() && (n > 0 || mSettling))
        {
            // Random colours may keep making groups: after enough rounds the board is coloured so that
            // none can stand.
            if (mSettling && ++rounds > kChanceRounds && !HasEmptyCell())
                ColourWithoutGroups();
            int sum = 0;
            for (int x = 0; x < kSize; ++x)
                for (int y = 0; y < kSize; ++y)
                    sum += TestCellMatch(x, y) ? 1 : 0;
            PopPending();
            ScoreCombination(sum);
            mNeedRefill = true;
            if (mSettling)
                DropAndRefill();
            else if (mGameScreen == nullptr || mGameScreen->mLevelupPopup == nullptr)
            {
                mMoveCheckPending = true;
                MaybeLockPiece();
            }
        }
        if (mFalling.empty())
        {
            if (mSettling && mApp != nullptr && !mApp->mGlimmerjigMode && mApp->mShowTips)
                PlantFirstHint();
            mSettling = false;
            return;
        }
        if (!mSettling)
            return;
    }
}

void Board::MakeIntroRing()
{
    const Point centre(mRect.x + mRect.w / 2.0f, mRect.y + mRect.h / 2.0f);
    for (int a = 0; a < 360; a += 30)
    {
        const Point d(animator::SinDeg(static_cast<float>(a)), -animator::CosDeg(static_cast<float>(a)));
        auto* star = new Animator_StarSpeeder(mApp, centre, static_cast<float>(a));
        star->mPosition = Point(centre.x + d.x * 150.0f, centre.y + d.y * 150.0f);
        // Outwards one pixel an update, small and large by turns.
        star->mVelocity = d;
        star->mAlpha = 1.0f;
        star->mFade = 0.025f;
        star->mSize = (a / 30) % 2 == 0 ? 0.5f : 1.0f;
        AddEffect(star);
    }
}
