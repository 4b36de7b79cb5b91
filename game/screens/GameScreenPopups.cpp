// The game screen's calls into its popups, the in-game menu, the save notice and the pause screen; the
// trophy award keeps each number in the profile at once until the award popup comes.
#include "game/screens/GameScreenPopups.h"

#include "engine/base/String.h"
#include "engine/files/IOBuffer.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/GameMenu.h"
#include "game/dialogs/GameWillBeSaved.h"
#include "game/dialogs/Levelup.h"
#include "game/dialogs/NoMoves.h"
#include "game/dialogs/PauseScreen.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"

#include <cstring>

namespace
{

template <class Record> bool ReadRecord(const std::vector<uint8_t>& bytes, Record& record)
{
    IOBuffer buffer;
    buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
    return static_cast<int>(bytes.size()) == Record::kSize && record.Read(buffer);
}

// The pause screen belongs to the paused game: it goes when the game resumes by any road or ends.
void ClosePauseScreens(GameApp* app)
{
    if (app == nullptr)
        return;
    const List& gadgets = app->mGadgets.mList;
    for (int i = 0; i < gadgets.mCount; ++i)
    {
        auto* g = gadgets.Get<Gadget>(i);
        if (!g->mKilled && std::strcmp(g->mTypeName, "PauseScreen") == 0)
            g->Kill();
    }
}

} // namespace

namespace GameScreenPopups
{

static_assert(kLevelupRecordSize == LevelupRecord::kSize && kNoMovesRecordSize == NoMovesRecord::kSize);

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
    if (!pause)
        ClosePauseScreens(screen.mApp);
    Object* popups[2] = {screen.mLevelupPopup, screen.mNoMovesPopup};
    for (Object* popup : popups)
    {
        if (popup == nullptr)
            continue;
        if (pause)
            popup->Pause();
        else
            popup->Resume();
    }
}

void Kill(GameInterface& screen)
{
    ClosePauseScreens(screen.mApp);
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
    // The veil stays as dark as the menu left it.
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
    if (screen.mApp == nullptr)
        return;
    // The popup stores the award in the profile the screen loaded, then runs until the player has left
    // for the Trophy Room.
    auto* popup = new TrophyPopup(screen.mApp, n);
    screen.mTrophyPopup = popup;
    popup->Start();
}

void SaveLevelup(GameInterface& screen, IOBuffer& buffer)
{
    if (screen.mLevelupPopup != nullptr)
        screen.mLevelupPopup->SaveState(buffer);
}

void SaveNoMoves(GameInterface& screen, IOBuffer& buffer)
{
    if (screen.mNoMovesPopup != nullptr)
        screen.mNoMovesPopup->SaveState(buffer);
}

const char* CheckLevelupRecord(const std::vector<uint8_t>& record)
{
    LevelupRecord r;
    return ReadRecord(record, r) ? nullptr : "the level-up record holds a state no level-up can be in";
}

const char* CheckNoMovesRecord(const std::vector<uint8_t>& record)
{
    NoMovesRecord r;
    return ReadRecord(record, r) ? nullptr : "the no-moves record holds a state no no-moves popup can be in";
}

void RestoreLevelup(GameInterface& screen, const std::vector<uint8_t>& record)
{
    LevelupRecord r;
    if (!ReadRecord(record, r))
        return;
    auto* popup = new Levelup(&screen);
    popup->Apply(r);
    screen.mLevelupPopup = popup;
    screen.mApp->mGadgets.Add(popup);
}

void RestoreNoMoves(GameInterface& screen, const std::vector<uint8_t>& record)
{
    NoMovesRecord r;
    if (!ReadRecord(record, r))
        return;
    auto* popup = new NoMoves(&screen);
    popup->Apply(r);
    screen.mNoMovesPopup = popup;
    screen.mApp->mGadgets.Add(popup);
}

} // namespace GameScreenPopups
