// Module music over libopenmpt, mixed into the sound output (platform/Sound.h) or on the silent device.
//
// Shaped like the module-music library the engine was written for: a handle per loaded module (several
// independent handles on one file), play from an order position (order in the low 16 bits, row in the
// high 16 bits), loop or stop at the end, pause only a playing channel and resume only a paused one,
// channel volume 0..100 and a global music volume 0..100. Failing calls set the error code.
//
// Calls made between MusicBegin and MusicCommit reach the mixer together, so a play followed by a
// volume of 0 is never heard in between.
#pragma once

#include <cstdint>
#include <string>

namespace plat
{

enum MusicError : int32_t
{
    kMusicOk = 0,
    kMusicErrorMemory = 1,
    kMusicErrorFileOpen = 2,
    kMusicErrorDriver = 3,
    kMusicErrorHandle = 5,
    kMusicErrorFormat = 6,
    kMusicErrorInit = 8,
    kMusicErrorAlready = 14,
    kMusicErrorDevice = 23,
    kMusicErrorUnknown = -1,
};

enum class MusicState
{
    Stopped,
    Playing,
    Paused,
};

// The devices MusicInit starts on, numbered as the library numbers them.
enum MusicDevice : int
{
    // No sound: the music plays on a clock of its own in real time and what it renders is thrown away, so
    // songs, positions, ends and pauses go on as with sound and nothing is heard.
    kMusicDeviceSilent = 0,
    // The sound output (its backend as chosen in platform/Sound.h).
    kMusicDeviceOutput = 1,
};

// Starts the music on a device. False with kMusicErrorAlready when running, kMusicErrorDriver when the
// output cannot open, kMusicErrorMemory when the silent clock cannot start, kMusicErrorDevice for any other
// device number. Opens the output, so never called with the mixer lock held (platform/Sound.h).
bool MusicInit(int device = kMusicDeviceOutput);
// Test seam: the silent device fails to start, as it would when the system has no thread left for it.
void SetSilentMusicRefusedForTests(bool refused);
// Nothing to start once initialised; false with kMusicErrorInit before.
bool MusicStart();
// Frees every module and leaves the device. Never called with the mixer lock held.
void MusicFree();
// The error of the last failing call (kMusicOk after a success).
int32_t MusicErrorCode();

// Loads a module from a program-relative file through the resolver; 0 on failure. The library plays what
// a cut-off module holds without a word, so cutShort, when given, tells whether the file ends before the
// sizes it states (checked for XM modules).
uint32_t MusicLoad(const std::string& file, bool* cutShort = nullptr);
// Whether an XM module's patterns, instruments or sample data run past the end of its bytes; false for
// other formats.
bool ModuleCutShort(const uint8_t* bytes, size_t size);
// Restarts the module at position; with reset the speed, tempo and global volume are the module's
// initial ones at the target (a fresh playback state seeks there).
bool MusicPlay(uint32_t handle, uint32_t position, bool loop, bool reset);
bool MusicStop(uint32_t handle);
// Frees one module; its handle is refused afterwards.
bool MusicFreeModule(uint32_t handle);
// Only a playing channel pauses; only a paused one resumes.
bool MusicPause(uint32_t handle);
bool MusicResume(uint32_t handle);
// 0..100; other values are refused.
bool MusicSetVolume(uint32_t handle, int volume);
// 0..100, clamped; scales every channel.
void MusicSetGlobalVolume(int volume);
int MusicGetGlobalVolume();
MusicState MusicGetState(uint32_t handle);
// Where the module is in its song: order in the low 16 bits, row in the high 16 bits; 0xFFFFFFFF, with the
// error set, for a handle that is not loaded.
uint32_t MusicGetPosition(uint32_t handle);
int MusicGetVolume(uint32_t handle);

void MusicBegin();
void MusicCommit();

} // namespace plat
