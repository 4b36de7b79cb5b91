// Bytes as a high-score file, loaded over a table of five shipped entries as the game loads its own: the
// table keeps its five entries, a score inserted lands where the table says it qualifies, and what the table
// saves loads back to the same entries.
#include "engine/DebugLog.h"
#include "engine/files/HighScoreTable.h"
#include "platform/Files.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kEntries = 5;
constexpr const char* kFile = "Profiles\\fuzzscores.dat";

using Entries = std::vector<std::pair<std::string, int>>;

Entries Read(const HighScoreTable& table)
{
    Entries entries;
    for (int i = 0; i < table.mCount; ++i)
        entries.emplace_back(table.GetName(i).c_str(), table.GetScore(i));
    return entries;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

int FuzzInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (gDebugLog.mEnabled = false, true);
    (void)quiet;
    if (size > 65536 || !plat::WriteWholeFile(kFile, data, size))
        return 0;
    HighScoreTable table;
    table.SetSize(kEntries);
    for (int i = 0; i < kEntries; ++i)
        table.Insert(String("Shipped"), 1000 * (i + 1));
    table.Load(String(kFile));
    Check(table.mCount == kEntries && table.mEntries.size() == static_cast<size_t>(kEntries));
    const Entries loaded = Read(table);

    // A score from the bytes: it goes in exactly when it qualifies, in front of the first lower one.
    const int score =
        size >= 4
            ? static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24)
            : 500;
    const bool qualifies = table.Qualifies(score);
    table.Insert(String("Fuzz"), score);
    const Entries inserted = Read(table);
    Check(qualifies == (inserted != loaded));
    if (qualifies)
    {
        size_t at = 0;
        while (loaded[at].second >= score)
            ++at;
        Check(inserted[at] == Entries::value_type("Fuzz", score));
        for (size_t i = 0; i < at; ++i)
            Check(inserted[i] == loaded[i]);
        for (size_t i = at + 1; i < inserted.size(); ++i)
            Check(inserted[i] == loaded[i - 1]);
    }

    Check(table.Save());
    HighScoreTable again;
    again.SetSize(kEntries);
    again.Load(String(kFile));
    Check(Read(again) == inserted);
    return 0;
}
