// The loader thread's work: every shared resource in its fixed order, one counted step at a time, so the
// title screen's bar moves evenly and a quit is noticed between two steps.
#include "engine/base/Rect.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"

#include <functional>
#include <utility>
#include <vector>

namespace
{

// The steps in the order they run; each entry is one step of the bar.
class LoadList
{
public:
    // Taken by value and moved, so a lambda passed straight in is not copied on its way into the
    // list. Nothing runs here: a step is only stored, and its place in the list is the order in
    // which LoadResources calls it.
    void Add(std::function<void()> step) { mSteps.push_back(std::move(step)); }
    void AddFont(Font& font, const char* name)
    {
        // Capturing the reference parameter by reference ties the step to the font object itself,
        // so it stays valid after AddFont returns. Only the pointer in name is copied, not the
        // text, so the characters must last until the step has run; the string literals passed by
        // LoadResources do. The other helpers below depend on the same two rules.
        Add([&font, name] { font.Load(name, false); });
    }
    void AddSprite(Sprite& sprite, const char* name)
    {
        Add([&sprite, name] { sprite.Load(name); });
    }
    void AddStrip(SpriteStrip& strip, const char* name, int frames)
    {
        Add([&strip, name, frames] { strip.LoadHorizontal(name, frames); });
    }
    void AddStrip(SpriteStrip& strip, const char* name, const char* alphaName, int frames)
    {
        // For strips whose alpha comes from a separately named file. The extra string argument
        // selects this overload, so two strips can name the same alpha file.
        Add([&strip, name, alphaName, frames] { strip.LoadHorizontal(name, alphaName, frames); });
    }
    void AddImage(Image& image, const char* name)
    {
        Add([&image, name] { image.Load(name, nullptr); });
    }
    void AddOnDemand(OnDemandSprite& sprite, const char* name)
    {
        // AddOnDemand is one name for three kinds of target, and the compiler picks the overload
        // from the type of the first argument. Sprites and strips go through Precache and sounds
        // through SetFile, so changing a member between its plain and on-demand type means
        // changing the helper that lists it too.
        Add([&sprite, name] { sprite.Precache(name, ""); });
    }
    void AddOnDemand(OnDemandSpriteStrip& strip, const char* name, int frames)
    {
        Add([&strip, name, frames] { strip.Precache(name, frames); });
    }
    void AddSound(Sound& sound, const char* name, int copies)
    {
        Add([&sound, name, copies] { sound.Load(name, copies); });
    }
    void AddOnDemand(OnDemandSound& sound, const char* name, int copies)
    {
        Add([&sound, name, copies] { sound.SetFile(name, copies); });
    }

    // Walked by index order in LoadResources while the steps run. A step must not add to this list
    // itself: push_back may move the storage under the loop that is reading it.
    std::vector<std::function<void()>> mSteps;
};

} // namespace

// Compares before clearing, so it takes down only this object's atlas and leaves any other one in
// place. That also makes a second call harmless: the first leaves no atlas current, and the next
// finds nothing to do. Both the loading steps and the quit path rely on this.
void GameApp::SwitchAtlasOff()
{
    // Never left current: later pictures would go into pages of an atlas that dies with this object.
    if (gGraphics.mTextureSplatter == &mAtlas)
        gGraphics.SetTextureSplatter(nullptr);
}

