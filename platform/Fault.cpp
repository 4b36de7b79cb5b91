/*
 * Catches fatal signals, writes what is known of the fault to an unnamed temporary file and
 * restarts the program to report it. InstallFaultCapture prepares the file, pipe, module table and
 * signal stack beforehand, since a handler may not allocate or lock. The handler writes a header,
 * the module table and the caller's data, then runs the program again with a switch and the file's
 * path; the new process finds them with IsFaultReportProcess and reads the record with
 * ReadFaultRecord. gInstallLock orders the set-up calls, and gHandling admits one report at a
 * time.
 */
#include "platform/Fault.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace plat
{
namespace
{

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr char kMagic[8] = {'M', 'O', 'P', 'F', 'L', 'T', '0', '1'};
constexpr size_t kModuleTableSize = 64 * 1024;
constexpr size_t kPathSize = 4096;
constexpr size_t kAltStackSize = 128 * 1024;
constexpr size_t kMaxRecordSize = 1024 * 1024;

// Written and read back as raw memory, which works because the restarted process runs the same
// executable. The fields leave no padding, and frames takes its full length in the file however
// few entries are used.
struct RecordHeader
{
    char magic[8];
    uint32_t signal;
    uint32_t frameCount;
    uint64_t faultAddress;
    uint64_t instruction;
    uint64_t framePointer;
    uint64_t frames[kMaxFaultFrames];
    uint32_t moduleBytes;
    uint32_t dataBytes;
};

// Entries lie packed one after another: base, start and end of 8 bytes each, a 2-byte path length,
// then the path without a terminator. A 20-character path makes an entry of 46 bytes.
struct ModuleTable
{
    char bytes[kModuleTableSize];
    size_t size = 0;
};

std::mutex gInstallLock;
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];
int gRecordFd = -1;
char gRecordPath[kPathSize];
char gExePath[kPathSize];
int gProbe[2] = {-1, -1};
std::atomic<FaultDataWriter> gWriter{nullptr};
// Two tables, so that a fault during a rebuild still finds the last finished one. gCurrentTable
// names it and is -1 before the first build.
ModuleTable gTables[2];
std::atomic<int> gCurrentTable{-1};
std::atomic_flag gHandling = ATOMIC_FLAG_INIT;
// Static, as the handler cannot allocate and its stack is limited.
char gData[kFaultDataSize];
RecordHeader gHeader;

thread_local void* tAltStack = nullptr;

// A stack overflow leaves no room for a handler on the thread's own stack, so each thread needs a
// second one. On failure tAltStack stays null and a later call tries again.
void PrepareStack()
{
    if (tAltStack)
        return;
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        return;
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = stack;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0)
    {
        munmap(stack, kAltStackSize);
        return;
    }
    tAltStack = stack;
}

void PutBytes(ModuleTable& table, const void* data, size_t size, bool& full)
{
    if (full || table.size + size > sizeof table.bytes)
    {
        full = true;
        return;
    }
    memcpy(table.bytes + table.size, data, size);
    table.size += size;
}

struct TableBuild
{
    ModuleTable* table;
    bool first;
};

// Called by dl_iterate_phdr for each loaded module. start and end span the loadable segments: one
// at 0 with size 0x1000 and one at 0x2000 with size 0x800 give base to base + 0x2800.
int AddModule(dl_phdr_info* info, size_t, void* context)
{
    auto* build = static_cast<TableBuild*>(context);
    uint64_t start = UINT64_MAX;
    uint64_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uint64_t from = info->dlpi_addr + ph.p_vaddr;
        if (from < start)
            start = from;
        if (from + ph.p_memsz > end)
            end = from + ph.p_memsz;
    }
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // The main program is the first entry and has no name of its own.
    if (build->first && name[0] == '\0')
        name = gExePath;
    build->first = false;
    // Without a loadable segment start is still UINT64_MAX and end 0, so the module is left out,
    // as is one without a name.
    if (end <= start || name[0] == '\0')
        return 0;
    // Kept apart from start: addresses in the module's file count from base, and a program linked
    // at a fixed address has base 0 but a higher start.
    uint64_t base = info->dlpi_addr;
    uint16_t length = static_cast<uint16_t>(strnlen(name, kPathSize - 1));
    bool full = false;
    PutBytes(*build->table, &base, sizeof base, full);
    PutBytes(*build->table, &start, sizeof start, full);
    PutBytes(*build->table, &end, sizeof end, full);
    PutBytes(*build->table, &length, sizeof length, full);
    PutBytes(*build->table, name, length, full);
    return full ? 1 : 0;
}

