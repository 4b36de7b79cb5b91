// Resized pictures kept in a folder between processes. A test run starts the whole game hundreds of times,
// each start resizing the same shipped pictures to the same sizes; with a folder named, the first process
// to resize a picture keeps the result and the others read it back. Off unless a test program names a
// folder: the game itself never does.
#pragma once

#include <cstdint>
#include <string>

namespace resize_store
{

// Empty turns the store off. The folder is made when first written.
void UseFolder(const std::string& folder);

// What a resize is known by: the source's size and pixels and the size asked for.
struct Key
{
    uint64_t a = 0;
    uint64_t b = 0;
};

// False when no folder is named (the key is then not computed).
bool KeyOf(const uint32_t* source, int sourceW, int sourceH, int w, int h, Key& key);
// A new[] block of w x h pixels when the folder holds this resize whole; null otherwise.
uint32_t* Find(const Key& key, int w, int h);
// Written whole and renamed, so a reader never sees part of it; a failed write only leaves it out.
void Keep(const Key& key, int w, int h, const uint32_t* pixels);

} // namespace resize_store
