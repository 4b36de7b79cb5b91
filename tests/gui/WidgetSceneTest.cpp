// The widgets on a real device in safe mode: buttons cut from picture files, hit by their first frame's
// pixels, and a test dialog with each widget in each state, drawn and saved as a screenshot next to the
// test binary.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/Button.h"
#include "engine/gui/EditBox.h"
#include "engine/gui/Hyperlink.h"
#include "engine/gui/Slider.h"
#include "fonts/FontFixture.h"
#include "gui/WidgetFixture.h"
#include "images/PictureFiles.h"
#include "platform/Messages.h"
#include "support/Scenario.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

using testing_support::Scenario;
using testing_support::ScriptedApp;

namespace
{

// Taken before any test moves into its program folder.
const std::string gShotFolder = std::filesystem::current_path().string();

// Safe mode's blending may round a channel down by a step or two.
bool Near(uint32_t pixel, uint32_t rgb)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((pixel >> shift) & 0xFFu);
        const int b = static_cast<int>((rgb >> shift) & 0xFFu);
        if (a - b > 4 || b - a > 4)
            return false;
    }
    return true;
}

// Frame k of a strip picture: red, green, blue, grey; the first 10 columns of every frame transparent.
const uint8_t kFrameColors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}};

pictures::Bytes StripPng(int width, int height, int frames)
{
    pictures::PngDesc d;
    d.width = width;
    d.height = height;
    d.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    const int frameWidth = width / frames;
    for (int y = 0; y < height; ++y)
    {
        pictures::Bytes row;
        for (int x = 0; x < width; ++x)
        {
            const int k = std::min(x / frameWidth, 3);
            row.insert(row.end(), kFrameColors[k], kFrameColors[k] + 3);
            row.push_back(x % frameWidth < 10 ? 0 : 255);
        }
        d.rows.push_back(row);
    }
    return pictures::EncodePng(d);
}

// Draws a grey panel, and the slider's track and thumb as an owner does.
class Dialog : public Gadget
{
public:
    Dialog() { SetRect(0, 0, 800, 600); }
    void Draw() override
    {
        gGraphics.SetColor(0.25f, 0.25f, 0.3f, 1.0f);
        gGraphics.FillRect(0, 0, mRect.w, mRect.h);
        for (Slider* s : mSliders)
        {
            gGraphics.SetColor(0.6f, 0.6f, 0.6f, 1.0f);
            gGraphics.FillRect(s->mRect.x, s->mRect.y + s->mRect.h * 0.5f - 2, s->mRect.w, 4);
            const float shade = s->mDragging ? 1.0f : (s->mHover ? 0.8f : 0.5f);
            gGraphics.SetColor(shade, shade, 0.0f, 1.0f);
            gGraphics.FillRect(s->mRect.x + s->GetThumbX() - s->mThumbWidth * 0.5f, s->mRect.y,
                               s->mThumbWidth, s->mRect.h);
        }
    }
    void Notify(Object* sender) override { mHeard.push_back(sender); }
    std::vector<Slider*> mSliders;
    std::vector<Object*> mHeard;
};

class WidgetScene : public testing::Test
{
protected:
    void SetUp() override
    {
        mScenario.Folder().WriteText("Profiles/CONFIG.CFG", "DX::SafeMode=1\r\n");
        ASSERT_TRUE(mScenario.Start(new ScriptedApp()));
        ASSERT_TRUE(gGraphics.mSafeMode);
        std::filesystem::create_directories(mScenario.Folder().Real("Buttons"));
        std::filesystem::create_directories(mScenario.Folder().Real("Fonts/bin"));
        pictures::WriteFile(mScenario.Folder().Real("Buttons/four.png"), StripPng(400, 30, 4));
        pictures::WriteFile(mScenario.Folder().Real("Buttons/three.png"), StripPng(300, 30, 3));
    }
    void TearDown() override { mScenario.Finish(); }
    // A logical point's pixel on the picture just drawn.
    static uint32_t PixelAtLogical(float x, float y)
    {
        const float sx = static_cast<float>(gGraphics.mWidth) / 800.0f;
        const float sy = static_cast<float>(gGraphics.mHeight) / 600.0f;
        return gGraphics.PixelAt(static_cast<int>(x * sx), static_cast<int>(y * sy));
    }
    Scenario mScenario;
};

