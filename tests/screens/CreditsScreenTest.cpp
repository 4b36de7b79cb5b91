// The credits screen over the real game: the height of a pass in both modes, the markers and the name
// block, the endless scroll across its wrap, the shipped tables on screen, and Done ending the modal run.
#include "game/dialogs/CreditsScreen.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "platform/Messages.h"
#include "support/GameTree.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using testing_support::Scenario;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

// Records every text the window draws, with the font's metrics of that moment (scaled in safe mode).
class RecordingCredits : public CreditsScreen
{
public:
    using CreditsScreen::CreditsScreen;

    struct Text
    {
        const Font* font;
        std::string text;
        float x;
        float y;
        // Horizontal extent.
        float left;
        float right;
        Color colour;
    };

    void Draw() override
    {
        mTexts.clear();
        ++mDraws;
        CreditsScreen::Draw();
    }
    void Update() override
    {
        CreditsScreen::Update();
        if (++mUpdates > mUpdateLimit)
            EndModal(-1);
    }

    std::vector<const Text*> Find(const std::string& text) const
    {
        std::vector<const Text*> out;
        for (const Text& t : mTexts)
            if (t.text == text)
                out.push_back(&t);
        return out;
    }

    std::vector<Text> mTexts;
    int mDraws = 0;
    int mUpdates = 0;
    // Ends a modal run that nothing else ended.
    int mUpdateLimit = INT_MAX;

protected:
    void DrawText(const Font& font, const String& text, float x, float y, Align align) override
    {
        const float w = static_cast<float>(font.GetTextWidth(text));
        float left = x;
        if (align == Align::Right)
            left = x - w;
        else if (align == Align::Centre)
            left = x - static_cast<float>(static_cast<int>(w) / 2);
        mTexts.push_back({&font, text.c_str(), x, y, left, left + w, gGraphics.mColor});
        CreditsScreen::DrawText(font, text, x, y, align);
    }
};

// A heading, a marker-only heading, a plain line, the block mark in lower case, a marker-only plain line,
// an empty entry and a plain last line; the terminator in mixed case, then an entry that must not count.
const char* const kMarkerLines[] = {".Head", ".", " plain", "{check}", " ", "", " tail", "{End}", ".never"};
const char* const kFourNames[] = {"Ann", "Bob", "Cid", "Dee", "{eNd}", "Eve"};
const char* const kShortLines[] = {".Alpha", " beta", "{END}"};

class CreditsScreenTest : public testing::Test
{
protected:
    void Start(bool safeMode)
    {
        mGame = testing_support::StartLoadedGame(mScenario, safeMode);
        ASSERT_NE(mGame, nullptr);
        ASSERT_EQ(gGraphics.mSafeMode, safeMode);
        mLarge = static_cast<float>(static_cast<int>(mGame->mBauhaus9316.mLineHeight));
        mSmall = static_cast<float>(static_cast<int>(mGame->mBauhaus9312.mLineHeight));
        ASSERT_GT(mLarge, mSmall);
        ASSERT_GT(mSmall, 0.0f);
    }
    void TearDown() override
    {
        for (RecordingCredits* screen : mScreens)
        {
            mGame->mGadgets.Remove(screen);
            delete screen;
        }
        mScenario.Finish();
    }

    // On screen but updated only by the test.
    RecordingCredits* Show(const char* const* lines, const char* const* names)
    {
        auto* screen = new RecordingCredits(mGame, lines, names);
        mScreens.push_back(screen);
        mGame->mGadgets.Add(screen);
        screen->Pause();
        return screen;
    }
    void DrawOnce(RecordingCredits* screen)
    {
        const int before = screen->mDraws;
        for (int i = 0; i < 20 && screen->mDraws == before; ++i)
            mScenario.Advance(10);
        ASSERT_GT(screen->mDraws, before);
    }
    static void UpdateTimes(CreditsScreen* screen, int n)
    {
        for (int i = 0; i < n; ++i)
            screen->Update();
    }
    // A font's line height while the text is drawn: scaled to the device in safe mode.
    static float DrawnHeight(Font& font)
    {
        if (!gGraphics.mSafeMode)
            return static_cast<float>(static_cast<int>(font.mLineHeight));
        font.PushState();
        font.Scale(gGraphics.mSafeScaleWidth);
        const float h = static_cast<float>(static_cast<int>(font.mLineHeight));
        font.PopState();
        return h;
    }

