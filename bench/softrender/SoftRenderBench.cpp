// A representative safe-mode frame at 640 x 480, drawn by SoftwareDevice through the paths the game uses
// (texture blit for the backdrop, sprite rows, textured and coloured triangles) and the same quads drawn by
// SDL's software renderer with SDL_RenderGeometry into a surface of the same size and format. SDL draws
// each quad with both triangle orders: the rectangle order, which lets it copy and fill the upright quads
// (its best path, the one to compare against), and strip order, which sends every quad through its
// triangle path. After the run the times per frame (medians when repeated) and the ratios are printed for
// each pixel format.
#include "bench/BenchMedians.h"
#include "bench/BenchPictures.h"
#include "bench/BenchSdl.h"
#include "engine/graphics/Texture.h"
#include "engine/softrender/SoftwareDevice.h"
#include "engine/softrender/SoftwareHost.h"
#include "platform/Display.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using bench::MakeBackdrop;
using bench::MakeBlob;
using bench::Picture;
using bench::QuadIndices;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct FormatChoice
{
    const char* name;
    plat::PixelFormat format;
    uint32_t sdlFormat;
};
const FormatChoice kFormats[] = {
    {"32-bit", plat::PixelFormat::Xrgb8888, SDL_PIXELFORMAT_XRGB8888},
    {"RGB565", plat::PixelFormat::Rgb565, SDL_PIXELFORMAT_RGB565},
    {"RGB555", plat::PixelFormat::Rgb555, SDL_PIXELFORMAT_RGB555},
};

class BenchHost : public SoftwareHost
{
public:
    BenchHost()
    {
        projection.m[0][0] = 1.0f / 320.0f;
        projection.m[3][0] = -1.0f;
        projection.m[1][1] = -1.0f / 240.0f;
        projection.m[3][1] = 1.0f;
    }
    bool IsSafeMode() const override { return true; }
    int DisplayWidth() const override { return kWidth; }
    int DisplayHeight() const override { return kHeight; }
    float ScaleX() const override { return 1.0f; }
    float ScaleY() const override { return 1.0f; }
    void GetClipRect(float& x, float& y, float& w, float& h) const override
    {
        x = 0, y = 0, w = kWidth, h = kHeight;
    }
    void GetDrawOffset(float& x, float& y) const override { x = 0, y = 0; }
    const Matrix& WorldTransform() const override { return identity; }
    const Matrix& ViewTransform() const override { return identity; }
    const Matrix& ProjectionTransform() const override { return projection; }
    Color MaterialColor() const override { return color; }
    uint32_t PackColor(int r, int g, int b) const override
    {
        plat::SurfaceDesc d;
        plat::DescribeFormat(format, d);
        return plat::PackRgb(d, r, g, b);
    }
    int32_t CreateSurface(const plat::SurfaceDesc& desc, plat::Surface** out) override
    {
        return plat::CreateSurface(desc, format, out);
    }
    plat::Surface* PresentSurface() const override { return nullptr; }
    std::string ErrorName(int32_t) const override { return "error"; }
    void MoveToSystemMemory(Texture&) override {}

    Matrix identity;
    Matrix projection;
    Color color{1, 1, 1, 1};
    plat::PixelFormat format = plat::PixelFormat::Xrgb8888;
};

enum class Path
{
    Blit,
    Span,
    Triangle,
    Fill,
};

// One quad of the frame: corners in display pixels (top-left, top-right, bottom-left, bottom-right).
struct Quad
{
    Path path;
    int picture; // -1 for a fill
    float x[4], y[4];
    Color color;
};

