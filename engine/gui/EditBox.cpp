/*
 * Keeps one line of text and a caret index, changes them from key and mouse input, and draws the
 * result. KeyChar edits the text and KeyDown moves the caret or deletes forward; like SetText and
 * ButtonDown, they finish in UpdateCaret, which clamps the index and measures the caret's pixel
 * position. Draw then derives the scroll from that position, and the next click reads the same
 * scroll to turn a pixel back into an index. Code that changes mText, mCaret or mFont directly
 * must call UpdateCaret itself.
 */
#include "engine/gui/EditBox.h"

#include "engine/App.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

#include <cctype>

bool gEditBoxPasteDisabled = false;

namespace
{
constexpr int kBlinkPeriod = 25;
}

EditBox::EditBox()
{
    mTypeName = "editbox";
    mCaretBlink.mPeriod = kBlinkPeriod;
    mCaretBlink.mState = true;
    mText = "";
    // Reads gApp without a test, so the application object must exist before an edit box is built.
    UseTextCursor();
    UpdateCaret();
}

EditBox::~EditBox() = default;

// Bypasses the forbidden set and the length and width limits, which are applied only to typed
// characters.
void EditBox::SetText(const String& text)
{
    mText = text;
    mCaret = mText.Length();
    UpdateCaret();
}

void EditBox::SetForbiddenChars(const String& chars)
{
    mForbidden = chars;
}

void EditBox::UpdateCaret()
{
    const int length = mText.Length();
    if (mCaret < 0)
        mCaret = 0;
    if (mCaret > length)
        mCaret = length;
    mBeforeCaret = mText.Mid(0, mCaret);
    mCaretX = (mCaret == 0 || mFont == nullptr) ? 0 : mFont->GetTextWidth(mBeforeCaret);
}

void EditBox::Paste(const String& text)
{
    if (gEditBoxPasteDisabled)
        return;
    for (int i = 0; i < text.Length(); ++i)
    {
        const char ch = text.CharAt(i);
        // Line breaks would act as Enter and Backspace.
        if (ch == '\r' || ch == '\n' || ch == '\b')
            continue;
        // The cast keeps characters above 127 positive where char is signed; KeyChar ignores
        // negative codes.
        KeyChar(static_cast<unsigned char>(ch));
    }
}

void EditBox::RestartBlink()
{
    mCaretBlink.mState = true;
    mCaretBlink.mCounter = 0;
}

void EditBox::KeyChar(int ch)
{
    if (mFont == nullptr)
        return;
    RestartBlink();
    if (ch == plat::VK_BACK)
    {
        if (mCaret > 0)
        {
            mText.Delete(mCaret - 1, 1);
            mCaret--;
        }
    }
    else if (ch == plat::VK_RETURN)
    {
        if (mText.Length() > 0 || mAcceptEmpty)
        {
            // The focus goes before the owner is told, so an owner that gives it back to this box
            // in its handler does not lose it again.
            DropKeyboardFocus();
            if (mOwner != nullptr)
                mOwner->SendNotify(this);
        }
    }
    else if (ch > 0 && ch < 256)
    {
        const uint8_t c = static_cast<uint8_t>(ch);
        const bool forbidden = mForbidden.FindChar(static_cast<char>(c)) >= 0;
        // The rule looks at the caret, not the text: a space typed in front of existing text is
        // refused too.
        const bool leadingSpace = c == ' ' && mCaret == 0;
        const bool tooLong = mLimitLength && mText.Length() >= mMaxLength;
        // Room is kept for the caret. With mMaxWidth 100 and a caret 4 wide, text of 90 takes a
        // character of 6 (96 is not above 96) but not one of 7.
        const bool tooWide =
            mLimitWidth && static_cast<float>(mFont->GetTextWidth(mText)) + mFont->GetCharWidth(c) >
                               static_cast<float>(mMaxWidth) - mCaretSize.x;
        // A character that passes the rules but has no glyph in the font is dropped without a
        // beep.
        if (forbidden || leadingSpace || tooLong || tooWide)
            plat::Beep();
        else if (mFont->GetGlyph(c).mPresent)
        {
            char typed = static_cast<char>(c);
            if (mCapitalizeFirst && mText.Length() == 0)
                typed = static_cast<char>(std::toupper(c));
            mText.InsertChar(typed, mCaret);
            mCaret++;
        }
    }
    UpdateCaret();
}

