// A fresh folder for one test: created empty, made both the program folder and the data folder (so what
// ships and what is written lie side by side), removed afterwards.
#pragma once

#include <string>

namespace testing_support
{

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    // Real path of a file inside the folder ("/"-separated, exact spelling).
    std::string Real(const std::string& relative) const { return mPath + "/" + relative; }
    void WriteText(const std::string& relative, const std::string& text) const;
    std::string ReadText(const std::string& relative) const;
    bool Has(const std::string& relative) const;

private:
    std::string mPath;
    std::string mPrevious;
    std::string mPreviousData;
};

} // namespace testing_support
