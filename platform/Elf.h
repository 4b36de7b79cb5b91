// Section headers of ELF module files, for naming the section that holds a code address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

struct ElfSection
{
    uint64_t address = 0; // where the section lies in the module's own addresses
    uint64_t size = 0;
    bool loaded = false; // occupies memory while the module runs
};

// The section table of a 64-bit little-endian ELF file, index 0 being the null section. False for a
// missing file, another format or a damaged table (out is empty then).
bool ReadElfSections(const std::string& path, std::vector<ElfSection>& out);
// The same from the file's bytes.
bool ParseElfSections(const uint8_t* data, size_t size, std::vector<ElfSection>& out);

// The section holding a module-relative address: its index (1 for the first after the null section) and
// the offset inside it. Both ends of a section count as inside. False when no loaded section holds it.
bool FindElfSection(const std::vector<ElfSection>& sections, uint64_t address, uint32_t& index,
                    uint64_t& offset);

} // namespace plat
