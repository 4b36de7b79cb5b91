// The furry piece that fills one cell of the board, or as a fat piece 2 x 2 cells of which only the
// top-left anchor updates and draws. Colours 0..7, or 8 for the rainbow piece. The board creates it, holds
// it in its piece manager and grid, rebuilds its draw positions before every frame and deletes it when it
// pops. The body (breathing, stretches, lock, halo, glints) is Mopplet.cpp; the face, staring and
// dizziness are MoppletFace.cpp; sleep, blinks, naked time and the poke reactions are MoppletMoods.cpp.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "engine/graphics/Sprite.h"

#include <cstdint>
#include <vector>

class Board;
class GameApp;
class Random;
class Color;

// Rest point of each pupil relative to the pupil base, [eye kind][0 left, 1 right]; shared with the eye
// effects.
extern const Point PupilOffsets[4][2];
// How far each pupil moves in the look direction, [eye kind][0 left, 1 right].
extern const float EyeLookRadii[4][2];

class Mopplet : public Object
{
public:
    // colour -1: a random colour from the board's own generator.
    Mopplet(Board* board, int colour);
    ~Mopplet() override;

    void Update() override;
    void Draw() override;

    void PickColor(Random& rng);
    void ResetState(bool keepFat);
    void Lock();
    void PutOnGlasses();
    // A new idle time; opens the eyes unless a behaviour runs.
    void ResetIdleTimer();
    void ClearDrawPositions();
    // Appends a board-local top-left corner to this frame's draw positions.
    void AddDrawPosition(const Point& position);
    void DrawAt(Point position);
    void DrawLock();

    // Moods the board starts.
    void MakeDizzy();
    void StartStaring();
    void StopStaring();
    void DrawFace(Point q);
    // In safe mode, whether a picture centred at x, y lies wholly outside the clip rectangle, so drawing it
    // would change nothing (the wrapped rows' and columns' copies beyond the board's edges).
    static bool OutsideClip(const Sprite* sprite, float x, float y);

    // Poke reactions (MoppletMoods.cpp): true when the reaction started. Each restarts the idle time first,
    // even when it refuses: a running behaviour and the bonus mode refuse. Flinch never makes the piece
    // busy; the others run a behaviour to its end tick.
    enum Behaviour : int32_t
    {
        kOggle = 0,
        kCough = 1,
        kSmallSneeze = 2,
        kHugeSneeze = 3,
        kFatFlinch = 4,
        kHurk = 5,
        kBigHurk = 6,
        kSweetRelief = 7,
    };
    bool Flinch();
    bool StartOggle();
    bool StartCough();
    bool StartSmallSneeze();
    bool StartHugeSneeze();
    bool StartFatFlinch();
    bool StartHurk();
    bool StartBigHurk();
    bool StartSweetRelief();
    // One tick of the running behaviour.
    void UpdateBehaviour();

    // The scale of the Z puff the last update started (0.75, or 1.0 for the middle one of three), 0 when
    // it started none: asleep, the snore count at 50, 150 or 250, and a face once drawn drowsy.
    float ZPuffScale() const;
    // Where the huge sneeze bursts, on screen: the middle of the piece's cell, of cell (0, 0) when the
    // piece is not in the grid. Its fur takes the piece's own body colour.
    Point ExplosionCentre() const;
    Color ExplosionColour() const;
    // The middle of a fat piece's 2 x 2 cells on screen, from its first draw position, or from its
    // anchor's cell before it was ever drawn.
    Point ReliefCentre() const;
    // The effects of the moods, made into the game screen's effects (MoppletEffects.cpp). A Z puff of the
    // sleeping piece rises from its eyes; the huge sneeze blows fur off round its cell; the sweet relief
    // bursts out of a fat piece's middle.
    void MakeZPuff(float scale);
    void MakeSneezeExplosion();
    void MakeReliefBurst();

    // The strip frame of the body for the current breathing and stretches (60-frame strips; the fat
    // strips have 30).
    int BodyFrame() const;

    GameApp* mApp = nullptr;
    Board* mBoard = nullptr;
    int32_t mSettleTicks = 50;
    bool mSavedFlag = false;
    // Where the piece is drawn this frame; rebuilt before every frame into the same storage.
    std::vector<Point> mDrawPositions;
    int32_t mColor = 0;
    float mPhase = 0.0f;
    float mPhaseDir = 1.0f;
    float mPhaseSpeed = 0.0f;
    Point mLastPos;
    float mMoveDown = 0.0f;
    float mMoveLeft = 0.0f;
    float mMoveRight = 0.0f;
    float mMoveUp = 0.0f;
    int32_t mEyeKind = 0;
    float mFaceX = 0.0f;
    float mFaceY = 0.0f;
    int32_t mPupilKind = 0;
    float mLookAngle = 0.0f;
    bool mEyesShut = false;
    int32_t mEyesShutTicks = 0;
    bool mFatAnchor = false;
    bool mFatPart = false;
    // From a fat part to its anchor, in cells.
    Point mAnchorOffset;
    bool mLocked = false;
    float mLockZoom = 1.0f;
    bool mSuper = false;
    int32_t mHaloTicks = 0;
    float mRaise = 0.0f;
    float mMark = 0.0f;
    float mJiggle = 0.0f;
    bool mBusy = false;
    bool mWince = false;
    bool mCheeks = false;
    bool mSneezeFace = false;
    int32_t mBehaviour = 0;
    int32_t mBehaviourTicks = 0;
    Point mFaceShift;
    float mCheekScale = 0.0f;
    bool mRelief = false;
    int32_t mDizzyTicks = 0;
    bool mNaked = false;
    float mNakedTime = 0.0f;
    bool mStaring = false;
    Sprite mOutfit;
    bool mWearsGlasses = false;
    int32_t mIdleTicks = 0;
    int32_t mSnoreTicks = 0;
    Point mEyePoint;

private:
    void UpdateIdle();
    void UpdateNaked();
    // The random blink of the body step; it also sends the pupils elsewhere.
    void UpdateBlink();
    void ShutEyes(int ticks);
    // The common first steps of every reaction; false when it is refused.
    bool BeginReaction();
    void BeginBehaviour(int kind);
    bool StartHurkAs(Behaviour hurk);
    // The grid cell holding this piece, or (-1, -1).
    Point GridCell() const;
    void ExplodeFur();
    void UpdateDizzy();
    void UpdateLockGlint();
    void UpdateBody();
    // The draw shake, added to the drawing offset; false when none applies.
    bool BeginShake(bool lockMatters, Point& shake);
    void DrawBody(Point p);
    void DrawTinted(Sprite* sprite, float x, float y);
};
