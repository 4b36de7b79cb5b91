// The Zen level-up and the piece it makes. The level-up waits for the last flying eyes, opens ten pairs of
// eyes in the dark of the picture corner, squeezes the level bar into the piece and starts the next
// level, which launches it. The piece pops open, flies up out of the side panel, falls, bounces off the
// screen's sides, rolls over the landed pieces and settles into the picture. Both live only inside the
// Zen screen, which updates and draws them itself.
#pragma once

#include "engine/Object.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/Gadget.h"

#include <cstdint>
#include <vector>

class GameApp;
class GameInterface_Zen;

struct ZenEyePair
{
    float x = 0.0f;
    float y = 0.0f;
    // 0 closed to 1 open.
    float open = 0.0f;
    int32_t eyeStyle = 0;
    float scale = 1.0f;
    // Degrees.
    float tilt = 0.0f;
    float look = 0.0f;
    int32_t pupilStyle = 0;
    float bob = 0.0f;
};

class Levelup_Zen : public Gadget
{
public:
    static constexpr int kEyePairs = 10;
    static constexpr int kSqueezerFrames = 16;
    static constexpr int kFuzzPuffs = 36;
    // The state that squeezes; the first draw after it kills the level-up.
    static constexpr int kSqueezeState = 9;

    // Kills itself at once when the screen holds no piece to squeeze into.
    Levelup_Zen(GameApp* app, GameInterface_Zen* zen);
    ~Levelup_Zen() override;

    void Update() override;
    void Draw() override;
    // Never a target of input: the screen updates and draws it, no gadget manager holds it.
    bool HitTest(int x, int y) override;
    // Starts the next level, which launches the piece, and sprays stars and fuzz; once only.
    void Squeeze();

    GameApp* mApp = nullptr;
    GameInterface_Zen* mZen = nullptr;
    SpriteStrip mSqueezer;
    SpriteStrip mSqueezerHilite;
    int32_t mState = 0;
    float mDrain = 0.0f;
    std::vector<ZenEyePair> mEyePairs;
    int32_t mTimer = 0;
    int32_t mCount = 0;
    float mFrame = 0.0f;
    bool mSqueezing = false;
    bool mSqueezed = false;

private:
    // The next state with its countdown.
    void Enter(int state, int timer);
    void OpenEyePair(int n);
};

class ZenFallingPiece : public Object
{
public:
    static constexpr int kRainbow = 0;
    static constexpr int kColoured = 1;

    // Held by the screen until the squeeze launches it into the picture's effects.
    ZenFallingPiece(GameInterface_Zen* zen, Point velocity, int reach, int kind);
    ~ZenFallingPiece() override;

    void Update() override;
    void Draw() override;
    // While it falls onto a landed piece: settles by its probes, or rolls off to one side.
    void Collide();
    // Hands itself to the picture once, then ends.
    void Land();

    GameInterface_Zen* mZen = nullptr;
    GameApp* mApp = nullptr;
    float mPop = 0.0f;
    Point mPos{115.0f, 290.0f};
    Point mVel;
    Point mLaunchVel;
    float mReach = 0.0f;
    float mAngle = 0.0f;
    float mSpin = 0.0f;
    // Body tint, highlight tint.
    Color mColors[2];
    int32_t mKind = 0;
    int32_t mEyeStyle = 0;
    int32_t mPupilStyle = 0;
    float mFlash = 0.0f;
    bool mFlashFading = false;
};