TEST_F(WidgetScene, PictureWidthGivesTheFrameCountAndTheFirstFrameShapesTheButton)
{
    struct
    {
        const char* file;
        int frames;
    } const cases[] = {{"Buttons\\four", 4}, {"Buttons\\three", 3}};
    for (const auto& c : cases)
    {
        Button b;
        b.SetPosition(50, 60);
        b.LoadImage(c.file);
        ASSERT_NE(b.mFrames, nullptr) << c.file;
        EXPECT_EQ(b.mFrames->mFrameCount, c.frames) << c.file;
        EXPECT_FALSE(b.mFramesShared);
        EXPECT_EQ(b.mRect, Rect(50, 60, 100, 30)) << c.file;
        EXPECT_EQ(b.mHitShape, Gadget::kHitSpriteAlpha);
        // The transparent left columns are not the button.
        EXPECT_FALSE(b.HitTest(55, 70)) << c.file;
        EXPECT_TRUE(b.HitTest(65, 70)) << c.file;
        EXPECT_TRUE(b.HitTest(149, 89)) << c.file;
        EXPECT_FALSE(b.HitTest(150, 70)) << c.file;
    }

    // The hover sound plays each time the mouse enters the opaque pixels, not the transparent columns.
    App& app = mScenario.Get();
    Dialog dialog;
    app.mGadgets.Add(&dialog);
    CountingSound hover;
    Button b;
    b.SetupFromFile(&dialog, "Buttons\\four", 50, 60, nullptr, &hover);
    // The window is smaller than the logical screen.
    const float scale = static_cast<float>(gGraphics.mWidth) / 800.0f;
    for (int x : {55, 65, 140, 55, 300, 70})
        app.MouseMove(static_cast<int>(static_cast<float>(x) * scale), static_cast<int>(70.0f * scale));
    EXPECT_EQ(hover.mPlays, 2);
    dialog.RemoveChild(&b);
    app.mGadgets.Remove(&dialog);

    // A shared strip stays its giver's.
    SpriteStrip strip;
    strip.LoadHorizontal("Buttons\\four", 4);
    {
        Button b;
        b.SetupFromStrip(nullptr, &strip, 5, 5, nullptr, nullptr);
        EXPECT_TRUE(b.mFramesShared);
        EXPECT_EQ(b.mRect, Rect(5, 5, 100, 30));
    }
    EXPECT_EQ(strip.mFrameCount, 4);
}

TEST_F(WidgetScene, LongTextScrollsToKeepTheCaretInside)
{
    pictures::WriteFile(mScenario.Folder().Real("Fonts/bin/data0.png"), fonts_test::SheetPng());
    pictures::WriteFile(mScenario.Folder().Real("Fonts/bin/font.description"),
                        fonts_test::Description(1, fonts_test::GoodRecords()));
    Font font;
    ASSERT_TRUE(font.Load("Fonts\\bin", false));
    App& app = mScenario.Get();
    EditBox box;
    box.SetRect(100, 100, 60, 20);
    box.mFont = &font;
    app.mGadgets.Add(&box);
    ASSERT_TRUE(mScenario.WaitLoaded());

    // 20 letters of 4 end at 80; the inner width is 56, so the view moves by 80 - 56 + 4.
    box.SetText("aaaaaaaaaaaaaaaaaaaa");
    ASSERT_EQ(box.mCaretX, 80);
    mScenario.Advance(20);
    EXPECT_EQ(box.mScroll, 28);
    box.HandleKeyDown(static_cast<int>(plat::VK_LEFT));
    mScenario.Advance(20);
    EXPECT_EQ(box.mScroll, 28);
    box.HandleKeyDown(static_cast<int>(plat::VK_HOME));
    mScenario.Advance(20);
    EXPECT_EQ(box.mScroll, 0);
    app.mGadgets.Remove(&box);
}

