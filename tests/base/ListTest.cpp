/*
 * Checks List, an array of item pointers whose loops may add and remove items while they run. A
 * loop keeps its place in a ListCursor that the list hands out for a site, meaning a text address
 * plus a number, and edits to the list move the cursors so that loops carry on sensibly. The
 * parameterized test runs one edit inside a loop while a second cursor waits part-way; the other
 * tests cover cursor identity, capacity, the fixed and unique modes, and shuffling.
 */
#include "engine/base/List.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

// Two arrays with equal text but separate storage, so that a site lookup comparing addresses can
// be told from one comparing characters.
const char kSite[] = "ListTest";
const char kOtherFile[] = "ListTest";

// Items are the letters of one pool, so a list reads as a string.
char gPool[] = "abcdefghijklmnopqrstuvwxyz";

// Takes lower-case letters only, since the letter is the offset into the pool. The same letter
// gives the same pointer each time, which lets tests look items up and add duplicates.
void* Item(char c)
{
    return &gPool[c - 'a'];
}

// Reads by index rather than through a cursor, so checking the contents does not disturb a loop
// position.
std::string Contents(const List& list)
{
    std::string s;
    for (int i = 0; i < list.mCount; i++)
        s += *list.Get<char>(i);
    return s;
}

// Goes through Add one item at a time, so a fixed or unique list may end up with fewer items than
// letters given.
void Fill(List& list, const std::string& items)
{
    for (char c : items)
        list.Add(Item(c));
}

enum class Op
{
    RemoveAt,
    RemoveItem,
    Insert,
    Append,
};

struct LoopCase
{
    const char* name;
    const char* contents;
    // Apart from '*', the operation runs once, at the first match.
    char at; // the item being handed out when the operation runs; '*' runs it at every item
    Op op;
    int position; // RemoveAt and Insert
    char item;    // RemoveItem, Insert and Append; '=' is the item being handed out
    const char* handedOut;
    const char* after;
    // A second loop site, paused after handing out this item, and the item it hands out next ('-': none).
    char pausedAt;
    char pausedNext;
};

// Found by googletest through argument-dependent lookup; failures then show the case name instead
// of raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListLoopTest : public testing::TestWithParam<LoopCase>
{
};

TEST_P(ListLoopTest, LoopKeepsItsPlace)
{
    const LoopCase& c = GetParam();
    List list;
    Fill(list, c.contents);
    ListCursor* paused = list.GetCursor(kSite, 1);
    // Stops right after handing out pausedAt, leaving this cursor waiting while the other loop
    // edits the list.
    for (char* p = list.First<char>(paused); p != nullptr && *p != c.pausedAt; p = list.Next<char>(paused))
    {
    }
    std::string seen;
    bool done = false;
    ListCursor* cursor = list.GetCursor(kSite, 0);
    for (char* p = list.First<char>(cursor); p != nullptr; p = list.Next<char>(cursor))
    {
        seen += *p;
        // The longest expected pass hands out eight items, so twenty means the cursor keeps being
        // set back.
        ASSERT_LT(seen.size(), 20u) << "loop does not end";
        if (done || (c.at != '*' && *p != c.at))
            continue;
        // Without this, AppendAgainDuringLoop would append another b at each b it reaches and
        // never finish.
        done = c.at != '*';
        // RemoveAt cases carry no item, so theirs stays null and unused.
        void* item = c.item == '=' ? p : c.item != 0 ? Item(c.item) : nullptr;
        switch (c.op)
        {
        case Op::RemoveAt:
            list.RemoveAt(c.position);
            break;
        case Op::RemoveItem:
            list.Remove(item);
            break;
        case Op::Insert:
            list.Insert(item, c.position);
            break;
        case Op::Append:
            list.Add(item);
            break;
        }
    }
    EXPECT_EQ(seen, c.handedOut);
    EXPECT_EQ(Contents(list), c.after);
    // The waiting cursor must have followed the edit as well, although its own loop was not
    // running at the time.
    char* next = list.Next<char>(paused);
    EXPECT_EQ(next != nullptr ? *next : '-', c.pausedNext);
}

