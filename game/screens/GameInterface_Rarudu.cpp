/*
 * Runs the puzzle mode from choosing a slot to unlocking the next level. Button presses arrive in
 * Notify, which picks a slot or changes the level; SelectPuzzle then puts the stored layout on the
 * board and either leaves it shown as solved or scrambles it. When the board reports a solve,
 * PuzzleSolved marks the slot, opens the next level and brings up the strip, while Update advances
 * the counters that the drawing reads. mLevel has to be set before ShowLevel is called, because
 * the solved marks and the level number are looked up through it. Saved progress passes through
 * one reader that checks everything before the screen takes any of it.
 */
#include "game/screens/GameInterface_Rarudu.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_Warning.h"
#include "game/board/Board_Rarudu.h"

#include <algorithm>
#include <cmath>

namespace
{

// Top-left corners of the slots' 40 by 40 buttons in screen pixels; the first slot's centre is
// therefore at (40, 342).
const int kSlotCorners[GameInterface_Rarudu::kSlots][2] = {
    {20, 322}, {61, 351}, {107, 359}, {154, 350}, {196, 326}};

// The extras as read, before any reaches the screen.
struct Extras
{
    int32_t slotPuzzle[GameInterface_Rarudu::kSlots] = {};
    bool solved[GameInterface_Rarudu::kSlots * GameInterface_Rarudu::kLevels] = {};
    int32_t currentSlot = 0;
    int32_t highestUnlocked = 0;
    int32_t unlockShake = 0;
    int32_t highestReached = 0;
    float solvedReveal = 0.0f;
    float solvedSpin = 0.0f;
    float strip[4] = {};
    int32_t seeds[GameInterface_Rarudu::kLevels] = {};
};

// Reads the fields in exactly the order SaveExtras writes them, so a change to one needs the same
// change in the other. All are read before any is judged, and fault ends up null when they are
// good.
bool Read(IOBuffer& buffer, Extras& e, const char** fault)
{
    for (int32_t& s : e.slotPuzzle)
        s = buffer.GetInt();
    // The marks are stored slot by slot, all levels of slot 0 first, but kept in memory level by
    // level. Swapping the loops would mix up the marks of existing saved games.
    for (int slot = 0; slot < GameInterface_Rarudu::kSlots; ++slot)
        for (int level = 0; level < GameInterface_Rarudu::kLevels; ++level)
            e.solved[GameInterface_Rarudu::kSlots * level + slot] = buffer.GetBool();
    e.currentSlot = buffer.GetInt();
    e.highestUnlocked = buffer.GetInt();
    e.unlockShake = buffer.GetInt();
    e.highestReached = buffer.GetInt();
    e.solvedReveal = buffer.GetFloat();
    e.solvedSpin = buffer.GetFloat();
    for (float& f : e.strip)
        f = buffer.GetFloat();
    for (int32_t& s : e.seeds)
        s = buffer.GetInt();
    *fault = nullptr;
    // A short buffer is tested first, since its values mean nothing. The highest unlocked level
    // may be 21, because solving three puzzles on level 20 stores mLevel + 1. The reveal is tested
    // as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (buffer.Failed())
        *fault = "the extras are short";
    else if (std::any_of(std::begin(e.slotPuzzle), std::end(e.slotPuzzle),
                         [](int32_t s) { return s < 0 || s >= kPuzzleCount; }))
        *fault = "a slot's puzzle";
    else if (e.currentSlot < 0 || e.currentSlot >= GameInterface_Rarudu::kSlots)
        *fault = "the current slot";
    else if (e.highestUnlocked < 1 || e.highestUnlocked > GameInterface_Rarudu::kLevels + 1)
        *fault = "the highest unlocked level";
    else if (e.highestReached < 1 || e.highestReached > GameInterface_Rarudu::kLevels)
        *fault = "the highest reached level";
    else if (e.unlockShake < 0 || e.unlockShake > 50)
        *fault = "the unlock shake";
    else if (!(e.solvedReveal >= 0.0f && e.solvedReveal <= 160.0f))
        *fault = "the solved reveal";
    else if (!std::isfinite(e.solvedSpin) ||
             std::any_of(std::begin(e.strip), std::end(e.strip), [](float f) { return !std::isfinite(f); }))
        *fault = "the spin or the strip";
    return *fault == nullptr;
}

} // namespace

