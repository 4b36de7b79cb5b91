// The Vaze Rarudu board: the layout text read into pieces and target, the seeded scramble, the solved
// test, drags that turn whole fat pieces and end in a plain rotation, and the target saved with the board.
#include "game/board/Board_Rarudu.h"

#include "engine/DebugLog.h"
#include "engine/audio/Sound.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"

#include <algorithm>
#include <cmath>

static const char kSite[] = "Board_Rarudu";

namespace
{

// Six rows of seven characters less the separator that the last row does not need: 6 * 7 - 1 = 41.
constexpr int kLayoutChars = 41;
constexpr int kRowStride = Board::kSize + 1;

// One cell character: its colour and whether it is the top-left cell of a fat piece; false outside the
// format.
bool DecodeCell(char c, int& colour, bool& fat)
{
    fat = false;
    if (c >= '0' && c <= '8')
        colour = c - '0';
    else if (c >= 'A' && c <= 'H')
    {
        colour = c - 'A';
        fat = true;
    }
    else if (c >= 'I' && c <= 'Q')
        colour = c - 'I';
    else
        return false;
    return true;
}

} // namespace

Board_Rarudu::Board_Rarudu(GameInterface* gameScreen) : Board(gameScreen) {}

Board_Rarudu::~Board_Rarudu() = default;

const char* Board_Rarudu::CheckLayout(const char* text, int colours[kCells], bool anchors[kCells])
{
    if (text == nullptr)
        return "no text";
    for (int i = 0; i < kLayoutChars; ++i)
    {
        if (text[i] == '\0')
            return "the text ends early";
        // The text runs row by row while the grid is indexed column first: character 9 gives x =
        // 2, y = 1 and so cell 2 * 6 + 1 = 13. x = 6 is the separator, which may be anything but
        // the terminator.
        const int x = i % kRowStride;
        const int y = i / kRowStride;
        if (x == kSize)
            continue;
        const int cell = Index(x, y);
        if (!DecodeCell(text[i], colours[cell], anchors[cell]))
            return "a character outside the format";
        if (anchors[cell] && (x == kSize - 1 || y == kSize - 1))
            return "a fat piece in the last row or column";
    }
    bool covered[kCells] = {};
    for (int x = 0; x < kSize - 1; ++x)
        for (int y = 0; y < kSize - 1; ++y)
        {
            if (!anchors[Index(x, y)])
                continue;
            for (int k = 0; k < 4; ++k)
            {
                // k = 0..3 visits the anchor, its right neighbour, the one below and the diagonal.
                // Anchors at (0, 0) and (1, 1) both claim cell (1, 1), so the second is refused.
                bool& c = covered[Index(x + k % 2, y + k / 2)];
                if (c)
                    return "fat pieces overlap";
                c = true;
            }
        }
    return nullptr;
}

bool Board_Rarudu::LoadLayout(const char* text)
{
    // Decoded into locals first, because a failed check leaves its outputs partial and the board
    // must stay untouched until the whole text has passed.
    int colours[kCells] = {};
    bool fat[kCells] = {};
    if (const char* fault = CheckLayout(text, colours, fat))
    {
        gDebugLog.Log("Board_Rarudu::LoadLayout: refused the layout (%s)", fault);
        return false;
    }

    // LandingPass tests a settling board for groups even when nothing falls, which would pop parts
    // of the layout; clearing the flag prevents that. UnfreezeInput undoes the freeze that DragEnd
    // sets after a solved puzzle.
    mSettling = false;
    UnfreezeInput();
    for (int i = 0; i < kCells; ++i)
    {
        if (mGrid[i] == nullptr)
        {
            mGrid[i] = new Mopplet(this, -1);
            mPieces.Add(mGrid[i]);
        }
        mGrid[i]->mFatAnchor = false;
        mGrid[i]->mFatPart = false;
    }
    for (int i = 0; i < kCells; ++i)
    {
        mGrid[i]->mColor = colours[i];
        mTarget[i] = static_cast<int8_t>(colours[i]);
    }
    static const Point kPartOffsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
    for (int x = 0; x < kSize - 1; ++x)
        for (int y = 0; y < kSize - 1; ++y)
        {
            if (!fat[Index(x, y)])
                continue;
            mGrid[Index(x, y)]->mFatAnchor = true;
            for (int k = 0; k < 3; ++k)
            {
                // k = 0 is the right neighbour, 1 the one below, 2 the diagonal. The offset leads
                // from the part back to its anchor in cells: anchor (2, 3) has part (3, 4) with
                // (-1, -1).
                Mopplet* part = mGrid[Index(x + (k == 1 ? 0 : 1), y + (k == 0 ? 0 : 1))];
                part->mFatPart = true;
                part->mAnchorOffset = kPartOffsets[k];
            }
        }
    // The pieces open their eyes one after another, faces lifted.
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 0)
    {
        piece->mEyesShut = true;
        piece->mEyesShutTicks = 10 + gRandom.Get(10);
        piece->mRaise = 1.0f;
    }
    LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 1)
    {
        // For listed pieces Board::Update adds 0.02 to mRaise each tick, up to 0.5, which
        // outweighs the 0.01 that Mopplet::Update takes off. The faces therefore stay lifted until
        // Scramble clears the list.
        mPreviewPieces.push_back(piece);
    }
    mShowingLayout = true;
    return true;
}