// Call with gInstallLock held. The index changes only after the table is filled: -1 and 1 lead to
// table 0, and 0 leads to table 1.
void BuildModuleTable()
{
    const int next = gCurrentTable.load() == 0 ? 1 : 0;
    ModuleTable& table = gTables[next];
    table.size = 0;
    TableBuild build{&table, true};
    dl_iterate_phdr(AddModule, &build);
    gCurrentTable.store(next);
}

// Copies 16 bytes from address through a pipe, so an unreadable address fails with EFAULT in place of a
// second fault.
bool Probe(uint64_t address, uint64_t words[2])
{
    if (gProbe[1] < 0)
        return false;
    if (write(gProbe[1], reinterpret_cast<const void*>(address), 16) != 16)
        return false;
    return read(gProbe[0], words, 16) == 16;
}

// Follows the chain of frame pointers: the word at a frame is the caller's frame, the next one the
// return address. With ip A, a frame at 0x1000 holding 0x1040 and R1, and one at 0x1040 holding 0
// and R2, frames becomes A, R1, R2. Code built without frame pointers breaks the chain.
void WalkFrames(uint64_t ip, uint64_t fp)
{
    gHeader.frames[0] = ip;
    uint32_t count = 1;
    uint64_t frame = fp;
    while (count < kMaxFaultFrames)
    {
        uint64_t words[2];
        if (frame == 0 || frame % 8 != 0 || !Probe(frame, words))
            break;
        if (words[1] == 0)
            break;
        gHeader.frames[count++] = words[1];
        // The stack grows down, so a caller's frame lies higher. A link that does not climb is the
        // end or damage, and following it could loop.
        if (words[0] <= frame)
            break;
        frame = words[0];
    }
    gHeader.frameCount = count;
}

// A short write goes on with the rest and an interrupted one is repeated. Any other error ends it
// silently, as a handler has no one to tell.
void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void RestoreDefaultActions()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

// Everything here is async-signal-safe: plain copies, write(2), lseek(2), execve(2).
void WriteRecordAndRestart(int sig, uint64_t faultAddress, uint64_t ip, uint64_t fp)
{
    memcpy(gHeader.magic, kMagic, sizeof kMagic);
    gHeader.signal = static_cast<uint32_t>(sig);
    gHeader.faultAddress = faultAddress;
    gHeader.instruction = ip;
    gHeader.framePointer = fp;
    WalkFrames(ip, fp);
    const int current = gCurrentTable.load();
    const ModuleTable* table = current >= 0 ? &gTables[current] : nullptr;
    gHeader.moduleBytes = table ? static_cast<uint32_t>(table->size) : 0;
    // The writer runs inside the signal handler, so it is held to the same limits on what it may
    // call. Its count is cut to the buffer because it decides how much of gData is written.
    size_t dataBytes = 0;
    if (FaultDataWriter writer = gWriter.load())
        dataBytes = writer(gData, sizeof gData);
    if (dataBytes > sizeof gData)
        dataBytes = sizeof gData;
    gHeader.dataBytes = static_cast<uint32_t>(dataBytes);
    if (gRecordFd < 0)
        return;
    // An earlier report whose restart failed has left the offset behind its data.
    lseek(gRecordFd, 0, SEEK_SET);
    WriteAll(gRecordFd, &gHeader, sizeof gHeader);
    if (table)
        WriteAll(gRecordFd, table->bytes, table->size);
    WriteAll(gRecordFd, gData, dataBytes);
    // Handler has already done this, but ReportFaultHere comes here without it.
    RestoreDefaultActions();
    // The record survives into the restarted process, which reads it as "/proc/self/fd/N".
    fcntl(gRecordFd, F_SETFD, 0);
    // IsFaultReportProcess expects this order: the switch second, the path third. execve returns
    // only when it fails.
    char* const argv[] = {gExePath, const_cast<char*>(kFaultReportSwitch), gRecordPath, nullptr};
    execve("/proc/self/exe", argv, environ);
}

