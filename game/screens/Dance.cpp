/*
 * Runs a scene that feeds itself: the constructor scatters the sparkles, places three dancers and
 * renders the text once into a picture, and from then on Update moves everything while Draw paints
 * it from back to front. Dancers circle a home point, drift outwards and are erased beyond the
 * keep rectangle, while chance adds new ones as long as the crowd is large enough. Draw tells
 * DrawDancer through mAdditiveDancer which blending is on. The menu button holds the scene during
 * the modal menu and either resumes it or leaves for the main menu.
 */
#include "game/screens/Dance.h"

#include "engine/App.h"
#include "engine/base/Math.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/base/Rect.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/dialogs/GameMenu.h"
#include "game/screens/DanceColors.h"

#include <algorithm>
#include <cmath>

namespace
{

const Point kCentre(400.0f, 300.0f);
const char kDanceText[] = "Those who seek may\nwitness the DANCE OF THE\nTRANSCENDENTAL MOPPLETS!";

float SinDeg(float degrees)
{
    return std::sin(degrees * gMath.pi / 180.0f);
}

Color Blend(const Color& a, const Color& b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// The gradient's colour at a phase of 0 to 10, halved and half transparent.
Color PhaseColor(float phase)
{
    // The whole part picks the colour and the fraction blends towards the next, the last one
    // wrapping to the first: 9.5 is halfway between entries 9 and 0.
    const int i = std::clamp(static_cast<int>(phase), 0, 9);
    const Color c = Blend(DanceColors.mBackground[i], DanceColors.mBackground[(i + 1) % 10],
                          phase - static_cast<float>(i));
    return Color(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 0.5f);
}

void DrawFrame(Sprite* sprite, const Matrix& m)
{
    if (sprite != nullptr)
        sprite->DrawTransformed(m);
}

} // namespace

Dance::Dance(GameApp* app) : mApp(app)
{
    SetFullScreen();
    mApp->mMusic2.FadeOut(1.0f);
    mApp->mMusic.FadeIn("Mopplet Dance", 2.0f, true);

    const Rect field(0.0f, -100.0f, 800.0f, 800.0f);
    // The middle of this square is (400, 300), the screen's centre, so the first dancer circles
    // the centre itself. The square reaches 100 past the top and bottom, from where the turning in
    // Draw brings sparkles into view.
    mNextHome = Point(field.x + field.w / 2.0f, field.y + field.h / 2.0f);
    mSparkles.resize(200);
    for (size_t i = 0; i < mSparkles.size(); ++i)
    {
        Sparkle& s = mSparkles[i];
        s.mAngle = static_cast<float>(gRandom.Get(360));
        s.mPosition = field.RandomPoint();
        s.mScale = gRandom.GetFloat() * 0.1f + 0.05f;
        s.mBrightness = gRandom.GetFloat() * 0.9f + 0.1f;
        // The first ten are the bright ones: full brightness and a scale of 0.1 to 0.3, where the
        // rest have 0.05 to 0.15.
        if (i < 10)
        {
            s.mBrightness = 1.0f;
            s.mScale *= 2.0f;
        }
    }
    for (float angle : {0.0f, 120.0f, 240.0f})
    {
        const Point v = gMath.AngleToVector(angle);
        const Point at(kCentre.x + 100.0f * v.x, kCentre.y + 100.0f * v.y);
        SpawnDancer(&at, false);
    }

    ImageCanvas canvas;
    canvas.CreateFromText(kDanceText, mApp->mBauhaus9336, 20, true);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 1.0f), 8, 0.5f, true);
    canvas.Glow(Color(1.0f, 1.0f, 1.0f, 0.5f), 8, 0.5f, true);
    canvas.Smooth();
    // Drawn after the glow and the smoothing so that the letters stay sharp, and at the same 20
    // given to CreateFromText so that they lie on their own glow.
    canvas.DrawText(kDanceText, mApp->mBauhaus9336, 20, 20, Color(0.25f, 0.14f, 0.23f, 1.0f));
    mTextPicture.SetImage(canvas);

    mMenuButton.SetRect(0, 550, 113, 49);
    mMenuButton.SetClickSound(&mApp->mSoundGameSelect);
    mMenuButton.SetHoverSound(&mApp->mSoundHilite);
    mMenuButton.SetOwner(this, true);
}

