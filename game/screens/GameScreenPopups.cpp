// The game screen's calls into its popups, the in-game menu, the save notice, the pause screen and the
// trophy award.
#include "game/screens/GameScreenPopups.h"

#include "engine/GadgetManager.h"
#include "engine/IOBuffer.h"
#include "engine/String.h"
#include "game/GameApp.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/PauseScreen.h"
#include "game/screens/GameInterface.h"

namespace GameScreenPopups
{

namespace
{

void PauseOrResume(Object* popup, bool pause)
{
    if (popup == nullptr)
        return;
    if (pause)
        popup->Pause();
    else
        popup->Resume();
}

void Fill(IOBuffer& buffer, const std::vector<uint8_t>& record)
{
    buffer.SetData(record.data(), static_cast<int>(record.size()));
}

} // namespace

void OpenLevelup(GameInterface& screen)
{
    screen.mLevelupPopup = new Levelup(&screen);
    screen.mApp->mGadgets.Add(screen.mLevelupPopup);
}

bool OpenNoMoves(GameInterface& screen)
{
    screen.mNoMovesPopup = new NoMoves(&screen);
    screen.mApp->mGadgets.Add(screen.mNoMovesPopup);
    return true;
}

void Pause(GameInterface& screen, bool pause)
{
    PauseOrResume(screen.mLevelupPopup, pause);
    PauseOrResume(screen.mNoMovesPopup, pause);
}

void Kill(GameInterface& screen)
{
    // Their Kill forgets them on the screen.
    if (screen.mNoMovesPopup != nullptr)
        screen.mNoMovesPopup->Kill();
    if (screen.mLevelupPopup != nullptr)
        screen.mLevelupPopup->Kill();
    screen.mNoMovesPopup = nullptr;
    screen.mLevelupPopup = nullptr;
}

int RunGameMenu(GameApp& app)
{
    return (new GameMenu(&app))->RunModal();
}

void RunSaveNotice(GameApp& app)
{
    auto* notice = new GameWillBeSaved(&app);
    // The menu left the veil this dark.
    notice->mFade = 0.76f;
    notice->RunModal();
}

void OpenPauseScreen(GameApp& app)
{
    app.mGadgets.Add(new PauseScreen(&app));
}

float SpiralAngle(GameInterface& screen)
{
    return screen.mLevelupPopup != nullptr ? screen.mLevelupPopup->mSpin : 0.0f;
}

void ShowTrophy(GameInterface& screen, int n)
{
    // Until the award popup comes the award is kept in the profile at once, in the one Registry the
    // screen's destructor saves (a second one on the file would be overwritten by that save).
    if (screen.mApp == nullptr)
        return;
    Registry& info = screen.mApp->mProfileInfo;
    info.SetString(FormatString("T%d", n).c_str(),
                   FormatString("Received %s at %s", DateString().c_str(), TimeString().c_str()).c_str());
    info.Save();
}

void SaveLevelup(GameInterface& screen, IOBuffer& buffer)
{
    screen.mLevelupPopup->SaveState(buffer);
}

void SaveNoMoves(GameInterface& screen, IOBuffer& buffer)
{
    screen.mNoMovesPopup->SaveState(buffer);
}

const char* CheckLevelupRecord(const std::vector<uint8_t>& record)
{
    IOBuffer buffer;
    Fill(buffer, record);
    LevelupRecord r;
    return r.Read(buffer) ? nullptr : "level-up record";
}

const char* CheckNoMovesRecord(const std::vector<uint8_t>& record)
{
    IOBuffer buffer;
    Fill(buffer, record);
    NoMovesRecord r;
    return r.Read(buffer) ? nullptr : "no-moves record";
}

void RestoreLevelup(GameInterface& screen, const std::vector<uint8_t>& record)
{
    auto* popup = new Levelup(&screen);
    screen.mLevelupPopup = popup;
    IOBuffer buffer;
    Fill(buffer, record);
    popup->LoadState(buffer);
    screen.mApp->mGadgets.Add(popup);
}

void RestoreNoMoves(GameInterface& screen, const std::vector<uint8_t>& record)
{
    auto* popup = new NoMoves(&screen);
    screen.mNoMovesPopup = popup;
    screen.mApp->mGadgets.Add(popup);
    IOBuffer buffer;
    Fill(buffer, record);
    popup->LoadState(buffer);
}

} // namespace GameScreenPopups
