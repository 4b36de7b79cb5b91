#include "engine/crash/CrashWindow.h"

#include <cstring>

namespace
{

constexpr int kGlyphWidth = 6;
constexpr int kScrollBar = 12;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 16) | (g << 8) | b;
}

constexpr uint32_t kFace = Rgb(212, 208, 200);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kShadow = Rgb(128, 128, 128);
constexpr uint32_t kEdge = Rgb(128, 128, 255);

// A 5 x 9 font for the printable ASCII range: five columns a glyph, bit 0 the top row; rows 7 and 8 lie
// below the baseline, for the descenders of g, j, p, q and y.
constexpr uint16_t kFont[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00},  {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14},  {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50},  {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00},  {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00},  {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02},  {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46},  {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39},  {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36},  {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00},  {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08},  {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E},  {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C},  {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32},  {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01},  {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F},  {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06},  {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31},  {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F},  {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03},  {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20},  {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40},  {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38},  {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18},  {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x38, 0x144, 0x144, 0x144, 0xFC},
    {0x7F, 0x08, 0x04, 0x04, 0x78},  {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x80, 0x100, 0x104, 0xFD, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00},  {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78},  {0x38, 0x44, 0x44, 0x44, 0x38}, {0x1FC, 0x44, 0x44, 0x44, 0x38},
    {0x38, 0x44, 0x44, 0x44, 0x1FC}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20},  {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C},  {0x44, 0x28, 0x10, 0x28, 0x44}, {0x3C, 0x140, 0x140, 0x140, 0xFC},
    {0x44, 0x64, 0x54, 0x4C, 0x44},  {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00},  {0x02, 0x01, 0x02, 0x04, 0x02},
};

// Characters a text box's line holds beside its scroll bar.
int TextColumns(int boxWidth)
{
    return (boxWidth - kScrollBar - 8) / kGlyphWidth;
}

} // namespace

CrashWindow::CrashWindow()
    : mPixels(static_cast<size_t>(kWidth) * kHeight, kFace), mUserText(kMaxUserText, TextColumns(kWidth - 30))
{
    const int w = kWidth;
    mBoxes.push_back({kIntroText, 10, 10, w - 20, 80, String(""), true, true, 0});
    mBoxes.push_back({kCrashTextBox, 15, 110, w - 30, 260, String(""), true, true, 0});
    mBoxes.push_back({kStatusBox, 15, 110, w - 30, 260, String(""), false, true, 0});
    mBoxes.push_back({kUserTextBox, 15, 110, w - 30, 260, String(""), false, true, 0});
    mBoxes.push_back({kSendButton, 10, 385, w / 2 - 15, 30, String(""), true, true, 0});
    mBoxes.push_back({kCloseButton, w / 2 + 5, 385, w / 2 - 15, 30, String(""), true, true, 0});
}

CrashWindow::Box* CrashWindow::Find(int control)
{
    for (Box& box : mBoxes)
    {
        if (box.id == control)
            return &box;
    }
    return nullptr;
}

const CrashWindow::Box* CrashWindow::Find(int control) const
{
    for (const Box& box : mBoxes)
    {
        if (box.id == control)
            return &box;
    }
    return nullptr;
}

void CrashWindow::SetText(int control, const String& text)
{
    if (control == kUserTextBox)
    {
        mUserText.SetText(text.c_str());
        ScrollToCaret();
        mDirty = true;
    }
    else if (Box* box = Find(control))
    {
        box->text = text;
        box->scroll = 0;
        mDirty = true;
    }
}

String CrashWindow::GetText(int control) const
{
    if (control == kUserTextBox)
        return String(mUserText.Text().c_str());
    const Box* box = Find(control);
    return box ? box->text : String("");
}

void CrashWindow::Show(int control, bool shown)
{
    if (Box* box = Find(control))
    {
        box->shown = shown;
        mDirty = true;
    }
}

bool CrashWindow::IsShown(int control) const
{
    const Box* box = Find(control);
    return box && box->shown;
}

void CrashWindow::Enable(int control, bool enabled)
{
    if (Box* box = Find(control))
    {
        box->enabled = enabled;
        mDirty = true;
    }
}

bool CrashWindow::IsEnabled(int control) const
{
    const Box* box = Find(control);
    return box && box->enabled;
}

CrashWindow::Box* CrashWindow::BoxAt(int x, int y)
{
    for (Box& box : mBoxes)
    {
        if (box.shown && box.id != kIntroText && x >= box.x && x < box.x + box.w && y >= box.y &&
            y < box.y + box.h)
            return &box;
    }
    return nullptr;
}

