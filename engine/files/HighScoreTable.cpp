#include "engine/files/HighScoreTable.h"

#include "engine/files/Registry.h"

#include <cstdio>

namespace
{

struct EntryKeys
{
    char name[24];
    char score[24];
};

EntryKeys KeysFor(int index)
{
    EntryKeys keys;
    std::snprintf(keys.name, sizeof keys.name, "NAME%d", index);
    std::snprintf(keys.score, sizeof keys.score, "SCORE%d", index);
    return keys;
}

} // namespace

HighScoreTable::HighScoreTable() = default;

HighScoreTable::~HighScoreTable() = default;

void HighScoreTable::SetSize(int n)
{
    if (n < 0)
        n = 0;
    mEntries.assign(static_cast<size_t>(n), HighScoreEntry());
    mCount = n;
}

void HighScoreTable::SetEntry(int index, String name, int score)
{
    if (index < 0 || index >= mCount)
        return;
    mEntries[static_cast<size_t>(index)].mName = name;
    mEntries[static_cast<size_t>(index)].mScore = score;
}

bool HighScoreTable::Qualifies(int score) const
{
    for (const HighScoreEntry& entry : mEntries)
    {
        if (entry.mScore < score)
            return true;
    }
    return false;
}

void HighScoreTable::Insert(String name, int score)
{
    for (int i = 0; i < mCount; ++i)
    {
        if (mEntries[static_cast<size_t>(i)].mScore < score)
        {
            for (int j = mCount - 1; j > i; --j)
                mEntries[static_cast<size_t>(j)] = mEntries[static_cast<size_t>(j - 1)];
            mEntries[static_cast<size_t>(i)].mName = name;
            mEntries[static_cast<size_t>(i)].mScore = score;
            return;
        }
    }
}

String HighScoreTable::GetName(int index) const
{
    if (index < 0 || index >= mCount)
        return String("");
    return mEntries[static_cast<size_t>(index)].mName;
}

int HighScoreTable::GetScore(int index) const
{
    if (index < 0 || index >= mCount)
        return 0;
    return mEntries[static_cast<size_t>(index)].mScore;
}

void HighScoreTable::Load(String file)
{
    mFileName = file;
    Registry registry;
    registry.Load(file.c_str());
    for (int i = 0; i < mCount; ++i)
    {
        EntryKeys keys = KeysFor(i);
        HighScoreEntry& entry = mEntries[static_cast<size_t>(i)];
        if (registry.Find(keys.name) != nullptr)
            entry.mName = registry.GetString(keys.name);
        if (registry.Find(keys.score) != nullptr)
            entry.mScore = registry.GetInt(keys.score);
    }
}

bool HighScoreTable::Save()
{
    if (mFileName.Length() == 0)
        return false;
    Registry registry;
    registry.Load(mFileName.c_str());
    for (int i = 0; i < mCount; ++i)
    {
        EntryKeys keys = KeysFor(i);
        const HighScoreEntry& entry = mEntries[static_cast<size_t>(i)];
        registry.SetString(keys.name, entry.mName.c_str());
        registry.SetInt(keys.score, entry.mScore);
    }
    return registry.Close();
}
