/*
 * Loads 32-bit pictures from files, resamples them and copies them into surface memory. Load turns
 * a name into candidate files, and each loader goes through DecodeFile to a decoder that fills the
 * image; a companion picture may then supply the alpha channel. The image owns mPixels and
 * mExtraData as new[] blocks: Free drops both and resets the sizes, while Adopt replaces only the
 * pixels and leaves the extra data in place. Resize takes its pixels from the resize store or from
 * ResizedPixels, which applies the weights of LineReaches first along the rows and then down the
 * columns.
 */
#include "engine/graphics/Image.h"

#include "engine/DebugLog.h"
#include "engine/base/String.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/GifDecoder.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/JpegLoader.h"
#include "engine/graphics/PngLoader.h"
#include "engine/graphics/ResizeStore.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{

// Each decoder is given the file's name for its messages.
using Decoder = bool (*)(const uint8_t*, size_t, const char*, Image&);

bool DecodeFile(const char* path, Decoder decode, Image& out)
{
    // Freed before the read, so a file that can't be read leaves an empty image and not the
    // previous picture.
    out.Free();
    std::vector<uint8_t> bytes;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (path == nullptr || !plat::ReadWholeFile(path, bytes, Image::kMaxFileBytes, &failure))
    {
        // Only the size refusal is logged here; a null path or any other read failure returns
        // false silently.
        if (failure == plat::ReadFailure::TooLarge)
            gDebugLog.Log("Image file %s is too large to be a picture", path);
        return false;
    }
    if (decode(bytes.data(), bytes.size(), path, out))
        return true;
    gDebugLog.Log("Could not decode image file %s", path);
    return false;
}

// The four picture formats in the order they are tried, after the cache file.
struct Format
{
    const char* extension;
    bool (Image::*load)(const char*);
};
// The order is the priority: with both a png and a gif of one name, the png is loaded.
const Format kFormats[] = {{"png", &Image::LoadPNG}, {"gif", &Image::LoadGIF}, {"jpg", &Image::LoadJPEG}};

void TryFormats(Image& image, const String& base)
{
    for (const Format& format : kFormats)
    {
        // Tested before each format, so an image already filled from the cache file skips them
        // all, and a file that exists but fails to decode lets the next format have its turn.
        if (!image.IsEmpty())
            return;
        String path = FormatString("%s.%s", base.c_str(), format.extension);
        if (FileExists(path))
            (image.*format.load)(path.c_str());
    }
}

// Bits of one channel in a mask and the mask's lowest set bit, as the surface's packing uses them.
uint32_t PackAlpha(uint32_t mask, uint32_t alpha)
{
    // A format without alpha has mask 0, for which __builtin_ctz has no defined result.
    if (mask == 0)
        return 0;
    int shift = __builtin_ctz(mask);
    int bits = __builtin_popcount(mask);
    // Keeps the top bits of alpha. Mask 0xF000 gives shift 12 and 4 bits, so alpha 0xFF becomes 15
    // and then 0xF000; with the one-bit mask 0x8000, alpha 0x80 sets the bit and 0x7F does not.
    return ((alpha >> (8 - std::min(bits, 8))) << shift) & mask;
}

// Where one source pixel of a line adds to the destination line, whose pixel k is cell k + 1 (cells run
// to m + 3): weights in 1/scale steps.
struct Reach
{
    int from;
    int cellA;
    int cellB; // -1: none
    int32_t weightA;
    int32_t weightB;
};

