// On-demand sprites and strips: loaded by the first draw, registered once, unloaded after the idle time
// counted in updates, reloaded by the next draw; a missing picture reports once.
#include "engine/App.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCache.h"
#include "engine/graphics/OnDemandSprite.h"
#include "engine/graphics/OnDemandSpriteStrip.h"
#include "engine/graphics/Texture.h"
#include "images/LogText.h"
#include "platform/Files.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

// Runs sprites and strips through a real app inside a temporary scenario, in safe mode unless a
// derived fixture chooses hardware mode. A test writes a small source picture, optionally
// precaches it, then draws and lets updates pass, checking the loaded state, the cache files on
// disk, the log and the recorded error boxes. The app must be started and a frame open before
// anything is drawn, which the fixture does around each test. Sprites are locals of the test body,
// so they are destroyed before the frame ends and the app is finished. Idle time is simulated by
// running 75 * 100 updates with no draw between them.
class OnDemandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is chosen before Start, so that the app comes up in it; the assertion after
        // Start stops the test if the chosen mode did not take effect, since the expected paths
        // and sizes below differ by mode.
        if (HardwareMode())
            mScenario.UseHardwareMode();
        else
            mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_EQ(gGraphics.mSafeMode, !HardwareMode());
        // The frame stays open for the whole test body, so draws can be made anywhere in it, even
        // between long runs of updates; TearDown closes it before the app goes.
        gGraphics.BeginFrame();
    }
    // Called from SetUp, which runs on the finished object, so an override is honoured. From this
    // class's constructor the call would always reach this version.
    virtual bool HardwareMode() const { return false; }
    void TearDown() override
    {
        gGraphics.EndFrame();
        mScenario.Finish();
    }
    // Writes a one-colour source picture at name + ".cached", beside where the sprite looks for
    // its picture and not under the "cached" folder. The ASSERT leaves only this helper on
    // failure, not the calling test.
    static void WritePicture(const char* name, int w, int h)
    {
        Image image;
        image.Create(w, h);
        for (int i = 0; i < w * h; ++i)
            image.mPixels[i] = 0xFF336699u;
        ASSERT_TRUE(image.SaveCached(FormatString("%s.cached", name).c_str()));
    }
    // Advances every registered object n times without drawing, which is how the tests let idle
    // time pass without waiting.
    static void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            gApp->mObjects.UpdateAll();
    }
    // Pixel (x, y) of the picture is 0xFF000000 | x << 8 | y, so a frame's pixels tell where it was cut.
    static void WriteColumns(const char* name, int w, int h)
    {
        Image image;
        image.Create(w, h);
        // x lands in the green byte and y in the blue one, so width and height must stay at or
        // below 256 for the pixels to remain readable: column 14, row 6 gives 0xFF000E06.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *image.GetPixelPtr(x, y) =
                    0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
        ASSERT_TRUE(image.SaveCached(FormatString("%s.cached", name).c_str()));
    }
    struct CacheFile
    {
        Image image;
        // The sizes start at -1, which no picture can have, so a file without a size block can't
        // pass a size check by accident.
        int unscaledWidth = -1;
        int unscaledHeight = -1;
        bool hasOSIZ = false;
    };
    // Reads a cache file directly, without a sprite, so a test sees both the stored pixel size and
    // the unscaled size recorded with it.
    static CacheFile ReadCache(const String& path)
    {
        CacheFile file;
        file.image.LoadCached(path.c_str());
        file.hasOSIZ = GetOSIZSize(file.image, file.unscaledWidth, file.unscaledHeight);
        return file;
    }
    // Counts recorded boxes by caption, so boxes of other kinds don't disturb the number. The cast
    // is needed because the scenario is reached here through a const method.
    size_t LoadErrors() const
    {
        size_t n = 0;
        for (const auto& r : const_cast<Scenario&>(mScenario).Boxes().Records())
            n += r.caption == "Image Load Error";
        return n;
    }
    static std::vector<uint8_t> FileBytes(const String& path)
    {
        std::vector<uint8_t> bytes;
        plat::ReadWholeFile(path.c_str(), bytes, SIZE_MAX);
        return bytes;
    }
    // The search resumes one character after each hit, so overlapping matches count too.
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Every cache file of a sprite and of a strip, damaged each way, is written again as a clean precache
    // writes it, named once in the log, and never reported in a box.
    void ExpectDamagedFilesMadeAgain(const char* mode)
    {
        // 40 columns in 4 frames give frames of 10 x 10 with nothing dropped.
        WriteColumns("Pics\\strip", 40, 10);
        const String spriteFile = FormatString("cached\\%s\\Pics\\strip.cached", mode);
        const auto frameFile = [mode](int k)
        { return FormatString("cached\\%s\\Pics\\strip_dynamic%d.cached", mode, k); };
        {
            // These two only produce the undamaged files. They go out of scope before the damage
            // is done, so the later precaches start with fresh objects.
            OnDemandSprite sprite;
            sprite.Precache("Pics\\strip", nullptr);
            OnDemandSpriteStrip strip;
            strip.Precache("Pics\\strip", 4);
        }
        // Index 0 is the sprite's file and index k + 1 is frame k, so index 3 below means frame 2.
        std::vector<String> files = {spriteFile};
        for (int k = 0; k < 4; ++k)
            files.push_back(frameFile(k));
        // The reference bytes are taken once, before any damage. Comparing whole files later also
        // requires that writing the same picture twice gives identical bytes.
        std::vector<std::vector<uint8_t>> clean;
        for (const String& file : files)
            clean.push_back(FileBytes(file));
        // The garbage case keeps the file's length, so a size check alone would not notice it; the
        // truncated case loses a single byte; the empty case leaves a file that exists but holds
        // nothing. The lambdas capture nothing, which lets them convert to the plain function
        // pointer.
        const struct
        {
            const char* name;
            std::vector<uint8_t> (*damage)(const std::vector<uint8_t>&);
        } cases[] = {
            {"garbage", [](const std::vector<uint8_t>& b) { return std::vector<uint8_t>(b.size(), 0xA5); }},
            {"truncated",
             [](const std::vector<uint8_t>& b) { return std::vector<uint8_t>(b.begin(), b.end() - 1); }},
            {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); }},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The sprite's file and the strip's frame 2 alone: the others stay as written.
            for (size_t i : {size_t(0), size_t(3)})
            {
                // Damage is always applied to the clean bytes, so one case does not build on the
                // one before.
                const std::vector<uint8_t> damaged = c.damage(clean[i]);
                ASSERT_TRUE(plat::WriteWholeFile(files[i].c_str(), damaged.data(), damaged.size()));
            }
            // The log grows through all the cases; the mark limits the counts to what this round's
            // precaches add.
            const size_t mark = LogText().size();
            OnDemandSprite sprite;
            sprite.Precache("Pics\\strip", nullptr);
            OnDemandSpriteStrip strip;
            strip.Precache("Pics\\strip", 4);
            // All five files are compared, the untouched ones included, because the strip must end
            // up whole whichever frame was hit.
            for (size_t i = 0; i < files.size(); ++i)
                EXPECT_EQ(FileBytes(files[i]), clean[i]) << files[i].c_str();
            const std::string log = LogSince(mark);
            // The sprite's path ends in "strip.cached" and is not part of any "strip_dynamic"
            // path, so the two counts don't mix. Frame 0, which was not damaged, must not be named
            // at all.
            EXPECT_EQ(Count(log, files[0].c_str()), 1u) << log;
            EXPECT_EQ(Count(log, files[3].c_str()), 1u) << log;
            EXPECT_EQ(Count(log, files[1].c_str()), 0u) << log;
            // The rebuilt files must also load, not just match byte for byte.
            sprite.Draw(0, 0);
            EXPECT_TRUE(sprite.IsReady());
            ASSERT_NE(strip.GetFrame(2), nullptr);
            EXPECT_TRUE(strip.GetFrame(2)->IsReady());
        }
        // Checked once after the three cases, since boxes accumulate over the whole test.
        EXPECT_TRUE(mScenario.Boxes().Records().empty());
    }
    Scenario mScenario;
};

