// The generated pictures loaded by the engine's own image loader from a fresh copy of the tree.
#include "AssetTree.h"

#include "engine/graphics/Image.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
} // namespace assets_test
