// The start-up hardware test on the OpenGL device (Mesa's llvmpipe under SDL's offscreen driver), with
// devices that misdraw in the ways the rendering tests look for.
#include "engine/graphics/HardwareTester.h"
#include "engine/files/Registry.h"
#include "engine/graphics/ErrorNames.h"
#include "engine/graphics/Graphics.h"
#include "platform/Device3D.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace plat;
using testing_support::TempFolder;

namespace
{

// Path of the results file in the form the TempFolder calls take. Value() names the same file with
// a backslash, so the two spellings have to be changed together.
constexpr const char* kResults = "HardwareTestResults/Hardware.registry";

// One vertex of the rendering scenes, 32 bytes: four floats, two colours, two texture coordinates.
// DrawPrimitive casts the caller's raw pointer to this type without looking at the vertex format,
// so the layout must stay equal to what the tester passes.
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// Each value other than None is acted on in one override of FaultyDevice: stage states, render
// states, textures or vertices. The other overrides pass their calls on unchanged, so a test sees
// the effect of a single fault.
enum class Fault
{
    None,
    AlphaIgnored,      // texture alpha is taken as opaque
    AdditiveIsNormal,  // destination blend one draws as inverse source alpha
    TextureChangeLost, // a texture keeps the pixels it had when first drawn in a scene
    ClippingWrong,     // vertices past the bottom edge are moved sideways
};

// A device call the tester makes once at the start that the device refuses.
enum class Refusal
{
    None,
    NoTextureFormats,   // cannot list its texture formats
    No32BitArgb,        // lists 16-bit and 32-bit formats, none 32-bit with alpha in the top byte
    VertexBufferCreate, // out of memory for the buffer
    VertexBufferLock,   // already locked
    VertexBufferUnlock  // not locked
};

// The OpenGL device, with one fault and changed facts when asked.
class FaultyDevice : public HardwareTestDevice
{
public:
    // The device is borrowed: the fixture owns it through mGl and has to destroy this wrapper
    // first.
    explicit FaultyDevice(Device3D* device) : HardwareTestDevice(device) {}

