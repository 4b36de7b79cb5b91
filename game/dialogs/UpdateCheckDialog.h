// The full-screen dialog that asks the update service for a newer version while a progress bar runs,
// then shows the answer, with a link to the download page when there is one. Added to the application's
// gadgets without a modal run; the request starts with the dialog and is cancelled with it.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"
#include "engine/gui/Hyperlink.h"
#include "engine/net/UpdateCheck.h"

class GameApp;

class UpdateCheckDialog : public Gadget
{
public:
    static constexpr float kVeilMax = 0.76f;
    static constexpr float kWrapWidth = 275.0f;

    explicit UpdateCheckDialog(GameApp* app);
    ~UpdateCheckDialog() override;

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    static String WaitingText();

    GameApp* mApp = nullptr;
    // The caller that already dimmed the screen starts it at kVeilMax.
    float mVeil = 0.0f;
    Button mCloseButton;
    Hyperlink mDownloadLink;
    String mMessage;
    float mArrowOffset = 0.0f;
    UpdateCheck mChecker;
    bool mWaiting = true;
    // The link is placed only for an answer that names a page it can open.
    bool mShowLink = false;

private:
    void TakeAnswer();
};
