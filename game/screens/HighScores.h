// The two tables of five best scores, Classic and Speed, under circling stars, with rows whose colours
// ripple slowly; a button leads back to the main menu.
#pragma once

#include "engine/graphics/Sprite.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;

class HighScores : public Gadget
{
public:
    static constexpr int kRows = 5;
    // The widest part of a stored name that is shown.
    static constexpr int kNameWidth = 195;

    // The longest start of the name that fits kNameWidth pixels in the row font.
    static String FittingName(GameApp* app, const String& name);

    explicit HighScores(GameApp* app);
    ~HighScores() override;

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    Button mMainMenuButton;
    float mSpin = 0.0f;
    float mRowColor[3] = {};
    float mColorStep[3] = {0.03f, 0.04f, 0.05f};
    float mColorDir[3] = {1.0f, 1.0f, 1.0f};
    Sprite mTitles[2];
    Sprite mNamePictures[2 * kRows];
    Sprite mScorePictures[2 * kRows];
    Sprite mBottom;
    Sprite mTop;

private:
    void DrawTitle(int table, float y, const float color[3]);
    // The working colour ripples down the rows.
    void DrawRows(int table, float firstRowY, float color[3], float dir[3]);
};
