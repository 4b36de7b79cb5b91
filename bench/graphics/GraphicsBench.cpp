// The representative frame of the safe-mode benchmark (a full-screen backdrop, 36 tinted 64 x 64 pieces
// with alpha, 200 small alpha sparkles, four translucent fills) at 640 x 480, drawn through Graphics on
// the 3D device and through SDL_Renderer's OpenGL driver with the same textured quads, in one run. Each
// frame is timed up to glFinish, swap interval 0, into an off-screen target on both sides (no present).
// Naming SDL's driver turns its batching off, so the hint turns it back on: SDL gets its best path as
// the device gets its own. After the run the wall time and the main thread's CPU time per frame (medians
// when repeated) and their ratios are printed; the CPU time leaves out what the GL driver's own threads
// do (llvmpipe rasterises on worker threads).
#include "bench/BenchMedians.h"
#include "bench/BenchPictures.h"
#include "bench/BenchSdl.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "platform/Device3D.h"
#include "platform/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using bench::MakeBackdrop;
using bench::MakeBlob;
using bench::Picture;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        MakeBackdrop(kWidth, kHeight), MakeBlob(64, 0xFFD040, 0.15f), MakeBlob(64, 0x60C0FF, 0.15f),
        MakeBlob(16, 0xFFFFFF, 1.0f)};
    return pictures;
}

// One quad: corners in display pixels (top-left, top-right, bottom-left, bottom-right); picture -1 fills.
struct Quad
{
    int picture;
    float x[4], y[4];
    Color color;
};

void Turn(Quad& q, float cx, float cy, float s, float a)
{
    const float dx[4] = {-s, s, -s, s};
    const float dy[4] = {-s, -s, s, s};
    for (int k = 0; k < 4; ++k)
    {
        q.x[k] = cx + dx[k] * std::cos(a) - dy[k] * std::sin(a);
        q.y[k] = cy + dx[k] * std::sin(a) + dy[k] * std::cos(a);
    }
}

std::vector<Quad> MakeFrame()
{
    std::vector<Quad> quads;
    quads.push_back({0, {0, kWidth, 0, kWidth}, {0, 0, kHeight, kHeight}, Color(1, 1, 1, 1)});
    const Color tints[3] = {Color(1, 0.8f, 0.6f, 1), Color(0.7f, 1, 0.9f, 1), Color(1, 1, 1, 0.9f)};
    for (int i = 0; i < 36; ++i)
    {
        Quad q{1 + i % 2, {}, {}, tints[i % 3]};
        Turn(q, 120 + (i % 6) * 72.0f, 40 + (i / 6) * 72.0f + 32, 32, i % 3 == 0 ? 0.3f + i * 0.05f : 0.0f);
        quads.push_back(q);
    }
    for (int i = 0; i < 200; ++i)
    {
        Quad q{3, {}, {}, Color(1, 1, 0.5f + (i % 5) * 0.1f, 0.4f + (i % 6) * 0.1f)};
        Turn(q, 20.0f + (i * 97) % 600, 20.0f + (i * 53) % 440, 6.0f + i % 10, i * 0.37f);
        quads.push_back(q);
    }
    const float fills[4][4] = {
        {10, 10, 90, 460}, {540, 10, 90, 200}, {540, 230, 90, 30}, {120, 452, 430, 18}};
    for (const auto& f : fills)
    {
        quads.push_back({-1,
                         {f[0], f[0] + f[2], f[0], f[0] + f[2]},
                         {f[1], f[1], f[1] + f[3], f[1] + f[3]},
                         Color(0.1f, 0.1f, 0.3f, 0.6f)});
    }
    return quads;
}

// ---- Graphics on the 3D device ----------------------------------------------------------------------

