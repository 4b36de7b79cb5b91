// The name entry for a score that enters the mode's table: the panel spins in, then a name box (starting
// with the profile's name) and an OK button. OK or Enter inserts the score under the name; an empty name
// closes the dialog without entering it. Afterwards it fades out and kills itself.
#pragma once

#include "engine/audio/Sound.h"
#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/EditBox.h"
#include "engine/gui/Gadget.h"

class GameApp;

class HighScoreDialog : public Gadget
{
public:
    explicit HighScoreDialog(GameApp* app);
    ~HighScoreDialog() override;

    // Adds the dialog on top and runs it until a name has been given; 1.
    int RunModal();
    String GetName() const;

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp = nullptr;
    float mFade = 1.0f;
    bool mClosing = false;
    Button mOKButton;
    String mText;
    EditBox mNameBox;
    float mIntroScale = 0.0f;
    float mIntroAngle = 0.0f;
    bool mIntro = true;
    Sound mSound;
};
