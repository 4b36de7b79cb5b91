#include "engine/DebugLog.h"

#include <cstdarg>
#include <cstring>

#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace
{
const char kLogName[] = "DEBUG.TXT";

void LogLayerNote(const char* line)
{
    gDebugLog.Log("%s", line);
}
} // namespace

DebugLog::DebugLog()
{
    mEnabled = true;
    Log("*** BEGIN QUILLFERN SESSION ***");
    // The file layer's notes (names several files answer to) and the boxes not shown as the game ends
    // belong in the session log.
    plat::SetFileNoteSink(&LogLayerNote);
    plat::SetBoxNoteSink(&LogLayerNote);
}

DebugLog::~DebugLog()
{
    if (this == &gDebugLog)
    {
        plat::SetFileNoteSink(nullptr);
        plat::SetBoxNoteSink(nullptr);
    }
    Log("*** END QUILLFERN SESSION ***");
}

void DebugLog::Open(Session session)
{
    // A name the resolver refuses (there is no data folder) leaves the log without a file: its lines go to
    // standard error. Resolved before the lock is taken, as the resolver may log a note.
    std::string path;
    if (!plat::ResolvePath(kLogName, path))
        path.clear();
    std::lock_guard<std::mutex> lock(mLock);
    if (mOpen)
        return;
    StartFile(path, session == Session::New);
}

void DebugLog::MoveTo(const std::string& realPath)
{
    std::lock_guard<std::mutex> lock(mLock);
    StartFile(realPath, true);
}

void DebugLog::StartFile(const std::string& realPath, bool empty)
{
    mPath = realPath;
    mOpen = true;
    mOnStandardError = false;
    // A link planted in the log's place is replaced, never written through.
    if (empty && !mPath.empty())
    {
        if (std::FILE* f = plat::OpenAppendFile(mPath, true))
            std::fclose(f);
    }
    if (!mHeld.empty())
        WriteBlock(mHeld.data(), mHeld.size());
    mHeld.clear();
    mHeld.shrink_to_fit();
}

void DebugLog::Log(const char* format, ...)
{
    if (!mEnabled || format == nullptr)
        return;
    char line[kLineBuffer];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    std::lock_guard<std::mutex> hold(mLock);
    if (!mOpen)
    {
        if (mHeld.size() + length + 2 <= kHeldLimit)
        {
            mHeld.append(line, length);
            mHeld.append("\r\n");
        }
        return;
    }
    WriteLine(line, length);
}

void DebugLog::LogFromFault(const char* text)
{
    if (!mEnabled || text == nullptr)
        return;
    std::unique_lock<std::mutex> hold(mLock, std::try_to_lock);
    if (!hold.owns_lock() || !mOpen)
        return;
    size_t length = std::strlen(text);
    if (length > kLineBuffer - 1)
        length = kLineBuffer - 1;
    WriteLine(text, length);
}

void DebugLog::WriteLine(const char* text, size_t length)
{
    // One block, so the text and its line end reach the file in a single write.
    char block[kLineBuffer + 2];
    std::memcpy(block, text, length);
    block[length] = '\r';
    block[length + 1] = '\n';
    WriteBlock(block, length + 2);
}

void DebugLog::WriteBlock(const char* bytes, size_t length)
{
    // Append mode puts every write at the current end, even if another process appended meanwhile.
    mFile = plat::OpenAppendFile(mPath, false);
    if (mFile != nullptr)
    {
        const bool written = std::fwrite(bytes, 1, length, mFile) == length;
        if (std::fclose(mFile) == 0 && written)
        {
            mFile = nullptr;
            mOnStandardError = false;
            return;
        }
        mFile = nullptr;
    }
    if (!mOnStandardError)
    {
        mOnStandardError = true;
        std::fprintf(stderr, "The log file %s cannot be written; its lines follow here.\n",
                     mPath.empty() ? kLogName : mPath.c_str());
    }
    std::fwrite(bytes, 1, length, stderr);
}
