// Award conditions followed through the real loaded game in safe mode, from the play that meets them to
// the award popup: fixture boards finished by a real drag of the bottom row, the popups of game over
// coming in order above the waiting game-over screen, and the Speed level-up waiting for its awards.
#include "ScreenDriver.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/dialogs/TrophyPopup.h"
#include "game/screens/GameInterface.h"
#include "game/screens/GameOver.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using testing_support::Scenario;

namespace
{

// What the game showed when an award popup came up.
struct Shown
{
    int trophy;
    // The update it came up in, and the queue then (this popup's number first).
    int update;
    std::vector<int> queue;
    bool levelupOpen;
    // The game-over screen lay below the popup, and how far it had slid in.
    bool gameOverBelow;
    float gameOverSlide;
};

// Ends each award popup as soon as its modal run starts, noting what stood around it: the trophy step
// then goes on to the next queued number as after a player's click.
class PopupWatch : public Object
{
public:
    explicit PopupWatch(GameApp* app) : mApp(app) {}
    void Update() override
    {
        GadgetManager& gadgets = mApp->mGadgets;
        for (int i = 0; i < gadgets.mList.mCount; ++i)
        {
            auto* g = gadgets.mList.Get<Gadget>(i);
            if (g->mKilled || !g->mInModal || std::string(g->mTypeName) != "TrophyPopup")
                continue;
            // Its run until first drawn comes first: the update of the popup's coming.
            if (g != mLast)
            {
                mLast = g;
                mUpdate = mApp->mUpdateCount;
            }
            if (g->mEndModalOnDraw)
                continue;
            const GameInterface* screen = mApp->mGameScreen;
            GameOver* over = mApp->mGameOverScreen;
            const int overAt = over != nullptr ? gadgets.mList.Find(over) : -1;
            mShown.push_back({static_cast<TrophyPopup*>(g)->mTrophy, mUpdate,
                              screen != nullptr ? screen->mPendingTrophies : std::vector<int>(),
                              screen != nullptr && screen->mLevelupPopup != nullptr,
                              over != nullptr && overAt >= 0 && overAt < i,
                              over != nullptr ? over->mSlide : 0.0f});
            g->EndModal(0);
            // The ended popup is deleted, and the next one may take its address: it must count as new.
            mLast = nullptr;
        }
    }
    std::vector<int> Trophies() const
    {
        std::vector<int> out;
        for (const Shown& s : mShown)
            out.push_back(s.trophy);
        return out;
    }

    GameApp* mApp;
    std::vector<Shown> mShown;
    const Gadget* mLast = nullptr;
    int mUpdate = 0;
};

// A final board: six rows of six, '.' a filler cell (colours 0 and 1 in turn down the even columns, 2 and
// 3 down the odd ones: no group, before or after the bottom cells pop), '4'..'7' a colour; marks on single
// cells: 'L' locked, 'S' super, 'F' a fat piece's top-left.
struct Layout
{
    std::vector<std::string> rows;
    std::vector<std::tuple<int, int, char>> marks;
};

// A board, the awards its release queues in order, and the totals standing before it; later, those its
// cascade brings once the pieces have fallen.
struct Case
{
    const char* name;
    Layout layout;
    std::vector<int> trophies;
    int totalPopped = 0;
    int fatPops = 0;
    int superPops = 0;
    std::vector<int> later = {};
};

class TrophyTriggers : public screen_driver::LoadedGameTest<>
{
protected:
    void SetUp() override
    {
        StartGame(true, "AllowTrophies=1\r\n");
        if (HasFatalFailure())
            return;
        mWatch = std::make_unique<PopupWatch>(mGame);
        AddToGame(mWatch.get());
    }

    GameInterface* OpenSettled(bool speed)
    {
        GameInterface* screen =
            Open(speed ? screen_driver::GameMode::kSpeed : screen_driver::GameMode::kClassic);
        // The doors open and the first deal settles.
        Pass(100);
        mWatch->mShown.clear();
        return screen;
    }

    // Lays the board out with its bottom row one cell to the left of the final layout, so that a drag of
    // that row one cell to the right completes it. Only the release tests cells: the groups standing
    // elsewhere wait for it.
    void Paint(Board& board, const Layout& layout)
    {
        for (int y = 0; y < Board::kSize; ++y)
            for (int x = 0; x < Board::kSize; ++x)
            {
                const int from = y == Board::kSize - 1 ? (x + 1) % Board::kSize : x;
                Mopplet* p = board.PieceAt(x, y);
                ASSERT_NE(p, nullptr);
                p->ResetState(false);
                p->mAnchorOffset = Point();
                const char c = layout.rows[y][from];
                p->mColor = c == '.' ? (from % 2) * 2 + (y % 2) : c - '0';
            }
        for (const auto& [fx, y, mark] : layout.marks)
        {
            const int x = y == Board::kSize - 1 ? (fx + Board::kSize - 1) % Board::kSize : fx;
            Mopplet* p = board.PieceAt(x, y);
            if (mark == 'L')
                p->Lock();
            else if (mark == 'S')
                p->mSuper = true;
            else if (mark == 'F')
            {
                p->mFatAnchor = true;
                const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
                const int cells[3][2] = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
                for (int k = 0; k < 3; ++k)
                {
                    Mopplet* part = board.PieceAt(cells[k][0], cells[k][1]);
                    part->mFatPart = true;
                    part->mAnchorOffset = offsets[k];
                    part->mColor = p->mColor;
                }
            }
        }
    }

