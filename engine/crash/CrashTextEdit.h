// The editing behind the crash window's description box: a text with a caret, typing and deleting at the
// caret, Enter as a CR LF line break that the caret and the deleting keys take as one step, and a limit on
// the length (a line break counts two, as the report counts it). Lines are the box's wrapped lines, so
// Home, End, Up and Down move over what the player sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CrashTextEdit
{
public:
    // The bytes of the text on one shown line.
    struct Line
    {
        int start = 0;
        int length = 0;
    };

    CrashTextEdit(int limit, int columns);

    // The caret goes to the end; text over the limit is cut.
    void SetText(const std::string& text);
    const std::string& Text() const { return mText; }
    int Caret() const { return mCaret; }

    // A typed character (WM_CHAR): a printable one is inserted, 8 deletes before the caret, 13 breaks the
    // line. False when the box does not take it.
    bool Char(int ch);
    // A pressed key (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE); false for others.
    bool Key(uint32_t vk);
    // Puts the caret on a shown line at a column (a click), both clamped to the text.
    void MoveTo(int line, int column);

    // The shown lines; always at least one, and an empty last one after a final line break.
    std::vector<Line> Lines() const { return Layout(mText, mColumns); }
    // The shown line and column of the caret.
    void CaretPosition(int& line, int& column) const;

    // Breaks text into lines of at most columns characters, at blanks where it can (the blanks a break
    // falls on are on neither line); CR LF, CR or LF alone end a line.
    static std::vector<Line> Layout(const std::string& text, int columns);

private:
    // The caret is on the line at index, at the column (clamped to that line).
    void Place(const std::vector<Line>& lines, int index, int column);
    void Insert(const char* bytes, int count);
    bool LineBreakBefore(int at) const;
    bool LineBreakAt(int at) const;

    std::string mText;
    int mCaret = 0;
    int mLimit;
    int mColumns;
    // Where the caret is at once the end of one line and the start of the next (a word split across
    // lines), it shows at the end of the first when it got there by End, Up, Down or a click.
    bool mAtLineEnd = false;
    // The column Up and Down keep to while they repeat; -1 after anything else.
    int mGoalColumn = -1;
};
