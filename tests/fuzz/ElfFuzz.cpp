// Bytes as a module file whose section table names the section of a code address in a crash report: the
// reader of the bytes and the reader of the file agree, and every address asked for is named by a loaded
// section that holds it, or by none when no loaded section does.
#include "platform/Elf.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool Same(const std::vector<plat::ElfSection>& a, const std::vector<plat::ElfSection>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].address != b[i].address || a[i].size != b[i].size || a[i].loaded != b[i].loaded)
            return false;
    return true;
}

void Locate(const std::vector<plat::ElfSection>& sections, uint64_t address)
{
    uint32_t index = 0;
    uint64_t offset = 0;
    const bool found = plat::FindElfSection(sections, address, index, offset);
    bool held = false;
    for (const plat::ElfSection& s : sections)
        held = held || (s.loaded && address >= s.address && address - s.address <= s.size);
    Check(found == held);
    if (!found)
        return;
    Check(index >= 1 && index < sections.size());
    const plat::ElfSection& s = sections[index];
    Check(s.loaded && address >= s.address && offset == address - s.address && offset <= s.size);
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<plat::ElfSection> parsed;
    const bool ok = plat::ParseElfSections(data, size, parsed);
    Check(ok ? !parsed.empty() : parsed.empty());

    // The report reads the module from its file.
    const std::string file = fuzz_support::WriteInputFile("fuzz.elf", data, size);
    if (file.empty())
        return 0;
    std::string path;
    Check(plat::ResolvePath(file, path));
    std::vector<plat::ElfSection> read;
    Check(plat::ReadElfSections(path, read) == ok);
    Check(Same(parsed, read));

    // Each section's ends and the byte past them, and addresses taken from the bytes.
    for (const plat::ElfSection& s : parsed)
        for (uint64_t address : {s.address, s.address - 1, s.address + s.size, s.address + s.size + 1})
            Locate(parsed, address);
    for (size_t at = 0; at + 8 <= size && at < 256; at += 8)
    {
        uint64_t address = 0;
        std::memcpy(&address, data + at, sizeof address);
        Locate(parsed, address);
    }
    return 0;
}