    // Starts from the real facts and replaces those for which an optional is set, so a test states
    // just what differs from the OpenGL device.
    DeviceFacts Facts() override
    {
        DeviceFacts f = HardwareTestDevice::Facts();
        if (description)
            f.description = *description;
        if (driver)
            f.driverVersion = *driver;
        // One changed byte of the identifier is enough to count as another card; the "other card"
        // row relies on it.
        if (identifierByte)
            f.identifier[0] = *identifierByte;
        if (freeMemory)
            f.freeVideoMemory = *freeMemory;
        if (maxTexture)
            f.maxTextureWidth = *maxTexture;
        return f;
    }
    // A failure of the real call is passed on before the override is looked at, so setting a
    // desktop cannot hide that failure.
    bool DesktopMode(SurfaceDesc& out) override
    {
        if (!HardwareTestDevice::DesktopMode(out))
            return false;
        if (desktop)
            out = *desktop;
        return true;
    }
    int32_t SetRenderState(uint32_t state, uint32_t value) override
    {
        // State and value must both match. Other destination factors, and a source factor of one,
        // go through as asked.
        if (fault == Fault::AdditiveIsNormal && state == RS_DESTBLEND && value == BLEND_ONE)
            value = BLEND_INVSRCALPHA;
        return HardwareTestDevice::SetRenderState(state, value);
    }
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        // The requested operation is not looked at: whatever alpha operation a scene sets, on
        // whatever stage, is replaced.
        if (fault == Fault::AlphaIgnored && type == TSS_ALPHAOP)
            value = TOP_SELECTARG2; // the diffuse colour's alpha: opaque
        return HardwareTestDevice::SetTextureStageState(stage, type, value);
    }
    // Draws from a copy because the caller's vertices are const and may be used again. The copy is
    // made with or without a fault, so both ways run the same code.
    int32_t DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count) override
    {
        std::vector<ScreenVertex> v(static_cast<const ScreenVertex*>(vertices),
                                    static_cast<const ScreenVertex*>(vertices) + count);
        // Only vertices beyond the bottom edge move, so a shape crossing that edge is sheared and
        // its visible part changes. With a height of 256, a vertex at y = 257 moves 8 to the right
        // and one at y = 256 stays. Scenes that lie inside the target draw as usual.
        if (fault == Fault::ClippingWrong)
            for (ScreenVertex& p : v)
                if (p.y > static_cast<float>(Height()))
                    p.x += 8.0f;
        return HardwareTestDevice::DrawPrimitive(type, fvf, v.data(), count);
    }
    int32_t BeginScene() override
    {
        // Forgetting the texture here makes the first SetTexture of each scene take a new copy.
        // Without it a surface reused in a later scene would still show the pixels of an earlier
        // one, and other scenes would fail too.
        mCopied = nullptr;
        return HardwareTestDevice::BeginScene();
    }
    // For TextureChangeLost the device is given a private copy instead of the caller's texture.
    // Setting the same surface again within the scene binds that copy once more, so pixels written
    // to the surface in between do not show.
    int32_t SetTexture(uint32_t stage, Surface* texture) override
    {
        // Unbinding must reach the real device even with the fault on, or the copy would stay
        // bound after the tester lets go.
        if (fault != Fault::TextureChangeLost || texture == nullptr)
            return HardwareTestDevice::SetTexture(stage, texture);
        if (mCopied != texture)
        {
            // The old copy is unbound before it is released, so that the device does not keep a
            // pointer to a surface that is gone.
            HardwareTestDevice::SetTexture(stage, nullptr);
            mCopy.reset();
            Surface* copy = nullptr;
            EXPECT_EQ(CreateSurface(texture->Desc(), texture->Format(), &copy), DD_OK);
            mCopy.reset(copy);
            mCopy->Blt(nullptr, texture, nullptr);
            // Remembers the caller's surface and not the copy, since the caller's pointer is what
            // the next call is compared with.
            mCopied = texture;
        }
        return HardwareTestDevice::SetTexture(stage, mCopy.get());
    }
    int32_t GetTextureFormats(std::vector<SurfaceDesc>& out) override
    {
        // The real list is fetched first and then overwritten, so a refusal does not depend on
        // what the OpenGL device offers.
        const int32_t result = HardwareTestDevice::GetTextureFormats(out);
        if (refusal == Refusal::NoTextureFormats)
        {
            out.clear();
            return DDERR_GENERIC;
        }
        // The call still succeeds here with two formats listed, so the tester has to turn them
        // down by looking at the descriptions.
        if (refusal == Refusal::No32BitArgb)
        {
            SurfaceDesc rgb565;
            DescribeFormat(PixelFormat::Rgb565, rgb565);
            SurfaceDesc abgr;
            DescribeFormat(PixelFormat::Argb8888, abgr);
            // Only the red and blue masks change places. Bit count and alpha mask stay those of
            // Argb8888, so a check of those two alone would accept this format.
            std::swap(abgr.redMask, abgr.blueMask);
            out = {rgb565, abgr};
        }
        return result;
    }
    int32_t CreateVertexBuffer(uint32_t fvf, uint32_t count, std::unique_ptr<VertexBuffer3D>& out) override
    {
        // Noted before the refusal, so the request can be read even when no buffer is made.
        made = {fvf, count};
        if (refusal == Refusal::VertexBufferCreate)
            return DDERR_OUTOFMEMORY;
        return HardwareTestDevice::CreateVertexBuffer(fvf, count, out);
    }
    int32_t LockVertexBuffer(VertexBuffer3D& buffer, void** out) override
    {
        if (refusal == Refusal::VertexBufferLock)
            return DDERR_SURFACEBUSY;
        return HardwareTestDevice::LockVertexBuffer(buffer, out);
    }
    // A refused unlock does not reach the real device and leaves the recorded bytes alone. After
    // one that goes through, the whole buffer is copied out while it still exists: vertex size
    // times count, which for the textured quad is 20 x 4 = 80 bytes.
    int32_t UnlockVertexBuffer(VertexBuffer3D& buffer) override
    {
        if (refusal == Refusal::VertexBufferUnlock)
            return DDERR_NOTLOCKED;
        const int32_t result = HardwareTestDevice::UnlockVertexBuffer(buffer);
        written.assign(buffer.Vertices(), buffer.Vertices() + VertexSize(buffer.Format()) * buffer.Count());
        return result;
    }
    // Members are destroyed after this body has run, so the copy has to be unbound here, before
    // mCopy releases it. The wrapped device must still be alive at this point.
    ~FaultyDevice() override
    {
        if (mCopy != nullptr)
            HardwareTestDevice::SetTexture(0, nullptr);
    }

    Fault fault = Fault::None;
    // For this and the optionals below, unset means the real device's answer is given. The
    // "llvmpipe" row uses reset() to get the true description back.
    std::optional<std::string> description;
    std::optional<std::string> driver;
    std::optional<uint8_t> identifierByte;
    std::optional<uint64_t> freeMemory;
    std::optional<int32_t> maxTexture;
    std::optional<SurfaceDesc> desktop;
    Refusal refusal = Refusal::None;
    // The vertex buffer asked for (format, count) and its bytes when it was unlocked.
    std::pair<uint32_t, uint32_t> made;
    // A refused unlock keeps the bytes of the last one that went through.
    std::vector<uint8_t> written;

