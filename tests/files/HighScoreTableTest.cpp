/*
 * Checks a table of fixed size that holds names and scores: where a new score goes in, what an
 * index outside the table gives, and how rows travel to and from a file of NAMEn and SCOREn keys.
 * Fill sizes a table and sets its rows, and Entries reads them back as pairs, so a test compares
 * the whole table at once. The file tests create their TempFolder before the table. Save takes no
 * path, so a Load has to come first, even when the file does not exist yet.
 */
#include "engine/files/HighScoreTable.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testing_support::TempFolder;

namespace
{

using Scores = std::vector<std::pair<std::string, int>>;

// Goes by mCount, so a table that grew or shrank fails the comparison just like one with a wrong
// row.
Scores Entries(const HighScoreTable& table)
{
    Scores entries;
    for (int i = 0; i < table.mCount; ++i)
        entries.emplace_back(table.GetName(i).c_str(), table.GetScore(i));
    return entries;
}

// SetSize comes first so that each index set afterwards lies inside the table.
void Fill(HighScoreTable& table, const Scores& entries)
{
    table.SetSize(static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        table.SetEntry(static_cast<int>(i), entries[i].first.c_str(), entries[i].second);
}

// Where before and after are equal, the score is expected not to qualify.
struct InsertCase
{
    const char* name;
    Scores before;
    int score;
    Scores after;
};

TEST(HighScoreTableTest, InsertTakesThePlaceOfTheFirstLowerScore)
{
    const Scores table = {{"a", 500}, {"b", 300}, {"c", 100}};
    // A score of 300 is not above b's 300, so the first lower score is c's 100 in row 2; the new
    // entry lands there and c drops off the end. The row count stays the same, which is why an
    // empty table takes nothing, not even 1000.
    const InsertCase cases[] = {
        {"ties go after", table, 300, {{"a", 500}, {"b", 300}, {"new", 300}}},
        {"no lower score", table, 100, table},
        {"new best", table, 501, {{"new", 501}, {"a", 500}, {"b", 300}}},
        {"last place", table, 101, {{"a", 500}, {"b", 300}, {"new", 101}}},
        {"single entry", {{"a", 5}}, 6, {{"new", 6}}},
        {"empty table", {}, 1000, {}},
        {"negative scores", {{"a", -1}, {"b", -5}}, -2, {{"a", -1}, {"new", -2}}},
    };
    for (const InsertCase& c : cases)
    {
        HighScoreTable scores;
        Fill(scores, c.before);
        EXPECT_EQ(scores.Qualifies(c.score), c.before != c.after) << c.name;
        // Insert also runs for scores that do not qualify, so it has to leave the table alone by
        // itself.
        scores.Insert("new", c.score);
        EXPECT_EQ(Entries(scores), c.after) << c.name;
    }
}

TEST(HighScoreTableTest, EmptyAndOutOfRange)
{
    HighScoreTable scores;
    EXPECT_EQ(scores.mCount, 0);
    EXPECT_FALSE(scores.Qualifies(1));
    scores.SetSize(10);
    // The new rows score 0 and a tie does not qualify, so 1 is the lowest score that gets in.
    EXPECT_FALSE(scores.Qualifies(0));
    EXPECT_TRUE(scores.Qualifies(1));
    for (int index : {-1, 10, 1000})
    {
        EXPECT_STREQ(scores.GetName(index).c_str(), "") << index;
        EXPECT_FALSE(scores.GetName(index).IsNull()) << index;
        EXPECT_EQ(scores.GetScore(index), 0) << index;
    }
    EXPECT_FALSE(scores.GetName(0).IsNull());
    scores.SetEntry(10, "x", 5);
    // No Load has given this table a file, so Save returns false.
    EXPECT_FALSE(scores.Save());
}

TEST(HighScoreTableTest, MissingKeysKeepTheDefaults)
{
    TempFolder folder;
    // Each key is merged separately: row 1 takes the score 800 but keeps the name d1, and row 2
    // takes the name Cid but keeps the score 10.
    folder.WriteText("Profiles/HSSpeedMopplet.cfg", "NAME0=Ann\r\nSCORE0=900\r\nSCORE1=800\r\nNAME2=Cid\r\n");
    HighScoreTable scores;
    Fill(scores, {{"d0", 30}, {"d1", 20}, {"d2", 10}, {"d3", 5}});
    scores.Load("Profiles\\HSSpeedMopplet.cfg");
    EXPECT_EQ(Entries(scores), (Scores{{"Ann", 900}, {"d1", 800}, {"Cid", 10}, {"d3", 5}}));
    // Loading writes the file back as it was.
    EXPECT_EQ(folder.ReadText("Profiles/HSSpeedMopplet.cfg"),
              "NAME0=Ann\r\nSCORE0=900\r\nSCORE1=800\r\nNAME2=Cid\r\n");
}

TEST(HighScoreTableTest, CorruptFilesGiveDefaultsOrZeroScores)
{
    TempFolder folder;
    const std::string files[] = {
        std::string("\x00\x01\x02\xFF", 4),
        "SCORE0=lots\r\nSCORE1=-\r\nNAME1\r\nSCORE2=99999999999999999999\r\n",
        "NAME0=\r\nSCORE0=\r\n",
        "NAME0=A\nSCORE0=5\n",
    };
    // Text that is no number reads as 0, a number too large is held at 2147483647, and NAME1
    // without an equals sign counts as missing. An empty value after the equals sign does replace
    // the default. Rows keep their file order even when row 2 ends up with the highest score.
    const Scores expected[] = {
        {{"d0", 3}, {"d1", 2}, {"d2", 1}},
        {{"d0", 0}, {"d1", 0}, {"d2", 2147483647}},
        {{"", 0}, {"d1", 2}, {"d2", 1}},
        // LF line ends, as an editor writes them, keep their entries.
        {{"A", 5}, {"d1", 2}, {"d2", 1}},
    };
    for (size_t i = 0; i < std::size(files); ++i)
    {
        folder.WriteText("hs.cfg", files[i]);
        HighScoreTable scores;
        Fill(scores, {{"d0", 3}, {"d1", 2}, {"d2", 1}});
        scores.Load("hs.cfg");
        EXPECT_EQ(Entries(scores), expected[i]) << i;
    }
}

TEST(HighScoreTableTest, SaveRewritesTheEntriesInPlaceAndKeepsOtherKeys)
{
    TempFolder folder;
    std::string file = "Owner=me\r\n";
    // The keys run from 9 down to 0 with each score before its name, so a save that wrote its own
    // order would show up in the comparison.
    for (int i = 9; i >= 0; --i)
        file += "SCORE" + std::to_string(i) + "=1\r\nNAME" + std::to_string(i) + "=x\r\n";
    file += "Extra=1\r\n";
    folder.WriteText("Profiles/HSMoppletPuzzle.cfg", file);

    HighScoreTable scores;
    scores.SetSize(10);
    scores.Load("profiles\\hsmopplETPUZZLE.cfg");
    // 70 beats the 1 in row 0 and pushes the other rows down. Those are all x with 1, so only the
    // two lines of index 0 change in the file.
    scores.Insert("Bob", 70);
    ASSERT_TRUE(scores.Save());

    std::string expected = "Owner=me\r\n";
    for (int i = 9; i >= 1; --i)
        expected += "SCORE" + std::to_string(i) + "=1\r\nNAME" + std::to_string(i) + "=x\r\n";
    expected += "SCORE0=70\r\nNAME0=Bob\r\nExtra=1\r\n";
    EXPECT_EQ(folder.ReadText("Profiles/HSMoppletPuzzle.cfg"), expected);
}

TEST(HighScoreTableTest, ANewFileListsNamesAndScoresInIndexOrder)
{
    TempFolder folder;
    HighScoreTable scores;
    Fill(scores, {{"Ann", 20}, {"Bob", 10}});
    // There is no such file yet: the filled rows stay, and Save then has a path to write to.
    scores.Load("Profiles\\HSMoppletPuzzle.cfg");
    ASSERT_TRUE(scores.Save());
    EXPECT_EQ(folder.ReadText("Profiles/HSMoppletPuzzle.cfg"),
              "NAME0=Ann\r\nSCORE0=20\r\nNAME1=Bob\r\nSCORE1=10\r\n");

    HighScoreTable again;
    // Only the size is set here, so the names and scores compared below must come from the file.
    again.SetSize(2);
    again.Load("Profiles\\HSMoppletPuzzle.cfg");
    EXPECT_EQ(Entries(again), (Scores{{"Ann", 20}, {"Bob", 10}}));
}

} // namespace