void Handler(int sig, siginfo_t* info, void* context)
{
    if (gHandling.test_and_set())
    {
        // Another thread is already reporting; the restart ends this one.
        for (;;)
            pause();
    }
    // Done before the record is written, so a second fault on the way ends the process instead of
    // entering here again.
    RestoreDefaultActions();
    uint64_t ip = 0;
    uint64_t fp = 0;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    ip = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    fp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    ip = uc->uc_mcontext.pc;
    fp = uc->uc_mcontext.regs[29];
#else
    (void)context;
#endif
    // SIGABRT carries no fault address, so the value means nothing for it.
    const uint64_t address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    WriteRecordAndRestart(sig, address, ip, fp);
    // The restart failed: returning lets the default action end the process.
}

// Goes through memcpy because fields in the record need not be aligned. With too few bytes left, p
// stays where it is.
template <typename T> bool Take(const uint8_t*& p, const uint8_t* end, T& out)
{
    if (static_cast<size_t>(end - p) < sizeof out)
        return false;
    memcpy(&out, p, sizeof out);
    p += sizeof out;
    return true;
}

} // namespace

// The table is rebuilt only while capture is installed; the stack is set up either way and serves
// the calling thread alone. ReleaseThreadFaultStack gives it back and has to run on the same
// thread.
void PrepareThreadForFaults()
{
    RefreshModuleTable();
    PrepareStack();
}

void ReleaseThreadFaultStack()
{
    if (!tAltStack)
        return;
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    // The kernel must let go of the stack before its memory is unmapped, or a signal could be
    // delivered onto missing pages.
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(tAltStack, kAltStackSize);
    tAltStack = nullptr;
}

// May be called again: the file and pipe are kept, while the writer and module table are renewed.
// The handlers go in last, when what they use is ready, so a false result leaves the signal
// actions as they were.
bool InstallFaultCapture(FaultDataWriter writer)
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    char exe[kPathSize];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return false;
    exe[length] = '\0';
    if (gRecordFd < 0)
    {
        // Unnamed, so no file is left behind by a run that never faults.
        char name[] = "/tmp/mopplet-fault-XXXXXX";
        // Close-on-exec keeps the file from other programs started meanwhile; the flag is cleared
        // just before the restart, which needs the descriptor.
        const int fd = mkostemp(name, O_CLOEXEC);
        if (fd < 0)
            return false;
        unlink(name);
        gRecordFd = fd;
        snprintf(gRecordPath, sizeof gRecordPath, "/proc/self/fd/%d", fd);
    }
    // Must precede BuildModuleTable, which names the main program by it.
    memcpy(gExePath, exe, static_cast<size_t>(length) + 1);
    // Non-blocking, so a probe in the handler cannot hang. Without the pipe capture still works,
    // but the record holds a single frame.
    if (gProbe[0] < 0 && pipe2(gProbe, O_CLOEXEC | O_NONBLOCK) != 0)
        gProbe[0] = gProbe[1] = -1;
    gWriter.store(writer);
    BuildModuleTable();
    PrepareStack();

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = Handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Keeps a second of these signals from interrupting the handler on the same thread.
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i)
    {
        // Installed again: the previous actions are those found the first time, never our own.
        sigaction(kSignals[i], &action, gInstalled ? nullptr : &gPrevious[i]);
    }
    gInstalled = true;
    return true;
}

// Puts back the saved actions but keeps the file, pipe and tables for a later install.
void RemoveFaultCapture()
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    if (!gInstalled)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

bool FaultCaptureInstalled()
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    return gInstalled;
}

// Needed after modules are loaded or unloaded, since the handler reads only the table. The mutex
// is not recursive, so InstallFaultCapture, which holds it, calls BuildModuleTable directly.
void RefreshModuleTable()
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    if (gInstalled)
        BuildModuleTable();
}