private:
    // Surfaces are given back with Release(), so the default deleter of unique_ptr would not do.
    struct Releaser
    {
        void operator()(Surface* s) const { s->Release(); }
    };
    std::unique_ptr<Surface, Releaser> mCopy;
    // Not owned, and used for pointer comparison only.
    Surface* mCopied = nullptr;
};

// The two flags copied out of a tester that lives only as long as RunTester().
struct Outcome
{
    bool required = false;
    bool recommended = false;
};

class HardwareTesterTest : public testing::Test
{
protected:
    // When an ASSERT fails here, GoogleTest skips the test body but still calls TearDown(), which
    // therefore has to cope with a window or device that was not made.
    void SetUp() override
    {
        ASSERT_TRUE(InitVideo()) << VideoError();
        WindowOptions options;
        options.width = HardwareTester::kRenderSize;
        options.height = HardwareTester::kRenderSize;
        options.openGL = true;
        mWindow = CreateTopLevelWindow(options, nullptr);
        ASSERT_NE(mWindow, WindowHandle::None) << VideoError();
        std::string error;
        mGl = Device3D::CreateGl(mWindow, HardwareTester::kRenderSize, HardwareTester::kRenderSize, error);
        ASSERT_NE(mGl, nullptr) << error;
        mDevice = std::make_unique<FaultyDevice>(mGl.get());
        // llvmpipe is not a supported card; these runs count it as one unless a case says otherwise.
        mDevice->description = "Test NVIDIA card";
    }
    // Takes things down in the reverse order of SetUp(): the wrapper may still unbind a texture on
    // the device, the device draws to the window, and the window belongs to the video system.
    void TearDown() override
    {
        mDevice.reset();
        mGl.reset();
        if (mWindow != WindowHandle::None)
            DestroyWindow(mWindow);
        ShutdownVideo();
    }

    // Acts as one start of the program. The tester is new each time, so whatever a later start
    // knows of an earlier one has come through the results file.
    Outcome RunTester(bool forced = false)
    {
        HardwareTester tester;
        tester.mForced = forced;
        tester.Run(*mDevice, 6, 14);
        // These come from the tester's members, not from the file. Tests compare them with Value()
        // to see that both agree.
        return {tester.mSafeModeRequired, tester.mSafeModeRecommended};
    }
    // Loads the file anew on each call, so it shows what the last run really wrote. A missing key
    // reads as "<absent>", which keeps it apart from a key with an empty value.
    std::string Value(const char* key)
    {
        Registry r;
        r.Load("HardwareTestResults\\Hardware.registry");
        r.mReadOnly = true;
        return r.Find(key) != nullptr ? r.GetString(key).c_str() : "<absent>";
    }
    // Rewrites one line of the results file; a null value deletes it.
    void Edit(const char* key, const char* value)
    {
        // Works on the raw text and not through Registry, so the other lines keep their exact
        // bytes.
        const std::string text = mFolder.ReadText(kResults);
        std::string out;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find("\r\n", start);
            // The line end is counted as part of the line, so a deleted line leaves no blank one
            // behind. A last line without a line end runs to the end of the text.
            end = end == std::string::npos ? text.size() : end + 2;
            const std::string line = text.substr(start, end - start);
            // Looking for the match at position 0 only makes this a test for a prefix. The "="
            // keeps longer keys out: "HWTEST::DXVersion=" does not match the line of
            // HWTEST::DXVersionChanged. A key that is not in the file is not added.
            if (line.rfind(std::string(key) + "=", 0) != 0)
                out += line;
            else if (value != nullptr)
                out += std::string(key) + "=" + value + "\r\n";
            start = end;
        }
        mFolder.WriteText(kResults, out);
    }

    TempFolder mFolder;
    WindowHandle mWindow = WindowHandle::None;
    std::unique_ptr<Device3D> mGl;
    std::unique_ptr<FaultyDevice> mDevice;
};

