// On-demand sounds and shared sound loops, as objects of the application's background manager.
#include "engine/App.h"
#include "engine/audio/OnDemandSound.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundLoop.h"
#include "tests/audio/AudioFixture.h"

#include <gtest/gtest.h>

#include <memory>

using audio_test::AudioFixture;
using audio_test::Constant16;
using audio_test::MakeWav;

namespace
{

// Runs sounds that load when first played and unload after a time without use, and loops that
// several users share. Both live in the manager gApp->mObjects, whose UpdateAll is their clock, so
// the tests count updates rather than seconds. Rendering is separate: it is what lets a playing
// buffer reach its end. A sound joins the manager at a play and leaves when it expires; a loop is
// held there from its setup, and counts starts against stops to know when to fade.
class OnDemand : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        mApp = std::make_unique<App>();
        // One hundred frames at the output rate, so Render(200) is enough to play the blip to its
        // end.
        WriteFile("Sounds\\blip.wav", MakeWav(1, 16, 44100, Constant16(100, 4000)));
    }
    void TearDown() override
    {
        // The App goes before the audio fixture under it is taken down, in the reverse order of
        // SetUp.
        mApp.reset();
        AudioFixture::TearDown();
    }
    static void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            gApp->mObjects.UpdateAll();
    }
    // Read from the buffer itself, in hundredths of a decibel: 0 is full volume and lower values
    // are quieter.
    static int32_t Attenuation(SoundChannel* c)
    {
        int32_t v = 0;
        c->mBuffer->GetVolume(&v);
        return v;
    }

    std::unique_ptr<App> mApp;
};

TEST_F(OnDemand, LoadsAtTheFirstPlayAndExpires)
{
    OnDemandSound s;
    s.SetFile("Sounds\\blip", 1);
    Updates(3);
    EXPECT_EQ(s.mChannels.mCount, 0) << "never played, never loaded";
    EXPECT_FALSE(gApp->mObjects.Holds(&s));

    s.Play();
    // The 1 given to SetFile counts extra channels, so two exist after the load.
    ASSERT_EQ(s.mChannels.mCount, 2);
    EXPECT_TRUE(gApp->mObjects.Holds(&s));
    Render(200); // the blip ends
    // The countdown starts at 12000, so 11999 updates leave it at 1 and the sound loaded; the next
    // one unloads it and takes it out of the manager.
    Updates(11999);
    EXPECT_EQ(s.mChannels.mCount, 2);
    Updates(1);
    EXPECT_EQ(s.mChannels.mCount, 0);
    EXPECT_FALSE(gApp->mObjects.Holds(&s));

    s.Play();
    EXPECT_EQ(s.mChannels.mCount, 2) << "played again, loaded again";
    EXPECT_EQ(s.mExpiry, 12000);
}

TEST_F(OnDemand, EveryPlayRestartsTheExpiry)
{
    OnDemandSound s;
    s.SetFile("Sounds\\blip", 0);
    s.Play();
    Render(200);
    Updates(10000);
    s.Play();
    Render(200);
    // These 11999 updates follow 10000 earlier ones, so a countdown not restarted by the second
    // play would have ended long before.
    Updates(11999);
    EXPECT_EQ(s.mChannels.mCount, 1);
    Updates(1);
    EXPECT_EQ(s.mChannels.mCount, 0);
}

TEST_F(OnDemand, StillPlayingKeepsItLoaded)
{
    OnDemandSound s;
    s.SetFile("Sounds\\blip", 0);
    s.Play();
    // A looping channel does not end by itself, so the sound is still busy when its time runs out.
    s.mChannels.Get<SoundChannel>(0)->PlayLooping(1.0f);
    Updates(12000);
    EXPECT_EQ(s.mChannels.mCount, 1);
    // Expiring while a channel plays does not unload; it sets a new countdown of 15000 updates,
    // after which the channels are looked at again.
    EXPECT_EQ(s.mExpiry, 15000);
    Updates(14999);
    EXPECT_EQ(s.mExpiry, 1);
    s.mChannels.Get<SoundChannel>(0)->Stop();
    Updates(1);
    EXPECT_EQ(s.mChannels.mCount, 0);
    EXPECT_FALSE(gApp->mObjects.Holds(&s));
}

