/*
 * Puts the global graphics state, clock and random generator into a known condition for each test,
 * and restores the graphics limits afterwards. SetUp points gGraphics at the fixture's recording
 * device, so what an effect draws is kept as records until Drawn turns them into sprites. Each
 * test gets a fresh application, but a game screen only after MakeHost.
 */
#include "EffectsFixture.h"

#include "engine/base/Random.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "game/board/Animator.h"
#include "game/board/Board.h"

#include <cmath>

namespace effects_test
{

void EffectsFixture::SetUp()
{
    plat::SetClock(&mClock);
    Board::ResetSharedState();
    animator::ResetSharedCounters();
    gRandom.Seed(1);
    gGraphics.mDevice = &mDevice;
    gGraphics.mSafeMode = false;
    gGraphics.mHardwareTransform = true;
    gGraphics.mOffsetX = 0.0f;
    gGraphics.mOffsetY = 0.0f;
    gGraphics.ResetClipRect();
    gGraphics.ResetColor();
    // Limits of a device, so that small pictures are one texture each.
    mSavedMinTexture = gGraphics.mMinTextureSize;
    mSavedMaxTexture = gGraphics.mMaxTextureSize;
    mSavedAspect = gGraphics.mMaxTextureAspect;
    gGraphics.mMinTextureSize = Point(1.0f, 1.0f);
    gGraphics.mMaxTextureSize = Point(2048.0f, 2048.0f);
    gGraphics.mMaxTextureAspect = 2048.0f;
    mGame = new GameApp();
    mGame->mRandomGlasses = false;
    mGame->mClassicMode = true;
}

void EffectsFixture::TearDown()
{
    // The host was built on mGame, so it goes first.
    delete mHost;
    mHost = nullptr;
    delete mGame;
    mGame = nullptr;
    // gGraphics outlives the fixture and the device is a member of it, so the pointer must not
    // stay behind.
    gGraphics.mDevice = nullptr;
    gGraphics.mCurrentTexture = nullptr;
    gGraphics.mOffsetX = 0.0f;
    gGraphics.mOffsetY = 0.0f;
    gGraphics.ResetClipRect();
    gGraphics.ResetColor();
    gGraphics.SetAdditive(false);
    gGraphics.mMinTextureSize = mSavedMinTexture;
    gGraphics.mMaxTextureSize = mSavedMaxTexture;
    gGraphics.mMaxTextureAspect = mSavedAspect;
    plat::SetClock(nullptr);
}

void EffectsFixture::MakeHost(int seed)
{
    delete mHost;
    // A first level's bottle as the game's tuning gives it.
    mFolder.WriteText("data/gamedata.cfg", "ClassicMopplet::BottleFill_1=120\r\n");
    // Seeded just before construction, so random draws made there depend on the seed alone.
    gRandom.Seed(seed);
    mHost = new GameInterface(mGame);
    mGame->mGameScreen = mHost;
}

void EffectsFixture::GiveImage(Sprite& sprite, int w, int h)
{
    Image image;
    image.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *image.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    sprite.SetImage(image);
}

void EffectsFixture::GiveStrip(SpriteStrip& strip, int frames, int w, int h)
{
    Image image;
    // Frames lie side by side: 4 frames of 60 by 60 need an image 240 wide and 60 high.
    image.Create(w * frames, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * frames; ++x)
            *image.GetPixelPtr(x, y) = 0xFFFFFFFFu;
    strip.FromImageHorizontal(image, frames);
}

const plat::Surface* EffectsFixture::TextureOf(const Sprite& sprite)
{
    return sprite.mTexture != nullptr ? sprite.mTexture->mSurface : nullptr;
}

std::vector<DrawnSprite> EffectsFixture::Drawn() const
{
    std::vector<DrawnSprite> out;
    // Filled rectangles are records too and come out with a null texture.
    for (const auto& draw : mDevice.Draws())
    {
        DrawnSprite d;
        d.position = Point(draw.world.at(3, 0), draw.world.at(3, 1));
        // The length of an axis row ignores rotation: a quarter turn at scale 2 gives (0, 2),
        // still 2. A mirrored sprite also reads as positive.
        d.scaleX = std::hypot(draw.world.at(0, 0), draw.world.at(0, 1));
        d.scaleY = std::hypot(draw.world.at(1, 0), draw.world.at(1, 1));
        d.colour = Color(draw.material.diffuse.r, draw.material.diffuse.g, draw.material.diffuse.b,
                         draw.material.diffuse.a);
        d.additive = draw.state.blend && draw.state.dstBlend == plat::BlendFactor::One;
        d.texture = draw.texture;
        out.push_back(d);
    }
    return out;
}

int EffectsFixture::TicksToDeath(Object& effect, int limit)
{
    // Counting starts at 1, so an effect that dies in its first update gives 1.
    for (int tick = 1; tick <= limit; ++tick)
    {
        effect.Update();
        if (effect.mKilled)
            return tick;
    }
    return -1;
}

} // namespace effects_test
