// The crash reporter. Install arms the fault capture; a fault (or "-crash" on the command line) restarts
// the executable in report-only mode, which builds the crash text from what the capture wrote, keeps the
// next start in safe mode when hardware mode was not yet confirmed, and shows the report window, from
// which the player may send the report over the web. The process ends when the window closes.
#pragma once

#include "engine/base/String.h"
#include "engine/crash/CrashWindow.h"
#include "engine/net/WebClient.h"
#include "platform/Elf.h"
#include "platform/Fault.h"
#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the faulting process knew about itself, as the capture recorded it.
struct CrashAppInfo
{
    bool mHasApp = false;
    String mName;
    String mVersion;
    bool mAllowErrorReports = false;
    String mReportAddress;
    uint32_t mStartTick = 0;
    uint32_t mFaultTick = 0;
    bool mFullscreen = false;
    bool mSafeMode = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mColorDepth = 0;
    bool mConfirmHardware = false;
    bool mSafeModeRecommended = false;
    String mExtendedInfo;
    // The display driver's version text noted when the display opened; empty when none was.
    String mDriverVersion;
};

class CrashReporter
{
public:
    // The most times a "retry" answer sends again on its own.
    static constexpr int kMaxRetries = 3;

    CrashReporter();
    virtual ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Called by every new application object. In a report-only process it runs the reporter and ends
    // the process.
    void Install();
    // "-crash" on the command line: handled as a fault at this point would be.
    void HandleCrashSwitch();
    // Keeps App::GetExtendedInfo's text where the fault path copies it from (it may not call the
    // application); the main loop notes it on every update.
    void NoteExtendedInfo(const String& text);
    // What the fault path records of the application (async-signal-safe; ParseAppInfo reads it back):
    // at most size bytes into out, the count returned.
    static size_t WriteFaultData(char* out, size_t size);
    // The report-only process: reads the record, reports, ends the process.
    [[noreturn]] void RunReportProcess(const std::string& recordPath);

    // The recorded data of the application, read back; false for damaged data.
    static bool ParseAppInfo(const std::string& data, CrashAppInfo& out);
    // The crash text of a record: MODULE, one STACKWALK per frame, then the system summary; "(null)"
    // without an application.
    String BuildCrashText(const plat::FaultRecord& record, const CrashAppInfo& info);
    // Which module and section hold a code address; false when none does (section and offset 0).
    bool LocateAddress(uint64_t address, char* name, int nameLength, uint32_t& section, uint32_t& offset);
    void WalkStack(const std::vector<uint64_t>& frames);
    // PRODUCT to EXTENDED_INFO.
    static String SystemInfo(const CrashAppInfo& info);
    // The application name in lower case with "_" for blanks, a blank, then the report element.
    static String BuildReportText(const String& appName, const String& crashText, const String& userText);
    // Stores safe mode for the next start when hardware mode awaited confirmation and safe mode was
    // recommended; true when it did.
    static bool ApplySafeModeFallback(const CrashAppInfo& info);

    // The window.
    void RunWindow(const String& displayText);
    int32_t WindowProc(const plat::Message& message);
    // A button pressed (100 send, 200 close).
    void Command(int control);
    void AskForDescription();
    void SendReport();
    // What the reporting server's reply says: its first RESULT element that reads "OK", or "retry" when
    // mayRetry; None when it holds neither.
    enum class ServerAnswer
    {
        None,
        Sent,
        Retry,
    };
    static ServerAnswer ReadServerReply(const String& reply, bool mayRetry);
    void ShowOutcome();
    CrashWindow* View() { return mView.get(); }

    // Called on every pass of the window's loop, after the messages (tests drive the window with it).
    using LoopHook = std::function<void(CrashReporter&)>;
    static void SetLoopHookForTests(LoopHook hook);

    // Where a test's modules come from in place of a record.
    std::vector<plat::FaultModule> mModules;
    // The sections of each module file read so far.
    std::map<std::string, std::vector<plat::ElfSection>> mSections;
    String mCrashText;
    bool mCloseRequested = false;
    std::unique_ptr<WebClient> mWebClient;
    String mUserText;
    plat::WindowHandle mReportWindow = plat::WindowHandle::None;
    bool mAskedForDescription = false;
    bool mSentOnce = false;
    bool mSending = false;
    bool mResultShown = false;
    int mRetries = 0;
    String mAppName;
    bool mAllowErrorReports = false;
    String mReportAddress;
    bool mInstalled = false;

private:
    // Prepares the record and installs the fault capture.
    void Arm();
    void StartRequest();
    void UpdatePanel();
    void Present();
    std::unique_ptr<CrashWindow> mView;
};

extern CrashReporter gCrashReporter;
