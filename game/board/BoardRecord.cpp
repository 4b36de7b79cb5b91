// The board's part of a saved game: its own state, every cell's piece and a running scramble. A record
// is outside data: it is read whole into a staging copy and checked before anything of it is applied.
#include "engine/DebugLog.h"
#include "engine/files/IOBuffer.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"

#include <cmath>

namespace
{

// Turns a board into a flat run of untagged values and back. Save writes the board's own state,
// then the cells, then a flag and the scramble if one is running; ReadChecked takes the same
// values in the same order into a BoardRecord. Check then tests how those values fit together,
// above all the fat pieces, which span four cells. LoadRecord changes the live board only after
// the record, and any tail that follows it, has passed; CheckRecord stops at the verdict.
constexpr int kHeaderBytes = 83;
constexpr int kCellBytes = 42;

// One cell as saved. The defaults matter: an empty cell has only its present flag in the record,
// so its other fields keep these values, and Check can look at its fatAnchor or fatPart and find
// false.
struct PieceRecord
{
    bool present = false;
    bool savedFlag = false;
    int32_t color = 0;
    int32_t eyeKind = 0;
    float faceX = 0.0f;
    float faceY = 0.0f;
    int32_t pupilKind = 0;
    float lookAngle = 0.0f;
    bool fatAnchor = false;
    bool fatPart = false;
    Point anchorOffset;
    bool locked = false;
    float lockZoom = 1.0f;
    bool super = false;
};

struct BoardRecord
{
    bool fatAllowed = false;
    float doorGap = 0.0f;
    bool doorsClosing = false;
    bool doorsOpening = false;
    int32_t chanceToLock = 0;
    int32_t allowedLocks = 0;
    bool specialPopped = false;
    bool settling = false;
    int32_t chain = 0;
    bool assist = false;
    int32_t lockGrace = 0;
    int32_t superCount = 0;
    bool dragStarted = false;
    int32_t chainGraceChance = 0;
    float columnOffset[Board::kSize] = {};
    float rowOffset[Board::kSize] = {};
    // Column by column: index i is x = i / kSize, y = i % kSize, the order of mGrid.
    PieceRecord cells[Board::kCells];
    bool scramble = false;
    // Filled only when scramble is true.
    Scrambler::Record scrambler;
};

// A NaN makes both v < low and v > high false, so range tests alone would let it through. Check
// therefore asks this first.
bool Finite(float v)
{
    return std::isfinite(v);
}

// The first fault of the record, or null when the game could have written it with at most fatLimit fat
// pieces.
const char* Check(const BoardRecord& r, int fatLimit)
{
    if (!Finite(r.doorGap) || r.doorGap < 0.0f || r.doorGap > Board::kDoorsOpen)
        return "door gap";
    if (r.chain < 0 || r.chain > 10000)
        return "chain";
    if (r.superCount < 0 || r.superCount > Board::kCells)
        return "super count";
    for (int i = 0; i < Board::kSize; ++i)
        if (!Finite(r.columnOffset[i]) || !Finite(r.rowOffset[i]) ||
            std::fabs(r.columnOffset[i]) > 100000.0f || std::fabs(r.rowOffset[i]) > 100000.0f)
            return "line offset";
    // Counts anchors, so a fat piece counts once although it fills four cells.
    int fatPieces = 0;
    for (int i = 0; i < Board::kCells; ++i)
    {
        const PieceRecord& p = r.cells[i];
        if (!p.present)
            continue;
        if (!Finite(p.faceX) || !Finite(p.faceY) || !Finite(p.lookAngle) || !Finite(p.anchorOffset.x) ||
            !Finite(p.anchorOffset.y) || !Finite(p.lockZoom))
            return "piece value not finite";
        // 0 to 7 are the colours ColourAttempt walks through; 8 is the rainbow piece that
        // RainbowAllowed counts.
        if (p.color < 0 || p.color > 8)
            return "colour";
        if (p.eyeKind < 0 || p.eyeKind > 3)
            return "eye kind";
        if (p.pupilKind < 0 || p.pupilKind > 5)
            return "pupil kind";
        if (p.fatAnchor && p.fatPart)
            return "cell both anchor and part";
        if ((p.fatAnchor || p.fatPart) && p.super)
            return "fat cell that is super";
        const int x = i / Board::kSize;
        const int y = i % Board::kSize;
        if (p.fatAnchor)
        {
            // The parts lie one cell right, below and diagonally, so this must come before the
            // lookups: an anchor at (4, 4) reaches (5, 5), the last cell, and one further would
            // index outside the grid.
            if (x > 4 || y > 4)
                return "anchor in the last row or column";
            const int parts[3][2] = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            // Each offset leads from the part back to its anchor, as MakeFat sets them. Because a
            // part holds one offset, it can satisfy only one anchor, so two fat pieces cannot
            // share a cell.
            const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
            for (int k = 0; k < 3; ++k)
            {
                const PieceRecord& part = r.cells[Board::Index(parts[k][0], parts[k][1])];
                if (!part.present || !part.fatPart || !(part.anchorOffset == offsets[k]))
                    return "anchor without its parts";
            }
            fatPieces++;
        }
        // The reverse link: without it a part could stand alone with no anchor to own it. A part
        // at (3, 2) with offset (-1, -1) needs an anchor at (2, 1).
        if (p.fatPart)
        {
            const float ax = static_cast<float>(x) + p.anchorOffset.x;
            const float ay = static_cast<float>(y) + p.anchorOffset.y;
            const bool knownOffset =
                (p.anchorOffset == Point(-1.0f, 0.0f) || p.anchorOffset == Point(0.0f, -1.0f) ||
                 p.anchorOffset == Point(-1.0f, -1.0f));
            // The order of the tests counts: an unknown offset is refused before ax and ay are
            // turned into an index. Known offsets never point right or down, so only the lower
            // bound needs testing.
            if (!knownOffset || ax < 0.0f || ay < 0.0f ||
                !r.cells[Board::Index(static_cast<int>(ax), static_cast<int>(ay))].fatAnchor)
                return "part without its anchor";
        }
    }
    if (fatPieces > fatLimit)
        return fatLimit == 1 ? "more than one fat piece" : "too many fat pieces";
    return nullptr;
}

// Reads the record into r and checks it: the first fault, or null.
const char* ReadChecked(IOBuffer& buffer, BoardRecord& r, int fatLimit)
{
    r.fatAllowed = buffer.GetBool();
    r.doorGap = buffer.GetFloat();
    r.doorsClosing = buffer.GetBool();
    r.doorsOpening = buffer.GetBool();
    r.chanceToLock = buffer.GetInt();
    r.allowedLocks = buffer.GetInt();
    r.specialPopped = buffer.GetBool();
    r.settling = buffer.GetBool();
    r.chain = buffer.GetInt();
    r.assist = buffer.GetBool();
    r.lockGrace = buffer.GetInt();
    r.superCount = buffer.GetInt();
    r.dragStarted = buffer.GetBool();
    r.chainGraceChance = buffer.GetInt();
    for (float& offset : r.columnOffset)
        offset = buffer.GetFloat();
    for (float& offset : r.rowOffset)
        offset = buffer.GetFloat();
    for (PieceRecord& p : r.cells)
    {
        p.present = buffer.GetBool();
        // Save writes nothing more for an empty cell, so reading on here would eat the next cell's
        // values.
        if (!p.present)
            continue;
        p.savedFlag = buffer.GetBool();
        p.color = buffer.GetInt();
        p.eyeKind = buffer.GetInt();
        p.faceX = buffer.GetFloat();
        p.faceY = buffer.GetFloat();
        p.pupilKind = buffer.GetInt();
        p.lookAngle = buffer.GetFloat();
        p.fatAnchor = buffer.GetBool();
        p.fatPart = buffer.GetBool();
        p.anchorOffset.x = buffer.GetFloat();
        p.anchorOffset.y = buffer.GetFloat();
        p.locked = buffer.GetBool();
        p.lockZoom = buffer.GetFloat();
        p.super = buffer.GetBool();
    }
    r.scramble = buffer.GetBool();
    bool scramblerGood = true;
    if (r.scramble && !buffer.Failed())
        scramblerGood = Scrambler::ReadRecord(buffer, r.scrambler);

    const char* fault = nullptr;
    // A short buffer is reported first, since it can also be why the scramble was bad, and Check
    // would only be judging values that were never there.
    if (buffer.Failed())
        fault = "the record is short";
    else if (!scramblerGood)
        fault = "bad scramble";
    else
        fault = Check(r, fatLimit);
    return fault;
}

} // namespace

