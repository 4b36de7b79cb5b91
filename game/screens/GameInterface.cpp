// The game screen: construction and tuning, the per-update steps, scoring with its states and bonus
// scrambles, the level bar, the speed bar, the buttons, pause, no-moves, the return from the Trophy Room,
// trophies and pop totals, and the destructor's order. The popups are reached through GameScreenPopups.
#include "game/screens/GameInterface.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/files/Registry.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator_FreeEye.h"
#include "game/board/Animator_Hint.h"
#include "game/board/Animator_PathStar.h"
#include "game/board/Animator_Warning.h"
#include "game/board/Board.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameOver.h"
#include "game/screens/GameScreenPopups.h"
#include "game/screens/TrophyTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// The scramble-count strip has frames for -1..3 only.
constexpr int kMaxScrambles = 3;
// Bounds for tuning values that later sums and products take up: far beyond any real tuning, and far
// from where the arithmetic on them would overflow.
constexpr int kMaxExpertStart = 1000000;
constexpr int kMaxTuning = 1000000;

// The flags are tested in this order and the first one set wins. With none of the three set, which
// includes a bonus game, the Classic song is the fallback.
const char* SongFor(const GameApp* app)
{
    if (app->mSpeedMode)
        return "Speed Theme";
    if (app->mZenMode)
        return "Zen Theme";
    if (app->mRaruduMode)
        return "Rarudu Theme";
    return "Classic Theme";
}

} // namespace

// The order of the steps matters: the tuning file must be loaded before the scramble count and the
// level tuning are read from it, and the board must exist before the last steps write its flags. A
// null app is tolerated by the helpers, which then skip the profile, sounds and music.
GameInterface::GameInterface(GameApp* app) : mApp(app)
{
    // Gives 3 to 8, since Get(n) yields 0 to n - 1.
    mLockChanceFactor = gRandom.Get(6) + 3;
    ReadTrophiesAllowed();
    SetBonusThresholds();
    LoadTuningFile();
    ReadProfileTotals();
    TakeKeyboardFocus();
    SetRect(0, 0, 800, 600);
    mTypeName = "GameInterface";
    // Writes the score text.
    AddScore(0);
    mBoard = new Board(this);
    AddChild(mBoard);
    SetUpButtons();
    ReadScrambleCount();
    mScoreBlink.mPeriod = 15;
    SetUpMode();
    LoadLevelTuning();
    // Must follow SetUpButtons and ReadScrambleCount, because a bonus game moves the hint button
    // and overrides the scramble count here.
    LoadStartBackdrop();
}

void GameInterface::ReadTrophiesAllowed()
{
    Registry config;
    config.Load(GameApp::kConfigFile);
    // The destructor writes this flag back, so a change made during play carries over to the next
    // game.
    mTrophiesAllowed = config.GetBool("AllowTrophies");
    // Only read here: closing must not write the file back.
    config.mReadOnly = true;
    config.Close();
}

void GameInterface::SetBonusThresholds()
{
    static const int kThresholds[5] = {150000, 300000, 450000, 750000, 1000000};
    for (int i = 0; i < 5; ++i)
        mBonusThresholds[i] = kThresholds[i] * (mApp != nullptr && mApp->mExpert ? 2 : 1);
}

void GameInterface::LoadTuningFile()
{
    // The tuning ships with the game: read, never written.
    mLevelTuning.Load("data\\gamedata.cfg");
    mLevelTuning.mReadOnly = true;
    // A start level of 5 gives a shift of 4, so level 1 of an expert game reads tuning row 5.
    mExpertLevelShift = ExpertStartLevel() - 1;
}

// The lower bound of 1 keeps the shift derived from this from going negative, so an expert game
// never reads an easier row than its own level. A value of 0 is logged and becomes 1, a shift of
// 0.
int GameInterface::ExpertStartLevel()
{
    const int level = mLevelTuning.GetInt("ClassicMopplet::ExpertStartsAtLevel");
    if (level >= 1 && level <= kMaxExpertStart)
        return level;
    gDebugLog.Log("GameInterface: \"ClassicMopplet::ExpertStartsAtLevel\" %d is outside 1..%d", level,
                  kMaxExpertStart);
    return std::clamp(level, 1, kMaxExpertStart);
}

