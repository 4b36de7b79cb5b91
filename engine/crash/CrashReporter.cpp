/*
 * Carries a crash from the faulting process to a report window in a second process. The faulting
 * side keeps texts ready in fixed buffers, and WriteFaultData copies them with the application's
 * state into a keyed byte record. The report process reads that record back, turns code addresses
 * into section offsets, builds the crash text and runs a message loop that also polls the web
 * request. A few flags steer the window: description asked for, sending, result shown. Arm has to
 * run before a fault can be recorded, and the crash text must be built before the window opens.
 */
#include "engine/crash/CrashReporter.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/base/ParseString.h"
#include "engine/crash/VersionInfo.h"
#include "engine/files/IOBuffer.h"
#include "engine/files/Registry.h"
#include "engine/files/XmlReader.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MainIcon.h"
#include "platform/Elf.h"
#include "platform/Present.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{

constexpr int kReportExitCode = 1;
constexpr const char* kUserAgent = "QuillfernBugTracker";

// Keys of the recorded application data: a key byte, a 16-bit length, the bytes.
enum Key : uint8_t
{
    // The letters are the record's format: a new key needs a Put in WriteFaultData and a case in
    // ParseAppInfo, which otherwise passes over it.
    kKeyHasApp = 'P',
    kKeyName = 'N',
    kKeyVersion = 'V',
    kKeyAllow = 'A',
    kKeyAddress = 'R',
    kKeyStartTick = 'S',
    kKeyFaultTick = 'T',
    kKeyFullscreen = 'F',
    kKeySafeMode = 'M',
    kKeyWidth = 'W',
    kKeyHeight = 'H',
    kKeyDepth = 'D',
    kKeyConfirm = 'C',
    kKeyRecommended = 'G',
    kKeyExtended = 'X',
    kKeyDriver = 'Y',
};

// Texts the fault path copies; filled outside it.
char gReportAddress[1024];
// The application's extended info in two slots: a change is written into the slot not published and then
// published, so a fault on the noting thread copies a whole text. A fault on another thread may copy a slot
// while two further notes come through and rewrite it; each slot's count is odd while it is written and
// grows with every write, and the fault path keeps its copy only when the count was even and unchanged.
char gExtendedInfo[2][2048];
std::atomic<uint32_t> gExtendedWrites[2];
std::atomic<int> gExtendedSlot{0};
// An atomic built on a lock could hang the fault path, since the interrupted thread may be the one
// holding that lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free);
// Copies tried before the fault path leaves the text out.
constexpr int kExtendedCopyAttempts = 8;

// The hook lives inside the function so that it is constructed on first use, whatever order static
// objects elsewhere start in.
CrashReporter::LoopHook& LoopHookSlot()
{
    static CrashReporter::LoopHook hook;
    return hook;
}

// The graphics device's confirmation state, where this build's device has it.
template <typename G> bool ConfirmHardwareOf(const G& g)
{
    // The test works because G is a template parameter: a missing member then selects the other
    // branch, where in a plain function it would not compile.
    if constexpr (requires { g.mConfirmHardware; })
        return g.mConfirmHardware;
    else
        return false;
}

// A device without the member counts as not recommending, and ApplySafeModeFallback then changes
// nothing.
template <typename G> bool SafeModeRecommendedOf(const G& g)
{
    if constexpr (requires { g.mSafeModeRecommended; })
        return g.mSafeModeRecommended;
    else
        return false;
}

// Async-signal-safe: bounded copies into out.
struct FaultWriter
{
    char* out;
    size_t size;
    size_t used = 0;