    // The markers, the case of the words, the block and the colours, at the start of the scroll.
    void CheckMarkerTable(float scale, float startY)
    {
        RecordingCredits* screen = Show(kMarkerLines, kFourNames);
        EXPECT_EQ(screen->mCycleHeight, static_cast<int>((10.0f + 2.0f * mLarge + 5.0f * mSmall) * scale));
        const float cycle = static_cast<float>(screen->mCycleHeight);
        screen->Update();
        DrawOnce(screen);
        const float large = DrawnHeight(mGame->mBauhaus9316);
        const float small = DrawnHeight(mGame->mBauhaus9312);
        const float centre = 401.0f * scale;

        // Three visible lines and four names; markers, empty lines and what follows the end draw nothing.
        EXPECT_EQ(screen->mTexts.size(), 3u * 2u + 4u);
        EXPECT_TRUE(screen->Find("never").empty());
        EXPECT_TRUE(screen->Find("{check}").empty());
        EXPECT_TRUE(screen->Find("Eve").empty());

        const auto head = screen->Find("Head");
        ASSERT_EQ(head.size(), 2u);
        EXPECT_FLOAT_EQ(head[0]->x, centre);
        EXPECT_FLOAT_EQ(head[0]->y, startY);
        EXPECT_FLOAT_EQ(head[1]->y, startY + cycle);
        EXPECT_EQ(head[0]->font, &mGame->mBauhaus9316);
        EXPECT_EQ(head[0]->colour, Color(1.0f, 1.0f, 1.0f, 0.01f));

        // The marker-only heading takes a large line.
        const auto plain = screen->Find("plain");
        ASSERT_EQ(plain.size(), 2u);
        EXPECT_FLOAT_EQ(plain[0]->y, startY + 2.0f * large);
        EXPECT_EQ(plain[0]->font, &mGame->mBauhaus9312);
        EXPECT_EQ(plain[0]->colour, Color(0.75f, 0.75f, 1.0f, 0.01f));

        // The block mark takes a large line, then two small lines for the blank and the empty entry.
        const float blockTop = startY + 2.0f * large + small;
        const auto tail = screen->Find("tail");
        ASSERT_EQ(tail.size(), 2u);
        EXPECT_FLOAT_EQ(tail[0]->y, blockTop + large + 2.0f * small);

        // Three to a row about the centre, the columns 58 apart in both modes, in the last line's colour.
        struct
        {
            const char* name;
            float x;
            float y;
        } const names[] = {{"Ann", centre - 58.0f, blockTop},
                           {"Bob", centre, blockTop},
                           {"Cid", centre + 58.0f, blockTop},
                           {"Dee", centre - 58.0f, blockTop + small}};
        for (const auto& n : names)
        {
            const auto found = screen->Find(n.name);
            ASSERT_EQ(found.size(), 1u) << n.name;
            EXPECT_FLOAT_EQ(found[0]->x, n.x) << n.name;
            EXPECT_FLOAT_EQ(found[0]->y, n.y) << n.name;
            EXPECT_EQ(found[0]->font, &mGame->mBauhaus9312) << n.name;
            EXPECT_EQ(found[0]->colour, plain[0]->colour) << n.name;
        }
        EXPECT_FLOAT_EQ(screen->Find("Ann")[0]->right, centre - 58.0f);
        EXPECT_FLOAT_EQ(screen->Find("Cid")[0]->left, centre + 58.0f);
        mGame->mGadgets.Remove(screen);
    }

