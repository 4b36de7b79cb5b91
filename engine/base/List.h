// The engine's growable array of untyped pointers, iterated through per-site cursors.
//
// A loop does not keep an index of its own: it asks the list for the cursor of its loop site and the
// list moves every cursor when items are inserted or removed, so a loop keeps its place while the code
// it calls changes the same list. Every loop over a list that may change while it runs uses its site's
// cursor.
//
// A loop site is the pair (file text, site number). The file text is compared by address, not by
// content, and identical string literals need not share one address, so each source file keeps one
// named text and passes that same pointer at every loop, numbering its loops from 0:
//
//     static const char kSite[] = "ObjectManager";
//     ...
//     ListCursor* cursor = mObjects.GetCursor(kSite, 0);
//     for (Object* o = mObjects.First<Object>(cursor); o != nullptr; o = mObjects.Next<Object>(cursor))
//
// or, the same loop, LIST_LOOP(Object, o, mObjects, kSite, 0) { ... }. A loop inside an inline function
// of a header uses an `inline constexpr char` text instead, since a `static` one differs per source file.
#pragma once

#include <cstdint>

class Random;

struct ListCursor
{
    int32_t index = 0; // the next item the loop will get
    int32_t site = 0;
    const char* file = nullptr;
    ListCursor* next = nullptr;
};

class List
{
public:
    List() = default;
    virtual ~List();
    // The list owns its array and its cursors; copy with AddAll.
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    ListCursor* GetCursor(const char* file, int site);
    void* First(ListCursor* cursor) const;
    void* Next(ListCursor* cursor) const;
    // Null when i is outside 0..count - 1.
    void* Get(int i) const;
    int Find(const void* item) const;

    template <class T> T* First(ListCursor* cursor) const { return static_cast<T*>(First(cursor)); }
    template <class T> T* Next(ListCursor* cursor) const { return static_cast<T*>(Next(cursor)); }
    template <class T> T* Get(int i) const { return static_cast<T*>(Get(i)); }

    void Insert(void* item, int position);
    void Add(void* item) { Insert(item, mCount); }
    void AddAll(const List& other);
    void RemoveAt(int i);
    void Remove(const void* item);
    void Clear();
    void Reserve(int n);
    void SetCapacity(int n);
    void Swap(const void* a, const void* b);
    void Shuffle();
    void Shuffle(Random& random);

    bool mUnique = false;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    bool mFixed = false;
    void** mItems = nullptr;
    ListCursor* mCursors = nullptr;

private:
    void Reallocate(int capacity);
};

// Runs the body once for each item of `list` as `T* var`, on the cursor of (file, site).
#define LIST_LOOP(T, var, list, file, site)                                                                  \
    for (ListCursor* var##Cursor_ = (list).GetCursor(file, site); var##Cursor_ != nullptr;                   \
         var##Cursor_ = nullptr)                                                                             \
        for (T* var = (list).template First<T>(var##Cursor_); var != nullptr;                                \
             var = (list).template Next<T>(var##Cursor_))
