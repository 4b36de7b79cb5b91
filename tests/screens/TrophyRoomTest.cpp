// The Trophy Room over the real loaded game in safe mode: the five-click secret with its resets, the hover
// test on the strip's alpha, the new trophy's flight ignoring clicks, the back button's routing, and
// pictures of the room written next to the test binary.
#include "game/screens/TrophyRoom.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TrophyTable.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

const std::string gShotFolder = std::filesystem::current_path().string();

// A click in a script: a trophy number (its place hovered), 0 for empty space.
struct Click
{
    int trophy;
    int progressAfter;
};

class TrophyRoomTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
    }
    void TearDown() override
    {
        delete mRoom;
        mScenario.Finish();
    }

    TrophyRoom* MakeRoom(const std::vector<int>& earned)
    {
        mRoom = new TrophyRoom(mGame);
        for (int n : earned)
            mRoom->mEarned[n - 1] = true;
        return mRoom;
    }
    // Hovers the trophy's place (or nothing) and clicks; an earned trophy zooms, so the click after it
    // un-zooms first, as a player's would.
    void ClickOn(int trophy)
    {
        if (mRoom->mZoomed >= 0)
            mRoom->ButtonDown(0, 0, -1);
        ASSERT_LT(mRoom->mZoomed, 0);
        mRoom->mHover = trophy - 1;
        mRoom->ButtonDown(0, 0, -1);
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    TrophyRoom* mRoom = nullptr;
};