    // Writes one entry whole or not at all. Each costs three bytes beyond its data, so a 4-byte
    // number takes 7. An entry that does not fit is skipped, and a shorter one after it may still
    // go in.
    void Put(uint8_t key, const void* data, size_t length)
    {
        if (length > 0xFFFF || used + 3 + length > size)
            return;
        out[used] = static_cast<char>(key);
        const uint16_t n = static_cast<uint16_t>(length);
        // Copied bytewise because this position need not be aligned for a 16-bit value. It stays
        // in the machine's own byte order, which ParseAppInfo relies on.
        memcpy(out + used + 1, &n, 2);
        memcpy(out + used + 3, data, length);
        used += 3 + length;
    }
    // A null text becomes an entry of length 0, and a longer one is cut at max characters.
    void PutText(uint8_t key, const char* text, size_t max) { Put(key, text, text ? strnlen(text, max) : 0); }
    void PutBool(uint8_t key, bool value)
    {
        const uint8_t b = value ? 1 : 0;
        Put(key, &b, 1);
    }
    void PutInt(uint8_t key, uint32_t value) { Put(key, &value, sizeof value); }

    // The published extended info, whole or not at all.
    void PutExtendedInfo()
    {
        for (int attempt = 0; attempt < kExtendedCopyAttempts; ++attempt)
        {
            const int slot = gExtendedSlot.load(std::memory_order_acquire);
            const uint32_t before = gExtendedWrites[slot].load(std::memory_order_acquire);
            // An odd count means the slot is being rewritten; the next attempt loads the slot
            // number again and may find the other one published.
            if (before % 2 != 0)
                continue;
            const size_t start = used;
            PutText(kKeyExtended, gExtendedInfo[slot], sizeof gExtendedInfo[slot]);
            // The fence keeps the copying above from being ordered after the second count check. A
            // count of 4 before and 6 after means the bytes may mix two texts, so used goes back
            // and the entry is given up.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (gExtendedWrites[slot].load(std::memory_order_relaxed) == before)
                return;
            used = start;
        }
    }
};

// Cuts the text to size - 1 characters plus the NUL; null becomes the empty text.
void CopyText(char* out, size_t size, const char* text)
{
    snprintf(out, size, "%s", text ? text : "");
}

// An unreadable record also ends up with the substitute name, so the caption and the report have
// one to show.
String AppName(const CrashAppInfo& info)
{
    return info.mName.Length() > 0 ? info.mName : String("Unnamed App");
}

} // namespace

CrashReporter::CrashReporter() = default;

CrashReporter::~CrashReporter()
{
    plat::RemoveFaultCapture();
}

// Runs inside the fault, so it gathers plain copies of globals, application fields and buffers
// filled earlier. Later entries find less room when out is small, and the application's own come
// last.
size_t CrashReporter::WriteFaultData(char* out, size_t size)
{
    FaultWriter w{out, size};
    App* app = gApp;
    // Written even without an application: false here makes BuildCrashText answer "(null)".
    w.PutBool(kKeyHasApp, app != nullptr);
    w.PutText(kKeyAddress, gReportAddress, sizeof gReportAddress);
    w.PutInt(kKeyFaultTick, plat::GetTickCount());
    w.PutBool(kKeyFullscreen, gGraphics.mFullscreen);
    w.PutBool(kKeySafeMode, gGraphics.mSafeMode);
    w.PutInt(kKeyWidth, static_cast<uint32_t>(gGraphics.mWidth));
    w.PutInt(kKeyHeight, static_cast<uint32_t>(gGraphics.mHeight));
    w.PutInt(kKeyDepth, static_cast<uint32_t>(gGraphics.mColorDepth));
    w.PutBool(kKeyConfirm, ConfirmHardwareOf(gGraphics));
    w.PutBool(kKeyRecommended, SafeModeRecommendedOf(gGraphics));
    w.PutExtendedInfo();
    w.PutText(kKeyDriver, plat::NotedDriverVersion(), 256);
    if (app)
    {
        w.PutText(kKeyName, app->mName.c_str(), 1024);
        w.PutText(kKeyVersion, app->mVersion.c_str(), 1024);
        w.PutBool(kKeyAllow, app->mAllowErrorReports);
        w.PutInt(kKeyStartTick, app->mStartTick);
    }
    return w.used;
}

void CrashReporter::SetLoopHookForTests(LoopHook hook)
{
    LoopHookSlot() = std::move(hook);
}

