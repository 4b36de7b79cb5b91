/*
 * Loads the puzzle text into a fixed table, vetting each line before it is copied, so that
 * PuzzleSeed and PuzzleMoves can parse by offset without checks of their own. ReadPuzzleFile fills
 * a buffer and hands it to ReadPuzzles, which stops at the first line CheckRecord refuses. Either
 * failure travels in a PuzzleFileFault, which ShowPuzzleFileFault turns into a dialog.
 */
#include "game/screens/PuzzleFile.h"

#include "engine/DebugLog.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/dialogs/OKDialog.h"

#include <cstring>

const char kPuzzleFileName[] = "data\\rarudus.txt";

namespace
{

bool Digits(const char* text, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Relies on Digits having passed the same range: "042" runs 0, 4, 42.
int Decimal(const char* text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Null for a line the game takes, else why not.
const char* CheckRecord(const String& line)
{
    const int length = line.Length();
    // Must come before the fixed-offset reads below, which would otherwise run past a short line.
    if (length < kPuzzleRecordSize - 2 || length > kPuzzleRecordSize - 1)
        return "a record has 48 or 49 characters";
    const char* text = line.c_str();
    if (!Digits(text, 0, 3))
        return "the seed is not three digits";
    if (!Digits(text, 4, 2))
        return "the move count is not two digits";
    int colours[Board::kCells] = {};
    bool anchors[Board::kCells] = {};
    // The anchors are filled but not looked at here; the colours are kept for the tighter limit
    // below.
    if (const char* fault = Board_Rarudu::CheckLayout(text + kPuzzleLayoutOffset, colours, anchors))
        return fault;
    for (int c : colours)
        if (c > 7)
            return "a colour above 7";
    return nullptr;
}

} // namespace

String PuzzleFileFault::Message() const
{
    String text;
    if (mLine == 0)
        text.Format("The puzzle file %s could not be read.", kPuzzleFileName);
    else
        text.Format("The puzzle file %s is damaged at line %d.", kPuzzleFileName, mLine);
    return text;
}

bool ReadPuzzles(IOBuffer& buffer, PuzzleRecords& records, PuzzleFileFault& fault)
{
    for (int i = 0; i < kPuzzleCount; ++i)
    {
        const String line = buffer.ReadLine();
        // An LF after the last CR reads as one more empty line: the end all the same.
        const bool end = line.IsNull() || (line.Length() == 0 && buffer.Remaining() == 0);
        // The end is tested first, so CheckRecord never gets a null line; an empty line with data
        // after it fails there on its length.
        const char* reason = end ? "the file ends before its 100th record" : CheckRecord(line);
        if (reason != nullptr)
        {
            fault.mLine = i + 1;
            fault.mReason = reason;
            gDebugLog.Log("ReadPuzzles: %s line %d refused (%s)", kPuzzleFileName, i + 1, reason);
            return false;
        }
        // The extra byte is the terminator: 49 characters plus one fill the 50-byte slot exactly.
        std::memcpy(records[i], line.c_str(), static_cast<size_t>(line.Length()) + 1);
    }
    return true;
}

bool ReadPuzzleFile(PuzzleRecords& records, PuzzleFileFault& fault)
{
    IOBuffer buffer;
    if (!buffer.LoadFile(kPuzzleFileName, kMaxPuzzleFileSize))
    {
        fault.mLine = 0;
        fault.mReason = "the file is missing or unreadable";
        gDebugLog.Log("ReadPuzzles: %s could not be read", kPuzzleFileName);
        return false;
    }
    return ReadPuzzles(buffer, records, fault);
}

int PuzzleSeed(const char* record)
{
    return Decimal(record, 0, 3);
}

int PuzzleMoves(const char* record)
{
    return Decimal(record, 4, 2);
}

void ShowPuzzleFileFault(GameApp* app, const PuzzleFileFault& fault)
{
    auto* dialog = new OKDialog(app, true);
    dialog->SetText(fault.Message());
    dialog->RunModal();
}