// The results fit a cursor holding the index of the next item. Removing at or before that index
// moves it back one: on b the index is 2, so removing position 2 makes it 1 and b is handed out
// again. Inserting moves it forward only when the position is below the index: on c the index is
// 3, so an insert at 2 moves it to 4 and d follows, while an insert at 3 leaves it and the new x
// comes next.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLoopTest,
    testing::Values(
        LoopCase{"RemoveCurrent", "abcde", 'b', Op::RemoveItem, 0, '=', "abcde", "acde", 'c', 'd'},
        LoopCase{"RemoveEarlier", "abcde", 'c', Op::RemoveAt, 0, 0, "abcde", "bcde", 'c', 'd'},
        LoopCase{"RemoveNextRepeatsCurrent", "abcde", 'b', Op::RemoveAt, 2, 0, "abbde", "abde", 'c', 'd'},
        LoopCase{"RemoveNextByItem", "abcde", 'a', Op::RemoveItem, 0, 'b', "aacde", "acde", 'a', 'a'},
        LoopCase{"RemoveLater", "abcde", 'b', Op::RemoveAt, 3, 0, "abce", "abce", 'c', 'c'},
        LoopCase{"RemoveLastWhileOnIt", "abcde", 'e', Op::RemoveAt, 4, 0, "abcde", "abcd", 'e', '-'},
        LoopCase{"RemoveFirstWhileOnIt", "abcde", 'a', Op::RemoveAt, 0, 0, "abcde", "bcde", 'b', 'c'},
        LoopCase{"RemoveOutOfRange", "abc", 'b', Op::RemoveAt, 3, 0, "abc", "abc", 'a', 'b'},
        LoopCase{"RemoveEveryItemHandedOut", "abcdefgh", '*', Op::RemoveItem, 0, '=', "abcdefgh", "", 'd',
                 '-'},
        LoopCase{"InsertAtFront", "abcde", 'c', Op::Insert, 0, 'x', "abcde", "xabcde", 'c', 'd'},
        LoopCase{"InsertAtCurrent", "abcde", 'c', Op::Insert, 2, 'x', "abcde", "abxcde", 'b', 'x'},
        LoopCase{"InsertAtNext", "abcde", 'c', Op::Insert, 3, 'x', "abcxde", "abcxde", 'd', 'e'},
        LoopCase{"InsertLater", "abcde", 'c', Op::Insert, 4, 'x', "abcdxe", "abcdxe", 'a', 'b'},
        LoopCase{"InsertPastEndAppends", "abc", 'a', Op::Insert, 99, 'x', "abcx", "abcx", 'c', 'x'},
        LoopCase{"AppendOnLastItem", "abcde", 'e', Op::Append, 0, 'x', "abcdex", "abcdex", 'e', 'x'},
        LoopCase{"AppendAgainDuringLoop", "ab", 'b', Op::Append, 0, 'b', "abb", "abb", 'a', 'b'}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(List, SameSiteReenteredSharesOneCursor)
{
    List list;
    Fill(list, "abcdef");
    std::string outer;
    std::string inner;
    ListCursor* cursor = list.GetCursor(kSite, 0);
    for (char* p = list.First<char>(cursor); p != nullptr; p = list.Next<char>(cursor))
    {
        outer += *p;
        if (*p != 'b')
            continue;
        // A nested pass of the same loop site, stopping at 'd'.
        ListCursor* again = list.GetCursor(kSite, 0);
        EXPECT_EQ(again, cursor);
        for (char* q = list.First<char>(again); q != nullptr; q = list.Next<char>(again))
        {
            inner += *q;
            if (*q == 'd')
                break;
        }
    }
    EXPECT_EQ(inner, "abcd");
    // The inner pass restarts the shared cursor and leaves it after d, so the outer loop goes on
    // with e and never sees c or d.
    EXPECT_EQ(outer, "abef");
}

TEST(List, SitesKeepIndependentPositions)
{
    List list;
    Fill(list, "abc");
    // Same number in another file text (equal content, other address) is another site.
    ListCursor* s0 = list.GetCursor(kSite, 0);
    ListCursor* s1 = list.GetCursor(kSite, 1);
    ListCursor* other = list.GetCursor(kOtherFile, 0);
    EXPECT_NE(s0, s1);
    EXPECT_NE(s0, other);
    EXPECT_EQ(list.First<char>(s0), Item('a'));
    EXPECT_EQ(list.First<char>(s1), Item('a'));
    EXPECT_EQ(list.Next<char>(s1), Item('b'));
    EXPECT_EQ(list.Next<char>(s0), Item('b'));
    EXPECT_EQ(list.First<char>(other), Item('a'));
    EXPECT_EQ(list.Next<char>(s1), Item('c'));
    EXPECT_EQ(list.Next<char>(s1), nullptr);
    EXPECT_EQ(list.Next<char>(s0), Item('c'));
    // Cursors are chained in order of first use.
    EXPECT_EQ(list.mCursors, s0);
    EXPECT_EQ(s0->next, s1);
    EXPECT_EQ(s1->next, other);
}

TEST(List, LoopMacroVisitsEveryItemAndBreaks)
{
    List list;
    Fill(list, "abcd");
    std::string seen;
    LIST_LOOP(char, p, list, kSite, 3)
    {
        seen += *p;
        if (*p == 'c')
            break;
    }
    EXPECT_EQ(seen, "abc");
    // Uses the same site as the loop above, whose break left the cursor after c. Getting all four
    // letters shows that the macro starts from the first item each time.
    LIST_LOOP(char, p, list, kSite, 3)
    {
        seen += *p;
    }
    EXPECT_EQ(seen, "abcabcd");
}

TEST(List, EmptyListLoopAndOutOfRangeGet)
{
    List list;
    ListCursor* cursor = list.GetCursor(kSite, 0);
    EXPECT_EQ(list.First(cursor), nullptr);
    EXPECT_EQ(list.Next(cursor), nullptr);
    Fill(list, "ab");
    EXPECT_EQ(list.Get(-1), nullptr);
    EXPECT_EQ(list.Get(2), nullptr);
    EXPECT_EQ(list.Get(1), Item('b'));
    EXPECT_EQ(list.Find(Item('b')), 1);
    EXPECT_EQ(list.Find(Item('z')), -1);
}

// Loops take a null pointer as the end of the list, so a stored null would cut them short.
TEST(List, NullItemsAreIgnored)
{
    List list;
    list.Add(nullptr);
    list.Insert(nullptr, 0);
    EXPECT_EQ(list.mCount, 0);
    Fill(list, "a");
    list.Remove(nullptr);
    EXPECT_EQ(Contents(list), "a");
}

TEST(List, GrowthAndShrink)
{
    List list;
    std::vector<int> capacities;
    for (int i = 0; i < 26; i++)
    {
        list.Add(Item(static_cast<char>('a' + i)));
        if (capacities.empty() || capacities.back() != list.mCapacity)
            capacities.push_back(list.mCapacity);
    }
    // A full array grows to the needed count plus half the old capacity, rounded down: 3 + 2 / 2 =
    // 4, 5 + 4 / 2 = 7, 8 + 7 / 2 = 11.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 7, 11, 17, 26}));

    // 26 slots: the array shrinks to the count once the count falls below 13.
    while (list.mCount > 13)
        list.RemoveAt(0);
    EXPECT_EQ(list.mCapacity, 26);
    list.RemoveAt(0);
    EXPECT_EQ(list.mCount, 12);
    EXPECT_EQ(list.mCapacity, 12);
    EXPECT_EQ(Contents(list), "opqrstuvwxyz");

    // Removed to empty: one slot remains.
    while (list.mCount > 0)
        list.RemoveAt(list.mCount - 1);
    // Unlike Clear, removing the last item keeps the array allocated.
    EXPECT_EQ(list.mCapacity, 1);
    EXPECT_NE(list.mItems, nullptr);
}

TEST(List, ClearFreesTheArrayAndResetsCursors)
{
    List list;
    Fill(list, "abc");
    ListCursor* s0 = list.GetCursor(kSite, 0);
    ListCursor* s1 = list.GetCursor(kSite, 1);
    list.First(s0);
    // Next works without First on a new cursor and starts at the front. Two calls put s1 at index
    // 2.
    list.Next(s1);
    list.Next(s1);
    list.Clear();
    EXPECT_EQ(list.mItems, nullptr);
    EXPECT_EQ(list.mCount, 0);
    EXPECT_EQ(list.mCapacity, 0);
    EXPECT_EQ(s0->index, 0);
    EXPECT_EQ(s1->index, 0);
    Fill(list, "xy");
    // Cursors outlive Clear, so pointers to them stay usable.
    EXPECT_EQ(list.Next(s1), Item('x'));
}

TEST(List, FixedListNeverGrowsOrShrinks)
{
    List list;
    list.mFixed = true;
    list.Add(Item('a'));
    EXPECT_EQ(list.mCount, 0) << "no slots yet";
    list.SetCapacity(3);
    // The d finds no free slot and is dropped, as is the x inserted next.
    Fill(list, "abcd");
    list.Insert(Item('x'), 0);
    EXPECT_EQ(Contents(list), "abc");
    EXPECT_EQ(list.mCapacity, 3);
    list.RemoveAt(0);
    list.RemoveAt(0);
    EXPECT_EQ(list.mCapacity, 3);
    Fill(list, "xy");
    EXPECT_EQ(Contents(list), "cxy");
}

TEST(List, UniqueListKeepsOneCopy)
{
    List list;
    list.mUnique = true;
    Fill(list, "abab");
    // The duplicate is neither added nor moved to the front.
    list.Insert(Item('b'), 0);
    EXPECT_EQ(Contents(list), "ab");

    List other;
    Fill(other, "cbca");
    list.AddAll(other);
    EXPECT_EQ(Contents(list), "abc");

    List plain;
    Fill(plain, "ab");
    // Only the items present at the start are copied; following the growing count would never end.
    plain.AddAll(plain);
    EXPECT_EQ(Contents(plain), "abab");
}

TEST(List, CapacityChanges)
{
    List list;
    list.Reserve(4);
    EXPECT_EQ(list.mCapacity, 4);
    list.Reserve(3);
    EXPECT_EQ(list.mCapacity, 4);
    list.Reserve(6);
    EXPECT_EQ(list.mCapacity, 8); // 6 + 4 / 2
    Fill(list, "abc");
    list.SetCapacity(10);
    EXPECT_EQ(list.mCapacity, 14); // through Reserve: 10 + 8 / 2
    // Lowering sets the exact value, without the extra half that growth adds.
    list.SetCapacity(5);
    EXPECT_EQ(list.mCapacity, 5);
    // Below the count would drop items: held at the count.
    list.SetCapacity(1);
    EXPECT_EQ(list.mCapacity, 3);
    EXPECT_EQ(Contents(list), "abc");
}

TEST(List, NegativeInsertPositionCountsAsFront)
{
    List list;
    Fill(list, "ab");
    list.Insert(Item('x'), -3);
    EXPECT_EQ(Contents(list), "xab");
}

TEST(List, SwapNeedsBothItems)
{
    List list;
    Fill(list, "abcd");
    list.Swap(Item('a'), Item('c'));
    EXPECT_EQ(Contents(list), "cbad");
    // With z absent nothing moves, not even a.
    list.Swap(Item('a'), Item('z'));
    EXPECT_EQ(Contents(list), "cbad");
}

// Each index in turn exchanged with Get(count), so a seeded generator gives one order.
std::string ExpectedShuffle(std::string items, int seed)
{
    Random r(seed);
    // The partner is drawn from the whole list at every step, not just from the items still to
    // come. Narrowing the range would give another order for the same seed.
    for (size_t i = 0; i < items.size(); i++)
        std::swap(items[i], items[static_cast<size_t>(r.Get(static_cast<int>(items.size())))]);
    return items;
}

TEST(List, ShuffleDrawsOncePerItemInOrder)
{
    List list;
    Fill(list, "abcdefghij");
    Random r(77);
    list.Shuffle(r);
    EXPECT_EQ(Contents(list), ExpectedShuffle("abcdefghij", 77));
    Random twin(77);
    for (int i = 0; i < 10; i++)
        twin.Next();
    // Equal next values show that Shuffle advanced its generator by exactly ten steps, one per
    // item.
    EXPECT_EQ(r.Next(), twin.Next());

    List global;
    Fill(global, "abcdefghij");
    // Shuffle without an argument draws from the shared gRandom, so it needs a known seed here for
    // the order to be predictable.
    gRandom.Seed(5);
    global.Shuffle();
    EXPECT_EQ(Contents(global), ExpectedShuffle("abcdefghij", 5));
}

} // namespace
