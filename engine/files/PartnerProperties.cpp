/*
 * Reads a small XML file once, in the constructor, and passes its settings to a PartnerTarget.
 * ReadEntries first collects all id and value pairs; only when the whole file proved readable does
 * Apply hand them over one by one. Otherwise the target is told to use its shipped defaults, or is
 * left untouched when there is no file.
 */
#include "engine/files/PartnerProperties.h"

#include "engine/DebugLog.h"
#include "engine/files/XmlReader.h"
#include "platform/Files.h"

#include <cstdint>
#include <vector>

namespace
{

bool SameNoCase(const String& a, const char* b)
{
    // Copies, because ToLower changes the string it is called on.
    String x = a;
    String y = b;
    x.ToLower();
    y.ToLower();
    return x == y;
}

// An id that matches none of these is ignored. "DontUpdate" is inverted: a value of true calls
// SetUpdateChecksAllowed(false).
void Apply(PartnerTarget& target, const String& id, const String& value)
{
    if (SameNoCase(id, "DefaultWindowed"))
        target.SetDefaultWindowed(value.ToBool());
    else if (SameNoCase(id, "DontUpdate"))
        target.SetUpdateChecksAllowed(!value.ToBool());
    else if (SameNoCase(id, "Title"))
        target.SetTitle(value);
}

struct Entry
{
    String id;
    String value;
};

// The entries in file order; false when the file holds no element at all or one runs to its end.
bool ReadEntries(const std::vector<uint8_t>& bytes, std::vector<Entry>& entries)
{
    XmlReader file;
    file.OpenBytes(bytes.data(), bytes.size());
    XmlElement top;
    // Set for any top-level element, so a file without "Properties" is still valid and simply
    // gives no entries.
    bool any = false;
    for (file.NextElement(top); !top.mEnd; file.NextElement(top))
    {
        any = true;
        if (!SameNoCase(top.mName, "Properties"))
            continue;
        XmlReader inner;
        inner.OpenString(top.mContent.c_str());
        XmlElement entry;
        for (inner.NextElement(entry); !entry.mEnd; inner.NextElement(entry))
        {
            // Only the first attribute counts: an element written with another attribute before
            // its id is skipped.
            XmlElement first = entry.GetAttribute(0);
            if (!first.mEnd && SameNoCase(first.mName, "id"))
                entries.push_back({first.mContent, entry.mContent});
        }
        // Entries collected so far stay in the vector, so the caller must not use it after false.
        if (inner.mUnclosed)
            return false;
    }
    return any && !file.mUnclosed;
}

} // namespace

PartnerProperties::PartnerProperties(PartnerTarget& target)
{
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    // Only a missing file ends here; other read failures go on to the defaults below.
    if (!plat::ReadWholeFile(kFileName, bytes, XmlReader::kMaxFileSize, &failure) &&
        failure == plat::ReadFailure::Missing)
        return;
    // Read whole before anything applies: half a file must not apply its first half.
    std::vector<Entry> entries;
    if (failure != plat::ReadFailure::None || !ReadEntries(bytes, entries))
    {
        gDebugLog.Log("%s cannot be read whole; the shipped defaults stand", kFileName);
        target.UseShippedDefaults();
        return;
    }
    for (const Entry& entry : entries)
        Apply(target, entry.id, entry.value);
}
