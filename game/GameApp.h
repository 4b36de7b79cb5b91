// The game's application object: names the program, applies the distributor properties before the
// engine starts, owns every picture, font and sound that more than one screen uses (loaded by the loader
// thread, GameAppLoad.cpp), the music players, the high-score tables and the profiles, and holds the
// game-wide state the screens, the board, the pieces and the effects read. Screens are switched through
// the Goto starters (a star transition, Transition.h) and built by the Open builders.
#pragma once

#include "engine/App.h"
#include "engine/audio/Music.h"
#include "engine/audio/OnDemandSound.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundLoop.h"
#include "engine/files/HighScoreTable.h"
#include "engine/files/ProfileManager.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/OnDemandSprite.h"
#include "engine/graphics/OnDemandSpriteStrip.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/graphics/TextureSplatter.h"
#include "game/Transition.h"

class Dance;
class Random;
class GameInterface;
class GameOver;
class HighScores;
class HowToPlay;
class MainMenu;
class ProfilesDialog;
class TitleScreen;
class TrophyRoom;

// Where the methods are defined:
//   game/GameApp.cpp            construction and destruction, start-up, shutdown, focus, the frame hooks,
//                               the update-check question, the secret game's unlocking, the score factor;
//   game/GameAppLoad.cpp        the loader thread's resources and the atlas;
//   game/GameAppTransition.cpp  the Goto starters and the update of the running transition;
//   game/GameAppScreens.cpp     the Open builders, the closers, and the game screen's part of shutting
//                               down and of losing the focus.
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
    // After loading: offers the update check when the engine says one is due.
    void AskForUpdateCheck();
    // Unlocks the secret bonus game for good (written to the settings at once).
    void UnlockGlimmerjig();

    // Starters: each begins a star transition that builds its screen once the star has closed. A starter
    // replaces a transition still running; nothing is built for the replaced one.
    void GotoClassicGame();
    void GotoZenGame();
    void GotoSpeedGame();
    void GotoRaruduGame();
    void GotoMainMenu();
    void GotoHighScores();
    void GotoTrophyRoom();
    void GotoTrophyRoomFromGame();
    void GotoGameFromTrophyRoom();
    void GotoDance();
    void Goto(ScreenId target);

    // Builders, called while the screen is covered (and OpenMainMenu by the title screen directly).
    void OpenClassicGame();
    void OpenZenGame();
    void OpenSpeedGame();
    void OpenRaruduGame();
    void OpenMainMenu();
    void OpenHighScores();
    void OpenTrophyRoom();
    void OpenTrophyRoomOverGame();
    void ReturnToGame();
    void OpenDance();
    // The builder of the id; nothing for 9 or an id outside the table.
    void OpenScreen(ScreenId target);
    // Kills every open screen (the profiles dialog and the transition stay) and clears their pointers.
    void CloseAllScreens();
    // Kills the game screen, held under the Trophy Room or not, and clears its pointer.
    void CloseGameScreen();

    // The tilt in degrees of a frame drawn with this much screen shake left (0 for 3 or less).
    static float ShakeAngle(float shake, Random& random);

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
    Music mMusic;
    // A copy of the first player; screens cross-fade between the two.
    Music mMusic2;

    // The open screens. The gadget manager owns them; each pointer is cleared when its screen is closed.
    TitleScreen* mTitleScreen = nullptr;
    GameInterface* mGameScreen = nullptr;
    HighScores* mHighScoresScreen = nullptr;
    MainMenu* mMainMenu = nullptr;
    GameOver* mGameOverScreen = nullptr;
    // Set by the main menu, cleared by the dialog's destructor.
    ProfilesDialog* mProfilesDialog = nullptr;
    TrophyRoom* mTrophyRoom = nullptr;
    // The tutorial the title screen leaves open over the first game.
    HowToPlay* mTutorial = nullptr;
    // At most one; owned here, not by the gadget manager.
    Transition* mTransition = nullptr;
    HighScoreTable mPuzzleHighScores;
    HighScoreTable mSpeedHighScores;
    // The table of the running game, or null.
    HighScoreTable* mCurrentHighScores = nullptr;
    bool mContinueSavedGame = false;
    bool mExpert = false;
    bool mClassicMode = false;
    bool mSpeedMode = false;
    bool mZenMode = false;
    bool mRaruduMode = false;
    bool mGlimmerjigMode = false;
    ProfileManager mProfiles;
    bool mShowTips = true;
    bool mColorBlind = false;
    // The current profile's "INFO.CFG".
    Registry mProfileInfo;
    // Updates of screen shake left; lowered by one an update.
    float mScreenShake = 0.0f;
    // The Zen level-up's last launch path for the whole run, so two levels never take the same one.
    int32_t mLastZenLaunch = -1;
    String mSaveVersion = String("1.24");
    bool mGlimmerjigUnlocked = false;
    // Set by the Trophy Room when it unlocks the secret game, cleared by the menu once it showed it.
    bool mGlimmerjigJustUnlocked = false;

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
    Dance* mDanceScreen = nullptr;
    bool mRandomGlasses = true;

    // The application's name: its title, and the name its copies know each other by.
    static constexpr const char* kName = "Mopplet Prime";

    // Announced to the loading bar. Hardware mode counts 229 steps, safe mode 225.
    static constexpr int kLoadSteps = 228;

    // The settings file the game's options live in, beside the engine's keys.
    static constexpr const char* kConfigFile = kSettingsFile;
    static constexpr const char* kPuzzleHighScoresFile = "Profiles\\HSMoppletPuzzle.cfg";
    static constexpr const char* kSpeedHighScoresFile = "Profiles\\HSSpeedMopplet.cfg";

    // ---- Game screen (GameInterface): its part of shutting down and of losing the focus.
    void SaveGameAtShutdown();
    void PauseGameOnFocusLoss(bool active);

private:
    void SwitchAtlasOff();
    // Updates the running transition and deletes it once it is done or was replaced.
    void UpdateTransition();
    // The destructor's first step: every screen killed, so the manager's purge deletes them in time.
    void CloseScreensForExit();
};
