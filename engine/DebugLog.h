// The session log. Every line goes to "DEBUG.TXT" (in the data folder, through the file resolver), written
// through at once (opened, appended to and closed per line), so a crash loses nothing. There is no viewer
// window on this platform, so the file is the only destination; while it cannot be written (no data folder,
// a read-only or full one) the lines go to standard error instead, so none is lost silently.
//
// The file is opened, and emptied, only once this process is known to be the one that runs (the
// single-instance lock decides): a second start that only brings the first window forward must not empty
// the running game's log. Lines written before that are held and follow the begin banner when the file
// opens; a process that never opens it leaves the file alone.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class DebugLog
{
public:
    // Holds the begin banner. Runs during static initialisation, so it uses nothing but plain memory.
    DebugLog();
    // Writes the end banner.
    virtual ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // printf-style; the formatted text is cut to 2047 characters and followed by CR LF.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // For the fault path: never waits for a thread that may be stuck holding the lock; the line is
    // dropped when the lock is busy or the file is not open yet. The text is written as it is.
    void LogFromFault(const char* text);

    // Opens "DEBUG.TXT" through the file resolver and writes the held lines. A new session empties the
    // file; a continued one (the report process after a fault) appends to it. Later calls do nothing.
    enum class Session
    {
        New,
        Continued,
    };
    void Open(Session session = Session::New);
    bool IsOpen() const { return mOpen; }

    // The real path of the log file once it is open; empty before.
    const std::string& Path() const { return mPath; }
    // Opens the log at another real path, emptied first (test programs running side by side each keep
    // their own file this way).
    void MoveTo(const std::string& realPath);

    static constexpr int kLineBuffer = 2048;
    // What is held before the file opens; later lines are dropped.
    static constexpr size_t kHeldLimit = 64 * 1024;

    // The file while a line is written; null otherwise.
    std::FILE* mFile = nullptr;
    bool mEnabled = false;
    // Held while a line is written: the main and the loader thread both log.
    std::mutex mLock;

private:
    // Appends one line; the caller holds mLock.
    void WriteLine(const char* text, size_t length);
    // Appends bytes to the file, or to standard error when the file cannot take them; the caller holds
    // mLock.
    void WriteBlock(const char* bytes, size_t length);
    // Starts the file at realPath with the held lines; the caller holds mLock.
    void StartFile(const std::string& realPath, bool empty);

    std::string mPath;
    bool mOpen = false;
    // The lines go to standard error since the last write to the file failed.
    bool mOnStandardError = false;
    std::string mHeld;
};

extern DebugLog gDebugLog;