Dance::~Dance()
{
    mApp->mMusic.FadeOut(1.0f);
}

void Dance::SpawnDancer(const Point* position, bool star)
{
    SpawnDancer(position, star, 0);
}

// Adds one dancer and, by a chance of 1 in 25, a star as well, which may bring another in turn.
// The depth is passed along and stops at kMaxChainedStars, so one call adds at most nine dancers.
void Dance::SpawnDancer(const Point* position, bool star, int chained)
{
    Dancer d;
    d.mPosition = position != nullptr ? *position : Rect(0.0f, 0.0f, 800.0f, 600.0f).RandomPoint();
    d.mColor = gRandom.Get(8);
    d.mFrame = static_cast<float>(gRandom.Get(11));
    static const float kSpeeds[3] = {0.2f, 0.22f, 0.18f};
    // At 0.2 this gives about 0.114 frames an update, so the 20 steps of the animation take 175
    // updates.
    d.mSpeed = kSpeeds[gRandom.Get(3)] * 4.0f / 7.0f;
    // Takes the home drawn by the spawn before; the one for the next dancer is drawn below, and
    // must be ready before a chained star is spawned.
    d.mHome = mNextHome;
    d.mEyeType = gRandom.Get(4);
    d.mPupilFrame = gRandom.Get(6);
    d.mStar = star;
    d.mAdditive = gRandom.Get(10) == 1;
    mDancers.push_front(d);
    mNextHome = Rect(200.0f, 100.0f, 400.0f, 400.0f).RandomPoint();
    if (gRandom.Get(25) == 1 && chained < kMaxChainedStars)
        SpawnDancer(nullptr, true, chained + 1);
}

void Dance::Update()
{
    for (Sparkle& s : mSparkles)
        s.mAngle += 0.1f;
    if (mTextUpdatesLeft > 0)
    {
        --mTextUpdatesLeft;
        mTextTimer = static_cast<float>(mTextUpdatesLeft) * 0.1f;
        if (mTextUpdatesLeft == 0)
        {
            // The timer is exactly 0 here and Draw shows the text only above 0, so the freed
            // picture is not drawn again.
            mTextPicture.Free();
            for (int i = 0; i < 10; ++i)
                SpawnDancer(nullptr, false);
        }
    }
    mFieldRotation += 0.05f;
    mFrameCounter += 1.0f;
    UpdateDancer();
    // Each of the two changes comes about once in 500 updates and alters the turn by less than
    // 0.01 degrees, so the dance changes pace slowly and may even reverse.
    if (gRandom.Get(50) == 5)
    {
        if (gRandom.Get(10) == 5)
            mSpin += gRandom.GetFloat() * 0.01f;
        if (gRandom.Get(10) == 5)
            mSpin -= gRandom.GetFloat() * 0.01f;
    }
    // Both phases advance alike and so stay one colour apart; a full round takes about 1000
    // updates.
    for (float* phase : {&mPhaseA, &mPhaseB})
    {
        *phase += 0.01f;
        if (*phase >= 10.0f)
            *phase -= 10.0f;
    }
}

