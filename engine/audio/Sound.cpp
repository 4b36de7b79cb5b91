/*
 * Loads a sound into a device buffer and plays it through a ring of channels, so that repeated
 * plays can overlap. Load prefers the decoded cache, then the Ogg file, then the WAV file;
 * whichever loader succeeds passes its filled buffer to MakeChannels, which wraps it and its
 * duplicates in channels. The play methods get a channel from ChannelToPlay, which calls Prepare
 * first so that a derived sound can load on demand, and then set rate and volume before starting
 * it. Channels use gAudio's sound volume and are registered there while they exist.
 */
#include "engine/audio/Sound.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/audio/Audio.h"
#include "engine/files/IOBuffer.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr uint32_t kBufferFlags = 0xAA;
// Limits the decoded PCM: 67108864 bytes, about 380 seconds of 16-bit stereo at 44100 Hz. The
// limit also keeps LoadOgg's byte counts within uint32_t.
constexpr int64_t kMaxOggBytes = 64 * 1024 * 1024;
// The files: the longest real sound is well under a megabyte. A WAV or a cache holds at most the PCM bytes a
// sound may have, with its headers; an Ogg stream is smaller than its PCM.
constexpr size_t kMaxSoundFileSize = kMaxOggBytes + 64 * 1024;

// The box and the log line both name the file, so the player and the log say which one is bad.
void ShowHey(const String& file, const char* text)
{
    String message;
    message.Format("%s: %s", text, file.c_str());
    gDebugLog.Log("%s", message.c_str());
    plat::ShowMessageBox(plat::WindowHandle::None, message.c_str(), "HEY", plat::BoxButtons::Ok);
}

// Whether the bytes are a whole Ogg stream: pages one after another to the end, the last one ending
// a stream. Decoding alone does not tell: a cut-off file decodes up to its last whole page.
bool OggIsWhole(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    bool ended = false;
    while (at < bytes.size())
    {
        const size_t left = bytes.size() - at;
        // A page header takes 27 bytes before its segment table, so the flag and count bytes below
        // may be read only after this check.
        if (left < 27 || std::memcmp(bytes.data() + at, "OggS", 4) != 0)
            return false;
        const uint8_t flags = bytes[at + 5];
        const size_t segments = bytes[at + 26];
        if (left < 27 + segments)
            return false;
        // The table's bytes add up to the body length: segments of 255 and 45 make a body of 300
        // and a page of 27 + 2 + 300 = 329 bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        if (left < 27 + segments + body)
            return false;
        // Overwritten by each page, so only the last page decides; an empty file stays false.
        ended = (flags & 0x04) != 0;
        at += 27 + segments + body;
    }
    return ended;
}

// Built byte by byte, so the result depends neither on the alignment of p nor on the machine's
// byte order.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Reads 16 bytes in the order SaveCache writes them; the caller must have checked that they are
// there.
plat::WaveFormat ReadFormat(const uint8_t* p)
{
    plat::WaveFormat f;
    f.formatTag = U16(p);
    f.channels = U16(p + 2);
    f.samplesPerSec = U32(p + 4);
    f.avgBytesPerSec = U32(p + 8);
    f.blockAlign = U16(p + 12);
    f.bitsPerSample = U16(p + 14);
    return f;
}

// The description keeps only the address of format, so format must outlive it, up to the SaveCache
// call that reads through it.
plat::BufferDesc Describe(uint32_t bytes, const plat::WaveFormat* format)
{
    plat::BufferDesc desc;
    desc.size = 36;
    desc.flags = kBufferFlags;
    desc.bufferBytes = bytes;
    desc.format = format;
    return desc;
}

// Copies data into the whole buffer (one or two regions). False when the lock or unlock fails.
bool Fill(plat::SoundBuffer* buffer, const uint8_t* data, size_t size)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    if (buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer) != plat::kSoundOk)
        return false;
    // Both copies are bounded by their region and by what remains of the data, so a buffer of
    // another size is neither overrun nor read past the data.
    size_t first = std::min<size_t>(n1, size);
    std::memcpy(p1, data, first);
    if (p2 != nullptr)
        std::memcpy(p2, data + first, std::min<size_t>(n2, size - first));
    return buffer->Unlock(p1, n1, p2, n2) == plat::kSoundOk;
}

