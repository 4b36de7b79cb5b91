// What the board's source files share among themselves and nobody else needs.
#pragma once

#include "engine/base/Random.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace board_shared
{
// The pop shriek's turn and the test that last shrieked, shared by every board.
extern int32_t gShriekIndex;
extern int32_t gShriekTestId;
// Set around the second lock roll that a lock may bring.
extern bool gNestedLockRoll;

// The engine list's shuffle, the same draws in the same order.
template <class T> void Shuffle(std::vector<T>& items, Random& random)
{
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; i++)
    {
        const int j = random.Get(count);
        std::swap(items[i], items[j]);
    }
}
} // namespace board_shared
