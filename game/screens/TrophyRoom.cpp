/*
 * Shows the trophies found in the profile's INFO.CFG and lets one at a time be enlarged. The
 * constructor reads the awards and, if the held game reports a shown trophy, builds a path that
 * Update follows until the trophy lands; presses are ignored meanwhile. MouseMove sets mHover,
 * ButtonDown turns it into mZoomed and checks the secret sequence, and Draw layers the room from
 * those indexes, with -1 meaning none. Lights and trail particles share mEffects. Leaving goes
 * through Notify, whether from the back button or from a press on the unlock message.
 */
#include "game/screens/TrophyRoom.h"

#include "engine/base/Color.h"
#include "engine/base/Matrix.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageCanvas.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Light.h"
#include "game/board/Animator_Particle.h"
#include "game/dialogs/DialogLook.h"
#include "game/screens/GameInterface.h"
#include "game/screens/TrophyColors.h"
#include "game/screens/TrophyTable.h"

#include <algorithm>
#include <cmath>

namespace
{

// Safe mode shrinks the backdrop once and keeps it as a cache file: decoding and shrinking it took most of
// every visit's build. The same shrink as a sprite's own, so the room looks the same; a cache file that
// cannot be read is made again.
void LoadBackdrop(Sprite& sprite, const char* name)
{
    // UseSoftwareInSafeMode stands first because it has to run on every path; its false answer
    // means the ordinary load. The null test must come before gApp is read.
    if (!sprite.UseSoftwareInSafeMode() || gApp == nullptr || !gApp->mUseCache)
    {
        sprite.Load(name);
        return;
    }
    const String cacheFile = FormatString("cached\\safemode\\%s.cached", name);
    Image shrunk;
    if (FileExists(cacheFile))
        shrunk.LoadCached(cacheFile.c_str());
    if (shrunk.IsEmpty())
    {
        Image picture(name);
        // Leaves the sprite without a picture and writes no cache file, so the next visit tries
        // again.
        if (picture.IsEmpty())
            return;
        // Truncates to whole pixels but keeps at least one: a length of 5 at scale 0.5 gives 2,
        // and a length of 1 gives 0, raised to 1.
        const auto size = [](int length, float scale)
        { return std::max(static_cast<int>(std::trunc(static_cast<float>(length) * scale)), 1); };
        picture.Resize(size(picture.mWidth, gGraphics.mSafeScaleWidth),
                       size(picture.mHeight, gGraphics.mSafeScaleHeight), &shrunk);
        shrunk.SaveCached(cacheFile.c_str());
    }
    // Tells the sprite that the picture already has its reduced size; set before the image is
    // handed over.
    sprite.mPrescaled = true;
    sprite.SetImage(&shrunk);
}

} // namespace

// Trophy numbers counted from 1, while mHover counts from 0: the first entry, 9, is met by hover
// index 8.
const int32_t TrophyRoom::kUnlockSequence[kUnlockLength] = {9, 13, 2, 25, 7};

TrophyRoom::TrophyRoom(GameApp* app) : mApp(app)
{
    mTypeName = "Trophy Room";
    SetFullScreen();
    // Over a held game the music is left as it is; the room's own track starts only when no game
    // waits.
    if (mApp->mGameScreen == nullptr)
    {
        mApp->mMusic.FadeOut(1.0f);
        mApp->mMusic2.Play("Trophy Room", true);
    }
    mBackButton.SetRect(280, 533, 267, 60);
    mBackButton.SetOwner(this, true);
    mBackButton.SetHoverSound(&mApp->mSoundHilite);
    mBackButton.SetClickSound(&mApp->mSoundGameSelect);
    LoadBackdrop(mBackground, "Textures\\TrophyRoomBG");

    mStripImage.Load("textures\\trophies\\trophy-strip");
    mStrip.FromImageVertical(mStripImage, kTrophyCount);
    mEnlargeSound.Load("Sounds\\TrophyEnlarge", 5);
    mShrinkSound.Load("Sounds\\TrophyShrink", 5);

    mInfo.Load(mApp->mProfiles.GetPath("INFO.CFG").c_str());
    // The game screen's copy is the one written; this one only reads.
    mInfo.mReadOnly = true;
    for (int n = 1; n <= kTrophyCount; ++n)
    {
        String key;
        key.Format("T%d", n);
        // The presence of the key is what counts as earned, whatever text it holds. T1 fills entry
        // 0 and T26 entry 25.
        mEarned[n - 1] = mInfo.Find(key.c_str()) != nullptr;
    }

    const GameInterface* game = mApp->mGameScreen;
    // mShownTrophy counts from 1, so values outside 1 to 26 leave mFlying at -1 and no flight
    // starts. The strip is already loaded here, which BuildPath needs to find the centre of the
    // place.
    if (game != nullptr && game->mShownTrophy > 0 && game->mShownTrophy <= kTrophyCount)
        mFlying = game->mShownTrophy - 1;
    if (mFlying >= 0)
        BuildPath();
}

