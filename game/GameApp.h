// The game's application object: names the program, applies the distributor properties before the
// engine starts, owns every picture, font and sound that more than one screen uses (loaded by the loader
// thread, GameAppLoad.cpp) and holds the game-wide state the board, the pieces and the effects read.
#pragma once

#include "engine/App.h"
#include "engine/OnDemandSound.h"
#include "engine/Sound.h"
#include "engine/SoundLoop.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/OnDemandSprite.h"
#include "engine/graphics/OnDemandSpriteStrip.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/graphics/TextureSplatter.h"

class Gadget;
class GameInterface;

class GameApp : public App
{
public:
    GameApp();
    ~GameApp() override;

    void PostUpdate() override;
    void BeginFrame() override;
    void EndFrame() override;
    void DrawBackground() override;
    void DrawOverlay() override;
    void Init(InstanceHandle instance) override;
    void Shutdown() override;
    void SetActive(bool active) override;
    void LoadResources() override;
    void LoadingFinished() override;
    String GetExtendedInfo() override;

    // Points are doubled in an expert game.
    float ApplyScoreFactor(float points) const;

    // Shared resources, loaded on the loader thread in this order (the title fonts by Init).
    Font mBauhaus9316;
    Font mBauhaus9310;
    Font mBauhaus9348;
    Font mBauhaus9336;
    Font mHarlowSolidItalic28Bold;
    Font mTexasLed28;
    Font mBauhaus9312;