void GameInterface::ReadProfileTotals()
{
    if (mApp == nullptr)
        return;
    mApp->mProfileInfo.Load(mApp->mProfiles.GetPath("INFO.CFG").c_str());
    // Only the presence of the key counts, not its text: "T1" marks index 0, "T26" index 25.
    for (int n = 1; n <= kTrophies; ++n)
        mTrophyEarned[n - 1] = mApp->mProfileInfo.Find(FormatString("T%d", n).c_str()) != nullptr;
    // An edited file may hold anything: a negative total reads 0.
    mTotalPopped = std::max(0, mApp->mProfileInfo.GetInt("TotalPopped"));
    mTotalPoppedFatties = std::max(0, mApp->mProfileInfo.GetInt("TotalPoppedFatties"));
    mTotalPoppedSupers = std::max(0, mApp->mProfileInfo.GetInt("TotalPoppedSupers"));
}

void GameInterface::SetUpButtons()
{
    // The screen draws both buttons itself; without frames the gadgets draw nothing.
    mHintButton.SetRect(75, 232, 80, 80);
    mHintButton.mHitShape = kHitCircle;
    // Half the side of the 80 by 80 rectangle.
    mHintButton.mHitRadius = 40.0f;
    mHintButton.SetOwner(this, true);
    mMenuButton.SetRect(0, 550, 113, 49);
    mMenuButton.SetOwner(this, true);
    if (mApp == nullptr)
        return;
    mHintButton.SetClickSound(&mApp->mSoundTing);
    mHintButton.SetHoverSound(&mApp->mSoundHilite);
    mMenuButton.SetClickSound(&mApp->mSoundGameSelect);
    mMenuButton.SetHoverSound(&mApp->mSoundHilite);
}

void GameInterface::ReadScrambleCount()
{
    mScrambles = mLevelTuning.GetInt("ScrambleCount");
    if (mScrambles < 0 || mScrambles > kMaxScrambles)
    {
        gDebugLog.Log("GameInterface: \"ScrambleCount\" %d is outside 0..%d", mScrambles, kMaxScrambles);
        mScrambles = std::clamp(mScrambles, 0, kMaxScrambles);
    }
}

void GameInterface::SetUpMode()
{
    if (mApp == nullptr)
        return;
    if (mApp->mZenMode)
        mBoard->mFatAllowed = true;
    mApp->mMusic2.FadeOut(1.0f);
    mApp->mMusic.FadeIn(SongFor(mApp), 2.0f, true);
    mApp->ResetTimer();
    // A normal game begins with the board's assist on and leaves fat pieces off until
    // StartNextLevel reverses both; an expert game has fat pieces from the first level.
    if (mApp->mClassicMode || mApp->mSpeedMode)
    {
        if (mApp->mExpert)
            mBoard->mFatAllowed = true;
        else
            mBoard->mAssist = true;
    }
}

void GameInterface::LoadStartBackdrop()
{
    if (mApp != nullptr && mApp->mGlimmerjigMode)
    {
        mApp->mBackdrops[4].Load("textures\\backdrops\\bkg5");
        mBoard->mFreeColors = true;
        mHintButton.mRect.y = 325.0f;
        // Replaces the count read from the tuning.
        mScrambles = 0;
        mBackdrop = 4;
    }
    else if (mApp != nullptr && mApp->mZenMode)
    {
        mApp->mBackdrops[4].Load("textures\\backdrops\\bkg5");
        mBackdrop = 4;
    }
    else
    {
        if (mApp != nullptr)
            mApp->mBackdrops[0].Load("textures\\backdrops\\bkg1");
        mBackdrop = 0;
    }
}

