#include "engine/files/PartnerProperties.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "images/LogText.h"
#include "platform/Files.h"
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
    void UseShippedDefaults() override { events.push_back("shipped defaults"); }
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
        {"<Other>nothing of ours</Other>\r\n", {}},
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.file), c.expected) << (c.file ? c.file : "(no file)");
}

// A file that is there but cannot be read whole applies none of its entries, not even those before the
// damage: the shipped defaults stand, and the log names the file.
TEST(PartnerProperties, ADamagedFileKeepsTheShippedDefaults)
{
    const Events shipped = {"shipped defaults"};
    const char* const damaged[] = {
        "",
        " \r\n\t ",
        "\x89PNG\r\n\x1a\n\x01\x02",
        "<<<>>>",
        // Cut short inside an entry, inside a tag, after the last entry.
        "<Properties><e id=\"DontUpdate\">false</e><e id=\"Title\">Cut",
        "<Properties><e id=\"Title",
        "<Properties",
        "<Properties><e id=\"DontUpdate\">false</e>",
        // An entry without its closing tag inside a whole Properties element.
        "<Properties><e id=\"DontUpdate\">false</Properties>",
        // A declaration is read as an element that runs to the end.
        "<?xml version=\"1.0\"?>\r\n<Properties>\r\n"
        "  <Entry id=\"DontUpdate\">false</Entry>\r\n"
        "</Properties>\r\n",
    };
    for (const char* file : damaged)
    {
        const size_t mark = LogText().size();
        EXPECT_EQ(Apply(file), shipped) << file;
        EXPECT_NE(LogSince(mark).find("properties\\partner.xml cannot be read whole"), std::string::npos)
            << file;
    }

    // Something there that cannot be read: a folder in its place, a read that fails.
    {
        testing_support::TempFolder folder;
        std::filesystem::create_directories(folder.Real("properties/partner.xml"));
        RecordingTarget target;
        PartnerProperties properties(target);
        EXPECT_EQ(target.events, shipped);
    }
    {
        testing_support::TempFolder folder;
        folder.WriteText("properties/partner.xml", "<Properties><e id=\"DontUpdate\">false</e></Properties>");
        plat::SetReadErrorForTests("properties\\partner.xml", EIO);
        RecordingTarget target;
        PartnerProperties properties(target);
        plat::SetReadErrorForTests("properties\\partner.xml", 0);
        EXPECT_EQ(target.events, shipped);
    }
}

} // namespace