TrophyRoom::~TrophyRoom()
{
    // Trail particles were given the address of mZoomPicture, so the effects go before the members
    // do.
    mEffects.DeleteAll();
    if (mApp->mTrophyRoom == this)
        mApp->mTrophyRoom = nullptr;
}

// Whole-number division: a strip 2600 rows high gives 100 rows for each of the 26 frames. An empty
// strip gives 0.
int TrophyRoom::FrameHeight() const
{
    return mStripImage.IsEmpty() ? 0 : mStripImage.mHeight / kTrophyCount;
}

Point TrophyRoom::PlaceCentre(int i) const
{
    return Point(TrophyPositions[i].x + static_cast<float>(mStripImage.mWidth) * 0.5f,
                 TrophyPositions[i].y + static_cast<float>(FrameHeight()) * 0.5f);
}

// Lays the spiral from the outside in. The radius shrinks by a tenth before each point, from 720
// down to the first value not above 40, about 37.7, which makes 29 points turned 50 degrees apart.
// One randomly chosen axis is squeezed a little, so the spiral is not a perfect circle. It appends
// to mPath without emptying it and so expects a fresh path.
void TrophyRoom::BuildPath()
{
    const Point c = PlaceCentre(mFlying);
    float r = 800.0f;
    float a = static_cast<float>(gRandom.Get(360));
    float sx = 1.0f;
    float sy = 1.0f;
    if (gRandom.Get(2) == 0)
        sy = 1.0f - 0.15f * gRandom.GetFloat();
    else
        sx = 1.0f - 0.15f * gRandom.GetFloat();
    mPathPoints = 0;
    do
    {
        r *= 0.9f;
        a += 50.0f;
        const Point d = animator::Direction(a);
        mPath.AddPoint(Point(c.x + sx * r * d.x, c.y + sy * r * d.y));
        ++mPathPoints;
    } while (r > 40.0f);
    mPath.Make(false);
    mPathT = 0.0f;
    mAnimating = true;
}

void TrophyRoom::Update()
{
    mEffects.UpdateAll();
    mZoomPulse += 1.25f;
    if (mAnimating)
        StepFlight();
}

