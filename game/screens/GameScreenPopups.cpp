// Until the popups come, the screen's calls into them find none: no level-up or no-moves popup opens, the
// menu answers "return to the game", and an award is kept in the profile at once.
#include "game/screens/GameScreenPopups.h"

#include "engine/String.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"

namespace GameScreenPopups
{

void OpenLevelup(GameInterface&) {}

bool OpenNoMoves(GameInterface&)
{
    return false;
}

void Pause(GameInterface&, bool) {}

void Kill(GameInterface& screen)
{
    screen.mNoMovesPopup = nullptr;
    screen.mLevelupPopup = nullptr;
}

int RunGameMenu(GameApp&)
{
    return 0;
}

void RunSaveNotice(GameApp&) {}

void OpenPauseScreen(GameApp&) {}

float SpiralAngle(GameInterface&)
{
    return 0.0f;
}

void ShowTrophy(GameInterface& screen, int n)
{
    // Kept in the profile the screen's destructor saves; a second Registry on the file would be
    // overwritten by that save.
    if (screen.mApp == nullptr)
        return;
    Registry& info = screen.mApp->mProfileInfo;
    info.SetString(FormatString("T%d", n).c_str(),
                   FormatString("Received %s at %s", DateString().c_str(), TimeString().c_str()).c_str());
    info.Save();
}

void SaveLevelup(GameInterface&, IOBuffer&) {}

void SaveNoMoves(GameInterface&, IOBuffer&) {}

const char* CheckLevelupRecord(const std::vector<uint8_t>&)
{
    return "no level-up popup to resume";
}

const char* CheckNoMovesRecord(const std::vector<uint8_t>&)
{
    return "no no-moves popup to resume";
}

void RestoreLevelup(GameInterface&, const std::vector<uint8_t>&) {}

void RestoreNoMoves(GameInterface&, const std::vector<uint8_t>&) {}

} // namespace GameScreenPopups
