// The engine's singletons, built in this order and destroyed in reverse. The first object moves the
// process into the executable's folder, so the log file and every relative name land there.
#include "platform/Files.h"

namespace
{
struct EnterProgramFolder
{
    EnterProgramFolder() { plat::EnterExecutableFolder(); }
} gEnterProgramFolder;
} // namespace

#if __has_include("engine/DebugLog.h")
#include "engine/DebugLog.h"
DebugLog gDebugLog;
#endif

#if __has_include("engine/Random.h")
#include "engine/Random.h"
Random gRandom;
#endif

#if __has_include("engine/Math.h")
#include "engine/Math.h"
Math gMath;
#endif

#if __has_include("engine/Formatter.h")
#include "engine/Formatter.h"
constinit Formatter gFormatter;
#endif
