// The generated pictures loaded by the engine's own image loader from a fresh copy of the tree.
#include "AssetTree.h"
#include "tools/assetgen/AudioLevels.h"

#include "engine/Audio.h"
#include "engine/Music.h"
#include "engine/Sound.h"
#include "engine/graphics/Image.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace assets_test
{
namespace
{

namespace fs = std::filesystem;

class EngineLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game writes into its folder (cached pictures, settings), so it gets its own copy.
        fs::copy(AssetTree::Shared().Root(), mFolder.Path(), fs::copy_options::recursive);
    }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

TEST_F(EngineLoaders, EveryPictureLoadsWithItsSize)
{
    int pictures = 0;
    for (const ManifestLine& m : AssetTree::Manifest())
    {
        if (m.mKind == "sound")
            continue;
        SCOPED_TRACE(m.mName);
        Image image(m.mName.c_str(), nullptr);
        EXPECT_EQ(image.mWidth, m.mWidth);
        EXPECT_EQ(image.mHeight, m.mHeight);
        ++pictures;
    }
    EXPECT_GT(pictures, 200);
    for (const plat::BoxRecord& box : mBoxes.Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(EngineLoaders, CompanionsGiveTheirPicturesAlpha)
{
    // The dialog box is a JPEG whose companion cuts its rounded corners out.
    Image dialog("Textures\\DialogBox", nullptr);
    ASSERT_GT(dialog.mWidth, 0);
    EXPECT_EQ(dialog.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(dialog.GetPixel(dialog.mWidth / 2, dialog.mHeight / 2) >> 24, 255u);

    // The No button takes the OK button's companion by name and keeps its own colours.
    Image no("Textures\\NoButton", "Textures\\OKButton_Alpha");
    Image ok("Textures\\OKButton", nullptr);
    ASSERT_EQ(no.mWidth, ok.mWidth);
    ASSERT_EQ(no.mHeight, ok.mHeight);
    int differentColour = 0;
    for (int y = 0; y < no.mHeight; y += 3)
        for (int x = 0; x < no.mWidth; x += 3)
        {
            EXPECT_EQ(no.GetPixel(x, y) >> 24, ok.GetPixel(x, y) >> 24) << x << "," << y;
            differentColour += (no.GetPixel(x, y) & 0xFFFFFF) != (ok.GetPixel(x, y) & 0xFFFFFF);
        }
    EXPECT_GT(differentColour, 0);
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(EngineLoaders, TransparentGifPixelsReadAsZero)
{
    Image dot("Textures\\MessageDot", nullptr);
    ASSERT_GT(dot.mWidth, 0);
    EXPECT_EQ(dot.GetPixel(0, 0), 0u);
    EXPECT_EQ(dot.GetPixel(dot.mWidth / 2, dot.mHeight / 2) >> 24, 255u);
}

// Points in screen space of pictures drawn with their top-left corner at the origin, or centred at a
// point, and whether the picture must cover them there or let what lies under it show.
TEST_F(EngineLoaders, PicturesCoverWhereTheirScreensDrawThem)
{
    struct Probe
    {
        const char* picture;
        int originX, originY; // where the picture's top-left corner lands
        int x, y;
        bool opaque;
    };
    // The no-moves sign is centred at (493, 225) with its count 82 right and 52 down of that.
    const int signX = 493 - 170, signY = 225 - 105;
    const Probe kProbes[] = {
        {"Textures\\HighScoreScreenBottom", 0, 0, 0, 0, true},
        {"Textures\\HighScoreScreenBottom", 0, 0, 799, 599, true},
        {"Textures\\HighScoreScreenBottom", 0, 0, 400, 300, true},
        {"Textures\\HighScoreScreenTop", 0, 0, 400, 210, false}, // the first table's title
        {"Textures\\HighScoreScreenTop", 0, 0, 190, 300, false}, // a long name's left end
        {"Textures\\HighScoreScreenTop", 0, 0, 600, 490, false}, // the last row's score
        {"Textures\\HighScoreScreenTop", 0, 0, 5, 300, true},
        {"Textures\\HighScoreScreenTop", 0, 0, 400, 595, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493, 225, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493 + 82, 225 + 52, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493 - 150, 225 - 90, true},
    };
    for (const Probe& p : kProbes)
    {
        SCOPED_TRACE(testing::Message() << p.picture << " at " << p.x << "," << p.y);
        Image image(p.picture, nullptr);
        const int x = p.x - p.originX, y = p.y - p.originY;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight);
        EXPECT_EQ(image.GetPixel(x, y) >> 24, p.opaque ? 255u : 0u);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The same tree with the audio device started on the offline output, so what plays can be measured.
class EngineAudio : public EngineLoaders
{
protected:
    void SetUp() override
    {
        EngineLoaders::SetUp();
        plat::SetAudioBackend(plat::AudioBackend::Offline);
        gAudio.Init(plat::WindowHandle::None);
        ASSERT_NE(gAudio.mDirectSound, nullptr);
        gAudio.SetMusicVolume(1.0f);
    }
    void TearDown() override
    {
        gAudio.Shutdown();
        plat::SetAudioBackend(plat::AudioBackend::Sdl);
    }
    static int Peak(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(plat::RenderAudio(out.data(), frames));
        int peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
};

TEST_F(EngineAudio, EverySoundLoadsAndIsHeard)
{
    int sounds = 0;
    for (const ManifestLine& m : AssetTree::Manifest())
    {
        if (m.mKind != "sound")
            continue;
        SCOPED_TRACE(m.mName);
        Sound sound;
        sound.Load(m.mName.c_str(), 1);
        ASSERT_GT(sound.mChannels.mCount, 0);
        sound.Play();
        EXPECT_GT(Peak(4410), 1000) << "not silent";
        Peak(44100 * 2); // let it finish before the next one
        ++sounds;
    }
    EXPECT_GT(sounds, 70);
    for (const plat::BoxRecord& box : mBoxes.Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(EngineAudio, EverySongOfTheJukeboxPlays)
{
    Music music;
    music.LoadJukebox("music\\jukebox");
    ASSERT_NE(music.mHandle, 0u);
    ASSERT_EQ(music.mSongs.mCount, 10);
    for (int i = 0; i < music.mSongs.mCount; ++i)
    {
        const SongEntry* song = music.mSongs.Get<SongEntry>(i);
        SCOPED_TRACE(song->mName.c_str());
        music.Play(song->mName, true);
        EXPECT_GT(Peak(44100), 1000) << "not silent";
        music.Stop();
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// Each song measured as the game plays it: how long it runs before it loops, its loudness against
// the effects', its stereo width, and the loop point, which must be no harsher than the song itself.
TEST_F(EngineAudio, EverySongRunsAMinuteInStereoAtTheEffectsLoudnessAndLoopsWithoutAClick)
{
    Music music;
    music.LoadJukebox("music\\jukebox");
    ASSERT_EQ(music.mSongs.mCount, 10);
    constexpr int kRate = 44100;
    auto render = [](int frames, std::vector<float>& left, std::vector<float>& right)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(plat::RenderAudio(out.data(), frames));
        for (size_t i = 0; i + 1 < out.size(); i += 2)
        {
            left.push_back(out[i] / 32768.0f);
            right.push_back(out[i + 1] / 32768.0f);
        }
    };
    // High-frequency energy of a few milliseconds: where a click would show.
    auto harshness = [](const std::vector<float>& x, size_t at)
    {
        double e = 0;
        for (size_t i = at; i < at + kRate / 250 && i < x.size(); ++i)
            if (i > 0)
                e += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        return e;
    };
    const double effects = assetgen::FamilyLoudness(assetgen::SoundFamily::Effect);
    std::printf("%-18s %7s %8s %8s %9s %10s %10s\n", "song", "len s", "peak dB", "loud dB", "width dB",
                "loop harsh", "song harsh");
    for (int i = 0; i < music.mSongs.mCount; ++i)
    {
        const SongEntry* song = music.mSongs.Get<SongEntry>(i);
        SCOPED_TRACE(song->mName.c_str());
        // Played once: it ends where the loop would go back.
        std::vector<float> left, right;
        music.Play(song->mName, false);
        for (int second = 0; second < 150; ++second)
        {
            render(kRate, left, right);
            bool quiet = true;
            for (size_t k = left.size() - kRate; k < left.size() && quiet; ++k)
                quiet = std::fabs(left[k]) < 1e-3f && std::fabs(right[k]) < 1e-3f;
            if (quiet && second > 2)
                break;
        }
        music.Stop();
        size_t end = left.size();
        while (end > 0 && std::fabs(left[end - 1]) < 1e-3f && std::fabs(right[end - 1]) < 1e-3f)
            --end;
        const double seconds = end / double(kRate);
        // Played looping, past the loop point.
        std::vector<float> l, r;
        music.Play(song->mName, true);
        render(static_cast<int>(end) + kRate * 2, l, r);
        music.Stop();
        // The end of a single play holds the fading tails; the loop returns a little before it.
        const size_t loopAt = static_cast<size_t>(std::max(0.0, seconds - 2.0) * kRate);
        std::vector<float> mono(loopAt);
        for (size_t k = 0; k < loopAt; ++k)
            mono[k] = (l[k] + r[k]) / 2;
        const double loud = assetgen::MeanLoudnessDb(mono);
        const double width =
            assetgen::WidthDb(std::vector<float>(l.begin(), l.begin() + static_cast<long>(loopAt)),
                              std::vector<float>(r.begin(), r.begin() + static_cast<long>(loopAt)));
        double worstInSong = 0, worstAtLoop = 0;
        for (size_t k = kRate; k + kRate / 250 < loopAt; k += kRate / 250)
            worstInSong = std::max(worstInSong, harshness(l, k) + harshness(r, k));
        for (size_t k = loopAt; k < l.size() - kRate / 250 && k < loopAt + kRate * 2; k += kRate / 500)
            worstAtLoop = std::max(worstAtLoop, harshness(l, k) + harshness(r, k));
        const double peak = std::max(assetgen::PeakDb(l), assetgen::PeakDb(r));
        std::printf("%-18s %7.1f %8.2f %8.2f %9.1f %10.3f %10.3f\n", song->mName.c_str(), seconds, peak, loud,
                    width, worstAtLoop, worstInSong);
        EXPECT_LE(peak, -1.0);
        EXPECT_GE(seconds, 60.0);
        EXPECT_NEAR(loud, effects - assetgen::kMusicBelowEffectsDb, 3.0);
        EXPECT_GT(width, -30.0) << "stereo, not two copies of one channel";
        EXPECT_LE(worstAtLoop, worstInSong) << "the loop point clicks";
    }
}

} // namespace
} // namespace assets_test
