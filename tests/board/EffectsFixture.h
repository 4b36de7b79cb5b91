// Effects inside a bare game object (no window, no loaded pictures): a seeded global generator, the shared
// counters reset, and the graphics device drawing on a recording 3D device, so that what an effect draws
// (sprite, place, scale, colour, blending) can be read back. Pictures an effect needs are given small
// plain images first; a picture left empty draws nothing.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "game/GameApp.h"
#include "game/screens/GameInterface.h"
#include "platform/Device3DRecorder.h"
#include "platform/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace effects_test
{

// One sprite quad as it reached the device.
struct DrawnSprite
{
    // The centre (the world transform's translation).
    Point position;
    // The world transform's x and y axis lengths.
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    Color colour;
    bool additive = false;
    // The texture drawn: tells which picture it was.
    const plat::Surface* texture = nullptr;
};

class EffectsFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game screen with its board in the classic mode, set as the application's game screen.
    void MakeHost(int seed = 1);
    // An opaque white picture of that size, ready to draw.
    static void GiveImage(Sprite& sprite, int w = 16, int h = 16);
    static void GiveStrip(SpriteStrip& strip, int frames, int w = 16, int h = 16);
    static const plat::Surface* TextureOf(const Sprite& sprite);

    std::vector<DrawnSprite> Drawn() const;
    void ClearDrawn() { mDevice.ClearRecord(); }

    // Updates the effect (held by no manager) until it kills itself; the ticks that took, or -1 after the
    // limit. The effect is not deleted.
    static int TicksToDeath(Object& effect, int limit = 5000);

    testing_support::TempFolder mFolder;
    plat::ManualClock mClock{5000};
    plat::Device3DRecorder mDevice{800, 600};
    GameApp* mGame = nullptr;
    GameInterface* mHost = nullptr;

private:
    Point mSavedMinTexture;
    Point mSavedMaxTexture;
    float mSavedAspect = 1.0f;
};

} // namespace effects_test
