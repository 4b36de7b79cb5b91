/*
 * Checks a single-line text box by calling its key, character, mouse and paste handlers directly
 * and reading back the text, caret, beeps and keyboard focus. The fixture's box has a font, an
 * owner and the focus from the start, while tests needing other settings build their own box.
 * Expected positions follow from the fixed character widths of the font. The last test instead
 * runs the application's object updates to follow the blinking caret.
 */
#include "WidgetFixture.h"

#include "engine/gui/EditBox.h"
#include "platform/Messages.h"

#include <string>

namespace
{

// A 200 x 24 box at (100, 100) with the in-memory font (10 per character, space 5).
class EditBoxTest : public WidgetFixture
{
protected:
    EditBoxTest()
    {
        mBox.SetRect(100, 100, 200, 24);
        mBox.mFont = &mFont;
        mBox.mOwner = mParent.get();
        mParent->AddChild(&mBox);
        mBox.TakeKeyboardFocus();
    }
    ~EditBoxTest() override { mParent->RemoveChild(&mBox); }
    void Type(const char* text)
    {
        // The cast keeps characters above 127 from turning negative where char is signed.
        for (const char* p = text; *p != 0; ++p)
            mBox.HandleKeyChar(static_cast<unsigned char>(*p));
    }
    uint32_t Beeps() const { return plat::BeepCount() - mBeepsAtStart; }

