/*
 * Turns each libFuzzer call into one FuzzInput call. The first call switches durable writes off
 * and makes a temporary data folder whose path DataFolder holds; the helpers that write, clear and
 * finally delete files depend on that having happened. If no folder can be made the process
 * aborts, so no input runs without one.
 */
#include "tests/fuzz/FuzzInput.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

std::string& DataFolder()
{
    static std::string folder;
    return folder;
}

void RemoveDataFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(DataFolder(), ignored);
}

// Only the data folder moves: the program folder, the executable's, is where libFuzzer writes what it finds.
void UseDataFolderInMemory()
{
    const char* tmp = std::getenv("TMPDIR");
    for (const char* base : {"/dev/shm", tmp && tmp[0] == '/' ? tmp : "/tmp", "/tmp"})
    {
        std::string pattern = std::string(base) + "/mopplet-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the real path.
        if (mkdtemp(pattern.data()) == nullptr)
            continue;
        if (!plat::SetDataFolder(pattern))
            break;
        DataFolder() = pattern;
        // Registered after the string is constructed, so at exit it runs before the string is
        // destroyed.
        std::atexit(RemoveDataFolder);
        return;
    }
    std::fprintf(stderr, "cannot make a data folder for the fuzz run\n");
    std::abort();
}

} // namespace

std::string fuzz_support::WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string file = std::string("cached\\") + name;
    return plat::WriteWholeFile(file, data, size) ? file : std::string();
}

std::vector<uint8_t> fuzz_support::TakeChunk(const uint8_t* data, size_t size, size_t& at)
{
    // Needs at <= size. Bytes 05 00 61 62 from 0 give length 5, cut to the 2 left, and at ends at
    // 4. A lone last byte is skipped and yields an empty piece.
    size_t length = 0;
    if (at + 2 <= size)
        length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
    at = at + 2 <= size ? at + 2 : size;
    if (length > size - at)
        length = size - at;
    std::vector<uint8_t> bytes(data + at, data + at + length);
    at += length;
    return bytes;
}

void fuzz_support::ClearDataFolder()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (plat::SetDurableWritesForTests(false), UseDataFolderInMemory(), true);
    (void)prepared;
    // One recorder an input, so a long run's records do not pile up.
    plat::MessageBoxRecorder boxes(plat::BoxAnswer::Failed);
    return FuzzInput(data, size);
}
