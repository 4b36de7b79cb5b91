// The Vaze Rarudu board: layouts read into pieces and target, the seeded scramble (golden grids, a model
// of single moves, fat pieces carried whole and never left across the edge), drags that turn every line
// their fat pieces join, the solved test and its call to the game screen, the saved record with its 37
// bytes, and the layouts and records it refuses.
#include "BoardFixture.h"

#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/board/Board_Rarudu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace board_test
{
namespace
{

class CountingHost : public GameInterface_Rarudu
{
public:
    using GameInterface_Rarudu::GameInterface_Rarudu;
    void PuzzleSolved() override { mSolved++; }
    int mSolved = 0;
};

// Six rows joined by separators: the layout text a puzzle record holds from its eighth character.
std::string Text(const std::vector<std::string>& rows)
{
    std::string out;
    for (size_t y = 0; y < rows.size(); ++y)
        out += rows[y] + (y + 1 < rows.size() ? "/" : ".");
    return out;
}

const std::vector<std::string> kPlain = {"012345", "123450", "234501", "345012", "450123", "501234"};
// One fat piece of colour 3 with its anchor at (1, 2).
const std::vector<std::string> kOneFat = {"012345", "123450", "2DL501", "3LL012", "450123", "501234"};
// Two fat pieces sharing row 1: colour 0 at (0, 0) and colour 2 at (2, 1).
const std::vector<std::string> kTwoFat = {"AI2345", "IICK50", "23KK01", "345012", "450123", "501234"};
// Three, each sharing a row with the next: (0, 0), (2, 1) and colour 4 at (4, 2).
const std::vector<std::string> kThreeFat = {"AI2345", "IICK50", "23KKEM", "3450MM", "450123", "501234"};

class RaruduBoard : public BoardFixture
{
protected:
    void MakeRarudu(int seed = 1)
    {
        delete mHost;
        mGame->mClassicMode = false;
        mGame->mRaruduMode = true;
        mGame->mShowTips = false;
        gRandom.Seed(seed);
        mCounting = new CountingHost(mGame);
        mHost = mCounting;
        mGame->mGameScreen = mHost;
        mBoard = mHost->mBoard;
        mRarudu = dynamic_cast<Board_Rarudu*>(mBoard);
        ASSERT_NE(mRarudu, nullptr);
    }
    void Show(const std::vector<std::string>& rows, int seed = 1)
    {
        MakeRarudu(seed);
        ASSERT_TRUE(mRarudu->LoadLayout(Text(rows).c_str()));
    }
    // In play on the layout but never solved: a target no piece can show.
    void PlayUnsolvable(const std::vector<std::string>& rows)
    {
        Show(rows);
        mRarudu->Scramble(1, 0);
        mRarudu->mTarget[Board::Index(5, 5)] = 8;
        Tick();
    }

    // Each fat piece is four cells of one anchor with the parts at their offsets, every anchor in columns
    // and rows 0..4; the anchors' cells.
    std::vector<std::pair<int, int>> WholeFatPieces()
    {
        std::vector<std::pair<int, int>> anchors;
        int parts = 0;
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 6; ++y)
            {
                const Mopplet* p = At(x, y);
                EXPECT_NE(p, nullptr);
                if (p == nullptr)
                    continue;
                parts += p->mFatPart ? 1 : 0;
                if (!p->mFatAnchor)
                    continue;
                anchors.emplace_back(x, y);
                EXPECT_LT(x, 5);
                EXPECT_LT(y, 5);
                if (x > 4 || y > 4)
                    continue;
                const Mopplet* r = At(x + 1, y);
                const Mopplet* d = At(x, y + 1);
                const Mopplet* rd = At(x + 1, y + 1);
                EXPECT_TRUE(r->mFatPart && r->mAnchorOffset == Point(-1.0f, 0.0f)) << x << "," << y;
                EXPECT_TRUE(d->mFatPart && d->mAnchorOffset == Point(0.0f, -1.0f)) << x << "," << y;
                EXPECT_TRUE(rd->mFatPart && rd->mAnchorOffset == Point(-1.0f, -1.0f)) << x << "," << y;
            }
        EXPECT_EQ(parts, 3 * static_cast<int>(anchors.size()));
        return anchors;
    }

    // Press at a cell's middle, move 3 px (the drag starts), then the rest; the button stays down.
    void Hold(int x, int y, int dx, int dy)
    {
        gApp->mCaptureGadget = nullptr;
        const int px = x * 80 + 40;
        const int py = y * 80 + 40;
        mBoard->HandleMouseDown(px, py, kButtonLeft);
        const int sx = dx > 0 ? 3 : dx < 0 ? -3 : 0;
        const int sy = dy > 0 ? 3 : dy < 0 ? -3 : 0;
        mBoard->HandleMouseDrag(px + sx, py + sy);
        mBoard->HandleMouseDrag(px + sx + dx, py + sy + dy);
        mLast = {px + sx + dx, py + sy + dy};
    }
    void Release()
    {
        mBoard->HandleMouseUp(mLast.first, mLast.second, kButtonLeft);
        gApp->mCaptureGadget = nullptr;
    }

    CountingHost* mCounting = nullptr;
    Board_Rarudu* mRarudu = nullptr;
    std::pair<int, int> mLast;
};

TEST_F(RaruduBoard, ALayoutShowsItsColoursFatPiecesAndTarget)
{
    Show(kTwoFat);
    EXPECT_FALSE(mBoard->mSettling);
    EXPECT_TRUE(mRarudu->mShowingLayout);
    EXPECT_EQ(Colours(*mBoard),
              (std::vector<std::string>{"002345", "002250", "232201", "345012", "450123", "501234"}));
    for (int i = 0; i < Board::kCells; ++i)
        EXPECT_EQ(mRarudu->mTarget[i], mBoard->mGrid[i]->mColor);
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}));
    // Every piece opens its eyes after 10 to 19 ticks, its face lifted; all of them are raised by the board.
    std::set<int> delays;
    for (const Mopplet* p : mBoard->mGrid)
    {
        EXPECT_TRUE(p->mEyesShut);
        EXPECT_GE(p->mEyesShutTicks, 10);
        EXPECT_LE(p->mEyesShutTicks, 19);
        delays.insert(p->mEyesShutTicks);
        EXPECT_EQ(p->mRaise, 1.0f);
    }
    EXPECT_GT(delays.size(), 3u);
    EXPECT_EQ(mBoard->mPreviewPieces.size(), 36u);
    // It stays as laid out while it shows: nothing settles, pops or refills.
    Tick(300);
    EXPECT_EQ(Colours(*mBoard),
              (std::vector<std::string>{"002345", "002250", "232201", "345012", "450123", "501234"}));
    EXPECT_EQ(mBoard->BusyCount(), 0);
    for (const Mopplet* p : mBoard->mGrid)
        EXPECT_NEAR(p->mRaise, 0.5f, 0.011f);

    // The rainbow letter and any separator are in the format; the last separator is never read.
    std::string text = Text({"Q12345", "123450", "234501", "345012", "450123", "50123Q"});
    text[6] = 'x';
    text.resize(41);
    ASSERT_TRUE(mRarudu->LoadLayout(text.c_str()));
    EXPECT_EQ(At(0, 0)->mColor, 8);
    EXPECT_EQ(At(5, 5)->mColor, 8);
    EXPECT_TRUE(WholeFatPieces().empty()) << "a new layout clears the old fat pieces";
}

