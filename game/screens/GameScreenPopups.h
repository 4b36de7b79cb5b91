// Where the game screen opens, pauses, saves and ends its popups, the in-game menu, the save notice, the
// pause screen and the trophy award: one place for every call into them.
#pragma once

#include <cstdint>
#include <vector>

class GameApp;
class GameInterface;
class IOBuffer;

namespace GameScreenPopups
{

// Sizes of the popups' records inside a saved game.
constexpr int kLevelupRecordSize = 60;
constexpr int kNoMovesRecordSize = 44;

void OpenLevelup(GameInterface& screen);
// False when no popup opened.
bool OpenNoMoves(GameInterface& screen);
// Pauses or resumes the open level-up and no-moves popups.
void Pause(GameInterface& screen, bool pause);
// Kills the open level-up and no-moves popups and forgets them.
void Kill(GameInterface& screen);
// The in-game menu's answer: 1 leaves the game, 0 returns to it.
int RunGameMenu(GameApp& app);
void RunSaveNotice(GameApp& app);
void OpenPauseScreen(GameApp& app);
// The level-up popup's spiral turn in degrees; 0 without the popup.
float SpiralAngle(GameInterface& screen);
// Shows the award of trophy n and returns when it has ended.
void ShowTrophy(GameInterface& screen, int n);

// The open popups' records, appended to a saved game.
void SaveLevelup(GameInterface& screen, IOBuffer& buffer);
void SaveNoMoves(GameInterface& screen, IOBuffer& buffer);
// The fault of a popup's record read from a saved game, or null when the popup can resume from it.
const char* CheckLevelupRecord(const std::vector<uint8_t>& record);
const char* CheckNoMovesRecord(const std::vector<uint8_t>& record);
// Rebuilds the popup from its checked record.
void RestoreLevelup(GameInterface& screen, const std::vector<uint8_t>& record);
void RestoreNoMoves(GameInterface& screen, const std::vector<uint8_t>& record);

} // namespace GameScreenPopups
