// The hub screen between games: four mode buttons (and the secret mode's once unlocked), the high
// scores, the Trophy Room, the options and quitting, and a welcome sign with the player's name that
// leads to the profiles. The panel in the middle describes the mode under the mouse.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/String.h"
#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class Font;
class GameApp;

class MainMenu : public Gadget
{
public:
    // What the description panel shows besides the four modes.
    static constexpr int kPanelWelcome = 100;
    static constexpr int kPanelNone = -1;
    static constexpr int kModes = 4;
    // The advance sum at which a shown name is cut.
    static constexpr int kNameWidth = 225;

    explicit MainMenu(GameApp* app);
    ~MainMenu() override;

    void Update() override;
    void Draw() override;
    void DrawOverlay() override;
    void Notify(Object* sender) override;

    // Whether the saved game at path may be offered; a file whose header is not ours is deleted.
    bool HasValidSavedGame(const String& path);
    void UpdateWelcomeText();
    // The name as the sign shows it: cut before the character whose advance reaches kNameWidth, with "~".
    static String ShownName(const Font& font, const String& name);
    void UpdateHoverIndex();

    GameApp* mApp;
    Button mQuitButton;
    Button mOptionsButton;
    Button mTrophyRoomButton;
    Button mHighScoresButton;
    Button mClassicButton;
    Button mSpeedButton;
    Button mZenButton;
    Button mRaruduButton;
    // The invisible hot area over the welcome sign.
    Button mProfileButton;
    Sprite mBackground;
    Sprite mWelcomeSign;
    float mPanelAlpha = 0.0f;
    // -1 when no fade-out runs.
    float mPanelFadeOutTo = -1.0f;
    float mPanelFadeInTo = 1.0f;
    Gadget* mLastHover = nullptr;
    int mPanelItem = kPanelWelcome;
    int mPreviousPanelItem = kPanelNone;
    int mIdleUpdates = 0;
    // Classic, Speed, Zen, Vaze Rarudu.
    float mGlowAngles[kModes] = {};
    float mGlowSpeeds[kModes] = {};
    Button mGlimmerjigButton;
    float mSwirlAngle = 0.0f;
    // The lights of the secret button's reveal.
    ObjectManager mEffects;
    Sprite mNameSprite;
};