TEST_F(RaruduBoard, OneSeedAndCountGiveOneGridWhateverTheGenerators)
{
    struct Case
    {
        const std::vector<std::string>* layout;
        int seed, moves;
        std::vector<std::string> grid;
    };
    // The grids agree with a model written apart from the game (its own copy of the generator).
    const Case cases[] = {
        {&kPlain, 123, 20, {"055153", "242053", "113012", "453220", "101453", "404432"}},
        {&kOneFat, 457, 30, {"242504", "405521", "135311", "500223", "030333", "142331"}},
        {&kThreeFat, 88, 45, {"555243", "221250", "224444", "104420", "320053", "340003"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        std::vector<std::string> first;
        for (int generators : {1, 999})
        {
            Show(*c.layout, generators);
            mBoard->mRandom.Seed(generators * 7);
            mRarudu->Scramble(c.seed, c.moves);
            EXPECT_FALSE(mRarudu->mShowingLayout);
            WholeFatPieces();
            if (first.empty())
                first = Colours(*mBoard);
            else
                EXPECT_EQ(Colours(*mBoard), first);
        }
        EXPECT_EQ(first, c.grid);
    }
}

TEST_F(RaruduBoard, NoMovesStillStartPlay)
{
    Show(kOneFat);
    At(0, 0)->Lock();
    At(4, 4)->mSuper = true;
    At(5, 0)->StartStaring();
    const std::vector<std::string> shown = Colours(*mBoard);
    mRarudu->Scramble(5, 0);
    EXPECT_EQ(Colours(*mBoard), shown);
    EXPECT_FALSE(mRarudu->mShowingLayout);
    EXPECT_TRUE(mBoard->mPreviewPieces.empty());
    for (const Mopplet* p : mBoard->mGrid)
    {
        EXPECT_EQ(p->mSettleTicks, 25);
        EXPECT_EQ(p->mRaise, 0.0f);
        EXPECT_FALSE(p->mLocked || p->mSuper || p->mStaring);
    }
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(mRarudu->IsSolved());
}

// One move of the scramble against a model of it: the moved line turns left or up by its count; a line
// holding either half of the fat piece turns with the fat piece's other line, and a step that leaves the
// anchor in the last column or row is followed by one more.
TEST_F(RaruduBoard, SingleMovesCarryFatPiecesWholeAcrossTheEdge)
{
    struct Seen
    {
        bool plainRows = false, plainColumns = false;
        bool topHalf = false, bottomHalf = false, leftHalf = false, rightHalf = false, extra = false;
    } seen;
    MakeRarudu();
    for (int seed = 0; seed < 400; ++seed)
    {
        Random rng(seed);
        const int a = rng.Get(6);
        const int b = rng.Get(6);
        const int d = rng.Get(2);
        const int n = rng.Get(12) + 1;
        const bool rows = d == 0;
        const int line = rows ? b : a;
        for (const auto* layout : {&kPlain, &kOneFat})
        {
            const bool fat = layout == &kOneFat;
            // The fat piece's lines along the move: rows 2 and 3, columns 1 and 2.
            const bool carried = fat && (rows ? (line == 2 || line == 3) : (line == 1 || line == 2));
            // Where the anchor goes, one step at a time, and how many steps the lines turn in all.
            int anchor = 1 + (rows ? 0 : 1);
            int total = 0;
            bool extra = false;
            for (int s = 0; s < n; ++s)
            {
                total++;
                if (!carried)
                    continue;
                anchor = (anchor + 5) % 6;
                if (anchor == 5)
                {
                    anchor = 4;
                    total++;
                    extra = true;
                }
            }
            ASSERT_TRUE(mRarudu->LoadLayout(Text(*layout).c_str()));
            const std::vector<std::string> original = Colours(*mBoard);
            std::vector<std::string> expected = original;
            std::vector<int> lines = {line};
            if (carried)
                lines = rows ? std::vector<int>{2, 3} : std::vector<int>{1, 2};
            for (int l : lines)
                for (int k = 0; k < 6; ++k)
                {
                    const int from = (k + total) % 6;
                    if (rows)
                        expected[l][k] = original[l][from];
                    else
                        expected[k][l] = original[from][l];
                }
            mRarudu->Scramble(seed, 1);
            SCOPED_TRACE(testing::Message() << "seed " << seed << (rows ? " row " : " column ") << line
                                            << " steps " << n << (fat ? " fat" : ""));
            ASSERT_EQ(Colours(*mBoard), expected);
            if (fat)
            {
                const auto anchors = WholeFatPieces();
                ASSERT_EQ(anchors.size(), 1u);
                const int along = rows ? anchors[0].first : anchors[0].second;
                if (carried)
                {
                    EXPECT_EQ(along, anchor);
                }
                seen.topHalf |= carried && rows && line == 2;
                seen.bottomHalf |= carried && rows && line == 3;
                seen.leftHalf |= carried && !rows && line == 1;
                seen.rightHalf |= carried && !rows && line == 2;
                seen.extra |= extra;
            }
            else
            {
                seen.plainRows |= rows;
                seen.plainColumns |= !rows;
            }
        }
    }
    EXPECT_TRUE(seen.plainRows && seen.plainColumns);
    EXPECT_TRUE(seen.topHalf && seen.bottomHalf && seen.leftHalf && seen.rightHalf);
    EXPECT_TRUE(seen.extra);
}

TEST_F(RaruduBoard, ScramblesOverManySeedsKeepEveryFatPieceWhole)
{
    MakeRarudu();
    for (const auto* layout : {&kTwoFat, &kThreeFat})
        for (int seed = 0; seed < 150; ++seed)
        {
            SCOPED_TRACE(seed);
            ASSERT_TRUE(mRarudu->LoadLayout(Text(*layout).c_str()));
            std::vector<int> counts(9, 0);
            std::set<const Mopplet*> pieces;
            for (const Mopplet* p : mBoard->mGrid)
            {
                counts[p->mColor]++;
                pieces.insert(p);
            }
            mRarudu->Scramble(seed, 1 + seed % 40);
            EXPECT_EQ(WholeFatPieces().size(), layout == &kTwoFat ? 2u : 3u);
            std::vector<int> after(9, 0);
            for (const Mopplet* p : mBoard->mGrid)
            {
                after[p->mColor]++;
                EXPECT_EQ(pieces.count(p), 1u);
            }
            EXPECT_EQ(after, counts);
            if (HasFailure())
                return;
        }
}

TEST_F(RaruduBoard, DragsTurnEveryLineTheirFatPiecesJoin)
{
    PlayUnsolvable(kTwoFat);
    // Row 0 holds the first fat piece, whose row 1 holds the second: three rows, as far as the first goes.
    Hold(3, 0, 80, 0);
    ASSERT_TRUE(mBoard->mDraggingRows);
    EXPECT_EQ(mBoard->mDragCount, 3);
    EXPECT_EQ(std::vector<int>(mBoard->mDragIndex, mBoard->mDragIndex + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mBoard->mDragMin, 0.0f);
    EXPECT_EQ(mBoard->mDragMax, 320.0f);
    EXPECT_TRUE(mBoard->IsRowDragged(2));
    EXPECT_FALSE(mBoard->IsRowDragged(3));
    Release();
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}}));
    EXPECT_EQ(Colours(*mBoard),
              (std::vector<std::string>{"500234", "000225", "123220", "345012", "450123", "501234"}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mBoard->mRowOffset[i], 0.0f);
    EXPECT_FALSE(mBoard->mRowsSettling);

    // Pushed past the range of the row's own fat piece, the lines stop at it: one cell more.
    DragRow(2, 0, 200);
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{2, 0}, {4, 1}}));

    // A column of the second fat piece only: its two columns.
    Hold(4, 4, 0, 80);
    EXPECT_EQ(mBoard->mDragCount, 2);
    EXPECT_EQ(mBoard->mDragMin, -80.0f);
    EXPECT_EQ(mBoard->mDragMax, 240.0f);
    Release();
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{2, 0}, {4, 2}}));

    // Three fat pieces on rows 0..3 that fill the columns end to end: the first one's range holds, and
    // the one pushed across the edge takes the rows one cell further, as a scramble's move does.
    PlayUnsolvable(kThreeFat);
    Hold(5, 0, 80, 0);
    EXPECT_EQ(mBoard->mDragCount, 4);
    EXPECT_EQ(mBoard->mDragMin, 0.0f);
    EXPECT_EQ(mBoard->mDragMax, 320.0f);
    Release();
    EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{0, 2}, {2, 0}, {4, 1}}));
    EXPECT_EQ(Colours(*mBoard),
              (std::vector<std::string>{"450023", "500022", "442322", "443450", "450123", "501234"}));

    // Random drags on shared lines leave every fat piece whole.
    Random rng(77);
    for (int i = 0; i < 150; ++i)
    {
        const int line = rng.Get(6);
        const int other = rng.Get(6);
        const int distance = rng.Get(300, true);
        if (rng.Get(2) == 0)
            DragRow(line, other, distance);
        else
            DragColumn(line, other, distance);
        Tick();
        ASSERT_EQ(WholeFatPieces().size(), 3u) << i;
    }
}