void CrashWindow::MouseDown(int x, int y)
{
    Box* box = BoxAt(x, y);
    if (!box || !box->enabled)
        return;
    if (box->id == kSendButton || box->id == kCloseButton)
    {
        mPressed = box->id;
        mDirty = true;
        return;
    }
    // The scroll bar: the upper half scrolls up a page, the lower half down.
    if (x >= box->x + box->w - kScrollBar)
    {
        Wheel(x, y, y < box->y + box->h / 2 ? 5 : -5);
    }
    else if (box->id == kUserTextBox)
    {
        // The caret goes to the character boundary nearest the click.
        const int line = box->scroll + (y - box->y - 4) / kLineHeight;
        const int column = (x - box->x - 4 + kGlyphWidth / 2) / kGlyphWidth;
        mUserText.MoveTo(line, column);
        mDirty = true;
    }
    if (box->id == kUserTextBox)
        mFocus = kUserTextBox;
}

int CrashWindow::MouseUp(int x, int y)
{
    const int pressed = mPressed;
    mPressed = 0;
    if (pressed == 0)
        return 0;
    mDirty = true;
    Box* box = BoxAt(x, y);
    return box && box->id == pressed && box->enabled ? pressed : 0;
}

void CrashWindow::Wheel(int x, int y, int notches)
{
    Box* box = BoxAt(x, y);
    if (!box || box->id == kSendButton || box->id == kCloseButton)
        return;
    const int lines = box->id == kUserTextBox ? static_cast<int>(mUserText.Lines().size())
                                              : static_cast<int>(Wrap(box->text, TextColumns(box->w)).size());
    const int visible = (box->h - 8) / kLineHeight;
    int scroll = box->scroll - notches;
    if (scroll > lines - visible)
        scroll = lines - visible;
    if (scroll < 0)
        scroll = 0;
    box->scroll = scroll;
    mDirty = true;
}

bool CrashWindow::UserTextFocused() const
{
    const Box* box = Find(kUserTextBox);
    return mFocus == kUserTextBox && box && box->shown;
}

void CrashWindow::KeyChar(int ch)
{
    if (UserTextFocused() && mUserText.Char(ch))
    {
        ScrollToCaret();
        mDirty = true;
    }
}

void CrashWindow::KeyDown(uint32_t vk)
{
    if (UserTextFocused() && mUserText.Key(vk))
    {
        ScrollToCaret();
        mDirty = true;
    }
}

void CrashWindow::ScrollToCaret()
{
    Box* box = Find(kUserTextBox);
    if (!box)
        return;
    int line = 0;
    int column = 0;
    mUserText.CaretPosition(line, column);
    const int visible = (box->h - 8) / kLineHeight;
    if (line < box->scroll)
        box->scroll = line;
    else if (line >= box->scroll + visible)
        box->scroll = line - visible + 1;
}

void CrashWindow::FillRect(int x, int y, int w, int h, uint32_t color)
{
    for (int row = y < 0 ? 0 : y; row < y + h && row < kHeight; ++row)
    {
        for (int col = x < 0 ? 0 : x; col < x + w && col < kWidth; ++col)
            mPixels[static_cast<size_t>(row) * kWidth + col] = color;
    }
}

void CrashWindow::DrawText(int x, int y, const char* text, int count, uint32_t color, int clipRight)
{
    for (int i = 0; i < count; ++i, x += kGlyphWidth)
    {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (x + 5 > clipRight)
            return;
        const uint16_t* glyph = kFont[(ch >= 32 && ch < 127 ? ch : '?') - 32];
        for (int col = 0; col < 5; ++col)
        {
            for (int row = 0; row < kGlyphRows; ++row)
            {
                if ((glyph[col] >> row) & 1)
                    FillRect(x + col, y + row, 1, 1, color);
            }
        }
    }
}

std::vector<String> CrashWindow::Wrap(const String& text, int columns)
{
    std::vector<CrashTextEdit::Line> layout = CrashTextEdit::Layout(text.c_str(), columns);
    // Shown text keeps no empty line after its last line break; only the description box has a caret there.
    if (layout.size() > 1 && layout.back().length == 0)
        layout.pop_back();
    return LineTexts(text.c_str(), layout);
}

std::vector<String> CrashWindow::LineTexts(const char* text, const std::vector<CrashTextEdit::Line>& layout)
{
    std::vector<String> lines;
    for (const CrashTextEdit::Line& line : layout)
    {
        String shown;
        shown.AppendN(text + line.start, line.length);
        lines.push_back(shown);
    }
    return lines;
}

