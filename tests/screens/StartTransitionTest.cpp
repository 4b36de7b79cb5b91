// A game started from the menu's dialogs, over the real game in both display modes: the star wipe seen
// frame by frame from the click on the last dialog's button. Each drawn frame is checked against the star
// picture at the scale it was drawn with (how much of the screen is yellow, and where), the updates each
// half takes, and, while it opens, that the yellow bands meet the star's picture with no row or column of
// the screen showing through between them. Every sixth frame is written as start-*.png.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/dialogs/DifficultyDialog.h"
#include "game/screens/HowToPlay.h"
#include "game/screens/MainMenu.h"
#include "screens/ScreenDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using screen_driver::Centre;

bool IsYellow(uint32_t p)
{
    return ((p >> 16) & 0xFFu) >= 240 && ((p >> 8) & 0xFFu) >= 240 && (p & 0xFFu) <= 16;
}

// What one drawn frame showed, as the transition stood when it was drawn.
struct Frame
{
    int update = 0;
    // The scenario clock when it was drawn.
    uint32_t ms = 0;
    bool star = false;
    int phase = 0;
    float scale = 0.0f;
    bool switching = false;
    bool gameScreen = false;
    std::vector<uint32_t> pixels;
};

// Lies among the screens and notes the transition at each draw; the picture of that draw is taken at the
// next update or draw, whichever comes first.
class FrameRecorder : public Gadget
{
public:
    FrameRecorder(GameApp* app, const testing_support::ScenarioClock& clock) : mApp(app), mClock(clock)
    {
        mNoHitTest = true;
        SetFullScreen();
    }
    void Update() override
    {
        ++mUpdates;
        TakePicture();
        const auto* star = dynamic_cast<const TransitionStar*>(mApp->mTransition);
        if (mRecording && star != nullptr && !star->mSwitching)
            ++mStarUpdates[star->mPhase == 0 ? 0 : 1];
    }
    void Draw() override
    {
        if (!mRecording)
            return;
        TakePicture();
        Frame f;
        f.update = mUpdates;
        f.ms = mClock.Now();
        f.gameScreen = mApp->mGameScreen != nullptr;
        if (const auto* star = dynamic_cast<const TransitionStar*>(mApp->mTransition))
        {
            f.star = true;
            f.phase = star->mPhase;
            f.scale = star->mScale;
            f.switching = star->mSwitching;
        }
        mFrames.push_back(f);
        mPending = true;
    }
    void TakePicture()
    {
        if (!mPending)
            return;
        mPending = false;
        const uint32_t* pixels = gGraphics.Pixels();
        if (pixels != nullptr)
            mFrames.back().pixels.assign(pixels,
                                         pixels + static_cast<size_t>(gGraphics.mWidth) * gGraphics.mHeight);
    }

    GameApp* mApp;
    const testing_support::ScenarioClock& mClock;
    bool mRecording = false;
    bool mPending = false;
    int mUpdates = 0;
    // Updates the star closed and opened in.
    int mStarUpdates[2] = {0, 0};
    std::vector<Frame> mFrames;
};

class StartTransition : public screen_driver::LoadedGameTest<testing::TestWithParam<bool>>
{
protected:
    void SetUp() override { mSafe = GetParam(); }
    void TearDown() override
    {
        if (mGame != nullptr && mRecorder != nullptr)
            mRecorder->Kill();
        LoadedGameTest::TearDown();
    }

    // From the menu's Classic button through the dialogs to the frame after the star has gone; the
    // recording starts with the press on the last dialog's button.
    void StartFromMenu(bool tutorial)
    {
        StartGame(mSafe, std::string("Profiles=Ann\r\nCurrentProfile=Ann\r\n") +
                             (tutorial ? "" : "SkipTutorial=true\r\n"));
        ASSERT_FALSE(HasFatalFailure());
        mGame->OpenMainMenu();
        Pass(60);
        ASSERT_NE(mGame->mMainMenu, nullptr);
        mRecorder = new FrameRecorder(mGame, mScenario.Clock());
        mGame->mGadgets.Add(mRecorder);
        mPlayer.mApp = mGame;
        auto last = [this](const Gadget& button)
        {
            screen_driver::Click(mScenario, Centre(button).x, Centre(button).y);
            mRecorder->mRecording = true;
        };
        std::vector<screen_driver::StepPlayer::Step> steps = {mPlayer.When<DifficultyDialog>(
            [&, tutorial](DifficultyDialog& d)
            {
                if (tutorial)
                    screen_driver::Click(mScenario, Centre(d.mCasualButton).x, Centre(d.mCasualButton).y);
                else
                    last(d.mCasualButton);
            })};
        if (tutorial)
            steps.push_back(mPlayer.When<HowToPlay>([&](HowToPlay& t) { last(t.mPlayButton); }));
        mPlayer.Begin(std::move(steps));
        AddToGame(&mPlayer);
        // Modal runs only read the clock; it moves for them by a fraction of an update at each reading.
        mScenario.Clock().SetStep(1);
        const MainMenu* menu = mGame->mMainMenu;
        screen_driver::Click(mScenario, Centre(menu->mClassicButton).x, Centre(menu->mClassicButton).y);
        const bool ended = PassUntil(
            [this]
            { return mPlayer.Done() && mGame->mTransition == nullptr && mGame->mGameScreen != nullptr; },
            600);
        Pass(2);
        mRecorder->TakePicture();
        mScenario.Clock().SetStep(0);
        ASSERT_TRUE(ended);
        ASSERT_FALSE(mRecorder->mFrames.empty());
    }

