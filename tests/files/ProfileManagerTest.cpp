/*
 * Runs ProfileManager against settings files and profile folders in a temporary folder and checks
 * both its public fields and what ends up on disk. A test usually writes or leaves out the
 * settings file, calls Load, changes the list through Add, Delete or Select, and then looks at the
 * names, the current name and the folders. Load has to come first, because Save refuses before it
 * and again after Close. The current name has three states that matter here: null, empty and set.
 * Changes reach the disk through Save alone, while GetFolder makes the folder it names.
 */
#include "engine/files/ProfileManager.h"
#include "engine/files/Registry.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::TempFolder;

namespace
{

// The same file in the two spellings the tests need: backslashes for the code under test, forward
// slashes for the TempFolder helpers.
const char kConfig[] = "Profiles\\CONFIG.CFG";
const char kConfigReal[] = "Profiles/CONFIG.CFG";

// Reads the list through GetCount and GetName, so a comparison covers the order as well as the
// content.
std::vector<std::string> Names(ProfileManager& profiles)
{
    std::vector<std::string> names;
    for (int i = 0; i < profiles.GetCount(); ++i)
        names.push_back(profiles.GetName(i).c_str());
    return names;
}

// With no CurrentProfile key the current name is empty but not null, and the index is -1. Load
// also creates the missing settings file. GetFolder then falls back to Nobody and makes that
// directory, which is why the directory exists without any profile having been added.
TEST(ProfileManagerTest, NoSettingsFileMeansNoProfilesAndTheNobodyFolder)
{
    TempFolder folder;
    ProfileManager profiles;
    EXPECT_TRUE(profiles.mChanged);
    EXPECT_FALSE(profiles.Save());
    profiles.Load(kConfig);
    EXPECT_TRUE(profiles.mLoaded);
    EXPECT_EQ(profiles.GetCount(), 0);
    EXPECT_FALSE(profiles.mCurrent.IsNull());
    EXPECT_STREQ(profiles.mCurrent.c_str(), "");
    EXPECT_EQ(profiles.GetCurrentIndex(), -1);
    EXPECT_TRUE(folder.Has(kConfigReal));

    EXPECT_STREQ(profiles.GetFolder().c_str(), "Profiles\\Nobody");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Real("Profiles/Nobody")));
    EXPECT_STREQ(profiles.GetPath("INFO.CFG").c_str(), "Profiles\\Nobody\\INFO.CFG");
    // An index outside the list gives an empty, non-null string, so callers need no range check
    // before they use the text.
    EXPECT_STREQ(profiles.GetName(0).c_str(), "");
    EXPECT_FALSE(profiles.GetName(0).IsNull());
}

// What the stored keys load as: the names in order and the current name (nullptr: null).
struct StoredCase
{
    const char* name;
    std::string file;
    std::vector<std::string> names;
    const char* current;
    int currentIndex;
};

