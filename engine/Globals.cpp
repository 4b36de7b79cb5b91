// The engine's singletons, built in this order and destroyed in reverse. The first object moves the
// process into the executable's folder, so the log file and every relative name land there.
#include "engine/Audio.h"
#include "engine/CrashReporter.h"
#include "engine/DebugLog.h"
#include "engine/Formatter.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/VersionInfo.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureSplatter.h"
#include "platform/Files.h"

namespace
{
struct EnterProgramFolder
{
    EnterProgramFolder() { plat::EnterExecutableFolder(); }
} gEnterProgramFolder;
} // namespace

DebugLog gDebugLog;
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