// Tremor reads the file from memory.
struct OggSource
{
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

size_t OggRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* s = static_cast<OggSource*>(source);
    // Also guards the division below.
    if (size == 0)
        return 0;
    // Cannot wrap, because OggSeek keeps position within the file. Only whole items are delivered:
    // with 10 bytes left and items of 4, two items are copied.
    size_t left = s->bytes->size() - s->position;
    size_t n = std::min(count, left / size);
    if (n == 0)
        return 0;
    std::memcpy(ptr, s->bytes->data() + s->position, n * size);
    s->position += n * size;
    return n;
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<OggSource*>(source);
    int64_t base = whence == SEEK_SET ? 0
                                      : (whence == SEEK_CUR ? static_cast<int64_t>(s->position)
                                                            : static_cast<int64_t>(s->bytes->size()));
    // Compares the offset with the room on either side before adding, so the sum cannot overflow.
    // At position 100 of a 1000 byte file, SEEK_CUR accepts -100 to 900; the end itself is a valid
    // position.
    if (offset < -base || offset > static_cast<int64_t>(s->bytes->size()) - base)
        return -1;
    s->position = static_cast<size_t>(base + offset);
    return 0;
}

long OggTell(void* source)
{
    // Fits a long, since files above kMaxSoundFileSize are not read.
    return static_cast<long>(static_cast<OggSource*>(source)->position);
}

} // namespace

// ---- SoundChannel

SoundChannel::SoundChannel(plat::SoundBuffer* buffer) : mBuffer(buffer)
{
    // Takes over the caller's reference to the buffer; the destructor releases it. A null buffer
    // is allowed, and the methods then do nothing or report silence.
    uint32_t hz = 0;
    if (mBuffer != nullptr && mBuffer->GetFrequency(&hz) == plat::kSoundOk)
        mBaseFrequency = hz;
    // Joins the list last, when the base frequency is already set.
    gAudio.AddChannel(this);
}

SoundChannel::~SoundChannel()
{
    // Leaves the list before the release, so that a walk over gAudio's channels cannot reach a
    // released buffer.
    gAudio.RemoveChannel(this);
    if (mBuffer != nullptr)
        mBuffer->Release();
}

void SoundChannel::Play(float volume)
{
    if (mBuffer == nullptr)
        return;
    // Ends whatever this channel was still playing, a loop included, before the volume changes for
    // the new sound.
    mBuffer->Stop();
    SetVolume(volume);
    mBuffer->Play(0, 0, 0);
    mLooping = false;
}

// Unlike Play, this does not stop the buffer first. mLooping is remembered because Pause has to
// restart the buffer with the same flag.
void SoundChannel::PlayLooping(float volume)
{
    if (mBuffer == nullptr)
        return;
    SetVolume(volume);
    mBuffer->Play(0, 0, plat::kPlayLooping);
    mLooping = true;
}

void SoundChannel::Stop()
{
    if (mBuffer == nullptr)
        return;
    mBuffer->Stop();
    mLooping = false;
}

bool SoundChannel::IsPlaying() const
{
    uint32_t status = 0;
    return mBuffer != nullptr && mBuffer->GetStatus(&status) == plat::kSoundOk &&
           (status & plat::kStatusPlaying) != 0;
}

uint32_t SoundChannel::GetPosition() const
{
    uint32_t play = 0;
    if (mBuffer == nullptr || mBuffer->GetCurrentPosition(&play, nullptr) != plat::kSoundOk)
        return 0;
    return play;
}

void SoundChannel::SetVolume(float volume)
{
    // Stores the caller's volume without the user's: at 0.5 with a user volume of 0.5 the buffer
    // gets 0.25, but mVolume stays 0.5. Setting mVolume again after the user volume changes
    // therefore gives the right level.
    mVolume = volume;
    if (mBuffer != nullptr)
        mBuffer->SetVolume(Audio::VolumeToAttenuation(volume * gAudio.mSoundVolume));
}

void SoundChannel::ResetFrequency()
{
    if (mBuffer != nullptr)
        mBuffer->SetFrequency(mBaseFrequency);
}

void SoundChannel::SetFrequency(float hz)
{
    if (mBuffer == nullptr)
        return;
    // Clamped before the conversion, which is undefined outside int's range (and for NaN).
    float clamped = hz >= static_cast<float>(plat::kFrequencyMax)   ? static_cast<float>(plat::kFrequencyMax)
                    : hz >= static_cast<float>(plat::kFrequencyMin) ? hz
                                                                    : static_cast<float>(plat::kFrequencyMin);
    mBuffer->SetFrequency(static_cast<uint32_t>(clamped));
}

