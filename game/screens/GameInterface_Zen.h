// The Zen screen: the ordinary board and level bar without an end. A full bar opens the Zen level-up,
// which squeezes the bar into a furry piece that falls into a picture of landed pieces in the lower-left
// corner. Every fifth landing boils the picture away into one of five light bars along the left edge;
// the boil after the fifth bar collapses them and a rainbow trail carries a charm into the row above the
// board. The board reads the charm count (rainbow pieces come from two charms on).
//
// GameInterface_Zen.cpp: construction, the level cycle, the update and the saved extras;
// GameInterface_ZenPicture.cpp: the picture, boil, bars, trail and charms.
#pragma once

#include "engine/ObjectManager.h"
#include "engine/audio/Sound.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageCanvas.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "game/board/TexturedRibbon.h"
#include "game/screens/GameInterface.h"

#include <cstdint>
#include <vector>

class Levelup_Zen;
class ZenFallingPiece;

// A piece lying in the picture: its centre in screen coordinates.
struct ZenLandedPiece
{
    float x = 0.0f;
    float y = 0.0f;
    // 0 rainbow piece, 1 coloured piece.
    int32_t kind = 0;
    // Multiplies the landed ellipse's radii.
    float scale = 1.0f;
};

class GameInterface_Zen : public GameInterface
{
public:
    static constexpr int kBars = 5;
    static constexpr int kCharmSlots = 6;
    // The picture's top-left on the screen and the size every paint leaves it.
    static constexpr int kPictureTop = 400;
    static constexpr int kPictureWidth = 300;
    static constexpr int kPictureHeight = 200;
    // A saved picture never exceeds the painted size, so the reader refuses anything larger.
    static constexpr int kMaxSavedPictureWidth = kPictureWidth;
    static constexpr int kMaxSavedPictureHeight = kPictureHeight;
    // A running trail ends within this many steps (50 flowing in, 50 shrinking).
    static constexpr int kTrailSteps = 100;

    explicit GameInterface_Zen(GameApp* app);
    ~GameInterface_Zen() override;

    void Update() override;
    void Draw() override;
    void DrawOverlay() override;
    void SaveExtras(IOBuffer& buffer) override;
    void LoadExtras(IOBuffer& buffer) override;
    void LevelComplete() override;
    // Called once by the level-up's squeeze: empties the score states and launches the held piece.
    virtual void StartNextLevel();

    // ---- The picture and what grows from it (GameInterface_ZenPicture.cpp)
    void AddLandedPiece(float x, float y, int kind);
    bool IsPointBlocked(int x, int y) const;
    // The first landed piece (in landing order) a falling piece centred at (x, y) touches: its centre
    // goes to out.
    bool OverlapsLandedPiece(int x, int y, int kind, Point& out) const;
    void PaintPiece(int x, int y, int kind);
    void ClearPicture();
    void RefreshPictureSprites();
    void DrawLightBars();
    void LaunchTrail();
    void DrawCharms();
    void SparkleCharms();
    void AddCharms(int n);

    // The update's steps, in its order.
    void StepTrail();
    void StepBars();
    void StepBoil();
    void DrawPicture();
    void DrawTrail();

    // The layers a charm slot shows for a charm count: plain, then gold, then rainbow over it.
    enum CharmLayer : unsigned
    {
        kPlainCharm = 1,
        kGoldCharm = 2,
        kRainbowCharm = 4,
    };
    static unsigned CharmLayers(int charms, int slot);
    // The centre of charm slot i, above the board's columns.
    Point CharmSlot(int i) const;

    // The extras at the buffer's position hold values the screen can take; the position is kept.
    static bool ExtrasGood(IOBuffer& buffer);
    // Checks the extras as ExtrasGood does and leaves the position after them.
    static bool SkipExtras(IOBuffer& buffer);

    // Fields, in declaration order, after the base's.
    ImageCanvas mPicture;
    ImageCanvas mPictureHalo;
    ImageCanvas mPictureSilhouette;
    Sprite mSilhouetteSprite;
    Sprite mPictureSprite;
    Sprite mHaloSprite;
    Image mRainbowBody;
    Image mColorBody;
    Image mHiliteBody;
    SpriteStrip mPopColor;
    SpriteStrip mPopHilite;
    Levelup_Zen* mLevelup = nullptr;
    ObjectManager mPictureEffects;
    ObjectManager mOverlayEffects;
    ObjectManager mBarEffects;
    std::vector<ZenLandedPiece> mLandedPieces;
    Sound mBoilSound;
    ZenFallingPiece* mFallingPiece = nullptr;
    float mClock = 0.0f;
    Sprite mFlashSprite;
    int32_t mCharms = 0;
    int32_t mLandedSinceClear = 0;
    bool mBoiling = false;
    bool mBoilEnding = false;
    float mBoilLevel = 0.0f;
    Sprite mDotSprite;
    // Four a bar: top-left, top-right, bottom-left, bottom-right.
    Color mBarColors[kBars * 4];
    Point mBarCorners[kBars * 4];
    int32_t mBarIndex = 0;
    bool mBarGrowing = false;
    bool mBarsFading = false;
    Sprite mBarGlowSprite;
    float mBarGlowY[kBars] = {};
    TexturedRibbon mTrail;
    bool mTrailRunning = false;
    float mTrailAlpha = 0.0f;
    float mTrailFrom = 0.0f;
    float mTrailTo = 0.0f;
    Point mTrailStart;

private:
    void SetUpBars();
    // A rising or standing spark of the boil's kind, for the given manager.
    void AddSpark(ObjectManager& manager, Point at, const Color& color, float fade, float rise);
    // The boil's three sparks from the silhouette's top edges.
    void BoilSparks();
};