    Sprite mBorder;
    Sprite mDragRainbow;
    Sprite mBottle;
    Sprite mMarquee;
    Sprite mBottleFill;
    Sprite mRainbowSplode;
    SpriteStrip mScoreUp;
    SpriteStrip mMoppletHugeBase;
    SpriteStrip mMoppletHugeHilite;
    SpriteStrip mMoppletSplode;
    SpriteStrip mMainMenuButton;
    Sprite mSpeedBarOverlay;
    Sprite mLevelStar;
    Sprite mSpeedBar;
    Sprite mLock;
    Sprite mShockwave;
    SpriteStrip mMoppletBase;
    SpriteStrip mMoppletHilite;
    Sprite mScrambles;
    Sprite mFizzyStar;
    Sprite mFuzz;
    Image mEyes;
    OnDemandSprite mAngryEyes;
    OnDemandSprite mSleepyEyes;
    OnDemandSprite mSleepyZ;
    Image mPupils;
    // Cut from mEyes and mPupils.
    SpriteStrip mEyeFrames;
    SpriteStrip mPupilFrames;
    Sprite mSpeedWarning;
    Sprite mScrambleStar;
    Sprite mStar;
    Image mLevelFontColor;
    Image mLevelFontOutline;
    SpriteStrip mHintButton;
    Sprite mLockGlint;
    OnDemandSpriteStrip mColorblindSymbols;
    OnDemandSpriteStrip mColorblindSymbolsSmall;
    Sprite mBurst;
    Sprite mRaruduMarquee;
    Sprite mRaruduGadget;
    Sprite mDialogBox;
    // Safe mode only: the dialog box at 1.25 times its size, so it reaches the 640 x 480 device unscaled.
    Sprite mDialogBoxLarge;
    Image mLevelupDoorsImage;
    Sprite mLevelupDoors[2];
    Sprite mLevelupBonus;
    Sprite mRainbow;
    Sprite mMessageDot;
    Sprite mRetroCircle;
    OnDemandSprite mNakedMopplet;
    Sprite mGo;
    Sprite mZaruzadadozeDot;
    Sprite mZaruzadadozeButtonBg;
    OnDemandSpriteStrip mZaruzadadozeButton;
    SpriteStrip mZaruzadadozeArrow;
    Sprite mMatched;
    Sprite mCombo;
    Sprite mChaboom;
    SpriteStrip mGameModeTitle;
    Sprite mHintButtonHalo;
    Sprite mHintCircle;
    Sprite mHintCircleBig;
    SpriteStrip mHintArrow;
    Sprite mGameOver;
    Sprite mGameOverCircle;
    Sprite mHighScore;
    // Filled by the game screen with its backdrops.
    Sprite mBackdrops[9];
    Image mMainMenuBackground;
    Sprite mRaruduSolvedSmall;
    Sprite mHighScoreHeader;
    Sprite mTransitionStars[2];
    Sprite mLevelupLight;
    Sprite mLevelupDisplay;
    Sprite mCork;
    Sprite mReleaseRainbow;
    Sprite mSpiral;
    Sprite mReady;
    Sprite mContinueDialog;
    Sprite mGameSaved;
    SpriteStrip mYesButton;
    SpriteStrip mNoButton;
    SpriteStrip mOKButton;
    Sprite mSodaPop;
    Sprite mChangeProfile;
    Sprite mProfilesTitle;
    Sprite mProfileBox;
    SpriteStrip mProfilesAccept;
    SpriteStrip mProfilesDelete;
    SpriteStrip mProfilesCancel;
    SpriteStrip mProfilesNew;
    Sprite mNewProfile;
    Sprite mAreYouSure;
    Sprite mOops;
    SpriteStrip mScrollDown;
    SpriteStrip mScrollUp;
    SpriteStrip mNewGameButton;
    SpriteStrip mContinueGameButton;
    Sprite mGameOptions;
    Sprite mGameCredits;
    Sprite mOptionSliderbar;
    SpriteStrip mOptionCheckbox;
    Sprite mOptionDisplayBox;
    SpriteStrip mRainbowMopplet;
    SpriteStrip mOptionsUpdate;
    SpriteStrip mOptionsHelp;
    SpriteStrip mOptionsDone;
    SpriteStrip mOptionsCredits;
    Sprite mSliderThumb;
    Sprite mUpdate;
    Sprite mUpdateArrow;
    Sprite mMenu;
    Sprite mRaruduGlints[2];
    SpriteStrip mClickHereToPlayAgain;
    SpriteStrip mClickHereNextPuzzle;
    Sprite mRaruduBigStar;
    SpriteStrip mGMReturnToGame;
    SpriteStrip mGMOptions;
    SpriteStrip mGMMainMenu;
    SpriteStrip mGMPlayAgain;
    SpriteStrip mMiniMopplets;
    SpriteStrip mMiniEyes;
    OnDemandSpriteStrip mQuitButton;
    OnDemandSpriteStrip mOptionsButton;
    OnDemandSpriteStrip mTrophyRoomButton;
    OnDemandSpriteStrip mHighScoresButton;
    OnDemandSpriteStrip mGameButton;
    SpriteStrip mCasualButton;
    SpriteStrip mExpertButton;
    SpriteStrip mZaruzadadozeFont;
    Sprite mWonderGlare;
    Sprite mDragFrom;
    Sprite mDragTo;
    Sprite mWince;
    Sprite mRainbowChaser;
    Sprite mRainbowBonus;
    Sprite mDifficulty;
    SpriteStrip mMatchThis;
    SpriteStrip mRaruduMini;
    Sprite mRaruduMiniSelect;
    Sprite mRaruduMiniCheck;
    SpriteStrip mRaruduSmallStarLeft;
    SpriteStrip mRaruduSmallStarRight;
    Sprite mRaruduLevelUp;
    OnDemandSprite mMoppletCheeks;
    OnDemandSprite mRosyCheeks;
    OnDemandSprite mBeauty;
    OnDemandSprite mCandy;
    OnDemandSpriteStrip mMainMenuContext;
    OnDemandSprite mClassicMoppletMenu;
    OnDemandSprite mSpeedMoppletMenu;
    OnDemandSprite mZenMoppletMenu;
    OnDemandSprite mRaruduMenu;