// Pins the exact idle limit: after 7499 updates without a draw the sprite is still loaded, and
// update 7500 unloads it and takes it off the object list. Naming the sprite neither loads nor
// registers it; only the draw does.
TEST_F(OnDemandTest, UnloadsAfterTheIdleTimeAndReloadsOnTheNextDraw)
{
    WritePicture("Pics\\ball", 20, 10);
    OnDemandSprite sprite;
    sprite.SetName("Pics\\ball");
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_FALSE(gApp->mObjects.Holds(&sprite));
    sprite.DrawCentered(100, 100);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 20);
    EXPECT_TRUE(gApp->mObjects.Holds(&sprite));

    Updates(75 * 100 - 1);
    EXPECT_TRUE(sprite.IsReady());
    Updates(1);
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_FALSE(gApp->mObjects.Holds(&sprite));

    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_TRUE(gApp->mObjects.Holds(&sprite));
}

// 8000 updates are more than the idle limit of 7500, so the sprite would be unloaded if a draw did
// not restart the count. The object count rises by one in total, not by one per draw.
TEST_F(OnDemandTest, DrawnEveryUpdateStaysLoadedAndRegisteredOnce)
{
    WritePicture("Pics\\ball", 8, 8);
    OnDemandSprite sprite;
    sprite.SetName("Pics\\ball");
    const int before = gApp->mObjects.Count();
    for (int i = 0; i < 8000; ++i)
    {
        sprite.Draw(0, 0);
        Updates(1);
    }
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(gApp->mObjects.Count(), before + 1);
}

