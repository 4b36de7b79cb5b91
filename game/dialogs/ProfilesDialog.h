// The full-screen list of player profiles, four rows at a time, where the player chooses, creates or
// deletes one. Run modally; after its run it is killed, and its deletion saves the profiles and, when
// none is current, puts up a new-profile dialog, so the game is never left without a profile for long.
// A profile chosen or deleted is saved at once as well, so a crash or a kill afterwards loses none of it.
#pragma once

#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

class GameApp;
class ProfileManager;

class ProfilesDialog : public Gadget
{
public:
    static constexpr int kRows = 4;

    // Becomes the application's open profiles dialog until it is deleted.
    explicit ProfilesDialog(GameApp* app);
    ~ProfilesDialog() override;

    // Joins the application's gadgets, runs until the dialog ends its run, then kills it.
    int RunModal();
    // Rows that show a profile take presses; the others are disabled.
    void RefreshRows();
    // Keeps the selection among the visible rows and the rows within the list.
    void ClampScroll();

    void Notify(Object* sender) override;
    void Update() override;
    void Draw() override;

    GameApp* mApp;
    ProfileManager& mProfiles;
    float mFade = 1.0f;
    float mBackdrop = 0.0f;
    bool mClosing = false;
    Button mNewButton;
    Button mDeleteButton;
    Button mAcceptButton;
    Button mCancelButton;
    Button mRowButtons[kRows];
    Button mScrollUpButton;
    Button mScrollDownButton;
    // Index of the profile in the first row.
    int mTopRow = 0;
    // -1 for none.
    int mSelected = -1;
    bool mCancelled = false;

private:
    // The selection names a profile that exists.
    bool HasSelection() const;
    void ShowOops(const char* text);
};
