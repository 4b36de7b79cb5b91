/*
 * Steps the veil, fade and slide values that the message dialogs keep in their own fields, and
 * draws the panel and button frames they share. The functions hold no state: a dialog passes its
 * floats in from Update, one call per update, and hands the results to the drawing functions in
 * Draw. Panel and frames appear in whatever colour is current, so the caller sets its alpha first;
 * the veil sets its own.
 */
#include "game/dialogs/DialogLook.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/Button.h"
#include "game/GameApp.h"

void DialogLook::RaiseBackdrop(float& backdrop)
{
    // From 0, fifteen steps reach 0.75 and the sixteenth is cut to 0.76.
    backdrop += kBackdropStep;
    if (backdrop > kBackdropFull)
        backdrop = kBackdropFull;
}

bool DialogLook::StepFade(float& fade)
{
    fade -= kFadeStep;
    return fade <= 0.0f;
}

void DialogLook::StepSlide(float& slide)
{
    // Shrinking by a factor alone would leave a long tail of tiny offsets, hence the snap to 0.
    // From 600 it comes after 29 updates.
    slide *= 0.8f;
    if (slide < 1.0f)
        slide = 0.0f;
}

bool DialogLook::StepPanel(float& slide, float& veil, float& alpha, bool closing)
{
    StepSlide(slide);
    RaiseBackdrop(veil);
    // The && skips StepFade until closing is set, so the dialog keeps its full alpha while slide
    // and veil move.
    return closing && StepFade(alpha);
}

void DialogLook::DrawBackdrop(float alpha)
{
    gGraphics.SetColor(0.0f, 0.0f, 0.25f, alpha);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
}

void DialogLook::DrawBox(GameApp* app, float dy)
{
    Sprite& box = app->mDialogBox;
    const int half = box.mHeight / 2;
    box.DrawCentered(400.0f, static_cast<float>(half + 30) + dy);
}

void DialogLook::DrawLargeBox(GameApp* app)
{
    const float y = static_cast<float>(app->mDialogBox.mHeight / 2 + 30);
    if (gGraphics.mSafeMode)
        app->mDialogBoxLarge.DrawCentered(400.0f, y);
    else
        app->mDialogBox.DrawRotated(400.0f, y, 0.0f, 1.25f);
}

int DialogLook::FrameFor(const Button& button, bool pressedWins)
{
    if (pressedWins && button.mDown)
        return Button::kFrameDown;
    if (button.mMouseOver)
        return button.mDown ? Button::kFrameDown : Button::kFrameHover;
    return Button::kFrameNormal;
}

void DialogLook::DrawFrame(SpriteStrip& strip, const Button& button, bool pressedWins, float x, float y)
{
    // A strip that did not load has no frames; GetFrame answers null then.
    Sprite* frame = strip.GetFrame(FrameFor(button, pressedWins));
    if (frame != nullptr)
        frame->Draw(x, y);
}

void DialogLook::DrawFrameCentered(SpriteStrip& strip, const Button& button, bool pressedWins, float x,
                                   float y)
{
    Sprite* frame = strip.GetFrame(FrameFor(button, pressedWins));
    if (frame != nullptr)
        frame->DrawCentered(x, y);
}

void DialogLook::SetupButton(Button& button, Gadget* owner, GameApp* app, int x, int y, int size)
{
    button.SetRect(x, y, size, size);
    button.mHitShape = Gadget::kHitCircle;
    button.mHitRadius = static_cast<float>(size) * 0.5f;
    button.SetOwner(owner, true);
    button.SetClickSound(&app->mSoundGameSelect);
}
