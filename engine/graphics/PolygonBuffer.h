// The vertex list of a polygon being clipped: room for 100 vertices in place, doubling on the heap.
// Clipping runs for every strip drawn, so the common small polygon never touches the allocator.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>

template <typename V> class PolygonBuffer
{
public:
    static constexpr int kInPlace = 100;

    PolygonBuffer() = default;
    PolygonBuffer(const PolygonBuffer&) = delete;
    PolygonBuffer& operator=(const PolygonBuffer&) = delete;

    void Add(const V& vertex)
    {
        if (mCount == mCapacity && !Grow())
            return;
        mData[mCount++] = vertex;
    }
    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    bool OnHeap() const { return mData != mInPlace; }
    // Index 0 .. Count() - 1.
    V& operator[](int i) { return mData[i]; }
    const V& operator[](int i) const { return mData[i]; }
    const V* Data() const { return mData; }
    // Keeps the capacity: a buffer reused across passes grows once.
    void Clear() { mCount = 0; }

private:
    bool Grow()
    {
        if (mCapacity > INT_MAX / 2)
            return false;
        const int capacity = mCapacity * 2;
        std::unique_ptr<V[]> grown(new V[static_cast<size_t>(capacity)]);
        std::copy(mData, mData + mCount, grown.get());
        mHeap = std::move(grown);
        mData = mHeap.get();
        mCapacity = capacity;
        return true;
    }

    V mInPlace[kInPlace];
    std::unique_ptr<V[]> mHeap;
    V* mData = mInPlace;
    int mCount = 0;
    int mCapacity = kInPlace;
};
