// A representative safe-mode frame at 640 x 480, drawn by SoftwareDevice through the paths the game uses
// (texture blit for the backdrop, sprite rows, textured and coloured triangles) and the same quads drawn by
// SDL's software renderer with SDL_RenderGeometry into a surface of the same size and format. SDL draws
// each quad with both triangle orders: the rectangle order, which lets it copy and fill the upright quads
// (its best path, the one to compare against), and strip order, which sends every quad through its
// triangle path. After the run the times per frame (medians when repeated) and the ratios are printed for
// each pixel format, with the translucent fills alone and the frame against a copy of as many bytes.
#include "bench/BenchMedians.h"
#include "bench/BenchPictures.h"
#include "bench/BenchSdl.h"
#include "bench/softrender/RepresentativeFrame.h"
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
using bench::Picture;
using bench::QuadIndices;
using namespace bench::frame;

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

void TimeOurs(benchmark::State& state, const std::vector<Quad>& quads)
{
    const FormatChoice& f = kFormats[state.range(0)];
    SoftScene scene(f.format);
    for (auto _ : state)
    {
        scene.Draw(quads);
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.name);
}

void TimeSdl(benchmark::State& state, const std::vector<Quad>& quads, QuadIndices order)
{
    const FormatChoice& f = kFormats[state.range(0)];
    SdlScene scene(f.sdlFormat);
    if (scene.renderer == nullptr)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state)
    {
        scene.Draw(quads, order);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(f.name) + " " + bench::QuadIndicesName(order));
}

// The frame's translucent fills alone.
std::vector<Quad> FillsOf(const std::vector<Quad>& quads)
{
    std::vector<Quad> fills;
    for (const Quad& q : quads)
    {
        if (q.path == Path::Fill)
        {
            fills.push_back(q);
        }
    }
    return fills;
}

void BM_SoftwareDevice(benchmark::State& state)
{
    TimeOurs(state, MakeFrame(state.range(1) != 0));
}

// SDL sees only the corners; which path it takes follows from the triangle order alone.
void BM_SdlSoftwareRenderer(benchmark::State& state)
{
    TimeSdl(state, MakeFrame(false), state.range(1) != 0 ? QuadIndices::Strip : QuadIndices::Rectangle);
}

void BM_SoftwareDeviceFills(benchmark::State& state)
{
    TimeOurs(state, FillsOf(MakeFrame(false)));
}

void BM_SdlSoftwareRendererFills(benchmark::State& state)
{
    TimeSdl(state, FillsOf(MakeFrame(false)), QuadIndices::Rectangle);
}

// The bytes the game-path frame must read and write at the least: the backdrop copied, each sprite and
// sparkle texel read with its destination pixel read and written, each fill pixel read and written.
double FrameBytes(int bytesPerPixel)
{
    double bytes = 0;
    for (const Quad& q : MakeFrame(false))
    {
        // Corners top-left, top-right, bottom-left, bottom-right: the outline runs 0, 1, 3, 2.
        const int outline[4] = {0, 1, 3, 2};
        double area = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int a = outline[k];
            const int b = outline[(k + 1) % 4];
            area += q.x[a] * q.y[b] - q.x[b] * q.y[a];
        }
        area = std::fabs(area) / 2;
        const double perPixel = q.path == Path::Blit   ? 2.0 * bytesPerPixel
                                : q.path == Path::Fill ? 2.0 * bytesPerPixel
                                                       : 4.0 + 2.0 * bytesPerPixel;
        bytes += area * perPixel;
    }
    return bytes;
}

// The memory bound: a copy that reads and writes as many bytes as the frame, between two buffers.
void BM_FrameSizedCopy(benchmark::State& state)
{
    const FormatChoice& f = kFormats[state.range(0)];
    const size_t half = static_cast<size_t>(FrameBytes(f.format == plat::PixelFormat::Xrgb8888 ? 4 : 2) / 2);
    std::vector<uint8_t> from(half, 1);
    std::vector<uint8_t> to(half);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), half);
        benchmark::ClobberMemory();
    }
    state.SetLabel(f.name);
}

// Arguments: pixel format (0 32-bit, 1 RGB565, 2 RGB555); ours: 1 to draw everything as triangles; SDL's:
// 0 for the rectangle order, 1 for strip order.
BENCHMARK(BM_SoftwareDevice)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRenderer)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareDeviceFills)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRendererFills)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSizedCopy)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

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

        std::printf("\nAgainst SDL on its best path (rectangle order) and against the memory bound (a copy "
                    "reading and\nwriting as many bytes as the game-path frame), in CPU time, which a busy "
                    "machine's waits do "
                    "not stretch:\n");
        std::printf("  %-7s %-11s %-11s %-7s %-12s %-7s %-11s %-11s %-7s %-8s %-11s %s\n", "format", "ours",
                    "SDL best", "ratio", "ours all tri", "ratio", "fills ours", "fills SDL", "ratio", "MB",
                    "bound", "ours / bound");
        for (int i = 0; i < 3; ++i)
        {
            const auto time = [&](const std::string& name)
            {
                const bench::RunTimes* t = mTimes.Find(name);
                return t != nullptr ? t->cpu : 0.0;
            };
            const std::string n = std::to_string(i);
            const double ours = time("BM_SoftwareDevice/" + n + "/0");
            const double oursTriangles = time("BM_SoftwareDevice/" + n + "/1");
            const double sdl = time("BM_SdlSoftwareRenderer/" + n + "/0");
            const double fills = time("BM_SoftwareDeviceFills/" + n);
            const double sdlFills = time("BM_SdlSoftwareRendererFills/" + n);
            const double bound = time("BM_FrameSizedCopy/" + n);
            if (ours == 0 || oursTriangles == 0 || sdl == 0 || fills == 0 || sdlFills == 0 || bound == 0)
                continue;
            std::printf(
                "  %-7s %7.1f us  %7.1f us  %5.2fx  %8.1f us  %5.2fx  %7.1f us  %7.1f us  %5.2fx  %6.2f  "
                "%7.1f us  %5.2fx\n",
                kFormats[i].name, ours, sdl, sdl / ours, oursTriangles, sdl / oursTriangles, fills, sdlFills,
                sdlFills / fills, FrameBytes(i == 0 ? 4 : 2) / 1e6, bound, ours / bound);
        }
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