// Teardown runs from the outside in: awards still queued are recorded first, then the popups and
// the board go while the screen's members are intact, and only then the effects. The profile is
// closed last because it must first receive both the trophies and the totals.
GameInterface::~GameInterface()
{
    mClosing = true;
    // Awarded too late for a popup (during a save's run to rest, or just before a switch): still earned.
    if (mApp != nullptr)
        for (int n : mPendingTrophies)
            mApp->mProfileInfo.SetString(FormatString("T%d", n).c_str(), TrophyReceivedText().c_str());
    mPendingTrophies.clear();
    mScoreStates.clear();
    GameScreenPopups::Kill(*this);
    if (mBoard != nullptr)
    {
        mBoard->Kill();
        // Deleted now, while the screen it calls back into is still whole.
        if (mChildren != nullptr)
            mChildren->Purge();
        mBoard = nullptr;
    }
    mEffects.DeleteAll();
    mAmbientEffects.DeleteAll();
    if (mApp == nullptr)
        return;
    // The app may already point at another screen, whose pointer must be left alone.
    if (mApp->mGameScreen == this)
        mApp->mGameScreen = nullptr;
    if (mApp->mDanceScreen == nullptr)
        mApp->mMusic.Stop();
    {
        // The file is loaded afresh and only this one value is set before closing writes it, so
        // the other settings keep what the file holds now.
        Registry config;
        config.Load(GameApp::kConfigFile);
        config.SetBool("AllowTrophies", mTrophiesAllowed);
        config.Close();
    }
    for (Sprite& backdrop : mApp->mBackdrops)
        backdrop.Free();
    mApp->mProfileInfo.SetInt("TotalPopped", mTotalPopped);
    mApp->mProfileInfo.SetInt("TotalPoppedFatties", mTotalPoppedFatties);
    mApp->mProfileInfo.SetInt("TotalPoppedSupers", mTotalPoppedSupers);
    mApp->mProfileInfo.Close();
}

int GameInterface::TuningRow(int shift) const
{
    int n = mLevel;
    if (mApp != nullptr && mApp->mExpert)
        n += shift;
    // With a shift of 4, expert level 3 reads row 7, while level 8 would give 12 and reads row 10.
    // Later levels all share the last row.
    return std::min(n, 10);
}

int GameInterface::TuningInt(const char* key, int row)
{
    // Key "ClassicMopplet::BottleFill" and row 3 look up "ClassicMopplet::BottleFill_3".
    return std::clamp(mLevelTuning.GetInt(FormatString("%s_%d", key, row).c_str()), -kMaxTuning, kMaxTuning);
}

// Reads the rows for the current mLevel, so a caller moving to a new level must have raised mLevel
// first. Modes other than Classic and Speed keep the capacity they had, 120 on a new screen.
void GameInterface::LoadLevelTuning()
{
    if (mLevel > 2)
        mTrophiesAllowed = true;
    if (mApp != nullptr && mApp->mClassicMode)
    {
        const int n = TuningRow(mExpertLevelShift);
        // The random part makes the same Classic level need a slightly different fill each time it
        // is tuned.
        mCapacity = static_cast<float>(TuningInt("ClassicMopplet::BottleFill", n)) +
                    static_cast<float>(gRandom.Get(15, true));
        mBoard->mChanceToLock = TuningInt("ClassicMopplet::ChanceToLock", n);
        mBoard->mAllowedLocks = TuningInt("ClassicMopplet::AllowedLocks", n);
    }
    if (mApp != nullptr && mApp->mSpeedMode)
    {
        const int n = TuningRow(ExpertStartLevel() - 1);
        mCapacity = static_cast<float>(TuningInt("SpeedMopplet::BottleFill", n));
        mSpeedIncrement = mLevelTuning.GetFloat(FormatString("SpeedMopplet::SpeedIncrement_%d", n).c_str());
    }
    // The bottle divides by its capacity: a missing or tiny tuning must not leave it at 0 or below.
    if (!(mCapacity >= 1.0f))
    {
        gDebugLog.Log("GameInterface: level %d tuned the bottle to %f; it holds 1", mLevel, mCapacity);
        mCapacity = 1.0f;
    }
    // Stands after the level check above so that a bonus game keeps trophies off at any level.
    if (mApp != nullptr && mApp->mGlimmerjigMode)
    {
        mBoard->mFatAllowed = false;
        mBoard->mSuperAllowed = false;
        mTrophiesAllowed = false;
    }
    RenderLevelNumber(mLevel, &mLevelNumber);
}