    // One pass of scrolling, then the wrap: the text goes on from where it was, in three copies.
    void CheckWrap(float startY)
    {
        RecordingCredits* screen = Show(kShortLines, kFourNames);
        const int cycle = screen->mCycleHeight;
        ASSERT_GT(cycle, 10);

        // Without a block mark the names hang from y 0, above the window.
        DrawOnce(screen);
        ASSERT_EQ(screen->Find("Ann").size(), 1u);
        EXPECT_FLOAT_EQ(screen->Find("Ann")[0]->y, 0.0f);
        EXPECT_FLOAT_EQ(screen->Find("Dee")[0]->y, DrawnHeight(mGame->mBauhaus9312));

        UpdateTimes(screen, 4 * cycle);
        EXPECT_FALSE(screen->mWrapped);
        EXPECT_FLOAT_EQ(screen->mScroll, -static_cast<float>(cycle));
        DrawOnce(screen);
        std::vector<float> before;
        for (const char* text : {"Alpha", "beta"})
        {
            const auto copies = screen->Find(text);
            ASSERT_EQ(copies.size(), 2u) << text;
            for (const auto* t : copies)
                before.push_back(t->y);
        }

        screen->Update();
        EXPECT_TRUE(screen->mWrapped);
        EXPECT_FLOAT_EQ(screen->mScroll, -0.25f);
        EXPECT_FLOAT_EQ(screen->mFade, 1.0f);
        DrawOnce(screen);
        std::vector<float> after;
        for (const char* text : {"Alpha", "beta"})
        {
            const auto copies = screen->Find(text);
            ASSERT_EQ(copies.size(), 3u) << text;
            EXPECT_FLOAT_EQ(copies[0]->y - copies[1]->y, -static_cast<float>(cycle)) << text;
            EXPECT_FLOAT_EQ(copies[2]->y - copies[0]->y, -static_cast<float>(cycle)) << text;
            for (const auto* t : copies)
                after.push_back(t->y);
        }
        EXPECT_FLOAT_EQ(screen->Find("Alpha")[0]->y, startY - 0.25f * (gGraphics.mSafeMode ? 1.0f : 0.0f));
        // Each line drawn before the wrap is drawn again at most one unit higher.
        for (float y : before)
        {
            bool found = false;
            for (float y2 : after)
                found = found || (y - y2 >= 0.0f && y - y2 <= 1.0f);
            EXPECT_TRUE(found) << "nothing continues the line at y " << y;
        }
        mGame->mGadgets.Remove(screen);
    }

    // Every text of the shipped tables lies across inside the window, and the names of a row apart.
    void CheckShippedLayout(RecordingCredits* screen, float scale)
    {
        const float left = 228.0f * scale;
        const float right = (228.0f + 346.0f) * scale;
        ASSERT_GT(screen->mTexts.size(), 80u);
        for (const auto& t : screen->mTexts)
        {
            EXPECT_GE(t.left, left) << t.text;
            EXPECT_LE(t.right, right) << t.text;
        }
        const size_t nameStart = screen->mTexts.size() - 80;
        for (size_t i = nameStart; i + 1 < screen->mTexts.size(); ++i)
        {
            const auto& a = screen->mTexts[i];
            const auto& b = screen->mTexts[i + 1];
            if (a.y != b.y)
                continue;
            EXPECT_LT(a.right + 4.0f, b.left) << a.text << " runs into " << b.text;
        }
    }

    Scenario mScenario;
    GameApp* mGame = nullptr;
    float mLarge = 0.0f;
    float mSmall = 0.0f;
    std::vector<RecordingCredits*> mScreens;
};

TEST(CreditsTables, ShippedTablesReserveTheBlockAndClosePass)
{
    std::vector<std::string> lines;
    for (const char* const* p = CreditsScreen::kLines; std::strcmp(*p, "{END}") != 0; ++p)
        lines.push_back(*p);
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(lines[45], "{CHECK}");
    for (size_t i = 46; i < 74; ++i)
        EXPECT_EQ(lines[i], " ") << i;
    for (size_t i = 74; i < 80; ++i)
        EXPECT_EQ(lines[i], ".") << i;
    for (size_t i = 0; i < 45; ++i)
        EXPECT_TRUE(lines[i][0] == '.' || lines[i][0] == ' ') << lines[i];

    int names = 0;
    for (const char* const* p = CreditsScreen::kNames; std::strcmp(*p, "{END}") != 0; ++p)
        names++;
    EXPECT_EQ(names, 80);
}

