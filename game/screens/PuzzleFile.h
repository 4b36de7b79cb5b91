// The Vaze Rarudu puzzles, "data\rarudus.txt": one record a CR-ended line (LF ignored), the first 100
// lines in order. A record is a three-digit scramble seed, a separator, a two-digit move count, a
// separator and the target layout the board reads, with colours 0 to 7 only (the preview strips hold
// eight); 48 or 49 characters.
#pragma once

#include "engine/base/String.h"

#include <cstddef>

class GameApp;
class IOBuffer;

constexpr int kPuzzleCount = 100;
constexpr int kPuzzleRecordSize = 50;
constexpr int kPuzzleLayoutOffset = 7;
extern const char kPuzzleFileName[];
// The real file is a few kilobytes; a larger one is refused unread, as a file that cannot be read.
constexpr size_t kMaxPuzzleFileSize = 1024 * 1024;

using PuzzleRecords = char[kPuzzleCount][kPuzzleRecordSize];

// Why a puzzle file was refused: the first bad line (1-based; 0 when the file could not be read) and
// the reason.
struct PuzzleFileFault
{
    int mLine = 0;
    String mReason;
    // The player's text: the file and its first bad line.
    String Message() const;
};

// Reads the records from the file's bytes; false at the first bad line, with the fault filled in, a
// log line written and the records partial.
bool ReadPuzzles(IOBuffer& buffer, PuzzleRecords& records, PuzzleFileFault& fault);
// The same over the file itself.
bool ReadPuzzleFile(PuzzleRecords& records, PuzzleFileFault& fault);
// The seed and the move count of a record that ReadPuzzles took.
int PuzzleSeed(const char* record);
int PuzzleMoves(const char* record);
// An OKDialog with the fault's message, run modally.
void ShowPuzzleFileFault(GameApp* app, const PuzzleFileFault& fault);