// Moves all the dancers, not one: each offset from its home is turned by mSpin and stretched a
// little, which makes the spiral.
void Dance::UpdateDancer()
{
    mPulse += 1.0f;
    if (mPulse >= 360.0f)
        mPulse -= 360.0f;
    Matrix turn;
    turn.Rotate(mSpin);
    // Swings between 0.9985 and 1.0035, so dancers draw in for part of each 360 updates but gain
    // distance over the whole.
    const float widen = 1.001f + 0.0025f * SinDeg(mPulse);
    for (auto it = mDancers.begin(); it != mDancers.end();)
    {
        Dancer& d = *it;
        d.mGrow = std::min(d.mGrow + 0.01f, 1.0f);
        const Point turned = turn.Transform(d.mPosition.x - d.mHome.x, d.mPosition.y - d.mHome.y);
        d.mPosition = Point(d.mHome.x + turned.x * widen, d.mHome.y + turned.y * widen);
        // Size follows the distance from the centre: half size at 100, full size at 200, and still
        // growing beyond.
        d.mDistanceScale = gMath.Distance(d.mPosition.x, d.mPosition.y, kCentre.x, kCentre.y) * 0.005f;
        d.mFrame += d.mSpeed;
        if (d.mFrame >= 20.0f)
            d.mFrame -= 20.0f;
        if (d.mPosition.x < kKeepLeft || d.mPosition.x >= kKeepRight || d.mPosition.y < kKeepTop ||
            d.mPosition.y >= kKeepBottom)
        {
            // The erase returns the next dancer, so the step at the loop's end must be skipped.
            it = mDancers.erase(it);
            continue;
        }
        // A positive count means closed eyes. It falls to -50 and waits there until a 1 in 300
        // chance sets it to 15, which closes the eyes for 15 updates.
        d.mBlink -= 1;
        if (d.mBlink < -50)
        {
            d.mBlink = -50;
            if (gRandom.Get(300) == 10)
                d.mBlink = 15;
        }
        // Starts at -2, so the body stays invisible for about 200 updates and reaches 0.75 after
        // some 275. DrawDancer adds 1 for the highlight, which therefore shows about 100 updates
        // earlier.
        d.mAlpha = std::min(d.mAlpha + 0.01f, 0.75f);
        ++it;
    }
    const size_t count = mDancers.size();
    // The opening three are too few for either test; the ten added when the text ends normally set
    // the growth going. Safe mode spawns more rarely and stops at 30.
    const bool spawn = gGraphics.mSafeMode ? count > 5 && count < 30 && gRandom.Get(28) == 1
                                           : count > 10 && gRandom.Get(7) == 1;
    if (spawn)
        SpawnDancer(nullptr, false);
}

void Dance::Draw()
{
    const Color a = PhaseColor(mPhaseA);
    const Color b = PhaseColor(mPhaseB);
    const Point corners[4] = {Point(0.0f, 0.0f), Point(800.0f, 0.0f), Point(0.0f, 600.0f),
                              Point(800.0f, 600.0f)};
    const Color colours[4] = {a, a, b, b};
    gGraphics.DrawGradientQuad(corners, colours);

    for (const Sparkle& s : mSparkles)
    {
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, s.mBrightness);
        Matrix m;
        m.Scale(s.mScale, s.mScale, 1.0f);
        m.Rotate(3.0f * s.mAngle);
        // The order matters: the sparkle is sized and spun about itself, then put in place with a
        // sway of 35 up and down, and only then carried round the screen's centre with the whole
        // field.
        m.Translate(s.mPosition.x, s.mPosition.y + 35.0f * SinDeg(2.0f * s.mAngle), 0.0f);
        m.Translate(-kCentre.x, -kCentre.y, 0.0f);
        m.Rotate(mFieldRotation);
        m.Translate(kCentre.x, kCentre.y, 0.0f);
        mApp->mLevelupLight.DrawTransformed(m);
    }

    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (!gGraphics.mSafeMode)
    {
        gGraphics.SetAdditive(true);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.025f);
        Matrix m;
        m.Scale(4.0f, 4.0f, 1.0f);
        m.Rotate(-mFrameCounter);
        m.Translate(kCentre.x, kCentre.y, 0.0f);
        mApp->mSpiral.DrawTransformed(m);
        gGraphics.SetAdditive(false);
    }

    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const Dancer& d : mDancers)
    {
        if (d.mAdditive)
        {
            gGraphics.SetAdditive(true);
            mAdditiveDancer = true;
        }
        DrawDancer(d);
        if (d.mAdditive)
        {
            gGraphics.SetAdditive(false);
            mAdditiveDancer = false;
        }
    }

    if (mTextTimer > 0.0f)
    {
        // Opaque until the timer falls below 1, then fading over the last ten updates.
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, std::min(mTextTimer, 1.0f));
        mTextPicture.DrawCentered(kCentre.x, kCentre.y);
    }

    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    const int frame = mMenuButton.mDown ? 2 : (mMenuButton.mMouseOver ? 1 : 0);
    if (Sprite* button = mApp->mMainMenuButton.GetFrame(frame))
        button->Draw(0.0f, 550.0f);
}

