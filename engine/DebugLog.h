// The session log. Every line goes to "DEBUG.TXT" in the program folder, which is emptied when the log is
// built and written through at once (opened, appended to and closed per line), so a crash loses nothing.
// There is no viewer window on this platform, so the file is the only destination.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class DebugLog
{
public:
    // Empties the log file and writes the begin banner. Runs during static initialisation, so it uses
    // nothing but the platform's file resolver.
    DebugLog();
    // Writes the end banner.
    virtual ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // printf-style; the formatted text is cut to 2047 characters and followed by CR LF.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // For the fault path: never waits for a thread that may be stuck holding the lock; the line is
    // dropped when the lock is busy. The text is written as it is (no formatting).
    void LogFromFault(const char* text);

    // The real path of the log file, as resolved when the log was built.
    const std::string& Path() const { return mPath; }
    // Moves the log to another real path, emptied first (test programs running side by side each keep
    // their own file this way).
    void MoveTo(const std::string& realPath);

    static constexpr int kLineBuffer = 2048;

    // The file while a line is written; null otherwise.
    std::FILE* mFile = nullptr;
    bool mEnabled = false;
    // Held while a line is written: the main and the loader thread both log.
    std::mutex mLock;

private:
    // Appends one line; the caller holds mLock.
    void WriteLine(const char* text, size_t length);

    std::string mPath;
};

extern DebugLog gDebugLog;