// A failed draw is tried again by the next one, which is how the picture is found once it exists,
// but the error is reported only for the first failure of each object.
TEST_F(OnDemandTest, MissingPictureReportsOnceAndLoadsWhenItAppears)
{
    OnDemandSprite sprite;
    sprite.SetName("Pics\\late");
    for (int i = 0; i < 3; ++i)
        sprite.Draw(0, 0);
    EXPECT_FALSE(sprite.IsReady());
    EXPECT_EQ(LoadErrors(), 1u);
    WritePicture("Pics\\late", 4, 4);
    // Loads without the name being set again and adds no second report.
    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(LoadErrors(), 1u);
    // A second object reports for itself.
    OnDemandSprite other;
    other.SetName("Pics\\gone");
    other.Draw(0, 0);
    other.Draw(0, 0);
    EXPECT_EQ(LoadErrors(), 2u);
}

// In safe mode the cached picture is shrunk to 0.8, so 100 columns become 80, while the sprite
// still reports 100 x 50 and layout code sees no change.
TEST_F(OnDemandTest, PrecachedSpriteKeepsItsLogicalSize)
{
    WritePicture("Pics\\wide", 100, 50);
    OnDemandSprite sprite;
    sprite.Precache("Pics\\wide", nullptr);
    EXPECT_TRUE(mScenario.Folder().Has("cached/safemode/Pics/wide.cached"));
    sprite.Draw(0, 0);
    ASSERT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 100);
    EXPECT_EQ(sprite.mHeight, 50);
    // The UV span is a fraction of the texture, which may be wider than the picture. Multiplied by
    // the texture width it gives the texels really used: 80.
    EXPECT_NEAR((sprite.mUV.w - sprite.mUV.x) * static_cast<float>(sprite.mTexture->mWidth), 80.0f, 0.01f);
}

// Precaching writes files but loads no frame, so the frame count stays 0 until GetFrame. Asking
// for one frame loads all three, each 99 / 3 = 33 wide, and the strip is registered and unloaded
// as one object.
TEST_F(OnDemandTest, StripLoadsAllFramesOnFirstUseAndUnloads)
{
    WritePicture("Pics\\strip", 99, 30);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 3);
    EXPECT_EQ(strip.mFrameCount, 0);
    Sprite* frame = strip.GetFrame(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(strip.mFrameCount, 3);
    EXPECT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->mWidth, 33);
    EXPECT_EQ(frame->mHeight, 30);
    EXPECT_TRUE(gApp->mObjects.Holds(&strip));
    Updates(75 * 100);
    EXPECT_EQ(strip.mFrameCount, 0);
    EXPECT_FALSE(gApp->mObjects.Holds(&strip));
    // Asking again after the unload loads the strip anew.
    EXPECT_NE(strip.GetFrame(0), nullptr);
}