void CrashReporter::Install()
{
    mCloseRequested = false;
    // A new application has told nothing yet.
    NoteExtendedInfo(String(""));
    std::string record;
    // In the report process this call does not return, so the capture is not armed there.
    if (plat::IsFaultReportProcess(&record))
        RunReportProcess(record);
#ifdef MOPPLET_SANITIZED
    // Sanitizer builds keep the sanitizers' own fault reports, unless a test asks for ours.
    const char* wanted = getenv("MOPPLET_FAULT_REPORTS");
    if (!wanted || strcmp(wanted, "1") != 0)
        return;
#endif
    Arm();
}

// The address is looked up and stored before the capture goes in, because the fault path can copy
// a ready text but not ask WebClient for one.
void CrashReporter::Arm()
{
    CopyText(gReportAddress, sizeof gReportAddress, WebClient::ServiceAddress("App::ReportServer").c_str());
    mInstalled = plat::InstallFaultCapture(WriteFaultData);
    if (!mInstalled)
        gDebugLog.Log("Fault capture could not be prepared; a crash will not be reported");
}

// The writing half of the slot scheme. The counts are loaded and stored in separate steps, not
// incremented atomically, so two calls must not overlap.
void CrashReporter::NoteExtendedInfo(const String& text)
{
    const int slot = gExtendedSlot.load(std::memory_order_relaxed);
    const char* shown = gExtendedInfo[slot];
    const size_t length = strnlen(text.c_str(), sizeof gExtendedInfo[0] - 1);
    // An unchanged text is left alone, which spares the slots a rewrite on every update. The look
    // at shown[length] tells a new "ab" from a published "abc".
    if (strncmp(shown, text.c_str(), length) == 0 && shown[length] == '\0')
        return;
    char* next = gExtendedInfo[1 - slot];
    std::atomic<uint32_t>& writes = gExtendedWrites[1 - slot];
    const uint32_t count = writes.load(std::memory_order_relaxed);
    // The count goes, say, 4, 5, 6 around the copy. The release fence keeps the new bytes from
    // showing before the odd count, and the release store below keeps the even count from showing
    // before the bytes are complete.
    writes.store(count + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    memcpy(next, text.c_str(), length);
    next[length] = '\0';
    writes.store(count + 2, std::memory_order_release);
    // Publishing comes last, so a fault up to this point still copies the previous text from the
    // other slot.
    gExtendedSlot.store(1 - slot, std::memory_order_release);
}

void CrashReporter::HandleCrashSwitch()
{
    if (gApp)
        NoteExtendedInfo(gApp->GetExtendedInfo());
    // Install may have left the capture unarmed, as sanitizer builds do by default, and the switch
    // needs it.
    if (!plat::FaultCaptureInstalled())
        Arm();
    plat::ReportFaultHere();
    gDebugLog.Log("The crash reporter could not be started");
}

// Walks the entries that FaultWriter::Put wrote. For example 'W', length 4 and four bytes holding
// 800 set mWidth to 800 and move at by 7. A repeated key overwrites the earlier value, and empty
// data gives the defaults and true. On false, out keeps what was read before the damage, so the
// caller must discard it.
bool CrashReporter::ParseAppInfo(const std::string& data, CrashAppInfo& out)
{
    out = CrashAppInfo();
    size_t at = 0;
    while (at < data.size())
    {
        // at is below data.size() here, so the subtraction cannot wrap; fewer than three bytes
        // left means a cut-off entry head.
        if (data.size() - at < 3)
            return false;
        const uint8_t key = static_cast<uint8_t>(data[at]);
        uint16_t length = 0;
        memcpy(&length, data.data() + at + 1, 2);
        at += 3;
        if (data.size() - at < length)
            return false;
        const std::string value = data.substr(at, length);
        at += length;
        // Flags count only at length 1 and numbers only at length 4; at other lengths they stay
        // false and 0.
        const bool flag = length == 1 && value[0] != 0;
        uint32_t number = 0;
        if (length == sizeof number)
            memcpy(&number, value.data(), sizeof number);
        switch (key)
        {
        case kKeyHasApp:
            out.mHasApp = flag;
            break;
        case kKeyName:
            out.mName = String(value.c_str());
            break;
        case kKeyVersion:
            out.mVersion = String(value.c_str());
            break;
        case kKeyAllow:
            out.mAllowErrorReports = flag;
            break;
        case kKeyAddress:
            out.mReportAddress = String(value.c_str());
            break;
        case kKeyStartTick:
            out.mStartTick = number;
            break;
        case kKeyFaultTick:
            out.mFaultTick = number;
            break;
        case kKeyFullscreen:
            out.mFullscreen = flag;
            break;
        case kKeySafeMode:
            out.mSafeMode = flag;
            break;
        case kKeyWidth:
            out.mWidth = static_cast<int32_t>(number);
            break;
        case kKeyHeight:
            out.mHeight = static_cast<int32_t>(number);
            break;
        case kKeyDepth:
            out.mColorDepth = static_cast<int32_t>(number);
            break;
        case kKeyConfirm:
            out.mConfirmHardware = flag;
            break;
        case kKeyRecommended:
            out.mSafeModeRecommended = flag;
            break;
        case kKeyExtended:
            out.mExtendedInfo = String(value.c_str());
            break;
        case kKeyDriver:
            out.mDriverVersion = String(value.c_str());
            break;
        // An unknown key is stepped over, since at has already moved past its value.
        default:
            break;
        }
    }
    return true;
}

// Finds the module whose range holds the address, then the section at the address's distance from
// the module's base: with base 0x10000, address 0x11234 is looked up as 0x1234. The path goes into
// name as soon as the module is known, so name may be filled although the result is false.
bool CrashReporter::LocateAddress(uint64_t address, char* name, int nameLength, uint32_t& section,
                                  uint32_t& offset)
{
    section = 0;
    offset = 0;
    if (name && nameLength > 0)
        name[0] = '\0';
    const plat::FaultModule* module = nullptr;
    for (const plat::FaultModule& m : mModules)
    {
        // The end is exclusive: an address equal to one module's end belongs to a module that
        // starts there.
        if (address >= m.start && address < m.end)
        {
            module = &m;
            break;
        }
    }
    if (!module)
        return false;
    if (name && nameLength > 0)
        snprintf(name, static_cast<size_t>(nameLength), "%s", module->path.c_str());
    auto found = mSections.find(module->path);
    // Sections are read once per path. Whatever a failed read leaves is stored too, so further
    // frames of that module do not open the file again.
    if (found == mSections.end())
    {
        std::vector<plat::ElfSection> sections;
        plat::ReadElfSections(module->path, sections);
        found = mSections.emplace(module->path, std::move(sections)).first;
    }
    uint32_t index = 0;
    uint64_t inside = 0;
    // The base test comes first to keep the unsigned subtraction from wrapping.
    if (address < module->base || !plat::FindElfSection(found->second, address - module->base, index, inside))
        return false;
    section = index;
    offset = static_cast<uint32_t>(inside);
    return true;
}

// Appends to mCrashText, which must be reset beforehand, as BuildCrashText does. A frame that no
// module holds still gets an element, 0000:00000000, so elements and frames stay in step; section
// 1 at 0x1234 prints 0001:00001234.
void CrashReporter::WalkStack(const std::vector<uint64_t>& frames)
{
    for (uint64_t address : frames)
    {
        uint32_t section = 0;
        uint32_t offset = 0;
        LocateAddress(address, nullptr, 0, section, offset);
        String element;
        element.Format("<STACKWALK>%.04X:%.08X</STACKWALK>", section, offset);
        mCrashText += element;
    }
}

String CrashReporter::SystemInfo(const CrashAppInfo& info)
{
    // The run time ends at the fault, not when the report is built. 3725 seconds print as
    // 01:02:05, and hours are not wrapped into days.
    const uint32_t seconds = plat::TicksSince(info.mStartTick, info.mFaultTick) / 1000;
    ParseString text;
    text.AppendTag("PRODUCT", info.mName);
    text.AppendTag("VERSION", info.mVersion);
    text.AppendTag("RUNTIME",
                   FormatString("%.2d:%.2d:%.2d", static_cast<int>(seconds / 3600),
                                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)));
    text.AppendTag("FULLSCREEN", info.mFullscreen ? "true" : "false");
    text.AppendTag("SAFEMODE", info.mSafeMode ? "true" : "false");
    text.AppendTag("RESOLUTION", FormatString("%d x %d : %d", info.mWidth, info.mHeight, info.mColorDepth));
    text.AppendTag("OS", gVersionInfo.GetWindowsVersion());
    // The report process opens no display, so the driver's text comes from the faulting process.
    text.AppendTag("DDRAW", info.mDriverVersion.Length() > 0 ? info.mDriverVersion
                                                             : gVersionInfo.GetProductVersion("ddraw.dll"));
    if (info.mExtendedInfo.Length() > 0)
        text.AppendTag("EXTENDED_INFO", info.mExtendedInfo);
    return String(text.c_str());
}

