// The pieces over the loaded game in safe mode: body colours, the fat and rainbow bodies, locks landed and
// landing, super pieces, the face's moods (staring, dizzy, drowsy, asleep, wince, relief, cheeks, naked,
// glasses), the colour-blind symbols and the bonus tokens, each looked at in a picture and checked by its
// pixels; the dizzy and scramble sounds on the loaded sounds.
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/board/Mopplet.h"
#include "game/board/Scrambler.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

std::string ShotPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

struct Shown
{
    Mopplet* piece;
    int x;
    int y;
};

class PieceDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mGame = testing_support::StartLoadedGame(mScenario, true);
        ASSERT_NE(mGame, nullptr);
        ASSERT_TRUE(gGraphics.mSafeMode);
        mBoard = std::make_unique<Board>(nullptr);
        mBoard->mApp = mGame;
    }
    void TearDown() override
    {
        mPieces.clear();
        mBoard.reset();
        mScenario.Finish();
    }

    // A piece with the same face as every other, so two pictures differ only by what a case changes.
    Mopplet* Make(int colour)
    {
        mPieces.push_back(std::make_unique<Mopplet>(mBoard.get(), colour));
        Mopplet* piece = mPieces.back().get();
        piece->mEyeKind = 0;
        piece->mPupilKind = 1;
        piece->mLookAngle = 135.0f;
        piece->mPhase = 5.0f;
        piece->mFaceY = 1.0f;
        piece->mWearsGlasses = false;
        return piece;
    }

    // Every piece at its cell of a board whose corner is at (255, 57), as the board draws them.
    void DrawScene(const std::vector<Shown>& shown)
    {
        gGraphics.BeginFrame();
        gGraphics.Clear(0.22f, 0.2f, 0.3f);
        gGraphics.Translate(static_cast<float>(Board::kLeft), static_cast<float>(Board::kTop));
        for (const Shown& s : shown)
        {
            s.piece->ClearDrawPositions();
            s.piece->AddDrawPosition(Point(static_cast<float>(s.x * 80), static_cast<float>(s.y * 80)));
        }
        for (const Shown& s : shown)
            s.piece->Draw();
        gGraphics.Translate(-static_cast<float>(Board::kLeft), -static_cast<float>(Board::kTop));
        gGraphics.EndFrame();
        gGraphics.Present();
    }

    // The physical pixels of a cell (the device is 640 x 480 for the 800 x 600 screen), or of its middle
    // 40 x 40 logical pixels.
    static std::vector<uint32_t> Cell(int x, int y, bool middle = false)
    {
        std::vector<uint32_t> out;
        const int inset = middle ? 16 : 0;
        const int left = (Board::kLeft + x * 80) * 4 / 5 + inset;
        const int top = (Board::kTop + y * 80) * 4 / 5 + inset;
        for (int py = top; py < top + 64 - 2 * inset; ++py)
            for (int px = left; px < left + 64 - 2 * inset; ++px)
                out.push_back(gGraphics.PixelAt(px, py));
        return out;
    }

    // A logical point of a cell.
    static uint32_t At(int x, int y, int lx, int ly)
    {
        return gGraphics.PixelAt((Board::kLeft + x * 80 + lx) * 4 / 5, (Board::kTop + y * 80 + ly) * 4 / 5);
    }

    static int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
    static int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
    static int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    std::unique_ptr<Board> mBoard;
    std::vector<std::unique_ptr<Mopplet>> mPieces;
};

// One case: a piece of a colour changed into a state, drawn in its cell; its plain twin is drawn in the
// same cell of a second picture (the software device's edges depend on the position, so twins share one).
struct Look
{
    const char* name;
    int colour;
    int x, y;
    std::function<void(Mopplet&)> change;
    // The change shows (a lock beyond the board's edge does not).
    bool shows = true;
};

