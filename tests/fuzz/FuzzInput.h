// What each fuzz target defines in place of libFuzzer's entry point. FuzzEntry.cpp calls it for every input
// under the seams the suites use: message boxes recorded and answered as a headless box answers (a real
// box is a process of its own, started again for every missing file), and files written whole but not
// flushed to the disk, into a data folder of the run's own in memory where there is one (ext4 writes a file
// back at once when a rename replaces it, and most targets replace their files with every input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzInput(const uint8_t* data, size_t size);

namespace fuzz_support
{

// Writes the input as the file "cached\<name>" in the run's data folder and returns that name; empty when
// it could not be written.
std::string WriteInputFile(const char* name, const uint8_t* data, size_t size);
// Removes everything in the run's data folder.
void ClearDataFolder();
// The next piece of an input that holds several files: a two-byte little-endian length, then that many bytes
// (as many as are left); moves at past it.
std::vector<uint8_t> TakeChunk(const uint8_t* data, size_t size, size_t& at);

} // namespace fuzz_support