void SoundChannel::SetFrequencyFactor(float factor)
{
    // Starts from the base and not from the current rate, so repeated calls do not add up: factor
    // 2 on 22050 Hz gives 44100 each time.
    SetFrequency(static_cast<float>(mBaseFrequency) * factor);
}

// Only the first pause stops the buffer and only the last resume restarts it. The pauses between
// just count; if they sampled the state again, they would find a stopped buffer and lose the fact
// that it was playing.
void SoundChannel::Pause(bool pause)
{
    if (pause)
        ++mPauseDepth;
    else if (mPauseDepth > 0)
        --mPauseDepth;
    if (mBuffer == nullptr)
        return;
    if (pause && mPauseDepth == 1)
    {
        // Both values are taken before the stop, after which IsPlaying would report false.
        mWasPlaying = IsPlaying();
        mSavedPosition = GetPosition();
        mBuffer->Stop();
    }
    else if (mPauseDepth == 0 && mWasPlaying)
    {
        mBuffer->Play(0, 0, mLooping ? plat::kPlayLooping : 0);
        mBuffer->SetCurrentPosition(mSavedPosition);
        // Cleared so that a surplus resume at depth 0 does not start the buffer again.
        mWasPlaying = false;
    }
}

// ---- Sound

Sound::Sound() = default;

Sound::~Sound()
{
    Unload();
}

// Drops the extension, so that Load, which has the bare name, and SaveCache, which has the file
// name, meet at one path: sounds\pop and sounds\pop.ogg both give cached\sounds\pop.cached.
String Sound::CachePath(const String& name)
{
    int end = name.Length();
    for (int i = name.Length() - 1; i >= 0; --i)
    {
        char c = name.CharAt(i);
        // A dot in a folder name is no extension: the search ends at the last backslash.
        if (c == '\\')
            break;
        if (c == '.')
        {
            end = i;
            break;
        }
    }
    String path("cached\\");
    path.AppendN(name.c_str(), end);
    path.Append(".cached");
    return path;
}

// A cache that is refused falls through to the source files. An existing Ogg file ends the search
// even if it fails to load, so the WAV file is tried only when there is no Ogg file. Nothing is
// returned: after a failure the sound simply has no channels.
void Sound::Load(const String& name, int copies)
{
    String cache = CachePath(name);
    if (plat::Exists(cache.c_str()) && LoadCache(cache, copies))
        return;
    String ogg(name);
    ogg.Append(".ogg");
    if (plat::Exists(ogg.c_str()))
    {
        LoadOgg(ogg, copies);
        return;
    }
    String wav(name);
    wav.Append(".wav");
    if (plat::Exists(wav.c_str()))
    {
        LoadWav(wav, copies);
        return;
    }
    String text;
    text.Format("Error: Could not load sound: %s", name.c_str());
    gDebugLog.Log("%s", text.c_str());
    plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), "Sound Error", plat::BoxButtons::Ok);
}

// Takes ownership of buffer, so callers must not release it afterwards. The count is of extra
// channels: 3 copies make 4 channels. The device must exist, which the loaders check first.
void Sound::MakeChannels(plat::SoundBuffer* buffer, int copies)
{
    auto* first = new SoundChannel(buffer);
    mChannels.Add(first);
    for (int i = 0; i < copies; ++i)
    {
        plat::SoundBuffer* copy = nullptr;
        // A copy that cannot be made leaves the sound with fewer channels.
        if (gAudio.mDirectSound->DuplicateSoundBuffer(buffer, &copy) != plat::kSoundOk || copy == nullptr)
            break;
        mChannels.Add(new SoundChannel(copy));
    }
    // The first play takes the first copy, and channel 0 comes last in the round. With a single
    // channel NextChannel falls back to 0.
    mNextChannel = 1;
}