GameInterface_Rarudu::GameInterface_Rarudu(GameApp* app) : GameInterface(app)
{
    TakeKeyboardFocus();
    PuzzleFileFault fault;
    mPuzzlesLoaded = ReadPuzzleFile(mPuzzles, fault);
    // The ordinary board goes with the next purge of the children.
    mBoard->Kill();
    // RaruduBoard casts mBoard without a check, so this replacement has to come before anything
    // that uses it, such as ShowLevel below.
    mBoard = new Board_Rarudu(this);
    AddChild(mBoard);

    for (int32_t& seed : mLevelSeeds)
        seed = gRandom.Get(100000);
    // Without the puzzles the screen is never shown, and needs none of its pictures.
    if (mPuzzlesLoaded)
    {
        mStarLeftImage.Load("textures\\rarudusmallstarleft");
        mStarRightImage.Load("textures\\rarudusmallstarright");
    }

    mClickHereButton.SetRect(315, 317, 363, 31);
    mClickHereButton.SetOwner(this, true);
    // An empty rectangle off the screen keeps the strip from being clicked. SelectPuzzle and
    // PuzzleSolved give it its real place when there is something to click.
    mClickHereButton.SetRect(-1, -1, 0, 0);
    for (int slot = 0; slot < kSlots; ++slot)
    {
        Button& b = mPuzzleButtons[slot];
        b.SetRect(kSlotCorners[slot][0], kSlotCorners[slot][1], 40, 40);
        b.mHitShape = kHitCircle;
        b.mHitRadius = 20.0f;
        b.SetOwner(this, true);
    }
    // Places a level star so that its centre is at (x, 482), the same point DrawLevelSelector
    // draws it around at rest. If the strip has no frame the size counts as 0.
    const auto star = [this](Button& button, Image& image, SpriteStrip& strip, int x)
    {
        const Sprite* frame = strip.GetFrame(0);
        const int w = frame != nullptr ? frame->mWidth : 0;
        const int h = frame != nullptr ? frame->mHeight : 0;
        button.SetImageHitMask(x - w / 2, 482 - h / 2, &image);
        // FrameOf chooses among three pictures, so the button keeps a third of the width, the
        // share of a single frame.
        button.mRect.w /= 3.0f;
        button.SetOwner(this, true);
    };
    if (app != nullptr)
    {
        star(mNextLevelButton, mStarRightImage, app->mRaruduSmallStarRight, 198);
        star(mPrevLevelButton, mStarLeftImage, app->mRaruduSmallStarLeft, 51);
        for (Button* b : {&mClickHereButton, &mNextLevelButton, &mPrevLevelButton})
        {
            b->SetHoverSound(&app->mSoundHilite);
            b->SetClickSound(&app->mSoundGameSelect);
        }
        for (Button& b : mPuzzleButtons)
            b.SetClickSound(&app->mSoundGameSelect);
    }
    mLevelupTimer.mPeriod = 80;
    RemoveChild(&mHintButton);

    // Set before ShowLevel, which takes the level as an argument but draws the number and looks up
    // solved slots through mLevel.
    mLevel = 1;
    mHighestReached = 1;
    mHighestUnlocked = 1;
    ShowLevel(1);
    for (int32_t& eyes : mPreviewEyes)
        eyes = gRandom.Get(4);
    SelectPuzzle(mCurrentSlot, false);
    UpdateLevelButtons();

    // A soft white dot for the slot thumbnails, white so that the draw colour can tint it to each
    // piece.
    Image dot;
    dot.Create(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Counts on how many axes the pixel is off the middle: the corner (0, 0) gives 2 and
            // the faintest alpha, (1, 0) gives 1, and the centre gives 0 and is opaque.
            const int edges = (x == 1 ? 0 : 1) + (y == 1 ? 0 : 1);
            const uint32_t alpha = edges == 2 ? 0x80u : (edges == 1 ? 0xAFu : 0xFFu);
            *dot.GetPixelPtr(x, y) = (alpha << 24) | 0xFFFFFFu;
        }
    mDotSprite.SetImage(dot);
}

GameInterface_Rarudu::~GameInterface_Rarudu() = default;

Board_Rarudu* GameInterface_Rarudu::RaruduBoard() const
{
    return static_cast<Board_Rarudu*>(mBoard);
}