// With trianglesOnly every picture, the backdrop included, goes through the triangle path.
std::vector<Quad> MakeFrame(bool trianglesOnly)
{
    std::vector<Quad> quads;
    quads.push_back({Path::Blit, 0, {0, kWidth, 0, kWidth}, {0, 0, kHeight, kHeight}, Color(1, 1, 1, 1)});
    // The board: 6 x 6 pieces, most drawn plain (rows), the ones in motion rotated (triangles).
    const Color tints[3] = {Color(1, 0.8f, 0.6f, 1), Color(0.7f, 1, 0.9f, 1), Color(1, 1, 1, 0.9f)};
    for (int i = 0; i < 36; ++i)
    {
        const float cx = 120 + (i % 6) * 72.0f;
        const float cy = 40 + (i / 6) * 72.0f + 32;
        const bool moving = i % 3 == 0;
        const float a = moving ? 0.3f + i * 0.05f : 0.0f;
        Quad q{moving ? Path::Triangle : Path::Span, 1 + i % 2, {}, {}, tints[i % 3]};
        const float dx[4] = {-32, 32, -32, 32};
        const float dy[4] = {-32, -32, 32, 32};
        for (int k = 0; k < 4; ++k)
        {
            q.x[k] = cx + dx[k] * std::cos(a) - dy[k] * std::sin(a);
            q.y[k] = cy + dx[k] * std::sin(a) + dy[k] * std::cos(a);
        }
        quads.push_back(q);
    }
    if (trianglesOnly)
    {
        quads[0].path = Path::Triangle;
        for (Quad& q : quads)
        {
            q.path = q.path == Path::Span ? Path::Triangle : q.path;
        }
    }
    // Sparkles and pops: small alpha quads, turned and scaled.
    for (int i = 0; i < 200; ++i)
    {
        const float cx = 20 + (i * 97) % 600;
        const float cy = 20 + (i * 53) % 440;
        const float s = 6 + i % 10;
        const float a = i * 0.37f;
        Quad q{Path::Triangle, 3, {}, {}, Color(1, 1, 0.5f + (i % 5) * 0.1f, 0.4f + (i % 6) * 0.1f)};
        const float dx[4] = {-s, s, -s, s};
        const float dy[4] = {-s, -s, s, s};
        for (int k = 0; k < 4; ++k)
        {
            q.x[k] = cx + dx[k] * std::cos(a) - dy[k] * std::sin(a);
            q.y[k] = cy + dx[k] * std::sin(a) + dy[k] * std::cos(a);
        }
        quads.push_back(q);
    }
    // Panels and bars.
    const float fills[4][4] = {
        {10, 10, 90, 460}, {540, 10, 90, 200}, {540, 230, 90, 30}, {120, 452, 430, 18}};
    for (const auto& f : fills)
    {
        quads.push_back({Path::Fill,
                         -1,
                         {f[0], f[0] + f[2], f[0], f[0] + f[2]},
                         {f[1], f[1], f[1] + f[3], f[1] + f[3]},
                         Color(0.1f, 0.1f, 0.3f, 0.6f)});
    }
    return quads;
}

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        MakeBackdrop(kWidth, kHeight), MakeBlob(64, 0xFFD040, 0.15f), MakeBlob(64, 0x60C0FF, 0.15f),
        MakeBlob(16, 0xFFFFFF, 1.0f)};
    return pictures;
}

// ---- SoftwareDevice --------------------------------------------------------------------------------------