void Dance::DrawDancer(const Dancer& dancer)
{
    const float x = dancer.mPosition.x;
    const float y = dancer.mPosition.y;
    // Measured from straight up, growing clockwise, so the dancer's top points away from the
    // centre: at (500, 300) it is 90, plus the 360 that keeps it positive.
    const float angle = std::atan2(x - kCentre.x, kCentre.y - y) * 180.0f / gMath.pi + 360.0f;
    const float s = dancer.mDistanceScale * dancer.mGrow;
    const float fade = mAdditiveDancer ? 0.5f : 1.0f;
    Matrix body;
    body.Rotate(angle);
    body.Scale(s, s, 1.0f);
    body.Scale(0.5f, 0.5f, 1.0f);
    body.Translate(x, y, 0.0f);
    if (dancer.mStar)
    {
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, fade);
        mApp->mStar.DrawTransformed(body);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    // mFrame stays below 20, so this gives body frames 0 to 9.
    const int bodyFrame = static_cast<int>(dancer.mFrame) / 2;
    const Color& bodyColour = DanceColors.Body(dancer.mColor);
    gGraphics.SetColor(bodyColour, std::max(dancer.mAlpha, 0.0f) * fade);
    DrawFrame(mApp->mMoppletHugeBase.GetFrame(bodyFrame), body);
    gGraphics.SetColor(DanceColors.Highlight(dancer.mColor),
                       std::clamp(dancer.mAlpha + 1.0f, 0.0f, 1.0f) * fade);
    for (int i = gGraphics.mSafeMode ? 1 : 2; i > 0; --i)
        DrawFrame(mApp->mMoppletHugeHilite.GetFrame(bodyFrame), body);

    const float bob = SinDeg(dancer.mFrame * 8.1825f) + 3.0f;
    // The offset is applied before the turn and the scaling, so eyes and pupils keep their place
    // on the body however it is turned or sized.
    const auto place = [&](float dx, float dy)
    {
        Matrix m;
        m.Translate(dx, dy + bob, 0.0f);
        m.Rotate(angle);
        m.Scale(s, s, 1.0f);
        m.Scale(0.75f, 0.75f, 1.0f);
        m.Translate(x, y, 0.0f);
        return m;
    };
    Sprite* eyes = mApp->mEyeFrames.GetFrame(dancer.mEyeType);
    if (dancer.mBlink > 0)
    {
        // The eye shape in the body's colour serves as the closed lid, so no pupils follow.
        gGraphics.SetColor(bodyColour, 1.0f);
        DrawFrame(eyes, place(0.0f, 0.0f));
        return;
    }
    if (mAdditiveDancer)
    {
        // Added light would wash out the eyes and dark pupils, so they are blended normally; the
        // additive mode is put back at the end, as Draw left it.
        gGraphics.SetAdditive(false);
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    }
    else
        gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFrame(eyes, place(0.0f, 0.0f));
    const Point look = gMath.AngleToVector(angle);
    const EyeLayout& layout = EyeLayouts[dancer.mEyeType];
    Sprite* pupil = mApp->mPupilFrames.GetFrame(dancer.mPupilFrame);
    DrawFrame(pupil, place(look.x * layout.mTravelLeft / 2.0f + layout.mLeftSocket.x - 42.0f,
                           look.y * layout.mTravelLeft / 2.0f + layout.mLeftSocket.y - 44.0f));
    DrawFrame(pupil, place(look.x * layout.mTravelRight / 2.0f + layout.mRightSocket.x - 42.0f,
                           look.y * layout.mTravelRight / 2.0f + layout.mRightSocket.y - 44.0f));
    if (mAdditiveDancer)
        gGraphics.SetAdditive(true);
}

void Dance::Notify(Object* sender)
{
    if (sender != &mMenuButton || mQuitting)
        return;
    // The scene is held while the modal menu runs; only a result other than 1 resumes it.
    Pause();
    auto* menu = new GameMenu(mApp);
    if (menu->RunModal() == 1)
    {
        // Frozen under the transition; a second press would start it again.
        mQuitting = true;
        mApp->GotoMainMenu();
    }
    else
        Resume();
}