TEST_F(WidgetScene, TestDialogShowsEveryState)
{
    pictures::WriteFile(mScenario.Folder().Real("Fonts/bin/data0.png"), fonts_test::SheetPng());
    pictures::WriteFile(mScenario.Folder().Real("Fonts/bin/font.description"),
                        fonts_test::Description(1, fonts_test::GoodRecords()));
    Font font;
    ASSERT_TRUE(font.Load("Fonts\\bin", false));

    App& app = mScenario.Get();
    Dialog dialog;
    app.mGadgets.Add(&dialog);

    // Buttons: normal, hovered, pressed under the mouse, sticky and latched, disabled.
    Button buttons[5];
    for (int i = 0; i < 5; ++i)
        buttons[i].SetupFromFile(&dialog, "Buttons\\four", 40.0f + 150.0f * static_cast<float>(i), 40,
                                 nullptr, nullptr);
    buttons[1].mMouseOver = true;
    buttons[2].mMouseOver = true;
    buttons[2].mDown = true;
    buttons[3].mSticky = true;
    buttons[3].SetPressed(true);
    buttons[4].mDisabled = true;

    Hyperlink links[2];
    for (int i = 0; i < 2; ++i)
    {
        links[i].Setup("ab-ab", &dialog, &font, Point(60.0f + 300.0f * static_cast<float>(i), 150), false);
        dialog.AddChild(&links[i]);
    }
    links[1].mMouseOver = true;

    // Edit boxes: unfocused, focused with the caret shown, centred.
    EditBox boxes[3];
    for (int i = 0; i < 3; ++i)
    {
        boxes[i].SetRect(40 + 250 * i, 250, 220, 40);
        boxes[i].mFont = &font;
        boxes[i].mCapitalizeFirst = false;
        boxes[i].SetText("ab ab-a");
        dialog.AddChild(&boxes[i]);
    }
    boxes[1].TakeKeyboardFocus();
    boxes[1].mCaretBlink.mState = true;
    boxes[1].mCaretBlink.mCounter = 0;
    boxes[2].mCentered = true;

    // Sliders: at rest at 0, hovered at half, dragged at the end.
    Slider sliders[3];
    const float values[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        sliders[i].SetRect(40 + 250 * i, 380, 220, 20);
        sliders[i].mValue = values[i];
        sliders[i].SetOwner(&dialog, true);
        dialog.mSliders.push_back(&sliders[i]);
    }
    sliders[1].mHover = true;
    sliders[2].mDragging = true;

    ASSERT_TRUE(mScenario.WaitLoaded());
    mScenario.Advance(20);
    const std::string shot = gShotFolder + "/widgets_dialog.png";
    EXPECT_TRUE(Scenario::Screenshot(shot)) << shot;

    // Each button shows its frame: normal red, hover green, down blue (twice), disabled grey.
    const uint32_t expected[5] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x0000FFu, 0x808080u};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(PixelAtLogical(buttons[i].mRect.x + 60, 55), expected[i])) << i;
    // The hovered link's underline, not the other's.
    const Rect& plain = links[0].mRect;
    const Rect& lit = links[1].mRect;
    ASSERT_GT(lit.w, 0);
    EXPECT_TRUE(Near(PixelAtLogical(lit.x + lit.w * 0.5f, lit.y + lit.h - 1), 0xFFFF00u));
    EXPECT_FALSE(Near(PixelAtLogical(plain.x + plain.w * 0.5f, plain.y + plain.h - 1), 0xFFFF00u));
    // Only the focused box shows its caret, in the text colour, right after the text.
    const float caretX = 2.0f + static_cast<float>(boxes[1].mCaretX) + 1.0f;
    EXPECT_TRUE(Near(PixelAtLogical(boxes[1].mRect.x + caretX, 270), 0x000000u));
    EXPECT_TRUE(Near(PixelAtLogical(boxes[0].mRect.x + caretX, 270), 0xFFFFFFu));

    app.mKeyboardFocus = nullptr;
    for (auto& l : links)
        dialog.RemoveChild(&l);
    for (auto& b : boxes)
        dialog.RemoveChild(&b);
    for (auto& s : sliders)
        dialog.RemoveChild(&s);
    for (auto& b : buttons)
        dialog.RemoveChild(&b);
    app.mGadgets.Remove(&dialog);
}

} // namespace