TEST_F(RaruduBoard, AReleaseTurnsToTheNearestCellWithoutGliding)
{
    PlayUnsolvable(kPlain);
    gApp->mArrowCursor = static_cast<plat::CursorHandle>(71);
    gApp->mDragCursor = static_cast<plat::CursorHandle>(72);
    const std::vector<std::string> start = Colours(*mBoard);
    DragRow(2, 0, 39);
    EXPECT_EQ(Colours(*mBoard), start);
    EXPECT_FALSE(mBoard->mRowsSettling);
    EXPECT_EQ(mBoard->mCursor, gApp->mArrowCursor);
    DragRow(2, 0, 40);
    EXPECT_EQ(Colours(*mBoard)[2], "123450") << "one cell to the right";
    DragRow(2, 0, -40);
    EXPECT_EQ(Colours(*mBoard), start);
    DragColumn(4, 0, 119);
    EXPECT_EQ(Colours(*mBoard)[0][4], '3');
    DragColumn(4, 0, 120);
    EXPECT_EQ(Colours(*mBoard)[0][4], '1');
    EXPECT_FALSE(mBoard->mColumnsSettling);
    EXPECT_FALSE(mBoard->mEvaluatingMove);
    EXPECT_EQ(mCounting->mSolved, 0);
    // No hint is ever shown.
    mBoard->ShowHint();
    EXPECT_EQ(mBoard->mShownHint, nullptr);
    EXPECT_EQ(mBoard->mStoredHint.first.x, -1.0f);
}

