/*
 * Reads the section table of a 64-bit little-endian ELF file, from memory or from disk, and maps
 * an address to a section and an offset inside it. Both readers check the header, copy the raw
 * table and convert it in file order, so a position in the list is the section's index in the
 * file. The output is emptied first and stays empty on failure.
 */
#include "platform/Elf.h"

#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
namespace
{

constexpr uint32_t kMaxSections = 65535;

bool HeaderOk(const Elf64_Ehdr& header)
{
    // The entry size must match because the table is read as an array of Elf64_Shdr.
    return memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_shentsize == sizeof(Elf64_Shdr) &&
           header.e_shnum > 0;
}

void Convert(const Elf64_Shdr* table, size_t count, std::vector<ElfSection>& out)
{
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        ElfSection section;
        section.address = table[i].sh_addr;
        section.size = table[i].sh_size;
        // Entry 0 is the reserved null section, and sections without SHF_ALLOC occupy no memory at
        // run time. They stay in the list so that later indexes do not shift.
        section.loaded = i > 0 && (table[i].sh_flags & SHF_ALLOC) != 0;
        out.push_back(section);
    }
}

} // namespace

bool ParseElfSections(const uint8_t* data, size_t size, std::vector<ElfSection>& out)
{
    out.clear();
    Elf64_Ehdr header;
    if (!data || size < sizeof header)
        return false;
    memcpy(&header, data, sizeof header);
    if (!HeaderOk(header))
        return false;
    const uint64_t bytes = static_cast<uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr);
    // Subtracting avoids a sum that could wrap: with size 1000 and e_shoff 900, 100 bytes remain,
    // so two 64-byte entries are refused.
    if (header.e_shoff > size || bytes > size - header.e_shoff)
        return false;
    std::vector<Elf64_Shdr> table(header.e_shnum);
    memcpy(table.data(), data + header.e_shoff, bytes);
    Convert(table.data(), table.size(), out);
    return true;
}

bool ReadElfSections(const std::string& path, std::vector<ElfSection>& out)
{
    out.clear();
    // The paths come from a crash record: only a regular file is read, and opening a pipe or a device
    // named there must not wait.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st
    {
    };
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        if (fd >= 0)
            close(fd);
        return false;
    }
    // On success the stream owns fd, and fclose closes both.
    FILE* file = fdopen(fd, "rb");
    if (!file)
    {
        close(fd);
        return false;
    }
    bool ok = false;
    Elf64_Ehdr header;
    if (fread(&header, sizeof header, 1, file) == 1 && HeaderOk(header) && header.e_shnum <= kMaxSections &&
        header.e_shoff <= static_cast<uint64_t>(INT64_MAX) &&
        fseeko(file, static_cast<off_t>(header.e_shoff), SEEK_SET) == 0)
    {
        std::vector<Elf64_Shdr> table(header.e_shnum);
        if (fread(table.data(), sizeof(Elf64_Shdr), table.size(), file) == table.size())
        {
            Convert(table.data(), table.size(), out);
            ok = true;
        }
    }
    fclose(file);
    return ok;
}

bool FindElfSection(const std::vector<ElfSection>& sections, uint64_t address, uint32_t& index,
                    uint64_t& offset)
{
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const ElfSection& s = sections[i];
        // For a section at 0x1000 of size 0x200, address 0x1010 gives offset 0x10. The end address
        // 0x1200 matches too, and the earliest match wins.
        if (!s.loaded || address < s.address || address - s.address > s.size)
            continue;
        index = static_cast<uint32_t>(i);
        offset = address - s.address;
        return true;
    }
    return false;
}

} // namespace plat
