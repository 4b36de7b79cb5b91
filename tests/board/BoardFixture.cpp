/*
 * Builds a board on its host screen for each test and drives it by updates and mouse events. SetUp
 * creates the clock, tuning file and game, then MakeHost replaces the host and takes the board
 * from it. Layout and Groups settle that board before writing colours, so they follow MakeHost.
 * Drags are turned into press, move and release calls on the board, and the free functions make
 * and read the same text rows that SetColours takes.
 */
#include "BoardFixture.h"

#include "engine/App.h"

namespace board_test
{

void BoardFixture::SetUp()
{
    plat::SetClock(&mClock);
    Board::ResetSharedState();
    // Bottles no board test fills: a level-up would take the board's drags.
    std::string tuning;
    for (int n = 1; n <= 10; ++n)
        for (const char* mode : {"ClassicMopplet", "SpeedMopplet"})
            tuning += std::string(mode) + "::BottleFill_" + std::to_string(n) + "=100000\r\n";
    mFolder.WriteText("data/gamedata.cfg", tuning);
    mGame = new GameApp();
    mGame->mRandomGlasses = false;
    MakeHost(Modes());
}

void BoardFixture::TearDown()
{
    // The host goes before the game it was built with. The board pointer is only cleared, since it
    // was taken from the host.
    delete mHost;
    mHost = nullptr;
    mBoard = nullptr;
    delete mGame;
    mGame = nullptr;
    plat::SetClock(nullptr);
}

void BoardFixture::MakeHost(const Modes& modes, int seed)
{
    // Null on the first call from SetUp, where delete does nothing.
    delete mHost;
    mGame->mClassicMode = modes.classic;
    mGame->mSpeedMode = modes.speed;
    mGame->mZenMode = modes.zen;
    mGame->mExpert = modes.expert;
    mGame->mGlimmerjigMode = modes.bonus;
    // Modes starts with classic true, so a test that sets only speed, zen or bonus still gets
    // classic switched off here.
    if (modes.zen || modes.speed || modes.bonus)
        mGame->mClassicMode = false;
    mGame->mShowTips = modes.showTips;
    // Seeded before the host is built, so draws made during construction repeat too.
    gRandom.Seed(seed);
    mClock.Set(5000 + static_cast<uint32_t>(seed));
    if (modes.zen)
        mHost = new GameInterface_Zen(mGame);
    else
        mHost = new GameInterface(mGame);
    mGame->mGameScreen = mHost;
    mBoard = mHost->mBoard;
}

void BoardFixture::Settle()
{
    Tick();
    // A fatal assertion leaves only this function; a caller such as Groups runs on after a
    // failure.
    ASSERT_FALSE(mBoard->mSettling);
}

void BoardFixture::Tick(int n)
{
    for (int i = 0; i < n; ++i)
    {
        gApp->mUpdateCount++;
        mHost->Tick();
        mBoard->BuildDrawPositions();
    }
}

bool BoardFixture::RunToRest(int limit)
{
    for (int i = 0; i < limit; ++i)
    {
        // Rest is tested before each update, so a resting board returns true without ticking.
        const bool rest = mBoard->BusyCount() == 0 && mBoard->mScrambler == nullptr &&
                          !mBoard->mRowsSettling && !mBoard->mColumnsSettling && !mBoard->HasEmptyCell();
        if (rest)
            return true;
        Tick();
    }
    return false;
}

void BoardFixture::SetColours(const std::vector<std::string>& rows)
{
    for (int y = 0; y < Board::kSize; ++y)
        for (int x = 0; x < Board::kSize; ++x)
        {
            Mopplet* p = At(x, y);
            if (p == nullptr)
            {
                // A new piece must go into both the grid and the piece list; its colour is set
                // below.
                p = new Mopplet(mBoard, -1);
                mBoard->mGrid[Board::Index(x, y)] = p;
                mBoard->mPieces.Add(p);
            }
            p->ResetState(false);
            p->mAnchorOffset = Point();
            const char c = rows[y][x];
            p->mColor = c == 'R' ? 8 : c - '0';
        }
}

void BoardFixture::MakeFat(int x, int y)
{
    Mopplet* anchor = At(x, y);
    anchor->mFatAnchor = true;
    // Each offset leads from the part back to its anchor: with the anchor at (2, 2), the part at
    // (3, 3) holds (-1, -1). The anchor therefore needs a column to its right and a row below.
    const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
    const int cells[3][2] = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    for (int k = 0; k < 3; ++k)
    {
        Mopplet* part = At(cells[k][0], cells[k][1]);
        part->mFatPart = true;
        part->mAnchorOffset = offsets[k];
        part->mColor = anchor->mColor;
    }
}

void BoardFixture::DragPath(int x, int y, const std::vector<std::pair<int, int>>& points)
{
    gApp->mCaptureGadget = nullptr;
    mBoard->HandleMouseDown(x, y, kButtonLeft);
    // With no points the release falls on the press position.
    int lx = x;
    int ly = y;
    for (const auto& p : points)
    {
        mBoard->HandleMouseDrag(p.first, p.second);
        lx = p.first;
        ly = p.second;
    }
    mBoard->HandleMouseUp(lx, ly, kButtonLeft);
    gApp->mCaptureGadget = nullptr;
}

// The first move past the threshold starts the drag without moving the line: it goes 3 pixels, then the
// line follows the rest in 10-pixel moves, so it ends exactly d pixels off.
static std::vector<int> DragSteps(int d)
{
    const int sign = d >= 0 ? 1 : -1;
    std::vector<int> out = {3 * sign};
    int moved = 0;
    while (moved != d)
    {
        // For d = 25 the line moves 10, 20, 25, giving pointer steps 3, 13, 23, 28. The last move
        // is cut short, so the loop meets d exactly; d = 0 gives just the 3.
        moved = std::abs(d - moved) < 10 ? d : moved + 10 * sign;
        out.push_back(3 * sign + moved);
    }
    return out;
}

void BoardFixture::DragRow(int row, int column, int dx)
{
    const int x = column * Board::kCell + 40;
    const int y = row * Board::kCell + 40;
    std::vector<std::pair<int, int>> path;
    for (int s : DragSteps(dx))
        path.emplace_back(x + s, y);
    DragPath(x, y, path);
}

void BoardFixture::DragColumn(int column, int row, int dy)
{
    const int x = column * Board::kCell + 40;
    const int y = row * Board::kCell + 40;
    std::vector<std::pair<int, int>> path;
    for (int s : DragSteps(dy))
        path.emplace_back(x, y + s);
    DragPath(x, y, path);
}

void BoardFixture::Layout(const std::vector<std::string>& rows)
{
    Groups(rows);
    ASSERT_FALSE(mBoard->FindMatches(nullptr, true));
}

void BoardFixture::Groups(const std::vector<std::string>& rows)
{
    // Settling costs one update and comes first, so the layout is written over a board that has
    // finished it.
    Settle();
    SetColours(rows);
    ASSERT_EQ(mBoard->BusyCount(), 0);
}

std::vector<std::string> NoMove()
{
    std::vector<std::string> rows(6, std::string(6, '0'));
    // Row 0 reads 012345 and row 1 reads 345601.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            rows[y][x] = static_cast<char>('0' + (x + 3 * y) % 7);
    return rows;
}

std::vector<std::string> With(std::vector<std::string> rows,
                              const std::vector<std::tuple<int, int, char>>& cells)
{
    // Applied in order, so a cell listed twice keeps its last character.
    for (const auto& [x, y, c] : cells)
        rows[y][x] = c;
    return rows;
}

std::vector<std::string> Colours(const Board& board)
{
    std::vector<std::string> rows(Board::kSize, std::string(Board::kSize, '.'));
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
        {
            const Mopplet* p = board.PieceAt(x, y);
            // The reverse of the mapping in SetColours, so a result compares directly with a
            // layout.
            if (p != nullptr)
                rows[y][x] = p->mColor == 8 ? 'R' : static_cast<char>('0' + p->mColor);
        }
    return rows;
}

} // namespace board_test
