// The engine's singletons, built in this order and destroyed in reverse. The first object moves the
// process into the executable's folder, so the log file and every relative name land there.
#include "engine/DebugLog.h"
#include "engine/Formatter.h"
#if __has_include("engine/Audio.h")
#include "engine/Audio.h"
#endif
#if __has_include("engine/CrashReporter.h")
#include "engine/CrashReporter.h"
#endif
#if __has_include("engine/graphics/Graphics.h")
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureSplatter.h"
#endif
#include "engine/Math.h"
#include "engine/Random.h"
#if __has_include("engine/VersionInfo.h")
#include "engine/VersionInfo.h"
#endif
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
#if __has_include("engine/Audio.h")
Audio gAudio;
#endif
#if __has_include("engine/graphics/Graphics.h")
Graphics gGraphics;
TextureSplatter gFontSplatter;
#endif
constinit Formatter gFormatter;
#if __has_include("engine/CrashReporter.h")
CrashReporter gCrashReporter;
#endif
#if __has_include("engine/VersionInfo.h")
// Constant-initialised: the crash reporter may ask it before dynamic initialisation reaches it.
constinit VersionInfo gVersionInfo;
#endif