struct GraphicsScene
{
    explicit GraphicsScene(bool batching)
    {
        plat::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.openGL = true;
        window = plat::CreateTopLevelWindow(options, nullptr);
        if (window == plat::WindowHandle::None)
            return;
        gGraphics.Reset();
        gGraphics.mWindow = window;
        gGraphics.mFullscreen = false;
        gGraphics.mDisplayFormatForced = true;
        gGraphics.mForcedDisplayFormat = plat::PixelFormat::Xrgb8888;
        gGraphics.mSafeMode = false;
        gGraphics.mWidth = kWidth;
        gGraphics.mHeight = kHeight;
        // Draw in display pixels, as the frame is laid out.
        gGraphics.mLogicalWidth = kWidth;
        gGraphics.mLogicalHeight = kHeight;
        gGraphics.CreateDisplay();
        if (gGraphics.mDevice == nullptr || gGraphics.mSafeMode)
            return;
        gGraphics.mDevice->SetVsync(false);
        gGraphics.mDevice->SetBatching(batching);
        // Every timed frame is the same: each must be drawn, not found equal to the one before.
        gGraphics.mDevice->SetHoldScenes(false);
        for (const Picture& p : Pictures())
        {
            const Point size = gGraphics.FitTextureSize(p.w, p.h);
            Texture* t = new Texture();
            t->mSurface =
                gGraphics.CreateTexture(static_cast<int>(size.x), static_cast<int>(size.y), &t->mDesc);
            t->mWidth = p.w;
            t->mHeight = p.h;
            t->mHasAlpha = true;
            void* memory = nullptr;
            t->mSurface->Lock(&memory, plat::DDLOCK_WAIT);
            for (int y = 0; y < p.h; ++y)
                std::memcpy(static_cast<uint8_t*>(memory) + y * t->mDesc.pitch, &p.argb[y * p.w], p.w * 4);
            t->mSurface->Unlock();
            textures.push_back(t);
            uMax.push_back(static_cast<float>(p.w) / size.x);
            vMax.push_back(static_cast<float>(p.h) / size.y);
        }
        quad = new VertexBuffer();
        quad->Create(4, false);
        ready = true;
    }
    ~GraphicsScene()
    {
        for (Texture* t : textures)
        {
            t->mSurface->Release();
            t->mSurface = nullptr;
            delete t;
        }
        delete quad;
        gGraphics.mDisplayFormatForced = false;
        gGraphics.Shutdown();
        if (window != plat::WindowHandle::None)
            plat::DestroyWindow(window);
    }

    void Draw(const std::vector<Quad>& quads)
    {
        gGraphics.BeginFrame();
        const Matrix identity;
        for (const Quad& q : quads)
        {
            if (q.picture < 0)
            {
                gGraphics.SetColor(q.color);
                gGraphics.FillRect(q.x[0], q.y[0], q.x[1] - q.x[0], q.y[2] - q.y[0]);
                continue;
            }
            TexVertex* v = static_cast<TexVertex*>(quad->Lock());
            const float us[4] = {0, uMax[q.picture], 0, uMax[q.picture]};
            const float vs[4] = {0, 0, vMax[q.picture], vMax[q.picture]};
            for (int k = 0; k < 4; ++k)
                v[k] = TexVertex{q.x[k], q.y[k], 1.0f, us[k], vs[k]};
            quad->Unlock();
            gGraphics.SetColor(q.color);
            gGraphics.SetWorldTransform(identity);
            gGraphics.Enter2D();
            // Sprites tint through the ambient light: their material is white in both colours.
            Material m(Color(1.0f, 1.0f, 1.0f, 1.0f));
            m.mD3D.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
            m.mTexture = textures[q.picture];
            gGraphics.SetMaterial(m);
            gGraphics.DrawVertexBuffer(*quad, 4, 0);
        }
        gGraphics.ResetColor();
        gGraphics.EndFrame();
        gGraphics.mDevice->Finish();
    }

    plat::WindowHandle window = plat::WindowHandle::None;
    std::vector<Texture*> textures;
    std::vector<float> uMax, vMax;
    // Gone before the graphics device shuts down.
    VertexBuffer* quad = nullptr;
    bool ready = false;
};

// ---- SDL_Renderer, OpenGL driver ---------------------------------------------------------------------