TEST_F(RaruduBoard, TheSolvedTestIgnoresFatFlags)
{
    Show(kTwoFat);
    EXPECT_TRUE(mRarudu->IsSolved());
    for (Mopplet* p : mBoard->mGrid)
        p->mFatAnchor = p->mFatPart = false;
    At(3, 4)->mFatAnchor = true;
    EXPECT_TRUE(mRarudu->IsSolved()) << "another fat arrangement with the right colours";
    std::swap(mBoard->mGrid[Board::Index(0, 5)], mBoard->mGrid[Board::Index(1, 5)]);
    EXPECT_FALSE(mRarudu->IsSolved());
}

TEST_F(RaruduBoard, SolvingFreezesInputAndTellsTheScreenOnce)
{
    // While a layout shows, presses start no drag and releasing does nothing.
    Show(kPlain);
    DragRow(2, 0, 80);
    EXPECT_EQ(Colours(*mBoard), kPlain);
    EXPECT_EQ(mCounting->mSolved, 0);

    // A scramble of one row one step to the left, turned back by one drag.
    int seed = 0;
    int row = 0;
    for (;; ++seed)
    {
        Random rng(seed);
        rng.Get(6);
        row = rng.Get(6);
        if (rng.Get(2) == 0 && rng.Get(12) == 0)
            break;
    }
    mRarudu->Scramble(seed, 1);
    ASSERT_FALSE(mRarudu->IsSolved());
    Tick();
    DragRow(row, 0, 80);
    EXPECT_EQ(mCounting->mSolved, 1);
    EXPECT_TRUE(mRarudu->mShowingLayout);
    EXPECT_TRUE(mBoard->mInputFrozen);
    EXPECT_EQ(mBoard->mPreviewPieces.size(), 36u);
    EXPECT_EQ(mBoard->mColumnReactTimer, 2);
    Tick(30);
    for (const Mopplet* p : mBoard->mGrid)
        EXPECT_GT(p->mRaise, 0.2f) << "the solved pieces lift their faces";
    DragRow(row, 0, 80);
    EXPECT_EQ(Colours(*mBoard), kPlain) << "solved: drags are refused";
    EXPECT_EQ(mCounting->mSolved, 1);
    // Frozen: a press pokes nothing.
    mBoard->HandleMouseDown(40, 40, kButtonLeft);
    mBoard->HandleMouseUp(40, 40, kButtonLeft);
    gApp->mCaptureGadget = nullptr;
    EXPECT_EQ(mBoard->mPokedPiece, nullptr);
    // The next layout lets the mouse play again.
    ASSERT_TRUE(mRarudu->LoadLayout(Text(kOneFat).c_str()));
    EXPECT_FALSE(mBoard->mInputFrozen);
}