// Resets the board's flags for play beyond the opening level and drops the stored score states, so
// that nothing can restore a score or fill from the level before. It leaves mLevel alone: the
// caller sets it beforehand.
void GameInterface::StartNextLevel()
{
    mScoreStates.clear();
    mWarningShown = false;
    // On the first backdrop, index 0, this passes 1 and 2; the numbers in the backdrop file names
    // also run one ahead of the index.
    SetBackdrop(mBackdrop + 1, mBackdrop + 2);
    mBoard->mAssist = false;
    mBoard->mFreeColors = false;
    mBoard->mFatAllowed = true;
    mBoard->mLockGrace = 0;
    mBoard->mLockFreeMoves = 0;
    // From tuning level 6 on, each new level lowers the chain grace chance by 10, or by 12 in an
    // expert game. With a shift of 4 an expert game reaches that point at level 2, since 2 + 4 =
    // 6.
    const bool expert = mApp != nullptr && mApp->mExpert;
    // The counters may come from a saved game, which may hold anything.
    if (mLevel + (expert ? mExpertLevelShift : 0) >= 6)
        mBoard->mChainGraceChance = SaturatingAdd(mBoard->mChainGraceChance, expert ? -12 : -10);
    LoadLevelTuning();
    // Both counters start at 1 and LevelComplete asks for 2. A speed warning sets this one to 0:
    // after a warning in level 2 it is 1 during level 3 and 2 during level 4, so two clean levels
    // in a row are needed.
    mLevelsWithoutWarning = SaturatingAdd(mLevelsWithoutWarning, 1);
    mLevelsWithoutLock = SaturatingAdd(mLevelsWithoutLock, 1);
}

void GameInterface::Update()
{
    mSpeedBarHold = std::max(0, mSpeedBarHold - 1);
    mScramblesShown = mScrambles;
    if (mBonusFlashing)
    {
        // While a bonus flashes, the count shows the old number and jumps to the new one in three
        // bursts of 26 updates, each starting with the sound. Going from 1 to 2 scrambles, the
        // panel shows 1 until tick 50, 2 up to tick 75, then 1 again until tick 100.
        mScramblesShown = mScrambles - 1;
        const int t = ++mBonusFlashTicks;
        if ((t == 50 || t == 100 || t == 150) && mApp != nullptr)
            mApp->mSoundBonusLife.Play(1.0f);
        if ((t >= 50 && t <= 75) || (t >= 100 && t <= 125) || (t >= 150 && t <= 175))
            mScramblesShown = mScrambles;
        if (t >= 175)
            mBonusFlashing = false;
    }
    mHintFlashTimer = std::max(0, mHintFlashTimer - 1);
    // ReattachPopups asks for this check; it is held back until no screen transition is running,
    // and then made once.
    if (mCheckMatchesLater && (mApp == nullptr || mApp->mTransition == nullptr))
    {
        mBoard->CheckAllMatches();
        mCheckMatchesLater = false;
    }
    UpdateBackdropFade();
    if (mLevelupAmbience)
        mFillAlpha = std::min(0.75f, mFillAlpha + 0.01f);
    else
        mFillAlpha = 0.5f;
    mLevelFade = std::min(1.0f, mLevelFade + 0.02f);

    mScoreAnimTimer = std::max(0, mScoreAnimTimer - 1);
    // AddScore sets the timer to 70, so this is reached 69 updates after the last gain, and a new
    // gain restarts the wait. The value 1 is passed once on the way to 0, so there is one draw,
    // with a chance of one in three.
    if (mScoreAnimTimer == 1 && gRandom.Get(3) == 1)
    {
        mScoreSliding = true;
        mScoreSlideDir = gRandom.Get(2) != 0 ? 1 : -1;
    }
    if (mScoreSliding)
    {
        mScoreSlide += 2.0f;
        // At 2 units an update the slide passes 178 on its 90th step, at 180, and returns to rest.
        if (mScoreSlide > 178.0f)
        {
            mScoreSliding = false;
            mScoreSlide = 0.0f;
        }
    }
    mEffects.UpdateAll();

    // HintPressed sets a delay of 30, so the hint appears on the 30th update after the press.
    if (mHintPending && --mHintDelay <= 0)
    {
        mHintPending = false;
        mBoard->ShowHint();
        // The bonus game gives its hints without sending eyes out of the bottle.
        if (mApp != nullptr && !mApp->mGlimmerjigMode)
        {
            if (mFill > 0.0f)
                mApp->mSoundEyesEscape.Play(1.0f);
            // Every fourth eye takes one move back as it leaves: a hint costs up to five moves.
            for (int i = 0; i < 20; ++i)
                mEffects.Add(new Animator_FreeEye(this, i % 4 == 0));
        }
    }

    if (mApp != nullptr && mApp->mSpeedMode && !mCreatingTrophyPopup)
        UpdateSpeedBar();

    // Loses a tenth each update and would never quite reach 0, so it is cut off below 0.01; a
    // bounce of 1 ends after 44 updates.
    mBottleBounce *= 0.9f;
    if (mBottleBounce < 0.01f)
        mBottleBounce = 0.0f;
    mGlowAngle += 0.45f;
    if (mGlowAngle >= 360.0f)
        mGlowAngle -= 360.0f;

    if (!mNoAmbientStars && mApp != nullptr)
    {
        // The fuller the bottle, the more stars: at 24 of 120 this is 2 + 3 = 5, a chance of 5 in
        // 300 each update, and an empty bottle still gives 2 in 300. The division relies on
        // LoadLevelTuning keeping the capacity at 1 or more.
        const int k = 2 + WholeNumber(15.0f * mFill / mCapacity);
        if (gRandom.Get(300) < k || (mLevelupAmbience && gRandom.Get(3) == 1))
            mAmbientEffects.Add(new Animator_PathStar(mApp, this));
    }
    mAmbientEffects.UpdateAll();

    UpdateTrophies();
}

