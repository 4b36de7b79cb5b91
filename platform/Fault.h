// Fault capture on POSIX signals. At start-up a record file is prepared and the loaded modules are noted;
// when SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT arrives, the handler (async-signal-safe work only)
// writes the faulting context, a bounded frame walk, the module table and the caller's data into that
// file, restores the default actions and starts this executable again in report-only mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

// The report-only mode's switch: argv[1] of the restarted process, the record file's path in argv[2].
inline constexpr const char* kFaultReportSwitch = "--fault-report";
inline constexpr int kMaxFaultFrames = 64;
inline constexpr size_t kFaultDataSize = 8192;

// Fills out with at most size bytes of the caller's own data and returns the count. Runs inside the
// signal handler: it may only copy plain memory.
using FaultDataWriter = size_t (*)(char* out, size_t size);

// Prepares the record file (an unnamed temporary file, handed to the restarted process as
// "/proc/self/fd/N"), notes the modules, gives the calling thread its alternate signal stack and installs
// the handlers. Calling it again keeps the handlers recorded the first time as the previous ones. False
// when the file cannot be made (nothing is installed then).
bool InstallFaultCapture(FaultDataWriter writer);
// Puts the handlers found at installation back.
void RemoveFaultCapture();
bool FaultCaptureInstalled();
// Notes the loaded modules again (libraries loaded since installation).
void RefreshModuleTable();
// Gives the calling thread an alternate signal stack (idempotent) and notes the modules loaded by then;
// the second frees the stack again.
void PrepareThreadForFaults();
void ReleaseThreadFaultStack();
// Treats the caller's position as a fault: writes the record and restarts in report-only mode. Returns
// only when that failed.
void ReportFaultHere();

struct FaultModule
{
    std::string path;
    uint64_t base = 0;  // what the module's own addresses are shifted by
    uint64_t start = 0; // the mapped range of its loaded segments
    uint64_t end = 0;
};

struct FaultRecord
{
    int signal = 0;
    uint64_t faultAddress = 0;
    uint64_t instruction = 0;
    uint64_t framePointer = 0;
    // Innermost first; the first is the instruction pointer.
    std::vector<uint64_t> frames;
    std::vector<FaultModule> modules;
    std::string data;
};

// The record of a file; false for a missing, short or damaged one.
bool ReadFaultRecord(const std::string& path, FaultRecord& out);
// The same from bytes (what the file holds).
bool ParseFaultRecord(const uint8_t* bytes, size_t size, FaultRecord& out);

// In a restarted process: true with the record's path when this is report-only mode.
bool IsFaultReportProcess(std::string* recordPath = nullptr);
// The restarted process inherits the handler's blocked signals; this unblocks them all.
void ClearSignalMask();

} // namespace plat
