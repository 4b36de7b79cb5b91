// A bare application in a fresh program folder on a manual clock, the sound device on the offline
// output, a small font built in memory and a parent gadget that counts what it is told.
#pragma once

#include "engine/App.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/graphics/Font.h"
#include "engine/gui/Gadget.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

class ListeningGadget : public Gadget
{
public:
    explicit ListeningGadget(int w = 640, int h = 480) { SetRect(0, 0, w, h); }
    void Notify(Object* sender) override { mHeard.push_back(sender); }
    std::vector<Object*> mHeard;
};

// Every play asked of it while the device is up is counted.
class CountingSound : public Sound
{
public:
    void Prepare() override { ++mPlays; }
    int mPlays = 0;
};

// Letters and digits 10 wide, space 5; '~' has no glyph.
inline void BuildTestFont(Font& font)
{
    font.mLoaded = true;
    font.mSpaceWidth = 5.0f;
    font.mLineHeight = 16.0f;
    font.mGlyphs[static_cast<uint8_t>(' ')].mPresent = true;
    font.mGlyphs[static_cast<uint8_t>(' ')].mAdvance = 5.0f;
    for (int c = 33; c < 127; ++c)
    {
        if (c == '~')
            continue;
        font.mGlyphs[c].mPresent = true;
        font.mGlyphs[c].mAdvance = 10.0f;
    }
}

// The application is made before, and destroyed after, the widgets a test holds as members.
template <class AppType> class WidgetFixtureFor : public ::testing::Test
{
protected:
    WidgetFixtureFor()
    {
        plat::SetClock(&mClock);
        plat::SetAudioBackend(plat::AudioBackend::Offline);
        mApp = std::make_unique<AppType>();
        gAudio.Init(plat::WindowHandle::None);
        gGadgetPresses = 0;
        mParent = std::make_unique<ListeningGadget>();
        mApp->mGadgets.Add(mParent.get());
        BuildTestFont(mFont);
    }
    ~WidgetFixtureFor() override
    {
        mParent.reset();
        gAudio.Shutdown();
        mApp.reset();
        plat::SetAudioBackend(plat::AudioBackend::Sdl);
        plat::SetClock(nullptr);
    }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
    plat::ManualClock mClock;
    std::unique_ptr<AppType> mApp;
    std::unique_ptr<ListeningGadget> mParent;
    Font mFont;
};

using WidgetFixture = WidgetFixtureFor<App>;