// The bar either falls or rises in an update, never both. It falls while a popup, the game-over
// screen, a scramble or the board's intro holds up play, before the first drag, and after an
// overflow.
void GameInterface::UpdateSpeedBar()
{
    const bool falls = mLevelupPopup != nullptr || mNoMovesPopup != nullptr ||
                       mApp->mGameOverScreen != nullptr || mSpeedOverflow || mBoard->mScrambler != nullptr ||
                       (mBoard->mIntroActive && mBoard->mIntroTimer > 0) || !mBoard->mDragStarted;
    if (falls)
    {
        mSpeedBar -= 0.01f;
        if (mSpeedBar < 0.0f)
        {
            // The overflow flag is cleared only here, so once the bar has overflowed it empties
            // completely before it can rise again.
            mSpeedBar = 0.0f;
            mSpeedOverflow = false;
        }
        return;
    }
    // The hold stops the rise but not the checks below. At the default increment of 0.0008 an
    // empty bar reaches the warning at 0.68 after about 850 updates.
    if (mSpeedBarHold == 0)
        mSpeedBar += mSpeedIncrement;
    // The flag limits this to one warning until DrainSpeedBar brings the bar under the threshold,
    // the bar overflows or a new level starts.
    if (mSpeedBar >= mWarningThreshold && !mWarningShown)
    {
        mApp->mSoundSpeedWarning.Play(1.0f);
        mLevelsWithoutWarning = 0;
        mEffects.Add(new Animator_Warning(mApp));
        mWarningShown = true;
    }
    if (mSpeedBar >= mLockThreshold && !mLockThresholdPassed)
        mLockThresholdPassed = true;
    if (mSpeedBar >= 1.01f)
    {
        mSpeedOverflow = true;
        mWarningShown = false;
        mLockThresholdPassed = false;
        mBoard->LockRandomPiece(true);
        // The piece just locked may have changed which moves remain, so the board is asked to look
        // again.
        mBoard->mMoveCheckPending = true;
    }
}

// Shows one queued trophy per call, and completes a postponed level only once the queue is empty.
// The creating flag turns away a nested call, which would otherwise show the same front entry
// again, as it is erased only after ShowTrophy returns.
void GameInterface::UpdateTrophies()
{
    if (mCreatingTrophyPopup)
        return;
    if (!mPendingTrophies.empty())
    {
        const int n = mPendingTrophies.front();
        mCreatingTrophyPopup = true;
        // Carried across ReleaseDrag so that a move still being resolved stays marked as such.
        const bool resolving = mBoard->mEvaluatingMove;
        mBoard->ReleaseDrag();
        mBoard->mEvaluatingMove = resolving;
        GameScreenPopups::ShowTrophy(*this, n);
        mPendingTrophies.erase(mPendingTrophies.begin());
        mCreatingTrophyPopup = false;
        // If the Trophy Room has opened, the check is left to ReattachPopups on the way back.
        if (mApp == nullptr || mApp->mTrophyRoom == nullptr)
            mBoard->CheckAllMatches();
    }
    else if (mLevelCompletePending)
        LevelComplete();
}

