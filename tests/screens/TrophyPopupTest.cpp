// The award popup over the real loaded game in safe mode: the award stored at construction, the states
// by update count with the burst, clicks refused before the wait and the first accepted one leaving for
// the Trophy Room, and pictures of its stages written next to the test binary.
#include "game/dialogs/TrophyPopup.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/Transition.h"
#include "game/screens/TrophyTable.h"
#include "screens/ScreenDriver.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

TEST(TrophyReceivedText, GivesTheDateAndTwelveHourTime)
{
    struct Case
    {
        int month, day, year, hour, minute;
        const char* text;
    };
    const Case cases[] = {
        {3, 3, 2025, 16, 5, "Received March 3rd, 2025 at 4:05pm"},
        {12, 11, 2026, 0, 0, "Received December 11th, 2026 at 12:00am"},
        {1, 22, 2027, 12, 30, "Received January 22nd, 2027 at 12:30pm"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TrophyReceivedText(c.month, c.day, c.year, c.hour, c.minute).c_str(), c.text);
}

class TrophyPopupTest : public screen_driver::LoadedGameTest<>
{
protected:
    void SetUp() override { StartGame(true); }
};

TEST_F(TrophyPopupTest, StoresTheAwardAtOnceAndRunsItsStatesByUpdateCount)
{
    auto* popup = new TrophyPopup(mGame, 5);
    EXPECT_EQ(mGame->mProfileInfo.GetString("T5").Find("Received "), 0);
    EXPECT_FALSE(mGame->mProfileInfo.GetString("T5").Contains("???"));
    EXPECT_FLOAT_EQ(popup->mY, static_cast<float>(mGame->mTransitionStars[0].mHeight / 2) + 610.0f);

    // Pictures are loaded by Start; stepping by hand needs them too.
    popup->LoadPictures();
    mGame->mGadgets.Add(popup);

    std::vector<int> entered(7, -1);
    entered[0] = 0;
    int updates = 0;
    int starsAtBurst = -1;
    while (popup->mState < 5 && updates < 2000)
    {
        const int before = popup->mState;
        // Clicks before the wait change nothing.
        popup->ButtonDown(10, 10, -1);
        EXPECT_FALSE(popup->mClicked);
        popup->Update();
        ++updates;
        if (popup->mState != before)
        {
            entered[popup->mState] = updates;
            if (popup->mState == 3)
            {
                starsAtBurst = popup->mStars.Count();
                EXPECT_FLOAT_EQ(popup->mFlash, 1.0f);
            }
        }
        if (popup->mState == 3 && updates == entered[3] + 10)
        {
            // One more update with its frame: the picture of the burst.
            const int32_t counted = mGame->mUpdateCount;
            mScenario.Advance(10);
            updates += mGame->mUpdateCount - counted;
            Shot("TrophyPopup_Burst");
        }
    }
    ASSERT_EQ(popup->mState, 5);
    EXPECT_EQ(entered[2] - entered[1], 20);
    EXPECT_EQ(entered[4] - entered[3], 50);
    EXPECT_EQ(entered[5] - entered[4], 200);
    EXPECT_EQ(starsAtBurst, 18);
    // The burst's stars live 40 updates.
    EXPECT_EQ(popup->mStars.Count(), 0);
    EXPECT_FLOAT_EQ(popup->mY, 300.0f);

    // The prompt fades in over about a second and stops at full.
    for (int i = 0; i < 110; ++i)
        popup->Update();
    EXPECT_FLOAT_EQ(popup->mPromptAlpha, 1.0f);
    mScenario.Advance(10);
    Shot("TrophyPopup_Waiting");

    // The first accepted click leaves for the room over the game; the popup then takes no more.
    popup->ButtonDown(10, 10, -1);
    EXPECT_TRUE(popup->mClicked);
    EXPECT_TRUE(popup->mLeaving);
    EXPECT_TRUE(popup->mDisabled);
    Transition* leaving = mGame->mTransition;
    ASSERT_NE(leaving, nullptr);
    popup->ButtonDown(10, 10, -1);
    EXPECT_EQ(mGame->mTransition, leaving);
    popup->Update();
    EXPECT_EQ(popup->mState, 6);
    const float fade = popup->mFade;
    popup->Update();
    EXPECT_LT(popup->mFade, fade);
    popup->Kill();
    mScenario.Pass();
}

// Closed during its burst, the popup takes the burst's stars with it.
TEST_F(TrophyPopupTest, ClosedDuringItsBurstItDeletesTheStars)
{
    static int deleted = 0;
    struct CountedStar : Object
    {
        ~CountedStar() override { ++deleted; }
    };
    deleted = 0;
    auto* popup = new TrophyPopup(mGame, 3);
    popup->LoadPictures();
    while (popup->mState < 3)
        popup->Update();
    ASSERT_GT(popup->mStars.Count(), 0);
    popup->mStars.Add(new CountedStar());
    delete popup;
    EXPECT_EQ(deleted, 1);
}

// Both copies of every description stand between their title's letters and the turning ring: the ring's
// pictures pass nearest at their middle, the ray distance plus half their height from the trophy.
TEST_F(TrophyPopupTest, EveryDescriptionStandsBetweenItsTitleAndTheRing)
{
    for (int n = 1; n <= kTrophyCount; ++n)
    {
        SCOPED_TRACE(n);
        auto* popup = new TrophyPopup(mGame, n);
        popup->LoadPictures();
        mGame->mGadgets.Add(popup);
        while (popup->mState < 5)
            popup->Update();
        for (int i = 0; i < 110; ++i)
            popup->Update();
        mScenario.Advance(10);
        char name[20];
        std::snprintf(name, sizeof name, "TrophyPopup_T%02d", n);
        Shot(name);

        ImageCanvas title;
        title.CreateFromText(String(TrophyTable[n - 1].title), mGame->mBauhaus9336, 15, true);
        const Rect ink = title.GetOpaqueBounds();
        const float inkTop = ink.y - static_cast<float>(title.mHeight) * 0.5f;
        const float ringReach = 151.0f + static_cast<float>(popup->mNewTrophyPicture.mHeight) * 0.5f;

        const Rect upper = popup->DescriptionBox(true);
        const Rect lower = popup->DescriptionBox(false);
        EXPECT_GE(upper.y, 45.0f + inkTop + ink.h);
        EXPECT_LE(upper.y + upper.h, popup->mY - ringReach);
        EXPECT_GE(lower.y, popup->mY + ringReach);
        EXPECT_LE(lower.y + lower.h, 564.0f + inkTop);
        for (const Rect& box : {upper, lower})
        {
            EXPECT_GE(box.x, 0.0f);
            EXPECT_LE(box.x + box.w, 800.0f);
        }
        popup->Kill();
        mScenario.Advance(10);
    }
    mScenario.Pass();
}

} // namespace