    // The player drags the bottom row one cell to the right. Returns the first update of the frame loop of
    // a popup that the release's own update brings up; cascades come many updates later.
    int DragBottomRow()
    {
        const float x = Board::kLeft + 40.0f;
        const float y = Board::kTop + 5.0f * Board::kCell + 40.0f;
        mScenario.Post(plat::WM_MOUSEMOVE, 0, screen_driver::WindowPoint(x, y));
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, screen_driver::WindowPoint(x, y));
        mScenario.Advance(10);
        for (int d = 3; d <= 83; d += 10)
        {
            mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, screen_driver::WindowPoint(x + d, y));
            mScenario.Advance(10);
        }
        // The clock moves at every reading from here, so the popups' own frame loops see time pass.
        mScenario.Clock().SetStep(5);
        mScenario.Post(plat::WM_LBUTTONUP, 0, screen_driver::WindowPoint(x + 83, y));
        const int release = mGame->mUpdateCount + 2;
        mScenario.Advance(10);
        return release;
    }

    // Runs the game until the queue has been shown.
    void ShowQueue(GameInterface* screen, int passes = 20)
    {
        mScenario.Clock().SetStep(5);
        for (int i = 0; i < passes && (!screen->mPendingTrophies.empty() || mWatch->mShown.empty()); ++i)
            mScenario.Advance(10);
        mScenario.Advance(10);
        mScenario.Clock().SetStep(0);
    }

    // Each case on a new game screen, finished by the drag; the popups' order and the profile checked.
    void Run(const std::vector<Case>& cases);

    std::unique_ptr<PopupWatch> mWatch;
};

const std::string g = "......";

void TrophyTriggers::Run(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameInterface* screen = OpenSettled(false);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->mTrophiesAllowed);
        screen->mTotalPopped = c.totalPopped;
        screen->mTotalPoppedFatties = c.fatPops;
        screen->mTotalPoppedSupers = c.superPops;
        Paint(*screen->mBoard, c.layout);
        // The new pieces' colours alike in every run.
        screen->mBoard->mRandom.Seed(1);
        const int release = DragBottomRow();
        // A cascade's steps come a fall apart.
        ShowQueue(screen, c.later.empty() ? 20 : 600);
        const std::vector<Shown>& shown = mWatch->mShown;
        const bool atRelease = !shown.empty() && shown[0].update == release;
        EXPECT_EQ(atRelease ? shown[0].queue : std::vector<int>(), c.trophies);
        std::vector<int> after;
        for (const Shown& s : shown)
            if (s.update != release)
                after.push_back(s.trophy);
        // The supers a long cascade makes may bring more after them.
        after.resize(std::min(after.size(), c.later.size()));
        EXPECT_EQ(after, c.later);
        // Shown one after another, each stored in the profile.
        EXPECT_GE(mWatch->Trophies().size(), c.trophies.size());
        for (int n : c.trophies)
            EXPECT_EQ(mGame->mProfileInfo.GetString(FormatString("T%d", n).c_str()).Find("Received "), 0)
                << n;
        // Each case starts unearned: the next screen reads the emptied profile. The loaded copy is closed
        // first, or this screen's end would save its awards there again.
        mGame->mProfileInfo.Close();
        plat::DeleteFile(std::string(mGame->mProfiles.GetFolder().c_str()) + "\\INFO.CFG");
    }
}

TEST_F(TrophyTriggers, GroupSizesShapesAndCombinations)
{
    Run({
        {"six cells", {{g, g, g, g, "..77..", "..7777"}, {}}, {}},
        {"exactly seven", {{g, g, g, "...7..", "..77..", "..7777"}, {}}, {1}},
        {"eight", {{g, g, "...7..", "...7..", "..77..", "..7777"}, {}}, {2}},
        {"seven in an L", {{g, g, "7.....", "7.....", "7.....", "7777.."}, {}}, {1}},
        {"eight in an L", {{g, "7.....", "7.....", "7.....", "7.....", "7777.."}, {}}, {2}},
        {"nine in an L", {{g, "7.....", "7.....", "7.....", "7.....", "77777."}, {}}, {2}},
        {"six columns", {{g, g, g, g, g, "777777"}, {}}, {3}},
        {"six rows", {{"7.....", "7.....", "7.....", "7.....", "7.....", "7....."}, {}}, {3}},
        {"two groups", {{g, g, g, "7.6...", "7.6...", "7.6..."}, {}}, {}},
        {"three groups", {{g, g, g, "7.7.7.", "7.7.7.", "7.7.7."}, {}}, {16}},
        {"four groups", {{g, g, g, "76.7.6", "76.7.6", "76.7.6"}, {}}, {17}},
        {"five groups", {{g, g, g, "767.76", "767.76", "767.76"}, {}}, {}},
    });
}

