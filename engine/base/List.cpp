/*
 * Keeps the pointers in one contiguous array, beside a linked chain of loop cursors that insertion
 * and removal adjust. A loop gets its cursor, calls First, then Next until null. Array growth and
 * shrinking go through Reallocate, which moves only the pointers; the items are never deleted
 * here, so their owner must do that.
 */
#include "engine/base/List.h"

#include "engine/base/Random.h"

#include <algorithm>

List::~List()
{
    delete[] mItems;
    while (mCursors != nullptr)
    {
        ListCursor* next = mCursors->next;
        delete mCursors;
        mCursors = next;
    }
}

// A site's cursor is created on first use and lives until the list is destroyed, so it stays valid
// across Clear.
ListCursor* List::GetCursor(const char* file, int site)
{
    ListCursor* last = nullptr;
    for (ListCursor* c = mCursors; c != nullptr; c = c->next)
    {
        if (c->file == file && c->site == site)
            return c;
        last = c;
    }
    ListCursor* created = new ListCursor;
    created->file = file;
    created->site = site;
    if (last == nullptr)
        mCursors = created;
    else
        last->next = created;
    return created;
}

void* List::First(ListCursor* cursor) const
{
    cursor->index = 0;
    return Next(cursor);
}

void* List::Next(ListCursor* cursor) const
{
    if (cursor->index >= mCount)
        return nullptr;
    // The index moves on before the item is returned, so during the loop body it is one past the
    // current item. Insert relies on this.
    return mItems[cursor->index++];
}

void* List::Get(int i) const
{
    if (i < 0 || i >= mCount)
        return nullptr;
    return mItems[i];
}

int List::Find(const void* item) const
{
    for (int i = 0; i < mCount; i++)
    {
        if (mItems[i] == item)
            return i;
    }
    return -1;
}

void List::Insert(void* item, int position)
{
    if (item == nullptr)
        return;
    if (mUnique && Find(item) >= 0)
        return;
    // A fixed list never grows here: when full it silently drops the new item.
    if (!mFixed)
        Reserve(mCount + 1);
    else if (mCount >= mCapacity)
        return;
    // A negative position would write before the array; it counts as the front.
    int p = std::clamp(position, 0, mCount);
    // The ranges overlap, so the copy must run from the back.
    std::copy_backward(mItems + p, mItems + mCount, mItems + mCount + 1);
    // With index 3 the current item is at 2. Inserting at 2 moves the index to 4, so the current
    // item is not returned twice; inserting at 3 leaves it, so the new item comes next.
    for (ListCursor* c = mCursors; c != nullptr; c = c->next)
    {
        if (c->index > p)
            c->index++;
    }
    mItems[p] = item;
    mCount++;
}

void List::AddAll(const List& other)
{
    // Fixed bound, so adding a list to itself copies its items once.
    int n = other.mCount;
    for (int i = 0; i < n; i++)
        Add(other.mItems[i]);
}

void List::RemoveAt(int i)
{
    if (i < 0 || i >= mCount)
        return;
    for (ListCursor* c = mCursors; c != nullptr; c = c->next)
    {
        if (c->index >= i)
            c->index = std::max(c->index - 1, 0);
    }
    std::copy(mItems + i + 1, mItems + mCount, mItems + i);
    mCount--;
    if (!mFixed && mCount < mCapacity / 2)
        SetCapacity(mCount);
}

void List::Remove(const void* item)
{
    if (item == nullptr)
        return;
    // An absent item gives -1, which RemoveAt ignores.
    RemoveAt(Find(item));
}

void List::Clear()
{
    delete[] mItems;
    mItems = nullptr;
    mCount = 0;
    mCapacity = 0;
    for (ListCursor* c = mCursors; c != nullptr; c = c->next)
        c->index = 0;
}

void List::Reserve(int n)
{
    // The extra half keeps repeated adds cheap: from empty, capacity goes 1, 2, 4, 7, 11.
    if (mCapacity < n)
        Reallocate(n + mCapacity / 2);
}

void List::SetCapacity(int n)
{
    // Never below the count: that would drop items.
    n = std::max(n, static_cast<int>(mCount));
    if (n == mCapacity)
        return;
    if (n > mCapacity)
        Reserve(n);
    else if (std::max(n, 1) != mCapacity)
        Reallocate(std::max(n, 1));
}

void List::Reallocate(int capacity)
{
    void** items = new void*[capacity];
    std::copy(mItems, mItems + mCount, items);
    delete[] mItems;
    mItems = items;
    mCapacity = capacity;
}

void List::Swap(const void* a, const void* b)
{
    int ia = Find(a);
    int ib = Find(b);
    if (ia < 0 || ib < 0)
        return;
    std::swap(mItems[ia], mItems[ib]);
}

void List::Shuffle()
{
    Shuffle(gRandom);
}

void List::Shuffle(Random& random)
{
    for (int i = 0; i < mCount; i++)
    {
        int j = random.Get(mCount);
        std::swap(mItems[i], mItems[j]);
    }
}