struct SoftScene
{
    explicit SoftScene(plat::PixelFormat format)
    {
        host.format = format;
        device.SetHost(&host);
        device.CreateSurface();
        const auto& pictures = Pictures();
        textureCount = pictures.size();
        textures = std::make_unique<Texture[]>(textureCount);
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const Picture& p = pictures[i];
            plat::SurfaceDesc want;
            want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
            want.width = p.w;
            want.height = p.h;
            Texture& t = textures[i];
            // The backdrop is a plain picture in the display's format; the rest are ARGB textures.
            plat::Surface* argb = nullptr;
            plat::CreateSurface(want, plat::PixelFormat::Argb8888, &argb);
            for (int y = 0; y < p.h; ++y)
            {
                std::memcpy(argb->Memory() + y * argb->Desc().pitch, &p.argb[y * p.w], p.w * 4);
            }
            if (i == 0)
            {
                plat::CreateSurface(want, format, &t.mSurface);
                t.mSurface->BltConverted(nullptr, argb, nullptr);
                argb->Release();
            }
            else
            {
                t.mSurface = argb;
            }
            t.mDesc = t.mSurface->Desc();
            t.mWidth = p.w;
            t.mHeight = p.h;
            t.mHasAlpha = true;
        }
        // Drawn as triangles, the backdrop sits in a power-of-two texture as the game's textures do.
        const Picture& back = pictures[0];
        plat::SurfaceDesc want;
        want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        want.width = 1024;
        want.height = 512;
        plat::CreateSurface(want, plat::PixelFormat::Argb8888, &backdrop.mSurface);
        for (int y = 0; y < back.h; ++y)
        {
            std::memcpy(backdrop.mSurface->Memory() + y * backdrop.mSurface->Desc().pitch,
                        &back.argb[y * back.w], back.w * 4);
        }
        backdrop.mDesc = backdrop.mSurface->Desc();
        backdrop.mWidth = 1024;
        backdrop.mHeight = 512;
    }
    ~SoftScene()
    {
        device.ReleaseSurface();
        for (size_t i = 0; i < textureCount; ++i)
        {
            textures[i].mSurface->Release();
        }
        backdrop.mSurface->Release();
    }

    void Draw(const std::vector<Quad>& quads)
    {
        device.LockSurface();
        device.UpdateTransform();
        const int bpp = static_cast<int>(device.mSurfaceDesc.bitCount / 8);
        for (const Quad& q : quads)
        {
            host.color = q.color;
            switch (q.path)
            {
            case Path::Blit:
                device.BlitTexture(textures[q.picture], static_cast<int>(q.x[0]), static_cast<int>(q.y[0]));
                break;
            case Path::Span:
            {
                Texture& t = textures[q.picture];
                device.SetTexture(&t);
                const int x0 = static_cast<int>(q.x[0]);
                const int y0 = static_cast<int>(q.y[0]);
                uint8_t* pixels = static_cast<uint8_t*>(device.mPixels);
                for (int r = 0; r < t.mHeight; ++r)
                {
                    device.BlitSpan(pixels + (y0 + r) * device.mSurfaceDesc.pitch + x0 * bpp,
                                    device.mTexels + r * (t.mDesc.pitch / 4), t.mWidth, true);
                }
                break;
            }
            case Path::Triangle:
            {
                const bool back = q.picture == 0;
                device.SetTexture(back ? &backdrop : &textures[q.picture]);
                const float uMax = back ? 640.0f / 1024.0f : 1.0f;
                const float vMax = back ? 480.0f / 512.0f : 1.0f;
                const float u[4] = {0, uMax, 0, uMax};
                const float v[4] = {0, 0, vMax, vMax};
                float strip[4][5];
                for (int k = 0; k < 4; ++k)
                {
                    strip[k][0] = q.x[k], strip[k][1] = q.y[k], strip[k][2] = 0, strip[k][3] = u[k],
                    strip[k][4] = v[k];
                }
                device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatTexVertex);
                break;
            }
            case Path::Fill:
            {
                device.UnsetTexture();
                const uint32_t c = (static_cast<uint32_t>(q.color.a * 255) << 24) |
                                   (static_cast<uint32_t>(q.color.r * 255) << 16) |
                                   (static_cast<uint32_t>(q.color.g * 255) << 8) |
                                   static_cast<uint32_t>(q.color.b * 255);
                struct
                {
                    float x, y, z;
                    uint32_t color;
                    float u, v;
                } strip[4];
                for (int k = 0; k < 4; ++k)
                {
                    strip[k] = {q.x[k], q.y[k], 0, c, 0, 0};
                }
                device.DrawPrimitive(strip, 4, SoftwareDevice::kFormatVertex2D);
                break;
            }
            }
        }
        device.UnsetTexture();
        device.UnlockAll();
    }

    BenchHost host;
    SoftwareDevice device;
    // Textures are not copyable: one array, sized once.
    std::unique_ptr<Texture[]> textures;
    size_t textureCount = 0;
    Texture backdrop;
};

// ---- SDL
// ---------------------------------------------------------------------------------------------------