// An empty CurrentProfile value and a missing key are different cases: the first picks the first
// listed profile, the second leaves no profile current. A valid current name that is not listed is
// kept as it is, so Zed stays current with index -1.
TEST(ProfileManagerTest, StoredListAndCurrentNameLoad)
{
    // In the duplicates case Tess,tess,Ann,TESS,ann shrinks to Tess,Ann, where the first spelling
    // wins, and the stored current name tess becomes Tess at index 0. The garbage case passes its
    // length of 13 because the text holds a NUL, which would otherwise cut it short.
    const StoredCase cases[] = {
        {"empty current picks the first",
         "Profiles=Ann,Bob\r\nCurrentProfile=\r\n",
         {"Ann", "Bob"},
         "Ann",
         0},
        {"missing current picks none", "Profiles=Ann,Bob\r\n", {"Ann", "Bob"}, "", -1},
        {"current matched without case takes the listed spelling",
         "Profiles=Ann,Bob\r\nCurrentProfile=bob\r\n",
         {"Ann", "Bob"},
         "Bob",
         1},
        // An edited file: names that differ only by case would share one folder.
        {"one profile per name without regard to case",
         "Profiles=Tess,tess,Ann,TESS,ann\r\nCurrentProfile=tess\r\n",
         {"Tess", "Ann"},
         "Tess",
         0},
        {"current not in the list", "Profiles=Ann\r\nCurrentProfile=Zed\r\n", {"Ann"}, "Zed", -1},
        {"empty list", "Profiles=\r\nCurrentProfile=\r\n", {}, nullptr, -1},
        {"empty items kept out", "Profiles=,Ann,,Bob,\r\n", {"Ann", "Bob"}, "", -1},
        {"bad stored names dropped",
         "Profiles=..,Ann,.,a/b,..\\x,Tab\tName,Bob\r\nCurrentProfile=\r\n",
         {"Ann", "Bob"},
         "Ann",
         0},
        {"bad current name is no current profile",
         "Profiles=Ann\r\nCurrentProfile=..\\..\\etc\r\n",
         {"Ann"},
         "",
         -1},
        {"garbage file", std::string("\xFF\xFE\x00=\r\n\n\n=,,=\r", 13), {}, "", -1},
    };
    for (const StoredCase& c : cases)
    {
        TempFolder folder;
        folder.WriteText(kConfigReal, c.file);
        ProfileManager profiles;
        profiles.Load(kConfig);
        EXPECT_EQ(Names(profiles), c.names) << c.name;
        // Null and empty are checked apart: the empty list with an empty current value gives null,
        // while a missing CurrentProfile key gives an empty name.
        if (c.current == nullptr)
            EXPECT_TRUE(profiles.mCurrent.IsNull()) << c.name;
        else
            EXPECT_STREQ(profiles.mCurrent.c_str(), c.current) << c.name;
        EXPECT_EQ(profiles.GetCurrentIndex(), c.currentIndex) << c.name;
        // Nothing outside a valid profile folder is ever made.
        std::string folderName = profiles.GetFolder().c_str();
        // For the stored name ..\..\etc this shows that the rejected text does not come back as
        // part of the folder path.
        EXPECT_EQ(folderName.find(".."), std::string::npos) << c.name;
    }
}

// A taken name gets a number at its end and keeps its own spelling. Since taken is judged without
// regard to case, bob becomes bob2, BOB finds BOB2 used by bob2 and becomes BOB3, and Bob2 is also
// used and becomes Bob22.
TEST(ProfileManagerTest, AddMakesTheNameUniqueAndCurrent)
{
    TempFolder folder;
    ProfileManager profiles;
    profiles.Load(kConfig);
    // The mark starts out true on a new manager, so it is cleared here to show that Add sets it.
    profiles.mChanged = false;
    EXPECT_TRUE(profiles.Add("Bob"));
    EXPECT_TRUE(profiles.mJustCreated);
    EXPECT_TRUE(profiles.mChanged);
    EXPECT_TRUE(profiles.Add("bob"));
    EXPECT_TRUE(profiles.Add("BOB"));
    EXPECT_TRUE(profiles.Add("Bob2"));
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Bob", "bob2", "BOB3", "Bob22"}));
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Bob22");
    EXPECT_TRUE(profiles.Exists("BOB"));
    EXPECT_TRUE(profiles.Exists("bob3"));
    // Exists compares whole names; the beginning of a listed name is not a match.
    EXPECT_FALSE(profiles.Exists("Bo"));
    EXPECT_EQ(profiles.GetCurrentIndex(), 3);
}

// A refused Add must leave the list, the current name and both marks alone, so the marks are
// cleared after the one good Add. The comma is refused because it separates names in the stored
// list, and the slashes because a name becomes a folder name.
TEST(ProfileManagerTest, RefusedNamesChangeNothing)
{
    TempFolder folder;
    ProfileManager profiles;
    profiles.Load(kConfig);
    ASSERT_TRUE(profiles.Add("Ann"));
    profiles.mChanged = false;
    profiles.mJustCreated = false;
    for (const char* name :
         {"", ".", "..", "a,b", "a\\b", "a/b", "..x", "x..", "a\tb", "a\rb", "\x7F", "\x1F"})
    {
        EXPECT_FALSE(ProfileManager::IsValidName(name)) << name;
        EXPECT_FALSE(profiles.Add(name)) << name;
    }
    // A null name is refused in the same way as an empty one.
    EXPECT_FALSE(profiles.Add(String()));
    EXPECT_EQ(Names(profiles), std::vector<std::string>{"Ann"});
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Ann");
    EXPECT_FALSE(profiles.mChanged);
    EXPECT_FALSE(profiles.mJustCreated);
    // A single dot is accepted inside or at the end of a name, as are outer blanks and bytes above
    // 0x7F.
    for (const char* name : {"Ann", "a.b", " Bob ", "\xC9lise", "Nobody", "x."})
        EXPECT_TRUE(ProfileManager::IsValidName(name)) << name;
}