String CrashReporter::BuildCrashText(const plat::FaultRecord& record, const CrashAppInfo& info)
{
    // LocateAddress searches mModules, so the record's list must be in place before the first
    // lookup.
    mModules = record.modules;
    if (!info.mHasApp)
    {
        mCrashText = String("(null)");
        return mCrashText;
    }
    mCrashText = String("");
    char name[2048];
    uint32_t section = 0;
    uint32_t offset = 0;
    // The result can be ignored: on failure name is still terminated, either empty or holding the
    // module path.
    LocateAddress(record.instruction, name, sizeof name, section, offset);
    mCrashText.Append("<MODULE>");
    mCrashText.Append(name);
    mCrashText.Append("</MODULE>");
    WalkStack(record.frames);
    mCrashText += SystemInfo(info);
    return mCrashText;
}

// An application called "My Game" gives "my_game <ERRORREPORT>" and so on. An empty userText
// leaves the USER element out.
String CrashReporter::BuildReportText(const String& appName, const String& crashText, const String& userText)
{
    String text(appName.c_str());
    text.ToLower();
    char* bytes = text.GetBuffer();
    for (int i = 0; bytes[i] != '\0'; ++i)
    {
        if (bytes[i] == ' ')
            bytes[i] = '_';
    }
    text.UpdateLength();
    text.Append(" <ERRORREPORT>");
    text += crashText;
    if (userText.Length() > 0)
    {
        text.Append("<USER>");
        text += userText;
        text.Append("</USER>");
    }
    text.Append("</ERRORREPORT>");
    return text;
}

