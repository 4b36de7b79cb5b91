// The living pieces and the Vaze Rarudu board over the real loaded game in safe mode, driven through the
// window's messages and drawn by the game's own frame; each step writes a picture (moods-*.png and
// rarudu-*.png beside the test binary): faces following the pointer, drowsy lids, sleepy eyes, staring,
// coughing, the sneeze face, the fur fading back, a fat piece hurking and one in sweet relief, the
// colour-blind symbols; a puzzle shown, scrambled and solved. The squish's pitch is heard on the loaded
// sound.
#include "LoadedGameFixture.h"

#include "engine/audio/Sound.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board_Rarudu.h"
#include "game/board/Mopplet.h"
#include "game/screens/GameInterface.h"
#include "platform/Messages.h"
#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class ShotRarudu : public GameInterface_Rarudu
{
public:
    using GameInterface_Rarudu::GameInterface_Rarudu;
    void Draw() override { loaded_test::Backdrop(); }
    void PuzzleSolved() override { mSolved++; }
    int mSolved = 0;
};

class MoodScenario : public loaded_test::LoadedGameFixture
{
protected:
    void SetUp() override
    {
        StartGame(true, "");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(gGraphics.mSafeMode);
    }

    // The host added, then two passes.
    void ShowHost(GameInterface* host)
    {
        AddHost(host);
        Pass(2);
    }

    // The picture's pixels of a cell (the device is 640 x 480 for the 800 x 600 screen).
    static std::vector<uint32_t> Cell(int x, int y)
    {
        std::vector<uint32_t> out;
        const int left = (Board::kLeft + x * 80) * 4 / 5;
        const int top = (Board::kTop + y * 80) * 4 / 5;
        for (int py = top; py < top + 64; ++py)
            for (int px = left; px < left + 64; ++px)
                out.push_back(gGraphics.PixelAt(px, py));
        return out;
    }

    // A drag of a row from a cell's middle by dx, through the window's messages.
    void DragRow(int cx, int cy, float dx)
    {
        mScenario.Post(plat::WM_LBUTTONUP, 0, PressAndDrag(cx, cy, dx, 0.0f));
        Pass();
    }
    // The frequency the last play of the sound set on its channel.
    static uint32_t LastFrequency(Sound& sound)
    {
        if (sound.mChannels.mCount == 0)
            return 0;
        const int index = sound.mNextChannel > 0 ? sound.mNextChannel - 1 : 0;
        uint32_t hz = 0;
        sound.mChannels.Get<SoundChannel>(index)->mBuffer->GetFrequency(&hz);
        return hz;
    }
};

