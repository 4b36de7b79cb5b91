// Bytes as a puzzle record of "data\rarudus.txt": the layout from character 7 into a Vaze Rarudu board on
// its host, then the scramble with the seed of characters 0-2 and the count of characters 4-5 (0 when they
// are not digits), updates, drags drawn from the bytes and the solved test. A layout that is taken never
// leaves an empty cell, a piece twice or a broken fat piece.
#include "engine/App.h"
#include "engine/base/Random.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/System.h"
#include "tests/fuzz/BareGame.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace
{

int Digits(const std::string& record, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        if (i >= record.size() || record[i] < '0' || record[i] > '9')
            return 0;
        value = value * 10 + (record[i] - '0');
    }
    return value;
}

void CheckWhole(const Board& board)
{
    std::set<const Mopplet*> seen;
    int anchors = 0;
    int parts = 0;
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
        {
            const Mopplet* p = board.PieceAt(x, y);
            if (p == nullptr || !seen.insert(p).second)
                std::abort();
            parts += p->mFatPart ? 1 : 0;
            if (!p->mFatAnchor)
                continue;
            anchors++;
            if (x > 4 || y > 4)
                std::abort();
            const Mopplet* r = board.PieceAt(x + 1, y);
            const Mopplet* d = board.PieceAt(x, y + 1);
            const Mopplet* rd = board.PieceAt(x + 1, y + 1);
            if (!(r->mFatPart && r->mAnchorOffset == Point(-1.0f, 0.0f)) ||
                !(d->mFatPart && d->mAnchorOffset == Point(0.0f, -1.0f)) ||
                !(rd->mFatPart && rd->mAnchorOffset == Point(-1.0f, -1.0f)))
                std::abort();
        }
    if (parts != 3 * anchors)
        std::abort();
}

void Tick(GameInterface* host, int n)
{
    for (int i = 0; i < n; ++i)
    {
        gApp->mUpdateCount++;
        host->Tick();
        host->mBoard->BuildDrawPositions();
    }
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 512)
        return 0;
    // The screen hands each record over NUL-terminated; bytes past a NUL are never read.
    const std::string record(reinterpret_cast<const char*>(data), size);
    GameApp* game = fuzz_support::FreshBareGame(static_cast<int>(size));
    game->mRaruduMode = true;
    auto* host = new GameInterface_Rarudu(game);
    game->mGameScreen = host;
    auto* board = static_cast<Board_Rarudu*>(host->mBoard);

    const std::string layout = record.size() > 7 ? record.substr(7) : std::string();
    if (board->LoadLayout(layout.c_str()))
    {
        CheckWhole(*board);
        if (!board->IsSolved())
            std::abort();
        Tick(host, 5);
        board->Scramble(Digits(record, 0, 3), Digits(record, 4, 2));
        CheckWhole(*board);
        Tick(host, 30);
        // Drags drawn from the bytes: a line, a cell along it and a distance.
        Random rng(static_cast<int>(std::hash<std::string>()(record) & 0xFFFFFF));
        for (int i = 0; i < 12 && !board->mShowingLayout; ++i)
        {
            const int x = rng.Get(6) * Board::kCell + 40;
            const int y = rng.Get(6) * Board::kCell + 40;
            const bool rows = rng.Get(2) == 0;
            const int distance = rng.Get(260, true);
            gApp->mCaptureGadget = nullptr;
            board->HandleMouseDown(x, y, kButtonLeft);
            for (int step = 1; step <= 4; ++step)
            {
                const int d = (distance >= 0 ? 3 : -3) + distance * step / 4;
                board->HandleMouseDrag(rows ? x + d : x, rows ? y : y + d);
            }
            board->HandleMouseUp(rows ? x + distance : x, rows ? y : y + distance, kButtonLeft);
            gApp->mCaptureGadget = nullptr;
            Tick(host, 3);
            CheckWhole(*board);
        }
        (void)board->IsSolved();
    }
    delete host;
    game->mGameScreen = nullptr;
    fuzz_support::DeleteOpenedGadgets(game);
    plat::SetClock(nullptr);
    return 0;
}