// Sets up the five slots of a level and selects the first without sound or waves. It does not
// change mLevel itself; the callers do that first.
void GameInterface_Rarudu::ShowLevel(int level)
{
    if (level > 2)
        mTrophiesAllowed = true;
    mHighestReached = std::max(mHighestReached, level);
    for (int i = 0; i < mEffects.mList.mCount; ++i)
    {
        auto* effect = static_cast<Object*>(mEffects.mList.Get(i));
        // Update keeps adding this effect while an opened level has not been visited, so those
        // still running are ended once a level is shown.
        if (effect->mTag == animator::kTagRaruduLevelup)
            effect->Kill();
    }
    // Puzzles are dealt out in order, five to a level: level 3, slot 2 gives 5 * 2 + 2 = 12. The
    // remainder keeps the index within the 100 puzzles for a level above 20.
    for (int k = 0; k < kSlots; ++k)
        mSlotPuzzle[k] = kSlots * ((level - 1) % kLevels) + k;
    mCurrentSlot = 0;
    UpdateLevelButtons();
    SelectPuzzle(0, false);
    RenderLevelNumber(mLevel, &mLevelNumber);
}

// The three waves share their centre, growth and fade. The pulse set at the end lights the glints
// over the preview and takes 25 updates to run down from 1.25.
void GameInterface_Rarudu::Shockwaves(int slot)
{
    const Rect& r = mPuzzleButtons[slot].mRect;
    for (int i = 0; i < 3; ++i)
    {
        auto* wave = new Animator_RainbowShockwave(mApp, Point(r.x + r.w / 2.0f, r.y + r.h / 2.0f));
        wave->mGrowth = 0.02f;
        wave->mFade = 0.04f;
        mEffects.Add(wave);
    }
    mSelectPulse = 1.25f;
}

// With show set, the choice is announced by a sound, shockwaves and fresh eyes in the preview;
// without it the slot changes silently, as on a level change.
void GameInterface_Rarudu::SelectPuzzle(int slot, bool show)
{
    mCurrentSlot = slot;
    // Cleared before Shockwaves is called, which raises it again; the other way round the glints
    // would not light up.
    mSelectPulse = 0.0f;
    mJustSolved = false;
    if (show)
    {
        for (int i = 0; i < 36; ++i)
        {
            mPreviewEyes[i] = gRandom.Get(4);
            mPreviewBlink[i] = 10 + gRandom.Get(10);
        }
        if (mApp != nullptr)
            mApp->mSoundSelectPuzzle.Play(1.0f);
        Shockwaves(slot);
    }
    const char* record = mPuzzles[mSlotPuzzle[slot]];
    // If the puzzles are missing or the board refuses the layout, the scramble is skipped and the
    // strip stays as it was.
    if (!mPuzzlesLoaded || !RaruduBoard()->LoadLayout(record + kPuzzleLayoutOffset))
        return;
    if (SlotSolved(slot))
    {
        // A reveal of 90 is the point where the solved band is at full width and the sign at full
        // size, so a puzzle solved earlier appears finished instead of growing in.
        mSolvedReveal = 90.0f;
        mSolvedSpin = 0.0f;
        mClickHereButton.SetRect(315, 317, 363, 31);
    }
    else
    {
        // The board holds the solved layout at this point and is mixed from there, with the seed
        // and number of moves kept in the puzzle's own record.
        RaruduBoard()->Scramble(PuzzleSeed(record), PuzzleMoves(record));
        mClickHereButton.SetRect(-1, -1, 0, 0);
    }
}

void GameInterface_Rarudu::PuzzleSolved()
{
    mSolved[kSlots * (mLevel - 1) + mCurrentSlot] = true;
    Shockwaves(mCurrentSlot);
    int solved = 0;
    for (int k = 0; k < kSlots; ++k)
        solved += SlotSolved(k) ? 1 : 0;
    // Three of the five slots open the next level. The star shakes only if that is news: on level
    // 4 with level 5 already open, the maximum stays 5 and nothing shakes.
    if (solved >= 3)
    {
        const int unlocked = std::max(mHighestUnlocked, mLevel + 1);
        if (unlocked != mHighestUnlocked)
            mUnlockShake = 50;
        mHighestUnlocked = unlocked;
    }
    UpdateLevelButtons();
    mClickHereButton.SetRect(315, 317, 363, 31);
    // The marks lie level by level, so the first 50 entries are exactly levels 1 to 10.
    if (std::all_of(mSolved, mSolved + kSlots * 10, [](bool s) { return s; }))
        AwardTrophy(22);
    if (std::all_of(std::begin(mSolved), std::end(mSolved), [](bool s) { return s; }))
        AwardTrophy(24);
    // The reveal starts from nothing so that the band and sign grow in, and mJustSolved makes the
    // strip lead on to another puzzle instead of replaying this one.
    mSolvedReveal = 0.0f;
    mSolvedSpin = 0.0f;
    mJustSolved = true;
}