TEST_F(OnDemand, MissingFileComplainsAtEveryPlayButRegistersOnce)
{
    // Counted relative to what the App already holds, so the test does not depend on its own
    // objects.
    int before = gApp->mObjects.Count();
    {
        OnDemandSound s;
        s.SetFile("Sounds\\gone", 0);
        s.Play();
        s.PlayAtRate(2.0f);
        s.PlayAtPitch(1.0);
        // Each of the three ways to play tries the load again and shows its own box, yet the
        // manager gains one entry, not three.
        EXPECT_EQ(Boxes("Sound Error").size(), 3u);
        EXPECT_EQ(gApp->mObjects.Count(), before + 1);
    }
    EXPECT_EQ(gApp->mObjects.Count(), before) << "the destructor unregisters";
}

class Loop : public OnDemand
{
protected:
    void SetUp() override
    {
        OnDemand::SetUp();
        // No extra channels: the sound has a single one, which the loop then plays.
        mSound.Load("Sounds\\blip", 0);
        mLoop = std::make_unique<SoundLoop>();
        mLoop->SetSound(&mSound);
        ASSERT_NE(mLoop->mChannel, nullptr);
    }
    void TearDown() override
    {
        // The loop lets go before its sound is unloaded and before the App with its manager is
        // destroyed.
        mLoop.reset();
        mSound.Unload();
        OnDemand::TearDown();
    }
    Sound mSound;
    std::unique_ptr<SoundLoop> mLoop;
};

TEST_F(Loop, LastStopFadesOut)
{
    EXPECT_TRUE(gApp->mObjects.Holds(mLoop.get()));
    for (int i = 0; i < 3; ++i)
        mLoop->Start();
    mLoop->Stop();
    mLoop->Stop();
    // Three starts and two stops leave one user, so ten updates must not lower the volume.
    Updates(10);
    EXPECT_TRUE(mLoop->mChannel->IsPlaying());
    EXPECT_EQ(Attenuation(mLoop->mChannel), 0);
    uint32_t status = 0;
    mLoop->mChannel->mBuffer->GetStatus(&status);
    EXPECT_TRUE(status & plat::kStatusLooping);

    mLoop->Stop();
    int updates = 0;
    // The limit of 100 keeps the test from hanging if the fade never stops the channel.
    while (mLoop->mChannel->IsPlaying() && updates < 100)
    {
        Updates(1);
        ++updates;
    }
    // 0.025 is not exact in float: forty subtractions from 1.0 leave a tiny positive remainder, so the
    // channel stops on update 41.
    EXPECT_EQ(updates, 41);
    EXPECT_FALSE(mLoop->mStopping);
    EXPECT_EQ(mLoop->mUsers, 0);
}

TEST_F(Loop, StartDuringTheFadeResumesFullVolume)
{
    mLoop->Start();
    mLoop->Stop();
    // Twenty steps of 0.025 bring the volume from 1.0 to about 0.5, the middle of the fade.
    Updates(20);
    EXPECT_EQ(Attenuation(mLoop->mChannel), Audio::VolumeToAttenuation(mLoop->mFadeVolume));
    EXPECT_LT(Attenuation(mLoop->mChannel), 0);
    mLoop->Start();
    EXPECT_EQ(Attenuation(mLoop->mChannel), 0);
    EXPECT_FALSE(mLoop->mStopping);
    // More updates than the 41 of a whole fade, so a fade still running in secret would have
    // stopped the channel.
    Updates(100);
    EXPECT_TRUE(mLoop->mChannel->IsPlaying());
}

TEST_F(Loop, StopWithoutStartDoesNothing)
{
    mLoop->Stop();
    // A stop without a user must not take the count to -1, or the next start would only bring it
    // back to 0.
    EXPECT_EQ(mLoop->mUsers, 0);
    EXPECT_FALSE(mLoop->mStopping);

    SoundLoop empty;
    Sound nothing;
    empty.SetSound(&nothing);
    EXPECT_EQ(empty.mChannel, nullptr);
    empty.Start();
    // With no channel to play, a start is not counted either.
    EXPECT_EQ(empty.mUsers, 0);
}

} // namespace
