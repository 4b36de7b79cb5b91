// The update question after loading, over a tree whose distributor allows update checks and a last check
// 31 days ago: asked once loading has ended; Yes puts up the update dialog fully veiled from its first
// frame; either answer keeps it from being asked at the next start.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/dialogs/UpdateCheckDialog.h"
#include "game/dialogs/YesNoDialog.h"
#include "screens/ScreenDriver.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using testing_support::Scenario;

namespace
{

// Runs the game twice over one scenario folder, once for each answer given in the first run. The
// fixture starts a game, puts a Watcher among its objects and advances the scenario past loading;
// the Watcher finds the question in the gadget list, clicks the chosen answer and notes what it
// saw. The test reads those notes only after the passes are over. Restart must come between the
// two runs, since each has its own game and Watcher.
constexpr float kYesX = 323.0f;
constexpr float kNoX = 477.0f;
constexpr float kAnswerY = 406.0f;

// Watches from the application's objects, which update inside the question's modal run too.
class Watcher : public Object
{
public:
    explicit Watcher(GameApp* app, Scenario& scenario) : mApp(app), mScenario(scenario) {}
    void Update() override
    {
        for (int i = 0; i < mApp->mGadgets.mList.mCount; ++i)
        {
            Gadget* g = mApp->mGadgets.mList.Get<Gadget>(i);
            auto* question = dynamic_cast<YesNoDialog*>(g);
            // Waits until the dialog runs modally; mAsked limits it to one click and one record.
            if (question != nullptr && question->mInModal && !mAsked)
            {
                mAsked = true;
                mLoadedWhenAsked = mApp->mLoaded && !mApp->mLoading;
                mText = question->mText.c_str();
                screen_driver::Click(mScenario, mAnswerX, kAnswerY);
            }
            auto* check = dynamic_cast<UpdateCheckDialog*>(g);
            // The negative start value means not seen yet, so only the first veil found is kept
            // and later frames cannot overwrite it.
            if (check != nullptr && mCheckVeil < 0.0f)
                mCheckVeil = check->mVeil;
        }
    }
    GameApp* mApp;
    Scenario& mScenario;
    float mAnswerX = kNoX;
    bool mAsked = false;
    bool mLoadedWhenAsked = false;
    std::string mText;
    float mCheckVeil = -1.0f;
};

class UpdateQuestionTest : public testing::TestWithParam<bool>
{
protected:
    void TearDown() override
    {
        if (mGame != nullptr)
        {
            // The list holds a raw pointer to an object the fixture owns, so it is taken out
            // before the game finishes.
            mGame->mObjects.Remove(mWatcher.get());
            mScenario.Finish();
        }
    }
    void StartAndLoad(float answerX)
    {
        mGame = new GameApp();
        ASSERT_TRUE(mScenario.Start(mGame));
        // A modal run only reads the clock, so each reading has to move it on.
        mScenario.Clock().SetStep(5);
        mWatcher = std::make_unique<Watcher>(mGame, mScenario);
        mWatcher->mAnswerX = answerX;
        mGame->mObjects.Add(mWatcher.get());
        const auto start = std::chrono::steady_clock::now();
        // The limit is real time, not the scenario's clock, so a stuck load cannot loop forever.
        while ((mGame->mLoading || !mGame->mLoaded || mGame->mJustLoaded) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(240))
        {
            mScenario.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int i = 0; i < 60; ++i)
            mScenario.Advance(10);
    }
    void Restart()
    {
        mGame->mObjects.Remove(mWatcher.get());
        mScenario.Finish();
        // Null tells TearDown that this game has already been finished.
        mGame = nullptr;
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Watcher> mWatcher;
};

TEST_P(UpdateQuestionTest, AskedAfterLoadingThenNotAgain)
{
    const bool yes = GetParam();
    testing_support::CopyGeneratedTree(mScenario);
    mScenario.Folder().WriteText(
        "properties/partner.xml",
        "<Properties>\n<Property id=\"DefaultWindowed\">true</Property>\n<Property id=\"Title\">Mopplet "
        "Prime</Property>\n</Properties>\n");
    // 31 * 24 * 3600 is 2678400 seconds before now.
    const int64_t monthAgo = plat::SecondsSince1970() - 31 * 24 * 3600;
    mScenario.Folder().WriteText("Profiles/CONFIG.CFG",
                                 "DX::SafeMode=1\r\nProfiles=Ann\r\nCurrentProfile=Ann\r\n"
                                 "App::LastUpdate=" +
                                     std::to_string(monthAgo) + "\r\n");
    StartAndLoad(yes ? kYesX : kNoX);
    ASSERT_TRUE(mWatcher->mAsked);
    EXPECT_TRUE(mWatcher->mLoadedWhenAsked);
    // Wrapped to the panel: the words as given, lines broken at the spaces.
    std::string text = mWatcher->mText;
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_EQ(text,
              "Would you like to check if a new version of Mopplet is available? (This requires an active "
              "internet connection)");
    if (yes)
    {
        EXPECT_FLOAT_EQ(mWatcher->mCheckVeil, UpdateCheckDialog::kVeilMax);
        // The Watcher never answers this dialog, so the test closes it before the restart.
        for (int i = 0; i < mGame->mGadgets.mList.mCount; ++i)
            if (auto* check = dynamic_cast<UpdateCheckDialog*>(mGame->mGadgets.mList.Get<Gadget>(i)))
                check->Kill();
    }
    else
    {
        // Still at -1: no update dialog was seen after No.
        EXPECT_LT(mWatcher->mCheckVeil, 0.0f);
    }
    Restart();

    // CONFIG.CFG is not written again here, so whatever keeps the question away was left by the
    // first run.
    StartAndLoad(kNoX);
    EXPECT_FALSE(mWatcher->mAsked);
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateQuestionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Yes" : "No"; });

} // namespace
