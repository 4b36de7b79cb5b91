// Bytes as the board's part of a saved game, loaded into a fresh board on its host, and the same bytes as
// the Vaze Rarudu board's record (the board's part, the 36 targets and the flag) on its own host: a record
// that is taken saves back to the same bytes (bools read as 0 or 1), and the board then runs clean until it
// has been at rest a while (200 updates at most).
#include "engine/App.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Board_Rarudu.h"
#include "game/screens/GameInterface.h"
#include "platform/System.h"
#include "tests/fuzz/BareGame.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The record's own bytes with every bool made 0 or 1, as a save writes them, cut where the board's part
// ends; with rarudu the targets and the flag behind it too.
std::vector<uint8_t> Normalised(const uint8_t* data, size_t size, bool rarudu)
{
    std::vector<uint8_t> bytes(data, data + size);
    auto boolAt = [&](size_t at)
    {
        if (at < bytes.size())
            bytes[at] = bytes[at] == 1 ? 1 : 0;
    };
    for (size_t at : {0u, 5u, 6u, 15u, 16u, 21u, 30u})
        boolAt(at);
    size_t pos = 83;
    for (int i = 0; i < 36 && pos < bytes.size(); ++i)
    {
        boolAt(pos);
        if (bytes[pos] == 1)
        {
            for (size_t field : {1u, 26u, 27u, 36u, 41u})
                boolAt(pos + field);
            pos += 42;
        }
        else
            pos += 1;
    }
    if (pos < bytes.size())
    {
        boolAt(pos);
        pos += bytes[pos] == 1 ? 1 + 88 : 1;
    }
    if (rarudu)
    {
        pos += 36;
        boolAt(pos);
        pos += 1;
    }
    bytes.resize(pos < bytes.size() ? pos : bytes.size());
    return bytes;
}

// The record's plain part as the saved-game check reads it: the board's reader must agree.
bool CheckedAsPlain(const uint8_t* data, size_t size)
{
    IOBuffer bytes;
    bytes.SetData(data, static_cast<int>(size));
    return Board::CheckRecord(bytes);
}

// Loads the bytes into the spare host's board; a taken record must save back to them and run clean.
template <class Host>
void Check(fuzz_support::SpareScreen<Host>& spare, GameApp* game, const uint8_t* data, size_t size,
           bool rarudu)
{
    Board* board = spare.Get(game)->mBoard;
    IOBuffer in;
    in.SetData(data, static_cast<int>(size));
    const bool taken = board->Load(in);
    if (!rarudu && taken != CheckedAsPlain(data, size))
        std::abort();
    if (!taken)
    {
        game->mGameScreen = nullptr;
        return;
    }
    Host* host = spare.Take();
    gRandom.Seed(static_cast<int>(size));
    IOBuffer out;
    board->Save(out);
    const std::vector<uint8_t> expected = Normalised(data, size, rarudu);
    if (expected.size() != static_cast<size_t>(out.mSize) ||
        std::memcmp(expected.data(), out.mData, expected.size()) != 0)
        std::abort();
    fuzz_support::RunUntilAtRest(*board, 200,
                                 [&]
                                 {
                                     host->Tick();
                                     board->BuildDrawPositions();
                                 });
    if (board->mPieces.Count() > Board::kCells + static_cast<int>(board->mFalling.size()))
        std::abort();
    delete host;
    game->mGameScreen = nullptr;
    fuzz_support::DeleteOpenedGadgets(game);
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static fuzz_support::SpareScreen<GameInterface> plain;
    static fuzz_support::SpareScreen<GameInterface_Rarudu> rarudu;
    GameApp* game = fuzz_support::FreshBareGame(1);
    game->mClassicMode = true;
    Check(plain, game, data, size, false);
    game->mRaruduMode = true;
    Check(rarudu, game, data, size, true);
    plat::SetClock(nullptr);
    return 0;
}