// Moves along the path in twelfths of a point and drops lights behind. With 29 points the limits
// are 9, by whole-number division, and about 18.7: below the first an update leaves three lights,
// below the second two, then one. When the last point is reached the trophy bursts into lights and
// the flight ends.
void TrophyRoom::StepFlight()
{
    const int n = mPathPoints;
    const float end = static_cast<float>(n - 1);
    int cls = 1;
    for (int step = 0; step < 2; ++step)
    {
        mPathT += 1.0f / 12.0f;
        if (mPathT < static_cast<float>((n - 1) / 3))
            cls = 3;
        else if (mPathT < static_cast<float>(n - 1) * 2.0f / 3.0f)
            cls = 2;
        else
            cls = 1;
        // In the last stretch an update takes a third twelfth, so the flight speeds up from 2/12
        // to 3/12 of a point.
        if (cls == 1 && step == 1)
        {
            mPathT += 1.0f / 12.0f;
            break;
        }
    }
    if (mPathT >= end)
    {
        mApp->mSoundFlash.Play(1.0f);
        mAnimating = false;
        const Point c = PlaceCentre(mFlying);
        // Twenty-four directions with three speeds each make 72 lights. The three of one direction
        // start at the same spot and spread by speed alone.
        for (int b = 0; b < 360; b += 15)
        {
            const Point d = animator::Direction(static_cast<float>(b));
            const float out = static_cast<float>(gRandom.Get(50));
            const float speeds[3] = {5.0f, 3.0f, 2.0f};
            for (float speed : speeds)
            {
                auto* light = new Animator_Light(mApp);
                light->mPosition = Point(c.x + d.x * out, c.y + d.y * out);
                light->mVelocity = Point(d.x * speed, d.y * speed);
                light->mBrightness *= 0.5f;
                mEffects.Add(light);
            }
        }
        // From here Draw shows the trophy at its place again; PlaceCentre had to read the index
        // before this.
        mFlying = -1;
        return;
    }
    const Point p = mPath.GetPoint(mPathT);
    for (int i = 0; i < cls; ++i)
    {
        auto* light = new Animator_Light(mApp);
        light->mPosition = Point(p.x + static_cast<float>(gRandom.Get(19) - 9),
                                 p.y + static_cast<float>(gRandom.Get(19) - 9));
        light->mBrightness *= 1.0f / 3.0f;
        mEffects.Add(light);
    }
}

void TrophyRoom::MouseMove(int x, int y)
{
    // While a trophy is enlarged mHover stays frozen, because the closing trail and the texts in
    // Draw still use it.
    if (mZoomed >= 0)
    {
        if (!mBackButton.mMouseOver)
            UseArrowCursor();
        return;
    }
    mHover = -1;
    const int frame = FrameHeight();
    const int width = mStripImage.IsEmpty() ? 0 : mStripImage.mWidth;
    for (int i = 0; i < kTrophyCount; ++i)
    {
        const float px = TrophyPositions[i].x;
        const float py = TrophyPositions[i].y;
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        if (fx < px || fx > px + static_cast<float>(width) || fy < py || fy > py + static_cast<float>(frame))
            continue;
        const int ix = static_cast<int>(fx - px);
        // Adding i frames turns the row within the picture into a row of the strip: with frames of
        // 100 rows, row 30 of index 1 is strip row 130.
        const int iy = static_cast<int>(fy - py) + i * frame;
        // The box test above accepts the right and bottom edges too, which lie one pixel past the
        // picture.
        const bool inside = ix >= 0 && iy >= 0 && ix < width && iy < mStripImage.mHeight;
        const uint32_t pixel = inside ? mStripImage.GetPixel(ix, iy) : 0u;
        // The top byte is the alpha; above 64 of 255 the pixel counts as hit, so clear corners let
        // a neighbour through. The loop does not stop at a hit: where pictures overlap the later
        // index wins, as it is also drawn on top.
        if ((pixel >> 24) > 0x40u)
            mHover = i;
    }
    if (mHover >= 0)
        UseHandCursor();
    else
        UseArrowCursor();
}

