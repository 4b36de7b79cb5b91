// Saving and continuing a game: the screen's record behind the magic and the version stamp, the open
// popups' records, the mode's extras and the board's record. Reading fills plain records and checks all of
// them before the screen, its popups or its board take anything.
#include "game/screens/SavedGame.h"

#include "engine/DebugLog.h"
#include "engine/ObjectManager.h"
#include "engine/files/IOBuffer.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameInterface_Rarudu.h"
#include "game/screens/GameInterface_Zen.h"
#include "game/screens/GameScreenPopups.h"
#include "platform/EventTranslate.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cerrno>
#include <cmath>
#include <set>
#include <string>

namespace SavedGame
{

namespace
{

bool SameStamp(String a, String b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    a.ToLower();
    b.ToLower();
    return a == b;
}

void ReadPopup(IOBuffer& buffer, bool& open, std::vector<uint8_t>& bytes, int size)
{
    open = buffer.GetBool();
    bytes.clear();
    if (!open)
        return;
    bytes.resize(static_cast<size_t>(size));
    buffer.GetBytes(bytes.data(), size);
}

// The first value of the screen's record a game never writes, or null.
const char* CheckScreen(const ScreenRecord& r)
{
    const float floats[] = {r.fill,           r.capacity,  r.corkOffset,    r.levelupSweep,
                            r.darkness,       r.levelFade, r.bottleBounce,  r.bottleOffset.x,
                            r.bottleOffset.y, r.speedBar,  r.speedIncrement};
    for (float v : floats)
        if (!std::isfinite(v))
            return "a value is not finite";
    if (r.level < 1 || r.level > kMaxLevel)
        return "level";
    if (r.scrambles < 0 || r.scrambles > 3)
        return "scrambles";
    if (r.capacity < 1.0f)
        return "capacity";
    // A save adds the eyes still in flight, so a real file may hold more than the capacity.
    if (r.fill < 0.0f || r.fill > r.capacity + 1000.0f)
        return "fill";
    if (r.fatState < 0 || r.fatState > 2)
        return "fat-piece state";
    if (r.levelupOpen)
        if (const char* fault = GameScreenPopups::CheckLevelupRecord(r.levelup))
            return fault;
    if (r.noMovesOpen)
        if (const char* fault = GameScreenPopups::CheckNoMovesRecord(r.noMoves))
            return fault;
    return nullptr;
}

} // namespace

String FileName(const GameApp& app)
{
    if (app.mGlimmerjigMode)
        return String("");
    if (app.mClassicMode)
        return String("SAVEGAME-MOPPLETPUZZLE.DAT");
    if (app.mSpeedMode)
        return String("SAVEGAME-SPEEDMOPPLET.DAT");
    if (app.mZenMode)
        return String("SAVEGAME-ZENMOPPLET.DAT");
    if (app.mRaruduMode)
        return String("SAVEGAME-RARUDU.DAT");
    return String("");
}

String PathFor(GameApp& app)
{
    const String name = FileName(app);
    if (name.c_str() == nullptr || name.c_str()[0] == '\0')
        return String("");
    return app.mProfiles.GetPath(name);
}

Verdict ReadScreen(IOBuffer& buffer, const String& stamp, ScreenRecord& r, const char** fault)
{
    *fault = nullptr;
    const int32_t magic = buffer.GetInt();
    const String version = buffer.GetString();
    if (buffer.Failed() || magic != kMagic || !SameStamp(version, stamp))
    {
        *fault = "not a saved game of this version";
        return Verdict::BadHeader;
    }
    r.expert = buffer.GetBool();
    r.score = buffer.GetInt();
    r.scrambles = buffer.GetInt();
    r.fill = buffer.GetFloat();
    r.capacity = buffer.GetFloat();
    r.corkOffset = buffer.GetFloat();
    r.levelupSweep = buffer.GetFloat();
    r.darkness = buffer.GetFloat();
    r.levelFade = buffer.GetFloat();
    r.level = buffer.GetInt();
    r.bottleBounce = buffer.GetFloat();
    r.bottleOffset.x = buffer.GetFloat();
    r.bottleOffset.y = buffer.GetFloat();
    r.speedBar = buffer.GetFloat();
    r.speedIncrement = buffer.GetFloat();
    r.warningShown = buffer.GetBool();
    r.lockThresholdPassed = buffer.GetBool();
    r.speedOverflow = buffer.GetBool();
    r.levelupAmbience = buffer.GetBool();
    r.noAmbientStars = buffer.GetBool();
    r.fatState = buffer.GetInt();
    r.noHintUsed = buffer.GetBool();
    r.noBadMove = buffer.GetBool();
    r.levelsWithoutWarning = buffer.GetInt();
    r.levelsWithoutLock = buffer.GetInt();
    r.lockedThisGame = buffer.GetBool();
    for (int32_t& threshold : r.bonusThresholds)
        threshold = buffer.GetInt();
    ReadPopup(buffer, r.levelupOpen, r.levelup, GameScreenPopups::kLevelupRecordSize);
    ReadPopup(buffer, r.noMovesOpen, r.noMoves, GameScreenPopups::kNoMovesRecordSize);
    *fault = buffer.Failed() ? "the record is short" : CheckScreen(r);
    return *fault == nullptr ? Verdict::Good : Verdict::BadBody;
}

Body BodyOf(const String& path)
{
    const std::string full = path.c_str() != nullptr ? path.c_str() : "";
    const size_t slash = full.find_last_of("\\/");
    const String name(full.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    if (SameStamp(name, String("SAVEGAME-RARUDU.DAT")))
        return Body::RaruduExtras;
    if (SameStamp(name, String("SAVEGAME-ZENMOPPLET.DAT")))
        return Body::ZenExtras;
    return Body::Board;
}

bool BodyGood(IOBuffer& buffer, Body body)
{
    switch (body)
    {
    case Body::RaruduExtras:
        return GameInterface_Rarudu::ExtrasGood(buffer);
    case Body::ZenExtras:
    case Body::Board:
        break;
    }
    const int start = buffer.mPosition;
    const bool failed = buffer.mFailed;
    const bool good =
        (body != Body::ZenExtras || GameInterface_Zen::SkipExtras(buffer)) && Board::CheckRecord(buffer);
    buffer.mPosition = start;
    buffer.mFailed = failed;
    return good;
}

Verdict Examine(IOBuffer& buffer, const String& stamp, Body body)
{
    ScreenRecord record;
    const char* fault = nullptr;
    const Verdict verdict = ReadScreen(buffer, stamp, record, &fault);
    if (verdict != Verdict::Good)
        return verdict;
    return BodyGood(buffer, body) ? Verdict::Good : Verdict::BadBody;
}

bool HasValidSavedGame(GameApp& app)
{
    return HasValidSavedGame(app, PathFor(app));
}

namespace
{

// The engine's name as the real path it stands for, so two spellings of one file are one.
std::string RealPathOf(const String& path)
{
    std::string real;
    if (!plat::ResolvePath(path.c_str(), real))
        real = path.c_str();
    return real;
}

// Saved games that could not be read in this run, by real path: until a check reads them, no other game
// is saved over them and no game over deletes them.
std::set<std::string>& LeftUnread()
{
    static std::set<std::string> files;
    return files;
}

// The names a refused file is kept under: "<file>.damaged", then "<file>.damaged2" and on.
String DamagedName(const String& path, int copy)
{
    return copy == 1 ? FormatString("%s.damaged", path.c_str())
                     : FormatString("%s.damaged%d", path.c_str(), copy);
}

// Moves a refused file out of the way of the next save under the first name of its own kept copies that is
// free, never over an earlier one, and tells the player. A file that cannot be moved stays where it is and
// is looked at again on every try: that is told once a run.
void SetAside(const String& path, const std::string& reason)
{
    static std::set<std::string> toldInPlace;
    String damaged;
    int error = 0;
    bool moved = false;
    for (int copy = 1; copy <= kMaxDamagedCopies && !moved; ++copy)
    {
        damaged = DamagedName(path, copy);
        moved = plat::RenameFileNoReplace(path.c_str(), damaged.c_str(), &error);
        if (!moved && error != EEXIST)
            break;
    }
    const std::string real = RealPathOf(moved ? damaged : path);
    if (moved)
        gDebugLog.Log("Saved game %s refused (%s): kept as %s; a new game starts", path.c_str(),
                      reason.c_str(), damaged.c_str());
    else
        gDebugLog.Log(
            "Saved game %s refused (%s) and could not be renamed (%s): left as it is; a new game starts",
            path.c_str(), reason.c_str(), plat::ErrorText(error).c_str());
    if (!moved && !toldInPlace.insert(real).second)
        return;
    // The box does not wrap: the file's name goes on a line of its own. The real path is UTF-8; the box
    // reads cp1252.
    const std::string shown = plat::PathToCp1252(real);
    const String text =
        FormatString("Your saved game could not be read: %s.\r\n%s\r\n%s\r\nA new game starts.",
                     reason.c_str(), moved ? "It is kept as" : "It is left as it is:", shown.c_str());
    plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), kLoadErrorCaption, plat::BoxButtons::Ok);
}

// A file that could not be opened or read may read well the next time: it stays where it is, out of play
// for this run, and the player hears of it once while it stays so.
void LeaveUnread(const String& path, int error)
{
    const std::string real = RealPathOf(path);
    const std::string reason = plat::ErrorText(error);
    gDebugLog.Log("Saved game %s could not be read (%s): left as it is; a new game starts", path.c_str(),
                  reason.c_str());
    if (!LeftUnread().insert(real).second)
        return;
    const String text =
        FormatString("Your saved game could not be read: %s.\r\nIt is left as it is:\r\n%s\r\n"
                     "A new game starts, and is not saved over it.",
                     reason.c_str(), plat::PathToCp1252(real).c_str());
    plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), kLoadErrorCaption, plat::BoxButtons::Ok);
}

} // namespace