void Sound::LoadWav(const String& file, int copies)
{
    if (gAudio.mDirectSound == nullptr)
        return;
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::ReadWholeFile(file.c_str(), bytes, kMaxSoundFileSize, &failure))
    {
        // Too large is as damaged as a file that is no WAV; one that cannot be opened is only logged.
        if (failure == plat::ReadFailure::TooLarge)
            return ShowHey(file, "Could not load WAV sound (too large)");
        gDebugLog.Log("WAV sound %s could not be read", file.c_str());
        return;
    }
    const size_t size = bytes.size();
    // Each length test stands before its comparison, so a short file is refused without reading
    // past its end.
    if (size < 4 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return ShowHey(file, "Could not load WAV sound (1)");
    if (size < 12 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return ShowHey(file, "Could not load WAV sound (2)");
    // The format fields sit at fixed offsets up to 35; "data" is searched from 34 on.
    size_t dataAt = 0;
    bool found = false;
    // Tries every byte offset, so chunks between the format and the samples need no parsing. The
    // test for 36 bytes also covers the format fields read below.
    for (size_t at = 34; size >= 36 && at + 4 <= size; ++at)
        if (std::memcmp(bytes.data() + at, "data", 4) == 0)
        {
            dataAt = at;
            found = true;
            break;
        }
    if (!found)
        return ShowHey(file, "Could not load sound (3)");

    plat::WaveFormat format;
    format.formatTag = U16(bytes.data() + 20);
    format.channels = U16(bytes.data() + 22);
    format.samplesPerSec = U32(bytes.data() + 24);
    format.bitsPerSample = U16(bytes.data() + 34);
    // Worked out from channels and bits, not read from the file: 2 * 16 / 8 = 4 bytes per frame.
    // The cast to uint32_t comes first because two 16-bit values can exceed int when multiplied.
    format.blockAlign =
        static_cast<uint16_t>(static_cast<uint32_t>(format.channels) * format.bitsPerSample / 8);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;

    // Only the PCM bytes the file holds are taken.
    size_t pcmAt = dataAt + 8;
    // A file that ends inside the length field counts as 0 bytes.
    uint32_t count = dataAt + 8 <= size ? U32(bytes.data() + dataAt + 4) : 0;
    // The test keeps the subtraction from wrapping. With a stated length of 1000 and only 600
    // bytes present, 600 are taken.
    size_t present = pcmAt <= size ? size - pcmAt : 0;
    uint32_t taken = static_cast<uint32_t>(std::min<size_t>(count, present));

    plat::BufferDesc desc = Describe(taken, &format);
    plat::SoundBuffer* buffer = nullptr;
    if (gAudio.mDirectSound->CreateSoundBuffer(&desc, &buffer) != plat::kSoundOk || buffer == nullptr)
        return ShowHey(file, "Could not load sound (4)");
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    if (buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer) != plat::kSoundOk)
    {
        // Until MakeChannels takes the buffer, each failure path has to release it itself.
        buffer->Release();
        return ShowHey(file, "Could not load sound (5)");
    }
    std::memcpy(p1, bytes.data() + pcmAt, std::min<uint32_t>(n1, taken));
    if (p2 != nullptr && taken > n1)
        std::memcpy(p2, bytes.data() + pcmAt + n1, std::min<uint32_t>(n2, taken - n1));
    if (buffer->Unlock(p1, n1, p2, n2) != plat::kSoundOk)
    {
        buffer->Release();
        return ShowHey(file, "Could not load sound (6)");
    }
    MakeChannels(buffer, copies);
    // Frees the file's bytes before SaveCache builds its own copy, so that both are not held at
    // once. The format that desc points to is a separate local and remains valid.
    bytes.clear();
    bytes.shrink_to_fit();
    SaveCache(file, desc, buffer);
}

