// Bytes as the distributor's "properties\partner.xml", applied to a target that records what it is told: a
// file that is not taken whole applies nothing of its own (the shipped defaults, alone), and update checks
// are allowed only by a DontUpdate entry inside Properties, never by damage.
#include "engine/DebugLog.h"
#include "engine/files/PartnerProperties.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

enum class Call
{
    Windowed,
    Updates,
    Title,
    Shipped,
};

class RecordingTarget : public PartnerTarget
{
public:
    void SetDefaultWindowed(bool) override { mCalls.push_back(Call::Windowed); }
    void SetUpdateChecksAllowed(bool allowed) override
    {
        mCalls.push_back(Call::Updates);
        mUpdates = allowed;
    }
    void SetTitle(const String&) override { mCalls.push_back(Call::Title); }
    void UseShippedDefaults() override
    {
        mCalls.push_back(Call::Shipped);
        mUpdates = false;
    }
    std::vector<Call> mCalls;
    bool mUpdates = false;
};

bool Holds(const std::string& lower, const char* word)
{
    return lower.find(word) != std::string::npos;
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    // Every damaged file logs a line; the lines would only slow the search.
    static const bool quiet = (gDebugLog.mEnabled = false, true);
    (void)quiet;
    if (size > 65536)
        return 0;
    // The file lies in the program folder, on the disk: removed first, the new one replaces nothing, and
    // ext4 does not write it back at the rename.
    std::string path;
    if (plat::ResolvePath(PartnerProperties::kFileName, path))
        std::remove(path.c_str());
    if (!plat::WriteWholeFile(PartnerProperties::kFileName, data, size))
        return 0;
    RecordingTarget target;
    {
        PartnerProperties properties(target);
    }
    const auto& calls = target.mCalls;
    const bool shipped = std::find(calls.begin(), calls.end(), Call::Shipped) != calls.end();
    if (shipped && calls.size() != 1)
        std::abort();
    if (size == 0 && !shipped)
        std::abort();
    // The bytes as the reader sees them: without control bytes or those from 0x80 up, in lower case.
    std::string lower;
    for (size_t i = 0; i < size; ++i)
        if (data[i] >= 0x20 && data[i] < 0x80)
            lower += static_cast<char>(data[i] >= 'A' && data[i] <= 'Z' ? data[i] + 32 : data[i]);
    if (target.mUpdates && !(Holds(lower, "dontupdate") && Holds(lower, "properties")))
        std::abort();
    if (!calls.empty() && !shipped && !Holds(lower, "properties"))
        std::abort();
    return 0;
}