void CrashWindow::DrawButton(const Box& box)
{
    const bool down = mPressed == box.id;
    FillRect(box.x, box.y, box.w, box.h, kFace);
    FillRect(box.x, box.y, box.w, 1, down ? kBlack : kWhite);
    FillRect(box.x, box.y, 1, box.h, down ? kBlack : kWhite);
    FillRect(box.x, box.y + box.h - 1, box.w, 1, down ? kWhite : kBlack);
    FillRect(box.x + box.w - 1, box.y, 1, box.h, down ? kWhite : kBlack);
    const int length = box.text.Length();
    const int x = box.x + (box.w - length * kGlyphWidth) / 2 + (down ? 1 : 0);
    // Centred on the letters above the baseline; descenders hang below.
    const int y = box.y + (box.h - kBaseline) / 2 + (down ? 1 : 0);
    if (!box.enabled)
        DrawText(x + 1, y + 1, box.text.c_str(), length, kWhite, box.x + box.w);
    DrawText(x, y, box.text.c_str(), length, box.enabled ? kBlack : kShadow, box.x + box.w);
}

void CrashWindow::DrawEditBox(const Box& box, uint32_t ink, uint32_t paper, bool caret)
{
    // The sunken client edge, then the text with its scroll bar.
    FillRect(box.x, box.y, box.w, box.h, paper);
    FillRect(box.x, box.y, box.w, 1, kShadow);
    FillRect(box.x, box.y, 1, box.h, kShadow);
    FillRect(box.x, box.y + box.h - 1, box.w, 1, kWhite);
    FillRect(box.x + box.w - 1, box.y, 1, box.h, kWhite);
    const int barX = box.x + box.w - 1 - kScrollBar;
    FillRect(barX, box.y + 1, kScrollBar, box.h - 2, kFace);
    const bool user = box.id == kUserTextBox;
    const std::vector<String> lines =
        user ? LineTexts(mUserText.Text().c_str(), mUserText.Lines()) : Wrap(box.text, TextColumns(box.w));
    const int visible = (box.h - 8) / kLineHeight;
    const int total = static_cast<int>(lines.size());
    if (total > visible)
    {
        const int track = box.h - 4;
        const int thumb = track * visible / total;
        const int top = box.y + 2 + track * box.scroll / total;
        FillRect(barX + 1, top, kScrollBar - 2, thumb, kShadow);
    }
    int y = box.y + 4;
    for (int i = box.scroll; i < total && i < box.scroll + visible; ++i, y += kLineHeight)
        DrawText(box.x + 4, y, lines[i].c_str(), lines[i].Length(), ink, barX);
    if (caret && user)
    {
        int line = 0;
        int column = 0;
        mUserText.CaretPosition(line, column);
        const int cx = box.x + 4 + column * kGlyphWidth - 1;
        const int cy = box.y + 4 + (line - box.scroll) * kLineHeight - 1;
        if (line >= box.scroll && line < box.scroll + visible && cx < barX)
            FillRect(cx, cy, 1, kGlyphRows + 1, ink);
    }
}

void CrashWindow::Draw()
{
    FillRect(0, 0, kWidth, kHeight, kFace);
    FillRect(0, 0, kWidth, 1, kWhite);
    FillRect(0, 0, 1, kHeight, kWhite);
    FillRect(0, kHeight - 1, kWidth, 1, kEdge);
    FillRect(kWidth - 1, 0, 1, kHeight, kEdge);

    uint32_t panel = Rgb(255, 0, 0);
    const char* heading = "Error Report:";
    if (mPanel == Panel::Sending)
    {
        panel = Rgb(0, 0, 255);
        heading = "Sending Error Report...";
    }
    else if (mPanel == Panel::Asking)
    {
        panel = Rgb(0, 128, 0);
        heading = "What happened?";
    }
    FillRect(10, 80, kWidth - 20, 375 - 80, panel);
    DrawText(12, 92, heading, static_cast<int>(strlen(heading)), kWhite, kWidth - 10);

    for (const Box& box : mBoxes)
    {
        if (!box.shown)
            continue;
        switch (box.id)
        {
        case kIntroText:
        {
            const std::vector<String> lines = Wrap(box.text, box.w / kGlyphWidth);
            int y = box.y;
            for (const String& line : lines)
            {
                if (y + kLineHeight > box.y + box.h + 2)
                    break;
                DrawText(box.x, y, line.c_str(), line.Length(), kBlack, box.x + box.w);
                y += kLineHeight;
            }
            break;
        }
        case kCrashTextBox:
            DrawEditBox(box, kWhite, Rgb(100, 0, 0), false);
            break;
        case kStatusBox:
            DrawEditBox(box, kWhite, Rgb(0, 0, 100), false);
            break;
        case kUserTextBox:
            DrawEditBox(box, Rgb(0, 128, 0), Rgb(250, 255, 250), mFocus == kUserTextBox);
            break;
        default:
            DrawButton(box);
            break;
        }
    }
    mDirty = false;
}