// The n source pixels of a line over m destination pixels: a box over each source pixel when shrinking,
// two neighbours blended when growing; in rising order of cells.
std::vector<Reach> LineReaches(int n, int m, float scale)
{
    std::vector<Reach> reaches;
    // Here r is at most 1, so a source pixel touches one cell or two neighbours. For n = 4, m = 2
    // and scale 256, r is 0.5: pixel 0 gives 128 to cell 1, and pixel 1 spans 1.5 to 2.0 and gives
    // 128 to cell 1 and 0 to cell 2. Cell 1 thus totals 256.
    if (n >= m)
    {
        float r = static_cast<float>(m) / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
        {
            float start = static_cast<float>(i) * r + 1.0f;
            float end = start + r;
            // The last pixel's end lies at about m + 1, past the destination. The limit m + 3 is
            // the last cell the caller allocates, so an index can't leave the buffer.
            int ca = std::min(static_cast<int>(start), m + 3);
            int cb = std::min(static_cast<int>(end), m + 3);
            if (ca == cb)
                reaches.push_back({i, ca, -1, static_cast<int32_t>(r * scale), 0});
            else
                reaches.push_back({i, ca, cb, static_cast<int32_t>((static_cast<float>(cb) - start) * scale),
                                   static_cast<int32_t>((end - static_cast<float>(cb)) * scale)});
        }
        return reaches;
    }
    // Growing means m > n >= 1, so m - 1 is at least 1. First and last destination pixels land on
    // the first and last source pixels: n = 2, m = 3 gives step 0.5, and the middle pixel takes
    // 128 of 256 from each neighbour.
    float step = static_cast<float>(n - 1) / static_cast<float>(m - 1);
    for (int k = 0; k < m; ++k)
    {
        float p = static_cast<float>(k) * step;
        int i = std::min(static_cast<int>(p), n - 1);
        int32_t wa = static_cast<int32_t>((1.0f - (p - static_cast<float>(i))) * scale);
        // Taken as the remainder, so the two weights add up to the scale exactly despite the
        // truncation of wa.
        int32_t wb = static_cast<int32_t>(scale) - wa;
        reaches.push_back({i, k + 1, -1, wa, 0});
        // At the last source pixel there is no right neighbour, so the pixel itself is read a
        // second time. This also covers a source one pixel wide.
        reaches.push_back({i + 1 < n ? i + 1 : i, k + 1, -1, wb, 0});
    }
    return reaches;
}

} // namespace

Image::Image() = default;

Image::Image(const Image& other)
{
    // An empty source has sizes of -1 and is skipped; the member defaults already describe an
    // empty image.
    if (other.mWidth > 0 && other.mHeight > 0)
        CopyRegion(other, 0, 0, other.mWidth, other.mHeight);
}