// The chain grows at the first group of each cascade step, so the second group of the sixth step is the
// first tested with a chain of six. The board's one drag pops "555" and then, with each fall, the next
// group of three along the bottom row: five steps of one group, then two at once. The new pieces' random
// colours rarely touch the groups on their way down.
TEST_F(TrophyTriggers, CascadeReachingItsSeventhStep)
{
    Run({
        {"two groups in the sixth cascade step",
         {{"236130", "547241", "512410", "420041", "433104", "555311"}, {}},
         {},
         0,
         0,
         0,
         {9}},
    });
}

TEST_F(TrophyTriggers, LocksAndSupers)
{
    Run({
        // A locked piece holds its row: the locks stand above the dragged one.
        {"three locks in one sweep",
         {{g, g, "7.....", "7.....", "7.....", "7....."}, {{0, 2, 'L'}, {0, 3, 'L'}, {0, 4, 'L'}}},
         {14}},
        {"three supers", {{g, g, g, g, g, "777..."}, {{0, 5, 'S'}, {1, 5, 'S'}, {2, 5, 'S'}}}, {18}},
        {"four supers",
         {{g, g, g, g, g, "7777.."}, {{0, 5, 'S'}, {1, 5, 'S'}, {2, 5, 'S'}, {3, 5, 'S'}}},
         {19}},
        {"five supers",
         {{g, g, g, g, g, "77777."}, {{0, 5, 'S'}, {1, 5, 'S'}, {2, 5, 'S'}, {3, 5, 'S'}, {4, 5, 'S'}}},
         {}},
    });
}

TEST_F(TrophyTriggers, TotalsPassingTheirThresholds)
{
    Run({
        {"total reaching ten thousand", {{g, g, g, g, g, "777..."}, {}}, {}, 9997},
        {"total passing ten thousand", {{g, g, g, g, g, "777..."}, {}}, {4}, 9998},
        {"total passing a hundred thousand", {{g, g, g, g, g, "777..."}, {}}, {4, 5}, 99998},
        {"total passing a million", {{g, g, g, g, g, "777..."}, {}}, {4, 5, 6}, 999998},
        {"the thousand and first fat pop",
         {{g, g, g, "77....", "77....", "77...."}, {{0, 3, 'F'}}},
         {8},
         0,
         1000},
        {"the thousandth fat pop", {{g, g, g, "77....", "77....", "77...."}, {{0, 3, 'F'}}}, {}, 0, 999},
        {"the thousand and first super", {{g, g, g, g, g, "777..."}, {{1, 5, 'S'}}}, {10}, 0, 0, 1000},
    });
}

TEST_F(TrophyTriggers, GameOverAwardsComeInOrderAboveTheWaitingScreen)
{
    GameInterface* screen = OpenSettled(false);
    ASSERT_NE(screen, nullptr);
    screen->mLevel = 2;
    screen->mFatState = 1;
    screen->mNoHintUsed = true;
    screen->mNoBadMove = true;
    // No move and no scramble left: the no-moves popup ends the game.
    screen->mScrambles = 0;
    screen->ShowNoMoves();
    ShowQueue(screen, 800);
    ASSERT_NE(mGame->mGameOverScreen, nullptr);
    EXPECT_EQ(mWatch->Trophies(), std::vector<int>({7, 26, 20}));
    // It waits below them all, and comes in once the queue has been shown.
    ASSERT_FALSE(mWatch->mShown.empty());
    const float slide = mWatch->mShown[0].gameOverSlide;
    for (const Shown& s : mWatch->mShown)
    {
        EXPECT_TRUE(s.gameOverBelow) << s.trophy;
        EXPECT_EQ(s.gameOverSlide, slide) << s.trophy;
    }
    for (int i = 0; i < 5; ++i)
        mScenario.Advance(10);
    EXPECT_LT(mGame->mGameOverScreen->mSlide, slide);
}

TEST_F(TrophyTriggers, SpeedLevelUpWaitsForTheAwardsOfTheLevel)
{
    GameInterface* screen = OpenSettled(true);
    ASSERT_NE(screen, nullptr);
    // Two levels without lock or warning, the fifth done and no lock all game.
    screen->mLevel = 5;
    screen->mLevelsWithoutLock = 2;
    screen->mLevelsWithoutWarning = 2;
    screen->mLockedThisGame = false;
    screen->AddToBottle(screen->mCapacity);
    EXPECT_EQ(screen->mLevelupPopup, nullptr);
    EXPECT_EQ(screen->mPendingTrophies, std::vector<int>({11, 13, 15}));
    ShowQueue(screen, 100);
    EXPECT_EQ(mWatch->Trophies(), std::vector<int>({11, 13, 15}));
    for (const Shown& s : mWatch->mShown)
        EXPECT_FALSE(s.levelupOpen) << s.trophy;
    EXPECT_NE(screen->mLevelupPopup, nullptr);
}

} // namespace