bool IsLeftUnread(const String& path)
{
    return !LeftUnread().empty() && LeftUnread().count(RealPathOf(path)) > 0;
}

bool HasValidSavedGame(GameApp& app, const String& path)
{
    if (path.c_str() == nullptr || path.c_str()[0] == '\0')
        return false;
    IOBuffer buffer;
    plat::ReadFailure failure = plat::ReadFailure::Missing;
    int error = 0;
    const bool read = FileExists(path) && buffer.LoadFile(path.c_str(), kMaxFileSize, &failure, &error);
    if (failure != plat::ReadFailure::Unreadable)
        LeftUnread().erase(RealPathOf(path));
    std::string reason;
    if (!read)
    {
        switch (failure)
        {
        case plat::ReadFailure::Missing:
            // Gone since it was seen: nothing to keep or tell.
            return false;
        case plat::ReadFailure::None:
            reason = "it is empty";
            break;
        case plat::ReadFailure::TooLarge:
            reason = "it is too large to be a saved game";
            break;
        case plat::ReadFailure::Unreadable:
            LeaveUnread(path, error);
            return false;
        }
    }
    else
    {
        switch (Examine(buffer, app.mSaveVersion, BodyOf(path)))
        {
        case Verdict::Good:
            return true;
        case Verdict::BadHeader:
            reason = FormatString("it is not a saved game of version %s", app.mSaveVersion.c_str()).c_str();
            break;
        case Verdict::BadBody:
            reason = "it is damaged";
            break;
        }
    }
    SetAside(path, reason);
    return false;
}

} // namespace SavedGame

