// What the game's message dialogs share: the veil's rise, the fade-out step, the veil, the panel and
// the button frames they draw themselves.
#pragma once

class Button;
class Gadget;
class GameApp;
class SpriteStrip;

class DialogLook
{
public:
    static constexpr float kBackdropStep = 0.05f;
    static constexpr float kBackdropFull = 0.76f;
    static constexpr float kFadeStep = 0.05f;
    static constexpr float kSlideStart = 600.0f;

    // The veil rises towards full darkening.
    static void RaiseBackdrop(float& backdrop);
    // True once the fade has run out.
    static bool StepFade(float& fade);
    // The slide shrinks by a fifth and snaps to 0 below a pixel.
    static void StepSlide(float& slide);

    // The dark blue veil over the whole screen.
    static void DrawBackdrop(float alpha);
    // The shared panel with its top edge at y 30 (+ dy).
    static void DrawBox(GameApp* app, float dy);
    // The same panel at 1.25 times its size, for the options and the credits.
    static void DrawLargeBox(GameApp* app);

    // 2 pressed under the mouse, 1 under the mouse, else 0; with pressedWins a press shows 2 anywhere.
    static int FrameFor(const Button& button, bool pressedWins);
    // The frame for the button with its top-left corner at (x, y), or centred there.
    static void DrawFrame(SpriteStrip& strip, const Button& button, bool pressedWins, float x, float y);
    static void DrawFrameCentered(SpriteStrip& strip, const Button& button, bool pressedWins, float x,
                                  float y);
    // A dialog button: a circle of the given radius in its rectangle, the dialog's child, the click sound.
    static void SetupButton(Button& button, Gadget* owner, GameApp* app, int x, int y, int size);
};