// 31 columns in 4 frames: whole frames of 7, the last 3 columns dropped; in safe mode 7 x 7 shrinks to
// 5 x 5 at the 0.8 scale (5.6 is not rounded up).
TEST_F(OnDemandTest, SafeModeStripFramesAreCutWholeAndShrunkWithoutRounding)
{
    WriteColumns("Pics\\strip", 31, 7);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 4);
    EXPECT_TRUE(strip.mPrescaled);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Frame k holds source columns 7k to 7k + 6, so its green values divided by 7 give k:
        // frame 2 has 14 to 20, all giving 2. The division tolerates the blending done by the
        // shrink, where an exact comparison would not.
        CacheFile file = ReadCache(FormatString("cached\\safemode\\Pics\\strip_dynamic%d.cached", k));
        EXPECT_EQ(file.image.mWidth, 5);
        EXPECT_EQ(file.image.mHeight, 5);
        ASSERT_TRUE(file.hasOSIZ);
        EXPECT_EQ(file.unscaledWidth, 7);
        EXPECT_EQ(file.unscaledHeight, 7);
        // The first column passes the shrink with most of its weight: still the frame's own columns.
        EXPECT_EQ((file.image.GetPixel(0, 0) >> 8 & 0xFF) / 7, static_cast<uint32_t>(k));
    }
    // The 3 leftover columns must not become a fifth frame.
    EXPECT_FALSE(mScenario.Folder().Has("cached/safemode/Pics/strip_dynamic4.cached"));
    Sprite* frame = strip.GetFrame(3);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsReady());
    // Drawn size comes from the recorded unscaled size, 7 x 7, not from the 5 x 5 pixels in the
    // file.
    EXPECT_EQ(frame->mWidth, 7);
    EXPECT_EQ(frame->mHeight, 7);

    OnDemandSprite sprite;
    sprite.Precache("Pics\\strip", nullptr);
    CacheFile single = ReadCache("cached\\safemode\\Pics\\strip.cached");
    // A single sprite keeps all 31 columns: 31 x 0.8 = 24.8 becomes 24, and 7 x 0.8 = 5.6 becomes
    // 5.
    EXPECT_EQ(single.image.mWidth, 24);
    EXPECT_EQ(single.image.mHeight, 5);
    EXPECT_TRUE(single.hasOSIZ);
    EXPECT_EQ(single.unscaledWidth, 31);
    EXPECT_EQ(single.unscaledHeight, 7);
}

TEST_F(OnDemandTest, OneMissingFrameRewritesTheWholeStrip)
{
    WriteColumns("Pics\\strip", 40, 10);
    const auto frameFile = [](int k)
    { return FormatString("cached\\safemode\\Pics\\strip_dynamic%d.cached", k); };
    // The filesystem calls need the real location of the file, while the cache code is given the
    // path relative to the scenario.
    const auto realFile = [this](int k) {
        return mScenario.Folder().Real(
            FormatString("cached/safemode/Pics/strip_dynamic%d.cached", k).c_str());
    };
    // A stand-in the rebuild must replace: a present frame is not proof that its strip is whole.
    Image marker;
    // Its width of 1 differs from the 8 of a genuine frame, so reading the width back tells
    // whether a file was rewritten.
    marker.Create(1, 1);
    {
        OnDemandSpriteStrip strip;
        strip.Precache("Pics\\strip", 4);
    }
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(
            mScenario.Folder().Has(FormatString("cached/safemode/Pics/strip_dynamic%d.cached", k).c_str()));

    // All present: nothing is written.
    ASSERT_TRUE(marker.SaveCached(frameFile(0).c_str()));
    {
        OnDemandSpriteStrip strip;
        strip.Precache("Pics\\strip", 4);
    }
    // The marker survives, so the precache found every frame present and left the files alone.
    EXPECT_EQ(ReadCache(frameFile(0)).image.mWidth, 1);

    // Frames 0 and 1 present, 2 missing: every frame is written again.
    ASSERT_TRUE(marker.SaveCached(frameFile(1).c_str()));
    // remove returns true only if the file was there, so the gap is known to be real.
    ASSERT_TRUE(std::filesystem::remove(realFile(2)));
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 4);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        CacheFile file = ReadCache(frameFile(k));
        // 40 / 4 = 10 columns, shrunk by 0.8 to 8. Frames 0 and 1 held markers of width 1, so this
        // proves they were replaced along with the missing frame 2.
        EXPECT_EQ(file.image.mWidth, 8);
        EXPECT_EQ(file.image.mHeight, 8);
        EXPECT_TRUE(file.hasOSIZ);
        EXPECT_EQ(file.unscaledWidth, 10);
    }
    ASSERT_NE(strip.GetFrame(1), nullptr);
    EXPECT_EQ(strip.GetFrame(1)->mWidth, 10);
}

