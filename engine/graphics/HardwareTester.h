// The start-up hardware test: decides whether the card draws the game on the 3D device or whether the
// software renderer must be used. Findings are kept in "HardwareTestResults\Hardware.registry"; the tests
// run again only when the card, its driver or this tester changed, or when forced ("-hwtest").
#pragma once

#include "engine/files/Registry.h"
#include "platform/Device3D.h"
#include "platform/Display.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class Graphics;

// What the tester draws with and asks about: the 3D device's calls it makes, the device's facts and the
// desktop. Every call forwards to the device; tests derive from it to inject faults.
class HardwareTestDevice
{
public:
    // device may be null (no 3D device could be made): every call then fails.
    explicit HardwareTestDevice(plat::Device3D* device) : mDevice(device) {}
    virtual ~HardwareTestDevice() = default;
    HardwareTestDevice(const HardwareTestDevice&) = delete;
    HardwareTestDevice& operator=(const HardwareTestDevice&) = delete;

    bool HasDevice() const { return mDevice != nullptr; }
    int32_t Width() const { return mDevice != nullptr ? mDevice->Width() : 0; }
    int32_t Height() const { return mDevice != nullptr ? mDevice->Height() : 0; }

    virtual plat::DeviceFacts Facts();
    virtual bool DesktopMode(plat::SurfaceDesc& out);
    virtual int32_t SetRenderState(uint32_t state, uint32_t value);
    virtual int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    virtual int32_t SetTexture(uint32_t stage, plat::Surface* texture);
    virtual int32_t SetMaterial(const plat::Material3D& material);
    virtual int32_t BeginScene();
    virtual int32_t EndScene();
    virtual int32_t Clear(uint32_t argb);
    virtual int32_t DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count);
    virtual int32_t ReadPixels(uint32_t* out, int32_t pitchBytes);
    virtual int32_t GetTextureFormats(std::vector<plat::SurfaceDesc>& out);
    virtual int32_t CreateVertexBuffer(uint32_t fvf, uint32_t count,
                                       std::unique_ptr<plat::VertexBuffer3D>& out);
    virtual int32_t LockVertexBuffer(plat::VertexBuffer3D& buffer, void** out);
    virtual int32_t UnlockVertexBuffer(plat::VertexBuffer3D& buffer);

protected:
    plat::Device3D* mDevice;
};

class HardwareTester
{
public:
    // The only place exceptions are used: Fail throws, Run catches.
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string reason) : mReason(std::move(reason)) {}
        const char* what() const noexcept override { return mReason.c_str(); }

    private:
        std::string mReason;
    };

    struct Rgb
    {
        int r = 0;
        int g = 0;
        int b = 0;
        bool operator==(const Rgb&) const = default;
    };

    static constexpr int kVersion = 1;
    static constexpr int kRenderSize = 256;
    static constexpr int kTextureSize = 64;
    static constexpr int kClipTextureSize = 1024;

    HardwareTester() = default;
    virtual ~HardwareTester();
    HardwareTester(const HardwareTester&) = delete;
    HardwareTester& operator=(const HardwareTester&) = delete;

    // The whole run; afterwards mSafeModeRequired and mSafeModeRecommended hold the results.
    void Run(HardwareTestDevice& device, int32_t minimumMB, int32_t recommendedMB);

    void Fail(const std::string& reason);
    void Warn(const std::string& reason);
    void Check(const char* what, int32_t result);

    bool NeedsTesting();
    void TestCapabilities();
    void TestCard();
    void TestAlphaBlending();
    void TestAdditiveBlending();
    void TestAdditiveAlphaBlending();
    void TestTextureSwitching();
    void TestClipping();

    // A pixel of a render target described by desc; depths other than 16 and 32 bits read black.
    static Rgb ReadPixel(const plat::SurfaceDesc& desc, const uint8_t* pixel);

    // The start-up run on a 256 x 256 OpenGL device of the graphics device's window (forced: "-hwtest"):
    // fills the two safe-mode results and gives the card's name to the display settings.
    static void RunAtStart(Graphics& graphics, bool forced, bool& recommended, bool& required);
    // Makes Graphics::Init run it (the default when nothing else is installed).
    static void Install(Graphics& graphics, bool forced);

    HardwareTestDevice* mDevice = nullptr;
    plat::Surface* mRenderSurface = nullptr;
    plat::SurfaceDesc mRenderDesc;
    plat::Surface* mTextureSurface = nullptr;
    plat::SurfaceDesc mTextureDesc;
    // The 4-vertex test buffer: made, filled and released, never drawn.
    std::unique_ptr<plat::VertexBuffer3D> mVertexBuffer;
    plat::Material3D mMaterial;
    Registry mResults;
    std::string mWarnings;
    int32_t mMinVideoMemoryMB = 6;
    int32_t mRecommendedVideoMemoryMB = 14;
    float mMaxTextureSizeX = 0.0f;
    float mMaxTextureSizeY = 0.0f;
    bool mSafeModeRequired = false;
    bool mSafeModeRecommended = false;
    bool mForced = false;

private:
    void ClearSurface(plat::Surface* surface);
    uint8_t* LockSurface(plat::Surface* surface);
    void UnlockSurface(plat::Surface* surface);
    void FillTexture(int r, int g, int b, int alphaStep, int alpha);
    void DrawTestQuad(float x, float y);
    void DrawTexture(float x, float y, plat::Surface* texture);
    void SetStandardBlend();
    void SetAdditiveScene();
    // Both surfaces cleared, the test texture filled as FillTexture fills it, and the scene begun.
    void BeginBlendTest(int r, int g, int b, int alphaStep, int alpha);
    // Unlocks the render surface the test has read; a forced run keeps both surfaces as name_Primary.bmp
    // and name_Texture.bmp.
    void EndBlendTest(const char* name);
    // Draws the test quad quads times over itself additively, ends the scene and counts the bright pixels
    // of the first row.
    int BrightAfterAdditive(int quads, const char* name);
    void Save(const char* name, plat::Surface* surface);
    Rgb PixelAt(const uint8_t* pixels, int x, int y) const;
    int CountBright(const uint8_t* pixels) const;
    void ReleaseSurfaces();
};
