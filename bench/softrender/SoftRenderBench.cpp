// A representative safe-mode frame at 640 x 480, drawn by SoftwareDevice through the paths the game uses
// (texture blit for the backdrop, sprite rows, textured and coloured triangles) and the same quads drawn by
// SDL's software renderer into a surface of the same size and format. SDL is given its best path: the
// backdrop as an opaque texture in the surface's format, and each kind of quad (backdrop, upright pieces,
// turned pieces, sparkles, fills) drawn the fastest of the ways SDL offers for it (SDL_RenderGeometry in
// rectangle or strip order, SDL_RenderCopyF / SDL_RenderCopyExF, SDL_RenderFillRectF), chosen by timing
// each way before the run. The old comparison (every quad through SDL_RenderGeometry, the backdrop a
// blended ARGB texture) is timed beside it. After the run the times per frame (medians when repeated) and
// the ratios are printed for each pixel format, with the translucent fills alone and the frame against a
// copy of as many bytes.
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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// ---- SDL ------------------------------------------------------------------------------------------------

// The kinds of quad in the frame, each of which SDL may draw its own way.
enum class QuadKind
{
    Backdrop,
    UprightPiece,
    TurnedPiece,
    Sparkle,
    Fill,
};
constexpr int kKindCount = 5;
const char* const kKindNames[kKindCount] = {"backdrop", "upright pieces", "turned pieces", "sparkles",
                                            "fills"};

QuadKind KindOf(const Quad& q)
{
    switch (q.path)
    {
    case Path::Blit:
        return QuadKind::Backdrop;
    case Path::Span:
        return QuadKind::UprightPiece;
    case Path::Fill:
        return QuadKind::Fill;
    case Path::Triangle:
        break;
    }
    return q.picture == 3 ? QuadKind::Sparkle : QuadKind::TurnedPiece;
}

// The ways SDL_Renderer offers to draw a quad.
enum class SdlWay
{
    GeometryRectangle, // SDL_RenderGeometry, {0,1,3, 0,3,2}: copies and fills where the quad is upright
    GeometryStrip,     // SDL_RenderGeometry, {0,1,2, 1,3,2}: always triangles
    Copy,              // SDL_RenderCopyF upright, SDL_RenderCopyExF turned; SDL_RenderFillRectF for a fill
};
constexpr int kWayCount = 3;
const char* const kWayNames[kWayCount] = {"geometry {0,1,3,0,3,2}", "geometry {0,1,2,1,3,2}",
                                          "copy / copy-ex / fill-rect"};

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
        // The best path's backdrop: opaque, in the surface's own format, as ours is.
        const Picture& back = Pictures()[0];
        SDL_Surface* argb =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(back.argb.data()), back.w, back.h, 32,
                                               back.w * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* converted = argb != nullptr ? SDL_ConvertSurfaceFormat(argb, format, 0) : nullptr;
        if (converted != nullptr)
        {
            opaqueBackdrop = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, back.w, back.h);
            SDL_UpdateTexture(opaqueBackdrop, nullptr, converted->pixels, converted->pitch);
            SDL_SetTextureBlendMode(opaqueBackdrop, SDL_BLENDMODE_NONE);
            SDL_FreeSurface(converted);
        }
        SDL_FreeSurface(argb);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene()
    {
        for (SDL_Texture* t : textures)
        {
            SDL_DestroyTexture(t);
        }
        if (opaqueBackdrop != nullptr)
        {
            SDL_DestroyTexture(opaqueBackdrop);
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

    // The old comparison: every quad through SDL_RenderGeometry, the backdrop a blended ARGB texture.
    void Draw(const std::vector<Quad>& quads, QuadIndices order)
    {
        DrawQuadsWithSdl(renderer, textures, quads, order);
    }

    // Each quad the way of its kind.
    void DrawBest(const std::vector<Quad>& quads, const std::array<SdlWay, kKindCount>& ways)
    {
        for (const Quad& q : quads)
        {
            DrawQuad(q, ways[static_cast<int>(KindOf(q))]);
        }
        SDL_RenderFlush(renderer);
    }

    void DrawQuad(const Quad& q, SdlWay way)
    {
        SDL_Texture* texture = q.picture < 0    ? nullptr
                               : q.picture == 0 ? opaqueBackdrop
                                                : textures[q.picture];
        const SDL_Color c{static_cast<Uint8>(q.color.r * 255), static_cast<Uint8>(q.color.g * 255),
                          static_cast<Uint8>(q.color.b * 255), static_cast<Uint8>(q.color.a * 255)};
        if (way != SdlWay::Copy)
        {
            static const int kRectangle[6] = {0, 1, 3, 0, 3, 2};
            static const int kStrip[6] = {0, 1, 2, 1, 3, 2};
            const float u[4] = {0, 1, 0, 1};
            const float v[4] = {0, 0, 1, 1};
            SDL_Vertex vertices[4];
            for (int k = 0; k < 4; ++k)
            {
                vertices[k] = {{q.x[k], q.y[k]}, c, {u[k], v[k]}};
            }
            SDL_RenderGeometry(renderer, texture, vertices, 4,
                               way == SdlWay::GeometryRectangle ? kRectangle : kStrip, 6);
            return;
        }
        // The quad's centre, size and turn from its corners (top-left, top-right, bottom-left, bottom-right).
        const float cx = (q.x[0] + q.x[1] + q.x[2] + q.x[3]) / 4;
        const float cy = (q.y[0] + q.y[1] + q.y[2] + q.y[3]) / 4;
        const float w = std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]);
        const float h = std::hypot(q.x[2] - q.x[0], q.y[2] - q.y[0]);
        const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        if (texture == nullptr)
        {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer, &dst);
            return;
        }
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const double degrees = std::atan2(q.y[1] - q.y[0], q.x[1] - q.x[0]) * 180.0 / 3.14159265358979323846;
        if (degrees == 0.0)
        {
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
        else
        {
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, degrees, nullptr, SDL_FLIP_NONE);
        }
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
    SDL_Texture* opaqueBackdrop = nullptr;
};

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// SDL's time for the frame's quads of each kind drawn each way, in microseconds of CPU (the median of a few
// runs), and the fastest way of each kind: SDL's best path.
struct SdlChoice
{
    double micros[kKindCount][kWayCount] = {};
    std::array<SdlWay, kKindCount> best{};
};