TEST_F(TrophyRoomTest, UnlockScripts)
{
    struct Script
    {
        const char* name;
        std::vector<Click> clicks;
        bool unlocked;
    };
    // Trophy 5 is earned and outside the sequence; 3 is not earned.
    const std::vector<Script> scripts = {
        {"the sequence", {{9, 1}, {13, 2}, {2, 3}, {25, 4}, {7, 0}}, true},
        {"a wrong earned trophy resets", {{9, 1}, {13, 2}, {5, 0}, {2, 0}, {25, 0}, {7, 0}}, false},
        {"the first one, clicked again, resets too", {{9, 1}, {9, 0}, {13, 0}}, false},
        {"not earned, empty space and un-zooms change nothing",
         {{9, 1}, {3, 1}, {0, 1}, {13, 2}, {3, 2}},
         false},
        {"after a reset the sequence starts over",
         {{9, 1}, {5, 0}, {9, 1}, {13, 2}, {2, 3}, {25, 4}, {7, 0}},
         true},
    };
    for (const Script& script : scripts)
    {
        SCOPED_TRACE(script.name);
        mGame->mGlimmerjigUnlocked = false;
        mGame->mGlimmerjigJustUnlocked = false;
        delete mRoom;
        MakeRoom({2, 5, 7, 9, 13, 25});
        for (const Click& c : script.clicks)
        {
            ClickOn(c.trophy);
            EXPECT_EQ(mRoom->mProgress, c.progressAfter) << "after trophy " << c.trophy;
        }
        EXPECT_EQ(mGame->mGlimmerjigUnlocked, script.unlocked);
        EXPECT_EQ(mGame->mGlimmerjigJustUnlocked, script.unlocked);
        EXPECT_EQ(mRoom->mUnlockMessage != 0, script.unlocked);
    }

    mGame->mGadgets.Add(mRoom);
    for (int i = 0; i < 5; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/TrophyRoom_Unlocked.png"));
    mGame->mGadgets.Remove(mRoom);

    // Unlocked: the message's click leaves as the back button does; the sequence means nothing any more.
    mRoom->ButtonDown(0, 0, -1);
    EXPECT_TRUE(mRoom->mDisabled);
    ASSERT_NE(mGame->mTransition, nullptr);
    delete mRoom;
    MakeRoom({2, 7, 9, 13, 25});
    ClickOn(9);
    EXPECT_EQ(mRoom->mProgress, 0);
}

TEST_F(TrophyRoomTest, HoverReadsTheStripsAlphaAboveAQuarter)
{
    MakeRoom({});
    const int frame = mRoom->FrameHeight();
    ASSERT_GT(frame, 0);
    // A point of trophy 12's picture alone (no other place overlaps it).
    const int i = 11;
    const int px = static_cast<int>(TrophyPositions[i].x) + 10;
    const int py = static_cast<int>(TrophyPositions[i].y) + 10;
    uint32_t* texel = mRoom->mStripImage.GetPixelPtr(10, 10 + i * frame);
    ASSERT_NE(texel, nullptr);
    *texel = (*texel & 0x00FFFFFFu) | 0x40000000u;
    mRoom->MouseMove(px, py);
    EXPECT_EQ(mRoom->mHover, -1);
    *texel = (*texel & 0x00FFFFFFu) | 0x41000000u;
    mRoom->MouseMove(px, py);
    EXPECT_EQ(mRoom->mHover, i);

    // Trophy 1 stands partly off the left edge; its visible part is still found.
    uint32_t* left = mRoom->mStripImage.GetPixelPtr(19 + 2, 5);
    *left |= 0xFF000000u;
    mRoom->MouseMove(2, static_cast<int>(TrophyPositions[0].y) + 5);
    EXPECT_EQ(mRoom->mHover, 0);

    // Where two places overlap the later trophy wins: trophies 18 and 19 share points.
    const int ox = static_cast<int>(TrophyPositions[18].x) + 2;
    const int oy = static_cast<int>(TrophyPositions[18].y) + 2;
    for (int t : {17, 18})
    {
        uint32_t* p = mRoom->mStripImage.GetPixelPtr(ox - static_cast<int>(TrophyPositions[t].x),
                                                     oy - static_cast<int>(TrophyPositions[t].y) + t * frame);
        if (p != nullptr)
            *p |= 0xFF000000u;
    }
    mRoom->MouseMove(ox, oy);
    EXPECT_EQ(mRoom->mHover, 18);
}

TEST_F(TrophyRoomTest, NewTrophyFliesInAlongItsSpiralIgnoringClicks)
{
    auto* game = new GameInterface(mGame);
    mGame->mGameScreen = game;
    game->mShownTrophy = 4;
    MakeRoom({4});
    EXPECT_EQ(mRoom->mFlying, 3);
    EXPECT_TRUE(mRoom->mAnimating);
    EXPECT_EQ(mRoom->mPathPoints, 29);
    mRoom->mHover = 3;
    int updates = 0;
    while (mRoom->mAnimating && updates < 1000)
    {
        mRoom->ButtonDown(0, 0, -1);
        EXPECT_LT(mRoom->mZoomed, 0);
        mRoom->Update();
        ++updates;
        if (updates == 60)
        {
            mGame->mGadgets.Add(mRoom);
            // A drawn frame needs an update due; the flight then goes on by one.
            mScenario.Advance(10);
            ++updates;
            ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/TrophyRoom_Flight.png"));
            mGame->mGadgets.Remove(mRoom);
        }
    }
    EXPECT_NEAR(updates, 150, 10);
    EXPECT_EQ(mRoom->mFlying, -1);
    // Back goes to the held game.
    mRoom->Notify(&mRoom->mBackButton);
    EXPECT_TRUE(mRoom->mDisabled);
    ASSERT_NE(mGame->mTransition, nullptr);
    EXPECT_EQ(mGame->mTransition->mTarget, kScreenReturnToGame);
    delete mRoom;
    mRoom = nullptr;
    mGame->mGameScreen = nullptr;
    delete game;
}

TEST_F(TrophyRoomTest, ZoomShowsTheStoredDateAndPictures)
{
    MakeRoom({1, 7, 9, 12, 14, 20, 26});
    mRoom->mInfo.SetString("T12", "Received March 3rd, 2025 at 4:05pm");
    mGame->mGadgets.Add(mRoom);
    mRoom->mProgress = 2;
    mRoom->MouseMove(static_cast<int>(TrophyPositions[11].x) + 48,
                     static_cast<int>(TrophyPositions[11].y) + 48);
    for (int i = 0; i < 5; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/TrophyRoom_Hover.png"));
    mRoom->mHover = 11;
    mRoom->ButtonDown(0, 0, -1);
    EXPECT_EQ(mRoom->mZoomed, 11);
    EXPECT_GT(mRoom->mReceivedPicture.mWidth, 100);
    for (int i = 0; i < 5; ++i)
        mScenario.Advance(10);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/TrophyRoom_Zoom.png"));
    mGame->mGadgets.Remove(mRoom);
}

// The backdrop shrunk for safe mode at the first visit is kept as a cache file and read back by the next:
// the room looks the same either way.
TEST_F(TrophyRoomTest, SecondVisitDrawsTheSameRoom)
{
    uint64_t hashes[2] = {};
    for (uint64_t& hash : hashes)
    {
        MakeRoom({1, 7, 9, 12, 14, 20, 26});
        mGame->mGadgets.Add(mRoom);
        for (int i = 0; i < 3; ++i)
            mScenario.Advance(10);
        hash = Scenario::PictureHash();
        mGame->mGadgets.Remove(mRoom);
        delete mRoom;
        mRoom = nullptr;
    }
    EXPECT_EQ(hashes[1], hashes[0]);
}

TEST_F(TrophyRoomTest, AGameHeldUnderTheRoomGoesWhenTheScreensClose)
{
    mGame->OpenClassicGame();
    GameInterface* game = mGame->mGameScreen;
    ASSERT_NE(game, nullptr);
    mGame->OpenTrophyRoomOverGame();
    ASSERT_LT(mGame->mGadgets.mList.Find(game), 0);
    mGame->OpenMainMenu();
    EXPECT_EQ(mGame->mGameScreen, nullptr);
    EXPECT_EQ(mGame->mTrophyRoom, nullptr);
    // Handed back killed, so the updates bury and then delete it (LeakSanitizer sees it otherwise).
    ASSERT_GE(mGame->mGadgets.mList.Find(game), 0);
    EXPECT_TRUE(game->mKilled);
    mScenario.Advance(50);
    EXPECT_LT(mGame->mGadgets.mList.Find(game), 0);
    EXPECT_LT(mGame->mGadgets.mGraveyard.Find(game), 0);
    EXPECT_NE(mGame->mMainMenu, nullptr);
}

} // namespace