TEST_F(HardwareTesterTest, EveryRenderingTestPassesOnTheOpenGlDeviceAndTheResultsAreWritten)
{
    const Outcome o = RunTester();
    EXPECT_FALSE(o.required);
    EXPECT_FALSE(o.recommended) << Value("HWTEST::Warnings");
    EXPECT_EQ(Value("HWTEST::HWTesterVersion"), "1");
    // No results are stored yet, and a card without a record counts as changed.
    EXPECT_EQ(Value("HWTEST::CardChanged"), "true");
    EXPECT_EQ(Value("HWTEST::DXVersion"), mGl->Facts().driverVersion);
    EXPECT_EQ(Value("HWTEST::DXVersionChanged"), "true");
    EXPECT_EQ(Value("HWTEST::DeviceDescription"), "Test NVIDIA card");
    EXPECT_EQ(Value("HWTEST::SafeModeRequired"), "false");
    EXPECT_EQ(Value("HWTEST::SafeModeRecommended"), "false");
    EXPECT_EQ(Value("HWTEST::FailReason"), "(none)");
    EXPECT_EQ(Value("HWTEST::Warnings"), "(none)");
    // Asked of the real device, since the tester must leave none of its textures bound.
    EXPECT_EQ(mGl->GetTexture(), nullptr);
}

TEST_F(HardwareTesterTest, EachMisdrawingDeviceChangesTheResults)
{
    struct Case
    {
        Fault fault;
        bool required;
        const char* failReason;
        const char* warnings;
    } cases[] = {
        // Alpha ignored fails the alpha scene before the additive-with-alpha scene could warn.
        {Fault::AlphaIgnored, true, "No alpha blending detected", "(none)"},
        {Fault::AdditiveIsNormal, false, "(none)", "No additive blending detected"},
        {Fault::TextureChangeLost, true, "Texture Switching Failed", "(none)"},
        {Fault::ClippingWrong, true, "3D Clipping problem detected", "(none)"},
    };
    // The same wrapper serves all rows, with its fault replaced each time.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failReason);
        // With the last row's results still there, card, driver and tester version would match and
        // the tester would run nothing.
        DeleteTree("HardwareTestResults");
        mDevice->fault = c.fault;
        const Outcome o = RunTester();
        EXPECT_EQ(o.required, c.required);
        // Holds for failures and warnings alike: a failure sets both flags, a warning only this
        // one.
        EXPECT_TRUE(o.recommended);
        EXPECT_EQ(Value("HWTEST::FailReason"), c.failReason);
        EXPECT_EQ(Value("HWTEST::Warnings"), c.warnings);
        EXPECT_EQ(Value("HWTEST::SafeModeRequired"), c.required ? "true" : "false");
        EXPECT_EQ(Value("HWTEST::SafeModeRecommended"), "true");
    }
}

TEST_F(HardwareTesterTest, TheTextureFormatAndTheVertexBufferAreChecked)
{
    // A passing run fills a 4-vertex buffer of position and one texture coordinate pair with the quad.
    RunTester();
    EXPECT_EQ(mDevice->made, std::make_pair(FVF_TEXTURED, 4u));
    // Four rows of x, y, z, u, v for a 64 x 64 quad, in the order top left, bottom left, top
    // right, bottom right. The texture coordinates go from 0 to 1 across it.
    const float quad[20] = {0, 0, 0, 0, 0, 0, 64, 0, 0, 1, 64, 0, 0, 1, 0, 64, 64, 0, 1, 1};
    // This has to stop the test on a mismatch, because memcmp would read past the end of a shorter
    // vector.
    ASSERT_EQ(mDevice->written.size(), sizeof quad);
    EXPECT_EQ(std::memcmp(mDevice->written.data(), quad, sizeof quad), 0);

    struct Case
    {
        Refusal refusal;
        // A std::string because three of the reasons are put together at run time from the error's
        // name.
        std::string failReason;
    } cases[] = {
        {Refusal::NoTextureFormats, "32-Bit (ARGB) texture format not supported"},
        {Refusal::No32BitArgb, "32-Bit (ARGB) texture format not supported"},
        {Refusal::VertexBufferCreate,
         std::string("CreateVertexBuffer: ") + ErrorNameText(DDERR_OUTOFMEMORY).c_str()},
        {Refusal::VertexBufferLock,
         std::string("VertexBuffer->Lock: ") + ErrorNameText(DDERR_SURFACEBUSY).c_str()},
        {Refusal::VertexBufferUnlock,
         std::string("VertexBuffer->Unlock: ") + ErrorNameText(DDERR_NOTLOCKED).c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failReason);
        DeleteTree("HardwareTestResults");
        mDevice->refusal = c.refusal;
        const Outcome o = RunTester();
        EXPECT_TRUE(o.required);
        EXPECT_TRUE(o.recommended);
        EXPECT_EQ(Value("HWTEST::FailReason"), c.failReason);
        EXPECT_EQ(Value("HWTEST::SafeModeRequired"), "true");
        // What the failing run made is let go: nothing stays bound to the device.
        EXPECT_EQ(mGl->GetTexture(), nullptr);
    }
}

