// What the OK message and the Yes/No question share, over the whole screen: an optional picture above a
// text on the shared panel, a veil behind it unless the caller darkens the screen itself, and the modal
// run. After its run it fades out and kills itself; the caller never deletes it. The dialog draws its
// own buttons over the panel.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Gadget.h"

class GameApp;
class Sprite;

class MessageDialog : public Gadget
{
public:
    // Wraps the text to the panel's width in the dialog font.
    void SetText(const String& text);
    // Shows the dialog on top of everything and waits for the answer of a button.
    int RunModal();

    void Update() override;
    // The veil, the panel, the picture and the text.
    void Draw() override;

    GameApp* mApp;
    bool mDimBackground;
    float mFade = 1.0f;
    float mBackdrop = 0.0f;
    bool mClosing = false;
    // Not owned.
    Sprite* mPicture = nullptr;
    String mText;
    // Pixels the picture sits below its place above the text (above it when negative).
    int mPictureOffset = 0;

protected:
    MessageDialog(GameApp* app, bool dimBackground, const char* typeName);
};
