// The modal question with Yes (1) and No (0).
#pragma once

#include "engine/gui/Button.h"
#include "game/dialogs/MessageDialog.h"

class SpriteStrip;

class YesNoDialog : public MessageDialog
{
public:
    YesNoDialog(GameApp* app, bool dimBackground);

    void Notify(Object* sender) override;
    void Draw() override;

    Button mYesButton;
    Button mNoButton;
    // Both strips belong to the application, so the dialog frees neither and must not be drawn
    // after the application is gone.
    SpriteStrip* mYesFrames;
    SpriteStrip* mNoFrames;
};