void GameInterface::SaveGame()
{
    if (mApp == nullptr || mApp->mGameOverScreen != nullptr)
        return;
    const bool keepsAnyTime = mApp->mZenMode || mApp->mRaruduMode;
    if (!keepsAnyTime && mBoard->mMovesMade == 0)
        return;

    // Falling pieces land and cascades score as in play, uncounted.
    mNotCountingPops = true;
    int updates = 0;
    while (mBoard->BusyCount() != 0 && updates < SavedGame::kRestLimit)
    {
        mBoard->Update();
        updates++;
    }
    mNotCountingPops = false;
    if (mBoard->BusyCount() != 0)
        gDebugLog.Log("GameInterface::SaveGame: the board still moved after %d updates; saved as it stands",
                      updates);

    IOBuffer buffer;
    buffer.PutInt(SavedGame::kMagic);
    buffer.PutString(mApp->mSaveVersion.c_str());
    buffer.PutBool(mApp->mExpert);
    buffer.PutInt(mScore);
    buffer.PutInt(mScrambles);
    // The eyes still on their way count as arrived, one unit each.
    buffer.PutFloat(mFill + static_cast<float>(mEffects.CountByTag(999)));
    buffer.PutFloat(mCapacity);
    buffer.PutFloat(mCorkOffset);
    buffer.PutFloat(mLevelupSweep);
    buffer.PutFloat(mDarkness);
    buffer.PutFloat(mLevelFade);
    buffer.PutInt(mLevel);
    buffer.PutFloat(mBottleBounce);
    buffer.PutFloat(mBottleOffset.x);
    buffer.PutFloat(mBottleOffset.y);
    buffer.PutFloat(mSpeedBar);
    buffer.PutFloat(mSpeedIncrement);
    buffer.PutBool(mWarningShown);
    buffer.PutBool(mLockThresholdPassed);
    buffer.PutBool(mSpeedOverflow);
    buffer.PutBool(mLevelupAmbience);
    buffer.PutBool(mNoAmbientStars);
    buffer.PutInt(mFatState);
    buffer.PutBool(mNoHintUsed);
    buffer.PutBool(mNoBadMove);
    buffer.PutInt(mLevelsWithoutWarning);
    buffer.PutInt(mLevelsWithoutLock);
    buffer.PutBool(mLockedThisGame);
    for (int32_t threshold : mBonusThresholds)
        buffer.PutInt(threshold);
    if (buffer.PutBool(mLevelupPopup != nullptr))
        GameScreenPopups::SaveLevelup(*this, buffer);
    if (buffer.PutBool(mNoMovesPopup != nullptr))
        GameScreenPopups::SaveNoMoves(*this, buffer);
    SaveExtras(buffer);
    mBoard->Save(buffer);

    const String path = SavedGame::PathFor(*mApp);
    const bool named = path.c_str() != nullptr && path.c_str()[0] != '\0';
    // A saved game this run could not read waits for a run that can: this game is not saved over it.
    const bool heldBack = named && SavedGame::IsLeftUnread(path);
    int error = 0;
    if (named && (heldBack || !buffer.SaveFile(path.c_str(), &error)))
    {
        const std::string reason = heldBack ? "the saved game there could not be read, and is left as it is"
                                            : plat::ErrorText(error);
        gDebugLog.Log("GameInterface::SaveGame: could not write %s: %s; the old file stays", path.c_str(),
                      reason.c_str());
        // The player was told the game would be kept: the box says it was not, and the game goes on.
        const String text =
            FormatString("Your game could not be saved to %s: %s.", path.c_str(), reason.c_str());
        plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), SavedGame::kSaveErrorCaption,
                             plat::BoxButtons::Ok);
    }
    mApp->ResetTimer();
}