bool CrashReporter::ApplySafeModeFallback(const CrashAppInfo& info)
{
    // One unmet condition leaves the settings untouched; a run already in safe mode has nothing to
    // change.
    if (!info.mConfirmHardware || info.mSafeMode || !info.mSafeModeRecommended)
        return false;
    MakeFolders("Profiles\\");
    Registry config;
    // Loaded first so that the other settings are kept and just this one value is changed.
    config.Load(kSettingsFile);
    config.SetBool("DX::SafeMode", true);
    return config.Close();
}

void CrashReporter::RunReportProcess(const std::string& recordPath)
{
    // A signal mask carries over into a newly started executable, so signals blocked during the
    // fault would otherwise stay blocked here.
    plat::ClearSignalMask();
    // The report goes on the session that faulted: its log is kept, not emptied.
    gDebugLog.Open(DebugLog::Session::Continued);
    plat::FaultRecord record;
    CrashAppInfo info;
    if (!plat::ReadFaultRecord(recordPath, record) || !ParseAppInfo(record.data, info))
    {
        gDebugLog.Log("The crash record could not be read");
        // ParseAppInfo may have filled part of info before failing. The reset drops that, which
        // leads to the crash text "(null)", the name "Unnamed App" and a disabled send button.
        info = CrashAppInfo();
    }
    BuildCrashText(record, info);
    gDebugLog.Log("Crash text: %s", mCrashText.c_str());
    // Done before the window opens, so it does not depend on how the player ends the report.
    ApplySafeModeFallback(info);
    mAppName = AppName(info);
    mAllowErrorReports = info.mAllowErrorReports;
    mReportAddress = info.mReportAddress;
    // Only the shown copy is broken into lines; mCrashText stays as built for sending.
    const String display = info.mHasApp ? ParseString(mCrashText.c_str()).FormatXmlLines() : mCrashText;
    RunWindow(display);
    plat::ExitProcess(kReportExitCode);
}

