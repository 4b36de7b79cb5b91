// What the crash report window shows: the intro text, the crash-text, status and description boxes, the
// two buttons and the coloured panel behind the boxes, drawn into a CPU picture of the client area with
// a small font of its own (the engine's fonts may be what failed). Input arrives as window messages.
#pragma once

#include "engine/base/String.h"
#include "engine/crash/CrashTextEdit.h"

#include <cstdint>
#include <vector>

class CrashWindow
{
public:
    enum Control
    {
        kIntroText = 1,
        kSendButton = 100,
        kCloseButton = 200,
        kCrashTextBox = 300,
        kStatusBox = 400,
        kUserTextBox = 500,
    };
    enum class Panel
    {
        Error,
        Asking,
        Sending,
    };
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 460;
    static constexpr int kMaxUserText = 255;
    // The font's cell is this many rows, the lowest two below the baseline; text lines lie this far apart.
    static constexpr int kGlyphRows = 9;
    static constexpr int kBaseline = 7;
    static constexpr int kLineHeight = 11;

    CrashWindow();

    void SetText(int control, const String& text);
    String GetText(int control) const;
    void Show(int control, bool shown);
    bool IsShown(int control) const;
    void Enable(int control, bool enabled);
    bool IsEnabled(int control) const;
    void SetFocus(int control) { mFocus = control; }
    void SetCaption(int control, const String& text) { SetText(control, text); }
    void SetPanel(Panel panel) { mPanel = panel; }
    Panel GetPanel() const { return mPanel; }

    // Mouse and keys in client coordinates; MouseUp returns the button released over (0 for none).
    void MouseDown(int x, int y);
    int MouseUp(int x, int y);
    void Wheel(int x, int y, int notches);
    // Typing (WM_CHAR) and the editing keys (WM_KEYDOWN) go to the description box while it has the focus.
    void KeyChar(int ch);
    void KeyDown(uint32_t vk);

    // Draws the whole client area; the picture is 32-bit XRGB, kWidth x kHeight.
    void Draw();
    const std::vector<uint32_t>& Pixels() const { return mPixels; }
    // Drawing and scrolling are due.
    bool mDirty = true;

private:
    struct Box
    {
        int id;
        int x, y, w, h;
        String text;
        bool shown = true;
        bool enabled = true;
        int scroll = 0;
    };
    Box* Find(int control);
    const Box* Find(int control) const;
    Box* BoxAt(int x, int y);
    void FillRect(int x, int y, int w, int h, uint32_t color);
    void DrawText(int x, int y, const char* text, int count, uint32_t color, int clipRight);
    // Lines of text that fit columns characters, broken at words where it can.
    static std::vector<String> Wrap(const String& text, int columns);
    static std::vector<String> LineTexts(const char* text, const std::vector<CrashTextEdit::Line>& layout);
    void DrawButton(const Box& box);
    void DrawEditBox(const Box& box, uint32_t ink, uint32_t paper, bool caret);
    // Whether the description box takes keys now.
    bool UserTextFocused() const;
    // Scrolls the description box so the caret's line is in view.
    void ScrollToCaret();

    std::vector<Box> mBoxes;
    std::vector<uint32_t> mPixels;
    Panel mPanel = Panel::Error;
    int mFocus = 0;
    int mPressed = 0;
    // The description box's text and caret (its Box holds no text of its own).
    CrashTextEdit mUserText;
};
