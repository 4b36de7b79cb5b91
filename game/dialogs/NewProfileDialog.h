// The full-screen question for a new profile's name. Added over the profiles dialog or over a screen
// without a modal run, or run modally by the title screen; it kills itself after its fade-out. With no
// profile at all it cannot be cancelled. A profile made is saved to the settings file at once.
#pragma once

#include "engine/gui/Button.h"
#include "engine/gui/EditBox.h"
#include "engine/gui/Gadget.h"

class GameApp;
class ProfileManager;

class NewProfileDialog : public Gadget
{
public:
    static constexpr int kMaxNameWidth = 195;

    explicit NewProfileDialog(GameApp* app);

    // Joins the application's gadgets and runs until the dialog has faded out: 0.
    virtual int RunModal();

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    // The characters a name may not hold, refused while typing.
    static const char kRefusedChars[];

    GameApp* mApp;
    ProfileManager& mProfiles;
    float mFade = 1.0f;
    float mBackdrop = 0.0f;
    bool mClosing = false;
    Button mOKButton;
    Button mCancelButton;
    EditBox mNameBox;

private:
    void TakeName();
    // The message keeps the box from taking keys meanwhile; the name stays for editing.
    void ShowOops(const char* text);
};