    EditBox mBox;
    // The beep counter is shared by the whole process and keeps counting, so Beeps() reports the
    // difference from this starting value.
    uint32_t mBeepsAtStart = plat::BeepCount();
};

TEST_F(EditBoxTest, CharacterRules)
{
    struct
    {
        const char* name;
        const char* typed;
        const char* text;
        uint32_t beeps;
        // Adjusts the fresh box before typing; null keeps the defaults. Calling an empty
        // std::function would throw, which is why the loop tests it first.
        std::function<void(EditBox&)> setup;
    } const cases[] = {
        {"first letter upper-cased, later ones kept", "bob", "Bob", 0, nullptr},
        {"first-letter rule off", "bob", "bob", 0, [](EditBox& b) { b.mCapitalizeFirst = false; }},
        {"leading space beeps, later space kept", " a b", "A b", 1, nullptr},
        {"forbidden characters beep", "a/b\\c", "Abc", 2, [](EditBox& b) { b.SetForbiddenChars("/\\"); }},
        {"fourth character past a length of 3 beeps", "abcd", "Abc", 1,
         [](EditBox& b)
         {
             b.mLimitLength = true;
             b.mMaxLength = 3;
         }},
        // 44 - 4 leaves 40: four letters fit, the fifth does not, while a space (5) still would.
        {"width limit", "abcde", "Abcd", 1,
         [](EditBox& b)
         {
             b.mLimitWidth = true;
             b.mMaxWidth = 44;
         }},
        {"a character without a glyph is dropped silently", "a~b", "Ab", 0, nullptr},
        {"backspace deletes before the caret, harmless at the start", "ab\b\b\bc", "C", 0, nullptr},
    };
    for (const auto& c : cases)
    {
        // A new box for each case, so no text, caret or limit carries over. In the backspace case
        // the text is empty again when "c" arrives, so it counts as a first letter and becomes
        // "C".
        EditBox box;
        box.mFont = &mFont;
        if (c.setup)
            c.setup(box);
        const uint32_t before = plat::BeepCount();
        for (const char* p = c.typed; *p != 0; ++p)
            box.HandleKeyChar(static_cast<unsigned char>(*p));
        EXPECT_STREQ(box.mText.c_str(), c.text) << c.name;
        EXPECT_EQ(plat::BeepCount() - before, c.beeps) << c.name;
        EXPECT_EQ(box.mCaret, box.mText.Length()) << c.name;
    }
}

TEST_F(EditBoxTest, WidthLimitAcceptsASpaceThatStillFits)
{
    mBox.mLimitWidth = true;
    mBox.mMaxWidth = 44;
    // "Abc " is 35 wide and fits the 40 available; the "d" would make it 45, so it is refused with
    // the one beep.
    Type("abc ");
    Type("d");
    EXPECT_STREQ(mBox.mText.c_str(), "Abc ");
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(EditBoxTest, WithoutAFontNothingIsTyped)
{
    mBox.mFont = nullptr;
    Type("abc");
    // A press has to measure text to place the caret, so it too must cope with a missing font.
    mBox.HandleMouseDown(10, 10, kButtonLeft);
    EXPECT_STREQ(mBox.mText.c_str(), "");
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(EditBoxTest, CaretMovesAndDeletes)
{
    Type("abcd");
    struct
    {
        uint32_t key;
        int caret;
        const char* text;
        // Caret position in pixels: 10 for each character before it, so caret 3 sits at 30.
        int caretX;
    } const steps[] = {
        {plat::VK_LEFT, 3, "Abcd", 30}, {plat::VK_HOME, 0, "Abcd", 0},   {plat::VK_LEFT, 0, "Abcd", 0},
        {plat::VK_DELETE, 0, "bcd", 0}, {plat::VK_RIGHT, 1, "bcd", 10},  {plat::VK_END, 3, "bcd", 30},
        {plat::VK_RIGHT, 3, "bcd", 30}, {plat::VK_DELETE, 3, "bcd", 30}, {plat::VK_F1, 3, "bcd", 30},
    };
    for (const auto& s : steps)
    {
        // Each step starts from the state the last one left. Left at the start, and Right or
        // Delete at the end, change nothing. Deleting the "A" leaves "bcd" in lower case, since
        // the capital rule acts on typing only.
        mBox.HandleKeyDown(static_cast<int>(s.key));
        EXPECT_EQ(mBox.mCaret, s.caret) << s.key;
        EXPECT_STREQ(mBox.mText.c_str(), s.text) << s.key;
        EXPECT_EQ(mBox.mCaretX, s.caretX) << s.key;
        // mBeforeCaret must stay equal to the part of the text left of the caret after moves and
        // deletions alike.
        EXPECT_STREQ(mBox.mBeforeCaret.c_str(), std::string(s.text).substr(0, s.caret).c_str());
    }
    // Typing and backspace work at the caret, not at the end.
    mBox.HandleKeyDown(static_cast<int>(plat::VK_HOME));
    mBox.HandleKeyDown(static_cast<int>(plat::VK_RIGHT));
    // From "bcd" with the caret at 1: X gives "bXcd", the two backspaces remove X and b, and Y
    // goes in at the front of "cd".
    Type("X\b\bY");
    EXPECT_STREQ(mBox.mText.c_str(), "Ycd");
    EXPECT_EQ(mBox.mCaret, 1);
}

TEST_F(EditBoxTest, PressPlacesTheCaret)
{
    mBox.SetText("abcd");
    // The text starts at the margin, 2; the box is at 100 on screen.
    struct
    {
        int x;
        int caret;
    } const cases[] = {{101, 0}, {102, 1}, {111, 1}, {117, 1}, {118, 2}, {127, 2}, {140, 4}, {190, 4}};
    // Left of the text gives 0, and the first letter gives 1 wherever it is hit. Screen x 117 is
    // 15 into the text and still gives 1, while 118 is 16 in and gives 2, so the step comes just
    // past the middle of the second letter.
    for (const auto& c : cases)
    {
        mBox.HandleMouseDown(c.x - 100, 5, kButtonLeft);
        EXPECT_EQ(mBox.mCaret, c.caret) << c.x;
    }
    // Right and middle presses only take the focus.
    mBox.DropKeyboardFocus();
    // A left press at x 2 would put the caret at 1, so a caret still at 2 shows that these presses
    // leave it alone.
    mBox.mCaret = 2;
    for (int button : {kButtonRight, kButtonMiddle})
    {
        mApp->mKeyboardFocus = nullptr;
        mBox.HandleMouseDown(2, 5, button);
        EXPECT_EQ(mApp->mKeyboardFocus, &mBox);
        EXPECT_EQ(mBox.mCaret, 2);
    }
}

TEST_F(EditBoxTest, CentredPressCountsFromTheCentredText)
{
    mBox.mCentered = true;
    mBox.SetText("abcd");
    // 40 wide in a 200 box: the text starts at 80.
    mBox.HandleMouseDown(79, 5, kButtonLeft);
    EXPECT_EQ(mBox.mCaret, 0);
    // 96 is 16 into the centred text, the same distance that gives caret 2 in the left-aligned
    // box.
    mBox.HandleMouseDown(96, 5, kButtonLeft);
    EXPECT_EQ(mBox.mCaret, 2);
}

TEST_F(EditBoxTest, EnterTabAndPaste)
{
    EditBox next;
    mBox.mNextBox = &next;
    // Enter on an empty box does nothing unless empty entries are allowed.
    mBox.HandleKeyChar(plat::VK_RETURN);
    EXPECT_EQ(mApp->mKeyboardFocus, &mBox);
    EXPECT_TRUE(mParent->mHeard.empty());
    mBox.mAcceptEmpty = true;
    mBox.HandleKeyChar(plat::VK_RETURN);
    // An accepted Enter drops the focus as well as telling the owner, so the box must take the
    // focus again before the next part.
    EXPECT_EQ(mApp->mKeyboardFocus, nullptr);
    ASSERT_EQ(mParent->mHeard.size(), 1u);
    EXPECT_EQ(mParent->mHeard[0], &mBox);

    mBox.mAcceptEmpty = false;
    mBox.TakeKeyboardFocus();
    // The carriage return has the same value as VK_RETURN, so this types "ok" and then submits it.
    Type("ok\r");
    EXPECT_EQ(mParent->mHeard.size(), 2u);

    mBox.TakeKeyboardFocus();
    mBox.HandleKeyDown(static_cast<int>(plat::VK_TAB));
    EXPECT_EQ(mApp->mKeyboardFocus, &next);
    // This box has no mNextBox of its own, so Tab leaves the focus where it is.
    next.HandleKeyDown(static_cast<int>(plat::VK_TAB));
    EXPECT_EQ(mApp->mKeyboardFocus, &next);

    // Paste goes through the typing rules, and not at all while disabled.
    mBox.SetText("");
    mBox.mLimitLength = true;
    mBox.mMaxLength = 4;
    gEditBoxPasteDisabled = true;
    mBox.Paste("hello");
    EXPECT_STREQ(mBox.mText.c_str(), "");
    gEditBoxPasteDisabled = false;
    // The return inside the pasted text neither submits nor takes up room: "Hell" fills the limit
    // of 4 and the "o" is refused.
    mBox.Paste("he\rllo");
    EXPECT_STREQ(mBox.mText.c_str(), "Hell");
    EXPECT_EQ(mParent->mHeard.size(), 2u);
    // The flag is global, so pasting is turned off again for whatever runs next.
    gEditBoxPasteDisabled = true;
}

TEST_F(EditBoxTest, CaretBlinksFromConstructionAndKeysRestartIt)
{
    EditBox box;
    box.mFont = &mFont;
    std::string seen;
    for (int i = 0; i < 60; ++i)
    {
        mApp->mObjects.UpdateAll();
        seen += box.mCaretBlink.mState ? '1' : '0';
    }
    // Each full phase lasts 25 updates. The state is read after the update, and the 25th one
    // already switches it off, so the first run shows 24.
    EXPECT_EQ(seen, std::string(24, '1') + std::string(25, '0') + std::string(11, '1'));
    // The string ended 11 updates into a visible phase; 20 more pass its end at 25 and stop in the
    // hidden one.
    for (int i = 0; i < 20; ++i)
        mApp->mObjects.UpdateAll();
    EXPECT_FALSE(box.mCaretBlink.mState);
    box.HandleKeyChar('a');
    EXPECT_TRUE(box.mCaretBlink.mState);
    for (int i = 0; i < 20; ++i)
    {
        mApp->mObjects.UpdateAll();
        // After the first Left the caret is at 0 and cannot move, yet the key must still keep it
        // visible.
        box.HandleKeyDown(static_cast<int>(plat::VK_LEFT));
        EXPECT_TRUE(box.mCaretBlink.mState);
    }
}

} // namespace