void TrophyRoom::ButtonDown(int /*x*/, int /*y*/, int /*button*/)
{
    if (mAnimating)
        return;
    if (mZoomed >= 0)
    {
        // With the unlock message up, a press leaves the room by the back button's own path.
        if (mUnlockMessage != 0)
        {
            mApp->mGlimmerjigJustUnlocked = true;
            Notify(&mBackButton);
            return;
        }
        mZoomed = -1;
        mDim = 0.0f;
        mShrinkSound.Play(1.0f);
        LayTrail(false);
        return;
    }
    if (mHover < 0)
        return;
    // A place not yet earned just clicks; it neither advances nor resets the secret sequence.
    if (!mEarned[mHover])
    {
        mApp->mSoundClick.Play(1.0f);
        return;
    }
    mEnlargeSound.Play(1.0f);
    mZoomed = mHover;
    if (!mApp->mGlimmerjigUnlocked)
    {
        // Progress is the number of right clicks so far. A wrong trophy sets it to 0 and does not
        // itself count as a new start: 9, 13, 9 leaves 0. The presses that close a zoom return
        // earlier and do not disturb it.
        if (mHover + 1 == kUnlockSequence[mProgress])
        {
            // Returning to 0 after the fifth hit keeps mProgress a valid index into the sequence.
            if (++mProgress > kUnlockLength - 1)
            {
                mProgress = 0;
                mApp->UnlockGlimmerjig();
                mApp->mSoundLockClank.Play(1.0f);
                mUnlockMessage = 200;
                BuildUnlockPicture();
                mApp->mGlimmerjigJustUnlocked = true;
            }
        }
        else
        {
            mProgress = 0;
        }
    }
    Zoom();
}

// Prepares everything the enlarged view draws. File names pad the number to two digits, as in t07,
// while the registry key does not, as in T7. The picture must be loaded before LayTrail, whose
// particles show it.
void TrophyRoom::Zoom()
{
    mDim = 0.55f;
    String name;
    name.Format("Textures\\trophies\\t%.2d", mZoomed + 1);
    mZoomPicture.Load(name.c_str());
    String key;
    key.Format("T%d", mZoomed + 1);
    // A tampered file could hold any length; the zoom shows the start of it.
    String received = mInfo.GetString(key.c_str());
    if (received.Length() > 64)
        received = received.Mid(0, 64);
    ImageCanvas canvas;
    canvas.CreateFromText(received, mApp->mBauhaus9316, 8, false);
    canvas.Glow(Color(0.52f, 0.52f, 0.7f, 0.75f), 3, 0.005f, false);
    canvas.Glow(Color(0.0f, 0.0f, 0.0f, 0.75f), 4, 0.01f, false);
    canvas.SetTransparentColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    canvas.Smooth();
    // The sharp letters go on after Smooth, so just the glow is softened. The offset of 8 repeats
    // the 8 given to CreateFromText.
    canvas.DrawText(received, mApp->mBauhaus9316, 8, 8, Color(1.0f, 1.0f, 1.0f, 1.0f));
    mReceivedPicture.SetImage(canvas);
    LayTrail(true);
    mApp->ResetTimer();
    UseArrowCursor();
}

// Sets particles every 40 pixels on the line between the screen centre and the hovered place.
// Opening starts at the centre at full scale and shrinks; closing starts at the place at 0.25 and
// grows.
void TrophyRoom::LayTrail(bool fromCentre)
{
    if (mHover < 0)
        return;
    const Point c = PlaceCentre(mHover);
    const Point centre(400.0f, 300.0f);
    const float dx = centre.x - c.x;
    const float dy = centre.y - c.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Too short for a single particle; this also keeps a zero length out of the divisions below.
    if (length <= 40.0f)
        return;
    const Point d(dx / length, dy / length);
    float scale = fromCentre ? 1.0f : 0.25f;
    // The scale change is spread over the distance: at length 260 the step is 0.1, and the six
    // particles go from 1.0 to 0.5, or from 0.25 to 0.75 when closing.
    const float step = 26.0f / length;
    for (float walked = 40.0f; walked < length; walked += 40.0f)
    {
        const Point p = fromCentre ? Point(centre.x - walked * d.x, centre.y - walked * d.y)
                                   : Point(c.x + walked * d.x, c.y + walked * d.y);
        mEffects.Add(new Animator_Particle(&mZoomPicture, Color(1.0f, 1.0f, 1.0f, 1.0f), scale, 0.055f, p));
        scale += fromCentre ? -step : step;
    }
}