struct SdlScene
{
    explicit SdlScene(uint32_t format)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, SDL_BITSPERPIXEL(format), format);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer == nullptr)
        {
            return;
        }
        for (const Picture& p : Pictures())
        {
            SDL_Texture* t =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
            SDL_UpdateTexture(t, nullptr, p.argb.data(), p.w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(t);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene()
    {
        for (SDL_Texture* t : textures)
        {
            SDL_DestroyTexture(t);
        }
        if (renderer != nullptr)
        {
            SDL_DestroyRenderer(renderer);
        }
        if (surface != nullptr)
        {
            SDL_FreeSurface(surface);
        }
    }

    void Draw(const std::vector<Quad>& quads, QuadIndices order)
    {
        DrawQuadsWithSdl(renderer, textures, quads, order);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

void BM_SoftwareDevice(benchmark::State& state)
{
    const FormatChoice& f = kFormats[state.range(0)];
    SoftScene scene(f.format);
    const std::vector<Quad> quads = MakeFrame(state.range(1) != 0);
    for (auto _ : state)
    {
        scene.Draw(quads);
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.name);
}

void BM_SdlSoftwareRenderer(benchmark::State& state)
{
    const FormatChoice& f = kFormats[state.range(0)];
    SdlScene scene(f.sdlFormat);
    if (scene.renderer == nullptr)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // SDL sees only the corners; which path it takes follows from the triangle order alone.
    const std::vector<Quad> quads = MakeFrame(false);
    const QuadIndices order = state.range(1) != 0 ? QuadIndices::Strip : QuadIndices::Rectangle;
    for (auto _ : state)
    {
        scene.Draw(quads, order);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(f.name) + " " + bench::QuadIndicesName(order));
}

// Arguments: pixel format (0 32-bit, 1 RGB565, 2 RGB555); ours: 1 to draw everything as triangles; SDL's:
// 0 for the rectangle order, 1 for strip order.
BENCHMARK(BM_SoftwareDevice)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRenderer)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Keeps the time per frame of every run so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        mTimes.Take(runs);
    }
    void PrintRatios() const
    {
        std::printf("\nTime per frame (%s), SoftwareDevice against SDL's software renderer, same frame, same "
                    "run;\nratio = SDL / ours (above 1: ours is faster):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        std::printf("  %-7s %-14s %-14s %-16s %-16s %-13s %s\n", "format", "ours: game", "ours: all tri",
                    "SDL {0,1,3,0,3,2}", "SDL {0,1,2,1,3,2}", "best vs best", "triangles vs triangles");
        for (int i = 0; i < 3; ++i)
        {
            const auto time = [&](const char* name, int second)
            {
                const bench::RunTimes* t =
                    mTimes.Find(std::string(name) + "/" + std::to_string(i) + "/" + std::to_string(second));
                return t != nullptr ? t->real : 0.0;
            };
            const double ours = time("BM_SoftwareDevice", 0);
            const double oursTriangles = time("BM_SoftwareDevice", 1);
            const double sdlRectangle = time("BM_SdlSoftwareRenderer", 0);
            const double sdlStrip = time("BM_SdlSoftwareRenderer", 1);
            if (ours == 0 || oursTriangles == 0 || sdlRectangle == 0 || sdlStrip == 0)
                continue;
            std::printf("  %-7s %8.1f us    %8.1f us    %8.1f us       %8.1f us       %6.2fx        %6.2fx\n",
                        kFormats[i].name, ours, oursTriangles, sdlRectangle, sdlStrip, sdlRectangle / ours,
                        sdlStrip / oursTriangles);
        }
        std::printf("  best vs best: our game paths against SDL's rectangle order (copies and fills where it "
                    "can);\n  triangles vs triangles: every quad as triangles on both sides.\n");
    }

private:
    bench::MedianTimes mTimes;
};
} // namespace

// Both renderers must have drawn the same picture for the times to mean anything: the share of pixels
// whose channels differ by at most 12 between the two 32-bit frames.
void PrintAgreement(QuadIndices order)
{
    SoftScene ours(plat::PixelFormat::Xrgb8888);
    SdlScene sdl(SDL_PIXELFORMAT_XRGB8888);
    if (sdl.renderer == nullptr)
    {
        return;
    }
    const std::vector<Quad> quads = MakeFrame(false);
    ours.Draw(quads);
    sdl.Draw(quads, order);
    long close = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            uint32_t a;
            uint32_t b;
            std::memcpy(&a, ours.device.mSurface->Memory() + y * ours.device.mSurfaceDesc.pitch + x * 4, 4);
            std::memcpy(&b, static_cast<const uint8_t*>(sdl.surface->pixels) + y * sdl.surface->pitch + x * 4,
                        4);
            bool same = true;
            for (int shift = 0; shift < 24; shift += 8)
            {
                same = same && std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                        static_cast<int>((b >> shift) & 0xFF)) <= 12;
            }
            close += same;
        }
    }
    std::printf("Frames agree on %.1f%% of pixels (each channel within 12), SDL with %s\n",
                100.0 * close / (kWidth * kHeight), bench::QuadIndicesName(order));
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PrintAgreement(QuadIndices::Rectangle);
    PrintAgreement(QuadIndices::Strip);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