TEST_F(MoodScenario, PiecesComeAliveAndAPuzzleIsSolved)
{
    ShowHost(new loaded_test::BackdropHost(mGame));
    ASSERT_FALSE(mBoard->mSettling);
    // A known board without groups, the bodies held still so two pictures differ only by what changed.
    KnownColours();
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
        {
            Mopplet* p = At(x, y);
            p->mPhaseSpeed = 0.0f;
            p->mPhase = 5.0f;
            p->mSettleTicks = 0;
        }
    // Two fat pieces along the middle.
    for (int ax : {0, 3})
        MakeFat(ax, 2, ax == 0 ? 5 : 3);

    // The hover piece looks at the pointer: up left, then down right (the angle from the middle of its cell,
    // 0 up and 90 right, plus 360).
    const float cx = Board::kLeft + 2 * 80.0f;
    const float cy = Board::kTop + 4 * 80.0f;
    auto lookAngle = [&]()
    {
        const float dx = mGame->mMouse.x - (cx + 40.0f);
        const float dy = mGame->mMouse.y - (cy + 41.0f);
        return std::atan2(dx, -dy) * 180.0f / 3.14159265f + 360.0f;
    };
    MouseTo(cx + 4.0f, cy + 4.0f);
    Pass(3);
    ASSERT_EQ(mBoard->mHoverPiece, At(2, 4));
    EXPECT_NEAR(At(2, 4)->mLookAngle, lookAngle(), 0.01f);
    EXPECT_NEAR(At(2, 4)->mLookAngle, 315.0f, 2.0f);
    Shot("moods-look-up-left");
    const std::vector<uint32_t> upLeft = Cell(2, 4);
    MouseTo(cx + 76.0f, cy + 76.0f);
    Pass(2);
    EXPECT_NEAR(At(2, 4)->mLookAngle, lookAngle(), 0.01f);
    EXPECT_NEAR(At(2, 4)->mLookAngle, 495.0f, 2.0f) << "135 degrees";
    Shot("moods-look-down-right");
    EXPECT_NE(Cell(2, 4), upLeft);
    // Away from the moods to come.
    MouseTo(Board::kLeft + 440.0f, Board::kTop + 440.0f);
    Pass();
    const std::vector<uint32_t> plainAsleep = Cell(0, 0);
    const std::vector<uint32_t> plainDrowsy = Cell(1, 0);

    // The moods, ten ticks into their behaviours.
    At(0, 0)->mIdleTicks = 1;
    At(1, 0)->mIdleTicks = 150;
    At(2, 0)->StartStaring();
    At(3, 0)->StartCough();
    At(4, 0)->StartHugeSneeze();
    At(5, 0)->mNaked = true;
    At(5, 0)->mNakedTime = 0.6f;
    At(0, 2)->StartHurk();
    At(3, 2)->StartSweetRelief();
    Pass(9);
    ASSERT_TRUE(At(2, 0)->mStaring);
    EXPECT_TRUE(At(3, 0)->mWince);
    EXPECT_TRUE(At(4, 0)->mSneezeFace);
    EXPECT_EQ(At(0, 2)->mCheekScale, 1.0f);
    EXPECT_TRUE(At(3, 2)->mRelief);
    Shot("moods-all");
    // The drowsy face was drawn and keeps its point for the Z puffs; the awake ones never were.
    EXPECT_EQ(At(1, 0)->mEyePoint, Point(80.0f, 1.0f));
    EXPECT_EQ(At(1, 1)->mEyePoint, Point());
    EXPECT_TRUE(At(0, 0)->mEyesShut) << "asleep: every face draw shuts the eyes";
    EXPECT_NE(Cell(0, 0), plainAsleep);
    EXPECT_NE(Cell(1, 0), plainDrowsy);

    // The colour-blind symbols, under the wince and the sneeze as well.
    mGame->mColorBlind = true;
    const std::vector<uint32_t> noSymbol = Cell(1, 1);
    Shot("moods-colour-blind");
    EXPECT_NE(Cell(1, 1), noSymbol);
    mGame->mColorBlind = false;

    // A right click squishes with a pitch from the press: the right-hand column about 10 semitones above
    // the left-hand one.
    std::vector<uint32_t> pitches;
    for (int column : {0, 5})
    {
        const float x = Board::kLeft + column * 80.0f + 40.0f;
        const float y = Board::kTop + 5 * 80.0f + 40.0f;
        MouseTo(x, y);
        mScenario.Post(plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, WindowPoint(x, y));
        mScenario.Post(plat::WM_RBUTTONUP, 0, WindowPoint(x, y));
        Pass();
        EXPECT_TRUE(At(column, 5)->mEyesShut);
        EXPECT_GE(At(column, 5)->mEyesShutTicks, 49);
        EXPECT_EQ(At(column, 5)->mMoveDown, 20.0f * 0.93f);
        pitches.push_back(LastFrequency(mGame->mSoundPokeBoredom));
    }
    ASSERT_GT(pitches[0], 0u);
    EXPECT_NEAR(static_cast<double>(pitches[1]) / pitches[0], std::pow(2.0, 10.0 / 12.0), 0.01);

    // The Vaze Rarudu board with a shipped puzzle of two fat pieces.
    std::ifstream file(mScenario.Folder().Path() + "/data/rarudus.txt", std::ios::binary);
    std::string line;
    for (int i = 0; i <= 60; ++i)
        std::getline(file, line, '\r');
    if (!line.empty() && line[0] == '\n')
        line.erase(0, 1);
    ASSERT_EQ(line.size(), 49u) << line;
    mGame->mRaruduMode = true;
    auto* rarudu = new ShotRarudu(mGame);
    ShowHost(rarudu);
    auto* board = dynamic_cast<Board_Rarudu*>(mBoard);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->LoadLayout(line.c_str() + 7));
    // The eyes open one after another within 19 ticks.
    Pass(19);
    Shot("rarudu-layout");
    board->Scramble(std::stoi(line.substr(0, 3)), std::stoi(line.substr(4, 2)));
    EXPECT_FALSE(board->IsSolved());
    Pass(2);
    Shot("rarudu-scrambled");

    // Back to the layout and into play; a row turned away and back solves it.
    ASSERT_TRUE(board->LoadLayout(line.c_str() + 7));
    board->Scramble(1, 0);
    Pass(2);
    DragRow(1, 0, 80.0f);
    EXPECT_FALSE(board->IsSolved());
    EXPECT_FALSE(board->mShowingLayout);
    Pass();
    DragRow(1, 0, -80.0f);
    EXPECT_EQ(rarudu->mSolved, 1);
    EXPECT_TRUE(board->mShowingLayout);
    EXPECT_TRUE(board->mInputFrozen);
    // The solved pieces lift their faces.
    Pass(20);
    Shot("rarudu-solved");
    mGame->mRaruduMode = false;
}

} // namespace