void TrophyRoom::BuildUnlockPicture()
{
    ImageCanvas text;
    text.CreateFromText(String("GLIMMERJIG GAME UNLOCKED!"), mApp->mBauhaus9336, 10, true);
    text.FillGradientArray(TrophyColors.mHueWheel, 4, false);
    // The glow is built in a copy of the coloured text, so that the untouched letters can be drawn
    // over the smoothed result.
    ImageCanvas glow(text);
    glow.Glow(Color(0.0f, 0.0f, 0.0f, 0.5f), 2, 0.01f, false);
    glow.Glow(Color(1.0f, 1.0f, 1.0f, 0.5f), 5, 0.01f, false);
    glow.Glow(Color(0.0f, 0.0f, 0.0f, 0.5f), 3, 0.01f, false);
    glow.Smooth();
    glow.DrawImage(text, 0, 0, Color(1.0f, 1.0f, 1.0f, 1.0f));
    mUnlockPicture.SetImage(glow);
}

// Layers from back to front: room, progress stars, trophies, dimming, effects, enlarged picture,
// button, unlock message, hover texts. The dimming darkens the room and trophies but not the
// effects drawn after it. Colours set on the way are put back to white, since later draws depend
// on them.
void TrophyRoom::Draw()
{
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    mBackground.Draw(0.0f, 0.0f);
    for (int i = 0; i < mProgress; ++i)
        mApp->mScrambleStar.Draw(static_cast<float>(i * mApp->mScrambleStar.mWidth), 0.0f);
    for (int i = 0; i < kTrophyCount; ++i)
    {
        // The flying and the enlarged trophy leave their places empty.
        if (!mEarned[i] || i == mFlying || i == mZoomed)
            continue;
        Sprite* frame = mStrip.GetFrame(i);
        if (frame == nullptr)
            continue;
        frame->Draw(TrophyPositions[i].x, TrophyPositions[i].y);
        if (i == mHover)
        {
            gGraphics.SetAdditive(true);
            frame->Draw(TrophyPositions[i].x, TrophyPositions[i].y);
            gGraphics.SetAdditive(false);
        }
    }
    if (mDim != 0.0f)
    {
        gGraphics.SetColor(0.0f, 0.0f, 0.05f, mDim);
        gGraphics.FillRect(0.0f, 0.0f, 800.0f, 600.0f);
    }
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    mEffects.DrawAll();
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (mZoomed >= 0)
    {
        if (gGraphics.IsSafeMode())
        {
            mZoomPicture.DrawCentered(400.0f, 300.0f);
        }
        else
        {
            // The sine swings the scale between 1.23 and 1.27; at 1.25 degrees per update a full
            // swing takes 288 updates.
            const float s = 1.25f + 0.02f * animator::SinDeg(mZoomPulse);
            Matrix m;
            m.Scale(s, s, 1.0f);
            m.Translate(410.0f, 300.0f, 0.0f);
            mZoomPicture.DrawTransformed(m);
        }
        mReceivedPicture.DrawCentered(410.0f, 500.0f);
    }
    SpriteStrip& back = mApp->mGameScreen != nullptr ? mApp->mGMReturnToGame : mApp->mGMMainMenu;
    DialogLook::DrawFrame(back, mBackButton, true, 280.0f, 533.0f);
    if (mUnlockMessage != 0)
        mUnlockPicture.DrawCentered(400.0f, 300.0f);
    if (mHover >= 0)
    {
        gGraphics.SetColor(1.0f, 1.0f, 0.0f, 1.0f);
        mApp->mBauhaus9316.DrawCentered(String(TrophyTable[mHover].title), 410.0f, 75.0f);
        gGraphics.SetColor(0.0f, 1.0f, 0.0f, 1.0f);
        mApp->mBauhaus9312.DrawCentered(String(TrophyTable[mHover].description), 410.0f, 95.0f);
    }
    gGraphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// mDisabled makes leaving a one-time act, however often the button or a press on the message calls
// this.
void TrophyRoom::Notify(Object* sender)
{
    if (sender != &mBackButton || mDisabled)
        return;
    if (mApp->mGameScreen == nullptr)
        mApp->GotoMainMenu();
    else
        mApp->GotoGameFromTrophyRoom();
    // Both lines still use this object, so the calls above must leave it alive.
    HandleMouseLeave();
    mDisabled = true;
}