void Board_Rarudu::CarriedLines(bool rows, bool lines[kSize]) const
{
    // Passes repeat until one adds nothing, because a line joined late can meet an anchor already
    // passed over. With anchors on rows 1 and 2, pressing row 3 takes in row 2, and row 2 then
    // brings row 1. Each growing pass adds at least one line, so the loop ends.
    for (bool grew = true; grew;)
    {
        grew = false;
        for (int i = 0; i < kCells; ++i)
        {
            const Mopplet* p = mGrid[i];
            if (p == nullptr || !p->mFatAnchor)
                continue;
            const int first = rows ? i % kSize : i / kSize;
            const int second = Wrap(first + 1);
            if (lines[first] != lines[second])
            {
                lines[first] = lines[second] = true;
                grew = true;
            }
        }
    }
}

void Board_Rarudu::JoinFatLines(bool rows)
{
    bool lines[kSize] = {};
    // The pressed line keeps the first place in mDragIndex and the carried ones follow in
    // ascending order; DragEnd releases them in that order.
    const int pressed = mDragIndex[0];
    lines[pressed] = true;
    CarriedLines(rows, lines);
    // The range stays the one of the fat piece the pressed line meets first, as a scramble's carry: the
    // others may pass the edge on the way, and the release turns on until none is left split there.
    mDragCount = 1;
    for (int line = 0; line < kSize; ++line)
        if (lines[line] && line != pressed)
            mDragIndex[mDragCount++] = line;
}

bool Board_Rarudu::AnchorOnEdge() const
{
    // i / kSize is the column, i % kSize the row. An anchor at 5 in either has parts wrapped round
    // to 0, which is a split piece.
    for (int i = 0; i < kCells; ++i)
        if (mGrid[i] != nullptr && mGrid[i]->mFatAnchor && (i / kSize == kSize - 1 || i % kSize == kSize - 1))
            return true;
    return false;
}

int Board_Rarudu::CountFatPieces() const
{
    return static_cast<int>(std::count_if(std::begin(mGrid), std::end(mGrid),
                                          [](const Mopplet* p) { return p && p->mFatAnchor; }));
}

void Board_Rarudu::ScrambleStep(bool rows, int line)
{
    bool lines[kSize] = {};
    lines[line] = true;
    // Collected once, before anything turns: each rotation moves anchors, so asking again midway
    // could pick other lines and tear a fat piece apart.
    CarriedLines(rows, lines);
    for (int l = 0; l < kSize; ++l)
    {
        if (!lines[l])
            continue;
        if (rows)
            RotateRow(-1, l);
        else
            RotateColumn(-1, l);
    }
    for (const Mopplet* p : mGrid)
        if (p == nullptr)
            gDebugLog.Log("%s", rows ? "Lost Color Grid X" : "Lost Color Grid Y");
}

void Board_Rarudu::Scramble(int seed, int moves)
{
    // A generator of its own: gRandom and the board's own are left alone, so the grid depends only on the
    // seed and the count.
    Random rng(seed);
    for (int m = 0; m < moves; ++m)
    {
        // Each move takes four draws in this order, although one of a and b goes unused; dropping
        // or reordering a draw would change the grid of every seed. With b = 2, d = 0 and n = 3,
        // row 2 takes three steps left, plus any extra steps that bring a split fat piece off the
        // edge.
        const int a = rng.Get(6);
        const int b = rng.Get(6);
        const int d = rng.Get(2);
        const int n = rng.Get(12) + 1;
        const bool rows = d == 0;
        const int line = rows ? b : a;
        for (int s = 0; s < n; ++s)
        {
            ScrambleStep(rows, line);
            // A move never ends with a fat piece split across the edge.
            for (int extra = 0, limit = CountFatPieces(); extra < limit && AnchorOnEdge(); ++extra)
                ScrambleStep(rows, line);
        }
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            Mopplet* p = mGrid[Index(x, y)];
            if (p == nullptr)
                continue;
            // The pieces have jumped to new cells, and these ticks keep the jump from showing as a
            // stretch. ResetState gets true because the fat flags must survive the scramble.
            p->mSettleTicks = 25;
            p->ResetState(true);
            p->mRaise = 0.0f;
        }
    mPreviewPieces.clear();
    mShowingLayout = false;
}

bool Board_Rarudu::IsSolved() const
{
    for (int i = 0; i < kCells; ++i)
        if (mGrid[i] == nullptr || mGrid[i]->mColor != mTarget[i])
            return false;
    return true;
}