// mSending wins over mAskedForDescription. It stays true after the first request, so the status
// panel remains up to show the outcome, and mResultShown is what marks a request as finished.
void CrashReporter::UpdatePanel()
{
    if (!mView)
        return;
    if (mSending)
        mView->SetPanel(CrashWindow::Panel::Sending);
    else if (mAskedForDescription)
        mView->SetPanel(CrashWindow::Panel::Asking);
    else
        mView->SetPanel(CrashWindow::Panel::Error);
    mView->mDirty = true;
}

// Draws even without a window; only the copy to the screen needs one. Rows are kWidth * 4 bytes
// long, four to a pixel.
void CrashReporter::Present()
{
    if (!mView)
        return;
    mView->Draw();
    if (plat::IsWindow(mReportWindow))
        plat::PresentPixels(mReportWindow, mView->Pixels().data(), CrashWindow::kWidth, CrashWindow::kHeight,
                            CrashWindow::kWidth * 4);
}

void CrashReporter::RunWindow(const String& displayText)
{
    mCloseRequested = false;
    mView = std::make_unique<CrashWindow>();
    mView->SetText(
        CrashWindow::kIntroText,
        FormatString("%s has encountered an unexpected error!  Pressing the 'Send Report' button "
                     "will send this error report to Quillfern via the web (an internet connection "
                     "is required).  This may help us resolve the problem in future releases.",
                     mAppName.c_str()));
    mView->SetText(CrashWindow::kCrashTextBox, displayText);
    mView->SetText(CrashWindow::kSendButton, "Send Report");
    mView->Enable(CrashWindow::kSendButton, mAllowErrorReports);
    mView->SetText(CrashWindow::kCloseButton, FormatString("Close %s", mAppName.c_str()));
    UpdatePanel();

    // Failures here are logged and not fatal: with no window the loop below ends after its first
    // pass, unless a test hook keeps it going.
    if (!plat::InitVideo())
        gDebugLog.Log("The crash report window has no display: %s", plat::VideoError().c_str());
    plat::WindowOptions options;
    options.caption = FormatString("%s - Unexpected Error", mAppName.c_str()).c_str();
    options.x = 100;
    options.y = 100;
    options.width = CrashWindow::kWidth;
    options.height = CrashWindow::kHeight;
    options.borderless = false;
    mReportWindow = plat::CreateTopLevelWindow(options, [this](const plat::Message& message)
                                               { return WindowProc(message); });
    if (mReportWindow == plat::WindowHandle::None)
        gDebugLog.Log("The crash report window could not be made");
    else
        MainIcon::Apply(mReportWindow);

    while (!mCloseRequested)
    {
        bool busy = false;
        plat::Message message;
        while (!mCloseRequested && plat::PeekMessage(message))
        {
            busy = true;
            plat::DispatchMessage(message);
        }
        // The request is polled on each pass, and mResultShown keeps a finished one from being
        // handled again.
        if (mWebClient && mSending && !mResultShown && mWebClient->mStatus != WebClient::kBusy)
        {
            ShowOutcome();
            busy = true;
        }
        // Runs before the dirty check, so changes made by a hook are presented in the same pass.
        if (LoopHookSlot())
            LoopHookSlot()(*this);
        if (mView->mDirty)
            Present();
        // Nothing to do: wait for the next message in place of spinning.
        if (!busy && !mCloseRequested)
            plat::WaitMessage(20);
        // Without a window nobody could close it.
        if (mReportWindow == plat::WindowHandle::None && !LoopHookSlot())
            mCloseRequested = true;
    }
    // The window may already be gone after the default handling of WM_CLOSE.
    if (plat::IsWindow(mReportWindow))
        plat::DestroyWindow(mReportWindow);
    mReportWindow = plat::WindowHandle::None;
}

