// Starting a child process clean, for the layer's own use (never included outside platform/).
#pragma once

#include <sys/types.h>

namespace plat
{

// Starts `program` with `argv` and our environment: the child gets none of our descriptors, no blocked
// signals and default handlers for the signals we may ignore or catch (an ignored SIGPIPE would otherwise
// survive the exec). `searchPath` looks a bare name up in PATH; `ownGroup` gives the child a process group
// of its own. Returns posix_spawn's error number, 0 when the child started.
int SpawnClean(const char* program, bool searchPath, char* const argv[], bool ownGroup, pid_t* pid);

} // namespace plat
