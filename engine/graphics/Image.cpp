#include "engine/graphics/Image.h"

#include "engine/DebugLog.h"
#include "engine/IOBuffer.h"
#include "engine/String.h"
#include "engine/graphics/GifDecoder.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/JpegLoader.h"
#include "engine/graphics/PngLoader.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using Decoder = bool (*)(const uint8_t*, size_t, Image&);

bool DecodeFile(const char* path, Decoder decode, Image& out)
{
    out.Free();
    std::vector<uint8_t> bytes;
    if (path == nullptr || !plat::ReadWholeFile(path, bytes))
        return false;
    if (decode(bytes.data(), bytes.size(), out))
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
const Format kFormats[] = {{"png", &Image::LoadPNG}, {"gif", &Image::LoadGIF}, {"jpg", &Image::LoadJPEG}};

void TryFormats(Image& image, const String& base)
{
    for (const Format& format : kFormats)
    {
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
    if (mask == 0)
        return 0;
    int shift = __builtin_ctz(mask);
    int bits = __builtin_popcount(mask);
    return ((alpha >> (8 - std::min(bits, 8))) << shift) & mask;
}

} // namespace

Image::Image() = default;

Image::Image(const Image& other)
{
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
    return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h * 4 <= kMaxPixelBytes;
}

void Image::Adopt(uint32_t* pixels, int w, int h)
{
    delete[] mPixels;
    mPixels = pixels;
    mWidth = w;
    mHeight = h;
}

void Image::Create(int w, int h)
{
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
        pixels = new uint32_t[static_cast<size_t>(w) * h]();
        for (int row = 0; row < h; ++row)
        {
            int64_t sy = static_cast<int64_t>(y) + row;
            if (sy < 0 || sy >= source.mHeight)
                continue;
            int64_t first = std::max<int64_t>(x, 0);
            int64_t last = std::min<int64_t>(static_cast<int64_t>(x) + w, source.mWidth);
            if (first >= last)
                continue;
            std::memcpy(pixels + static_cast<size_t>(row) * w + (first - x),
                        source.mPixels + static_cast<size_t>(sy) * source.mWidth + first,
                        static_cast<size_t>(last - first) * 4);
        }
    }
    uint8_t* extra = nullptr;
    int extraSize = 0;
    if (source.mExtraData != nullptr && source.mExtraSize > 0)
    {
        extraSize = source.mExtraSize;
        extra = new uint8_t[static_cast<size_t>(extraSize)];
        std::memcpy(extra, source.mExtraData, static_cast<size_t>(extraSize));
    }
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
        explicitAlpha = false;
    }
    TryFormats(*this, base);

    bool isAlphaName = base.Contains("_alpha");
    if (IsEmpty() && isAlphaName)
        return;
    if (IsEmpty())
    {
        TryFormats(*this, FormatString("%s_alpha", base.c_str()));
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

void Image::ApplyAlphaImage(const char* alphaName)
{
    if (IsEmpty() || alphaName == nullptr)
        return;
    Image alpha;
    alpha.Load(alphaName, nullptr);
    if (alpha.mWidth != mWidth || alpha.mHeight != mHeight)
        return;
    size_t count = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
        mPixels[i] = (mPixels[i] & 0x00FFFFFFu) | ((alpha.mPixels[i] >> 16) & 0xFFu) << 24;
}

bool Image::LoadPNG(const char* path)
{
    return DecodeFile(path, PngLoader::Decode, *this);
}

bool Image::LoadJPEG(const char* path)
{
    return DecodeFile(path, JpegLoader::Decode, *this);
}

bool Image::LoadGIF(const char* path)
{
    return DecodeFile(path, GifDecoder::Decode, *this);
}

bool Image::LoadCached(const char* path)
{
    return DecodeFile(path, ImageCache::Decode, *this);
}

bool Image::SaveCached(const char* path) const
{
    std::vector<uint8_t> bytes;
    ImageCache::Encode(*this, bytes);
    return path != nullptr && plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

void Image::Resize(int w, int h, Image* destination)
{
    if (mPixels == nullptr || mWidth <= 0 || mHeight <= 0)
        return;
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!IsAllowedSize(w, h))
    {
        gDebugLog.Log("Image::Resize: size %dx%d refused", w, h);
        return;
    }
    const int srcW = mWidth;
    const int srcH = mHeight;
    const size_t columns = static_cast<size_t>(w) + 4;

    // Four sums (blue, green, red, alpha) per cell; destination column k lives in column k + 1.
    std::vector<int32_t> a(columns * srcH * 4, 0);
    auto addPixel = [](int32_t* cell, uint32_t pixel, int32_t weight)
    {
        for (int c = 0; c < 4; ++c)
            cell[c] += weight * static_cast<int32_t>((pixel >> (8 * c)) & 0xFF);
    };
    for (int y = 0; y < srcH; ++y)
    {
        const uint32_t* row = mPixels + static_cast<size_t>(y) * srcW;
        int32_t* out = a.data() + static_cast<size_t>(y) * columns * 4;
        if (srcW >= w)
        {
            float r = static_cast<float>(w) / static_cast<float>(srcW);
            for (int i = 0; i < srcW; ++i)
            {
                float start = static_cast<float>(i) * r + 1.0f;
                float end = start + r;
                int ca = std::min(static_cast<int>(start), w + 3);
                int cb = std::min(static_cast<int>(end), w + 3);
                if (ca == cb)
                    addPixel(out + ca * 4, row[i], static_cast<int32_t>(r * 257.0f));
                else
                {
                    addPixel(out + ca * 4, row[i],
                             static_cast<int32_t>((static_cast<float>(cb) - start) * 257.0f));
                    addPixel(out + cb * 4, row[i],
                             static_cast<int32_t>((end - static_cast<float>(cb)) * 257.0f));
                }
            }
        }
        else
        {
            float step = static_cast<float>(srcW - 1) / static_cast<float>(w - 1);
            for (int k = 0; k < w; ++k)
            {
                float p = static_cast<float>(k) * step;
                int i = std::min(static_cast<int>(p), srcW - 1);
                int32_t wa = static_cast<int32_t>((1.0f - (p - static_cast<float>(i))) * 257.0f);
                int32_t wb = 257 - wa;
                int next = i + 1 < srcW ? i + 1 : i;
                addPixel(out + (k + 1) * 4, row[i], wa);
                addPixel(out + (k + 1) * 4, row[next], wb);
            }
        }
    }

    std::vector<int32_t> b(columns * (static_cast<size_t>(h) + 4) * 4, 0);
    auto addRow = [&](int to, int from, int32_t weight)
    {
        int32_t* dst = b.data() + static_cast<size_t>(to) * columns * 4;
        const int32_t* src = a.data() + static_cast<size_t>(from) * columns * 4;
        for (size_t i = 0; i < columns * 4; ++i)
            dst[i] += weight * src[i];
    };
    if (srcH >= h)
    {
        float r = static_cast<float>(h) / static_cast<float>(srcH);
        for (int j = 0; j < srcH; ++j)
        {
            float start = static_cast<float>(j) * r + 1.0f;
            float end = start + r;
            int ra = std::min(static_cast<int>(start), h + 3);
            int rb = std::min(static_cast<int>(end), h + 3);
            if (ra == rb)
                addRow(ra, j, static_cast<int32_t>(r * 256.0f));
            else
            {
                addRow(ra, j, static_cast<int32_t>((static_cast<float>(rb) - start) * 256.0f));
                addRow(rb, j, static_cast<int32_t>((end - static_cast<float>(rb)) * 256.0f));
            }
        }
    }
    else
    {
        float step = static_cast<float>(srcH - 1) / static_cast<float>(h - 1);
        for (int m = 0; m < h; ++m)
        {
            float p = static_cast<float>(m) * step;
            int i = std::min(static_cast<int>(p), srcH - 1);
            int32_t wa = static_cast<int32_t>((1.0f - (p - static_cast<float>(i))) * 256.0f);
            int32_t wb = 256 - wa;
            addRow(m + 1, i, wa);
            addRow(m + 1, i + 1 < srcH ? i + 1 : i, wb);
        }
    }

    uint32_t* pixels = new uint32_t[static_cast<size_t>(w) * h];
    for (int y = 0; y < h; ++y)
    {
        const int32_t* cells = b.data() + (static_cast<size_t>(y) + 1) * columns * 4;
        for (int x = 0; x < w; ++x)
        {
            const int32_t* cell = cells + (static_cast<size_t>(x) + 1) * 4;
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= static_cast<uint32_t>(std::clamp(cell[c] >> 16, 0, 255)) << (8 * c);
            pixels[static_cast<size_t>(y) * w + x] = pixel;
        }
    }

    if (destination == nullptr)
    {
        Adopt(pixels, w, h);
        return;
    }
    if (destination == this)
    {
        Adopt(pixels, w, h);
        return;
    }
    destination->Free();
    destination->Adopt(pixels, w, h);
    if (mExtraData != nullptr && mExtraSize > 0)
        destination->SetExtraData(mExtraData, mExtraSize);
}

void Image::ResizeBy(float factor, Image* destination)
{
    // Kept inside the integer range; sizes beyond the picture limits are refused by Resize.
    auto size = [](float v) { return v == v ? static_cast<int>(std::clamp(v, -1.0f, 1.0e9f)) : 0; };
    Resize(size(factor * static_cast<float>(mWidth) + 0.5f),
           size(factor * static_cast<float>(mHeight) + 0.5f), destination);
}

void Image::CopyToSurfaceMemory(void* memory, const plat::SurfaceDesc& desc) const
{
    if (IsEmpty() || memory == nullptr || desc.pitch <= 0)
        return;
    int bytes = desc.bitCount == 32 ? 4 : desc.bitCount == 16 ? 2 : 0;
    if (bytes == 0)
        return;
    int w = std::min(mWidth, desc.width);
    int h = std::min(mHeight, desc.height);
    if (static_cast<int64_t>(w) * bytes > desc.pitch)
        w = desc.pitch / bytes;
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
                uint16_t v16 = static_cast<uint16_t>(value);
                std::memcpy(out + static_cast<size_t>(x) * 2, &v16, 2);
            }
        }
    }
}
