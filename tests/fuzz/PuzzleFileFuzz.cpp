// Bytes as the puzzle file: the reader takes the first 100 lines or refuses at the first bad one. Every
// record it takes is NUL-terminated inside its 50 bytes, numbers its seed and move count in range, and
// loads and scrambles on a Vaze Rarudu board (the game reads each record that way).
#include "engine/App.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "game/screens/PuzzleFile.h"
#include "platform/System.h"
#include "tests/fuzz/BareGame.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    IOBuffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    static PuzzleRecords records;
    std::memset(records, 0x7F, sizeof records);
    PuzzleFileFault fault;
    const bool taken = ReadPuzzles(buffer, records, fault);
    if (!taken && (fault.mLine < 1 || fault.mLine > kPuzzleCount || fault.mReason.IsNull()))
        std::abort();
    if (taken)
    {
        GameApp* game = fuzz_support::FreshBareGame(static_cast<int>(size));
        game->mRaruduMode = true;
        auto* host = new GameInterface_Rarudu(game);
        game->mGameScreen = host;
        auto* board = static_cast<Board_Rarudu*>(host->mBoard);
        for (const char* record : records)
        {
            if (std::memchr(record, '\0', kPuzzleRecordSize) == nullptr)
                std::abort();
            const int seed = PuzzleSeed(record);
            const int moves = PuzzleMoves(record);
            if (seed < 0 || seed > 999 || moves < 0 || moves > 99)
                std::abort();
            if (!board->LoadLayout(record + kPuzzleLayoutOffset))
                std::abort();
            board->Scramble(seed, moves);
            for (int i = 0; i < Board::kCells; ++i)
                if (board->mGrid[i] == nullptr || board->mGrid[i]->mColor > 7)
                    std::abort();
        }
        delete host;
        game->mGameScreen = nullptr;
        fuzz_support::DeleteOpenedGadgets(game);
        plat::SetClock(nullptr);
    }
    return 0;
}