TEST_F(PieceDrawTest, LooksAndSoundsOverTheLoadedGame)
{
    const std::vector<Look> looks = {
        {"red", 0, 0, 0, nullptr},
        {"green", 1, 1, 0, nullptr},
        {"blue", 2, 2, 0, nullptr},
        {"orange", 3, 3, 0, nullptr},
        {"yellow", 4, 4, 0, nullptr},
        {"purple", 5, 5, 0, nullptr},
        {"white", 6, 0, 1, nullptr},
        {"teal", 7, 1, 1, nullptr},
        {"rainbow", 0, 2, 1, [](Mopplet& p) { p.mColor = 8; }},
        {"lock", 1, 3, 1, [](Mopplet& p) { p.mLocked = true; }},
        {"super", 3, 4, 1, [](Mopplet& p) { p.mSuper = true; }},
        {"landing lock", 1, 5, 5, [](Mopplet& p) { p.mLocked = true, p.mLockZoom = 1.3f; }},
        {"fat", 4, 0, 2, [](Mopplet& p) { p.mFatAnchor = true; }},
        {"staring", 2, 2, 2, [](Mopplet& p) { p.StartStaring(), p.mEyesShut = false; }},
        {"dizzy", 2, 3, 2,
         [](Mopplet& p)
         {
             p.MakeDizzy();
             for (int tick = 0; tick < 4; ++tick)
                 p.Update();
             p.mPhase = 5.0f;
         }},
        {"drowsy", 2, 4, 2, [](Mopplet& p) { p.mIdleTicks = 120; }},
        {"asleep", 2, 5, 2, [](Mopplet& p) { p.mIdleTicks = 0; }},
        {"wince", 0, 2, 3, [](Mopplet& p) { p.mWince = true; }},
        {"sneeze", 0, 3, 3,
         [](Mopplet& p) { p.mSneezeFace = true, p.mBusy = true, p.mFaceShift = Point(0, 10); }},
        {"relief", 5, 4, 3, [](Mopplet& p) { p.mRelief = true; }},
        {"cheeks", 5, 5, 3, [](Mopplet& p) { p.mCheeks = true, p.mCheekScale = 1.0f; }},
        {"naked", 3, 0, 4, [](Mopplet& p) { p.mNaked = true, p.mNakedTime = 4.0f; }},
        {"fading fur", 3, 1, 4, [](Mopplet& p) { p.mNaked = true, p.mNakedTime = 0.5f; }},
        {"glasses", 3, 2, 4, [](Mopplet& p) { p.PutOnGlasses(); }},
        {"shut eyes", 3, 4, 4, [](Mopplet& p) { p.mEyesShut = true, p.mEyesShutTicks = 10; }},
        {"lock left of the board", 1, -1, 0, [](Mopplet& p) { p.mLocked = true; }, false},
        {"lock below the board", 1, 2, 6, [](Mopplet& p) { p.mLocked = true; }, false},
    };
    std::vector<Shown> changed;
    std::vector<Shown> twins;
    std::vector<Mopplet*> byName;
    for (const Look& look : looks)
    {
        Mopplet* piece = Make(look.colour);
        if (look.change)
            look.change(*piece);
        changed.push_back({piece, look.x, look.y});
        twins.push_back({Make(look.colour), look.x, look.y});
        byName.push_back(piece);
    }
    auto cells = [&]()
    {
        std::vector<std::vector<uint32_t>> out;
        for (const Look& look : looks)
            out.push_back(Cell(look.x, look.y));
        return out;
    };

    DrawScene(twins);
    ASSERT_TRUE(Scenario::Screenshot(ShotPath("mopplet_plain.png")));
    const auto plain = cells();
    // Bodies take bank 0 of the colour table: red, green, blue, orange, yellow, purple, white; the fat body
    // spans its 2 x 2 cells in its colour (yellow).
    struct Tint
    {
        int x, y, lx, ly;
        bool red, green, blue;
    };
    for (const Tint& t : {Tint{0, 0, 20, 60, true, false, false}, Tint{1, 0, 20, 60, false, true, false},
                          Tint{2, 0, 20, 60, false, false, true}, Tint{4, 0, 20, 60, true, true, false},
                          Tint{5, 0, 20, 60, true, false, true}, Tint{0, 1, 20, 60, true, true, true}})
    {
        const uint32_t p = At(t.x, t.y, t.lx, t.ly);
        EXPECT_EQ(Red(p) > 120, t.red) << t.x << "," << t.y << " " << std::hex << p;
        EXPECT_EQ(Green(p) > 120, t.green) << t.x << "," << t.y << " " << std::hex << p;
        EXPECT_EQ(Blue(p) > 120, t.blue) << t.x << "," << t.y << " " << std::hex << p;
    }

    DrawScene(changed);
    ASSERT_TRUE(Scenario::Screenshot(ShotPath("mopplet_looks.png")));
    const auto shown = cells();
    for (const Point& at : {Point(50, 100), Point(110, 100), Point(80, 80)})
    {
        const uint32_t p = At(0, 2, static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_GT(Red(p), 120) << at.x << "," << at.y;
        EXPECT_GT(Green(p), 120) << at.x << "," << at.y;
        EXPECT_LT(Blue(p), 100) << at.x << "," << at.y;
    }
    for (size_t i = 0; i < looks.size(); ++i)
    {
        if (looks[i].change && looks[i].shows)
        {
            EXPECT_NE(shown[i], plain[i]) << looks[i].name;
        }
        else
        {
            EXPECT_EQ(shown[i], plain[i]) << looks[i].name;
        }
    }

    // The drowsy face was drawn inside the clip: its Z puffs will start from it. A sleeping face shuts the
    // eyes.
    EXPECT_EQ(byName[15]->mEyePoint, Point(320.0f, 161.0f));
    EXPECT_TRUE(byName[16]->mEyesShut);

    // Colour-blind symbols: colours 0..5 and 7 get one (under the wince too), 6 and the rainbow none.
    mGame->mColorBlind = true;
    DrawScene(changed);
    ASSERT_TRUE(Scenario::Screenshot(ShotPath("mopplet_colourblind.png")));
    const auto symbols = cells();
    for (size_t i = 0; i < looks.size(); ++i)
    {
        const int colour = byName[i]->mColor;
        const std::string name = looks[i].name;
        // The fat face (and its symbol) sits in the cells below the anchor's.
        const bool symbol = !looks[i].change || name == "wince" || name == "super";
        if (colour == 6 || colour == 8)
        {
            EXPECT_EQ(symbols[i], shown[i]) << looks[i].name;
        }
        else if (symbol)
        {
            EXPECT_NE(symbols[i], shown[i]) << looks[i].name;
        }
    }

    // A strip with no frames draws nothing.
    mGame->mColorblindSymbols.Free();
    mGame->mColorblindSymbols.mTotalFrames = 0;
    DrawScene(changed);
    const auto withoutFrames = cells();
    for (size_t i = 0; i < looks.size(); ++i)
    {
        // The eyes of super, sneezing and cheeky faces are not raised with the option on, symbol or not.
        const std::string name = looks[i].name;
        if (name != "super" && name != "sneeze" && name != "cheeks")
        {
            EXPECT_EQ(withoutFrames[i], shown[i]) << name;
        }
    }
    EXPECT_NE(withoutFrames[10], shown[10]) << "super eyes stay low";
    mGame->mColorBlind = false;

    // The bonus mode draws the token of the colour only, locked, fat or super.
    mGame->mGlimmerjigMode = true;
    std::vector<Shown> tokens;
    std::vector<Shown> plainTokens;
    for (int c = 0; c < 8; ++c)
    {
        tokens.push_back({Make(c), c % 6, c / 6});
        plainTokens.push_back({Make(c), c % 6, c / 6});
    }
    tokens[1].piece->mLocked = true;
    tokens[2].piece->mFatAnchor = true;
    tokens[3].piece->mSuper = true;
    DrawScene(plainTokens);
    const std::vector<uint32_t> plainRow = Cell(1, 0);
    const std::vector<uint32_t> plainFat = Cell(2, 0);
    const std::vector<uint32_t> plainSuper = Cell(3, 0);
    const std::vector<uint32_t> underFat = Cell(2, 1);
    DrawScene(tokens);
    ASSERT_TRUE(Scenario::Screenshot(ShotPath("mopplet_tokens.png")));
    EXPECT_EQ(Cell(1, 0), plainRow) << "locked";
    EXPECT_EQ(Cell(2, 0), plainFat) << "fat";
    EXPECT_EQ(Cell(3, 0), plainSuper) << "super";
    EXPECT_EQ(Cell(2, 1), underFat) << "a fat token covers one cell";
    EXPECT_NE(Cell(0, 0, true), Cell(1, 0, true));
    mGame->mGlimmerjigMode = false;

    // The loaded sounds: dizzy once while dizzy, the scramble on its eleventh tick.
    ASSERT_GT(mGame->mSoundScramble.mChannels.mCount, 0) << "the sounds need the null output";
    Mopplet piece(mBoard.get(), 2);
    mGame->mSoundDizzy.mExpiry = 5;
    piece.MakeDizzy();
    EXPECT_GT(mGame->mSoundDizzy.mChannels.mCount, 0);
    EXPECT_EQ(mGame->mSoundDizzy.mExpiry, OnDemandSound::kExpiry) << "played";
    mGame->mSoundDizzy.mExpiry = 5;
    piece.Update();
    piece.MakeDizzy();
    EXPECT_EQ(mGame->mSoundDizzy.mExpiry, 5) << "already dizzy: no sound";
    EXPECT_EQ(piece.mDizzyTicks, 125);

    auto* scrambler = new Scrambler(mBoard.get());
    mBoard->mScrambler = scrambler;
    std::vector<int> played;
    for (int tick = 1; tick <= 80; ++tick)
    {
        const int before = mGame->mSoundScramble.mNextChannel;
        scrambler->Update();
        if (mGame->mSoundScramble.mNextChannel != before)
            played.push_back(tick);
    }
    EXPECT_EQ(played, std::vector<int>{11});
    delete scrambler;
    EXPECT_EQ(mBoard->mScrambler, nullptr);
}

// A face picture is left out only when it lies wholly outside the clip with a margin for the quads'
// rounding: touching the clip, or within that margin, it is drawn; a turned screen draws everything.
TEST_F(PieceDrawTest, PicturesBeyondTheClipAreLeftOut)
{
    Sprite* eyes = mGame->mEyeFrames.GetFrame(0);
    ASSERT_NE(eyes, nullptr);
    ASSERT_EQ(eyes->mWidth, 80);
    ASSERT_EQ(eyes->mHeight, 80);
    struct Case
    {
        float x, y, offsetX;
        bool rotated;
        bool outside;
    };
    // The clip is 100..300 each way; the picture reaches 40 from its centre, the margin 2 beyond that.
    const Case cases[] = {
        {57.9f, 200.0f, 0.0f, false, true},   {58.1f, 200.0f, 0.0f, false, false},
        {61.0f, 200.0f, 0.0f, false, false},  {342.1f, 200.0f, 0.0f, false, true},
        {341.9f, 200.0f, 0.0f, false, false}, {200.0f, 57.9f, 0.0f, false, true},
        {200.0f, 342.1f, 0.0f, false, true},  {200.0f, 200.0f, 0.0f, false, false},
        {7.9f, 200.0f, 50.0f, false, true},   {8.1f, 200.0f, 50.0f, false, false},
        {57.9f, 200.0f, 0.0f, true, false},
    };
    gGraphics.PushClipRect();
    for (const Case& c : cases)
    {
        gGraphics.mOffsetX = c.offsetX;
        gGraphics.SetClipRect(100.0f - c.offsetX, 100.0f, 200.0f, 200.0f);
        gGraphics.mRotationOn = c.rotated;
        EXPECT_EQ(Mopplet::OutsideClip(eyes, c.x, c.y), c.outside)
            << c.x << ", " << c.y << " offset " << c.offsetX;
    }
    gGraphics.mRotationOn = false;
    gGraphics.mOffsetX = 0.0f;
    gGraphics.PopClipRect();
}

} // namespace