void Sound::LoadOgg(const String& file, int copies)
{
    if (gAudio.mDirectSound == nullptr)
        return;
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(file.c_str(), bytes, kMaxSoundFileSize))
    {
        gDebugLog.Log("Ogg sound %s could not be read", file.c_str());
        return;
    }
    // Checked before decoding, but a damaged stream is still played as far as it goes; the result
    // only changes the log text and whether a cache is written.
    const bool whole = OggIsWhole(bytes);
    const char* cut = whole ? "" : " (cut off or damaged)";
    OggSource source{&bytes};
    // No close callback: the bytes belong to this function, and ov_clear frees only the decoder's
    // state.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0)
    {
        gDebugLog.Log("Ogg sound %s is not an Ogg Vorbis stream%s", file.c_str(), cut);
        return;
    }
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // A negative total is an error from the decoder. The limit is divided instead of multiplying
    // total, which avoids overflow: stereo may have 67108864 / 4 = 16777216 frames.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 100 ||
        info->rate > 100000 || total <= 0 || total > kMaxOggBytes / (info->channels * 2))
    {
        gDebugLog.Log("Ogg sound %s has no usable sound (channels, rate or length out of range)%s",
                      file.c_str(), cut);
        ov_clear(&vf);
        return;
    }
    plat::WaveFormat format;
    format.formatTag = 1;
    format.channels = static_cast<uint16_t>(info->channels);
    format.samplesPerSec = static_cast<uint32_t>(info->rate);
    // Tremor's ov_read delivers 16-bit samples, whatever the file was made from.
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(format.channels * 2);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    uint32_t count = static_cast<uint32_t>(total) * format.blockAlign;

    plat::BufferDesc desc = Describe(count, &format);
    plat::SoundBuffer* buffer = nullptr;
    if (gAudio.mDirectSound->CreateSoundBuffer(&desc, &buffer) != plat::kSoundOk || buffer == nullptr)
    {
        gDebugLog.Log("Ogg sound %s: no sound buffer of %u bytes could be made", file.c_str(), count);
        ov_clear(&vf);
        return;
    }
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // Locks from 0 for exactly the buffer's size, so the region does not wrap and no second one is
    // asked for.
    if (buffer->Lock(0, count, &p1, &n1, nullptr, nullptr, 0) != plat::kSoundOk)
    {
        gDebugLog.Log("Ogg sound %s: its sound buffer could not be filled", file.c_str());
        buffer->Release();
        ov_clear(&vf);
        return;
    }
    // What decoding does not reach stays silent (the buffer starts zeroed).
    char* out = static_cast<char*>(p1);
    uint32_t filled = 0;
    long got = 0;
    // ov_read may return less than asked for, so it is called until the buffer is full. The cap of
    // 1 << 30 keeps the request within int.
    while (filled < n1)
    {
        int bitstream = 0;
        got = ov_read(&vf, out + filled, static_cast<int>(std::min<uint32_t>(n1 - filled, 1 << 30)),
                      &bitstream);
        // 0 is the end of the stream and a negative value an error; got keeps that value for the
        // check after the loop.
        if (got <= 0)
            break;
        filled += static_cast<uint32_t>(got);
    }
    buffer->Unlock(p1, n1, nullptr, 0);
    MakeChannels(buffer, copies);
    ov_clear(&vf);
    // What a damaged file gave is played but not cached, so the next start reads the file (and says so).
    if (!whole || got < 0 || filled < n1)
        gDebugLog.Log("Ogg sound %s is cut off or damaged; %u of %u bytes decoded", file.c_str(), filled, n1);
    else
        SaveCache(file, desc, buffer);
}