Image& Image::operator=(const Image& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

Image::Image(const char* name, const char* alphaName)
{
    // The member initialisers have run by now, so the Free at the start of Load deletes null
    // pointers only.
    Load(name, alphaName);
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    delete[] mPixels;
    mPixels = nullptr;
    delete[] mExtraData;
    mExtraData = nullptr;
    mExtraSize = 0;
    mWidth = -1;
    mHeight = -1;
}

bool Image::IsAllowedSize(int64_t w, int64_t h)
{
    // The side limits are tested first, which keeps the product small enough for 64 bits. Both
    // limits matter: 4096 x 4096 is exactly 64 MB and passes, while 8192 x 8192 would need 256 MB
    // and fails.
    return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h * 4 <= kMaxPixelBytes;
}

void Image::Adopt(uint32_t* pixels, int w, int h)
{
    // The block passed in must not be the current mPixels, which is deleted here. Extra data is
    // left alone, so resizing in place keeps it.
    delete[] mPixels;
    mPixels = pixels;
    mWidth = w;
    mHeight = h;
}

void Image::Create(int w, int h)
{
    // The old picture goes even when the new size is then refused.
    Free();
    if (!IsAllowedSize(w, h))
    {
        gDebugLog.Log("Image::Create: size %dx%d refused", w, h);
        return;
    }
    Adopt(new uint32_t[static_cast<size_t>(w) * h](), w, h);
}

void Image::CopyRegion(const Image& source, int x, int y, int w, int h)
{
    // Built aside first, so that a copy of this image from itself reads live pixels.
    uint32_t* pixels = nullptr;
    if (!source.IsEmpty() && IsAllowedSize(w, h))
    {
        // Only what lies outside the source is cleared; the rest is copied over at once.
        pixels = new uint32_t[static_cast<size_t>(w) * h];
        for (int row = 0; row < h; ++row)
        {
            uint32_t* out = pixels + static_cast<size_t>(row) * w;
            // Worked in 64 bits, because y + row and x + w could overflow an int for far-off
            // rectangles.
            int64_t sy = static_cast<int64_t>(y) + row;
            int64_t first = std::max<int64_t>(x, 0);
            int64_t last = std::min<int64_t>(static_cast<int64_t>(x) + w, source.mWidth);
            if (sy < 0 || sy >= source.mHeight || first >= last)
            {
                std::fill(out, out + w, 0u);
                continue;
            }
            // The row is a clear left part, a copied middle and a clear right part. With x = -2, w
            // = 5 and a source 10 wide, first is 0 and last is 3: two pixels are cleared, three
            // copied and none left over.
            std::fill(out, out + (first - x), 0u);
            std::memcpy(out + (first - x), source.mPixels + static_cast<size_t>(sy) * source.mWidth + first,
                        static_cast<size_t>(last - first) * 4);
            std::fill(out + (last - x), out + w, 0u);
        }
    }
    uint8_t* extra = nullptr;
    int extraSize = 0;
    // Copied whatever became of the pixels: with an empty source or a refused size this image ends
    // up without pixels but still takes the source's extra data.
    if (source.mExtraData != nullptr && source.mExtraSize > 0)
    {
        extraSize = source.mExtraSize;
        extra = new uint8_t[static_cast<size_t>(extraSize)];
        std::memcpy(extra, source.mExtraData, static_cast<size_t>(extraSize));
    }
    // Must come after both copies are made, since the source may be this image.
    Free();
    if (pixels != nullptr)
        Adopt(pixels, w, h);
    mExtraData = extra;
    mExtraSize = extraSize;
}

void Image::Copy(const Image& source)
{
    CopyRegion(source, 0, 0, source.mWidth, source.mHeight);
}

void Image::SetExtraData(const void* data, int size)
{
    uint8_t* copy = nullptr;
    // Null data or a size below 1 simply removes the block. The copy is made before the old block
    // is deleted, so data may point into the current one.
    if (data != nullptr && size > 0)
    {
        copy = new uint8_t[static_cast<size_t>(size)];
        std::memcpy(copy, data, static_cast<size_t>(size));
    }
    delete[] mExtraData;
    mExtraData = copy;
    mExtraSize = copy != nullptr ? size : 0;
}

uint32_t* Image::GetPixelPtr(int x, int y) const
{
    if (mPixels == nullptr || x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    // Points into the image's own block, so it is valid only until Free, Adopt or anything that
    // calls them replaces the pixels.
    return mPixels + static_cast<size_t>(y) * mWidth + x;
}

uint32_t Image::GetPixel(int x, int y) const
{
    const uint32_t* p = GetPixelPtr(x, y);
    return p != nullptr ? *p : 0;
}

void Image::Load(const char* name, const char* alphaName)
{
    Free();
    String base = name != nullptr ? name : "";
    bool explicitAlpha = alphaName != nullptr && alphaName[0] != '\0';

    String cached = FormatString("%s.cached", base.c_str());
    if (FileExists(cached))
    {
        LoadCached(cached.c_str());
        // The mere presence of a cache file sets alphaName aside, even if decoding it fails. The
        // name's own "_alpha" companion is still looked for at the end.
        explicitAlpha = false;
    }
    TryFormats(*this, base);

    // Looks for "_alpha" anywhere in the name, folders included. Such names return quietly when
    // missing and seek no companion by default, which also ends the recursion through
    // ApplyAlphaImage.
    bool isAlphaName = base.Contains("_alpha");
    if (IsEmpty() && isAlphaName)
        return;
    if (IsEmpty())
    {
        TryFormats(*this, FormatString("%s_alpha", base.c_str()));
        // Only the companion exists: its size is kept and its colours become white. The alpha step
        // below loads it again for the alpha, so a companion pixel with red 0x80 ends as
        // 0x80FFFFFF, unless an explicit alpha picture is used.
        if (!IsEmpty())
            std::fill(mPixels, mPixels + static_cast<size_t>(mWidth) * mHeight, 0xFFFFFFFFu);
    }
    if (IsEmpty())
    {
        String text = FormatString("Could not load image: %s", base.c_str());
        gDebugLog.Log("%s", text.c_str());
        plat::ShowMessageBox(plat::WindowHandle::None, text.c_str(), "Image Load Error",
                             plat::BoxButtons::Ok);
        return;
    }

    if (explicitAlpha)
        ApplyAlphaImage(alphaName);
    else if (!isAlphaName)
        ApplyAlphaImage(FormatString("%s_alpha", base.c_str()).c_str());
}

bool Image::HasFile(const char* name)
{
    const String base = name != nullptr ? name : "";
    if (FileExists(FormatString("%s.cached", base.c_str())))
        return true;
    // Only existence is checked, so true does not promise that the file decodes. Names must stay
    // in step with those Load tries.
    for (const char* suffix : {"", "_alpha"})
        for (const Format& format : kFormats)
            if (FileExists(FormatString("%s%s.%s", base.c_str(), suffix, format.extension)))
                return true;
    return false;
}

void Image::ApplyAlphaImage(const char* alphaName)
{
    if (IsEmpty() || alphaName == nullptr)
        return;
    Image alpha;
    alpha.Load(alphaName, nullptr);
    // A picture that failed to load has sizes of -1, so this test catches it together with a real
    // mismatch; in both cases the alpha stays as it was.
    if (alpha.mWidth != mWidth || alpha.mHeight != mHeight)
        return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    // Red of the companion replaces alpha: pixel 0xFF112233 with companion 0xFF804020 gives
    // 0x80112233.
    for (size_t i = 0; i < count; ++i)
        mPixels[i] = (mPixels[i] & 0x00FFFFFFu) | ((alpha.mPixels[i] >> 16) & 0xFFu) << 24;
}

bool Image::LoadPNG(const char* path)
{
    return DecodeFile(path, PngLoader::DecodeNamed, *this);
}

bool Image::LoadJPEG(const char* path)
{
    return DecodeFile(path, JpegLoader::DecodeNamed, *this);
}

bool Image::LoadGIF(const char* path)
{
    // This decoder takes no file name, so a lambda without captures drops that argument and still
    // converts to the Decoder pointer.
    return DecodeFile(
        path,
        [](const uint8_t* data, size_t size, const char*, Image& out)
        { return GifDecoder::Decode(data, size, out); },
        *this);
}

bool Image::LoadCached(const char* path)
{
    return DecodeFile(
        path,
        [](const uint8_t* data, size_t size, const char*, Image& out)
        { return ImageCache::Decode(data, size, out); },
        *this);
}

bool Image::SaveCached(const char* path) const
{
    std::vector<uint8_t> bytes;
    ImageCache::Encode(*this, bytes);
    return path != nullptr && plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

void Image::Resize(int w, int h, Image* destination)
{
    // Nothing to resample: a separate destination is left untouched, as it is when the size is
    // refused below.
    if (mPixels == nullptr || mWidth <= 0 || mHeight <= 0)
        return;
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!IsAllowedSize(w, h))
    {
        gDebugLog.Log("Image::Resize: size %dx%d refused", w, h);
        return;
    }
    resize_store::Key key;
    const bool stored = resize_store::KeyOf(mPixels, mWidth, mHeight, w, h, key);
    // A block found in the store is adopted like a fresh one, so Find has to hand over a new[]
    // block that the image may delete. Keep, in turn, must not take over the block it is given,
    // because the image adopts it afterwards.
    uint32_t* pixels = stored ? resize_store::Find(key, w, h) : nullptr;
    if (pixels == nullptr)
    {
        pixels = ResizedPixels(w, h);
        if (stored)
            resize_store::Keep(key, w, h, pixels);
    }

    if (destination == nullptr || destination == this)
    {
        Adopt(pixels, w, h);
        return;
    }
    // Free also drops the destination's old extra data, so it can't outlive the picture it
    // belonged to when this image has none.
    destination->Free();
    destination->Adopt(pixels, w, h);
    if (mExtraData != nullptr && mExtraSize > 0)
        destination->SetExtraData(mExtraData, mExtraSize);
}

uint32_t* Image::ResizedPixels(int w, int h) const
{
    const int srcW = mWidth;
    const int srcH = mHeight;
    // Cells 0 to w + 3: destination pixel x is cell x + 1, and the others catch what LineReaches
    // places outside the picture.
    const size_t columns = static_cast<size_t>(w) + 4;
    const size_t rowCells = columns * 4;

    // Four sums (blue, green, red, alpha) per cell. Rows are resampled one at a time and finished as soon
    // as no later source row reaches them, so the working memory is a few rows, not the picture.
    // The channels written out, cells and rows marked unaliased: the compiler then keeps each cell's four
    // sums in one vector register.
    auto addPixel = [](int32_t* __restrict cell, const int32_t(&channels)[4], int32_t weight)
    {
        cell[0] += weight * channels[0];
        cell[1] += weight * channels[1];
        cell[2] += weight * channels[2];
        cell[3] += weight * channels[3];
    };
    // Scale 257 here and 256 for the rows make a full weight of 65792, slightly above the 65536
    // that finishRow divides by, which offsets some of the truncation in the weights. At equal
    // sizes 255 gives 255 * 65792 >> 16 = 255, so pixels come through unchanged. Such sums stay
    // far inside int32_t.
    const std::vector<Reach> columnReaches = LineReaches(srcW, w, 257.0f);
    auto resampleRow = [&](int y, int32_t* __restrict out)
    {
        std::fill(out, out + rowCells, 0);
        const uint32_t* __restrict row = mPixels + static_cast<size_t>(y) * srcW;
        for (const Reach& reach : columnReaches)
        {
            const uint32_t pixel = row[reach.from];
            const int32_t channels[4] = {
                static_cast<int32_t>(pixel & 0xFF), static_cast<int32_t>((pixel >> 8) & 0xFF),
                static_cast<int32_t>((pixel >> 16) & 0xFF), static_cast<int32_t>(pixel >> 24)};
            addPixel(out + reach.cellA * 4, channels, reach.weightA);
            if (reach.cellB >= 0)
                addPixel(out + reach.cellB * 4, channels, reach.weightB);
        }
    };
    // Every pixel is written below.
    uint32_t* pixels = new uint32_t[static_cast<size_t>(w) * h];
    // Row r of the sums (1 to h) is destination row r - 1.
    auto finishRow = [&](int r, const int32_t* cells)
    {
        // Row 0 and the rows past h are spare and have no destination, so they are dropped here.
        if (r < 1 || r > h)
            return;
        uint32_t* __restrict outRow = pixels + static_cast<size_t>(r - 1) * w;
        const int32_t* __restrict cell = cells + 4;
        auto channel = [](int32_t sum) { return static_cast<uint32_t>(std::clamp(sum >> 16, 0, 255)); };
        for (int x = 0; x < w; ++x, cell += 4)
            outRow[x] =
                channel(cell[0]) | channel(cell[1]) << 8 | channel(cell[2]) << 16 | channel(cell[3]) << 24;
    };
    auto addRow = [&](int32_t* __restrict dst, const int32_t* __restrict src, int32_t weight)
    {
        // A cell at a time, so its four channels go as one vector.
        for (size_t i = 0; i < rowCells; i += 4)
        {
            dst[i] += weight * src[i];
            dst[i + 1] += weight * src[i + 1];
            dst[i + 2] += weight * src[i + 2];
            dst[i + 3] += weight * src[i + 3];
        }
    };

    std::vector<int32_t> buffers(rowCells * 4, 0);
    // The resampled source rows last used (growing reads each twice, a row apart).
    int32_t* cached[2] = {buffers.data(), buffers.data() + rowCells};
    int cachedRow[2] = {-1, -1};
    int slot = 0;
    auto sourceRow = [&](int y) -> const int32_t*
    {
        // Two slots are enough: growing asks for rows i and i + 1, repeats that pair, then moves
        // on to i + 1 and i + 2. The slot overwritten on a miss is the one filled longer ago, here
        // row i.
        for (int k = 0; k < 2; ++k)
            if (cachedRow[k] == y)
                return cached[k];
        resampleRow(y, cached[slot]);
        cachedRow[slot] = y;
        const int32_t* row = cached[slot];
        slot ^= 1;
        return row;
    };
    // Sum rows are reached in rising order, at most two neighbours at a time: a window of two.
    int32_t* window[2] = {buffers.data() + 2 * rowCells, buffers.data() + 3 * rowCells};
    // Invariant: window[0] holds the sums of row base and window[1] those of row base + 1.
    int base = 0;
    auto advanceTo = [&](int row)
    {
        while (base + 1 < row)
        {
            finishRow(base, window[0]);
            std::swap(window[0], window[1]);
            // After the swap this buffer still holds the sums of the row just finished, so it must
            // be cleared before the next row adds to it.
            std::fill(window[1], window[1] + rowCells, 0);
            ++base;
        }
    };
    for (const Reach& reach : LineReaches(srcH, h, 256.0f))
    {
        const int32_t* source = sourceRow(reach.from);
        // Moves to the higher cell first, so that both cells fall in the window. Shrinking 4 rows
        // to 2 gives cells 1, 1 and 2, 2, then 2 and 3: row 1 is finished only when cell 3 is
        // asked for, after its last contribution.
        advanceTo(reach.cellB >= 0 ? reach.cellB : reach.cellA);
        addRow(window[reach.cellA - base], source, reach.weightA);
        if (reach.cellB >= 0)
            addRow(window[reach.cellB - base], source, reach.weightB);
    }
    // Pushes out every row up to h. The two calls after it then see only rows beyond h, which
    // finishRow ignores.
    advanceTo(h + 2);
    finishRow(base, window[0]);
    finishRow(base + 1, window[1]);
    return pixels;
}

void Image::ResizeBy(float factor, Image* destination)
{
    // Kept inside the integer range; sizes beyond the picture limits are refused by Resize.
    auto size = [](float v) { return v == v ? static_cast<int>(std::clamp(v, -1.0f, 1.0e9f)) : 0; };
    // The 0.5 rounds to nearest: width 5 by factor 0.5 gives 3. A NaN becomes 0 and negative
    // results stay at -1 or above, and Resize turns both into 1.
    Resize(size(factor * static_cast<float>(mWidth) + 0.5f),
           size(factor * static_cast<float>(mHeight) + 0.5f), destination);
}

void Image::CopyToSurfaceMemory(void* memory, const plat::SurfaceDesc& desc) const
{
    if (IsEmpty() || memory == nullptr || desc.pitch <= 0)
        return;
    // Surfaces of other depths are left unwritten.
    int bytes = desc.bitCount == 32 ? 4 : desc.bitCount == 16 ? 2 : 0;
    if (bytes == 0)
        return;
    int w = std::min(mWidth, desc.width);
    int h = std::min(mHeight, desc.height);
    // Keeps each row inside its pitch: 30 pixels of 4 bytes need 120 bytes, so a pitch of 100 cuts
    // the row to 25.
    if (static_cast<int64_t>(w) * bytes > desc.pitch)
        w = desc.pitch / bytes;
    // The display's own 32-bit layouts keep the picture's bytes where they are: a masked row copy.
    if (bytes == 4 && desc.redMask == 0x00FF0000u && desc.greenMask == 0x0000FF00u &&
        desc.blueMask == 0x000000FFu && (desc.alphaMask == 0xFF000000u || desc.alphaMask == 0))
    {
        // With no alpha mask the top byte is written as 0; with 0xFF000000 all 32 bits are kept.
        const uint32_t keep = 0x00FFFFFFu | desc.alphaMask;
        for (int y = 0; y < h; ++y)
        {
            uint8_t* out = static_cast<uint8_t*>(memory) + static_cast<size_t>(y) * desc.pitch;
            const uint32_t* in = mPixels + static_cast<size_t>(y) * mWidth;
            for (int x = 0; x < w; ++x)
            {
                const uint32_t value = in[x] & keep;
                std::memcpy(out + static_cast<size_t>(x) * 4, &value, 4);
            }
        }
        return;
    }
    for (int y = 0; y < h; ++y)
    {
        uint8_t* out = static_cast<uint8_t*>(memory) + static_cast<size_t>(y) * desc.pitch;
        const uint32_t* in = mPixels + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < w; ++x)
        {
            uint32_t argb = in[x];
            uint32_t value = plat::PackRgb(desc, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF) |
                             PackAlpha(desc.alphaMask, argb >> 24);
            if (bytes == 4)
                std::memcpy(out + static_cast<size_t>(x) * 4, &value, 4);
            else
            {
                // The masks of a 16-bit format lie in the low half of the value, so the cast loses
                // nothing.
                uint16_t v16 = static_cast<uint16_t>(value);
                std::memcpy(out + static_cast<size_t>(x) * 2, &v16, 2);
            }
        }
    }
}