SdlChoice ChooseSdlWays(uint32_t format)
{
    SdlChoice choice;
    SdlScene scene(format);
    if (scene.renderer == nullptr || scene.opaqueBackdrop == nullptr)
    {
        return choice;
    }
    const std::vector<Quad> frame = MakeFrame(false);
    for (int k = 0; k < kKindCount; ++k)
    {
        std::vector<Quad> quads;
        for (const Quad& q : frame)
        {
            if (static_cast<int>(KindOf(q)) == k)
            {
                quads.push_back(q);
            }
        }
        double bestTime = 0;
        for (int w = 0; w < kWayCount; ++w)
        {
            const SdlWay way = static_cast<SdlWay>(w);
            std::array<SdlWay, kKindCount> ways{};
            ways.fill(way);
            std::vector<double> times;
            for (int rep = 0; rep < 15; ++rep)
            {
                const double start = ThreadSeconds();
                scene.DrawBest(quads, ways);
                times.push_back(ThreadSeconds() - start);
            }
            std::sort(times.begin(), times.end());
            const double t = times[times.size() / 2] * 1e6;
            choice.micros[k][w] = t;
            if (bestTime == 0 || t < bestTime)
            {
                bestTime = t;
                choice.best[k] = way;
            }
        }
    }
    return choice;
}

// Chosen when SDL's best path is first timed, so a run without it does not wait for the choice.
std::array<SdlChoice, 3>& SdlChoices()
{
    static std::array<SdlChoice, 3> choices;
    return choices;
}
std::array<bool, 3>& SdlChosen()
{
    static std::array<bool, 3> chosen{};
    return chosen;
}
const SdlChoice& SdlChoiceFor(int format)
{
    const size_t i = static_cast<size_t>(format);
    if (!SdlChosen()[i])
    {
        SdlChoices()[i] = ChooseSdlWays(kFormats[format].sdlFormat);
        SdlChosen()[i] = true;
    }
    return SdlChoices()[i];
}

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