// Writes 16 bytes of format, 36 of description and 4 of length, 56 in all, and then the samples;
// LoadCache relies on these offsets. Failing here costs only the cache, since the sound already
// has its channels. Without an application object the cache is still written.
void Sound::SaveCache(const String& name, const plat::BufferDesc& desc, plat::SoundBuffer* buffer)
{
    if (gApp != nullptr && !gApp->mUseCache)
        return;
    if (buffer == nullptr || desc.format == nullptr)
        return;
    String path = CachePath(name);
    MakeFolders(path);
    std::vector<uint8_t> out;
    const plat::WaveFormat& f = *desc.format;
    PutU16(out, f.formatTag);
    PutU16(out, f.channels);
    PutU32(out, f.samplesPerSec);
    PutU32(out, f.avgBytesPerSec);
    PutU16(out, f.blockAlign);
    PutU16(out, f.bitsPerSample);
    PutU32(out, desc.size);
    PutU32(out, desc.flags);
    PutU32(out, desc.bufferBytes);
    PutU32(out, desc.reserved);
    PutU32(out, 0); // the format's address: meaningless in a file
    // Fills the description up to 36 bytes: five fields of 4 and these 16.
    out.insert(out.end(), 16, 0);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    // Reads the samples back from the buffer, so WAV and Ogg sounds share one way of saving.
    if (buffer->Lock(0, 0, &p1, &n1, &p2, &n2, plat::kLockEntireBuffer) != plat::kSoundOk)
        return;
    PutU32(out, n1 + n2);
    out.insert(out.end(), static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    if (p2 != nullptr)
        out.insert(out.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
    buffer->Unlock(p1, n1, p2, n2);
    IOBuffer file;
    file.SetData(out.data(), static_cast<int>(out.size()));
    file.SaveFile(path.c_str());
}

// False sends Load on to the source files, so each failure must leave no channels behind;
// MakeChannels therefore comes last.
bool Sound::LoadCache(const String& file, int copies)
{
    if (gAudio.mDirectSound == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    // 56 bytes are the headers, so the fixed offsets below and the later subtraction of 56 need no
    // further checks.
    if (!plat::ReadWholeFile(file.c_str(), bytes, kMaxSoundFileSize, &failure) || bytes.size() < 56)
    {
        if (failure == plat::ReadFailure::TooLarge)
            gDebugLog.Log("Sound cache %s is too large; made again", file.c_str());
        return false;
    }
    plat::WaveFormat format = ReadFormat(bytes.data());
    plat::BufferDesc desc;
    desc.size = U32(bytes.data() + 16);
    desc.flags = U32(bytes.data() + 20);
    desc.bufferBytes = U32(bytes.data() + 24);
    desc.reserved = U32(bytes.data() + 28);
    desc.format = &format;
    // A cache shorter than its own description is corrupt: the Ogg or WAV file serves instead.
    if (desc.bufferBytes > bytes.size() - 56)
        return false;
    plat::SoundBuffer* buffer = nullptr;
    if (gAudio.mDirectSound->CreateSoundBuffer(&desc, &buffer) != plat::kSoundOk || buffer == nullptr)
        return false;
    if (!Fill(buffer, bytes.data() + 56, desc.bufferBytes))
    {
        buffer->Release();
        return false;
    }
    MakeChannels(buffer, copies);
    return true;
}

// Hands out channels in turn: with 4 the order is 1, 2, 3, 0, 1. It does not look whether a
// channel is still playing, so a play beyond the number of channels cuts off the oldest one.
SoundChannel* Sound::NextChannel()
{
    if (mChannels.mCount == 0)
        return nullptr;
    if (mNextChannel < mChannels.mCount)
        return mChannels.Get<SoundChannel>(mNextChannel++);
    mNextChannel = 1;
    return mChannels.Get<SoundChannel>(0);
}

// Does not call Prepare or look at the volume, so a sound that has not loaded its channels yet
// gives null.
SoundChannel* Sound::GetNextChannel()
{
    if (gAudio.mDirectSound == nullptr)
        return nullptr;
    return NextChannel();
}

SoundChannel* Sound::ChannelToPlay()
{
    // Nothing sounds without a device or at volume 0.
    if (gAudio.mDirectSound == nullptr || gAudio.mSoundVolume == 0.0f)
        return nullptr;
    // Must come before NextChannel, because an on-demand sound may have no channels until now. The
    // early return above also means that a muted play neither loads such a sound nor renews its
    // expiry.
    Prepare();
    return NextChannel();
}

void Sound::Play(float volume)
{
    SoundChannel* channel = ChannelToPlay();
    if (channel == nullptr)
        return;
    // The channel may still have the rate of an earlier PlayAtRate or PlayAtPitch.
    channel->ResetFrequency();
    channel->Play(volume);
}

void Sound::PlayAtRate(float rate, float volume)
{
    SoundChannel* channel = ChannelToPlay();
    if (channel == nullptr)
        return;
    // Set before the start, so the sound does not begin at the channel's previous rate.
    channel->SetFrequencyFactor(rate);
    channel->Play(volume);
}

void Sound::PlayAtPitch(double semitones, float volume)
{
    SoundChannel* channel = ChannelToPlay();
    if (channel == nullptr)
        return;
    // The constant is the twelfth root of 2, so 12 semitones double the rate: 22050 Hz becomes
    // 44100, and -12 gives 11025. SetFrequency limits the result to the device's range.
    channel->SetFrequency(
        static_cast<float>(channel->mBaseFrequency * std::pow(1.0594630943592953, semitones)));
    channel->Play(volume);
}

// Deleting a channel takes it off gAudio's list and releases its buffer, so pointers from
// GetNextChannel are invalid afterwards. The emptied list is what makes OnDemandSound load again
// at its next play.
void Sound::Unload()
{
    for (int i = 0; i < mChannels.mCount; ++i)
        delete mChannels.Get<SoundChannel>(i);
    mChannels.Clear();
    mNextChannel = 0;
}
