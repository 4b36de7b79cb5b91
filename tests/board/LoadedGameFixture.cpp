/*
 * Runs a loaded game through a scenario, places a host screen in it and steers it with posted
 * mouse messages. StartGame comes first, then AddHost, which sets the mBoard that KnownColours and
 * MakeFat change. The mouse helpers only post; Pass, CatchUp and Shot move the clock.
 */
#include "LoadedGameFixture.h"

#include "engine/graphics/Graphics.h"
#include "platform/Messages.h"
#include "support/GameTree.h"

#include <cmath>
#include <filesystem>

namespace loaded_test
{
namespace
{

// Taken before any test runs.
const std::string gShotFolder = std::filesystem::current_path().string();

} // namespace

void Backdrop()
{
    gGraphics.SetColor(0.16f, 0.2f, 0.32f, 1.0f);
    gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
    // Without this the backdrop's colour would tint what is drawn next.
    gGraphics.ResetColor();
}

void LoadedGameFixture::StartGame(bool safe, const char* shotPrefix)
{
    mSafe = safe;
    mShotPrefix = shotPrefix;
    mGame = testing_support::StartLoadedGame(mScenario, safe);
    ASSERT_NE(mGame, nullptr);
    mGame->mShowTips = false;
    mGame->mRandomGlasses = false;
}

void LoadedGameFixture::TearDown()
{
    // Needs mGame's gadget list, so it runs before the scenario finishes.
    DropHost();
    mScenario.Finish();
}

// Takes ownership of host, which must not be the current one, as that is deleted first.
void LoadedGameFixture::AddHost(GameInterface* host)
{
    DropHost();
    mHost = host;
    mGame->mGadgets.Add(mHost);
    mGame->mGameScreen = mHost;
    mBoard = mHost->mBoard;
}

void LoadedGameFixture::DropHost()
{
    if (mHost == nullptr)
        return;
    mGame->mGadgets.Remove(mHost);
    delete mHost;
    mHost = nullptr;
    mBoard = nullptr;
}

void LoadedGameFixture::KnownColours()
{
    for (int x = 0; x < Board::kSize; ++x)
        for (int y = 0; y < Board::kSize; ++y)
        {
            // A reference to the grid's own slot, so a new piece lands there as well as in
            // mPieces.
            Mopplet*& p = mBoard->mGrid[Board::Index(x, y)];
            if (p == nullptr)
            {
                p = new Mopplet(mBoard, -1);
                mBoard->mPieces.Add(p);
            }
            p->ResetState(false);
            p->mAnchorOffset = Point();
            // Neighbours differ by 1 across and 3 down: cell (2, 1) gets 5, its right neighbour 6,
            // the one below 8 mod 7 = 1.
            p->mColor = (x + 3 * y) % 7;
        }
}

void LoadedGameFixture::MakeFat(int x, int y, int colour)
{
    Mopplet* anchor = At(x, y);
    anchor->mFatAnchor = true;
    anchor->mColor = colour;
    const int parts[3][2] = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    // Each offset leads from the part back to the anchor, in cells.
    const Point offsets[3] = {Point(-1.0f, 0.0f), Point(0.0f, -1.0f), Point(-1.0f, -1.0f)};
    for (int k = 0; k < 3; ++k)
    {
        Mopplet* part = At(parts[k][0], parts[k][1]);
        part->mFatPart = true;
        part->mAnchorOffset = offsets[k];
        part->mColor = colour;
    }
}

void LoadedGameFixture::Pass(int n)
{
    for (int i = 0; i < n; ++i)
        mScenario.Advance(10);
}

void LoadedGameFixture::CatchUp(int n)
{
    // CatchUp(3) is one Advance(30), Pass(3) three of Advance(10).
    mScenario.Advance(static_cast<uint32_t>(10 * n));
}

void LoadedGameFixture::Shot(const std::string& name)
{
    // Runs even without a prefix, so timing does not depend on pictures being written.
    Pass();
    if (mShotPrefix != nullptr)
    {
        ASSERT_TRUE(testing_support::Scenario::Screenshot(gShotFolder + "/" + mShotPrefix + name + ".png"));
    }
}

int32_t LoadedGameFixture::WindowPoint(float x, float y)
{
    return plat::PackPoint(static_cast<int32_t>(std::lround(x * gGraphics.mScaleWidth)),
                           static_cast<int32_t>(std::lround(y * gGraphics.mScaleHeight)));
}

void LoadedGameFixture::MouseTo(float x, float y)
{
    mScenario.Post(plat::WM_MOUSEMOVE, 0, WindowPoint(x, y));
}

int32_t LoadedGameFixture::PressAndDrag(int cx, int cy, float dx, float dy)
{
    const float x = Board::kLeft + cx * 80.0f + 40.0f;
    const float y = Board::kTop + cy * 80.0f + 40.0f;
    // The nudge follows the sign of each axis: dx = 80 gives 5, then moves to 25, 45, 65 and 85 px
    // from the middle.
    const float sx = dx > 0.0f ? 5.0f : dx < 0.0f ? -5.0f : 0.0f;
    const float sy = dy > 0.0f ? 5.0f : dy < 0.0f ? -5.0f : 0.0f;
    MouseTo(x, y);
    mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, WindowPoint(x, y));
    mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, WindowPoint(x + sx, y + sy));
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        mScenario.Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON,
                       WindowPoint(x + sx + dx * i / steps, y + sy + dy * i / steps));
    return WindowPoint(x + sx + dx, y + sy + dy);
}

} // namespace loaded_test