TEST_F(OnDemandTest, DamagedCacheFilesAreMadeAgainWithoutABox)
{
    ExpectDamagedFilesMadeAgain("safemode");
}

// Damaged between the precache and the first draw: the draw makes the file again.
TEST_F(OnDemandTest, ACacheFileDamagedAfterThePrecacheIsMadeAgainByTheDraw)
{
    WriteColumns("Pics\\strip", 40, 10);
    OnDemandSprite sprite;
    sprite.Precache("Pics\\strip", nullptr);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 4);
    const String spriteFile = "cached\\safemode\\Pics\\strip.cached";
    const String frameFile = "cached\\safemode\\Pics\\strip_dynamic3.cached";
    // Taken after the precache and before the damage, to compare with what the draws write.
    const std::vector<uint8_t> cleanSprite = FileBytes(spriteFile);
    const std::vector<uint8_t> cleanFrame = FileBytes(frameFile);
    // One file is cut to a single byte and the other to none, so both a too short and an empty
    // file are met at load time.
    ASSERT_TRUE(plat::WriteWholeFile(spriteFile.c_str(), "x", 1));
    ASSERT_TRUE(plat::WriteWholeFile(frameFile.c_str(), "", 0));
    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 40);
    // Frame 3 is the damaged one; GetFrame has to repair it while loading the strip.
    Sprite* frame = strip.GetFrame(3);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->mWidth, 10);
    EXPECT_EQ(FileBytes(spriteFile), cleanSprite);
    EXPECT_EQ(FileBytes(frameFile), cleanFrame);
    EXPECT_TRUE(mScenario.Boxes().Records().empty());
}

// A file where the cache folder goes: nothing can be written, and the pictures are made in memory.
TEST_F(OnDemandTest, ACacheThatCannotBeWrittenIsDrawnFromMemory)
{
    WriteColumns("Pics\\strip", 40, 10);
    // The folder has to go first, because a plain file can't take its name while it exists.
    std::filesystem::remove_all(mScenario.Folder().Real("cached"));
    mScenario.Folder().WriteText("cached", "not a folder");
    const size_t mark = LogText().size();
    OnDemandSprite sprite;
    sprite.Precache("Pics\\strip", nullptr);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 4);
    // One picture is held for the sprite and one per frame for the strip. The log has one line for
    // each Precache call, so two lines stand for five pictures.
    EXPECT_EQ(sprite.mCache.mMemory.size(), 1u);
    EXPECT_EQ(strip.mCache.mMemory.size(), 4u);
    EXPECT_EQ(Count(LogSince(mark), "kept in memory"), 2u);
    // The second round shows that unloading drops the loaded pictures but keeps the copies in
    // memory, as there is no file to load from.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        sprite.Draw(0, 0);
        ASSERT_TRUE(sprite.IsReady());
        EXPECT_EQ(sprite.mWidth, 40);
        EXPECT_EQ(sprite.mHeight, 10);
        Sprite* frame = strip.GetFrame(1);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->IsReady());
        EXPECT_EQ(frame->mWidth, 10);
        // Unloaded, then drawn again from memory.
        Updates(75 * 100);
        EXPECT_FALSE(sprite.IsReady());
        EXPECT_EQ(strip.mFrameCount, 0);
    }
    EXPECT_TRUE(mScenario.Boxes().Records().empty());
    // The file in the way must be left as it was, not replaced by a folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(mScenario.Folder().Real("cached")));
}

