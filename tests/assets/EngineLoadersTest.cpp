// The generated pictures loaded by the engine's own image loader from a fresh copy of the tree.
#include "AssetTree.h"
#include "tools/assetgen/AudioLevels.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Music.h"
#include "engine/audio/Sound.h"
#include "engine/base/String.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/MainIcon.h"
#include "game/screens/TrophyTable.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace assets_test
{
namespace
{

namespace fs = std::filesystem;

class EngineLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game writes into its folder (cached pictures, settings), so it gets its own copy.
        fs::copy(AssetTree::Shared().Root(), mFolder.Path(), fs::copy_options::recursive);
    }

    testing_support::TempFolder mFolder;
    plat::MessageBoxRecorder mBoxes;
};

TEST_F(EngineLoaders, EveryPictureLoadsWithItsSize)
{
    int pictures = 0;
    for (const ManifestLine& m : AssetTree::Manifest())
    {
        if (m.mKind == "sound")
            continue;
        SCOPED_TRACE(m.mName);
        Image image(m.mName.c_str(), nullptr);
        EXPECT_EQ(image.mWidth, m.mWidth);
        EXPECT_EQ(image.mHeight, m.mHeight);
        ++pictures;
    }
    EXPECT_GT(pictures, 200);
    for (const plat::BoxRecord& box : mBoxes.Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(EngineLoaders, CompanionsGiveTheirPicturesAlpha)
{
    // The dialog box is a JPEG whose companion cuts its rounded corners out.
    Image dialog("Textures\\DialogBox", nullptr);
    ASSERT_GT(dialog.mWidth, 0);
    EXPECT_EQ(dialog.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(dialog.GetPixel(dialog.mWidth / 2, dialog.mHeight / 2) >> 24, 255u);

    // The No button takes the OK button's companion by name and keeps its own colours.
    Image no("Textures\\NoButton", "Textures\\OKButton_Alpha");
    Image ok("Textures\\OKButton", nullptr);
    ASSERT_EQ(no.mWidth, ok.mWidth);
    ASSERT_EQ(no.mHeight, ok.mHeight);
    int differentColour = 0;
    for (int y = 0; y < no.mHeight; y += 3)
        for (int x = 0; x < no.mWidth; x += 3)
        {
            EXPECT_EQ(no.GetPixel(x, y) >> 24, ok.GetPixel(x, y) >> 24) << x << "," << y;
            differentColour += (no.GetPixel(x, y) & 0xFFFFFF) != (ok.GetPixel(x, y) & 0xFFFFFF);
        }
    EXPECT_GT(differentColour, 0);
    EXPECT_TRUE(mBoxes.Records().empty());
}

TEST_F(EngineLoaders, TransparentGifPixelsReadAsZero)
{
    Image dot("Textures\\MessageDot", nullptr);
    ASSERT_GT(dot.mWidth, 0);
    EXPECT_EQ(dot.GetPixel(0, 0), 0u);
    EXPECT_EQ(dot.GetPixel(dot.mWidth / 2, dot.mHeight / 2) >> 24, 255u);
}

// Points in screen space of pictures drawn with their top-left corner at the origin, or centred at a
// point, and whether the picture must cover them there or let what lies under it show.
TEST_F(EngineLoaders, PicturesCoverWhereTheirScreensDrawThem)
{
    struct Probe
    {
        const char* picture;
        int originX, originY; // where the picture's top-left corner lands
        int x, y;
        bool opaque;
    };
    // The no-moves sign is centred at (493, 225) with its count 82 right and 52 down of that.
    const int signX = 493 - 170, signY = 225 - 105;
    const Probe kProbes[] = {
        {"Textures\\HighScoreScreenBottom", 0, 0, 0, 0, true},
        {"Textures\\HighScoreScreenBottom", 0, 0, 799, 599, true},
        {"Textures\\HighScoreScreenBottom", 0, 0, 400, 300, true},
        {"Textures\\HighScoreScreenTop", 0, 0, 400, 210, false}, // the first table's title
        {"Textures\\HighScoreScreenTop", 0, 0, 190, 300, false}, // a long name's left end
        {"Textures\\HighScoreScreenTop", 0, 0, 600, 490, false}, // the last row's score
        {"Textures\\HighScoreScreenTop", 0, 0, 5, 300, true},
        {"Textures\\HighScoreScreenTop", 0, 0, 400, 595, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493, 225, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493 + 82, 225 + 52, true},
        {"Textures\\zaruzadadozedot", signX, signY, 493 - 150, 225 - 90, true},
        // The level star, 116 square centred at (126, 454), stops short of the puzzle button above it.
        {"Textures\\rarudubigstar", 68, 396, 126, 454, true},
        {"Textures\\rarudubigstar", 68, 396, 127, 399, false},
    };
    for (const Probe& p : kProbes)
    {
        SCOPED_TRACE(testing::Message() << p.picture << " at " << p.x << "," << p.y);
        Image image(p.picture, nullptr);
        const int x = p.x - p.originX, y = p.y - p.originY;
        ASSERT_TRUE(x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight);
        EXPECT_EQ(image.GetPixel(x, y) >> 24, p.opaque ? 255u : 0u);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The title's Play label is drawn at (307, 428)-(493, 524) over the background: no piece of the
// crowd may stand there (their eyes and dark rims are the only white and near-black the picture holds).
TEST_F(EngineLoaders, TitleKeepsThePlayButtonsPlaceClear)
{
    Image title("Textures\\Title", nullptr);
    ASSERT_EQ(title.mWidth, 800);
    int white = 0;
    for (int y = 428; y < 524; ++y)
        for (int x = 307; x < 493; ++x)
        {
            const uint32_t c = title.GetPixel(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            white += std::min({r, g, b}) > 235 || std::max({r, g, b}) < 60;
        }
    EXPECT_EQ(white, 0);
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The switch grows the closing star from 0.1 by 1.08 an update until it passes 4, and the opening one
// from 0.2 by 1.1 until it passes 5, both centred on (400, 300); what is drawn last must hide the old
// screen and then show all of the new one.
TEST_F(EngineLoaders, TransitionStarsCoverTheScreenAtTheScalesTheSwitchDrawsThem)
{
    Image closing("Textures\\TransitionStar1", nullptr);
    Image opening("Textures\\TransitionStar2", nullptr);
    ASSERT_GT(closing.mWidth, 0);
    // The bands round the opening star are sized by the closing one.
    ASSERT_EQ(opening.mWidth, closing.mWidth);
    ASSERT_EQ(opening.mHeight, closing.mHeight);
    float lastClosing = 0.1f, lastOpening = 0.2f;
    while (lastClosing * 1.08f <= 4.0f)
        lastClosing *= 1.08f;
    while (lastOpening * 1.1f <= 5.0f)
        lastOpening *= 1.1f;
    const auto at = [](const Image& image, float scale, int sx, int sy)
    {
        const int x = static_cast<int>((sx - 400) / scale + image.mWidth * 0.5f);
        const int y = static_cast<int>((sy - 300) / scale + image.mHeight * 0.5f);
        return image.GetPixel(std::clamp(x, 0, image.mWidth - 1), std::clamp(y, 0, image.mHeight - 1));
    };
    constexpr uint32_t kYellow = 0xFFFFFF00u;
    int closingGaps = 0, openingLeftovers = 0;
    for (int sy = 0; sy < 600; sy += 6)
        for (int sx = 0; sx < 800; sx += 6)
        {
            closingGaps += at(closing, lastClosing, sx, sy) != kYellow;
            openingLeftovers += (at(opening, lastOpening, sx, sy) >> 24) != 0;
        }
    EXPECT_EQ(closingGaps, 0);
    EXPECT_EQ(openingLeftovers, 0);

    // Small, the closing star lets the old screen show round it and the opening one is a yellow sheet
    // with a star-shaped hole whose edges meet the yellow bands.
    const int w = closing.mWidth, h = closing.mHeight;
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, 0}})
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(closing.GetPixel(x, y) >> 24, 0u);
        EXPECT_EQ(opening.GetPixel(x, y), kYellow);
    }
    EXPECT_EQ(closing.GetPixel(w / 2, h / 2), kYellow);
    EXPECT_EQ(opening.GetPixel(w / 2, h / 2) >> 24, 0u);
    // The hole is star-shaped: a point's tip is open, the notch beside it is not.
    EXPECT_EQ(opening.GetPixel(w / 2, h / 2 - h * 2 / 5) >> 24, 0u);
    EXPECT_EQ(opening.GetPixel(w / 2 + w / 5, h / 2 - h * 2 / 5), kYellow);
    EXPECT_TRUE(mBoxes.Records().empty());
}

// A light flash is drawn by the dozen, overlapping, with plain blending (bursts of 72): only a small core
// may be dense, or a burst piles up into one solid blob.
TEST_F(EngineLoaders, ALightIsABrightCoreInAFaintHalo)
{
    Image light("Textures\\LevelupLight", nullptr);
    ASSERT_GT(light.mWidth, 0);
    const int w = light.mWidth, h = light.mHeight;
    const uint32_t core = light.GetPixel(w / 2, h / 2);
    EXPECT_GT(core >> 24, 230u);
    EXPECT_GT(std::min({(core >> 16) & 0xFFu, (core >> 8) & 0xFFu, core & 0xFFu}), 230u)
        << "a white-hot core";
    double sum = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += static_cast<double>(light.GetPixel(x, y) >> 24) / 255.0;
    EXPECT_LT(sum / (w * h), 0.1);
    // A third of the way out, between the rays, the halo is already thin.
    for (int i = 0; i < 8; ++i)
    {
        const double a = (i + 0.5) * 3.14159265 / 4;
        const int x = w / 2 + static_cast<int>(std::cos(a) * w / 6),
                  y = h / 2 + static_cast<int>(std::sin(a) * h / 6);
        EXPECT_LT(light.GetPixel(x, y) >> 24, 80u) << x << "," << y;
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The Zen screen's five light bars (x 27 to 202, rising from the bottom of the screen to its top) are
// drawn before the side panel: the panel must let them show, from top to bottom.
TEST_F(EngineLoaders, TheSidePanelShowsTheLightBarsBehindIt)
{
    Image panel("Textures\\Marquee", nullptr);
    ASSERT_EQ(panel.mWidth, 240);
    for (int k = 0; k < 5; ++k)
        for (int y : {12, 60, 250, 585})
        {
            const int x = 27 + 35 * k + 17;
            EXPECT_LE(panel.GetPixel(x, y) >> 24, 128u) << "bar " << k << " at " << x << "," << y;
        }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The Zen pieces as the Zen screen draws them: the eyes it lays over each body must land on it, the
// tinted parts must be grey so the tint gives the colour, and the squeezer must rise out of the bottle's
// mouth to where the piece then pops out.
TEST_F(EngineLoaders, ZenPiecesCarryTheirFacesAndTakeTheirTints)
{
    // The pupils' centres inside an eyes frame whose top-left is at the origin (the eye table's style 0
    // and style 1, which lie farthest apart).
    const int kPupils[][2] = {{34, 60}, {53, 62}, {33, 62}, {53, 63}};
    struct Face
    {
        const char* picture;
        int frames;
        bool centred; // eyes centred 10 below the frame's centre, else their frame at (15, -5)
    };
    const Face kFaces[] = {{"textures\\zens\\zen-color", 1, false},
                           {"textures\\zens\\zen-rainbow", 1, false},
                           {"textures\\zens\\pop-color", 4, true},
                           {"textures\\zens\\pop-rainbow", 4, true}};
    Image eyes("Textures\\eyes", nullptr);
    ASSERT_GT(eyes.mWidth, 0);
    const int ew = eyes.mWidth / 4, eh = eyes.mHeight;
    for (const Face& f : kFaces)
    {
        Image image(f.picture, nullptr);
        ASSERT_GT(image.mWidth, 0) << f.picture;
        const int fw = image.mWidth / f.frames, fh = image.mHeight;
        for (int frame = 0; frame < f.frames; ++frame)
            for (const auto& pupil : kPupils)
            {
                const int ox = f.centred ? fw / 2 - ew / 2 : 15, oy = f.centred ? fh / 2 + 10 - eh / 2 : -5;
                // The whole eyeball, not just its middle, lies on fur.
                for (const auto& [dx, dy] : {std::pair{0, 0}, {-8, 0}, {8, 0}, {0, -8}, {0, 8}})
                {
                    const int x = frame * fw + ox + pupil[0] + dx, y = oy + pupil[1] + dy;
                    EXPECT_EQ(image.GetPixel(x, y) >> 24, 255u)
                        << f.picture << " frame " << frame << " at " << x << "," << y;
                }
            }
    }

    // Drawn in a tint: grey (the shading may lean a shade cool), so that the tint gives the colour; the
    // highlight only on the body.
    const std::pair<const char*, const char*> kTinted[] = {
        {"textures\\zens\\zen-color", "textures\\zens\\zen-hilite"},
        {"textures\\zens\\pop-color", "textures\\zens\\pop-hilite"},
        {"Textures\\zens\\Squeezer-Color", "Textures\\zens\\Squeezer-Hilite"}};
    for (const auto& [colourName, hiliteName] : kTinted)
    {
        SCOPED_TRACE(colourName);
        Image colour(colourName, nullptr), hilite(hiliteName, nullptr);
        ASSERT_GT(colour.mWidth, 0);
        ASSERT_EQ(hilite.mWidth, colour.mWidth);
        ASSERT_EQ(hilite.mHeight, colour.mHeight);
        int coloured = 0, straying = 0;
        for (int y = 0; y < colour.mHeight; ++y)
            for (int x = 0; x < colour.mWidth; ++x)
            {
                const uint32_t c = colour.GetPixel(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                coloured += (c >> 24) > 16 && (std::abs(r - g) > 20 || std::abs(g - b) > 20);
                straying += (hilite.GetPixel(x, y) >> 24) > 16 && (c >> 24) < 128;
            }
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(straying, 0);
    }

    // The squeezer's frames stand in the bottle's mouth (their bottom edge at y 346, centred on x 114)
    // and the last one shown holds the point (115, 290) where the piece is launched.
    Image squeezer("Textures\\zens\\Squeezer-Color", nullptr);
    ASSERT_GT(squeezer.mWidth, 0);
    const int sw = squeezer.mWidth / 16, sh = squeezer.mHeight;
    for (int frame = 0; frame <= 12; ++frame)
        EXPECT_EQ(squeezer.GetPixel(frame * sw + sw / 2, sh - 2) >> 24, 255u) << "frame " << frame;
    EXPECT_EQ(squeezer.GetPixel(12 * sw + 115 - (114 - sw / 2), 290 - (346 - sh)) >> 24, 255u);
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The target preview draws frame i of the mini pieces for a piece of the board's colour i, so each frame
// must read as that colour: the board's body tints, in its order, white being the one without a hue.
TEST_F(EngineLoaders, MiniPiecesTakeTheBoardsColoursFrameByFrame)
{
    const float kBoardTints[8][3] = {{0.65f, 0.0f, 0.0f}, {0.0f, 0.65f, 0.0f},   {0.0f, 0.0f, 1.0f},
                                     {1.0f, 0.4f, 0.0f},  {1.0f, 1.0f, 0.0f},    {0.8f, 0.0f, 0.8f},
                                     {1.0f, 1.0f, 1.0f},  {0.325f, 0.75f, 0.85f}};
    const auto normalised = [](float r, float g, float b)
    {
        const float top = std::max({r, g, b, 1e-6f});
        return std::array<float, 3>{r / top, g / top, b / top};
    };
    Image minis("Textures\\MiniMopplets", nullptr);
    ASSERT_GT(minis.mWidth, 0);
    const int fw = minis.mWidth / 8;
    for (int frame = 0; frame < 8; ++frame)
    {
        float sum[3] = {0, 0, 0};
        int opaque = 0, hued = 0;
        for (int y = 0; y < minis.mHeight; ++y)
            for (int x = frame * fw; x < (frame + 1) * fw; ++x)
            {
                const uint32_t c = minis.GetPixel(x, y);
                if ((c >> 24) < 200)
                    continue;
                ++opaque;
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                if (std::max({r, g, b}) - std::min({r, g, b}) < 60)
                    continue;
                ++hued;
                sum[0] += r;
                sum[1] += g;
                sum[2] += b;
            }
        ASSERT_GT(opaque, fw * fw / 4) << "frame " << frame;
        int nearest = 6;
        if (hued * 3 > opaque)
        {
            const auto mine = normalised(sum[0], sum[1], sum[2]);
            float best = 1e9f;
            for (int i = 0; i < 8; ++i)
            {
                if (i == 6)
                    continue;
                const auto t = normalised(kBoardTints[i][0], kBoardTints[i][1], kBoardTints[i][2]);
                const float d = (mine[0] - t[0]) * (mine[0] - t[0]) + (mine[1] - t[1]) * (mine[1] - t[1]) +
                                (mine[2] - t[2]) * (mine[2] - t[2]);
                if (d < best)
                {
                    best = d;
                    nearest = i;
                }
            }
        }
        EXPECT_EQ(nearest, frame);
    }
}

// The box of a rectangle's pixels whose alpha reaches minAlpha, in the picture's coordinates; empty
// (right < left) when there are none.
struct Ink
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};
Ink InkOf(const Image& image, int x0, int y0, int w, int h, uint32_t minAlpha)
{
    Ink ink;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((image.GetPixel(x, y) >> 24) >= minAlpha)
            {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The level number is put together from tenths of the two digit strips, side by side: a digit that
// reached into the next tenth would leave slivers of its neighbours beside every digit cut out.
TEST_F(EngineLoaders, LevelDigitsKeepInsideTheirTenthsAndTheirOutlines)
{
    Image colour("Textures\\levelfont_color", nullptr);
    Image outline("Textures\\levelfont_outline", nullptr);
    ASSERT_EQ(colour.mWidth, 200);
    ASSERT_EQ(outline.mWidth, colour.mWidth);
    ASSERT_EQ(outline.mHeight, colour.mHeight);
    const int cell = colour.mWidth / 10, h = colour.mHeight;
    for (int d = 0; d < 10; ++d)
    {
        SCOPED_TRACE(testing::Message() << "digit " << d);
        const Ink face = InkOf(colour, d * cell, 0, cell, h, 1);
        const Ink rim = InkOf(outline, d * cell, 0, cell, h, 1);
        ASSERT_FALSE(face.Empty());
        ASSERT_FALSE(rim.Empty());
        // A clear column at each side of the tenth.
        EXPECT_GT(rim.left, d * cell);
        EXPECT_LT(rim.right, d * cell + cell - 1);
        EXPECT_GE(face.left, rim.left);
        EXPECT_LE(face.right, rim.right);
        EXPECT_GE(face.top, rim.top);
        EXPECT_LE(face.bottom, rim.bottom);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The Classic and Speed board's frame at (229, 29) and the level number, 90 x 45 centred at (731, 573),
// beside it: the frame ends above the number's digits.
TEST_F(EngineLoaders, TheBoardsFrameEndsAboveTheLevelNumber)
{
    Image frame("Textures\\border", nullptr);
    Image outline("Textures\\levelfont_outline", nullptr);
    ASSERT_GT(frame.mWidth, 0);
    ASSERT_GT(outline.mWidth, 0);
    const Ink digits = InkOf(outline, 0, 0, outline.mWidth, outline.mHeight, 1);
    ASSERT_FALSE(digits.Empty());
    const int numberTop = 573 - 45 / 2 + digits.top;
    const int left = 731 - 45 - 229;
    const Ink edge = InkOf(frame, left, 0, frame.mWidth - left, frame.mHeight, 1);
    ASSERT_FALSE(edge.Empty());
    EXPECT_LT(29 + edge.bottom, numberTop);
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The Vaze Rarudu side panel at (0, 0) lies over the target preview's backing at (1, 123) and under the
// mode label, frame 0 of the mode titles centred at (128, 121): right of the panel's rim, where the panel
// is clear, the backing is clear too; and the label stands in the middle of the panel's light plate.
TEST_F(EngineLoaders, TheVazeRaruduPanelHidesItsBackingAndCentresItsLabelOnItsPlate)
{
    Image panel("Textures\\rarudumarquee", nullptr);
    Image backing("Textures\\rarudugadget", nullptr);
    Image titles("Textures\\gamemodetitle", nullptr);
    ASSERT_EQ(panel.mWidth, 240);
    ASSERT_GT(backing.mWidth, 0);
    ASSERT_EQ(titles.mHeight, 5 * 40);
    int showing = 0;
    for (int y = 0; y < backing.mHeight; ++y)
    {
        int rim = 0;
        for (int x = 0; x < panel.mWidth; ++x)
            if ((panel.GetPixel(x, 123 + y) >> 24) == 255u)
                rim = x;
        for (int x = rim + 1; x < 1 + backing.mWidth; ++x)
            showing += (backing.GetPixel(x - 1, y) >> 24) != 0u;
    }
    EXPECT_EQ(showing, 0);

    // The plate lightens the panel: its columns on the label's middle row against the row above it.
    const auto grey = [&](int x, int y)
    {
        const uint32_t c = panel.GetPixel(x, y);
        return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    };
    int plateLeft = -1, plateRight = -1;
    for (int x = 0; x < panel.mWidth; ++x)
        if (grey(x, 121) - grey(x, 96) > 36)
        {
            plateLeft = plateLeft < 0 ? x : plateLeft;
            plateRight = x;
        }
    ASSERT_GE(plateLeft, 0);
    const Ink label = InkOf(titles, 0, 0, titles.mWidth, 40, 32);
    ASSERT_FALSE(label.Empty());
    const int labelLeft = 128 - titles.mWidth / 2 + label.left,
              labelRight = 128 - titles.mWidth / 2 + label.right;
    EXPECT_GE(labelLeft, plateLeft + 4);
    EXPECT_LE(labelRight, plateRight - 4);
    EXPECT_NEAR((labelLeft + labelRight) * 0.5, (plateLeft + plateRight) * 0.5, 3.0);
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The continue question shows "Continue" and "New Game" side by side on round buttons of one size:
// the one word is lettered about as large as each line of the two.
TEST_F(EngineLoaders, TheContinueQuestionsButtonsLetterAlike)
{
    // The label is the picture's only pure white; the rows it fills, in runs.
    const auto lines = [](const Image& image, int w)
    {
        std::vector<int> heights;
        int run = 0;
        for (int y = 0; y <= image.mHeight; ++y)
        {
            bool white = false;
            for (int x = 0; x < w && y < image.mHeight; ++x)
            {
                const uint32_t c = image.GetPixel(x, y);
                white = white || ((c >> 24) == 255u &&
                                  std::min({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}) >= 250u);
            }
            if (white)
                ++run;
            else if (run > 0)
            {
                heights.push_back(run);
                run = 0;
            }
        }
        return heights;
    };
    Image keep("Textures\\continuegamebutton", nullptr);
    Image fresh("Textures\\newgamebutton", nullptr);
    ASSERT_EQ(keep.mWidth, fresh.mWidth);
    const std::vector<int> one = lines(keep, keep.mWidth / 3);
    const std::vector<int> two = lines(fresh, fresh.mWidth / 3);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GE(one[0] * 5, two[0] * 4) << one[0] << " rows against " << two[0];
    EXPECT_TRUE(mBoxes.Records().empty());
}

int Luminance(uint32_t c)
{
    return (((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114) / 1000;
}

// The level number stands on the gold level star, so each digit is a light face inside a dark rim of its
// own: the rim parts it from any ground, the face from the rim.
TEST_F(EngineLoaders, LevelDigitsAreLightFacesInDarkRims)
{
    Image colour("Textures\\levelfont_color", nullptr);
    ASSERT_EQ(colour.mWidth, 200);
    const int cell = colour.mWidth / 10;
    for (int d = 0; d < 10; ++d)
    {
        SCOPED_TRACE(testing::Message() << "digit " << d);
        int edge = 0, edgeLight = 0, brightest = 0;
        for (int y = 0; y < colour.mHeight; ++y)
            for (int x = d * cell; x < d * cell + cell; ++x)
            {
                const uint32_t c = colour.GetPixel(x, y);
                if ((c >> 24) < 128)
                    continue;
                const bool onEdge =
                    (colour.GetPixel(x - 1, y) >> 24) < 128 || (colour.GetPixel(x + 1, y) >> 24) < 128 ||
                    (colour.GetPixel(x, y - 1) >> 24) < 128 || (colour.GetPixel(x, y + 1) >> 24) < 128;
                if (onEdge)
                {
                    ++edge;
                    edgeLight += Luminance(c) > 100;
                }
                else if ((c >> 24) == 255u)
                    brightest = std::max(brightest, Luminance(c));
            }
        ASSERT_GT(edge, 0);
        EXPECT_EQ(edgeLight, 0) << "of " << edge << " rim pixels";
        EXPECT_GT(brightest, 220);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// Frame trunc(pulse) of the caption is centred at (129, 166) on the Vaze Rarudu panel: in every frame its
// words and arrow lie across the panel between the mode label, centred at (128, 121), and the preview's
// window below, which the panel leaves clear.
TEST_F(EngineLoaders, TheMatchCaptionStandsBetweenTheModeLabelAndThePreview)
{
    Image caption("Textures\\matchthis", nullptr);
    Image panel("Textures\\rarudumarquee", nullptr);
    Image titles("Textures\\gamemodetitle", nullptr);
    ASSERT_GT(caption.mWidth, 0);
    ASSERT_EQ(panel.mWidth, 240);
    ASSERT_EQ(titles.mHeight, 5 * 40);
    const Ink label = InkOf(titles, 0, 0, titles.mWidth, 40, 128);
    ASSERT_FALSE(label.Empty());
    const int labelBottom = 121 - 20 + label.bottom;
    int windowTop = 150;
    while (windowTop < panel.mHeight && (panel.GetPixel(129, windowTop) >> 24) != 0u)
        ++windowTop;
    const int fw = caption.mWidth / 5, fh = caption.mHeight;
    for (int frame = 0; frame < 5; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const Ink ink = InkOf(caption, frame * fw, 0, fw, fh, 128);
        ASSERT_FALSE(ink.Empty());
        const int left = 129 - fw / 2 + ink.left - frame * fw, right = 129 - fw / 2 + ink.right - frame * fw;
        const int top = 166 - fh / 2 + ink.top, bottom = 166 - fh / 2 + ink.bottom;
        EXPECT_GT(top, labelBottom);
        EXPECT_LT(bottom, windowTop - 4) << "clear of the window's rim";
        EXPECT_GE(left, 8);
        EXPECT_LE(right, 232);
        EXPECT_GT(right - left, fw / 2) << "words across the panel";
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The room draws frame n - 1 of its strip with its top-left corner at trophy n's place, some partly off the
// left edge. What of each trophy a player sees and points at (alpha above a quarter, as the hover test
// counts it) lies inside the screen, and the trophy's plinth stands on the shelf the background draws.
TEST_F(EngineLoaders, EveryTrophyStandsWholeOnItsShelf)
{
    Image strip("textures\\trophies\\trophy-strip", nullptr);
    Image room("Textures\\TrophyRoomBG", nullptr);
    ASSERT_EQ(strip.mHeight % kTrophyCount, 0);
    ASSERT_EQ(room.mWidth, 800);
    const int fh = strip.mHeight / kTrophyCount;
    const auto wood = [&](int x, int y)
    {
        const uint32_t c = room.GetPixel(x, y);
        return ((c >> 16) & 0xFF) > 120 && ((c >> 16) & 0xFF) > (c & 0xFF) + 40;
    };
    for (int i = 0; i < kTrophyCount; ++i)
    {
        SCOPED_TRACE(testing::Message() << "trophy " << i + 1);
        const int px = static_cast<int>(TrophyPositions[i].x), py = static_cast<int>(TrophyPositions[i].y);
        const Ink seen = InkOf(strip, 0, i * fh, strip.mWidth, fh, 0x41);
        ASSERT_FALSE(seen.Empty());
        EXPECT_GE(px + seen.left, 4);
        EXPECT_LE(px + seen.right, 795);
        // The plinth's foot is the frame's lowest solid row.
        const Ink solid = InkOf(strip, 0, i * fh, strip.mWidth, fh, 255);
        ASSERT_FALSE(solid.Empty());
        int footLeft = strip.mWidth, footRight = -1;
        for (int x = 0; x < strip.mWidth; ++x)
            if ((strip.GetPixel(x, solid.bottom) >> 24) == 255u)
            {
                footLeft = std::min(footLeft, x);
                footRight = std::max(footRight, x);
            }
        const int y = py + solid.bottom - i * fh + 4;
        for (int x : {footLeft, (footLeft + footRight) / 2, footRight})
            EXPECT_TRUE(wood(px + x, y)) << "under the plinth at " << px + x << "," << y;
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The program's icon at every size the windows hand the desktop: a round face on a clear ground, with
// white eyes and dark pupils and rim that still show at 16 pixels.
TEST_F(EngineLoaders, TheIconIsAFaceAtEverySize)
{
    for (int size : MainIcon::kSizes)
    {
        SCOPED_TRACE(testing::Message() << size << " pixels");
        Image icon(FormatString("Icons\\MAINICON%d", size).c_str(), nullptr);
        ASSERT_EQ(icon.mWidth, size);
        ASSERT_EQ(icon.mHeight, size);
        EXPECT_EQ(icon.GetPixel(0, 0) >> 24, 0u);
        EXPECT_EQ(icon.GetPixel(size - 1, size - 1) >> 24, 0u);
        EXPECT_EQ(icon.GetPixel(size / 2, size / 2) >> 24, 255u);
        int solid = 0, white = 0, dark = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const uint32_t c = icon.GetPixel(x, y);
                if ((c >> 24) < 255u)
                    continue;
                ++solid;
                white += Luminance(c) > 220;
                dark += Luminance(c) < 60;
            }
        EXPECT_GT(solid, size * size / 2);
        EXPECT_GE(white, size * size / 40);
        EXPECT_GE(dark, size * size / 40);
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// The same tree with the audio device started on the offline output, so what plays can be measured.
class EngineAudio : public EngineLoaders
{
protected:
    void SetUp() override
    {
        EngineLoaders::SetUp();
        plat::SetAudioBackend(plat::AudioBackend::Offline);
        gAudio.Init(plat::WindowHandle::None);
        ASSERT_NE(gAudio.mDirectSound, nullptr);
        gAudio.SetMusicVolume(1.0f);
    }
    void TearDown() override
    {
        gAudio.Shutdown();
        plat::SetAudioBackend(plat::AudioBackend::Sdl);
    }
    static int Peak(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(plat::RenderAudio(out.data(), frames));
        int peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
};

TEST_F(EngineAudio, EverySoundLoadsAndIsHeard)
{
    int sounds = 0;
    for (const ManifestLine& m : AssetTree::Manifest())
    {
        if (m.mKind != "sound")
            continue;
        SCOPED_TRACE(m.mName);
        Sound sound;
        sound.Load(m.mName.c_str(), 1);
        ASSERT_GT(sound.mChannels.mCount, 0);
        sound.Play();
        EXPECT_GT(Peak(4410), 1000) << "not silent";
        Peak(44100 * 2); // let it finish before the next one
        ++sounds;
    }
    EXPECT_GT(sounds, 70);
    for (const plat::BoxRecord& box : mBoxes.Records())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(EngineAudio, EverySongOfTheJukeboxPlays)
{
    Music music;
    music.LoadJukebox("music\\jukebox");
    ASSERT_NE(music.mHandle, 0u);
    ASSERT_EQ(music.mSongs.mCount, 10);
    for (int i = 0; i < music.mSongs.mCount; ++i)
    {
        const SongEntry* song = music.mSongs.Get<SongEntry>(i);
        SCOPED_TRACE(song->mName.c_str());
        music.Play(song->mName, true);
        EXPECT_GT(Peak(44100), 1000) << "not silent";
        music.Stop();
    }
    EXPECT_TRUE(mBoxes.Records().empty());
}

// Each song measured as the game plays it: how long it runs before it loops, its loudness against
// the effects', its stereo width, and the loop point, which must be no harsher than the song itself.
TEST_F(EngineAudio, EverySongRunsAMinuteInStereoAtTheEffectsLoudnessAndLoopsWithoutAClick)
{
    Music music;
    music.LoadJukebox("music\\jukebox");
    ASSERT_EQ(music.mSongs.mCount, 10);
    constexpr int kRate = 44100;
    auto render = [](int frames, std::vector<float>& left, std::vector<float>& right)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(plat::RenderAudio(out.data(), frames));
        for (size_t i = 0; i + 1 < out.size(); i += 2)
        {
            left.push_back(out[i] / 32768.0f);
            right.push_back(out[i + 1] / 32768.0f);
        }
    };
    // High-frequency energy of a few milliseconds: where a click would show.
    auto harshness = [](const std::vector<float>& x, size_t at)
    {
        double e = 0;
        for (size_t i = at; i < at + kRate / 250 && i < x.size(); ++i)
            if (i > 0)
                e += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        return e;
    };
    const double effects = assetgen::FamilyLoudness(assetgen::SoundFamily::Effect);
    std::printf("%-18s %7s %8s %8s %9s %10s %10s\n", "song", "len s", "peak dB", "loud dB", "width dB",
                "loop harsh", "song harsh");
    for (int i = 0; i < music.mSongs.mCount; ++i)
    {
        const SongEntry* song = music.mSongs.Get<SongEntry>(i);
        SCOPED_TRACE(song->mName.c_str());
        // Played once: it ends where the loop would go back.
        std::vector<float> left, right;
        music.Play(song->mName, false);
        for (int second = 0; second < 150; ++second)
        {
            render(kRate, left, right);
            bool quiet = true;
            for (size_t k = left.size() - kRate; k < left.size() && quiet; ++k)
                quiet = std::fabs(left[k]) < 1e-3f && std::fabs(right[k]) < 1e-3f;
            if (quiet && second > 2)
                break;
        }
        music.Stop();
        size_t end = left.size();
        while (end > 0 && std::fabs(left[end - 1]) < 1e-3f && std::fabs(right[end - 1]) < 1e-3f)
            --end;
        const double seconds = end / double(kRate);
        // Played looping, past the loop point.
        std::vector<float> l, r;
        music.Play(song->mName, true);
        render(static_cast<int>(end) + kRate * 2, l, r);
        music.Stop();
        // The end of a single play holds the fading tails; the loop returns a little before it.
        const size_t loopAt = static_cast<size_t>(std::max(0.0, seconds - 2.0) * kRate);
        std::vector<float> mono(loopAt);
        for (size_t k = 0; k < loopAt; ++k)
            mono[k] = (l[k] + r[k]) / 2;
        const double loud = assetgen::MeanLoudnessDb(mono);
        const double width =
            assetgen::WidthDb(std::vector<float>(l.begin(), l.begin() + static_cast<long>(loopAt)),
                              std::vector<float>(r.begin(), r.begin() + static_cast<long>(loopAt)));
        double worstInSong = 0, worstAtLoop = 0;
        for (size_t k = kRate; k + kRate / 250 < loopAt; k += kRate / 250)
            worstInSong = std::max(worstInSong, harshness(l, k) + harshness(r, k));
        for (size_t k = loopAt; k < l.size() - kRate / 250 && k < loopAt + kRate * 2; k += kRate / 500)
            worstAtLoop = std::max(worstAtLoop, harshness(l, k) + harshness(r, k));
        const double peak = std::max(assetgen::PeakDb(l), assetgen::PeakDb(r));
        std::printf("%-18s %7.1f %8.2f %8.2f %9.1f %10.3f %10.3f\n", song->mName.c_str(), seconds, peak, loud,
                    width, worstAtLoop, worstInSong);
        EXPECT_LE(peak, -1.0);
        EXPECT_GE(seconds, 60.0);
        // A little under the effects, and never more than 3 dB from them.
        EXPECT_NEAR(loud, effects - assetgen::kMusicBelowEffectsDb, 3.0 - assetgen::kMusicBelowEffectsDb);
        EXPECT_GT(width, -30.0) << "stereo, not two copies of one channel";
        EXPECT_LE(worstAtLoop, worstInSong) << "the loop point clicks";
    }
}

} // namespace
} // namespace assets_test