void EditBox::KeyDown(int key)
{
    RestartBlink();
    const int length = mText.Length();
    switch (static_cast<uint32_t>(key))
    {
    case plat::VK_TAB:
        if (mNextBox != nullptr)
            mNextBox->TakeKeyboardFocus();
        break;
    case plat::VK_HOME:
        mCaret = 0;
        break;
    case plat::VK_END:
        mCaret = length;
        break;
    case plat::VK_LEFT:
        if (mCaret > 0)
            mCaret--;
        break;
    case plat::VK_RIGHT:
        if (mCaret < length)
            mCaret++;
        break;
    case plat::VK_DELETE:
        if (mCaret < length)
            mText.Delete(mCaret, 1);
        break;
    default:
        break;
    }
    UpdateCaret();
}

// An index outside the text gives 0, which lets ButtonDown look one character past the last.
int EditBox::Advance(int index) const
{
    if (index < 0 || index >= mText.Length())
        return 0;
    return static_cast<int>(mFont->GetCharWidth(static_cast<uint8_t>(mText.CharAt(index))));
}

// Must agree with the x that Draw computes, or clicks land on the wrong character.
int EditBox::TextStart() const
{
    if (mCentered)
        return static_cast<int>(mRect.w * 0.5f - static_cast<float>(mFont->GetTextWidth(mText) / 2));
    return static_cast<int>(static_cast<float>(mMargin) + mTextOffset.x - static_cast<float>(mScroll));
}

void EditBox::ButtonDown(int x, int, int button)
{
    if (mFont == nullptr)
        return;
    TakeKeyboardFocus();
    if (button != kButtonLeft)
        return;
    const int local = x - TextStart();
    const int length = mText.Length();
    int i = 0;
    int pos = 0;
    // Each step reaches to the middle of the following character. With characters 10 wide, local
    // 12 stops at i = 0 (limit 15) and puts the caret at 1; local 16 stops at i = 1 and puts it at
    // 2. A click past the end leaves i at length, and the clamp below takes off the extra one.
    for (; i < length; ++i)
    {
        if (local >= pos && local <= pos + Advance(i) + Advance(i + 1) / 2)
            break;
        pos += Advance(i);
    }
    mCaret = local < 0 ? 0 : i + 1;
    if (mCaret > length)
        mCaret = length;
    UpdateCaret();
}

void EditBox::Draw()
{
    gGraphics.SetColor(mBackColor);
    gGraphics.FillRect(0.0f, 0.0f, mRect.w, mRect.h);
    if (mFont == nullptr)
        return;
    const float margin = static_cast<float>(mMargin);
    gGraphics.PushClipRect();
    gGraphics.SetClipRect(margin, margin, mRect.w - 2.0f * margin, mRect.h - 2.0f * margin);

    const float inner = mRect.w - 2.0f * margin;
    // Scrolls just far enough to show the whole caret: with inner 96, caret position 120 and caret
    // width 4, the scroll becomes 28 and the caret starts at 92.
    if (static_cast<float>(mCaretX - mScroll) > inner)
        mScroll = static_cast<int32_t>(static_cast<float>(mCaretX) - inner + mCaretSize.x);
    if (mCaretX - mScroll < mMargin)
        mScroll = mCaretX;

    float x = margin + mTextOffset.x - static_cast<float>(mScroll);
    if (mCentered)
        x = mRect.w * 0.5f - static_cast<float>(mFont->GetTextWidth(mText) / 2);
    const float y = margin + mTextOffset.y;
    gGraphics.SetColor(mTextColor);
    mFont->Draw(mText, x, y);

    if (gApp != nullptr && gApp->mKeyboardFocus == this && mCaretBlink.mState)
        gGraphics.FillRect(x + static_cast<float>(mCaretX), margin, mCaretSize.x, mCaretSize.y);
    gGraphics.PopClipRect();
}