// Works in two phases: first the whole list is built, then the loop at the end runs it. An "if"
// outside a lambda therefore decides whether an entry exists at all, while an "if" inside one
// decides what an existing entry does when its turn comes. Code placed between the Add calls runs
// before the first resource is loaded.
void GameApp::LoadResources()
{
    // The total is a constant and is not taken from the length of the list, while the loop adds
    // one to mLoadDone for each entry. Adding, removing or merging entries therefore means looking
    // at kLoadSteps as well.
    mLoadTotal = kLoadSteps;
    // Read once and copied into the steps that need it, so the entries chosen while building and
    // the branches taken while running agree on the same mode.
    const bool safe = gGraphics.IsSafeMode();
    LoadList list;

    // The fonts come before the step that makes mAtlas current, so their pictures are not offered
    // to its pages. A font listed further down would load with the atlas in place.
    list.AddFont(mBauhaus9348, "Fonts\\bauhaus9348");
    list.AddFont(mBauhaus9336, "Fonts\\bauhaus9336");
    list.AddFont(mHarlowSolidItalic28Bold, "fonts\\harlowsoliditalic28bold");
    list.AddFont(mTexasLed28, "Fonts\\texasled28");
    list.AddFont(mBauhaus9312, "Fonts\\bauhaus9312");

    // Uncounted, ahead of the first picture: the script font's tighter spacing and the atlas.
    list.Add(
        [this, safe]
        {
            // Works on the font loaded by the third step, so this entry has to stay behind it.
            mHarlowSolidItalic28Bold.AdjustSpacing(-4.0f, -15.0f);
            if (safe)
            {
                // Safe mode uses pages a quarter of the area of the hardware ones: 1024 x 1024
                // against 2048 x 2048. Pages 5, 6 and 7 are smaller still, halving each time from
                // 512 to 128. Their sizes are given after Reset, which sets up the atlas as a
                // whole.
                mAtlas.Reset(1024, 1024);
                mAtlas.SetPageSize(5, 512, 512);
                mAtlas.SetPageSize(6, 256, 256);
                mAtlas.SetPageSize(7, 128, 128);
            }
            else
                mAtlas.Reset(2048, 2048);
            // The atlas becomes current only once its sizes are set. From here it stays in place
            // across steps until SwitchAtlasOff, so where an entry stands in the list decides
            // whether its picture is loaded with the atlas or without it. The border is the first
            // one loaded with it.
            gGraphics.SetTextureSplatter(&mAtlas);
            mBorder.Load("Textures\\border");
        });
    list.AddSprite(mDragRainbow, "Textures\\DragRainbow");
    list.AddSprite(mBottle, "Textures\\bottle");
    list.AddSprite(mMarquee, "Textures\\Marquee");
    list.AddSprite(mBottleFill, "Textures\\BottleFill");
    list.AddSprite(mRainbowSplode, "Textures\\RainbowSplode");
    // Safe mode packs the score pops into the atlas; hardware mode loads them after it (step 40).
    list.Add(
        [this, safe]
        {
            // In hardware mode this entry does nothing but still counts as a step. The strip is
            // loaded once in either mode: here in safe mode, or in the later step that first
            // switches the atlas off.
            if (safe)
                mScoreUp.LoadHorizontal("Textures\\ScoreUp", 10);
        });
    list.AddStrip(mMoppletHugeBase, "Textures\\MoppletHuge-Base", 30);
    list.AddStrip(mMoppletHugeHilite, "Textures\\MoppletHuge-Hilite", 30);
    list.AddStrip(mMoppletSplode, "Textures\\Mopplet-Splode", 17);
    list.Add(
        [this]
        {
            // Two resources share one entry, so the bar moves once for both, and a quit is noticed
            // only after the second.
            mMainMenuButton.LoadHorizontal("Textures\\MainMenuButton", 3);
            mSpeedBarOverlay.Load("Textures\\SpeedBarOverlay");
        });
    list.AddSprite(mLevelStar, "Textures\\LevelStar");
    list.AddSprite(mSpeedBar, "Textures\\SpeedBar");
    list.AddSprite(mLock, "Textures\\Lock");
    list.AddSprite(mShockwave, "Textures\\Shockwave");
    list.AddStrip(mMoppletBase, "Textures\\Mopplet-Base", 60);
    list.AddStrip(mMoppletHilite, "Textures\\Mopplet-Hilite", 60);
    list.AddSprite(mScrambles, "Textures\\Scrambles");
    list.AddSprite(mFizzyStar, "Textures\\fizzystar");
    list.AddSprite(mFuzz, "Textures\\fuzz");
    // Kept as an image because the eye frames are cut from it five entries later; the pupils below
    // are handled the same way.
    list.AddImage(mEyes, "Textures\\eyes");
    list.AddOnDemand(mAngryEyes, "Textures\\angryeyes");
    list.AddOnDemand(mSleepyEyes, "Textures\\sleepyeyes");
    list.AddOnDemand(mSleepyZ, "Textures\\sleepyz");
    list.AddImage(mPupils, "Textures\\pupils");
    // Cuts the loaded picture into 4 frames, and the next entry cuts the pupils into 6. Both read
    // images filled by earlier entries, so they must stay behind them.
    list.Add([this] { mEyeFrames.FromImageHorizontal(mEyes, 4); });
    list.Add([this] { mPupilFrames.FromImageHorizontal(mPupils, 6); });
    list.AddSprite(mSpeedWarning, "Textures\\SpeedWarning");
    list.AddSprite(mScrambleStar, "Textures\\ScrambleStar");
    list.AddSprite(mStar, "Textures\\star");
    list.Add(
        [this]
        {
            mLevelFontColor.Load("Textures\\levelfont_color", nullptr);
            mLevelFontOutline.Load("Textures\\levelfont_outline", nullptr);
            mHintButton.LoadHorizontal("Textures\\HintButton", 3);
        });
    // The last sprite that hardware mode loads with the atlas current. Only the two on-demand
    // strips come between it and the switch-off.
    list.AddSprite(mLockGlint, "Textures\\LockGlint");
    // Safe mode counts no steps for the colour-blind strips, but the option still needs their frames: they
    // are prepared within the next step.
    if (!safe)
    {
        list.AddOnDemand(mColorblindSymbols, "Textures\\ColorblindSymbols", 7);
        list.AddOnDemand(mColorblindSymbolsSmall, "Textures\\ColorblindSymbolsSmall", 7);
    }
    list.Add(
        [this, safe]
        {
            // The early return leaves the atlas current in safe mode, where it goes on collecting
            // pictures until the step that prepares mCandy.
            if (safe)
            {
                mColorblindSymbols.Precache("Textures\\ColorblindSymbols", 7);
                mColorblindSymbolsSmall.Precache("Textures\\ColorblindSymbolsSmall", 7);
                return;
            }
            // Has to come before the load, or the score pops would be loaded with the atlas still
            // current.
            SwitchAtlasOff();
            mScoreUp.LoadHorizontal("Textures\\ScoreUp", 10);
        });
    // From here the two modes differ: hardware mode loads without the atlas, safe mode still with
    // it. Moving a sprite across this point changes how hardware mode loads it but makes no such
    // difference in safe mode.
    list.AddSprite(mBurst, "Textures\\burst");
    list.AddSprite(mRaruduMarquee, "Textures\\rarudumarquee");
    list.AddSprite(mRaruduGadget, "Textures\\rarudugadget");
    list.Add(
        [this, safe]
        {
            // A local picture, needed only within this step: both dialog sprites are set from it
            // before it goes out of scope.
            Image picture("Textures\\DialogBox");
            if (safe)
            {
                // Only safe mode prepares an enlarged copy here, a quarter bigger each way: 400
                // pixels would become 500. The result goes into a second image, so the sprite
                // below is still set from the picture at its own size.
                Image large;
                picture.ResizeBy(1.25f, &large);
                mDialogBoxLarge.SetImage(large);
            }
            mDialogBox.SetImage(picture);
        });
    // Loaded once for both door halves, which the next two entries cut out of it, so it must stay
    // ahead of them.
    list.AddImage(mLevelupDoorsImage, "Textures\\LevelupDoors");
    list.Add(
        [this]
        {
            // Both doors are switched over before either receives its picture; the second gets its
            // own in the next entry.
            mLevelupDoors[0].UseSoftwareInSafeMode();
            mLevelupDoors[1].UseSoftwareInSafeMode();
            // The numbers are left, top, width and height. This half covers rows 0 to 253; the
            // other starts at row 255 and is 241 high, ending at row 495. Row 254 belongs to
            // neither, so a redrawn picture has to keep the same split.
            mLevelupDoors[0].SetImageRegion(mLevelupDoorsImage, Rect(0.0f, 0.0f, 493.0f, 254.0f));
        });
    list.Add([this]
             { mLevelupDoors[1].SetImageRegion(mLevelupDoorsImage, Rect(0.0f, 255.0f, 493.0f, 241.0f)); });
    list.AddSprite(mLevelupBonus, "Textures\\LevelupBonus");
    list.AddSprite(mRainbow, "Textures\\Rainbow");
    list.AddSprite(mMessageDot, "Textures\\MessageDot");
    list.AddSprite(mRetroCircle, "Textures\\RetroCircle");
    list.AddOnDemand(mNakedMopplet, "Textures\\nakedmopplet");
    list.AddSprite(mGo, "Textures\\Go");
    list.AddSprite(mZaruzadadozeDot, "Textures\\zaruzadadozedot");
    list.AddSprite(mZaruzadadozeButtonBg, "Textures\\zaruzadadozebuttonbg");
    list.AddOnDemand(mZaruzadadozeButton, "Textures\\zaruzadadoze_button", 3);
    list.AddStrip(mZaruzadadozeArrow, "Textures\\zaruzadadoze_arrow", 5);
    list.AddSprite(mMatched, "Textures\\matched");
    list.AddSprite(mCombo, "Textures\\Combo");
    list.AddSprite(mChaboom, "Textures\\Chaboom");
    // The frames of this strip lie one above the other, not side by side, so it cannot go through
    // AddStrip, which loads horizontally.
    list.Add([this] { mGameModeTitle.LoadVertical("Textures\\gamemodetitle", 5); });
    list.AddSprite(mHintButtonHalo, "Textures\\hintbutton_halo");
    list.AddSprite(mHintCircle, "Textures\\HintCircle");
    list.AddSprite(mHintCircleBig, "Textures\\HintCircleBig");
    list.AddStrip(mHintArrow, "Textures\\HintArrow", 4);
    list.AddSprite(mGameOver, "Textures\\GameOver");
    list.AddSprite(mGameOverCircle, "Textures\\GameOverCircle");
    list.AddSprite(mHighScore, "Textures\\HighScore");
    list.Add(
        [this]
        {
            // Only sets how the backdrops behave in safe mode; no backdrop picture is loaded here.
            // The step's one load is the main menu background.
            for (Sprite& backdrop : mBackdrops)
                backdrop.UseSoftwareInSafeMode();
            mMainMenuBackground.Load("Textures\\MainMenuBackground", nullptr);
        });
    list.AddSprite(mRaruduSolvedSmall, "Textures\\rarudusolvedsmall");
    list.AddSprite(mHighScoreHeader, "Textures\\HighScoreHeader");
    // Grown to five times its size over the whole screen: safe mode filters it too, or its rim steps.
    for (Sprite& star : mTransitionStars)
        star.mFilterInSafeMode = true;
    // The loop above is not a step: it runs while the list is being built, so the filter flag is
    // already set on the stars when their pictures load.
    list.AddSprite(mTransitionStars[0], "Textures\\TransitionStar1");
    list.AddSprite(mTransitionStars[1], "Textures\\TransitionStar2");
    list.AddSprite(mLevelupLight, "Textures\\LevelupLight");
    list.AddSprite(mLevelupDisplay, "Textures\\LevelupDisplay");
    list.AddSprite(mCork, "Textures\\Cork");
    list.AddSprite(mReleaseRainbow, "Textures\\ReleaseRainbow");
    list.AddSprite(mSpiral, "Textures\\Spiral");
    list.AddSprite(mReady, "Textures\\Ready");
    list.AddSprite(mContinueDialog, "Textures\\ContinueDialog");
    list.AddSprite(mGameSaved, "Textures\\GameSaved");
    list.AddStrip(mYesButton, "Textures\\YesButton", 3);
    // The No button names the OK button's alpha file, so a change to that file's shape or frame
    // layout affects this button too.
    list.AddStrip(mNoButton, "Textures\\NoButton", "Textures\\OKButton_Alpha", 3);
    list.AddStrip(mOKButton, "Textures\\OKButton", 3);
    list.AddSprite(mSodaPop, "Textures\\SodaPop");
    list.AddSprite(mChangeProfile, "Textures\\ChangeProfile");
    list.AddSprite(mProfilesTitle, "Textures\\Profiles");
    list.AddSprite(mProfileBox, "Textures\\ProfileBox");
    list.AddStrip(mProfilesAccept, "Textures\\Profiles_Accept", 3);
    list.AddStrip(mProfilesDelete, "Textures\\Profiles_Delete", 3);
    list.AddStrip(mProfilesCancel, "Textures\\Profiles_Cancel", 3);
    list.AddStrip(mProfilesNew, "Textures\\Profiles_New", 3);
    list.AddSprite(mNewProfile, "Textures\\NewProfile");
    list.AddSprite(mAreYouSure, "Textures\\AreYouSure");
    list.AddSprite(mOops, "Textures\\Oops");
    list.AddStrip(mScrollDown, "Textures\\ScrollDown", 3);
    list.AddStrip(mScrollUp, "Textures\\ScrollUp", 3);
    list.AddStrip(mNewGameButton, "Textures\\newgamebutton", 3);
    // Shares the New Game button's alpha in the same way, so the two pictures need matching
    // outlines and the same 3 frames.
    list.AddStrip(mContinueGameButton, "Textures\\continuegamebutton", "Textures\\newgamebutton_alpha", 3);
    list.AddSprite(mGameOptions, "Textures\\GameOptions");
    list.AddSprite(mGameCredits, "Textures\\GameCredits");
    list.AddSprite(mOptionSliderbar, "Textures\\OptionSliderbar");
    list.AddStrip(mOptionCheckbox, "Textures\\OptionCheckbox", 2);
    list.AddSprite(mOptionDisplayBox, "Textures\\OptionDisplayBox");
    list.AddStrip(mRainbowMopplet, "textures\\rainbowmopplet", 60);
    list.AddStrip(mOptionsUpdate, "Textures\\Options_Update", 3);
    list.AddStrip(mOptionsHelp, "Textures\\Options_Help", 3);
    list.AddStrip(mOptionsDone, "Textures\\Options_Done", 3);
    list.AddStrip(mOptionsCredits, "Textures\\Options_Credits", 3);
    list.AddSprite(mSliderThumb, "Textures\\SliderThumb");
    list.AddSprite(mUpdate, "Textures\\Update");
    list.AddSprite(mUpdateArrow, "Textures\\UpdateArrow");
    list.AddSprite(mMenu, "Textures\\Menu");
    list.AddSprite(mRaruduGlints[0], "Textures\\raruduglint1");
    list.AddSprite(mRaruduGlints[1], "Textures\\raruduglint2");
    list.AddStrip(mClickHereToPlayAgain, "Textures\\clickheretoplayagain", 3);
    list.AddStrip(mClickHereNextPuzzle, "Textures\\clickherenextpuzzle", 3);
    list.AddSprite(mRaruduBigStar, "Textures\\rarudubigstar");
    list.AddStrip(mGMReturnToGame, "Textures\\GM_ReturnToGame", 3);
    list.AddStrip(mGMOptions, "Textures\\GM_Options", 3);
    list.AddStrip(mGMMainMenu, "Textures\\GM_MainMenu", 3);
    list.AddStrip(mGMPlayAgain, "Textures\\GM_PlayAgain", 3);
    list.AddStrip(mMiniMopplets, "Textures\\MiniMopplets", 8);
    list.AddStrip(mMiniEyes, "Textures\\MiniEyes", 4);
    list.AddOnDemand(mQuitButton, "Textures\\QuitButton", 3);
    list.AddOnDemand(mOptionsButton, "Textures\\OptionsButton", 3);
    list.AddOnDemand(mTrophyRoomButton, "Textures\\TrophyRoomButton", 3);
    list.AddOnDemand(mHighScoresButton, "Textures\\HighScoresButton", 3);
    list.AddOnDemand(mGameButton, "Textures\\GameButton", 3);
    list.Add(
        [this]
        {
            // The two buttons take different routes within one step: the secret one is only
            // precached, the casual one is loaded at once.
            mSecretButton.Precache("Textures\\bonus\\secretbutton", 3);
            mCasualButton.LoadHorizontal("Textures\\CasualButton", 3);
        });
    list.AddStrip(mExpertButton, "Textures\\ExpertButton", 3);
    list.AddStrip(mZaruzadadozeFont, "Textures\\zaruzadadoze_font", 5);
    list.AddSprite(mWonderGlare, "textures\\wonderglare");
    list.AddSprite(mDragFrom, "textures\\dragfrom");
    list.AddSprite(mDragTo, "textures\\dragto");
    list.AddSprite(mWince, "textures\\wince");
    list.Add(
        [this]
        {
            // Three loads for one move of the bar. A quit requested during the first is noticed
            // only after the third.
            mRainbowChaser.Load("Textures\\rainbowchaser");
            mRainbowBonus.Load("Textures\\rainbowbonus");
            mDifficulty.Load("Textures\\Difficulty");
        });
    list.AddStrip(mMatchThis, "Textures\\matchthis", 5);
    list.AddStrip(mRaruduMini, "Textures\\rarudumini", 3);
    list.AddSprite(mRaruduMiniSelect, "Textures\\rarudumini_select");
    list.AddSprite(mRaruduMiniCheck, "Textures\\rarudumini_check");
    list.AddStrip(mRaruduSmallStarLeft, "Textures\\rarudusmallstarleft", 3);
    list.AddStrip(mRaruduSmallStarRight, "Textures\\rarudusmallstarright", 3);
    list.AddSprite(mRaruduLevelUp, "Textures\\rarudulevelup");
    list.AddOnDemand(mMoppletCheeks, "Textures\\MoppletCheeks");
    list.AddOnDemand(mRosyCheeks, "Textures\\RosyCheeks");
    list.AddOnDemand(mBeauty, "Textures\\Beauty");
    // Again: the cache files exist by now, so these only name them.
    if (!safe)
    {
        list.AddOnDemand(mColorblindSymbols, "Textures\\ColorblindSymbols", 7);
        list.AddOnDemand(mColorblindSymbolsSmall, "Textures\\ColorblindSymbolsSmall", 7);
    }
    list.Add(
        [this]
        {
            // This is where safe mode lets go of the atlas. In hardware mode it went long before,
            // and the call changes nothing. Whatever is listed below loads without it in both
            // modes, so a picture meant for the safe mode atlas belongs above this entry.
            SwitchAtlasOff();
            mCandy.Precache("textures\\candy", "");
        });
    list.AddOnDemand(mMainMenuContext, "textures\\mainmenucontext", 4);
    list.AddOnDemand(mClassicMoppletMenu, "Textures\\classicmopplet_menu");
    list.AddOnDemand(mSpeedMoppletMenu, "Textures\\speedmopplet_menu");
    list.AddOnDemand(mZenMoppletMenu, "Textures\\zenmopplet_menu");
    list.AddOnDemand(mRaruduMenu, "Textures\\rarudu_menu");
    list.AddOnDemand(mSecretSwirl, "Textures\\bonus\\secretswirl");
    list.AddOnDemand(mGlimmerbits, "Textures\\Bonus\\Glimmerbits", 8);
    list.AddOnDemand(mSoundGotJewel, "Sounds\\Bonus\\GotJewel", 5);
    list.AddOnDemand(mSoundJewelLand, "Sounds\\Bonus\\JewelLand", 5);
    list.Add(
        [this]
        {
            // The bonus game plays these rarely but in bursts: they stay loaded longer.
            mSoundGotJewel.mKeepAlive = 300;
            mSoundJewelLand.mKeepAlive = 300;
            // Set before the Precache call below, while the two sounds above were given their
            // files by the two entries before this one.
            mZenPopRainbow.mKeepAlive = 300;
            mZenPopRainbow.Precache("textures\\zens\\pop-rainbow", 4);
            mZenCharms.Precache("Textures\\zens\\charms", 6);
            // The gold and rainbow charms name one alpha file between them, so all three pictures
            // must keep the same layout of 6 frames.
            mZenGoldCharms.Precache("Textures\\zens\\goldcharms", "textures\\zens\\charms_alpha", 6);
            mZenRainbowCharms.Precache("Textures\\zens\\rainbowcharms", "textures\\zens\\charms_alpha", 6);
            // Loaded inside this step, so the shuffle sound has no entry of its own in the list
            // below.
            mSoundShuffle.Load("Sounds\\Shuffle", 5);
        });
    // The first file has no number and the next is Pop2, so the index is one less than the number
    // in the name: mSoundPops[4] is Pop5. The two game over sounds follow the same pattern.
    list.AddSound(mSoundPops[0], "Sounds\\Pop", 5);
    list.AddSound(mSoundPops[1], "Sounds\\Pop2", 5);
    list.AddSound(mSoundPops[2], "Sounds\\Pop3", 5);
    list.AddSound(mSoundPops[3], "Sounds\\Pop4", 5);
    list.AddSound(mSoundPops[4], "Sounds\\Pop5", 5);
    list.AddSound(mSoundLockit, "Sounds\\Lockit", 5);
    list.AddSound(mSoundBigPop, "Sounds\\BigPop", 5);
    list.AddSound(mSoundBigBang, "Sounds\\BigBang", 5);
    list.AddSound(mSoundMoppletBump, "Sounds\\MoppletBump", 4);
    list.AddSound(mSoundSwitchClick, "sounds\\SwitchClick", 5);
    list.AddSound(mSoundScramble, "sounds\\scramble", 5);
    list.AddSound(mSoundLockClank, "sounds\\lockclank", 10);
    list.AddSound(mSoundGameOvers[0], "sounds\\gameover", 5);
    list.AddSound(mSoundGameOvers[1], "sounds\\gameover2", 5);
    list.AddSound(mSoundGameSelect, "sounds\\gameselect", 5);
    list.AddSound(mSoundHilite, "sounds\\hilite", 5);
    list.AddSound(mSoundHiliteLow, "sounds\\hilitelow", 5);
    list.AddSound(mSoundClick, "sounds\\click", 5);
    list.AddSound(mSoundTransition, "Sounds\\Transition", 5);
    list.AddSound(mSoundEyeChirp, "Sounds\\eyechirp", 5);
    list.AddSound(mSoundBottled, "sounds\\bottled", 10);
    list.AddSound(mSoundTing, "sounds\\ting", 5);
    list.AddSound(mSoundEyesEscape, "sounds\\eyesescape", 5);
    list.AddSound(mSoundPlugBottle, "sounds\\plugbottle", 5);
    list.AddSound(mSoundLevelUp, "sounds\\levelup", 5);
    list.AddSound(mSoundNoMoreMoves, "sounds\\NoMoreMoves", 5);
    list.AddSound(mSoundShakeBottle, "sounds\\shakebottle", 5);
    list.AddSound(mSoundLevelUpPop, "sounds\\leveluppop", 5);
    list.AddSound(mSoundReleaseMopplets, "sounds\\releasemopplets", 5);
    list.AddSound(mSoundBadMove, "sounds\\badmove", 5);
    list.AddSound(mSoundReady, "sounds\\ready", 5);
    list.AddSound(mSoundGo, "sounds\\go", 5);
    list.AddSound(mSoundMultiPop, "sounds\\MultiPop", 3);
    list.AddSound(mSoundManyMopplets, "sounds\\manymopplets", 3);
    list.AddSound(mSoundSpeedWarning, "sounds\\SpeedWarning", 5);
    list.AddSound(mSoundBreakLock, "sounds\\BreakLock", 5);
    list.AddSound(mSoundBigScore, "sounds\\BigScore", 5);
    list.AddSound(mSoundMoppled, "sounds\\Moppled", 5);
    list.AddSound(mSoundMoppledDoom, "sounds\\MoppledDoom", 1);
    list.AddSound(mSoundSelectPuzzle, "sounds\\SelectPuzzle", 2);
    // Here the first file is numbered too, so index 0 is bubble1; the shrieks below run likewise
    // from index 0 for popshriek1 to index 5 for popshriek6.
    list.AddSound(mSoundBubbles[0], "sounds\\bubble1", 5);
    list.AddSound(mSoundBubbles[1], "sounds\\bubble2", 5);
    list.AddSound(mSoundPopShrieks[0], "sounds\\speaks\\popshriek1", 3);
    list.AddSound(mSoundPopShrieks[1], "sounds\\speaks\\popshriek2", 3);
    list.AddSound(mSoundPopShrieks[2], "sounds\\speaks\\popshriek3", 3);
    list.AddSound(mSoundPopShrieks[3], "sounds\\speaks\\popshriek4", 3);
    list.AddSound(mSoundPopShrieks[4], "sounds\\speaks\\popshriek5", 3);
    list.AddSound(mSoundPopShrieks[5], "sounds\\speaks\\popshriek6", 3);
    // Spoken sounds such as this one are on-demand and only receive their file name and copy count
    // through SetFile, unlike the shrieks above, which are loaded in their steps.
    list.AddOnDemand(mSoundPokeBoredom, "sounds\\speaks\\poke_boredom", 3);
    list.AddOnDemand(mSoundHandsOff, "sounds\\speaks\\handsoff", 3);
    list.AddSound(mSoundFlash, "Sounds\\flash", 3);
    list.AddSound(mSoundCascadePop, "sounds\\cascadepop", 3);
    list.AddSound(mSoundGetTrophy, "sounds\\gettrophy", 5);
    list.AddSound(mSoundTrophyJoy, "sounds\\trophyjoy", 5);
    list.AddSound(mSoundEyeBonus, "sounds\\eyebonus", 10);
    list.AddSound(mSoundPopEyes, "Sounds\\popeyes", 10);
    list.AddSound(mSoundSqueezeOut, "Sounds\\squeezeout", 5);
    list.AddSound(mSoundZen, "Sounds\\Zen", 5);
    list.AddOnDemand(mSoundPokeMopplet, "sounds\\speaks\\pokemopplet", 5);
    list.AddOnDemand(mSoundCough, "sounds\\speaks\\cough", 5);
    list.AddOnDemand(mSoundOggleOggle, "sounds\\speaks\\oggleoggle", 5);
    list.AddOnDemand(mSoundSmallSneeze, "sounds\\speaks\\smallsneeze", 5);
    list.AddOnDemand(mSoundHugeSneeze, "sounds\\speaks\\hugesneeze", 5);
    list.AddSound(mSoundBonusLife, "sounds\\bonuslife", 5);
    list.AddSound(mSoundBonusTing, "sounds\\bonusting", 10);
    list.AddSound(mSoundGotRainbow, "sounds\\gotrainbow", 5);
    list.AddOnDemand(mSoundDizzy, "sounds\\speaks\\dizzy", 5);
    list.AddOnDemand(mSoundHurk, "sounds\\speaks\\hurk", 5);
    list.AddOnDemand(mSoundSweetRelief, "sounds\\speaks\\sweetrelief", 5);

    for (const auto& step : list.mSteps)
    {
        // Steps run one after another on the calling thread, each finishing before the next
        // begins. That is what lets a later entry use an image, a font or an atlas state left by
        // an earlier one.
        step();
        // Raised only after the step has returned, so the count never includes a resource still
        // being loaded.
        ++mLoadDone;
        // Looked at after each step and never during one, so the wait before a quit takes effect
        // is at most the rest of the running step.
        if (mQuit)
        {
            // A quit can fall between the step that sets the atlas and the one that removes it,
            // for example right after the bottle is loaded, so it is taken down here as well.
            // After a quit among the fonts it was never set, and the call does nothing. Returning
            // leaves the remaining resources unloaded and skips the line after the loop.
            SwitchAtlasOff();
            return;
        }
    }
    // Reached only when the whole list has run without a quit, so the chirp has been loaded by its
    // own step. The loop is handed the address of the member, not a copy, so that sound must stay
    // alive for as long as the loop may use it.
    mEyeChirpLoop.SetSound(&mSoundEyeChirp);
}
