// What every effect of the Animator_ family shares: the tags other code finds them by, the type names,
// and the conventions of their arithmetic (degrees, directions, the transformed sprite draw).
//
// An effect is an Object that one creator builds with new and hands to an ObjectManager (nearly always
// the game screen's mEffects; halos go to the board's mUnderEffects, bubbles to mAmbientEffects). The
// manager updates it once a tick and draws it once a frame; when its animation is over the effect kills
// itself and the manager deletes it. An effect reads its creator's data and draws; it never changes the
// board's rules. Main thread only.
//
// The classes, each in its own file pair (a subclass beside its base):
//   Animator_EscapingEye, Animator_FreeEye        the eyes of popped pieces, the eyes leaving the bottle
//   Animator_ScorePop, Animator_ScoreUp           score numbers (ScoreSpriteCache) and score-up pictures
//   Animator_Hint                                 the hint marker
//   Animator_Particle (+ Animator_WobbleParticle), Animator_SpriteStrip, Animator_SpriteFade,
//   Animator_Star, Animator_StarSpeeder, Animator_Burst, Animator_Fuzz, Animator_Light,
//   Animator_Warning (+ Animator_RaruduLevelup)
//   Animator_BoomHalo, Animator_RetroCircle, Animator_RetroCircle2 (+ Animator_TitleCircle),
//   Animator_Shockwave (+ Animator_RainbowShockwave)
//   Animator_PathStar, Animator_SpiralTrail       bottle bubbles, the spiral trails of a broken lock
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Point.h"

#include <cmath>
#include <cstdint>

class Sprite;

namespace animator
{

// Tags: how other code finds effects in a manager (0 for the rest).
inline constexpr int kTagEscapingEye = 999;
inline constexpr int kTagScoreUp = 1000;
inline constexpr int kTagScorePop = 1001;
// The move preview's sparkles (particles the board tags itself).
inline constexpr int kTagPreviewSparkle = 1002;
inline constexpr int kTagBubble = 505050;
inline constexpr int kTagRaruduLevelup = 123456;

// Type names (a class without one keeps "null object"; a subclass may keep its base's).
inline constexpr const char* kEscapingEye = "Animator_EscapingEye";
inline constexpr const char* kFreeEye = "Animator_FreeEye";
inline constexpr const char* kScoreUp = "Animator_ScoreUp";
inline constexpr const char* kHint = "Animator_Hint";
inline constexpr const char* kSpriteStrip = "Animator_SpriteStrip";
inline constexpr const char* kStar = "Animator_Star";
inline constexpr const char* kStarSpeeder = "Animator_StarSpeeder";
inline constexpr const char* kFuzz = "Animator_Fuzz";
inline constexpr const char* kLight = "Animator_Light";
inline constexpr const char* kWarning = "Animator_Warning";
inline constexpr const char* kBoomHalo = "Animator_BoomHalo";
inline constexpr const char* kRetroCircle = "Animator_RetroCircle";
inline constexpr const char* kRetroCircle2 = "Animator_RetroCircle2";
inline constexpr const char* kShockwave = "Animator_Shockwave";

// sin(a degrees), computed with the engine's pi as a x pi / 180.
inline float SinDeg(float degrees)
{
    return std::sin(degrees * gMath.pi / 180.0f);
}

inline float CosDeg(float degrees)
{
    return std::cos(degrees * gMath.pi / 180.0f);
}

// The direction at an angle: (sin a, -cos a), 0 up, 90 right.
inline Point Direction(float degrees)
{
    return gMath.AngleToVector(degrees);
}

// The direction of a motion from p to q in degrees, plus 360 (so 360..720 for most motions).
inline float DirectionAngle(const Point& p, const Point& q)
{
    return std::atan2(q.x - p.x, -(q.y - p.y)) * 180.0f / gMath.pi + 360.0f;
}

// Scale, then rotate, then translate to the position: the sprite scales and turns about its centre.
Matrix ScaleRotateTranslate(float scale, float degrees, const Point& position);
// Rotate, then scale, then translate (the stars, lights and score-ups).
Matrix RotateScaleTranslate(float degrees, float scale, const Point& position);
// A sprite that may be absent (a picture not loaded) is simply not drawn.
void DrawTransformed(Sprite* sprite, const Matrix& matrix);

// The counters shared by all instances of a class, each counting the instances made so far: the lights'
// border position, the ring colours of the halos and the two ring classes, the title circles' tints.
extern int32_t gLightCounter;
extern int32_t gHaloCounter;
extern int32_t gRetroCircleCounter;
extern int32_t gRetroCircle2Counter;
extern int32_t gTitleCircleCounter;

// The six ring colours, by count mod 6.
Color RingColor(int32_t count);

// Every shared counter back to 0: for tests, which need each run to begin alike.
void ResetSharedCounters();

} // namespace animator
