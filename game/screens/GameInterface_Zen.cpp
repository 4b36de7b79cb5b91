/*
 * Runs the Zen screen's endless level cycle and its saved state. LevelComplete makes a piece and a
 * level-up; StartNextLevel then hands the piece to the picture's effects, and until it has landed
 * no further level starts. Update moves the trail, the bars and the boil in that order, so a stage
 * set off by a later step takes its first step on the next update. Saving first runs a pending
 * trail to its end, and loading goes through a temporary record that is checked in full before the
 * screen changes.
 */
#include "game/screens/GameInterface_Zen.h"

#include "engine/App.h"
#include "engine/DebugLog.h"
#include "engine/base/Random.h"
#include "engine/files/IOBuffer.h"
#include "engine/graphics/Graphics.h"
#include "game/GameApp.h"
#include "game/board/Board.h"
#include "game/screens/Levelup_Zen.h"

#include <algorithm>
#include <cmath>

namespace
{

// Base velocities of the three launches; a negative y is upwards, as screen y grows downwards.
// LevelComplete shifts them at random and then halves x.
const Point kLaunchPaths[3] = {Point(-1.395576f, -6.859473f), Point(0.488295f, -6.982948f),
                               Point(1.455382f, -6.847034f)};

// The extras as read, before any reaches the screen.
struct Extras
{
    std::vector<ZenLandedPiece> pieces;
    ImageCanvas picture;
    int32_t landedSinceClear = 0;
    bool boiling = false;
    bool boilEnding = false;
    float boilLevel = 0.0f;
    Color barColors[GameInterface_Zen::kBars * 4];
    Point barCorners[GameInterface_Zen::kBars * 4];
    int32_t barIndex = 0;
    bool barGrowing = false;
    bool barsFading = false;
    int32_t charms = 0;
};

// Two floats, an int and a float of four bytes each, as SaveExtras writes them. ReadPieces divides
// the remaining bytes by it: with 40 left, 40 / 16 = 2, so a count of 3 is refused before the list
// is resized.
constexpr int kLandedRecordBytes = 16;

bool InUnit(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

const char* ReadPieces(IOBuffer& buffer, Extras& e)
{
    const int32_t n = buffer.GetInt();
    if (buffer.Failed())
        return "the extras are short";
    // Records are read only while the buffer holds them: a count beyond it is no saved game.
    if (n < 0 || n > buffer.Remaining() / kLandedRecordBytes)
        return "the landed-piece count";
    e.pieces.resize(static_cast<size_t>(n));
    for (ZenLandedPiece& p : e.pieces)
    {
        p.x = buffer.GetFloat();
        p.y = buffer.GetFloat();
        p.kind = buffer.GetInt();
        p.scale = buffer.GetFloat();
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return "a landed piece's place";
        if (p.kind != 0 && p.kind != 1)
            return "a landed piece's kind";
        // OverlapsLandedPiece divides by 55 * scale + 42, which a positive scale keeps above zero.
        if (!std::isfinite(p.scale) || p.scale <= 0.0f)
            return "a landed piece's scale";
    }
    return nullptr;
}

const char* ReadPicture(IOBuffer& buffer, Extras& e)
{
    // The size is only looked at here; the position then goes back so that LoadRLE reads the
    // record from its start. A size out of range never reaches LoadRLE.
    const int start = buffer.mPosition;
    const int32_t w = buffer.GetInt();
    const int32_t h = buffer.GetInt();
    if (buffer.Failed())
        return "the extras are short";
    const bool empty = w == -1 && h == -1;
    const bool painted = w >= 1 && w <= GameInterface_Zen::kMaxSavedPictureWidth && h >= 1 &&
                         h <= GameInterface_Zen::kMaxSavedPictureHeight;
    if (!empty && !painted)
        return "the picture's size";
    buffer.mPosition = start;
    if (!e.picture.LoadRLE(buffer))
        return "the picture";
    return nullptr;
}

// Reads every field before testing any, so that one Failed check covers them all; the ranges are
// tested after it.
const char* ReadRest(IOBuffer& buffer, Extras& e)
{
    e.landedSinceClear = buffer.GetInt();
    e.boiling = buffer.GetBool();
    e.boilEnding = buffer.GetBool();
    e.boilLevel = buffer.GetFloat();
    for (int i = 0; i < GameInterface_Zen::kBars * 4; ++i)
    {
        Color& c = e.barColors[i];
        c.r = buffer.GetFloat();
        c.g = buffer.GetFloat();
        c.b = buffer.GetFloat();
        c.a = buffer.GetFloat();
        e.barCorners[i].x = buffer.GetFloat();
        e.barCorners[i].y = buffer.GetFloat();
    }
    e.barIndex = buffer.GetInt();
    e.barGrowing = buffer.GetBool();
    e.barsFading = buffer.GetBool();
    e.charms = buffer.GetInt();
    if (buffer.Failed())
        return "the extras are short";
    if (e.landedSinceClear < 0)
        return "the landings since the clear";
    // Written as a negation so that NaN is refused too. 1.25 is the level at which StepBoil turns
    // from rising to falling.
    if (!(e.boilLevel >= 0.0f && e.boilLevel <= 1.25f))
        return "the boil level";
    for (int i = 0; i < GameInterface_Zen::kBars * 4; ++i)
    {
        const Color& c = e.barColors[i];
        if (!InUnit(c.r) || !InUnit(c.g) || !InUnit(c.b) || !InUnit(c.a))
            return "a light bar's colour";
        const Point& p = e.barCorners[i];
        if (!std::isfinite(p.x) || !(p.y >= 0.0f && p.y <= 600.0f))
            return "a light bar's corner";
    }
    // kBars itself is allowed: it means all five bars stand and the next boil to reach its top
    // collapses them.
    if (e.barIndex < 0 || e.barIndex > GameInterface_Zen::kBars)
        return "the light bar index";
    // A negative count would give a negative slot through mCharms % kCharmSlots.
    if (e.charms < 0)
        return "the charms";
    return nullptr;
}

bool Read(IOBuffer& buffer, Extras& e, const char** fault)
{
    *fault = ReadPieces(buffer, e);
    if (*fault == nullptr)
        *fault = ReadPicture(buffer, e);
    if (*fault == nullptr)
        *fault = ReadRest(buffer, e);
    return *fault == nullptr;
}

} // namespace

GameInterface_Zen::GameInterface_Zen(GameApp* app) : GameInterface(app)
{
    mRainbowBody.Load("textures\\zens\\zen-rainbow");
    mColorBody.Load("textures\\zens\\zen-color");
    mHiliteBody.Load("textures\\zens\\zen-hilite");

    mFill = 0.0f;
    mCapacity = 100.0f;

    mPopColor.LoadHorizontal("textures\\zens\\pop-color", 4);
    mPopHilite.LoadHorizontal("textures\\zens\\pop-hilite", 4);
    mBoilSound.Load(String("sounds\\boilmopplets"), 5);
    mFlashSprite.Load("Textures\\zenlight");

    Image dot;
    dot.Create(3, 3);
    // A white dot that softens outwards. The alpha goes into the top byte, so a corner's 63
    // becomes 0x3FFFFFFF.
    const uint32_t alphas[9] = {63, 127, 63, 127, 255, 127, 63, 127, 63};
    for (int i = 0; i < 9; ++i)
        dot.mPixels[i] = (alphas[i] << 24) | 0x00FFFFFFu;
    mDotSprite.SetImage(dot);

    SetUpBars();
    if (mApp != nullptr)
        mApp->ResetTimer();
}

GameInterface_Zen::~GameInterface_Zen()
{
    // A launched piece is one of the picture's effects and goes with them.
    if (mFallingPiece != nullptr && mPictureEffects.Holds(mFallingPiece))
        mFallingPiece = nullptr;
    mPictureEffects.DeleteAll();
    mOverlayEffects.DeleteAll();
    mBarEffects.DeleteAll();
    mLandedPieces.clear();
    delete mLevelup;
    mLevelup = nullptr;
    // Still set here only for a piece the effects did not hold, which the screen itself owns; a
    // launched one went with mPictureEffects.
    delete mFallingPiece;
    mFallingPiece = nullptr;
}

void GameInterface_Zen::Update()
{
    SparkleCharms();
    StepTrail();
    StepBars();
    StepBoil();
    mClock += 1.0f;
    if (mLevelup != nullptr)
    {
        mLevelup->Update();
        // LevelComplete makes no level-up while mLevelup is set, so the pointer has to be cleared
        // along with the delete.
        if (mLevelup->mKilled)
        {
            delete mLevelup;
            mLevelup = nullptr;
        }
    }
    GameInterface::Update();
    mPictureEffects.UpdateAll();
    mOverlayEffects.UpdateAll();
    mBarEffects.UpdateAll();
}

void GameInterface_Zen::Draw()
{
    if (mApp == nullptr)
        return;
    if (mDarkness != 1.0f)
        DrawBackdrop();
    DrawLightBars();
    mBarEffects.DrawAll();
    DrawHintButton();
}

void GameInterface_Zen::DrawOverlay()
{
    GameInterface::DrawOverlay();
    if (mApp == nullptr)
        return;
    if (mLevelup != nullptr)
        mLevelup->Draw();
    DrawCharms();
    DrawPicture();
    DrawTrail();
    mOverlayEffects.DrawAll();
    // Above the picture and the effects, as the base screen draws it.
    int frame = Button::kFrameNormal;
    if (mMenuButton.mDown)
        frame = Button::kFrameDown;
    else if (mMenuButton.mMouseOver)
        frame = Button::kFrameHover;
    if (Sprite* sprite = mApp->mMainMenuButton.GetFrame(frame))
        sprite->Draw(0.0f, 550.0f);
}

void GameInterface_Zen::LevelComplete()
{
    if (mFallingPiece != nullptr)
    {
        // The bar filled again while the last piece is still held or falling. It goes back to 3
        // short of full, 97 of 100, and the level waits until AddLandedPiece clears mFallingPiece.
        mFill = mCapacity - 3.0f;
        return;
    }
    if (mLevelup != nullptr || mApp == nullptr)
        return;
    // Two levels in a row never take the same path.
    int path = gRandom.Get(3);
    if (path == mApp->mLastZenLaunch)
        path = (path + 1) % 3;
    mApp->mLastZenLaunch = path;
    Point velocity = kLaunchPaths[path];
    // The shift is added before x is halved, so it counts for half as well; without a shift
    // -1.395576 becomes -0.697788. Lowering y makes the start upwards stronger.
    velocity.x += gRandom.GetFloat(true) * 0.25f;
    velocity.y -= gRandom.GetFloat();
    velocity.x *= 0.5f;
    const int reach = gRandom.Get(10) + 20;
    const int kind = gRandom.Get(2);
    mApp->mSoundZen.Play(1.0f);
    mTrophiesAllowed = true;
    // Held until the squeeze launches it.
    mFallingPiece = new ZenFallingPiece(this, velocity, reach, kind);
    mLevelup = new Levelup_Zen(mApp, this);
}

void GameInterface_Zen::StartNextLevel()
{
    mScoreStates.clear();
    mNoAmbientStars = false;
    // The test keeps the piece from being added twice. From here on the manager owns it and
    // deletes it.
    if (mFallingPiece != nullptr && !mPictureEffects.Holds(mFallingPiece))
        mPictureEffects.Add(mFallingPiece);
    mCapacity += 3.0f;
}

// The trail's own state is not saved. Finishing it first lets AddCharms count its charm before
// mCharms is written.
void GameInterface_Zen::SaveExtras(IOBuffer& buffer)
{
    // Only the trail's own step: a whole update could open a trophy popup's modal run inside the save.
    for (int i = 0; mTrailRunning && i < kTrailSteps; ++i)
        StepTrail();

    // The order of the writes is the format: ReadPieces, ReadPicture and ReadRest take the values
    // back in the same sequence, so a change here needs the same change there.
    buffer.PutInt(static_cast<int>(mLandedPieces.size()));
    for (const ZenLandedPiece& p : mLandedPieces)
    {
        buffer.PutFloat(p.x);
        buffer.PutFloat(p.y);
        buffer.PutInt(p.kind);
        buffer.PutFloat(p.scale);
    }
    mPicture.SaveRLE(buffer);
    buffer.PutInt(mLandedSinceClear);
    buffer.PutBool(mBoiling);
    buffer.PutBool(mBoilEnding);
    buffer.PutFloat(mBoilLevel);
    for (int i = 0; i < kBars * 4; ++i)
    {
        const Color& c = mBarColors[i];
        for (float v : {c.r, c.g, c.b, c.a, mBarCorners[i].x, mBarCorners[i].y})
            buffer.PutFloat(v);
    }
    buffer.PutInt(mBarIndex);
    buffer.PutBool(mBarGrowing);
    buffer.PutBool(mBarsFading);
    buffer.PutInt(mCharms);
}

void GameInterface_Zen::LoadExtras(IOBuffer& buffer)
{
    Extras e;
    const char* fault = nullptr;
    if (!Read(buffer, e, &fault))
    {
        gDebugLog.Log("GameInterface_Zen::LoadExtras: refused (%s)", fault);
        return;
    }
    // Loaded pieces are added to those already in the list, not put in their place.
    mLandedPieces.insert(mLandedPieces.end(), e.pieces.begin(), e.pieces.end());
    // An empty saved picture leaves the canvas as it is.
    if (!e.picture.IsEmpty())
        mPicture = e.picture;
    RefreshPictureSprites();
    mLandedSinceClear = e.landedSinceClear;
    mBoiling = e.boiling;
    mBoilEnding = e.boilEnding;
    mBoilLevel = e.boilLevel;
    std::copy(std::begin(e.barColors), std::end(e.barColors), mBarColors);
    std::copy(std::begin(e.barCorners), std::end(e.barCorners), mBarCorners);
    mBarIndex = e.barIndex;
    mBarGrowing = e.barGrowing;
    mBarsFading = e.barsFading;
    mCharms = e.charms;
}

// Decodes into a record that is thrown away. After a refusal the position stays wherever the
// reading stopped.
bool GameInterface_Zen::SkipExtras(IOBuffer& buffer)
{
    Extras e;
    const char* fault = nullptr;
    if (Read(buffer, e, &fault))
        return true;
    gDebugLog.Log("GameInterface_Zen: the saved extras are refused (%s)", fault);
    return false;
}

bool GameInterface_Zen::ExtrasGood(IOBuffer& buffer)
{
    // A read can set the failure flag as well as move the position, so both are put back and the
    // caller can still read the extras.
    const int start = buffer.mPosition;
    const bool failed = buffer.mFailed;
    const bool good = SkipExtras(buffer);
    buffer.mPosition = start;
    buffer.mFailed = failed;
    return good;
}
