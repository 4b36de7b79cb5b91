// The saved game of the game screen: one file per mode in the profile's folder, the screen's record, the
// open popups' records, the mode's extras and the board's record, in that order. A saved file is outside
// data: it is read whole into plain records and checked before anything of it reaches a screen.
#pragma once

#include "engine/base/Point.h"
#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GameApp;
class IOBuffer;

namespace SavedGame
{

constexpr int32_t kMagic = 48813;
// The run-to-rest loop of a save gives up after this many board updates and saves as it stands.
constexpr int kRestLimit = 10000;
// A saved level above this never came from play.
constexpr int32_t kMaxLevel = 1000000;
// The box of a save that could not be written.
constexpr const char* kSaveErrorCaption = "Save Error";
// The box of a saved game that could not be read and is not offered.
constexpr const char* kLoadErrorCaption = "Saved Game Error";
// A long game saves well under a megabyte (the Zen picture is the largest part); a larger file is not a
// saved game and is refused unread.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

// The screen's part of a saved game.
struct ScreenRecord
{
    bool expert = false;
    int32_t score = 0;
    int32_t scrambles = 0;
    float fill = 0.0f;
    float capacity = 0.0f;
    float corkOffset = 0.0f;
    float levelupSweep = 0.0f;
    float darkness = 0.0f;
    float levelFade = 0.0f;
    int32_t level = 0;
    float bottleBounce = 0.0f;
    Point bottleOffset;
    float speedBar = 0.0f;
    float speedIncrement = 0.0f;
    bool warningShown = false;
    bool lockThresholdPassed = false;
    bool speedOverflow = false;
    bool levelupAmbience = false;
    bool noAmbientStars = false;
    int32_t fatState = 0;
    bool noHintUsed = false;
    bool noBadMove = false;
    int32_t levelsWithoutWarning = 0;
    int32_t levelsWithoutLock = 0;
    bool lockedThisGame = false;
    int32_t bonusThresholds[5] = {};
    bool levelupOpen = false;
    std::vector<uint8_t> levelup;
    bool noMovesOpen = false;
    std::vector<uint8_t> noMoves;
};

enum class Verdict
{
    Good,
    // Missing, or not a saved game of this version: the magic or the stamp differ.
    BadHeader,
    // A good header over a record that fails its checks.
    BadBody,
};

// What follows the screen's record in a mode's file, as far as it is checked before anything is loaded.
enum class Body
{
    // Classic, Speed and the secret bonus game: the plain board's record.
    Board,
    // Vaze Rarudu: the mode's extras.
    RaruduExtras,
    // Zen: the mode's extras, then the board's record.
    ZenExtras,
};

// The file of the running mode in the current profile's folder; empty in the secret bonus game.
String FileName(const GameApp& app);
String PathFor(GameApp& app);
// The body of a mode's file, by the file's name (any folder, any case).
Body BodyOf(const String& path);
// Checks the body from the buffer's position and leaves the position and the failure flag as they were.
bool BodyGood(IOBuffer& buffer, Body body);

// Reads the header and the screen's record (with the popups' records) from the buffer's position and
// checks them against the stamp; fault names the first failure.
Verdict ReadScreen(IOBuffer& buffer, const String& stamp, ScreenRecord& record, const char** fault);
// The whole reader over a file's bytes: header, screen, popups and the body.
Verdict Examine(IOBuffer& buffer, const String& stamp, Body body);
// How many refused files of one name are kept: "<file>.damaged", then "<file>.damaged2" up to this number.
constexpr int kMaxDamagedCopies = 100;

// The main menu's check of a mode's file: true when it may be continued. A file whose bytes are refused
// (empty, too large, or failing its checks) is renamed to the first free name of "<file>.damaged",
// "<file>.damaged2", ... (never over an earlier one), never deleted, and the player is told in a box naming
// the file it is kept as. A file that cannot be opened or read (no permission, an I/O error, not a regular
// file) is left where it is and told once while it stays unreadable; for the rest of the run no game is
// saved over it and no game over deletes it, until a check reads it.
bool HasValidSavedGame(GameApp& app, const String& path);
// True while the file (any spelling) is one a check of this run could not read.
bool IsLeftUnread(const String& path);
// The same for the running mode's file.
bool HasValidSavedGame(GameApp& app);

} // namespace SavedGame