void Board::Save(IOBuffer& target)
{
    // The buffer grows to the exact size of every value put: the record is made in one block first.
    IOBuffer buffer;
    // Room for the largest record: the header's 7 bools at one byte and 19 ints and floats at four
    // make 83, with six column and six row offsets; a cell's 6 bools and 9 numbers make 42. The 1
    // is the scramble flag. A new field needs these sums raised too.
    buffer.Reserve(kHeaderBytes + kCells * kCellBytes + 1 + Scrambler::kRecordSize);
    buffer.PutBool(mFatAllowed);
    buffer.PutFloat(mDoorGap);
    buffer.PutBool(mDoorsClosing);
    buffer.PutBool(mDoorsOpening);
    buffer.PutInt(mChanceToLock);
    buffer.PutInt(mAllowedLocks);
    buffer.PutBool(mSpecialPopped);
    buffer.PutBool(mSettling);
    buffer.PutInt(mChain);
    buffer.PutBool(mAssist);
    buffer.PutInt(mLockGrace);
    buffer.PutInt(mSuperCount);
    buffer.PutBool(mDragStarted);
    buffer.PutInt(mChainGraceChance);
    for (float offset : mColumnOffset)
        buffer.PutFloat(offset);
    for (float offset : mRowOffset)
        buffer.PutFloat(offset);
    for (int i = 0; i < kCells; ++i)
    {
        const Mopplet* p = mGrid[i];
        buffer.PutBool(p != nullptr);
        if (p == nullptr)
            continue;
        buffer.PutBool(p->mSavedFlag);
        buffer.PutInt(p->mColor);
        buffer.PutInt(p->mEyeKind);
        buffer.PutFloat(p->mFaceX);
        buffer.PutFloat(p->mFaceY);
        buffer.PutInt(p->mPupilKind);
        buffer.PutFloat(p->mLookAngle);
        buffer.PutBool(p->mFatAnchor);
        buffer.PutBool(p->mFatPart);
        buffer.PutFloat(p->mAnchorOffset.x);
        buffer.PutFloat(p->mAnchorOffset.y);
        buffer.PutBool(p->mLocked);
        buffer.PutFloat(p->mLockZoom);
        buffer.PutBool(p->mSuper);
    }
    buffer.PutBool(mScrambler != nullptr);
    if (mScrambler != nullptr)
        mScrambler->Save(buffer);
    // Appends only the bytes written, which are fewer than reserved when cells are empty or no
    // scramble runs.
    target.PutBytes(buffer.mData, buffer.mPosition);
}

