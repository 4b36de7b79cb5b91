// The modal message with one OK button (1).
#pragma once

#include "engine/gui/Button.h"
#include "game/dialogs/MessageDialog.h"

class OKDialog : public MessageDialog
{
public:
    OKDialog(GameApp* app, bool dimBackground);

    void Notify(Object* sender) override;
    void Draw() override;

    Button mOKButton;
};
