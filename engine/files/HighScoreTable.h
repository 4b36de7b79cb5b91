// A fixed-size, best-first table of (name, score) entries kept in a settings file as NAME0, SCORE0,
// NAME1, SCORE1 and so on.
#pragma once

#include "engine/base/String.h"

#include <vector>

struct HighScoreEntry
{
    String mName = String("");
    int mScore = 0;
};

class HighScoreTable
{
public:
    HighScoreTable();
    virtual ~HighScoreTable();

    // n entries named "" with score 0; called once, before the defaults and before loading.
    void SetSize(int n);
    // Fills in one entry (the defaults); nothing out of range.
    void SetEntry(int index, String name, int score);
    // True when some entry's score is strictly lower.
    bool Qualifies(int score) const;
    // Takes the place of the first lower score; the last entry drops out. Nothing when it does not qualify.
    void Insert(String name, int score);
    // "" and 0 out of range.
    String GetName(int index) const;
    int GetScore(int index) const;
    // Entries whose keys are missing keep their values, so the defaults survive a missing file. The file
    // is written back (created empty when missing).
    void Load(String file);
    // Writes every entry into the remembered file, keeping its other keys.
    bool Save();

    int mCount = 0;
    String mFileName;
    std::vector<HighScoreEntry> mEntries;
};