// Calling this with 0 is the way to refresh the score text after mScore has been set directly, as
// RestoreScoreState does. Gains and losses both pass through the app's score factor and a
// saturating sum.
void GameInterface::AddScore(int points)
{
    const int p = WholeNumber(mApp != nullptr ? mApp->ApplyScoreFactor(static_cast<float>(points))
                                              : static_cast<float>(points));
    mScore = SaturatingAdd(mScore, p);
    // Each threshold pays one scramble and is then zeroed. At the limit of 3 it stays armed: going
    // from 140000 to 310000 with 2 scrambles pays for 150000, while 300000 waits for a later call
    // made with room to spare.
    if (mApp != nullptr && (mApp->mClassicMode || mApp->mSpeedMode))
        for (int& threshold : mBonusThresholds)
            if (threshold != 0 && mScore >= threshold && mScrambles < kMaxScrambles)
            {
                mScrambles++;
                mBonusFlashing = true;
                mBonusFlashTicks = 0;
                threshold = 0;
            }
    if (mScore < 0)
        mScore = 0;
    mScoreText.Format("%d", mScore);
    if (p > 0)
    {
        static const Color kColours[5] = {Color(1.0f, 0.5f, 0.5f, 1.0f), Color(0.5f, 1.0f, 0.5f, 1.0f),
                                          Color(0.5f, 0.5f, 1.0f, 1.0f), Color(1.0f, 0.5f, 1.0f, 1.0f),
                                          Color(1.0f, 1.0f, 0.5f, 1.0f)};
        mScoreColor = kColours[gRandom.Get(5)];
        // No slide is prepared under the level-up popup, though the score still takes a new
        // colour.
        if (mLevelupPopup == nullptr)
        {
            mScoreAnimTimer = 70;
            mScoreBlink.mState = false;
        }
    }
}

// Holding 118 of 120, an amount of 5 gives 123, which is set to 120, completes the level and is
// then lowered to 119. With a trophy or level-up popup open, the fill goes straight to 119 and a
// later amount completes the level.
void GameInterface::AddToBottle(float amount)
{
    const float old = mFill;
    mFill += amount;
    if (mTrophyPopup == nullptr && mLevelupPopup == nullptr && mFill >= mCapacity)
    {
        mFill = mCapacity;
        // The fill stands at exactly the capacity while LevelComplete runs, so a nested call from
        // there does not complete the level twice.
        if (old != mCapacity)
            LevelComplete();
    }
    if (mFill >= mCapacity)
        mFill = mCapacity - 1.0f;
    // Negative amounts are allowed, but the bottle stops at empty.
    if (mFill < 0.0f)
        mFill = 0.0f;
}

// The base screen adds nothing to a saved game. An override that writes extras needs a LoadExtras
// that reads the same data in the same order.
void GameInterface::SaveExtras(IOBuffer&) {}

void GameInterface::LoadExtras(IOBuffer&) {}

// The states form a stack: each push is matched by a drop, which keeps the current score, or a
// restore, which goes back to the stored one. Both do nothing on an empty stack.
void GameInterface::PushScoreState()
{
    mScoreStates.push_back({mScore, mFill});
}

void GameInterface::DropScoreState()
{
    if (!mScoreStates.empty())
        mScoreStates.pop_back();
}

void GameInterface::RestoreScoreState()
{
    if (mScoreStates.empty())
        return;
    const ScoreState last = mScoreStates.back();
    mScoreStates.pop_back();
    mScore = last.score;
    mFill = last.fill;
    AddScore(0);
}

// In Speed mode this may run twice for one level. If trophies are queued, it sets the pending flag
// and returns; UpdateTrophies shows them and calls again. The awards then change nothing, as those
// trophies are already marked earned, and the level-up popup opens.
void GameInterface::LevelComplete()
{
    if (mCreatingTrophyPopup)
        return;
    if (mBoard != nullptr)
        mBoard->KillHint();
    if (mApp != nullptr && mApp->mSpeedMode)
    {
        if (mLevelsWithoutLock >= 2)
            AwardTrophy(11);
        if (mLevelsWithoutWarning >= 2)
            AwardTrophy(13);
        if (!mLockedThisGame && mLevel >= 5)
            AwardTrophy(15);
        if (!mPendingTrophies.empty())
        {
            mLevelCompletePending = true;
            return;
        }
    }
    mLevelCompletePending = false;
    if (mBoard != nullptr)
        mBoard->CountSuperPieces();
    GameScreenPopups::OpenLevelup(*this);
}

// A notification from either button also ends the hint button's flashing.
void GameInterface::Notify(Object* sender)
{
    mHintFlashTimer = 0;
    if (sender == &mHintButton)
        HintPressed();
    else if (sender == &mMenuButton)
        MenuPressed();
}

