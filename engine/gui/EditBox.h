// A one-line text entry: a filled background, the text in a bitmap font clipped to an inner margin and
// scrolled to keep the caret in view (or centred), and a blinking caret while it has the keyboard focus.
// A typed character must pass the forbidden set, the leading-space rule and the length and width
// limits; a refused one beeps. Enter hands the text to the owner.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/base/String.h"
#include "engine/base/ToggleTimer.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class Font;

// While set, EditBox::Paste inserts nothing; the game always sets it.
extern bool gEditBoxPasteDisabled;

class EditBox : public Gadget
{
public:
    EditBox();
    ~EditBox() override;

    // The caret goes to the end.
    void SetText(const String& text);
    void SetForbiddenChars(const String& chars);
    // Re-measures the text before the caret.
    void UpdateCaret();
    // There is no clipboard here: the caller hands the text, which is typed character by character so
    // that every rule and limit still holds.
    void Paste(const String& text);

    void KeyChar(int ch) override;
    void KeyDown(int key) override;
    void ButtonDown(int x, int y, int button) override;
    void Draw() override;

    String mText;
    // A character index, 0 to the text's length.
    int32_t mCaret = 0;
    Color mBackColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Text and caret.
    Color mTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Without a font the box takes no input and draws only its background.
    Font* mFont = nullptr;
    // Its state is the caret's visibility.
    ToggleTimer mCaretBlink;
    String mBeforeCaret;
    int32_t mCaretX = 0;
    int32_t mScroll = 0;
    // The height is cut to the box by the clip.
    Point mCaretSize{4.0f, 600.0f};
    int32_t mMargin = 2;
    Point mTextOffset;
    // Notified when Enter is accepted.
    Gadget* mOwner = nullptr;
    bool mLimitWidth = false;
    bool mLimitLength = false;
    int32_t mMaxWidth = 0;
    int32_t mMaxLength = 0;
    // Drawn centred, without scrolling.
    bool mCentered = false;
    String mForbidden;
    // Takes the focus on Tab.
    EditBox* mNextBox = nullptr;
    // The first character typed into an empty box is upper-cased.
    bool mCapitalizeFirst = true;
    bool mAcceptEmpty = false;

private:
    // Shows the caret at once and restarts its blink.
    void RestartBlink();
    // Where the text's left edge lies (before the scroll is updated by drawing).
    int TextStart() const;
    int Advance(int index) const;
};
