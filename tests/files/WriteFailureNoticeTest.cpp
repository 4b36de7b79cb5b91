// The player is told once a run when their data cannot be written; the program's own files are only
// logged. Written through the real settings files, with the layer's seam standing in for a read-only or
// full folder.
#include "engine/files/WriteFailureNotice.h"
#include "engine/files/HighScoreTable.h"
#include "engine/files/ProfileManager.h"
#include "engine/files/Registry.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using testing_support::TempFolder;

// Loads and saves a settings file with one value changed.
bool Save(const char* name)
{
    Registry registry;
    registry.Load(name);
    registry.SetInt("Touched", 1);
    return registry.Close();
}

std::string FolderBox(const std::string& folder, const char* name, int error)
{
    return "The game could not write to its data folder\r\n" + folder + "\r\n(" + name + ": " +
           plat::ErrorText(error) + ").\r\nThe progress of this run will not be kept.";
}

class WriteFailureNoticeTest : public testing::Test
{
protected:
    void SetUp() override { gWriteFailureNotice.Reset(); }
    void TearDown() override
    {
        for (const char* name : {"Profiles", "cached", "HardwareTestResults"})
            plat::SetWriteErrorForTests(name, 0);
        gWriteFailureNotice.Reset();
    }
    TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

TEST_F(WriteFailureNoticeTest, TheFirstFailedWriteOfThePlayersDataIsToldOnceARun)
{
    plat::SetWriteErrorForTests("Profiles", EROFS);
    EXPECT_FALSE(Save("Profiles\\CONFIG.CFG"));
    EXPECT_FALSE(Save("Profiles\\Ann\\INFO.CFG"));
    HighScoreTable scores;
    scores.SetSize(5);
    scores.Load("Profiles\\HSMoppletPuzzle.cfg");
    EXPECT_FALSE(scores.Save());
    ProfileManager profiles;
    profiles.Load("Profiles\\CONFIG.CFG");
    EXPECT_TRUE(profiles.Add("Ann"));
    EXPECT_FALSE(profiles.Save());

    std::vector<plat::BoxRecord> boxes = mBoxes.Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, WriteFailureNotice::kCaption);
    EXPECT_EQ(boxes[0].text, FolderBox(plat::DataFolder(), "Profiles\\CONFIG.CFG", EROFS));
    EXPECT_EQ(boxes[0].buttons, plat::BoxButtons::Ok);
    EXPECT_TRUE(gWriteFailureNotice.Told());

    // A new run tells again, with the file and the reason of its own first failure.
    gWriteFailureNotice.Reset();
    plat::SetWriteErrorForTests("Profiles", ENOSPC);
    EXPECT_FALSE(Save("Profiles\\Ann\\INFO.CFG"));
    boxes = mBoxes.Records();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, FolderBox(plat::DataFolder(), "Profiles\\Ann\\INFO.CFG", ENOSPC));
}

// The data folder's path is UTF-8 and the box reads cp1252: "J\xC3\xB6rg\xE2\x82\xAC" is shown as the same
// five letters, not as the bytes of their UTF-8.
TEST_F(WriteFailureNoticeTest, TheBoxShowsAUtf8FolderInItsOwnEncoding)
{
    const std::string folder = mFolder.Path() + "/J\xC3\xB6rg\xE2\x82\xAC";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(plat::SetDataFolder(folder));
    plat::SetWriteErrorForTests("Profiles", ENOSPC);
    EXPECT_FALSE(Save("Profiles\\CONFIG.CFG"));
    const std::vector<plat::BoxRecord> boxes = mBoxes.Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FolderBox(mFolder.Path() + "/J\xF6rg\x80", "Profiles\\CONFIG.CFG", ENOSPC));
}