void GameInterface::HintPressed()
{
    // Refused while pieces are busy or a scramble runs, before anything is charged for the hint.
    if (mBoard->BusyCount() != 0 || mBoard->mScrambler != nullptr)
        return;
    mNoHintUsed = false;
    mHintPending = true;
    mHintDelay = 30;
    mHintButton.ClearPressed();
    mHintButton.UseHandCursor();
    // A hint takes 3 from the lock grace; ShowNoMoves gives 8.
    mBoard->AddLockGrace(-3);
}

// The keyboard focus is released before the menu runs and taken back on both ways out. When the
// player leaves for the main menu, the screen stays paused.
void GameInterface::MenuPressed()
{
    if (mApp == nullptr || mApp->mTransition != nullptr)
        return;
    DropKeyboardFocus();
    PauseWithPopups(true);
    if (GameScreenPopups::RunGameMenu(*mApp) == 1)
    {
        // A finished game is not saved on leaving.
        if (mApp->mGameOverScreen == nullptr)
        {
            if (mApp->mClassicMode || mApp->mSpeedMode)
                GameScreenPopups::RunSaveNotice(*mApp);
            SaveGame();
        }
        mApp->GotoMainMenu();
    }
    else
        PauseWithPopups(false);
    TakeKeyboardFocus();
}

void GameInterface::PauseWithPopups(bool pause)
{
    if (pause)
        Pause();
    else
        Resume();
    GameScreenPopups::Pause(*this, pause);
}

void GameInterface::SetPaused(int mode)
{
    if (mApp != nullptr && mApp->mTransition != nullptr)
        return;
    const bool pause = mode == -1 ? !IsPaused() : mode != 0;
    // Done before the test for a change, so the hover is cleared even when the pause state stays
    // as it is.
    mBoard->SetHoverPiece(nullptr);
    if (pause == IsPaused())
        return;
    gAudio.Activate(!pause);
    PauseWithPopups(pause);
    if (pause && mApp != nullptr)
        GameScreenPopups::OpenPauseScreen(*mApp);
    // PauseWithPopups does not cover the hint on the board, so it is stopped and restarted here.
    if (mBoard->mShownHint != nullptr)
    {
        if (pause)
            mBoard->mShownHint->Pause();
        else
            mBoard->mShownHint->Resume();
    }
}

void GameInterface::KeyChar(int ch)
{
    if (ch == 'P' || ch == 'p' || ch == ' ')
    {
        // The drag ends first, so no line is still held when the pause begins.
        mBoard->ReleaseDrag();
        SetPaused(-1);
    }
}

void GameInterface::ReattachPopups()
{
    GadgetManager& gadgets = mApp->mGadgets;
    // Taking a gadget out and adding it again moves it above those already there, so the calls
    // below set the stacking order, with the game-over screen last and on top. Popups the manager
    // does not hold are left out of it.
    auto restack = [&gadgets](Gadget* g)
    {
        if (g != nullptr && gadgets.Holds(g))
        {
            gadgets.Remove(g);
            gadgets.Add(g);
        }
    };
    restack(mLevelupPopup);
    restack(mNoMovesPopup);
    restack(mTrophyPopup);
    restack(mApp->mGameOverScreen);
    if (!mApp->mRaruduMode)
        mCheckMatchesLater = true;
    if (mBoard != nullptr)
    {
        const bool evaluating = mBoard->mEvaluatingMove;
        mBoard->ReleaseDrag();
        mBoard->mEvaluatingMove = evaluating;
    }
}

void GameInterface::AwardTrophy(int n)
{
    if (!mTrophiesAllowed || mBoard == nullptr || n < 1 || n > kTrophies || mTrophyEarned[n - 1])
        return;
    // Marked at once, not when the popup appears, so a repeated award cannot queue the same trophy
    // twice.
    mTrophyEarned[n - 1] = true;
    mPendingTrophies.push_back(n);
    if (n == 25)
        return;
    // Trophy 25 stands for having all the others. It is left out of the search, and the early
    // return above for 25 keeps the call below from recursing further.
    for (int k = 1; k <= kTrophies; ++k)
        if (k != 25 && !mTrophyEarned[k - 1])
            return;
    AwardTrophy(25);
}

bool GameInterface::HasTrophy(int n) const
{
    return n >= 1 && n <= kTrophies && mTrophyEarned[n - 1];
}