void BM_SdlBestPath(benchmark::State& state)
{
    const FormatChoice& f = kFormats[state.range(0)];
    SdlScene scene(f.sdlFormat);
    if (scene.renderer == nullptr || scene.opaqueBackdrop == nullptr)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::vector<Quad> quads = MakeFrame(false);
    const std::array<SdlWay, kKindCount>& ways = SdlChoiceFor(static_cast<int>(state.range(0))).best;
    for (auto _ : state)
    {
        scene.DrawBest(quads, ways);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(f.name) + " best path");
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

// The frame's quads of one kind alone, in frame order.
std::vector<Quad> KindOnly(const std::vector<Quad>& quads, QuadKind kind)
{
    std::vector<Quad> only;
    for (const Quad& q : quads)
    {
        if (KindOf(q) == kind)
        {
            only.push_back(q);
        }
    }
    return only;
}

void BM_SoftwareDeviceKind(benchmark::State& state)
{
    TimeOurs(state, KindOnly(MakeFrame(false), static_cast<QuadKind>(state.range(1))));
}

// A quad's area in pixels; corners top-left, top-right, bottom-left, bottom-right, so the outline runs 0, 1,
// 3, 2.
double QuadArea(const Quad& q)
{
    const int outline[4] = {0, 1, 3, 2};
    double area = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int a = outline[k];
        const int b = outline[(k + 1) % 4];
        area += q.x[a] * q.y[b] - q.x[b] * q.y[a];
    }
    return std::fabs(area) / 2;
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
        const double area = QuadArea(q);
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
// 0 for the rectangle order, 1 for strip order; SDL's best path: the format.
BENCHMARK(BM_SoftwareDevice)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRenderer)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlBestPath)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareDeviceKind)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMicrosecond);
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
        std::printf("\nSDL's time per kind of quad drawn each way (CPU, median of 15 before its best path "
                    "was first timed; * the way "
                    "its\nbest path takes):\n");
        for (int i = 0; i < 3; ++i)
        {
            if (!SdlChosen()[static_cast<size_t>(i)])
                continue;
            const SdlChoice& c = SdlChoices()[static_cast<size_t>(i)];
            std::printf("  %s\n", kFormats[i].name);
            for (int k = 0; k < kKindCount; ++k)
            {
                std::printf("    %-15s", kKindNames[k]);
                for (int w = 0; w < kWayCount; ++w)
                {
                    std::printf("  %s %8.1f us%s", kWayNames[w], c.micros[k][w],
                                c.best[k] == static_cast<SdlWay>(w) ? "*" : " ");
                }
                std::printf("\n");
            }
        }
        std::printf(
            "\nEach kind of quad alone (CPU, %s): ours, SDL's fastest way, pixels and ours a pixel:\n",
            mTimes.AnyMedian() ? "medians" : "one run each");
        for (int i = 0; i < 3; ++i)
        {
            for (int k = 0; k < kKindCount; ++k)
            {
                const bench::RunTimes* t =
                    mTimes.Find("BM_SoftwareDeviceKind/" + std::to_string(i) + "/" + std::to_string(k));
                if (t == nullptr)
                    continue;
                double pixels = 0;
                for (const Quad& q : KindOnly(MakeFrame(false), static_cast<QuadKind>(k)))
                    pixels += QuadArea(q);
                const SdlChoice& c = SdlChoices()[static_cast<size_t>(i)];
                const double sdl =
                    SdlChosen()[static_cast<size_t>(i)] ? c.micros[k][static_cast<int>(c.best[k])] : 0;
                std::printf("  %-7s %-15s ours %7.1f us  SDL %7.1f us  %6.2fx  %7.0f px  %5.2f ns/px\n",
                            kFormats[i].name, kKindNames[k], t->cpu, sdl, sdl > 0 ? sdl / t->cpu : 0.0,
                            pixels, t->cpu * 1000 / pixels);
            }
        }

        std::printf(
            "\nTime per frame (%s, wall), SoftwareDevice against SDL's software renderer, same frame, "
            "same run;\nratio = SDL / ours (above 1: ours is faster):\n",
            mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        std::printf("  %-7s %-12s %-13s %-12s %-17s %-17s %-9s %-9s %s\n", "format", "ours: game",
                    "ours: all tri", "SDL best", "SDL {0,1,3,0,3,2}", "SDL {0,1,2,1,3,2}", "vs best",
                    "vs old", "tri vs tri");
        for (int i = 0; i < 3; ++i)
        {
            const auto time = [&](const std::string& name)
            {
                const bench::RunTimes* t = mTimes.Find(name);
                return t != nullptr ? t->real : 0.0;
            };
            const std::string n = std::to_string(i);
            const double ours = time("BM_SoftwareDevice/" + n + "/0");
            const double oursTriangles = time("BM_SoftwareDevice/" + n + "/1");
            const double sdlBest = time("BM_SdlBestPath/" + n);
            const double sdlRectangle = time("BM_SdlSoftwareRenderer/" + n + "/0");
            const double sdlStrip = time("BM_SdlSoftwareRenderer/" + n + "/1");
            if (ours == 0 || oursTriangles == 0 || sdlBest == 0 || sdlRectangle == 0 || sdlStrip == 0)
                continue;
            std::printf(
                "  %-7s %7.1f us   %7.1f us    %7.1f us   %8.1f us       %8.1f us       %6.2fx   %6.2fx   "
                "%6.2fx\n",
                kFormats[i].name, ours, oursTriangles, sdlBest, sdlRectangle, sdlStrip, sdlBest / ours,
                sdlRectangle / ours, sdlStrip / oursTriangles);
        }
        std::printf("  vs best: our game paths against SDL's best path (each kind its fastest way, the "
                    "backdrop opaque);\n  vs old: against every quad through SDL_RenderGeometry in rectangle "
                    "order, the backdrop blended;\n  tri vs tri: every quad as triangles on both sides.\n");

        std::printf("\nAgainst SDL's best path (target: at least 10x), its old path, and the memory bound (a "
                    "copy reading\nand writing as many bytes as the game-path frame; target: at most 5x in "
                    "32-bit, 8x in 16-bit),\nin CPU time, which a busy machine's waits do not stretch:\n");
        std::printf("  %-7s %-10s %-11s %-7s %-11s %-7s %-12s %-7s %-10s %-10s %-7s %-6s %-9s %-7s %s\n",
                    "format", "ours", "SDL best", "ratio", "SDL old", "ratio", "ours all tri", "ratio",
                    "fills ours", "fills SDL", "ratio", "MB", "copy", "ours/copy", "bound");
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
            const double sdlBest = time("BM_SdlBestPath/" + n);
            const double sdl = time("BM_SdlSoftwareRenderer/" + n + "/0");
            const double fills = time("BM_SoftwareDeviceFills/" + n);
            const double sdlFills = time("BM_SdlSoftwareRendererFills/" + n);
            const double bound = time("BM_FrameSizedCopy/" + n);
            if (ours == 0 || oursTriangles == 0 || sdlBest == 0 || sdl == 0 || fills == 0 || sdlFills == 0 ||
                bound == 0)
                continue;
            std::printf(
                "  %-7s %6.1f us  %7.1f us  %5.2fx  %7.1f us  %5.2fx  %8.1f us  %5.2fx  %6.1f us  %6.1f us  "
                "%5.2fx  %5.2f  %5.1f us  %6.2fx   %s\n",
                kFormats[i].name, ours, sdlBest, sdlBest / ours, sdl, sdl / ours, oursTriangles,
                sdlBest / oursTriangles, fills, sdlFills, sdlFills / fills, FrameBytes(i == 0 ? 4 : 2) / 1e6,
                bound, ours / bound, i == 0 ? "5x" : "8x");
        }
    }

private:
    bench::MedianTimes mTimes;
};
} // namespace

// Both renderers must have drawn the same picture for the times to mean anything: the share of pixels
// whose channels differ by at most 12 between the two 32-bit frames.
// With ways, SDL draws its best path; otherwise every quad through geometry in that order.
void PrintAgreement(QuadIndices order, const std::array<SdlWay, kKindCount>* ways = nullptr)
{
    SoftScene ours(plat::PixelFormat::Xrgb8888);
    SdlScene sdl(SDL_PIXELFORMAT_XRGB8888);
    if (sdl.renderer == nullptr)
    {
        return;
    }
    const std::vector<Quad> quads = MakeFrame(false);
    ours.Draw(quads);
    if (ways != nullptr)
    {
        sdl.DrawBest(quads, *ways);
    }
    else
    {
        sdl.Draw(quads, order);
    }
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
                100.0 * close / (kWidth * kHeight),
                ways != nullptr ? "its best path" : bench::QuadIndicesName(order));
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PrintAgreement(QuadIndices::Rectangle);
    PrintAgreement(QuadIndices::Strip);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (SdlChosen()[0])
    {
        PrintAgreement(QuadIndices::Rectangle, &SdlChoices()[0].best);
    }
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