TEST(ProfileManagerTest, DeleteRemovesTheProfileAndItsFolderOnly)
{
    TempFolder folder;
    // The current name BOB matches the listed Bob at index 1, so the first Delete removes the
    // current profile.
    folder.WriteText(kConfigReal, "Profiles=Ann,Bob,Cid\r\nCurrentProfile=BOB\r\n");
    folder.WriteText("Profiles/Bob/INFO.CFG", "x=1\r\n");
    folder.WriteText("Profiles/Bob/saved/game.sav", "x");
    folder.WriteText("Profiles/Ann/INFO.CFG", "x=1\r\n");
    // Bobby shares its beginning with Bob and is not listed, so it shows that only the exact
    // folder is removed.
    folder.WriteText("Profiles/Bobby/INFO.CFG", "x=1\r\n");
    ProfileManager profiles;
    profiles.Load(kConfig);
    profiles.mChanged = false;
    profiles.mJustCreated = true;

    profiles.Delete(1);
    EXPECT_EQ(Names(profiles), (std::vector<std::string>{"Ann", "Cid"}));
    EXPECT_FALSE(folder.Has("Profiles/Bob"));
    EXPECT_TRUE(folder.Has("Profiles/Ann/INFO.CFG"));
    EXPECT_TRUE(folder.Has("Profiles/Bobby/INFO.CFG"));
    EXPECT_TRUE(folder.Has(kConfigReal));
    // After the current profile is deleted, the first remaining one becomes current.
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Ann");
    EXPECT_TRUE(profiles.mChanged);
    EXPECT_FALSE(profiles.mJustCreated);

    // Past the end: nothing but the just-created mark.
    profiles.mJustCreated = true;
    profiles.Delete(2);
    EXPECT_FALSE(profiles.mJustCreated);
    EXPECT_EQ(profiles.GetCount(), 2);

    // Cid is not current, so Ann stays current. Deleting Ann then empties the list and leaves the
    // current name null, and GetFolder goes back to Nobody.
    profiles.Delete(1);
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Ann");
    profiles.Delete(0);
    EXPECT_EQ(profiles.GetCount(), 0);
    EXPECT_TRUE(profiles.mCurrent.IsNull());
    EXPECT_FALSE(folder.Has("Profiles/Ann"));
    EXPECT_STREQ(profiles.GetFolder().c_str(), "Profiles\\Nobody");
    EXPECT_TRUE(folder.Has("Profiles/Bobby/INFO.CFG"));
}