TEST_F(WriteFailureNoticeTest, TheProgramsOwnFilesAndWritesThatWorkBringNoBox)
{
    plat::SetWriteErrorForTests("cached", ENOSPC);
    plat::SetWriteErrorForTests("HardwareTestResults", ENOSPC);
    EXPECT_FALSE(Save("cached\\cacheinfo.cfg"));
    EXPECT_FALSE(Save("HardwareTestResults\\Hardware.registry"));
    EXPECT_TRUE(Save("Profiles\\CONFIG.CFG"));
    // Files that are not written at all: read-only, and kept for being unreadable.
    plat::SetWriteErrorForTests("Profiles", EROFS);
    {
        Registry readOnly;
        readOnly.mReadOnly = true;
        readOnly.Load("Profiles\\CONFIG.CFG");
        readOnly.SetInt("Touched", 2);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
    EXPECT_FALSE(gWriteFailureNotice.Told());

    // They did not use up the run's box.
    EXPECT_FALSE(Save("Profiles\\CONFIG.CFG"));
    EXPECT_EQ(mBoxes.Records().size(), 1u);
}

TEST_F(WriteFailureNoticeTest, WithoutADataFolderTheBoxSaysThereIsNone)
{
    const std::string xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
    EXPECT_FALSE(Save("Profiles\\CONFIG.CFG"));
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    const std::vector<plat::BoxRecord> boxes = mBoxes.Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FolderBox("(there is none: neither XDG_DATA_HOME nor HOME names one)",
                                       "Profiles\\CONFIG.CFG", ENOENT));
}

// A data folder of another user's is not used: the run's one box names it and its owner, whether a failed
// write brings it or the start asks for it, in place of what the failed writes would say.
TEST_F(WriteFailureNoticeTest, AnotherUsersDataFolderIsToldOnceWithItsOwner)
{
    gWriteFailureNotice.ReportRefusedFolder();
    EXPECT_TRUE(mBoxes.Records().empty()) << "the data folder is the user's own";
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to be made";
    const std::string xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const std::string theirs = mFolder.Real("mopplet-prime");
    std::filesystem::create_directories(theirs);
    ASSERT_EQ(chown(theirs.c_str(), 4242, 4242), 0);
    setenv("XDG_DATA_HOME", mFolder.Path().c_str(), 1);
    EXPECT_FALSE(plat::EnterUserDataFolder("mopplet-prime"));
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const std::string box = "The game does not use its data folder\r\n" + theirs +
                            "\r\n(it belongs to another user, user id 4242).\r\n"
                            "The progress of this run will not be kept.";
    for (const bool byWrite : {true, false})
    {
        SCOPED_TRACE(byWrite ? "a write fails first" : "the start asks");
        gWriteFailureNotice.Reset();
        if (byWrite)
        {
            EXPECT_FALSE(Save("Profiles\\CONFIG.CFG"));
        }
        gWriteFailureNotice.ReportRefusedFolder();
        EXPECT_FALSE(Save("Profiles\\Ann\\INFO.CFG"));
        EXPECT_FALSE(Save("cached\\cacheinfo.cfg"));
        const std::vector<plat::BoxRecord> boxes = mBoxes.Records();
        ASSERT_EQ(boxes.size(), byWrite ? 1u : 2u);
        EXPECT_EQ(boxes.back().caption, WriteFailureNotice::kCaption);
        EXPECT_EQ(boxes.back().text, box);
    }
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
}

TEST(WriteFailureNotice, ThePlayersDataIsWhatLiesUnderProfiles)
{
    struct Case
    {
        const char* name;
        bool player;
    };
    const Case cases[] = {
        {"Profiles\\CONFIG.CFG", true},
        {"profiles/Ann/INFO.CFG", true},
        {"PROFILES\\HSSpeedMopplet.cfg", true},
        {"Profiles", false},
        {"ProfilesOld\\x", false},
        {"cached\\cacheinfo.cfg", false},
        {"HardwareTestResults\\Hardware.registry", false},
        {"DEBUG.TXT", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteFailureNotice::IsPlayerData(c.name), c.player) << (c.name ? c.name : "null");
}

} // namespace