TEST_F(RaruduBoard, TheRecordCarriesTargetAndFlagIn37Bytes)
{
    for (bool scrambled : {true, false})
    {
        SCOPED_TRACE(scrambled ? "in play" : "showing");
        Show(kTwoFat);
        if (scrambled)
            mRarudu->Scramble(31, 12);
        Tick(3);
        IOBuffer board;
        mRarudu->Board::Save(board);
        IOBuffer saved;
        mRarudu->Save(saved);
        ASSERT_EQ(saved.mSize, board.mSize + 37);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.mData), static_cast<size_t>(board.mSize)),
                  std::string(reinterpret_cast<const char*>(board.mData), static_cast<size_t>(board.mSize)));
        // The targets row by row, then the flag.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(saved.mData[board.mSize + y * 6 + x], kTwoFat[y][x] < 'A'    ? kTwoFat[y][x] - '0'
                                                                : kTwoFat[y][x] <= 'H' ? kTwoFat[y][x] - 'A'
                                                                                       : kTwoFat[y][x] - 'I');
        EXPECT_EQ(saved.mData[board.mSize + 36], scrambled ? 0 : 1);
        const std::vector<std::string> colours = Colours(*mBoard);

        MakeRarudu(9);
        saved.Rewind();
        ASSERT_TRUE(mRarudu->Load(saved));
        EXPECT_EQ(Colours(*mBoard), colours);
        EXPECT_EQ(mRarudu->mShowingLayout, !scrambled);
        EXPECT_EQ(WholeFatPieces().size(), 2u);
        IOBuffer again;
        mRarudu->Save(again);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.mData), static_cast<size_t>(again.mSize)),
                  std::string(reinterpret_cast<const char*>(saved.mData), static_cast<size_t>(saved.mSize)));

        // The ordinary board holds one fat piece at most: it refuses the board's part.
        MakeHost(Modes());
        board.Rewind();
        EXPECT_FALSE(mBoard->Load(board));
    }
}