void Board_Rarudu::Update()
{
    // UpdatePreviewTimers starts a preview when it finds a timer at 2, so both are zeroed before
    // the base update during play. While a layout shows they are left to run.
    if (!mShowingLayout)
    {
        mRowReactTimer = 0;
        mColumnReactTimer = 0;
    }
    Board::Update();
}

void Board_Rarudu::DragStart(int x, int y)
{
    if (mShowingLayout)
        return;
    Board::DragStart(x, y);
}

void Board_Rarudu::DragEnd(int, int)
{
    if (mShowingLayout)
        return;
    mPreviewPieces.clear();
    UseArrowCursor();
    mEvaluatingMove = true;
    mRowReactTimer = 0;
    mColumnReactTimer = 0;
    if ((mDraggingRows || mDraggingColumns) && mDragActive && !mRowsSettling && !mColumnsSettling)
    {
        const bool rows = mDraggingRows;
        const float* offsets = rows ? mRowOffset : mColumnOffset;
        int steps = 0;
        for (int i = 0; i < mDragCount; ++i)
        {
            const int line = mDragIndex[i];
            // The sign gives the direction, the size the number of single turns: -2 calls
            // RotateRow(-1, line) twice. One line's result is handed on to the call for the next.
            steps = ReleaseSteps(offsets[line], steps);
            for (int k = 0; k < std::abs(steps); ++k)
            {
                if (rows)
                    RotateRow(steps > 0 ? 1 : -1, line);
                else
                    RotateColumn(steps > 0 ? 1 : -1, line);
            }
        }
        // While an anchor is left on the edge, all dragged lines turn one more step the same way,
        // at most six times, so their fat pieces stay whole. With steps at 0 there is no direction
        // to follow and nothing turns.
        for (int extra = 0; extra < kSize && steps != 0 && AnchorOnEdge(); ++extra)
            for (int i = 0; i < mDragCount; ++i)
            {
                if (rows)
                    RotateRow(steps > 0 ? 1 : -1, mDragIndex[i]);
                else
                    RotateColumn(steps > 0 ? 1 : -1, mDragIndex[i]);
            }
        if (mApp != nullptr)
            mApp->mSoundClick.Play(1.0f);
        std::fill(std::begin(mDragIndex), std::end(mDragIndex), 0);
        std::fill(std::begin(mRowOffset), std::end(mRowOffset), 0.0f);
        std::fill(std::begin(mColumnOffset), std::end(mColumnOffset), 0.0f);
        mDraggingRows = false;
        mDraggingColumns = false;
        if (IsSolved())
        {
            LIST_LOOP(Mopplet, piece, mPieces.mList, kSite, 2)
            {
                mPreviewPieces.push_back(piece);
            }
            // 2 is the value at which UpdatePreviewTimers starts the column preview.
            // mShowingLayout must be set with it, or the next Update would zero the timer.
            mColumnReactTimer = 2;
            mShowingLayout = true;
            if (auto* screen = dynamic_cast<GameInterface_Rarudu*>(mGameScreen))
                screen->PuzzleSolved();
            FreezeInput();
            if (mApp != nullptr)
                mApp->mSoundMultiPop.Play(1.0f);
        }
    }
    // A release that moved nothing leaves nothing being resolved either.
    mEvaluatingMove = false;
}

void Board_Rarudu::ShowHint() {}

void Board_Rarudu::Save(IOBuffer& buffer)
{
    Board::Save(buffer);
    // Written row by row although mTarget is indexed column first; Tail::Read has to walk the
    // cells in the same order.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            buffer.PutByte(static_cast<char>(mTarget[Index(x, y)]));
    buffer.PutBool(mShowingLayout);
}

bool Board_Rarudu::Load(IOBuffer& buffer)
{
    struct Tail : RecordTail
    {
        explicit Tail(Board_Rarudu& board) : mBoard(board) {}
        const char* Read(IOBuffer& in) override
        {
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    mTarget[Index(x, y)] = static_cast<int8_t>(in.GetByte());
            mShowing = in.GetBool();
            if (in.Failed())
                return "the record is short";
            for (int8_t t : mTarget)
                if (t < 0 || t > 8)
                    return "target colour";
            return nullptr;
        }
        void Apply() override
        {
            // Read fills the tail's own copy and checks it; the board's target and flag change
            // here, not while the record is still being judged.
            std::copy(std::begin(mTarget), std::end(mTarget), std::begin(mBoard.mTarget));
            mBoard.mShowingLayout = mShowing;
        }
        Board_Rarudu& mBoard;
        int8_t mTarget[kCells] = {};
        bool mShowing = false;
    };
    Tail tail(*this);
    // kCells / 4 is 9, the most fat pieces of four cells each that fit into 36 cells.
    return LoadRecord(buffer, kCells / 4, &tail);
}