void GameInterface_Rarudu::NextLevelPressed()
{
    if (mLevel >= kLevels)
    {
        // The dance's song plays on while this screen is closed under it.
        mLeaving = true;
        SaveGame();
        if (mApp != nullptr)
            mApp->GotoDance();
        return;
    }
    mLevel = std::min(mLevel + 1, kLevels);
    ShowLevel(mLevel);
    // Set after ShowLevel, so the slide already shows the new level arriving. mSlideProgress is
    // not reset: a press during a slide carries on from where it stands.
    mSlideForward = true;
    mSlideBack = false;
    // The star is passed as the sender even when the press came from the strip, so the base screen
    // handles both in the same way.
    GameInterface::Notify(&mNextLevelButton);
}

void GameInterface_Rarudu::Notify(Object* sender)
{
    if (mLeaving)
        return;
    for (int slot = 0; slot < kSlots; ++slot)
        if (sender == &mPuzzleButtons[slot])
        {
            SelectPuzzle(slot, true);
            return;
        }
    if (sender == &mClickHereButton && mJustSolved)
    {
        // The search starts at the current slot and wraps: from slot 3 it goes 3, 4, 0, 1, 2. If
        // all five are solved it falls through to the next level, which three solves have already
        // opened.
        for (int i = 0; i < kSlots; ++i)
        {
            const int slot = (mCurrentSlot + i) % kSlots;
            if (!SlotSolved(slot))
            {
                SelectPuzzle(slot, true);
                return;
            }
        }
        NextLevelPressed();
        return;
    }
    // Without a fresh solve the strip replays the puzzle: the same scramble is applied again and
    // the slot keeps its solved mark.
    if (sender == &mClickHereButton)
    {
        const char* record = mPuzzles[mSlotPuzzle[mCurrentSlot]];
        RaruduBoard()->mShowingLayout = false;
        RaruduBoard()->Scramble(PuzzleSeed(record), PuzzleMoves(record));
        mClickHereButton.SetRect(-1, -1, 0, 0);
        mSelectPulse = 1.25f;
    }
    else if (sender == &mNextLevelButton)
    {
        NextLevelPressed();
        return;
    }
    else if (sender == &mPrevLevelButton)
    {
        mLevel = std::max(mLevel - 1, 1);
        ShowLevel(mLevel);
        mSlideForward = false;
        mSlideBack = true;
    }
    GameInterface::Notify(sender);
}

// Left empty so that the base screen's own handling of a press does not run here.
void GameInterface_Rarudu::ButtonDown(int, int, int) {}

void GameInterface_Rarudu::UpdateLevelButtons()
{
    const auto enable = [](Button& b, bool on)
    {
        // The two flags have opposite senses, so being equal means the button is not yet in the
        // wanted state. The hover is cleared first, or a star could stay lit after being disabled.
        if (b.mDisabled == on)
        {
            b.HandleMouseLeave();
            b.mDisabled = !on;
        }
    };
    // On level 20 the star is still enabled once mHighestUnlocked is 21; pressing it then leads to
    // the dance.
    enable(mNextLevelButton, mLevel <= kLevels && mLevel < mHighestUnlocked);
    enable(mPrevLevelButton, mLevel > 1);
    // Repeats the pointer's present position, so that a button which has changed under a resting
    // pointer can react without a real move.
    if (gApp != nullptr)
        gApp->MouseMove(static_cast<int>(gApp->mMouse.x), static_cast<int>(gApp->mMouse.y));
}

