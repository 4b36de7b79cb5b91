#include "engine/crash/CrashTextEdit.h"

#include "platform/Messages.h"

#include <algorithm>
#include <climits>

CrashTextEdit::CrashTextEdit(int limit, int columns)
    : mLimit(std::max(limit, 0)), mColumns(std::max(columns, 1))
{
}

void CrashTextEdit::SetText(const std::string& text)
{
    mText = text.substr(0, std::min(text.size(), static_cast<size_t>(mLimit)));
    // A cut between CR and LF would leave half a line break.
    if (mText.size() < text.size() && !mText.empty() && mText.back() == '\r' && text[mText.size()] == '\n')
        mText.pop_back();
    mCaret = static_cast<int>(mText.size());
    mAtLineEnd = false;
    mGoalColumn = -1;
}

bool CrashTextEdit::LineBreakBefore(int at) const
{
    return at >= 2 && mText[static_cast<size_t>(at) - 2] == '\r' &&
           mText[static_cast<size_t>(at) - 1] == '\n';
}

bool CrashTextEdit::LineBreakAt(int at) const
{
    return static_cast<size_t>(at) + 1 < mText.size() && mText[static_cast<size_t>(at)] == '\r' &&
           mText[static_cast<size_t>(at) + 1] == '\n';
}

void CrashTextEdit::Insert(const char* bytes, int count)
{
    if (static_cast<int>(mText.size()) + count > mLimit)
        return;
    mText.insert(static_cast<size_t>(mCaret), bytes, static_cast<size_t>(count));
    mCaret += count;
}

bool CrashTextEdit::Char(int ch)
{
    if (ch == 8)
    {
        if (mCaret > 0)
        {
            const int cut = LineBreakBefore(mCaret) ? 2 : 1;
            mText.erase(static_cast<size_t>(mCaret - cut), static_cast<size_t>(cut));
            mCaret -= cut;
        }
    }
    else if (ch == '\r')
    {
        Insert("\r\n", 2);
    }
    else if (ch >= 32 && ch != 127 && ch <= 255)
    {
        const char byte = static_cast<char>(ch);
        Insert(&byte, 1);
    }
    else
    {
        return false;
    }
    mAtLineEnd = false;
    mGoalColumn = -1;
    return true;
}

bool CrashTextEdit::Key(uint32_t vk)
{
    const int length = static_cast<int>(mText.size());
    const bool vertical = vk == plat::VK_UP || vk == plat::VK_DOWN;
    if (vk == plat::VK_LEFT)
    {
        if (mCaret > 0)
            mCaret -= LineBreakBefore(mCaret) ? 2 : 1;
        mAtLineEnd = false;
    }
    else if (vk == plat::VK_RIGHT)
    {
        if (mCaret < length)
            mCaret += LineBreakAt(mCaret) ? 2 : 1;
        mAtLineEnd = false;
    }
    else if (vk == plat::VK_DELETE)
    {
        if (mCaret < length)
            mText.erase(static_cast<size_t>(mCaret), LineBreakAt(mCaret) ? 2u : 1u);
        mAtLineEnd = false;
    }
    else if (vk == plat::VK_HOME || vk == plat::VK_END || vertical)
    {
        const std::vector<Line> lines = Lines();
        int line = 0;
        int column = 0;
        CaretPosition(line, column);
        if (vk == plat::VK_HOME)
            Place(lines, line, 0);
        else if (vk == plat::VK_END)
            Place(lines, line, INT_MAX);
        else
        {
            const int goal = mGoalColumn >= 0 ? mGoalColumn : column;
            const int target = line + (vk == plat::VK_UP ? -1 : 1);
            if (target >= 0 && target < static_cast<int>(lines.size()))
                Place(lines, target, goal);
            mGoalColumn = goal;
        }
    }
    else
    {
        return false;
    }
    if (!vertical)
        mGoalColumn = -1;
    return true;
}

void CrashTextEdit::MoveTo(int line, int column)
{
    const std::vector<Line> lines = Lines();
    Place(lines, std::clamp(line, 0, static_cast<int>(lines.size()) - 1), std::max(column, 0));
    mGoalColumn = -1;
}

void CrashTextEdit::Place(const std::vector<Line>& lines, int index, int column)
{
    const Line& line = lines[static_cast<size_t>(index)];
    mCaret = line.start + std::min(column, line.length);
    mAtLineEnd = column >= line.length;
}

void CrashTextEdit::CaretPosition(int& line, int& column) const
{
    const std::vector<Line> lines = Lines();
    int index = 0;
    while (index + 1 < static_cast<int>(lines.size()) &&
           lines[static_cast<size_t>(index) + 1].start <= mCaret)
        ++index;
    if (mAtLineEnd && index > 0 && lines[static_cast<size_t>(index)].start == mCaret)
    {
        const Line& before = lines[static_cast<size_t>(index) - 1];
        if (before.start + before.length == mCaret)
            --index;
    }
    const Line& at = lines[static_cast<size_t>(index)];
    line = index;
    column = std::min(mCaret - at.start, at.length);
}

std::vector<CrashTextEdit::Line> CrashTextEdit::Layout(const std::string& text, int columns)
{
    columns = std::max(columns, 1);
    std::vector<Line> lines;
    const int n = static_cast<int>(text.size());
    auto at = [&text](int i) { return text[static_cast<size_t>(i)]; };
    auto isBreak = [&at](int i) { return at(i) == '\r' || at(i) == '\n'; };
    Line line;
    auto flush = [&](int next)
    {
        lines.push_back(line);
        line = Line{next, 0};
    };
    int i = 0;
    while (i < n)
    {
        if (isBreak(i))
        {
            i += at(i) == '\r' && i + 1 < n && at(i + 1) == '\n' ? 2 : 1;
            flush(i);
            // A final line break leaves an empty line to type on.
            if (i == n)
                lines.push_back(line);
            continue;
        }
        // The next word with the blanks before it.
        int end = i;
        while (end < n && at(end) == ' ')
            ++end;
        while (end < n && at(end) != ' ' && !isBreak(end))
            ++end;
        if (line.length + (end - i) > columns && line.length > 0)
        {
            while (i < n && at(i) == ' ')
                ++i;
            flush(i);
            continue;
        }
        for (; i < end; ++i)
        {
            if (line.length >= columns)
                flush(i);
            ++line.length;
        }
    }
    if (line.length > 0 || lines.empty())
        lines.push_back(line);
    return lines;
}