TEST_F(CreditsScreenTest, SafeModeDrawsInDisplayPixelsAndScrollsWithoutEnd)
{
    Start(true);
    const float scale = gGraphics.mSafeScaleHeight;
    ASSERT_FLOAT_EQ(scale, 0.8f);
    CheckMarkerTable(scale, 326.0f * scale - 0.25f);
    CheckWrap(326.0f * scale);

    // The fonts and the logical screen are as before once a frame is drawn.
    const float largeBefore = mGame->mBauhaus9316.mLineHeight;
    const float smallBefore = mGame->mBauhaus9312.mLineHeight;
    const float advanceBefore = mGame->mBauhaus9312.GetGlyphAdvance('M');

    // The shipped credits, with the name block inside the window.
    RecordingCredits* screen = Show(CreditsScreen::kLines, CreditsScreen::kNames);
    UpdateTimes(screen, 200);
    DrawOnce(screen);
    EXPECT_EQ(mGame->mBauhaus9316.mLineHeight, largeBefore);
    EXPECT_EQ(mGame->mBauhaus9312.mLineHeight, smallBefore);
    EXPECT_EQ(mGame->mBauhaus9312.GetGlyphAdvance('M'), advanceBefore);
    EXPECT_EQ(gGraphics.mLogicalWidth, 800);
    EXPECT_EQ(gGraphics.mLogicalHeight, 600);
    EXPECT_FLOAT_EQ(gGraphics.mSafeScaleWidth, 0.8f);
    CheckShippedLayout(screen, scale);

    // The text stays inside its window: the rows just outside it do not change as it scrolls.
    const auto row = [](int y)
    {
        std::vector<uint32_t> pixels;
        for (int x = 185; x < 456; ++x)
            pixels.push_back(gGraphics.PixelAt(x, y));
        return pixels;
    };
    const auto aboveBefore = row(169);
    const auto belowBefore = row(352);
    const auto insideBefore = row(260);
    // The block begins near the window's top.
    UpdateTimes(screen, 2050);
    DrawOnce(screen);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/CreditsScreen.png"));
    EXPECT_EQ(row(169), aboveBefore);
    EXPECT_EQ(row(352), belowBefore);
    EXPECT_NE(row(260), insideBefore);
    // Names are on screen now.
    const auto first = screen->Find("Ada Finch");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GT(first[0]->y, 170.0f);
    EXPECT_LT(first[0]->y, 330.0f);
}

TEST_F(CreditsScreenTest, HardwareModeCountsWholeUnitsAndDoneEndsTheRun)
{
    mScenario.UseHardwareMode();
    Start(false);
    CheckMarkerTable(1.0f, 326.0f);
    CheckWrap(326.0f);

    // The start y is the scroll truncated towards zero.
    RecordingCredits* shipped = Show(CreditsScreen::kLines, CreditsScreen::kNames);
    UpdateTimes(shipped, 7);
    DrawOnce(shipped);
    EXPECT_FLOAT_EQ(shipped->Find("Mopplet Prime")[0]->y, 325.0f);
    UpdateTimes(shipped, 1200);
    DrawOnce(shipped);
    CheckShippedLayout(shipped, 1.0f);
    // The name block inside the window, as in the safe-mode picture (which scrolls in display pixels).
    UpdateTimes(shipped, 1600);
    DrawOnce(shipped);
    ASSERT_TRUE(Scenario::Screenshot(gShotFolder + "/CreditsScreen_3D.png"));

    // Keys do nothing; a click on Done ends the run with 1 at once, and the screen is killed.
    const float sx = static_cast<float>(gGraphics.mWidth) / 800.0f;
    const float sy = static_cast<float>(gGraphics.mHeight) / 600.0f;
    const int32_t done = plat::PackPoint(static_cast<int>(400.0f * sx), static_cast<int>(465.0f * sy));
    mScenario.Clock().SetStep(2);
    {
        auto* screen = new RecordingCredits(mGame);
        screen->mUpdateLimit = 30;
        for (uint32_t key : {plat::VK_ESCAPE, plat::VK_RETURN})
        {
            mScenario.Post(plat::WM_KEYDOWN, key);
            mScenario.Post(plat::WM_KEYUP, key);
        }
        EXPECT_EQ(screen->RunModal(), -1);
        EXPECT_TRUE(screen->mKilled);
    }
    {
        auto* screen = new RecordingCredits(mGame);
        screen->mUpdateLimit = 300;
        mScenario.Post(plat::WM_MOUSEMOVE, 0, done);
        mScenario.Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, done);
        mScenario.Post(plat::WM_LBUTTONUP, 0, done);
        EXPECT_EQ(screen->RunModal(), 1);
        EXPECT_TRUE(screen->mKilled);
        EXPECT_LT(screen->mUpdates, 10);
    }
    mScenario.Clock().SetStep(0);
    for (int i = 0; i < 3; ++i)
        mScenario.Advance(20);
}

} // namespace