void GameInterface_Rarudu::Update()
{
    // The reveal rises by 2 per update and the sign turns 8 degrees each time until 90: 45 updates
    // make 360 degrees, so it comes to rest upright. A puzzle that starts at 90 does not turn at
    // all.
    if (RaruduBoard()->mShowingLayout)
    {
        mSolvedReveal = std::min(mSolvedReveal + 2.0f, 160.0f);
        if (mSolvedReveal <= 90.0f)
            mSolvedSpin += 8.0f;
    }
    // The pulse swings to and fro and its whole part picks the "match this" frame. Turning back at
    // 4.95 and 0.05 keeps that frame between 0 and 4.
    mMatchPulse += mMatchPulseStep;
    if (mMatchPulse >= 5.0f)
    {
        mMatchPulseStep = -0.05f;
        mMatchPulse = 4.95f;
    }
    else if (mMatchPulse < 0.0f)
    {
        mMatchPulseStep = 0.05f;
        mMatchPulse = 0.05f;
    }
    GameInterface::Update();
    for (int32_t& blink : mPreviewBlink)
        blink = std::max(blink - 1, 0);
    // About one update in a hundred gives a random preview cell new eyes and a blink of ten
    // updates.
    if (gRandom.Get(100) == 5)
    {
        const int cell = gRandom.Get(36);
        mPreviewBlink[cell] = 10;
        mPreviewEyes[cell] = gRandom.Get(4);
    }
    mGlintAngle += 0.25f;
    mSelectPulse = std::max(mSelectPulse - 0.05f, 0.0f);
    mUnlockShake = std::max(mUnlockShake - 1, 0);
    mLevelupTimer.Update();
    if (mLevelupTimer.mChanged)
    {
        mLevelupTimer.mChanged = false;
        // True while the newest open level has not been visited yet; the effect then repeats with
        // the timer as a reminder.
        if (mHighestUnlocked == mHighestReached + 1)
            mEffects.Add(new Animator_RaruduLevelup(mApp, Color(1.0f, 1.0f, 1.0f, 1.0f)));
    }
    if (mSlideForward || mSlideBack)
    {
        // A slide takes 29 updates. The trophies for reaching levels 10 and 20 wait until it has
        // ended.
        mSlideProgress += 0.035f;
        if (mSlideProgress >= 1.0f)
        {
            mSlideProgress = 0.0f;
            mSlideForward = mSlideBack = false;
            if (mLevel >= 10)
                AwardTrophy(21);
            if (mLevel >= 20)
                AwardTrophy(23);
        }
    }
}

// With a bool stored as one byte this writes 20 + 100 + 16 + 8 + 16 + 80 = 240 bytes, which is
// kExtrasSize; a new field would have to change that constant and Read too.
void GameInterface_Rarudu::SaveExtras(IOBuffer& buffer)
{
    for (int32_t s : mSlotPuzzle)
        buffer.PutInt(s);
    for (int slot = 0; slot < kSlots; ++slot)
        for (int level = 0; level < kLevels; ++level)
            buffer.PutBool(mSolved[kSlots * level + slot]);
    buffer.PutInt(mCurrentSlot);
    buffer.PutInt(mHighestUnlocked);
    buffer.PutInt(mUnlockShake);
    buffer.PutInt(mHighestReached);
    buffer.PutFloat(mSolvedReveal);
    buffer.PutFloat(mSolvedSpin);
    const Rect& r = mClickHereButton.mRect;
    for (float f : {r.x, r.y, r.w, r.h})
        buffer.PutFloat(f);
    for (int32_t s : mLevelSeeds)
        buffer.PutInt(s);
}

// Tries the same reading as LoadExtras, then puts back both the position and the failed flag, so
// the caller can go on as if nothing had been read.
bool GameInterface_Rarudu::ExtrasGood(IOBuffer& buffer)
{
    const int start = buffer.mPosition;
    const bool failed = buffer.mFailed;
    Extras e;
    const char* fault = nullptr;
    const bool good = Read(buffer, e, &fault);
    if (!good)
        gDebugLog.Log("GameInterface_Rarudu: the saved extras are refused (%s)", fault);
    buffer.mPosition = start;
    buffer.mFailed = failed;
    return good;
}

// A refused record leaves the screen as it was, because the values are read into a local copy
// first.
void GameInterface_Rarudu::LoadExtras(IOBuffer& buffer)
{
    Extras e;
    const char* fault = nullptr;
    if (!Read(buffer, e, &fault))
    {
        gDebugLog.Log("GameInterface_Rarudu::LoadExtras: refused (%s)", fault);
        return;
    }
    // The level comes with the screen's record; a level this mode never shows starts it over.
    if (mLevel < 1 || mLevel > kLevels)
        mLevel = 1;
    std::copy(std::begin(e.slotPuzzle), std::end(e.slotPuzzle), mSlotPuzzle);
    std::copy(std::begin(e.solved), std::end(e.solved), mSolved);
    mCurrentSlot = e.currentSlot;
    mHighestUnlocked = e.highestUnlocked;
    mUnlockShake = e.unlockShake;
    mHighestReached = e.highestReached;
    mSolvedReveal = e.solvedReveal;
    mSolvedSpin = e.solvedSpin;
    mClickHereButton.mRect = Rect(e.strip[0], e.strip[1], e.strip[2], e.strip[3]);
    std::copy(std::begin(e.seeds), std::end(e.seeds), mLevelSeeds);
    // This flag is not saved, so after loading, the strip on a solved puzzle offers a replay
    // rather than the next puzzle.
    mJustSolved = false;
    UpdateLevelButtons();
}