// Reports the caller's position without a signal: the signal number is 0, and the return address
// serves as both fault address and instruction. When the restart works, this does not return.
void ReportFaultHere()
{
    if (!FaultCaptureInstalled())
        return;
    RefreshModuleTable();
    if (gHandling.test_and_set())
        return;
    const auto ip = reinterpret_cast<uint64_t>(__builtin_return_address(0));
    // The caller's frame: the word our own frame starts with.
    const auto fp = *static_cast<const uint64_t*>(__builtin_frame_address(0));
    WriteRecordAndRestart(0, ip, ip, fp);
    // The restart failed: handlers stay at their defaults; the caller goes on.
    fcntl(gRecordFd, F_SETFD, FD_CLOEXEC);
    gHandling.clear();
}

bool ParseFaultRecord(const uint8_t* bytes, size_t size, FaultRecord& out)
{
    out = FaultRecord();
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + size;
    RecordHeader header;
    if (!bytes || !Take(p, end, header) || memcmp(header.magic, kMagic, sizeof kMagic) != 0)
        return false;
    // WalkFrames stores at least the instruction itself, so no frames means damage. Lengths are
    // checked against the limits and the bytes at hand before use; surplus bytes at the end are
    // ignored.
    if (header.frameCount == 0 || header.frameCount > kMaxFaultFrames || header.dataBytes > kFaultDataSize ||
        header.moduleBytes > kModuleTableSize ||
        static_cast<size_t>(end - p) < static_cast<size_t>(header.moduleBytes) + header.dataBytes)
        return false;
    out.signal = static_cast<int>(header.signal);
    out.faultAddress = header.faultAddress;
    out.instruction = header.instruction;
    out.framePointer = header.framePointer;
    out.frames.assign(header.frames, header.frames + header.frameCount);
    const uint8_t* tableEnd = p + header.moduleBytes;
    while (p < tableEnd)
    {
        FaultModule module;
        uint16_t length = 0;
        if (!Take(p, tableEnd, module.base) || !Take(p, tableEnd, module.start) ||
            !Take(p, tableEnd, module.end) || !Take(p, tableEnd, length) ||
            static_cast<size_t>(tableEnd - p) < length)
        {
            out = FaultRecord();
            return false;
        }
        module.path.assign(reinterpret_cast<const char*>(p), length);
        p += length;
        out.modules.push_back(std::move(module));
    }
    // The loop ends with p at tableEnd, where the caller's data begins.
    out.data.assign(reinterpret_cast<const char*>(p), header.dataBytes);
    return true;
}

bool ReadFaultRecord(const std::string& path, FaultRecord& out)
{
    out = FaultRecord();
    // Opening /proc/self/fd/N gives a new offset of 0, though the inherited descriptor stands at
    // the end of the record.
    FILE* file = fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    std::vector<uint8_t> bytes(kMaxRecordSize);
    const size_t size = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return ParseFaultRecord(bytes.data(), size, out);
}

// Needs no argc or argv, as /proc holds the arguments, each closed by a zero byte. recordPath may
// be null when only the answer matters.
bool IsFaultReportProcess(std::string* recordPath)
{
    FILE* file = fopen("/proc/self/cmdline", "rbe");
    if (!file)
        return false;
    std::vector<char> bytes(64 * 1024);
    const size_t size = fread(bytes.data(), 1, bytes.size() - 1, file);
    fclose(file);
    // Ends the last argument even when the buffer cut it off. Each pass below steps over one
    // argument and its zero byte, so an empty argument moves on too.
    bytes[size] = '\0';
    std::vector<std::string> args;
    for (size_t i = 0; i < size && args.size() < 3;)
    {
        std::string arg(bytes.data() + i);
        i += arg.size() + 1;
        args.push_back(std::move(arg));
    }
    if (args.size() < 3 || args[1] != kFaultReportSwitch || args[2].empty())
        return false;
    if (recordPath)
        *recordPath = args[2];
    return true;
}

// A signal mask survives execve, so a process restarted from the handler begins with the kSignals
// blocked. This clears the mask of the calling thread alone.
void ClearSignalMask()
{
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

} // namespace plat
