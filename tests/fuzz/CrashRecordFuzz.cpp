// Bytes as the record the fault handler writes, read the way the report-only process reads it: the header,
// the module table and the application data, then the crash text and the report built from them. The same
// bytes are also read as application data on their own, so that reader is searched directly too.
#include "engine/DebugLog.h"
#include "engine/crash/CrashReporter.h"
#include "platform/Fault.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (gDebugLog.mEnabled = false, true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;

    CrashAppInfo direct;
    if (CrashReporter::ParseAppInfo(std::string(reinterpret_cast<const char*>(data), size), direct))
        (void)CrashReporter::SystemInfo(direct).Length();

    plat::FaultRecord record;
    if (!plat::ParseFaultRecord(data, size, record))
        return 0;
    Check(!record.frames.empty() && record.frames.size() <= static_cast<size_t>(plat::kMaxFaultFrames));
    Check(record.data.size() <= plat::kFaultDataSize);
    CrashAppInfo info;
    if (!CrashReporter::ParseAppInfo(record.data, info))
        info = CrashAppInfo();
    CrashReporter reporter;
    const String text = reporter.BuildCrashText(record, info);
    Check(info.mHasApp || text == String("(null)"));
    (void)CrashReporter::BuildReportText(info.mName, text, info.mExtendedInfo).Length();
    return 0;
}
