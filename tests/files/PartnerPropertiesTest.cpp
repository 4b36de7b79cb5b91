#include "engine/files/PartnerProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace
{

class RecordingTarget : public PartnerTarget
{
public:
    void SetDefaultWindowed(bool windowed) override
    {
        events.push_back(windowed ? "windowed" : "fullscreen");
    }
    void SetUpdateChecksAllowed(bool allowed) override
    {
        events.push_back(allowed ? "updates" : "no updates");
    }
    void SetTitle(const String& title) override { events.push_back(std::string("title ") + title.c_str()); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

Events Apply(const char* fileText)
{
    testing_support::TempFolder folder;
    if (fileText != nullptr)
        folder.WriteText("Properties/Partner.XML", fileText);
    RecordingTarget target;
    PartnerProperties properties(target);
    return target.events;
}

TEST(PartnerProperties, EntriesApplyInFileOrder)
{
    struct Case
    {
        const char* file;
        Events expected;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"<?xml version=\"1.0\"?>\r\n<Properties>\r\n"
         "  <Entry id=\"DefaultWindowed\">yes</Entry>\r\n"
         "  <Entry id=\"DontUpdate\">true</Entry>\r\n"
         "  <Entry id=\"Title\">Mopplet Deluxe</Entry>\r\n"
         "</Properties>\r\n",
         {}}, // the declaration is read as an element that runs to the end
        {"<Properties><a id=\"DefaultWindowed\">yes</a><b id=DefaultWindowed>no</b><c "
         "id='defaultwindowed'>0</c>"
         "<d id=\"DontUpdate\">ON</d><e id=\"dontupdate\">nope</e></Properties>",
         {"windowed", "fullscreen", "fullscreen", "no updates", "updates"}},
        // Names and ids without regard to case; a later entry overrides an earlier one.
        {"<PROPERTIES><x ID=\"TITLE\">First</x><x Id=\"Title\">Second Title</x></properties>",
         {"title First", "title Second Title"}},
        // Outside Properties, without attributes, or with id not first: ignored.
        {"<Entry id=\"Title\">Outside</Entry><Other><e id=\"Title\">Nested</e></Other>"
         "<Properties><e>no attributes</e><e name=\"x\" id=\"Title\">second</e><e id=\"Unknown\">1</e>"
         "<e idx=\"Title\">near</e><e id=\"Title\">Kept</e></Properties>",
         {"title Kept"}},
        // Several Properties elements all count.
        {"<Properties><e id=\"DontUpdate\">1</e></Properties><Properties><e id=\"Title\">T</e></Properties>",
         {"no updates", "title T"}},
        // Truncated files: whatever was complete counts, a broken tag does nothing.
        {"<Properties><e id=\"Title\">Cut", {"title Cut"}},
        {"<Properties><e id=\"Title", {}},
        {"<Properties", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.file), c.expected) << (c.file ? c.file : "(no file)");
}

} // namespace