int32_t CrashReporter::WindowProc(const plat::Message& message)
{
    switch (message.msg)
    {
    case plat::WM_PAINT:
        Present();
        return 0;
    case plat::WM_CLOSE:
        mCloseRequested = true;
        return plat::DefaultWindowProc(message);
    case plat::WM_ENDSESSION:
        // SIGTERM ends the report as it ends the game.
        mCloseRequested = true;
        return 0;
    // A quick second press arrives as a double click and has to count as a press too.
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
        if (mView)
            mView->MouseDown(plat::PointX(message.lParam), plat::PointY(message.lParam));
        return 0;
    case plat::WM_LBUTTONUP:
        if (mView)
            Command(mView->MouseUp(plat::PointX(message.lParam), plat::PointY(message.lParam)));
        return 0;
    case plat::WM_MOUSEWHEEL:
        if (mView)
        {
            // The wheel movement is the signed upper half of wParam: 0xFF88 there is -120. Without
            // the cast to int16_t, turning backwards would read as a large positive step.
            const int delta = static_cast<int16_t>(message.wParam >> 16);
            mView->Wheel(plat::PointX(message.lParam), plat::PointY(message.lParam),
                         delta / plat::WHEEL_DELTA);
        }
        return 0;
    case plat::WM_CHAR:
        if (mView)
            mView->KeyChar(static_cast<int>(message.wParam & 0xFF));
        return 0;
    case plat::WM_KEYDOWN:
        if (mView)
            mView->KeyDown(message.wParam);
        return 0;
    default:
        return plat::DefaultWindowProc(message);
    }
}

void CrashReporter::Command(int control)
{
    if (!mView)
        return;
    if (control == CrashWindow::kCloseButton)
    {
        // The button takes the same WM_CLOSE path as the window's own close control; without a
        // window the flag ends the loop directly.
        if (plat::IsWindow(mReportWindow))
            plat::PostMessage(mReportWindow, plat::WM_CLOSE, 0, 0);
        else
            mCloseRequested = true;
    }
    else if (control == CrashWindow::kSendButton && mView->IsEnabled(CrashWindow::kSendButton))
    {
        // The first press asks for a description and the second sends. StartRequest clears
        // mAskedForDescription but sets mSentOnce, so a later press sends again without asking.
        if (!mAskedForDescription && !mSentOnce)
            AskForDescription();
        else
            SendReport();
    }
}

void CrashReporter::AskForDescription()
{
    if (!mView)
        return;
    mAskedForDescription = true;
    mView->Show(CrashWindow::kCrashTextBox, false);
    mView->Show(CrashWindow::kUserTextBox, true);
    mView->SetText(CrashWindow::kSendButton, "Send Now");
    mView->SetText(
        CrashWindow::kIntroText,
        "Preparing to send report...\n\nPlease help us out by providing as much information as you "
        "can about this crash, then clicking 'Send Now.'");
    mView->SetFocus(CrashWindow::kUserTextBox);
    UpdatePanel();
}

// A press by the player starts a fresh count of retries; automatic ones call StartRequest directly
// and keep it.
void CrashReporter::SendReport()
{
    mRetries = 0;
    StartRequest();
}

