/*
 * Darkens the screen, waits for the checker and then turns into the answer. Every update deepens
 * the veil, moves the arrows and polls the checker's busy flag; the first update that finds it
 * idle takes the answer, which replaces the message and may add the link. Drawing picks the bar or
 * the answer's look from the same flag, and presses on the button or the link come back through
 * Notify, where the dialog kills itself.
 */
#include "game/dialogs/UpdateCheckDialog.h"

#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "game/GameApp.h"

namespace
{

const char kSiteName[] = "Quillfernware.com";
const char kNewVersionText[] = "A new version of Mopplet is available!";
const char kNoNewVersionText[] = "No new versions of Mopplet are available at this time!";
const char kLinkText[] = "Click Here";
const char kLinkTail[] = "to download!";

} // namespace

UpdateCheckDialog::UpdateCheckDialog(GameApp* app) : mApp(app)
{
    mTypeName = "update check dialog";
    SetFullScreen();
    mCloseButton.SetRect(346, 405, 108, 41);
    mCloseButton.SetClickSound(&mApp->mSoundGameSelect);
    mCloseButton.SetOwner(this, true);
    mMessage = mApp->mBauhaus9316.WrapText(WaitingText(), kWrapWidth);
}

UpdateCheckDialog::~UpdateCheckDialog() = default;

String UpdateCheckDialog::WaitingText()
{
    String text("Contacting ");
    text += kSiteName;
    text += " to look for product version updates...";
    return text;
}

void UpdateCheckDialog::Update()
{
    // From 0 the veil is full on the 16th update: fifteen steps give 0.75, and the next would pass
    // 0.76 and is cut to it. A dialog started at kVeilMax stays there.
    mVeil = mVeil + 0.05f < kVeilMax ? mVeil + 0.05f : kVeilMax;
    mArrowOffset += 1.0f;
    // 80 is also the spacing of the arrows in Draw, so on the jump back each arrow takes the place
    // its neighbour started from and the row seems to run on.
    if (mArrowOffset >= 80.0f)
        mArrowOffset = 0.0f;
    // The checker stays idle after its answer, so without mWaiting the sound and the new text
    // would come again on every update.
    if (mWaiting && !mChecker.mBusy)
        TakeAnswer();
}

void UpdateCheckDialog::TakeAnswer()
{
    mWaiting = false;
    mApp->mSoundTing.Play(1.0f);
    // Wider for the Done picture that replaces Cancel once the checker is idle; the middle stays
    // at about x = 400.
    mCloseButton.SetRect(294, 405, 213, 41);
    // Records the time of this check when checks are allowed; whether one is due does not matter here.
    mApp->IsUpdateCheckDue(true);
    if (!mChecker.mUpdateAvailable)
    {
        mMessage = mApp->mBauhaus9316.WrapText(kNoNewVersionText, kWrapWidth);
        return;
    }
    mMessage = mApp->mBauhaus9316.WrapText(kNewVersionText, kWrapWidth);
    // A link to nowhere would only end the game; the checker keeps a page only when it can be opened and
    // comes from where the update server vouches for it.
    if (mChecker.GetURL().Length() == 0)
        return;
    // Draw writes kLinkTail on the same line from x = 380, so the link and the tail read as one
    // sentence; moving one means moving the other.
    mDownloadLink.Setup(kLinkText, this, &mApp->mBauhaus9316, Point(326.0f, 295.0f), true);
    mDownloadLink.mUnderlineThickness = 2;
    mDownloadLink.mUnderlineOffset = -1;
    mDownloadLink.SetColors(Color(0.75f, 1.0f, 0.75f, 1.0f), Color(1.0f, 1.0f, 0.0f, 1.0f));
    AddChild(&mDownloadLink);
    mShowLink = true;
}

void UpdateCheckDialog::Draw()
{
    gGraphics.SetColor(0.0f, 0.0f, 0.25f, mVeil);
    gGraphics.FillRect(0.0f, 0.0f, static_cast<float>(gGraphics.mLogicalWidth),
                       static_cast<float>(gGraphics.mLogicalHeight));
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);

    Sprite& panel = mApp->mDialogBox;
    panel.DrawCentered(400.0f, static_cast<float>(panel.mHeight / 2 + 30));
    mApp->mUpdate.DrawCentered(400.0f, 200.0f);
    Font& font = mApp->mBauhaus9316;
    font.DrawCentered(mMessage, 400.0f, 240.0f);

    // Read once, so that the bar and the button's picture agree within a frame.
    const bool busy = mChecker.mBusy;
    if (busy)
    {
        gGraphics.SetColor(0.0f, 0.0f, 1.0f, 1.0f);
        gGraphics.FillRect(298.0f, 340.0f, 204.0f, 30.0f);
        gGraphics.PushClipRect();
        // Leaves a blue border of 2 around the bar and cuts off the taller yellow fill and the
        // arrows that run past its ends.
        gGraphics.SetClipRect(300.0f, 342.0f, 200.0f, 26.0f);
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
        gGraphics.FillRect(300.0f, 330.0f, 200.0f, 50.0f);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        for (int k = 160; k <= 560; k += 80)
            mApp->mUpdateArrow.Draw(mArrowOffset + static_cast<float>(k), 342.0f);
        gGraphics.PopClipRect();
    }
    else if (mShowLink)
    {
        font.Draw(kLinkTail, 380.0f, 295.0f);
    }

    SpriteStrip& strip = busy ? mApp->mProfilesCancel : mApp->mOptionsDone;
    const int frame = mCloseButton.mMouseOver || mCloseButton.mDown ? 1 : 0;
    Sprite* sprite = frame < strip.mFrameCount ? strip.GetFrame(frame) : nullptr;
    if (sprite != nullptr)
    {
        const Rect& r = mCloseButton.mRect;
        sprite->DrawCentered(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void UpdateCheckDialog::Notify(Object* sender)
{
    if (sender == &mCloseButton)
    {
        // Deleting the dialog cancels a request still running.
        Kill();
        return;
    }
    if (sender == &mDownloadLink)
    {
        const bool opened = mApp->OpenURL(mChecker.GetURL());
        Kill();
        // Quitting makes room for the installer; without a browser to show the page the game stays.
        if (opened)
            mApp->Shutdown();
    }
}