    Sound mSoundShuffle;
    Sound mSoundPops[5];
    Sound mSoundLockit;
    Sound mSoundBigPop;
    Sound mSoundBigBang;
    Sound mSoundMoppletBump;
    Sound mSoundSwitchClick;
    Sound mSoundScramble;
    Sound mSoundLockClank;
    Sound mSoundGameOvers[2];
    Sound mSoundGameSelect;
    Sound mSoundHilite;
    Sound mSoundHiliteLow;
    Sound mSoundClick;
    Sound mSoundTransition;
    Sound mSoundEyeChirp;
    Sound mSoundBottled;
    Sound mSoundTing;
    Sound mSoundEyesEscape;
    Sound mSoundPlugBottle;
    Sound mSoundLevelUp;
    Sound mSoundNoMoreMoves;
    Sound mSoundShakeBottle;
    Sound mSoundLevelUpPop;
    Sound mSoundReleaseMopplets;
    Sound mSoundBadMove;
    Sound mSoundReady;
    Sound mSoundGo;
    Sound mSoundMultiPop;
    Sound mSoundManyMopplets;
    Sound mSoundSpeedWarning;
    Sound mSoundBreakLock;
    Sound mSoundBigScore;
    Sound mSoundMoppled;
    Sound mSoundMoppledDoom;
    Sound mSoundSelectPuzzle;
    Sound mSoundBubbles[2];
    Sound mSoundPopShrieks[6];
    OnDemandSound mSoundPokeBoredom;
    OnDemandSound mSoundHandsOff;
    Sound mSoundFlash;
    Sound mSoundCascadePop;
    Sound mSoundGetTrophy;
    Sound mSoundTrophyJoy;
    Sound mSoundEyeBonus;
    Sound mSoundPopEyes;
    Sound mSoundSqueezeOut;
    Sound mSoundZen;
    OnDemandSound mSoundPokeMopplet;
    OnDemandSound mSoundCough;
    OnDemandSound mSoundOggleOggle;
    OnDemandSound mSoundSmallSneeze;
    OnDemandSound mSoundHugeSneeze;
    Sound mSoundBonusLife;
    Sound mSoundBonusTing;
    Sound mSoundGotRainbow;
    OnDemandSound mSoundDizzy;
    OnDemandSound mSoundHurk;
    OnDemandSound mSoundSweetRelief;

    // One looping channel of mSoundEyeChirp, shared by the flying eyes.
    SoundLoop mEyeChirpLoop;

    GameInterface* mGameScreen = nullptr;
    Gadget* mGameOverScreen = nullptr;
    bool mExpert = false;
    bool mClassicMode = false;
    bool mSpeedMode = false;
    bool mZenMode = false;
    bool mRaruduMode = false;
    bool mGlimmerjigMode = false;
    bool mShowTips = true;
    bool mColorBlind = false;
    bool mRandomGlasses = true;
    // Updates of screen shake left; lowered by one an update.
    float mScreenShake = 0.0f;

    // Bonus and Zen resources.
    OnDemandSpriteStrip mSecretButton;
    OnDemandSprite mSecretSwirl;
    OnDemandSpriteStrip mGlimmerbits;
    OnDemandSound mSoundGotJewel;
    OnDemandSound mSoundJewelLand;
    OnDemandSpriteStrip mZenPopRainbow;
    OnDemandSpriteStrip mZenCharms;
    OnDemandSpriteStrip mZenGoldCharms;
    OnDemandSpriteStrip mZenRainbowCharms;

    // Current only while the loader fills it; the pictures in its pages keep using it afterwards.
    TextureSplatter mAtlas;

    // Announced to the loading bar. Hardware mode counts 229 steps, safe mode 225.
    static constexpr int kLoadSteps = 228;

    // HowToPlay: the tutorial the title screen leaves open over the first game; the screen switch closes it.
    class HowToPlay* mTutorial = nullptr;

private:
    void SwitchAtlasOff();
};