    // Safe mode's present paints a one-pixel black frame round every picture: no part of the star.
    bool Rim(int x, int y) const
    {
        return mSafe && (x == 0 || y == 0 || x == gGraphics.mWidth - 1 || y == gGraphics.mHeight - 1);
    }

    double YellowShare(const Frame& f) const
    {
        int yellow = 0;
        int n = 0;
        for (int y = 0; y < gGraphics.mHeight; ++y)
            for (int x = 0; x < gGraphics.mWidth; ++x)
                if (!Rim(x, y))
                {
                    ++n;
                    yellow += IsYellow(f.pixels[static_cast<size_t>(y) * gGraphics.mWidth + x]) ? 1 : 0;
                }
        return static_cast<double>(yellow) / n;
    }

    // The share of the screen's pixels that are yellow, and the share the star's picture makes yellow at
    // that scale (the picture's opaque part, and beyond the opening star's box the bands).
    struct Cover
    {
        double seen = 0.0;
        double drawn = 0.0;
    };
    Cover Coverage(const Frame& f)
    {
        Image& star = mStars[f.phase == 0 ? 0 : 1];
        if (star.IsEmpty())
            star.Load(f.phase == 0 ? "Textures\\TransitionStar1" : "Textures\\TransitionStar2");
        const int w = gGraphics.mWidth;
        const int h = gGraphics.mHeight;
        const float unit = 800.0f / static_cast<float>(w);
        int seen = 0;
        int drawn = 0;
        int n = 0;
        for (int y = 1; y < h; y += 4)
            for (int x = 1; x < w; x += 4)
            {
                ++n;
                seen += IsYellow(f.pixels[static_cast<size_t>(y) * w + x]) ? 1 : 0;
                const float u =
                    ((static_cast<float>(x) + 0.5f) * unit - 400.0f) / f.scale + star.mWidth * 0.5f;
                const float v =
                    ((static_cast<float>(y) + 0.5f) * unit - 300.0f) / f.scale + star.mHeight * 0.5f;
                const bool inside = u >= 0.0f && v >= 0.0f && u < star.mWidth && v < star.mHeight;
                if (!inside)
                {
                    drawn += f.phase == 1 ? 1 : 0;
                    continue;
                }
                const uint32_t p = star.GetPixel(static_cast<int>(u), static_cast<int>(v));
                drawn += (p >> 24) >= 128 && IsYellow(p) ? 1 : 0;
            }
        return {static_cast<double>(seen) / n, static_cast<double>(drawn) / n};
    }

    // While the star opens: the screen rows and columns that hold the bands and the star picture's edge
    // (up to a unit inside the box) are yellow from end to end. The first one that is not, or -1.
    int SeamRow(const Frame& f, bool columns) const
    {
        const Sprite& star = mGame->mTransitionStars[0];
        const float bw = static_cast<float>(star.mWidth) * f.scale;
        const float bh = static_cast<float>(star.mHeight) * f.scale;
        const int w = gGraphics.mWidth;
        const int h = gGraphics.mHeight;
        const float perUnit = static_cast<float>(w) / 800.0f;
        // The picture is yellow for some rows inside its edge; a unit of them is asked for.
        const int nearEdge = static_cast<int>(std::floor((300.0f - bh * 0.5f + 1.0f) * perUnit));
        const int farEdge = static_cast<int>(std::ceil((300.0f + bh * 0.5f - 1.0f) * perUnit));
        const int nearSide = static_cast<int>(std::floor((400.0f - bw * 0.5f + 1.0f) * perUnit));
        const int farSide = static_cast<int>(std::ceil((400.0f + bw * 0.5f - 1.0f) * perUnit));
        if (!columns)
        {
            for (int y = 0; y < h; ++y)
            {
                if (y > nearEdge && y < farEdge)
                    continue;
                for (int x = 0; x < w; ++x)
                    if (!IsYellow(f.pixels[static_cast<size_t>(y) * w + x]) && !Rim(x, y))
                        return y;
            }
            return -1;
        }
        for (int x = 0; x < w; ++x)
        {
            if (x > nearSide && x < farSide)
                continue;
            for (int y = 0; y < h; ++y)
                if (!IsYellow(f.pixels[static_cast<size_t>(y) * w + x]) && !Rim(x, y))
                    return x;
        }
        return -1;
    }