TEST_F(HardwareTesterTest, AlphaIgnoredSaturatesTheAdditiveAlphaScene)
{
    // With the alpha scene passing, an additive-with-alpha draw that ignores alpha is caught on its own.
    class AdditiveAlphaIgnored : public FaultyDevice
    {
    public:
        using FaultyDevice::FaultyDevice;
        // Turns source alpha plus one into one plus one, whichever factor is set first.
        // Destination first: mAdditive is already true when BLEND_SRCALPHA arrives, and it becomes
        // BLEND_ONE. Source first: the later destination call sets the source factor again. Normal
        // alpha blending is left alone, so the alpha scene passes.
        int32_t SetRenderState(uint32_t state, uint32_t value) override
        {
            mAdditive = state == RS_DESTBLEND ? value == BLEND_ONE : mAdditive;
            if (state == RS_SRCBLEND && value == BLEND_SRCALPHA && mAdditive)
                value = BLEND_ONE;
            if (state == RS_DESTBLEND && value == BLEND_ONE)
                FaultyDevice::SetRenderState(RS_SRCBLEND, BLEND_ONE);
            // Goes on through FaultyDevice and not past it, so a fault set there would still take
            // effect.
            return FaultyDevice::SetRenderState(state, value);
        }
        bool mAdditive = false;
    };
    mDevice = std::make_unique<AdditiveAlphaIgnored>(mGl.get());
    // A new wrapper has no overrides, so the description is set again. It has to be one the tester
    // supports, or a second warning would join the expected one.
    mDevice->description = "RADEON";
    const Outcome o = RunTester();
    EXPECT_FALSE(o.required);
    EXPECT_TRUE(o.recommended);
    EXPECT_EQ(Value("HWTEST::Warnings"), "No alpha+additive blending detected");
}