bool Board::Load(IOBuffer& buffer)
{
    return LoadRecord(buffer, 1, nullptr);
}

// Applies the same test as Load, with one fat piece at most, but leaves the board as it is.
bool Board::CheckRecord(IOBuffer& buffer)
{
    BoardRecord r;
    const char* fault = ReadChecked(buffer, r, 1);
    if (fault != nullptr)
        gDebugLog.Log("Board::CheckRecord: the saved board is refused (%s)", fault);
    return fault == nullptr;
}

// Returns false with the board unchanged, or true with everything applied. A tail is further data
// that stands right behind the board's part in the same buffer, and the two are accepted or
// refused together.
bool Board::LoadRecord(IOBuffer& buffer, int fatLimit, RecordTail* tail)
{
    BoardRecord r;
    const char* fault = ReadChecked(buffer, r, fatLimit);
    if (fault == nullptr && tail != nullptr)
    {
        // A fault can still refuse the record after Read has run, so a tail should keep what it
        // reads to itself until Apply.
        fault = tail->Read(buffer);
        if (fault == nullptr && buffer.Failed())
            fault = "the record is short";
    }
    if (fault != nullptr)
    {
        gDebugLog.Log("Board::Load: refused the saved board (%s)", fault);
        return false;
    }

    mFatAllowed = r.fatAllowed;
    mDoorGap = r.doorGap;
    mDoorsClosing = r.doorsClosing;
    mDoorsOpening = r.doorsOpening;
    mChanceToLock = r.chanceToLock;
    mAllowedLocks = r.allowedLocks;
    mSpecialPopped = r.specialPopped;
    mSettling = r.settling;
    mChain = r.chain;
    mAssist = r.assist;
    mLockGrace = r.lockGrace;
    mSuperCount = r.superCount;
    mDragStarted = r.dragStarted;
    mChainGraceChance = r.chainGraceChance;
    for (int i = 0; i < kSize; ++i)
    {
        mColumnOffset[i] = r.columnOffset[i];
        mRowOffset[i] = r.rowOffset[i];
    }
    for (int i = 0; i < kCells; ++i)
    {
        const PieceRecord& p = r.cells[i];
        const int x = i / kSize;
        const int y = i % kSize;
        if (!p.present)
        {
            RemoveCellPiece(x, y, true);
            continue;
        }
        // A piece already in the cell is kept and overwritten. A new one must go into mPieces as
        // well as mGrid, because CountSuperPieces and Scramble walk that list, not the grid.
        Mopplet* piece = mGrid[i];
        if (piece == nullptr)
        {
            piece = new Mopplet(this, -1);
            mGrid[i] = piece;
            mPieces.Add(piece);
        }
        piece->mSavedFlag = p.savedFlag;
        piece->mColor = p.color;
        piece->mEyeKind = p.eyeKind;
        piece->mFaceX = p.faceX;
        piece->mFaceY = p.faceY;
        piece->mPupilKind = p.pupilKind;
        piece->mLookAngle = p.lookAngle;
        piece->mFatAnchor = p.fatAnchor;
        piece->mFatPart = p.fatPart;
        piece->mAnchorOffset = p.anchorOffset;
        piece->mLocked = p.locked;
        piece->mLockZoom = p.lockZoom;
        piece->mSuper = p.super;
    }
    if (r.scramble)
    {
        delete mScrambler;
        // The record holds the lock chance and allowance already cut by the scramble it resumes.
        mScrambler = new Scrambler(this, true);
        mScrambler->Apply(r.scrambler);
        AddChild(mScrambler);
    }
    // Runs last, so the tail meets the board already restored.
    if (tail != nullptr)
        tail->Apply();
    return true;
}
