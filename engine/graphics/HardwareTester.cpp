/*
 * Draws small scenes on a 3D device, reads the pixels back and turns what it finds into two
 * verdicts: safe mode recommended and safe mode required. Run drives it: it loads stored results,
 * asks NeedsTesting whether they still apply, and if not runs the tests in a fixed order.
 * TestCapabilities must come first because it creates the surfaces and descriptions the others
 * share, and render states set by one test carry over to the next. Hard failures travel as a
 * TestException from Fail up to Run, while warnings accumulate and let testing go on. Install
 * hooks the whole sequence into Graphics as a callback.
 */
#include "engine/graphics/HardwareTester.h"

#include "engine/DebugLog.h"
#include "engine/graphics/ErrorNames.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace
{
constexpr const char* kResultsFolder = "HardwareTestResults";
constexpr const char* kResultsFile = "HardwareTestResults\\Hardware.registry";

// A vertex already in screen coordinates, as DrawTexture passes it with FVF_SCREEN. The device
// receives it through an untyped pointer, so field order and size must match that format: 16 bytes
// of position, 8 of colours and 8 of texture coordinates make the 32 asserted below.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 32);

std::string Upper(std::string text)
{
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII letters.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // Spaces alone are stripped; tabs stay. For "  ATI " first is 2 and the last non-space is 4,
    // so three characters are kept.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Position of the lowest set bit; 32 for an empty mask so nothing loops looking for it.
int MaskShift(uint32_t mask)
{
    if (mask == 0)
        return 32;
    int shift = 0;
    // A mask of 0xF800 is shifted eleven times before its low bit is set, giving 11.
    while ((mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

extern Graphics gGraphics;

// ---- The device the tests draw with

plat::DeviceFacts HardwareTestDevice::Facts()
{
    // Without a device the caller gets default facts, so NeedsTesting can copy fields from them
    // before it checks that a device exists.
    return mDevice != nullptr ? mDevice->Facts() : plat::DeviceFacts{};
}

bool HardwareTestDevice::DesktopMode(plat::SurfaceDesc& out)
{
    return plat::GetDesktopMode(out);
}

int32_t HardwareTestDevice::SetRenderState(uint32_t state, uint32_t value)
{
    // A missing device answers with an error code here and in the forwarding calls below, so
    // callers need no null test of their own and Check turns the code into a test failure.
    return mDevice != nullptr ? mDevice->SetRenderState(state, value) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    return mDevice != nullptr ? mDevice->SetTextureStageState(stage, type, value) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::SetTexture(uint32_t stage, plat::Surface* texture)
{
    return mDevice != nullptr ? mDevice->SetTexture(stage, texture) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::SetMaterial(const plat::Material3D& material)
{
    return mDevice != nullptr ? mDevice->SetMaterial(material) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::BeginScene()
{
    return mDevice != nullptr ? mDevice->BeginScene() : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::EndScene()
{
    return mDevice != nullptr ? mDevice->EndScene() : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::Clear(uint32_t argb)
{
    return mDevice != nullptr ? mDevice->Clear(argb, 1.0f, 0) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count)
{
    return mDevice != nullptr ? mDevice->DrawPrimitive(type, fvf, vertices, count) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::ReadPixels(uint32_t* out, int32_t pitchBytes)
{
    return mDevice != nullptr ? mDevice->ReadPixels(nullptr, out, pitchBytes) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::GetTextureFormats(std::vector<plat::SurfaceDesc>& out)
{
    // Emptied first so that a missing device leaves no stale formats; TestCapabilities ignores the
    // return value and judges by the list alone.
    out.clear();
    return mDevice != nullptr ? mDevice->GetTextureFormats(out) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::CreateVertexBuffer(uint32_t fvf, uint32_t count,
                                               std::unique_ptr<plat::VertexBuffer3D>& out)
{
    // Dropping the old buffer first means a failed creation cannot leave an earlier one looking
    // like the result.
    out.reset();
    return mDevice != nullptr ? mDevice->CreateVertexBuffer(fvf, count, out) : plat::DDERR_GENERIC;
}

int32_t HardwareTestDevice::LockVertexBuffer(plat::VertexBuffer3D& buffer, void** out)
{
    return buffer.Lock(out);
}

int32_t HardwareTestDevice::UnlockVertexBuffer(plat::VertexBuffer3D& buffer)
{
    return buffer.Unlock();
}

// ---- Outcomes

HardwareTester::~HardwareTester()
{
    // Run releases everything itself on its normal path; this covers an exception other than
    // TestException leaving it early.
    ReleaseSurfaces();
}

void HardwareTester::ReleaseSurfaces()
{
    // The texture is unbound before its release so that the device is not left pointing at a
    // surface that is gone. This needs mDevice, which is why Run clears that pointer last.
    if (mDevice != nullptr && (mTextureSurface != nullptr))
        mDevice->SetTexture(0, nullptr);
    if (mTextureSurface != nullptr)
    {
        mTextureSurface->Release();
        // Pointers are nulled after release, so calling this again, as the destructor does after
        // Run, does nothing.
        mTextureSurface = nullptr;
    }
    mVertexBuffer.reset();
    if (mRenderSurface != nullptr)
    {
        mRenderSurface->Release();
        mRenderSurface = nullptr;
    }
}

// Never returns: it records the reason, sets both flags and throws to the handler in Run. Code
// after a failed Check or Fail relies on this, for instance when it uses a surface whose creation
// was just checked.
void HardwareTester::Fail(const std::string& reason)
{
    mSafeModeRequired = true;
    mSafeModeRecommended = true;
    mResults.SetString("HWTEST::FailReason", reason.c_str());
    throw TestException(reason);
}

// Collects the reason in a comma-separated list and recommends safe mode without requiring it.
// Unlike Fail it returns, so later tests still run.
void HardwareTester::Warn(const std::string& reason)
{
    if (!mWarnings.empty())
        mWarnings += ", ";
    mWarnings += reason;
    mSafeModeRecommended = true;
}

void HardwareTester::Check(const char* what, int32_t result)
{
    // Only negative codes count as errors; zero and positive results pass.
    if (result < 0)
        Fail(std::string(what) + ": " + ErrorNameText(result).c_str());
}

void HardwareTester::Run(HardwareTestDevice& device, int32_t minimumMB, int32_t recommendedMB)
{
    mDevice = &device;
    mMinVideoMemoryMB = minimumMB;
    mRecommendedVideoMemoryMB = recommendedMB;
    // The images saved in forced mode go into this folder, so it has to exist before the tests
    // start.
    plat::MakeFolderChain(kResultsFolder);
    mResults.Load(kResultsFile);
    mSafeModeRequired = false;
    mSafeModeRecommended = false;
    if (mForced)
        plat::Beep();
    try
    {
        if (NeedsTesting())
        {
            mWarnings.clear();
            TestCapabilities();
            TestCard();
            TestAlphaBlending();
            TestAdditiveBlending();
            TestAdditiveAlphaBlending();
            TestTextureSwitching();
            TestClipping();
            // Unbinds the texture while errors can still be reported; reaching this point means
            // that no earlier step called Fail.
            Check("SetTexture(NULL)", mDevice->SetTexture(0, nullptr));
            // The required flag is still false here, since Fail is what sets it and that would
            // have skipped these lines. The recommended flag is true if any test warned.
            mResults.SetBool("HWTEST::SafeModeRequired", mSafeModeRequired);
            mResults.SetBool("HWTEST::SafeModeRecommended", mSafeModeRecommended);
            mResults.SetString("HWTEST::FailReason", "(none)");
        }
    }
    catch (const TestException& e)
    {
        gDebugLog.Log("Hardware test failed: %s", e.what());
        // Fail has already stored the reason, so only the two verdicts are left to write.
        mResults.SetBool("HWTEST::SafeModeRequired", mSafeModeRequired);
        mResults.SetBool("HWTEST::SafeModeRecommended", mSafeModeRecommended);
    }
    if (mWarnings.empty())
        mWarnings = "(none)";
    mResults.SetString("HWTEST::Warnings", mWarnings.c_str());
    // The verdicts are read back from the results in both cases. After a fresh run they are the
    // values just stored; when testing was not due they are those of an earlier run, replacing the
    // false values set above.
    mSafeModeRequired = mResults.GetBool("HWTEST::SafeModeRequired");
    mSafeModeRecommended = mResults.GetBool("HWTEST::SafeModeRecommended");
    ReleaseSurfaces();
    mResults.Close();
    mDevice = nullptr;
}

bool HardwareTester::NeedsTesting()
{
    // The stored values must be read before the writes at the end, which replace them with the
    // current card, driver and tester version. A second call would therefore find a match and
    // return false unless mForced is set.
    const int storedVersion = mResults.GetInt("HWTEST::HWTesterVersion");
    const String storedDriver = mResults.GetString("HWTEST::DXVersion");
    const plat::DeviceFacts facts = mDevice->Facts();
    const std::string driver = facts.driverVersion;
    const bool driverChanged = driver != storedDriver.c_str();
    Check("GetDeviceIdentifier", mDevice->HasDevice() ? plat::DD_OK : plat::DDERR_GENERIC);
    bool sameCard = false;
    // With no stored identifier sameCard stays false, so a first run is due for testing.
    if (mResults.Find("HWTEST::CardGUID") != nullptr)
    {
        char stored[16] = {};
        mResults.GetBytes("HWTEST::CardGUID", stored, 16);
        sameCard = std::memcmp(stored, facts.identifier.data(), 16) == 0;
    }
    // One difference is enough: another card, another kVersion, another driver string or a forced
    // run. Raising kVersion is thus the way to make existing installations test again.
    const bool due = !(sameCard && storedVersion == kVersion && !mForced && !driverChanged);
    // Written before the tests run, so a card that fails is not tested again at the next start;
    // its stored verdict stands until something compared above changes or the run is forced.
    mResults.SetBytes("HWTEST::CardGUID", reinterpret_cast<const char*>(facts.identifier.data()), 16);
    mResults.SetInt("HWTEST::HWTesterVersion", kVersion);
    mResults.SetBool("HWTEST::CardChanged", due);
    mResults.SetString("HWTEST::DXVersion", driver.c_str());
    mResults.SetBool("HWTEST::DXVersionChanged", driverChanged);
    return due;
}

// ---- Device checks

void HardwareTester::TestCapabilities()
{
    plat::SurfaceDesc desktop;
    const plat::DeviceFacts facts = mDevice->Facts();
    if (!mDevice->DesktopMode(desktop))
    {
        // An unknown desktop mode skips both memory limits and costs no more than a warning.
        Warn(std::string("GetAvailableVidMem returned ") + ErrorNameText(plat::DDERR_GENERIC).c_str());
    }
    else
    {
        // Memory taken by the desktop image, worked out in 64 bits so large modes cannot overflow.
        // A 1024 x 768 desktop at 32 bits gives 4 x 1024 x 768 = 3145728 bytes. Negative sizes are
        // raised to 0 first, since casting them to unsigned would make them huge.
        const uint64_t desktopBytes = static_cast<uint64_t>(desktop.bitCount / 8) *
                                      static_cast<uint64_t>(std::max(desktop.width, 0)) *
                                      static_cast<uint64_t>(std::max(desktop.height, 0));
        const int32_t mb = plat::VideoMemoryMB(desktopBytes, facts.freeVideoMemory);
        // Fail throws, so the low-memory warning is reached only by amounts at or above the
        // minimum.
        if (mb < mMinVideoMemoryMB)
            Fail("Not enought video memory");
        if (mb < mRecommendedVideoMemoryMB)
            Warn("Low video memory");
    }

    // The render target is the device's own; a CPU copy of it is what the tests read.
    if (mDevice->Width() != kRenderSize || mDevice->Height() != kRenderSize)
        Check("CreateDevice(IID_IDirect3DHALDevice)", plat::DDERR_INVALIDPARAMS);
    plat::SurfaceDesc want;
    want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_CAPS;
    want.width = kRenderSize;
    want.height = kRenderSize;
    want.caps = plat::DDSCAPS_OFFSCREENPLAIN;
    Check("CreateSurface(Primary)", plat::CreateSurface(want, plat::PixelFormat::Xrgb8888, &mRenderSurface));
    // The pitch, bit count and colour masks kept here are what LockSurface, PixelAt and ReadPixel
    // use to find and decode pixels.
    mRenderSurface->GetSurfaceDesc(mRenderDesc);
    // ReadPixel decodes 16 and 32 bits; any other depth would come back as a default colour and
    // make the pixel tests meaningless.
    if (mRenderDesc.bitCount == 24)
        Fail("24-bit rendering not supported");

    mMaxTextureSizeX = static_cast<float>(static_cast<uint32_t>(facts.maxTextureWidth));
    mMaxTextureSizeY = mMaxTextureSizeX;
    if (mMaxTextureSizeX < 1024.0f)
        Fail("Large textures not supported");

    // The texture format every test texture is made in. A device that cannot list its formats has none.
    std::vector<plat::SurfaceDesc> formats;
    mDevice->GetTextureFormats(formats);
    // The masks must match exactly because FillTexture writes raw bytes in blue, green, red, alpha
    // order, which is this layout on a little-endian machine.
    const bool argb = std::any_of(formats.begin(), formats.end(),
                                  [](const plat::SurfaceDesc& f)
                                  {
                                      return f.bitCount == 32 && f.alphaMask == 0xFF000000u &&
                                             f.redMask == 0x00FF0000u && f.greenMask == 0x0000FF00u &&
                                             f.blueMask == 0x000000FFu;
                                  });
    if (!argb)
        Fail("32-Bit (ARGB) texture format not supported");

    // The description is reused from the render surface, so the flags, size and caps are all set
    // again, now with a pixel format.
    want.flags = plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_CAPS | plat::DDSD_PIXELFORMAT;
    want.width = kTextureSize;
    want.height = kTextureSize;
    want.caps = plat::DDSCAPS_TEXTURE;
    plat::DescribeFormat(plat::PixelFormat::Argb8888, want);
    Check("CreateSurface(TextureSurface)",
          plat::CreateSurface(want, plat::PixelFormat::Argb8888, &mTextureSurface));
    mTextureSurface->GetSurfaceDesc(mTextureDesc);

    // A device that answers success without a buffer or its memory has failed all the same.
    int32_t result = mDevice->CreateVertexBuffer(plat::FVF_TEXTURED, 4, mVertexBuffer);
    Check("CreateVertexBuffer", result >= 0 && mVertexBuffer == nullptr ? plat::DDERR_GENERIC : result);
    void* memory = nullptr;
    result = mDevice->LockVertexBuffer(*mVertexBuffer, &memory);
    Check("VertexBuffer->Lock", result >= 0 && memory == nullptr ? plat::DDERR_GENERIC : result);
    // This buffer is filled to prove that it can be created, locked and written; the rendering
    // tests draw from ScreenVertex arrays instead. The four entries must agree with the count and
    // vertex format given to CreateVertexBuffer.
    const TexVertex quad[4] = {
        {0, 0, 0, 0, 0},
        {0, 64, 0, 0, 1},
        {64, 0, 0, 1, 0},
        {64, 64, 0, 1, 1},
    };
    std::memcpy(memory, quad, sizeof quad);
    Check("VertexBuffer->Unlock", mDevice->UnlockVertexBuffer(*mVertexBuffer));

    // Point sampling picks one texel instead of mixing neighbours, which keeps the pure colours
    // that TestTextureSwitching compares exactly. The states set here are checked, whereas the
    // drawing helpers ignore the results of theirs.
    Check("SetTextureStageState(D3DDTSS_MAGFILTER)",
          mDevice->SetTextureStageState(0, plat::TSS_MAGFILTER, plat::TFILTER_POINT));
    Check("SetTextureStageState(D3DDTSS_MINFILTER)",
          mDevice->SetTextureStageState(0, plat::TSS_MINFILTER, plat::TFILTER_POINT));
    Check("SetRenderState(D3DRENDERSTATE_DITHERENABLE)", mDevice->SetRenderState(plat::RS_DITHERENABLE, 1));
    Check("SetRenderState(D3DRENDERSTATE_SHADEMODE)",
          mDevice->SetRenderState(plat::RS_SHADEMODE, plat::SHADE_GOURAUD));
    Check("SetRenderState(D3DRENDERSTATE_CLIPPING)", mDevice->SetRenderState(plat::RS_CLIPPING, 1));
    Check("SetRenderState(D3DRENDERSTATE_SRCBLEND)",
          mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA));
    Check("SetRenderState(D3DRENDERSTATE_DESTBLEND)",
          mDevice->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_INVSRCALPHA));
    Check("SetRenderState(D3DRENDERSTATE_COLORVERTEX)", mDevice->SetRenderState(plat::RS_COLORVERTEX, 1));
    Check("SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE)",
          mDevice->SetRenderState(plat::RS_DIFFUSEMATERIALSOURCE, plat::MCS_MATERIAL));
    Check("SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE)",
          mDevice->SetRenderState(plat::RS_AMBIENTMATERIALSOURCE, plat::MCS_MATERIAL));

    // An opaque white material, handed to the device later by the helpers that prepare each scene.
    mMaterial = plat::Material3D{};
    mMaterial.diffuse = {1, 1, 1, 1};
    mMaterial.ambient = {1, 1, 1, 1};

    if (mForced)
    {
        Save("HardwareTestResults\\InitialPrimarySurface.bmp", mRenderSurface);
        Save("HardwareTestResults\\InitialTextureSurface.bmp", mTextureSurface);
    }
}

// Looks for the card in the optional list from the results file, then for a known maker's name.
// Both searches ignore case, and a miss only adds a warning.
void HardwareTester::TestCard()
{
    Check("GetDeviceIdentifier", mDevice->HasDevice() ? plat::DD_OK : plat::DDERR_GENERIC);
    const plat::DeviceFacts facts = mDevice->Facts();
    mResults.SetString("HWTEST::DeviceDescription", facts.description.c_str());
    const std::string name = Upper(facts.description);
    if (mResults.Find("HWTEST::SupportedCards") != nullptr)
    {
        const std::string list = mResults.GetString("HWTEST::SupportedCards").c_str();
        size_t start = 0;
        // Splits at commas, using <= so that the end is reached even without a trailing comma. For
        // "RAGE,VOODOO" the items end at 4 and 11, then start becomes 12, past the size of 11, and
        // the loop stops. Items are not trimmed, so spaces beside a comma are part of the text
        // searched for.
        while (start <= list.size())
        {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string item = Upper(list.substr(start, end - start));
            // An empty item would match every card.
            if (!item.empty() && name.find(item) != std::string::npos)
                return;
            start = end + 1;
        }
    }
    for (const char* maker : {"NVIDIA", "RADEON", "INTEL", "ATI"})
        if (name.find(maker) != std::string::npos)
            return;
    Warn("\"" + Trim(name) + "\" is an unsupported card");
}

// ---- Drawing helpers

void HardwareTester::Save(const char* name, plat::Surface* surface)
{
    // A failed read-back is ignored here and a failed write below is merely logged, so trouble
    // with the diagnostic images does not affect the verdicts.
    if (surface == mRenderSurface && surface->Memory() != nullptr)
    {
        // The CPU copy shows what the device's target holds now.
        mDevice->ReadPixels(reinterpret_cast<uint32_t*>(surface->Memory()), mRenderDesc.pitch);
        surface->MarkChanged();
    }
    if (!gGraphics.SaveSurfaceBMP(name, surface))
        gDebugLog.Log("Could not write %s", name);
}

void HardwareTester::ClearSurface(plat::Surface* surface)
{
    // The render surface is just a CPU copy, so clearing it means clearing the device's own
    // target; other surfaces are filled directly.
    if (surface == mRenderSurface)
        Check("Blt", mDevice->Clear(0));
    else
        Check("Blt", surface->Fill(0, nullptr));
}

uint8_t* HardwareTester::LockSurface(plat::Surface* surface)
{
    // The copy is refreshed from the device before locking, so the caller sees what has been drawn
    // so far. Pair each call with UnlockSurface, and read the returned pointer only between the
    // two.
    if (surface == mRenderSurface && surface->Memory() != nullptr)
        Check("Lock", mDevice->ReadPixels(reinterpret_cast<uint32_t*>(surface->Memory()), mRenderDesc.pitch));
    void* pixels = nullptr;
    Check("Lock", surface->Lock(&pixels, plat::DDLOCK_WAIT));
    return static_cast<uint8_t*>(pixels);
}

void HardwareTester::UnlockSurface(plat::Surface* surface)
{
    Check("Unlock", surface->Unlock());
}

// Every texel (r, g, b) with alpha = alpha + alphaStep x its column.
void HardwareTester::FillTexture(int r, int g, int b, int alphaStep, int alpha)
{
    uint8_t* pixels = LockSurface(mTextureSurface);
    for (int y = 0; y < kTextureSize; ++y)
    {
        // Rows are stepped by the pitch, which may be larger than the width times four.
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(mTextureDesc.pitch);
        for (int x = 0; x < kTextureSize; ++x)
        {
            row[x * 4 + 0] = static_cast<uint8_t>(b);
            row[x * 4 + 1] = static_cast<uint8_t>(g);
            row[x * 4 + 2] = static_cast<uint8_t>(r);
            // The sum is cut to a byte: with a step of 4 from 0, column 10 gets 40 and column 63
            // gets 252, while a column 64 would wrap back to 0.
            row[x * 4 + 3] = static_cast<uint8_t>(alpha + alphaStep * x);
        }
    }
    UnlockSurface(mTextureSurface);
}

void HardwareTester::DrawTexture(float x, float y, plat::Surface* texture)
{
    // The quad has the texture's own size, so one texel covers one pixel and the tests can reason
    // in columns.
    const float w = static_cast<float>(texture->Desc().width);
    const float h = static_cast<float>(texture->Desc().height);
    // Strip order: top left, bottom left, top right, bottom right. White diffuse leaves the
    // texture colours unchanged under modulation, and an rhw of 1 means no perspective.
    const ScreenVertex quad[4] = {
        {x, y, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
        {x, y + h, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
        {x + w, y, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
        {x + w, y + h, 0, 1, 0xFFFFFFFFu, 0, 1, 1},
    };
    Check(texture == mTextureSurface ? "SetTexture(mTextureSurface)" : "SetTexture(theTexture)",
          mDevice->SetTexture(0, texture));
    Check("DrawPrimitive", mDevice->DrawPrimitive(plat::PRIM_TRIANGLESTRIP, plat::FVF_SCREEN, quad, 4));
}

void HardwareTester::DrawTestQuad(float x, float y)
{
    DrawTexture(x, y, mTextureSurface);
}

// Ordinary transparency: source x alpha + target x (1 - alpha). On a black target a white texel
// with alpha 40 therefore comes out at about 40. It also switches blending on, which stays in
// force for the additive test that follows.
void HardwareTester::SetStandardBlend()
{
    mDevice->SetRenderState(plat::RS_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA);
    mDevice->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_INVSRCALPHA);
    mDevice->SetTextureStageState(0, plat::TSS_ALPHAOP, plat::TOP_MODULATE);
    mDevice->SetRenderState(plat::RS_CULLMODE, plat::CULL_NONE);
    mDevice->SetTextureStageState(0, plat::TSS_MIPFILTER, plat::TFILTER_NONE);
    mDevice->SetMaterial(mMaterial);
}

// Adds source x alpha to the target without dimming it. It does not enable blending itself; that
// must already be on.
void HardwareTester::SetAdditiveScene()
{
    mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA);
    mDevice->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_ONE);
    mDevice->SetRenderState(plat::RS_CULLMODE, plat::CULL_NONE);
    mDevice->SetTextureStageState(0, plat::TSS_MIPFILTER, plat::TFILTER_NONE);
    mDevice->SetMaterial(mMaterial);
}

HardwareTester::Rgb HardwareTester::ReadPixel(const plat::SurfaceDesc& desc, const uint8_t* pixel)
{
    uint32_t value = 0;
    if (desc.bitCount == 32)
    {
        // Copying the bytes avoids reading through a pointer that may not be aligned for the wider
        // type.
        std::memcpy(&value, pixel, 4);
    }
    else if (desc.bitCount == 16)
    {
        uint16_t v16 = 0;
        std::memcpy(&v16, pixel, 2);
        value = v16;
    }
    else
    {
        return {};
    }
    auto component = [&](uint32_t mask)
    {
        const int shift = MaskShift(mask);
        // An absent channel reads as 0, and returning here also avoids a shift by 32, which is
        // undefined for a 32-bit value.
        if (shift >= 32)
            return 0;
        const uint32_t c = (value & mask) >> shift;
        if (desc.bitCount == 32)
            return static_cast<int>(c & 0xFFu);
        // Narrow channels are stretched to 0..255 so the same thresholds work at both depths. With
        // mask 0xF800, a value of 16 out of 31 becomes 131.
        return static_cast<int>(static_cast<float>(c) / static_cast<float>(mask >> shift) * 255.0f);
    };
    return {component(desc.redMask), component(desc.greenMask), component(desc.blueMask)};
}

HardwareTester::Rgb HardwareTester::PixelAt(const uint8_t* pixels, int x, int y) const
{
    const size_t step = mRenderDesc.bitCount == 32 ? 4 : 2;
    return ReadPixel(mRenderDesc, pixels + static_cast<size_t>(y) * static_cast<size_t>(mRenderDesc.pitch) +
                                      static_cast<size_t>(x) * step);
}

int HardwareTester::CountBright(const uint8_t* pixels) const
{
    int count = 0;
    for (int x = 0; x < kTextureSize; ++x)
    {
        const Rgb c = PixelAt(pixels, x, 0);
        // The limit of 150 lies between a single grey of 128 and a saturated 255, so it tells
        // apart one layer from a sum of two.
        if (c.r > 150 && c.g > 150 && c.b > 150)
            ++count;
    }
    return count;
}

// ---- Rendering tests

void HardwareTester::TestAlphaBlending()
{
    // White texels whose alpha grows by 4 per column, so working blending shows a ramp from black
    // towards white along the top row.
    BeginBlendTest(255, 255, 255, 4, 0);
    SetStandardBlend();
    DrawTestQuad(0, 0);
    Check("EndScene", mDevice->EndScene());

    const uint8_t* pixels = LockSurface(mRenderSurface);
    Rgb reference = PixelAt(pixels, 0, 0);
    int count = 0;
    for (int x = 0; x < kTextureSize; ++x)
    {
        const Rgb c = PixelAt(pixels, x, 0);
        // Counts the steps of the ramp: a column counts when all three channels exceed those of
        // the last counted one. If alpha is ignored the row is uniformly white and the count is 0,
        // a failure; a ramp with just 8 levels gives 7, a warning.
        if (c.r > reference.r && c.g > reference.g && c.b > reference.b)
        {
            ++count;
            reference = c;
        }
    }
    EndBlendTest("IsAlphaCapable");
    if (count < 2)
        Fail("No alpha blending detected");
    if (count < 12)
        Warn("Poor alpha blending detected");
}

void HardwareTester::TestAdditiveBlending()
{
    // Two opaque layers of 128 add up to 256, which saturates at 255 and counts as bright; without
    // addition the pixels stay at 128. Blending must still be enabled from TestAlphaBlending, so
    // this test depends on running after it.
    BeginBlendTest(128, 128, 128, 0, 255);
    if (BrightAfterAdditive(2, "IsAdditiveCapable") < 55)
        Warn("No additive blending detected");
}

void HardwareTester::TestAdditiveAlphaBlending()
{
    // Each layer adds about 128 x 64 / 255 = 32, so four reach about 128 and stay below the bright
    // limit. If alpha is ignored they saturate instead, so here many bright pixels are the bad
    // sign, the reverse of the test above.
    BeginBlendTest(128, 128, 128, 0, 64);
    mDevice->SetRenderState(plat::RS_ALPHABLENDENABLE, 1);
    if (BrightAfterAdditive(4, "IsAdditiveAlphaCapable") > 55)
        Warn("No alpha+additive blending detected");
}

// Clears the target, fills the texture and leaves a scene open; the caller must draw and then call
// EndScene before reading pixels.
void HardwareTester::BeginBlendTest(int r, int g, int b, int alphaStep, int alpha)
{
    ClearSurface(mRenderSurface);
    ClearSurface(mTextureSurface);
    FillTexture(r, g, b, alphaStep, alpha);
    Check("BeginScene", mDevice->BeginScene());
}

void HardwareTester::EndBlendTest(const char* name)
{
    // Releases the lock taken by the caller, and does so before saving because Save refreshes the
    // same memory from the device.
    UnlockSurface(mRenderSurface);
    if (mForced)
    {
        const std::string path = std::string("HardwareTestResults\\") + name;
        Save((path + "_Primary.bmp").c_str(), mRenderSurface);
        Save((path + "_Texture.bmp").c_str(), mTextureSurface);
    }
}

int HardwareTester::BrightAfterAdditive(int quads, const char* name)
{
    SetAdditiveScene();
    // The quads share one position so that their light piles up on the same pixels.
    for (int i = 0; i < quads; ++i)
        DrawTestQuad(0, 0);
    mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA);
    mDevice->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_INVSRCALPHA);
    Check("EndScene", mDevice->EndScene());

    // The lock taken here is released inside EndBlendTest.
    const int count = CountBright(LockSurface(mRenderSurface));
    EndBlendTest(name);
    return count;
}

void HardwareTester::TestTextureSwitching()
{
    BeginBlendTest(0, 0, 255, 0, 255);
    SetStandardBlend();
    DrawTestQuad(0, 0);
    // The same surface is rewritten between two draws of one scene. A device that draws the first
    // quad late would show it red, and one that keeps the old texels would show the second quad
    // blue, so either way one colour goes missing.
    FillTexture(255, 0, 0, 0, 255);
    DrawTestQuad(32, 0);
    Check("EndScene", mDevice->EndScene());

    const uint8_t* pixels = LockSurface(mRenderSurface);
    bool blue = false;
    bool red = false;
    // The second quad starts at column 32, so columns 0 to 31 should be blue and those from 32 on
    // red. Alpha is 255, which leaves both colours pure enough for an exact comparison.
    for (int x = 0; x < kTextureSize; ++x)
    {
        const Rgb c = PixelAt(pixels, x, 0);
        blue = blue || c == Rgb{0, 0, 255};
        red = red || c == Rgb{255, 0, 0};
    }
    UnlockSurface(mRenderSurface);
    if (mForced)
        Save("HardwareTestResults\\IsTextureSwitchingOK_Primary.bmp", mRenderSurface);
    if (!blue || !red)
        Fail("Texture Switching Failed");
}

void HardwareTester::TestClipping()
{
    // A device that cannot hold the large texture skips this test without a warning or failure.
    if (mMaxTextureSizeX < static_cast<float>(kClipTextureSize))
        return;
    ClearSurface(mRenderSurface);
    plat::SurfaceDesc want;
    want.flags =
        plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_CAPS | plat::DDSD_PIXELFORMAT | plat::DDSD_PITCH;
    want.width = kClipTextureSize;
    want.height = kClipTextureSize;
    want.pitch = kClipTextureSize * 4;
    want.caps = plat::DDSCAPS_TEXTURE;
    plat::DescribeFormat(plat::PixelFormat::Argb8888, want);
    plat::Surface* large = nullptr;
    Check("CreateSurface(IsClipProblem)", plat::CreateSurface(want, plat::PixelFormat::Argb8888, &large));
    // Held in a guard so a failing check below does not leak it.
    std::unique_ptr<plat::Surface, void (*)(plat::Surface*)> hold(large,
                                                                  [](plat::Surface* s) { s->Release(); });

    uint8_t* texels = LockSurface(large);
    // Rows lie 4096 bytes apart, so walking the memory in order gives one-pixel vertical stripes; a
    // padded pitch would bend them, so the walk stays inside the surface whatever it is.
    const size_t bytes = static_cast<size_t>(large->Desc().pitch) * static_cast<size_t>(kClipTextureSize);
    const size_t pixels = std::min(bytes / 4, static_cast<size_t>(kClipTextureSize) * kClipTextureSize);
    std::memset(texels, 0xFF, pixels * 4);
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint8_t v = (i % 2 == 0) ? 255 : 0;
        texels[i * 4 + 0] = v;
        texels[i * 4 + 1] = v;
        texels[i * 4 + 2] = v;
        texels[i * 4 + 3] = 255;
    }
    UnlockSurface(large);

    Check("BeginScene", mDevice->BeginScene());
    // Blending is off so the stripes reach the target unmixed.
    mDevice->SetRenderState(plat::RS_ALPHABLENDENABLE, 0);
    mDevice->SetRenderState(plat::RS_CULLMODE, plat::CULL_NONE);
    mDevice->SetTextureStageState(0, plat::TSS_MIPFILTER, plat::TFILTER_NONE);
    mDevice->SetMaterial(mMaterial);
    // Starting at -2 makes the device clip the left and top edges. Pixel column x then shows texel
    // column x + 2, and the even offset keeps the white stripes on even columns.
    DrawTexture(-2, -2, large);
    mDevice->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_ONE);
    mDevice->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_ZERO);
    Check("EndScene", mDevice->EndScene());

    const uint8_t* target = LockSurface(mRenderSurface);
    bool problem = false;
    // Vertical stripes mean that each column has one colour from top to bottom, so every second
    // column is compared with its own top pixel. Texture coordinates spoiled by clipping make a
    // column cross into a neighbouring stripe, a jump of up to 255 against the limit of 128.
    for (int x = 0; x < kRenderSize && !problem; x += 2)
    {
        const Rgb reference = PixelAt(target, x, 0);
        for (int y = 0; y < kRenderSize; ++y)
        {
            const Rgb c = PixelAt(target, x, y);
            if (std::abs(c.r - reference.r) > 128 || std::abs(c.g - reference.g) > 128 ||
                std::abs(c.b - reference.b) > 128)
            {
                problem = true;
                break;
            }
        }
    }
    UnlockSurface(mRenderSurface);
    if (mForced)
        Save("HardwareTestResults\\IsClipProblem_Primary.bmp", mRenderSurface);
    // The large texture is unbound before the guard releases it, so the device does not keep a
    // pointer to a destroyed surface.
    mDevice->SetTexture(0, nullptr);
    hold.reset();
    if (problem)
        Fail("3D Clipping problem detected");
}

// ---- Start-up

void HardwareTester::RunAtStart(Graphics& graphics, bool forced, bool& recommended, bool& required)
{
    std::string error;
    std::unique_ptr<plat::Device3D> device =
        plat::Device3D::CreateGl(graphics.mWindow, kRenderSize, kRenderSize, error);
    // A null device does not end the function: Run still goes ahead through the wrapper, whose
    // errors make it record a failed test and require safe mode.
    if (device == nullptr)
        gDebugLog.Log("Hardware test: no 3D device: %s", error.c_str());
    else
        graphics.mCardName = device->Facts().description.c_str();
    // The declaration order matters: locals are destroyed in reverse, so the tester goes first and
    // can still reach the wrapper and device while releasing its surfaces.
    HardwareTestDevice host(device.get());
    HardwareTester tester;
    tester.mForced = forced;
    tester.Run(host, graphics.mMinVideoMemoryMB, graphics.mRecommendedVideoMemoryMB);
    // Valid only after Run, which loads both flags from the stored results.
    recommended = tester.mSafeModeRecommended;
    required = tester.mSafeModeRequired;
}

void HardwareTester::Install(Graphics& graphics, bool forced)
{
    // Nothing is tested yet; the work happens when the callback is invoked. It captures the
    // address of the Graphics that stores it, so that object must stay in place: a copy's callback
    // would still act on the original.
    Graphics* g = &graphics;
    graphics.mHardwareTest = [g, forced](bool& recommended, bool& required)
    { RunAtStart(*g, forced, recommended, required); };
}
