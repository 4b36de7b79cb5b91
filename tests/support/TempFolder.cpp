/*
 * Gives a test its own directory and points the engine's program and data folders at it for the
 * object's lifetime. The constructor remembers the earlier folders and the destructor puts them
 * back before deleting the tree, so nested objects must end in reverse order of creation.
 */
#include "support/TempFolder.h"

#include "platform/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support
{

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mopplet-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    mPrevious = plat::ProgramFolder();
    mPreviousData = plat::DataFolder();
    plat::SetProgramFolder(mPath);
    plat::SetDataFolder(mPath);
}

TempFolder::~TempFolder()
{
    if (!mPrevious.empty())
        plat::SetProgramFolder(mPrevious);
    plat::SetDataFolder(mPreviousData);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(mPath, ec);
}

void TempFolder::WriteText(const std::string& relative, const std::string& text) const
{
    std::filesystem::path p = Real(relative);
    // Lets a caller write "Profiles/CONFIG.CFG" into an empty folder.
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps "\r\n" exactly as given.
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string TempFolder::ReadText(const std::string& relative) const
{
    std::ifstream in(Real(relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempFolder::Has(const std::string& relative) const
{
    std::error_code ec;
    return std::filesystem::exists(Real(relative), ec);
}

} // namespace testing_support