TEST_F(RaruduBoard, LayoutsOutsideTheFormatChangeNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    auto with = [](int at, char c)
    {
        std::string t = Text(kPlain);
        t[static_cast<size_t>(at)] = c;
        return t;
    };
    const std::vector<Case> cases = {
        {"digit 9", with(3, '9')},
        {"letter R", with(10, 'R')},
        {"lower case", with(0, 'a')},
        {"a space", with(40, ' ')},
        {"ends at once", ""},
        {"ends in the third row", Text(kPlain).substr(0, 20)},
        {"ends before the last cell", Text(kPlain).substr(0, 40)},
        {"fat in the last column", Text({"01234A", "123450", "234501", "345012", "450123", "501234"})},
        {"fat in the last row", Text({"012345", "123450", "234501", "345012", "450123", "A01234"})},
        {"fat pieces side by side", Text({"AB2345", "IJ3450", "234501", "345012", "450123", "501234"})},
        {"fat pieces corner to corner", Text({"AI2345", "IB3450", "2JJ501", "345012", "450123", "501234"})},
        {"fat pieces one above the other",
         Text({"AI2345", "BI3450", "JJ4501", "345012", "450123", "501234"})},
    };
    Show(kOneFat);
    mRarudu->Scramble(3, 4);
    const std::vector<std::string> colours = Colours(*mBoard);
    const std::vector<int8_t> target(mRarudu->mTarget, mRarudu->mTarget + 36);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mRarudu->LoadLayout(c.text.c_str()));
        EXPECT_EQ(Colours(*mBoard), colours);
        EXPECT_EQ(std::vector<int8_t>(mRarudu->mTarget, mRarudu->mTarget + 36), target);
        EXPECT_FALSE(mRarudu->mShowingLayout);
        EXPECT_EQ(WholeFatPieces().size(), 1u);
    }
    EXPECT_FALSE(mRarudu->LoadLayout(nullptr));
}

