// The modal message with one OK button (1) over the whole screen: an optional picture above a text, the
// shared panel, and a veil behind it unless the caller darkens the screen itself. After its run it fades
// out and kills itself; the caller never deletes it.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;
class Sprite;

class OKDialog : public Gadget
{
public:
    OKDialog(GameApp* app, bool dimBackground);

    // Wraps the text to the panel's width in the dialog font.
    void SetText(const String& text);
    // Shows the dialog on top of everything and waits for OK: 1.
    int RunModal();

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp;
    bool mDimBackground;
    float mFade = 1.0f;
    float mBackdrop = 0.0f;
    bool mClosing = false;
    Button mOKButton;
    // Not owned.
    Sprite* mPicture = nullptr;
    String mText;
};