TEST_F(HardwareTesterTest, RunDecisionAndDeviceChecks)
{
    // 1024 x 768 x 2 bytes are 1.5 MB. With the free memory of the rows below this gives 5.5 MB,
    // which fails, and 10 and 9.5 MB, which only warn.
    SurfaceDesc desktop1024x768x16;
    desktop1024x768x16.width = 1024;
    desktop1024x768x16.height = 768;
    desktop1024x768x16.bitCount = 16;
    struct Case
    {
        const char* name;
        std::function<void(FaultyDevice&)> second; // what differs at the second start
        const char* editKey;                       // changed in the stored results before it
        const char* editValue;
        bool forced;
        // Whether the second start is expected to run the tests or to hand back the stored
        // results.
        bool runs;
        bool required;
        bool recommended;
        // Null where the text depends on the renderer's own name; a part of it is looked for
        // instead.
        const char* warnings;
        const char* failReason;
    };
    const uint64_t MB = 1u << 20;
    // Rows that change memory, texture size or description also change the driver text. The "other
    // driver" row shows that this alone brings on a new run; otherwise the changed facts might not
    // be tested.
    const Case cases[] = {
        {"same card, driver and tester", [](FaultyDevice&) {}, nullptr, nullptr, false, false, false, false,
         "(none)", "(none)"},
        {"forced", [](FaultyDevice&) {}, nullptr, nullptr, true, true, false, false, "(none)", "(none)"},
        {"other card", [](FaultyDevice& d) { d.identifierByte = 0x5A; }, nullptr, nullptr, false, true, false,
         false, "(none)", "(none)"},
        {"other driver", [](FaultyDevice& d) { d.driver = "other 2.0"; }, nullptr, nullptr, false, true,
         false, false, "(none)", "(none)"},
        {"1.5 MB desktop and 4 MB free",
         [&](FaultyDevice& d) { d.desktop = desktop1024x768x16, d.freeMemory = 4 * MB, d.driver = "x"; },
         nullptr, nullptr, false, true, true, true, "(none)", "Not enought video memory"},
        {"10 MB",
         [&](FaultyDevice& d)
         { d.desktop = desktop1024x768x16, d.freeMemory = 8 * MB + MB / 2, d.driver = "x"; },
         nullptr, nullptr, false, true, false, true, "Low video memory", "(none)"},
        {"small textures", [](FaultyDevice& d) { d.maxTexture = 512, d.driver = "x"; }, nullptr, nullptr,
         false, true, true, true, "(none)", "Large textures not supported"},
        {"llvmpipe", [](FaultyDevice& d) { d.description.reset(), d.driver = "x"; }, nullptr, nullptr, false,
         true, false, true, nullptr, "(none)"},
        {"card identifier removed", [](FaultyDevice&) {}, "HWTEST::CardGUID", nullptr, false, true, false,
         false, "(none)", "(none)"},
        {"other tester version", [](FaultyDevice&) {}, "HWTEST::HWTesterVersion", "2", false, true, false,
         false, "(none)", "(none)"},
        {"two warnings",
         [&](FaultyDevice& d) {
             // The warning is expected with the name trimmed and in capitals, after the one about
             // memory.
             d.description = " S3 Savage4 ", d.desktop = desktop1024x768x16, d.freeMemory = 8 * MB,
             d.driver = "x";
         },
         nullptr, nullptr, false, true, false, true,
         "Low video memory, \"S3 SAVAGE4\" is an unsupported card", "(none)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteTree("HardwareTestResults");
        // A new wrapper for each row, so the overrides of one row do not carry over into the next.
        mDevice = std::make_unique<FaultyDevice>(mGl.get());
        mDevice->description = "Test NVIDIA card";
        // The first start, on unchanged facts, stores the results that the second start will
        // compare with.
        RunTester();
        // A stored result the second start must hand back when it runs nothing.
        Edit("HWTEST::SafeModeRecommended", "true");
        // This text must be gone afterwards in every row that names its warnings. The row that
        // runs nothing also expects "(none)".
        Edit("HWTEST::Warnings", "stale");
        if (c.editKey != nullptr)
            Edit(c.editKey, c.editValue);
        // Applied after the first start, so that just the second one sees the difference.
        c.second(*mDevice);
        const Outcome o = RunTester(c.forced);
        EXPECT_EQ(Value("HWTEST::CardChanged"), c.runs ? "true" : "false");
        EXPECT_EQ(o.required, c.required);
        // A start that runs nothing must return the "true" edited in above; one that runs must
        // replace it with its own finding.
        EXPECT_EQ(o.recommended, c.runs ? c.recommended : true);
        if (c.warnings != nullptr)
            EXPECT_EQ(Value("HWTEST::Warnings"), c.warnings);
        else
            EXPECT_NE(Value("HWTEST::Warnings").find("LLVMPIPE"), std::string::npos)
                << Value("HWTEST::Warnings");
        EXPECT_EQ(Value("HWTEST::FailReason"), c.failReason);
    }
}

// A card is supported when its description contains one of the listed fragments, whatever the case
// of the letters: "savage" matches "S3 Savage4". "savage " with its blank does not, since a 4
// follows the e.
TEST_F(HardwareTesterTest, SupportedCardFragments)
{
    struct Case
    {
        const char* description;
        const char* supported; // stored list, or null
        bool warns;
    } cases[] = {
        {"S3 Savage4", nullptr, true},
        {"S3 Savage4", "foo,savage", false},
        {"S3 Savage4", "savage ,foo", true}, // items are taken as written, blank included
        {"Mobility Radeon 9000", nullptr, false},
        {"rage pro by ati", nullptr, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // Also removes the list stored by the row before, so a null row falls back on the tester's
        // own fragments.
        DeleteTree("HardwareTestResults");
        // The file holds just the list and no card identifier, so the tester still runs its tests.
        if (c.supported != nullptr)
            mFolder.WriteText(kResults, std::string("HWTEST::SupportedCards=") + c.supported + "\r\n");
        mDevice->description = c.description;
        const Outcome o = RunTester();
        EXPECT_EQ(o.recommended, c.warns) << Value("HWTEST::Warnings");
        EXPECT_FALSE(o.required);
    }
}

TEST_F(HardwareTesterTest, ResultsLeadToTheSafeModeChoiceAndSurviveTheNextStart)
{
    mDevice->fault = Fault::TextureChangeLost;
    RunTester();
    mDevice->fault = Fault::None; // the second start runs nothing, so the stored failure holds
    // Two rounds, because a start that runs nothing writes the file as well: the second round
    // reads what the first one left.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        const Outcome o = RunTester();
        EXPECT_TRUE(o.required);
        EXPECT_TRUE(o.recommended);
        EXPECT_EQ(Value("HWTEST::CardChanged"), "false");
        EXPECT_EQ(Value("HWTEST::FailReason"), "Texture Switching Failed");

        Graphics g;
        // The flags are handed over by hand before LoadConfig(), which turns them into the safe
        // mode setting that is checked and stored.
        g.mSafeModeRecommended = o.recommended;
        g.mSafeModeRequired = o.required;
        g.LoadConfig();
        EXPECT_TRUE(g.mSafeMode);
        EXPECT_NE(mFolder.ReadText("Profiles/CONFIG.CFG").find("DX::SafeMode=true\r\n"), std::string::npos);
    }
    // A passing card leaves a fresh settings file in hardware mode.
    DeleteTree("HardwareTestResults");
    // The settings file from the loop already holds DX::SafeMode=true, so it has to go for the
    // last check to be about a fresh one.
    DeleteTree("Profiles");
    const Outcome o = RunTester();
    Graphics g;
    g.mSafeModeRecommended = o.recommended;
    g.mSafeModeRequired = o.required;
    g.LoadConfig();
    EXPECT_FALSE(g.mSafeMode);
    EXPECT_NE(mFolder.ReadText("Profiles/CONFIG.CFG").find("DX::SafeMode=false\r\n"), std::string::npos);
}

TEST_F(HardwareTesterTest, ForcedRunBeepsAndWritesEachSurfaceAsA24BitBottomUpBitmap)
{
    // The counter may already hold beeps from elsewhere, so only the difference is checked.
    const uint32_t beeps = BeepCount();
    RunTester(true);
    EXPECT_EQ(BeepCount(), beeps + 1);
    struct Picture
    {
        const char* name;
        int size;
    } pictures[] = {
        {"InitialPrimarySurface", 256},          {"InitialTextureSurface", 64},
        {"IsAlphaCapable_Primary", 256},         {"IsAlphaCapable_Texture", 64},
        {"IsAdditiveCapable_Primary", 256},      {"IsAdditiveCapable_Texture", 64},
        {"IsAdditiveAlphaCapable_Primary", 256}, {"IsAdditiveAlphaCapable_Texture", 64},
        {"IsTextureSwitchingOK_Primary", 256},   {"IsClipProblem_Primary", 256},
    };
    for (const Picture& p : pictures)
    {
        SCOPED_TRACE(p.name);
        const std::string bmp = mFolder.ReadText(std::string("HardwareTestResults/") + p.name + ".bmp");
        // 54 bytes of headers (14 + 40), then three bytes a pixel: 54 + 256 x 256 x 3 = 196662.
        // Rows need no padding, as 768 and 192 bytes are multiples of four. A shorter file stops
        // the test here, before the header is read.
        ASSERT_EQ(bmp.size(), 54u + static_cast<size_t>(p.size * p.size * 3));
        // Copies the four bytes because the header fields are not aligned. The value comes out
        // right on a little-endian machine, as BMP stores the low byte first.
        auto u32 = [&bmp](size_t at)
        {
            uint32_t v = 0;
            std::memcpy(&v, bmp.data() + at, 4);
            return v;
        };
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        // The offsets read here and below are those of the BMP headers: 10 start of the pixels, 18
        // width, 22 height, 28 bits per pixel.
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(u32(18), static_cast<uint32_t>(p.size));
        EXPECT_EQ(u32(22), static_cast<uint32_t>(p.size)); // positive height: bottom row first
        EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
    }
    // The alpha scene's top row is the last row of the file: black on the left, white at the right end.
    const std::string alpha = mFolder.ReadText("HardwareTestResults/IsAlphaCapable_Primary.bmp");
    // Skips the headers and 255 rows of 768 bytes, which gives 195894. The quad is 64 pixels wide,
    // so pixel 63 of this row is its last column.
    const size_t top = 54 + 255 * 256 * 3;
    EXPECT_LT(static_cast<uint8_t>(alpha[top]), 8);
    EXPECT_GT(static_cast<uint8_t>(alpha[top + 63 * 3]), 240);
    EXPECT_EQ(static_cast<uint8_t>(alpha[54]), 0); // bottom row: nothing drawn there
    // A run without the switch dumps nothing.
    DeleteTree("HardwareTestResults");
    RunTester();
    EXPECT_FALSE(mFolder.Has("HardwareTestResults/IsClipProblem_Primary.bmp"));
}

TEST_F(HardwareTesterTest, DamagedResultsFileTestsAgain)
{
    const char* files[] = {
        "HWTEST::CardGUID=1,2,x,999999999999,-5\r\nHWTEST::HWTesterVersion=one\r\n",
        "HWTEST::CardGUID=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n\x01\xff=\r\n",
        "\xff\xfe\x00garbage without separators",
    };
    for (const char* text : files)
    {
        SCOPED_TRACE(text);
        // Overwrites what the run before stored, so each text is what its own run starts from.
        mFolder.WriteText(kResults, text);
        const Outcome o = RunTester();
        EXPECT_FALSE(o.required);
        // Damaged contents count as no record of the card: the tests run and the file gets proper
        // values again.
        EXPECT_EQ(Value("HWTEST::CardChanged"), "true");
        EXPECT_EQ(Value("HWTEST::HWTesterVersion"), "1");
    }
}

TEST_F(HardwareTesterTest, InstalledTestFeedsTheGraphicsDevice)
{
    // The wrapper goes before the device it points to, as in TearDown().
    mDevice.reset();
    mGl.reset(); // the installed test makes its own device on the window
    Graphics g;
    g.mWindow = mWindow;
    HardwareTester::Install(g, false);
    ASSERT_TRUE(g.mHardwareTest);
    // Both flags start as the opposite of what is expected, so a callback that left one untouched
    // would be noticed.
    bool recommended = false;
    bool required = true;
    g.mHardwareTest(recommended, required);
    EXPECT_FALSE(required) << Value("HWTEST::FailReason");
    // llvmpipe is no supported card.
    EXPECT_TRUE(recommended);
    EXPECT_NE(Value("HWTEST::Warnings").find("\" is an unsupported card"), std::string::npos);
    EXPECT_EQ(Value("HWTEST::SafeModeRecommended"), "true");
}

TEST(HardwareTesterPixels, ReadPixelFollowsTheMasks)
{
    auto desc = [](PixelFormat f)
    {
        SurfaceDesc d;
        DescribeFormat(f, d);
        return d;
    };
    // Without masks there is no telling where a channel lies, and black is expected.
    SurfaceDesc noMasks;
    noMasks.bitCount = 32;
    // The masks are good but the bit count is not one the reader handles, so this must come out
    // black too.
    SurfaceDesc odd = desc(PixelFormat::Xrgb8888);
    odd.bitCount = 24;
    struct Case
    {
        SurfaceDesc d;
        uint32_t pixel;
        HardwareTester::Rgb want;
    } cases[] = {
        {desc(PixelFormat::Xrgb8888), 0xFF102030u, {0x10, 0x20, 0x30}},
        {desc(PixelFormat::Rgb565), 0xF800u, {255, 0, 0}},
        {desc(PixelFormat::Rgb565), 0x07E0u, {0, 255, 0}},
        {desc(PixelFormat::Rgb565), 0x0010u, {0, 0, 131}}, // 16 of 31, truncated
        {desc(PixelFormat::Rgb555), 0x7C1Fu, {255, 0, 255}},
        {noMasks, 0xFFFFFFFFu, {0, 0, 0}},
        {odd, 0xFFFFFFFFu, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Always four bytes, though the 16-bit formats use two. On a little-endian machine those
        // are the first two, where the pixel's value lies.
        uint8_t bytes[4];
        std::memcpy(bytes, &c.pixel, 4);
        EXPECT_EQ(HardwareTester::ReadPixel(c.d, bytes), c.want) << std::hex << c.pixel;
    }
}

TEST(HardwareTesterNoDevice, WithoutA3DDeviceTheRunFailsAndIsSaved)
{
    // There is no fixture here, so the folder must exist before the run writes its results.
    TempFolder folder;
    // The wrapper accepts a null device, and the first question put to it then fails with the
    // general error.
    HardwareTestDevice none(nullptr);
    HardwareTester tester;
    tester.Run(none, 6, 14);
    EXPECT_TRUE(tester.mSafeModeRequired);
    EXPECT_TRUE(tester.mSafeModeRecommended);
    const std::string reason = std::string("GetDeviceIdentifier: ") + ErrorNameText(DDERR_GENERIC).c_str();
    // The results are saved even though the run ends at its first step. The line end in the
    // pattern makes sure that the reason is the whole value.
    EXPECT_NE(folder.ReadText(kResults).find("HWTEST::FailReason=" + reason + "\r\n"), std::string::npos);
}

} // namespace