TEST_F(RaruduBoard, RecordsTheGameNeverWritesAreRefused)
{
    Show(kTwoFat);
    mRarudu->Scramble(31, 12);
    IOBuffer good;
    mRarudu->Save(good);
    const std::string bytes(reinterpret_cast<const char*>(good.mData), static_cast<size_t>(good.mSize));
    const size_t tail = bytes.size() - 37;
    // The cell entries start at 83 and take 42 bytes each (every cell is present); byte 26 is the anchor
    // flag.
    size_t anchorFlag = 0;
    for (int i = 0; i < 36 && anchorFlag == 0; ++i)
        if (mBoard->mGrid[i]->mFatAnchor)
            anchorFlag = 83 + static_cast<size_t>(i) * 42 + 26;
    ASSERT_NE(anchorFlag, 0u);
    struct Case
    {
        const char* name;
        std::string record;
    };
    auto with = [&](size_t at, char c)
    {
        std::string r = bytes;
        r[at] = c;
        return r;
    };
    const std::vector<Case> cases = {
        {"cut in the board's record", bytes.substr(0, 900)},
        {"cut in the targets", bytes.substr(0, tail + 20)},
        {"cut before the flag", bytes.substr(0, tail + 36)},
        {"target colour 9", with(tail + 7, 9)},
        {"target colour -1", with(tail + 35, static_cast<char>(0xFF))},
        {"a fat piece without its anchor", with(anchorFlag, 0)},
    };
    MakeRarudu(4);
    ASSERT_TRUE(mRarudu->LoadLayout(Text(kOneFat).c_str()));
    const std::vector<std::string> colours = Colours(*mBoard);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IOBuffer in;
        in.SetData(c.record.data(), static_cast<int>(c.record.size()));
        EXPECT_FALSE(mRarudu->Load(in));
        EXPECT_EQ(Colours(*mBoard), colours);
        EXPECT_TRUE(mRarudu->mShowingLayout);
        EXPECT_EQ(mRarudu->mTarget[Board::Index(1, 2)], 3);
        EXPECT_EQ(WholeFatPieces(), (std::vector<std::pair<int, int>>{{1, 2}}));
    }
}

// The fuzz targets' seeds: the record of three fat pieces on shared lines is taken whole and saves back
// to its bytes; the puzzle records are taken but for the one whose fat pieces overlap.
TEST_F(RaruduBoard, TheFuzzSeedsAreTaken)
{
    const std::string corpus = std::string(MOPPLET_SOURCE_DIR) + "/tests/fuzz/corpus/";
    auto read = [](const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string record = read(corpus + "boardrecord/rarudu.rec");
    ASSERT_EQ(record.size(), 1596u + 37u);
    MakeRarudu();
    IOBuffer in;
    in.SetData(record.data(), static_cast<int>(record.size()));
    ASSERT_TRUE(mRarudu->Load(in));
    EXPECT_EQ(WholeFatPieces().size(), 3u);
    IOBuffer out;
    mRarudu->Save(out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.mData), static_cast<size_t>(out.mSize)), record);

    for (const char* name : {"plain", "onefat", "twofat", "threefat", "sharedlines", "overlap"})
    {
        SCOPED_TRACE(name);
        const std::string line = read(corpus + "rarudulayout/" + name + ".txt");
        ASSERT_EQ(line.size(), 49u);
        EXPECT_EQ(mRarudu->LoadLayout(line.c_str() + 7), std::string(name) != "overlap");
    }
}

} // namespace
} // namespace board_test
