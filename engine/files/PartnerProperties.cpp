#include "engine/files/PartnerProperties.h"

#include "engine/files/XmlReader.h"

namespace
{

bool SameNoCase(const String& a, const char* b)
{
    String x = a;
    String y = b;
    x.ToLower();
    y.ToLower();
    return x == y;
}

void Apply(PartnerTarget& target, const String& id, const String& value)
{
    if (SameNoCase(id, "DefaultWindowed"))
        target.SetDefaultWindowed(value.ToBool());
    else if (SameNoCase(id, "DontUpdate"))
        target.SetUpdateChecksAllowed(!value.ToBool());
    else if (SameNoCase(id, "Title"))
        target.SetTitle(value);
}

} // namespace

PartnerProperties::PartnerProperties(PartnerTarget& target)
{
    XmlReader file;
    file.OpenFile(kFileName);
    XmlElement top;
    for (file.NextElement(top); !top.mEnd; file.NextElement(top))
    {
        if (!SameNoCase(top.mName, "Properties"))
            continue;
        XmlReader inner;
        inner.OpenString(top.mContent.c_str());
        XmlElement entry;
        for (inner.NextElement(entry); !entry.mEnd; inner.NextElement(entry))
        {
            XmlElement first = entry.GetAttribute(0);
            if (first.mEnd || !SameNoCase(first.mName, "id"))
                continue;
            Apply(target, first.mContent, entry.mContent);
        }
    }
}