bool GameInterface::SavedBodyGood(IOBuffer& buffer)
{
    return mApp != nullptr && SavedGame::BodyGood(buffer, SavedGame::BodyOf(SavedGame::FileName(*mApp)));
}

bool GameInterface::LoadGame()
{
    if (mApp == nullptr)
        return false;
    const String path = SavedGame::PathFor(*mApp);
    IOBuffer buffer;
    if (path.c_str() == nullptr || path.c_str()[0] == '\0' ||
        !buffer.LoadFile(path.c_str(), SavedGame::kMaxFileSize))
        return false;
    if (LoadFrom(buffer))
        return true;
    gDebugLog.Log("GameInterface::LoadGame: %s refused; a new game starts", path.c_str());
    return false;
}

bool GameInterface::LoadFrom(IOBuffer& buffer)
{
    if (mApp == nullptr)
        return false;
    SavedGame::ScreenRecord r;
    const char* fault = nullptr;
    if (SavedGame::ReadScreen(buffer, mApp->mSaveVersion, r, &fault) != SavedGame::Verdict::Good)
    {
        gDebugLog.Log("GameInterface::LoadFrom: the saved screen is refused (%s)", fault);
        return false;
    }
    if (!SavedBodyGood(buffer))
        return false;

    mApp->mExpert = r.expert;
    mScore = r.score;
    mScrambles = r.scrambles;
    mFill = r.fill;
    mCapacity = r.capacity;
    mCorkOffset = r.corkOffset;
    mLevelupSweep = r.levelupSweep;
    mDarkness = r.darkness;
    mLevelFade = r.levelFade;
    mLevel = r.level;
    mBottleBounce = r.bottleBounce;
    mBottleOffset = r.bottleOffset;
    mSpeedBar = r.speedBar;
    mSpeedIncrement = r.speedIncrement;
    mWarningShown = r.warningShown;
    mLockThresholdPassed = r.lockThresholdPassed;
    mSpeedOverflow = r.speedOverflow;
    mLevelupAmbience = r.levelupAmbience;
    mNoAmbientStars = r.noAmbientStars;
    mFatState = r.fatState;
    mNoHintUsed = r.noHintUsed;
    mNoBadMove = r.noBadMove;
    mLevelsWithoutWarning = r.levelsWithoutWarning;
    mLevelsWithoutLock = r.levelsWithoutLock;
    mLockedThisGame = r.lockedThisGame;
    for (int i = 0; i < 5; ++i)
        mBonusThresholds[i] = r.bonusThresholds[i];
    AddScore(0);
    if (r.levelupOpen)
        GameScreenPopups::RestoreLevelup(*this, r.levelup);
    if (r.noMovesOpen)
        GameScreenPopups::RestoreNoMoves(*this, r.noMoves);
    LoadExtras(buffer);
    mBoard->Load(buffer);
    RenderLevelNumber(mLevel, &mLevelNumber);
    if (!mApp->mRaruduMode)
        mCheckMatchesLater = true;
    return true;
}