// Folders are found without regard to case: deleting a profile must not take the folder, saved game and
// trophies of another listed name that leads to the same folder.
TEST(ProfileManagerTest, DeleteNeverRemovesAFolderAnotherProfileUses)
{
    TempFolder folder;
    folder.WriteText(kConfigReal, "Profiles=Tess,tess,Ann\r\nCurrentProfile=tess\r\n");
    folder.WriteText("Profiles/Tess/INFO.CFG", "T1=yes\r\n");
    folder.WriteText("Profiles/Tess/SAVEGAME-ZENMOPPLET.DAT", "game");
    folder.WriteText("Profiles/Ann/INFO.CFG", "x=1\r\n");
    ProfileManager profiles;
    profiles.Load(kConfig);
    ASSERT_EQ(Names(profiles), (std::vector<std::string>{"Tess", "Ann"}));
    // Loading merged tess into Tess, so index 1 is Ann and not a second Tess.
    profiles.Delete(1);
    EXPECT_FALSE(folder.Has("Profiles/Ann"));
    EXPECT_TRUE(folder.Has("Profiles/Tess/SAVEGAME-ZENMOPPLET.DAT"));
    EXPECT_TRUE(profiles.Save());
    EXPECT_NE(folder.ReadText(kConfigReal).find("Profiles=Tess\r\nCurrentProfile=Tess\r\n"),
              std::string::npos);

    // However a second spelling got into the list, its delete leaves the folder to the first.
    profiles.mNames.Add(new String("TESS"));
    // The entry was put straight into mNames because Add would have renamed it. Tess and TESS lead
    // to one folder, so this delete drops the list entry alone.
    profiles.Delete(1);
    EXPECT_EQ(Names(profiles), std::vector<std::string>{"Tess"});
    EXPECT_EQ(folder.ReadText("Profiles/Tess/INFO.CFG"), "T1=yes\r\n");
    EXPECT_TRUE(folder.Has("Profiles/Tess/SAVEGAME-ZENMOPPLET.DAT"));
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Tess");
    // No other listed name uses the folder now, so this delete does remove it.
    profiles.Delete(0);
    EXPECT_FALSE(folder.Has("Profiles/Tess"));
}

TEST(ProfileManagerTest, SelectClearsJustCreatedOnlyWhenTheNameChanges)
{
    TempFolder folder;
    ProfileManager profiles;
    profiles.Load(kConfig);
    profiles.Add("Ann");
    profiles.Add("Bob");
    ASSERT_TRUE(profiles.mJustCreated);
    // Bob is already current at index 1, so the mark stays. Index 5 is past the end and is
    // ignored.
    profiles.Select(1);
    EXPECT_TRUE(profiles.mJustCreated);
    profiles.Select(5);
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Bob");
    EXPECT_TRUE(profiles.mJustCreated);
    profiles.Select(0);
    EXPECT_STREQ(profiles.mCurrent.c_str(), "Ann");
    EXPECT_FALSE(profiles.mJustCreated);

    // Byte comparison: a current name that differs only in case still counts as a change.
    profiles.mCurrent = "ANN";
    profiles.mJustCreated = true;
    profiles.Select(0);
    EXPECT_FALSE(profiles.mJustCreated);
}

// Save writes to the global settings file even though the list was loaded from elsewhere.cfg.
// Profiles is replaced where it stands, and CurrentProfile, which was absent, goes to the end.
TEST(ProfileManagerTest, SaveWritesBothKeysToTheGlobalSettingsKeepingOthers)
{
    TempFolder folder;
    folder.WriteText("Profiles/config.cfg", "Audio::Volume=80\r\nProfiles=Old\r\nOther=1\r\n");
    folder.WriteText("elsewhere.cfg", "Profiles=Ann\r\n");
    ProfileManager profiles;
    profiles.Load("elsewhere.cfg");
    profiles.Add("Bob");
    EXPECT_TRUE(profiles.Save());
    EXPECT_EQ(folder.ReadText("Profiles/config.cfg"),
              "Audio::Volume=80\r\nProfiles=Ann,Bob\r\nOther=1\r\nCurrentProfile=Bob\r\n");
    // The existing config.cfg was found without regard to case, so no second file in the other
    // spelling appears.
    EXPECT_FALSE(folder.Has(kConfigReal));

    // Close empties the list and clears mLoaded, after which Save refuses and so cannot write an
    // empty list over the stored one.
    profiles.Close();
    EXPECT_FALSE(profiles.mLoaded);
    EXPECT_EQ(profiles.GetCount(), 0);
    EXPECT_FALSE(profiles.Save());

    // The stored list reads back the same.
    ProfileManager again;
    again.Load(kConfig);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_STREQ(again.mCurrent.c_str(), "Bob");
}

// The file exists and is empty because Load created it. Ann was never saved, so a caller who wants
// to keep changes has to call Save before the manager goes away.
TEST(ProfileManagerTest, DestructionDoesNotSave)
{
    TempFolder folder;
    {
        ProfileManager profiles;
        profiles.Load(kConfig);
        profiles.Add("Ann");
    }
    EXPECT_EQ(folder.ReadText(kConfigReal), "");
}

} // namespace