    void ExpectStarAsTimed(const char* name)
    {
        const std::vector<Frame>& frames = mRecorder->mFrames;
        int first = 0;
        while (first < static_cast<int>(frames.size()) && !frames[first].star)
            ++first;
        ASSERT_LT(first, static_cast<int>(frames.size())) << name << ": no frame showed the star";
        const int start = frames[first].update;
        int closing = 0;
        int covered = 0;
        int opening = 0;
        uint32_t closedAt = 0;
        uint32_t openingAt = 0;
        uint32_t openedAt = 0;
        float lastScale = 0.0f;
        int shot = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const Frame& f = frames[i];
            SCOPED_TRACE(std::string(name) + " frame " + std::to_string(i) + " at update " +
                         std::to_string(f.update - start));
            ASSERT_FALSE(f.pixels.empty());
            if (!f.star && closing == 0)
                continue;
            if (!f.star)
            {
                // Nothing but the built game follows the star.
                EXPECT_GT(opening, 0);
                EXPECT_TRUE(f.gameScreen);
                continue;
            }
            if (f.switching)
            {
                ++covered;
                EXPECT_EQ(YellowShare(f), 1.0);
                continue;
            }
            const Cover c = Coverage(f);
            EXPECT_NEAR(c.seen, c.drawn, 0.02) << "scale " << f.scale;
            if (f.phase == 0)
            {
                EXPECT_EQ(covered + opening, 0);
                EXPECT_GE(f.scale, lastScale);
                lastScale = f.scale;
                closedAt = f.ms;
                EXPECT_FALSE(f.gameScreen);
                ++closing;
            }
            else
            {
                if (opening == 0)
                    openingAt = f.ms;
                openedAt = f.ms;
                EXPECT_TRUE(f.gameScreen);
                EXPECT_EQ(SeamRow(f, false), -1) << "scale " << f.scale;
                EXPECT_EQ(SeamRow(f, true), -1) << "scale " << f.scale;
                ++opening;
            }
            if (i % 6 == 0)
                testing_support::Scenario::WritePng(screen_driver::gShotFolder + "/start-" + name + "-" +
                                                        std::to_string(shot++) + ".png",
                                                    f.pixels.data(), gGraphics.mWidth, gGraphics.mHeight);
        }
        // The star grows from its first size for 48 updates, one covered frame stands while the game is
        // built, and the star opens over the game for 34 more; at 100 updates a second, with a frame drawn
        // after every update or two.
        EXPECT_EQ(mRecorder->mStarUpdates[0], 48) << name;
        EXPECT_EQ(mRecorder->mStarUpdates[1], 34) << name;
        EXPECT_FLOAT_EQ(frames[first].scale, TransitionStar::kCloseStart * TransitionStar::kCloseGrowth)
            << name;
        EXPECT_GE(closing, 24) << name;
        EXPECT_GE(closedAt - frames[first].ms, 440u) << name;
        EXPECT_EQ(covered, 1) << name;
        EXPECT_GE(opening, 17) << name;
        EXPECT_GE(openedAt - openingAt, 300u) << name;
    }

    bool mSafe = true;
    Image mStars[2];
    FrameRecorder* mRecorder = nullptr;
    screen_driver::StepPlayer mPlayer;
};

TEST_P(StartTransition, FromTheTutorialsButtonTheStarClosesAndOpensWithoutASeam)
{
    StartFromMenu(true);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStarAsTimed(mSafe ? "tutorial-safe" : "tutorial-hw");
}

TEST_P(StartTransition, FromTheDifficultyDialogsButtonTheStarClosesAndOpensWithoutASeam)
{
    StartFromMenu(false);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStarAsTimed(mSafe ? "difficulty-safe" : "difficulty-hw");
}

INSTANTIATE_TEST_SUITE_P(Modes, StartTransition, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Safe" : "Hardware"; });

} // namespace