struct SdlScene
{
    SdlScene()
    {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        renderer = window != nullptr
                       ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                       : nullptr;
        if (renderer == nullptr)
            return;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        driver = std::string(info.name) +
                 (SDL_GetHintBoolean(SDL_HINT_RENDER_BATCHING, SDL_FALSE) ? ", batching" : "");
        SDL_GL_SetSwapInterval(0);
        finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        // A persistent target, as the graphics device draws into one.
        target =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
        SDL_SetRenderTarget(renderer, target);
        for (const Picture& p : Pictures())
        {
            SDL_Texture* t =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
            SDL_UpdateTexture(t, nullptr, p.argb.data(), p.w * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            // The graphics device filters linearly by default; so does this side.
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            textures.push_back(t);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene()
    {
        for (SDL_Texture* t : textures)
            SDL_DestroyTexture(t);
        if (target != nullptr)
            SDL_DestroyTexture(target);
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }
    bool Ready() const { return renderer != nullptr && target != nullptr && finish != nullptr; }

    void Draw(const std::vector<Quad>& quads)
    {
        bench::DrawQuadsWithSdl(renderer, textures, quads);
        finish();
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    std::vector<SDL_Texture*> textures;
    void (*finish)() = nullptr;
    std::string driver;
};

void BM_GraphicsHardware(benchmark::State& state)
{
    GraphicsScene scene(state.range(0) != 0);
    if (!scene.ready)
    {
        state.SkipWithError("no 3D device");
        return;
    }
    const std::vector<Quad> quads = MakeFrame();
    // The first frame compiles shaders and uploads textures on either side: not timed.
    scene.Draw(quads);
    const plat::Device3DStats before = gGraphics.mDevice->Stats();
    for (auto _ : state)
        scene.Draw(quads);
    const plat::Device3DStats& stats = gGraphics.mDevice->Stats();
    state.counters["submits/frame"] = benchmark::Counter(static_cast<double>(stats.submits - before.submits),
                                                         benchmark::Counter::kAvgIterations);
    state.counters["uploads/frame"] = benchmark::Counter(static_cast<double>(stats.uploads - before.uploads),
                                                         benchmark::Counter::kAvgIterations);
    state.SetLabel(state.range(0) != 0 ? "batched" : "unbatched");
}

void BM_SdlRendererOpenGL(benchmark::State& state)
{
    SdlScene scene;
    if (!scene.Ready())
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::vector<Quad> quads = MakeFrame();
    // The first frame compiles shaders and uploads textures on either side: not timed.
    scene.Draw(quads);
    for (auto _ : state)
        scene.Draw(quads);
    state.SetLabel(scene.driver);
}

// Argument: 1 lets the device join draws of identical state (its default), 0 submits each draw alone.
BENCHMARK(BM_GraphicsHardware)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SdlRendererOpenGL)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
        const bench::RunTimes* sdl = mTimes.Find("BM_SdlRendererOpenGL/real_time");
        if (sdl == nullptr)
            return;
        std::printf("\nTime per frame (%s), Graphics on the 3D device against SDL_Renderer (OpenGL, batching "
                    "on), same frame;\nratio = ours / SDL (target <= 1.0x):\n",
                    mTimes.AnyMedian() ? "medians of the repetitions" : "one run each");
        std::printf("  %-10s %-38s %s\n", "", "wall time", "main-thread CPU");
        for (const char* args : {"/0", "/1"})
        {
            const bench::RunTimes* ours =
                mTimes.Find(std::string("BM_GraphicsHardware") + args + "/real_time");
            if (ours == nullptr)
                continue;
            std::printf("  %-10s ours %8.1f us  SDL %8.1f us  %5.2fx   ours %8.1f us  SDL %8.1f us  %5.2fx\n",
                        args[1] == '1' ? "batched" : "unbatched", ours->real, sdl->real,
                        ours->real / sdl->real, ours->cpu, sdl->cpu, ours->cpu / sdl->cpu);
        }
    }

private:
    bench::MedianTimes mTimes;
};

// Both sides must draw the same picture for the times to mean anything: the share of pixels whose
// channels differ by at most 12.
void PrintAgreement()
{
    const std::vector<Quad> quads = MakeFrame();
    std::vector<uint32_t> ours;
    {
        GraphicsScene scene(false);
        if (!scene.ready)
            return;
        scene.Draw(quads);
        ours.resize(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ours[y * kWidth + x] = gGraphics.PixelAt(x, y);
    }
    SdlScene sdl;
    if (!sdl.Ready())
        return;
    sdl.Draw(quads);
    std::vector<uint32_t> theirs(kWidth * kHeight);
    SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, theirs.data(), kWidth * 4);
    long close = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        bool same = true;
        for (int shift = 0; shift < 24; shift += 8)
            same = same && std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) -
                                    static_cast<int>((theirs[i] >> shift) & 0xFF)) <= 12;
        close += same;
    }
    std::printf("Frames agree on %.1f%% of pixels (each channel within 12)\n",
                100.0 * close / (kWidth * kHeight));
}
} // namespace

int main(int argc, char** argv)
{
    // Headless by default: SDL's offscreen video over EGL (llvmpipe where there is no GPU).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (!plat::InitVideo())
    {
        std::fprintf(stderr, "no video: %s\n", plat::VideoError().c_str());
        return 1;
    }
    PrintAgreement();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    plat::ShutdownVideo();
    return 0;
}