// The limits are strict, so trophy 4 comes with pop 10001. Later pops ask again, which AwardTrophy
// ignores once it is earned; a total passed while trophies were not allowed is therefore still
// rewarded afterwards.
void GameInterface::CountPop()
{
    if (mNotCountingPops)
        return;
    // Stops at the largest value instead of overflowing.
    if (mTotalPopped < INT32_MAX)
        mTotalPopped++;
    if (mTotalPopped > 10000)
        AwardTrophy(4);
    if (mTotalPopped > 100000)
        AwardTrophy(5);
    if (mTotalPopped > 1000000)
        AwardTrophy(6);
}

void GameInterface::CountFatPop()
{
    if (mNotCountingPops)
        return;
    if (mTotalPoppedFatties < INT32_MAX)
        mTotalPoppedFatties++;
    if (mTotalPoppedFatties > 1000)
        AwardTrophy(8);
}

void GameInterface::CountSuperPop()
{
    if (mNotCountingPops)
        return;
    if (mTotalPoppedSupers < INT32_MAX)
        mTotalPoppedSupers++;
    if (mTotalPoppedSupers > 1000)
        AwardTrophy(10);
}

void GameInterface::NoteFatPiecePopped()
{
    if (!mNotCountingPops)
        mFatState = 2;
}

// The state goes from 0 to 1 when a fat piece appears and to 2 when one is popped; testing for 0
// keeps a later arrival from undoing the 2.
void GameInterface::NoteFatPieceAppeared()
{
    if (mFatState == 0)
        mFatState = 1;
}

void GameInterface::DrainSpeedBar(int amount)
{
    // Above 1 the bar can no longer be drained, so the coming lock cannot be put off.
    if (mApp == nullptr || !mApp->mSpeedMode || mSpeedBar > 1.0f)
        return;
    // An amount of 24 takes almost the whole bar. From 0.70, an amount of 1 leaves 0.65835, which
    // is under 0.68 and lets the warning sound again.
    mSpeedBar = std::max(0.0f, mSpeedBar - static_cast<float>(amount) * 0.04165f);
    if (mSpeedBar < mWarningThreshold)
        mWarningShown = false;
    if (mSpeedBar < mLockThreshold)
        mLockThresholdPassed = false;
}

void GameInterface::FlashHintButton(int updates)
{
    mHintFlashTimer = updates;
}

// A null result with a valid cell means that the mouse is over a cell without a piece; (-1, -1)
// means that it is off the grid.
Mopplet* GameInterface::GetPieceUnderMouse(float* cellOut)
{
    if (mBoard != nullptr && gApp != nullptr && mBoard->mRect.Contains(gApp->mMouse.x, gApp->mMouse.y))
    {
        const int x = WholeNumber(gApp->mMouse.x - mBoard->mRect.x) / Board::kCell;
        const int y = WholeNumber(gApp->mMouse.y - mBoard->mRect.y) / Board::kCell;
        if (x >= 0 && x < Board::kSize && y >= 0 && y < Board::kSize)
        {
            if (cellOut != nullptr)
            {
                cellOut[0] = static_cast<float>(x);
                cellOut[1] = static_cast<float>(y);
            }
            return mBoard->PieceAt(x, y);
        }
    }
    if (cellOut != nullptr)
    {
        cellOut[0] = -1.0f;
        cellOut[1] = -1.0f;
    }
    return nullptr;
}

// The row and column reactions, the lock grace and the hint are dealt with before the decision to
// open the popup, so they change even if it does not open.
void GameInterface::ShowNoMoves()
{
    if (mNoMovesPopup != nullptr || mBoard == nullptr)
        return;
    mBoard->mRowReactTimer = 0;
    mBoard->mColumnReactTimer = 0;
    mBoard->AddLockGrace(8);
    mBoard->KillHint();
    // The eyes still flying will fill the bar: the level-up comes instead.
    if (mFill + static_cast<float>(mEffects.CountByTag(999)) >= mCapacity)
        return;
    if (!GameScreenPopups::OpenNoMoves(*this))
        return;
    for (int i = 0; i < Board::kCells; ++i)
    {
        // Slots of the grid can be empty.
        Mopplet* piece = mBoard->mGrid[i];
        if (piece == nullptr)
            continue;
        piece->ResetIdleTimer();
    }
}

void GameInterface::ScrambleBoard()
{
    if (mBoard != nullptr)
        mBoard->Scramble();
}