void CrashReporter::StartRequest()
{
    if (!mView)
        return;
    if (!mWebClient)
    {
        mWebClient = std::make_unique<WebClient>();
        mWebClient->SetUserAgent(kUserAgent);
    }
    // Disabled until an outcome allows another try, so a click cannot start a second request while
    // one is running.
    mView->Enable(CrashWindow::kSendButton, false);
    String user;
    const String typed = mView->GetText(CrashWindow::kUserTextBox);
    for (int i = 0; i < typed.Length() && i < CrashWindow::kMaxUserText; ++i)
    {
        const unsigned char ch = static_cast<unsigned char>(typed.c_str()[i]);
        // Bytes outside 32 to 127 become blanks one for one: a line break of CR and LF turns into
        // two blanks, and so does a two-byte UTF-8 letter.
        user.AppendChar(ch < 32 || ch > 127 ? ' ' : static_cast<char>(ch));
    }
    mUserText = user;
    const String report = BuildReportText(mAppName, mCrashText, mUserText);
    gDebugLog.Log("Crash String: %s", report.c_str());
    ParseString escaped(report.c_str());
    escaped.UrlEscape();
    String request = mReportAddress;
    request.Append("?");
    request.Append(escaped.c_str());
    gDebugLog.Log("Send String: %s", request.c_str());
    mWebClient->Get(request, WebClient::kDefaultTimeOutMs, WebClient::kDefaultReplyLimit);
    mSending = true;
    mAskedForDescription = false;
    mSentOnce = true;
    // Cleared so that RunWindow's loop picks up the outcome of this new request.
    mResultShown = false;
    mView->Show(CrashWindow::kStatusBox, true);
    mView->Show(CrashWindow::kCrashTextBox, false);
    mView->Show(CrashWindow::kUserTextBox, false);
    mView->SetText(CrashWindow::kStatusBox, "Contacting Quillfern ...");
    UpdatePanel();
}

// Matching is exact, including case. A RESULT with other content, or a "retry" that is not
// allowed, is passed over, so an "OK" further on still counts.
CrashReporter::ServerAnswer CrashReporter::ReadServerReply(const String& reply, bool mayRetry)
{
    XmlReader reader;
    reader.OpenString(reply.c_str());
    XmlElement element;
    for (reader.NextElement(element); !element.mEnd; reader.NextElement(element))
    {
        if (element.mName != String("RESULT"))
            continue;
        if (element.mContent == String("OK"))
            return ServerAnswer::Sent;
        if (element.mContent == String("retry") && mayRetry)
            return ServerAnswer::Retry;
    }
    return ServerAnswer::None;
}

void CrashReporter::ShowOutcome()
{
    if (!mWebClient || !mView)
        return;
    String text("Contacting Quillfern ...\r\n\r\n");
    bool retrying = false;
    bool enableSend = false;
    if (mWebClient->mStatus != WebClient::kDone)
    {
        text.Append("Could not send error report:\r\n");
        text += mWebClient->mText;
        text.Append("\r\n\r\nWe're sorry we couldn't connect to deliver this error\r\n"
                    "report, but we appreciate the effort!  You can click\r\n"
                    "Send Report to try again, or simply click the close\r\n"
                    "button to shut down the program.");
        enableSend = true;
    }
    else
    {
        // Bounded, so a server that always answers "retry" cannot keep the window sending.
        const ServerAnswer answer = ReadServerReply(mWebClient->mText, mRetries < kMaxRetries);
        // With kMaxRetries at 3, "retry" is followed at counts 0, 1 and 2. A fourth one in a row
        // reads as None and ends in the error text below.
        if (answer == ServerAnswer::Sent)
            text.Append("Error report sent successfully!\r\nThank you for your feedback!\r\n\r\n"
                        "You can click the close button to safely shut down this\r\nprogram now.");
        else if (answer == ServerAnswer::Retry)
        {
            ++mRetries;
            text.Append("Retrying...");
            StartRequest();
            retrying = true;
        }
        else
        {
            text.Append("Error: Could not contact Quillfern reporting server!\r\n\r\n"
                        "We're sorry, we could not process your error report.  This\r\n"
                        "may be due to a temporary server outage, or could be because\r\n"
                        "you are not connected to the internet.  You may press\r\n"
                        "Send Report if you wish to try to report this error again,\r\n"
                        "or click the close button to close the program.");
            enableSend = true;
        }
    }
    // After a successful send the button stays disabled, as StartRequest left it.
    if (enableSend)
        mView->Enable(CrashWindow::kSendButton, true);
    // Set after StartRequest, which writes a status text of its own; in the other order
    // "Retrying..." would be lost.
    mView->SetText(CrashWindow::kStatusBox, text);
    // On a retry the flag must stay false, or the loop would ignore the answer to the new request.
    if (!retrying)
        mResultShown = true;
}
