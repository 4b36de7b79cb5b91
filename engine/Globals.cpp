// The engine's singletons, built in this order and destroyed in reverse. The first object moves the
// process into the executable's folder, where what ships with the game is read, and makes the user's data
// folder, where the log and everything the program writes go.
#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/base/Formatter.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/crash/CrashReporter.h"
#include "engine/crash/VersionInfo.h"
#include "engine/files/WriteFailureNotice.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Files.h"

namespace
{
constexpr const char kDataFolderName[] = "mopplet-prime";

struct EnterProgramFolder
{
    EnterProgramFolder()
    {
        plat::EnterExecutableFolder();
        mDataFolderMade = plat::EnterUserDataFolder(kDataFolderName);
    }
    bool mDataFolderMade = false;
} gEnterProgramFolder;
} // namespace

DebugLog gDebugLog;

namespace
{
struct NoteDataFolder
{
    NoteDataFolder()
    {
        if (gEnterProgramFolder.mDataFolderMade)
            return;
        const std::string folder = plat::DataFolder();
        uint32_t owner = 0;
        if (const std::string refused = plat::RefusedDataFolder(&owner); !refused.empty())
            gDebugLog.Log("The data folder %s belongs to another user (user id %u) and is not used",
                          refused.c_str(), owner);
        else if (folder.empty())
            gDebugLog.Log("Neither XDG_DATA_HOME nor HOME names a folder for %s: nothing can be written",
                          kDataFolderName);
        else
            gDebugLog.Log("The data folder %s could not be made; writing there will fail", folder.c_str());
    }
} gNoteDataFolder;
} // namespace

// Constant-initialised: a write may fail before dynamic initialisation reaches it.
constinit WriteFailureNotice gWriteFailureNotice;

Random gRandom;
// Constant-initialised, so they serve even before dynamic initialisation reaches them.
constinit Math gMath;
Audio gAudio;
Graphics gGraphics;
TextureSplatter gFontSplatter;
constinit Formatter gFormatter;
CrashReporter gCrashReporter;
// Constant-initialised: the crash reporter may ask it before dynamic initialisation reaches it.
constinit VersionInfo gVersionInfo;