// The shipped picture is the one that reports, once, under its own name; it loads when it appears.
TEST_F(OnDemandTest, AMissingShippedPictureReportsOnceUnderItsOwnName)
{
    OnDemandSprite sprite;
    sprite.Precache("Pics\\late", nullptr);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\later", 2);
    sprite.Draw(0, 0);
    sprite.Draw(0, 0);
    // GetFrame gives a frame to look at even when the picture is missing; the frame is just not
    // ready.
    EXPECT_EQ(strip.GetFrame(0)->IsReady(), false);
    // After a full idle time the strip is asked again, and the failure must still not be reported
    // a second time.
    Updates(75 * 100);
    EXPECT_EQ(strip.GetFrame(0)->IsReady(), false);
    std::vector<std::string> texts;
    for (const auto& r : mScenario.Boxes().Records())
        texts.push_back(r.text);
    // Compares the whole list, so it checks the number and order of the boxes too, and that they
    // name the source picture rather than a file under "cached".
    EXPECT_EQ(texts, (std::vector<std::string>{"Could not load image: Pics\\late",
                                               "Could not load image: Pics\\later"}));

    WriteColumns("Pics\\late", 20, 10);
    WriteColumns("Pics\\later", 20, 10);
    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    // The sprite picks up its picture at the very next draw, while the strip is first left idle
    // for its full time before it is asked for a frame again.
    Updates(75 * 100);
    ASSERT_TRUE(strip.GetFrame(1)->IsReady());
    EXPECT_EQ(strip.GetFrame(1)->mWidth, 10);
    // The late load also writes the cache files that the precache could not make.
    EXPECT_TRUE(mScenario.Folder().Has("cached/safemode/Pics/later_dynamic1.cached"));
    EXPECT_EQ(LoadErrors(), 2u);
}

// Repeats the setup with hardware mode on. The tests of the base fixture are not run again for it;
// only those declared with this fixture's name are.
class OnDemandHardwareTest : public OnDemandTest
{
protected:
    bool HardwareMode() const override { return true; }
};

TEST_F(OnDemandHardwareTest, DamagedCacheFilesAreMadeAgainWithoutABox)
{
    ExpectDamagedFilesMadeAgain("hwmode");
}

// Unscaled cache files still say how large their picture is, and strip frames start at whole multiples
// of the frame width (31 / 4 = 7: at 0, 7, 14 and 21).
TEST_F(OnDemandHardwareTest, CacheFilesCarryTheirSizeBlockAndFramesAreCutWhole)
{
    WriteColumns("Pics\\strip", 31, 7);
    OnDemandSpriteStrip strip;
    strip.Precache("Pics\\strip", 4);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        CacheFile file = ReadCache(FormatString("cached\\hwmode\\Pics\\strip_dynamic%d.cached", k));
        ASSERT_EQ(file.image.mWidth, 7);
        ASSERT_EQ(file.image.mHeight, 7);
        ASSERT_TRUE(file.hasOSIZ);
        EXPECT_EQ(file.unscaledWidth, 7);
        EXPECT_EQ(file.unscaledHeight, 7);
        // Nothing is scaled here, so pixels can be compared exactly. For frame 2 the corners are
        // source column 14, row 0 (0xFF000E00) and column 20, row 6 (0xFF001406).
        EXPECT_EQ(file.image.GetPixel(0, 0), 0xFF000000u | static_cast<uint32_t>(7 * k) << 8);
        EXPECT_EQ(file.image.GetPixel(6, 6), 0xFF000000u | static_cast<uint32_t>(7 * k + 6) << 8 | 6u);
    }
    Sprite* frame = strip.GetFrame(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->mWidth, 7);

    OnDemandSprite sprite;
    sprite.Precache("Pics\\strip", nullptr);
    CacheFile single = ReadCache("cached\\hwmode\\Pics\\strip.cached");
    // The single sprite keeps the 3 columns that the strip drops.
    EXPECT_EQ(single.image.mWidth, 31);
    EXPECT_TRUE(single.hasOSIZ);
    EXPECT_EQ(single.unscaledWidth, 31);
    EXPECT_EQ(single.unscaledHeight, 7);
    sprite.Draw(0, 0);
    EXPECT_TRUE(sprite.IsReady());
    EXPECT_EQ(sprite.mWidth, 31);
}

} // namespace
