/*
 * Plays a looping tutorial on a small board of its own, driven by a text script. Update runs the
 * script first and then moves whatever its commands set going: DoCommand fills in targets, step
 * counts and the wait count, and Update works them off. Pieces live in the board cells or, while
 * dropping, as copies in the falling list, which are written back to a cell on landing. The script
 * starts in the constructor and again after each fade; Notify ends the modal run when a button is
 * pressed. Nothing compares colours, so the starting layout and the script have to agree.
 */
#include "game/screens/HowToPlay.h"

#include "engine/App.h"
#include "engine/audio/Sound.h"
#include "engine/base/Math.h"
#include "engine/base/ParseString.h"
#include "engine/base/Random.h"
#include "engine/files/Registry.h"
#include "engine/graphics/Graphics.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/board/Animator.h"
#include "game/board/Animator_Fuzz.h"
#include "game/board/Animator_Particle.h"
#include "game/board/Animator_Shockwave.h"
#include "game/board/Animator_SpriteStrip.h"
#include "game/board/Animator_Star.h"
#include "game/board/Mopplet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Four moves: a column up, a row three cells left, a column two cells down, another column two cells
// down; each pops a group and refills the gaps. Then the board fades out and is reset.
const char* const HowToPlay::kScript = "PositionMouse(522,141);\t\t"
                                       "SetCursorShape(1);\t\t"
                                       "MoveMouseTo(361,305);\t\t"
                                       "sleep(100);\t\t\t"
                                       "SetCursorShape(0);\t\t"
                                       "DragV(1,-80);\t\t\t"
                                       "PlayHiliteSound();\t\t"
                                       "Hilite(2,0);\t\t\t"
                                       "Hilite(1,1);\t\t\t"
                                       "Hilite(2,1);\t\t\t"
                                       "GoHilite(1,.5,.5);\t\t"
                                       "sleep(180);\t\t\t"
                                       "ClearHilite();\t\t\t"
                                       "sleep(50);\t\t\t"
                                       "SetCursorShape(1);\t\t"
                                       "PlayPopSound();\t\t\t"
                                       "PopMopplet(2,0);\t\t"
                                       "PopMopplet(1,1);\t\t"
                                       "PopMopplet(2,1);\t\t"
                                       "DropMopplet(1,0,1);\t\t"
                                       "DropNewMopplet(1,-1,0,1);\t"
                                       "DropNewMopplet(2,-1,1,1);\t"
                                       "DropNewMopplet(2,-2,0,3);\t"
                                       "sleep(100);\t\t\t"

                                       "MoveMouseTo(520,305);\t\t"
                                       "sleep(100);\t\t\t"
                                       "SetCursorShape(0);\t\t"
                                       "DragH(2,-240);\t\t\t"
                                       "PlayHiliteSound();\t\t"
                                       "Hilite(0,2);\t\t\t"
                                       "Hilite(0,3);\t\t\t"
                                       "Hilite(1,2);\t\t\t"
                                       "GoHilite(1,1,.5);\t\t"
                                       "sleep(180);\t\t\t"
                                       "ClearHilite();\t\t\t"
                                       "sleep(50);\t\t\t"
                                       "SetCursorShape(1);\t\t"
                                       "PlayPopSound();\t\t\t"
                                       "PopMopplet(0,2);\t\t"
                                       "PopMopplet(0,3);\t\t"
                                       "PopMopplet(1,2);\t\t"
                                       "DropMopplet(0,0,2);\t\t"
                                       "DropMopplet(0,1,3);\t\t"
                                       "DropMopplet(1,0,1);\t\t"
                                       "DropMopplet(1,1,2);\t\t"
                                       "DropNewMopplet(0,-1,1,6);\t"
                                       "DropNewMopplet(0,-2,0,6);\t"
                                       "DropNewMopplet(1,-1,0,4);\t"
                                       "sleep(100);\t\t\t"

                                       "MoveMouseTo(281,139);\t\t"
                                       "sleep(100);\t\t\t"
                                       "SetCursorShape(0);\t\t"
                                       "DragV(0,160);\t\t\t"
                                       "PlayHiliteSound();\t\t"
                                       "Hilite(0,2);\t\t\t"
                                       "Hilite(0,3);\t\t\t"
                                       "Hilite(1,3);\t\t\t"
                                       "Hilite(2,3);\t\t\t"
                                       "GoHilite(1,1,1);\t\t"
                                       "sleep(180);\t\t\t"
                                       "ClearHilite();\t\t\t"
                                       "sleep(50);\t\t\t"
                                       "SetCursorShape(1);\t\t"
                                       "PlayPopSound();\t\t\t"
                                       "PopMopplet(0,2);\t\t"
                                       "PopMopplet(0,3);\t\t"
                                       "PopMopplet(1,3);\t\t"
                                       "PopMopplet(2,3);\t\t"
                                       "DropMopplet(0,0,2);\t\t"
                                       "DropMopplet(0,1,3);\t\t"
                                       "DropMopplet(1,0,1);\t\t"
                                       "DropMopplet(1,1,2);\t\t"
                                       "DropMopplet(1,2,3);\t\t"
                                       "DropMopplet(2,0,1);\t\t"
                                       "DropMopplet(2,1,2);\t\t"
                                       "DropMopplet(2,2,3);\t\t"
                                       "DropNewMopplet(0,-1,1,3);\t"
                                       "DropNewMopplet(0,-2,0,4);\t"
                                       "DropNewMopplet(1,-1,0,1);\t"
                                       "DropNewMopplet(2,-1,0,2);\t"
                                       "sleep(100);\t\t\t"

                                       "MoveMouseTo(523,143);\t\t"
                                       "sleep(100);\t\t\t"
                                       "SetCursorShape(0);\t\t"
                                       "DragV(3,160);\t\t\t"
                                       "PlayHiliteSound();\t\t"
                                       "Hilite(1,2);\t\t\t"
                                       "Hilite(2,2);\t\t\t"
                                       "Hilite(3,2);\t\t\t"
                                       "GoHilite(.5,1,.5);\t\t"
                                       "sleep(180);\t\t\t"
                                       "ClearHilite();\t\t\t"
                                       "sleep(50);\t\t\t"
                                       "SetCursorShape(1);\t\t"
                                       "PlayPopSound();\t\t\t"
                                       "PopMopplet(1,2);\t\t"
                                       "PopMopplet(2,2);\t\t"
                                       "PopMopplet(3,2);\t\t"
                                       "DropMopplet(1,1,2);\t\t"
                                       "DropMopplet(2,1,2);\t\t"
                                       "DropMopplet(3,1,2);\t\t"
                                       "DropMopplet(1,0,1);\t\t"
                                       "DropMopplet(2,0,1);\t\t"
                                       "DropMopplet(3,0,1);\t\t"
                                       "DropNewMopplet(1,-1,0,1);\t"
                                       "DropNewMopplet(2,-1,0,7);\t"
                                       "DropNewMopplet(3,-1,0,3);\t"
                                       "sleep(150);\t\t\t"
                                       "ResetBoard();\t\t\t";

namespace
{

// The board's first cell centre.
constexpr float kLeft = 280.0f;
constexpr float kTop = 144.0f;
// A highlighted piece climbs from 0 to the 0.5 cap in about 25 updates; DrawPiece turns that into
// a 5 pixel lift of the eyes and halves the travel of the pupils.
constexpr float kRaiseStep = 0.02f;
constexpr float kRaiseMax = 0.5f;
constexpr float kShakeStep = 0.02f;
// Added to the speed after each move, so update n ends 0.125 * n * (n - 1) units down: a drop of
// one cell, 80 units, lands on the 26th update, at 81.25 before it is snapped back.
constexpr float kGravity = 0.25f;
// Restart: the board is reset at the darkest point and the script starts again at the end.
constexpr float kRestartReset = 90.0f;
// The timer doubles as the angle of the fade in degrees: its sine is 0 at the start, 1 at 90 and 0
// again at 180, so this has to stay twice the reset point.
constexpr float kRestartEnd = 180.0f;
// The outline trail: its circle round each cell, what counts as inside the group and as a duplicate.
constexpr int kHiliteCells = 6;
constexpr float kOutlineRadius = 45.0f;
// Just below the radius, so a cell's own circle at 45 passes the test, while the point facing a
// neighbour 80 units away lies 35 from that neighbour's centre and is dropped.
constexpr float kInside = 44.0f;
constexpr float kDuplicate = 5.0f;
constexpr float kPathLimit = 9999.0f;

// Colours by piece colour: body, then shine.
const Color kBody[HowToPlay::kColors] = {
    Color(0.65f, 0.0f, 0.0f), Color(0.0f, 0.65f, 0.0f),    Color(0.0f, 0.0f, 1.0f),
    Color(1.0f, 0.4f, 0.0f),  Color(1.0f, 1.0f, 0.0f),     Color(0.8f, 0.0f, 0.8f),
    Color(1.0f, 1.0f, 1.0f),  Color(0.325f, 0.75f, 0.85f), Color(1.0f, 1.0f, 0.5f),
};
const Color kShine[HowToPlay::kColors] = {
    Color(1.0f, 0.25f, 0.25f), Color(0.25f, 0.9f, 0.25f), Color(0.35f, 0.35f, 1.0f),
    Color(1.0f, 0.75f, 0.1f),  Color(1.0f, 1.0f, 0.55f),  Color(1.0f, 0.45f, 1.0f),
    Color(1.0f, 1.0f, 1.0f),   Color(0.5f, 1.0f, 1.0f),   Color(1.0f, 1.0f, 0.5f),
};

int Arg(const String& text)
{
    return ParseString::ToInt(text.c_str());
}

float RealArg(const String& text)
{
    return ParseString::ToFloat(text.c_str());
}

float Distance(const Point& a, const Point& b)
{
    return gMath.Distance(a.x, a.y, b.x, b.y);
}

// The modulus taken into 0 .. n - 1.
int Wrap(int value, int n)
{
    const int m = value % n;
    return m < 0 ? m + n : m;
}

} // namespace

HowToPlay::HowToPlay(GameApp* app, bool closeOnly, bool firstGame)
{
    // Gives the random looks, which ResetPieces leaves alone: it sets colour, presence and drag
    // offset.
    for (DemoPiece& piece : mPieces)
        InitFallingPiece(piece);
    SetFullScreen();
    mCloseOnly = closeOnly;
    mApp = app;

    mCursorStrip.LoadHorizontal("Textures\\cursors", 2);
    mBackground.UseSoftwareInSafeMode();
    mBackground.Load("Textures\\howtoplaybg");
    mBorder.Load("Textures\\demoborder");

    // The handler and the text come before StartScript, because that call already runs the script
    // and its commands come back through DoCommand. The opening statements touch just the pointer;
    // one that touched the board would need the layout below to be in place first.
    mScript.SetHandler(this);
    mScript.SetText(kScript);
    StartScript();

    Sound* select = &mApp->mSoundGameSelect;
    Sound* hover = &mApp->mSoundHilite;
    if (closeOnly)
    {
        mCloseButton.SetRect(296, 545, 213, 41);
        mCloseButton.SetOwner(this, true);
        mCloseButton.SetClickSound(select);
        mCloseOnly = true;
    }
    else if (firstGame)
    {
        mPlayButton.SetupFromFile(this, "textures\\clickheretoplay", 297.0f, 540.0f, select, hover);
    }
    else
    {
        mPlayButton.SetupFromFile(this, "textures\\clickheretoplay", 410.0f, 540.0f, select, hover);
        mDontShowButton.SetupFromFile(this, "textures\\dontshowthisagain", 184.0f, 540.0f, select, hover);
    }

    std::copy(std::begin(kBody), std::end(kBody), mBodyColors);
    std::copy(std::begin(kShine), std::end(kShine), mShineColors);
    // The script is written for this layout. Column 1 starts as 6, 2, 0, 2; the first drag turns
    // it to 2, 0, 2, 6, which puts a 0 in row 1 beside the 0s of column 2, rows 0 and 1. Those are
    // the three cells highlighted next, so changing a digit can break the matches.
    mLayout = kLayout;
    ResetPieces();
    mApp->ResetTimer();
}

HowToPlay::~HowToPlay()
{
    mEffects.DeleteAll();
    mHilites.clear();
    mFalling.clear();
    if (gApp != nullptr)
        gApp->mGadgets.SetModal(nullptr);
    // Deleted by other means than the screen switch, the screen must not stay listed as open.
    if (mApp != nullptr && mApp->mTutorial == this)
        mApp->mTutorial = nullptr;
}

// Blocks in DoModal until Notify calls EndModal. After a button press Kill has been called as well
// unless mKeepAlive is set, so a caller that needs the screen afterwards must set that flag before
// the run.
int HowToPlay::RunModal()
{
    gApp->mGadgets.Add(this);
    gApp->mGadgets.SetModal(this);
    // A run ended from outside (the window closed) leaves the screen up: listed as open, the exit and the
    // screen switch close it.
    mApp->mTutorial = this;
    return DoModal();
}

// Serves the first start and every repeat. ResetBoard leaves the wait count raised, and clearing
// it here is what releases the script for the next round.
void HowToPlay::StartScript()
{
    mScript.mWait = 0;
    mScript.mSleep = 0;
    mScript.mStop = false;
    mScript.mText.Rewind();
    mScript.Run();
}

void HowToPlay::ResetPieces()
{
    const char* layout = mLayout.c_str();
    const size_t length = std::strlen(layout);
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            DemoPiece& piece = mPieces[kSize * x + y];
            // The layout reads row by row, the pieces are stored column by column: column 1, row 2
            // is piece 6 but character 9. Cells beyond the end of a short layout get colour 0.
            const size_t at = static_cast<size_t>(kSize * y + x);
            piece.mColor = at < length ? std::clamp(layout[at] - '0', 0, kColors - 1) : 0;
            piece.mPresent = true;
            piece.mDragOffset = Point();
        }
}

Point HowToPlay::GridToScreen(int x, int y)
{
    return Point(kCell * static_cast<float>(x) + kLeft, kCell * static_cast<float>(y) + kTop);
}

// Measured from the first cell's centre, not its corner, so it suits points that are exact
// centres: y 304 gives (304 - 144) / 80 = 2, but 303 gives 1. Update therefore sets a landing
// piece to its exact stop before asking.
Point HowToPlay::ScreenToGrid(Point p)
{
    const int x = static_cast<int>(std::trunc(p.x));
    const int y = static_cast<int>(std::trunc(p.y));
    return Point(static_cast<float>((x - static_cast<int>(kLeft)) / static_cast<int>(kCell)),
                 static_cast<float>((y - static_cast<int>(kTop)) / static_cast<int>(kCell)));
}

// Fall speed, landing height, colour and presence are not touched, so code that makes a new piece
// sets them itself, as DropNewMopplet does.
void HowToPlay::InitFallingPiece(DemoPiece& piece)
{
    piece.mEyes = gRandom.Get(4);
    piece.mPupils = gRandom.Get(6);
    piece.mLookAngle = static_cast<float>(gRandom.Get(360));
    piece.mRaise = 0.0f;
    piece.mRaiseTarget = 0.0f;
    piece.mShake = 0.0f;
    piece.mDragOffset = Point();
    piece.mFallPos = Point();
}

DemoPiece* HowToPlay::PieceAt(int x, int y)
{
    if (x < 0 || x >= kSize || y < 0 || y >= kSize)
        return nullptr;
    return &mPieces[kSize * x + y];
}

void HowToPlay::Notify(Object* sender)
{
    if (sender != &mCloseButton && sender != &mPlayButton && sender != &mDontShowButton)
        return;
    EndModal(0);
    if (mKeepAlive)
    {
        gApp->mGadgets.SetModal(nullptr);
        // Left on screen under the star: a second press must not lift an isolation again.
        mDisabled = true;
    }
    else
    {
        Kill();
    }
    if (sender == &mDontShowButton)
    {
        Registry config;
        config.Load(GameApp::kConfigFile);
        config.SetBool("SkipTutorial", true);
        config.Close();
    }
}

// The script goes first, so a move, drag or drop it starts takes its first step in this same
// update. Waits are lowered further down, so the script resumes at the next update at the
// earliest.
void HowToPlay::Update()
{
    mScript.Run();
    mEffects.UpdateAll();

    for (DemoPiece& piece : mPieces)
    {
        // A highlight sets the target to 1, above the cap, so the two stay unequal and the raise
        // rests at 0.5. Nothing here lowers it again; the piece that lands in the cell later
        // replaces the raised one.
        if (piece.mRaise != piece.mRaiseTarget)
            piece.mRaise = std::min(piece.mRaise + kRaiseStep, kRaiseMax);
        piece.mShake = std::max(piece.mShake - kShakeStep, 0.0f);
    }

    // The index moves on just for a piece still in the air. After an erase the next piece has slid
    // into slot i, and stepping on would skip it for this update.
    for (size_t i = 0; i < mFalling.size();)
    {
        DemoPiece& falling = mFalling[i];
        falling.mFallPos.y += falling.mFallSpeed;
        falling.mFallSpeed += kGravity;
        if (falling.mFallPos.y < falling.mLandY)
        {
            ++i;
            continue;
        }
        falling.mFallPos.y = falling.mLandY;
        const Point cell = ScreenToGrid(falling.mFallPos);
        // A piece sent below or beside the board falls out of sight.
        if (DemoPiece* target = PieceAt(static_cast<int>(cell.x), static_cast<int>(cell.y)))
            *target = falling;
        mFalling.erase(mFalling.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Two unit steps an update, twice the pace of a drag: a move of 229 steps takes 115 updates.
    for (int step = 0; step < 2 && mCursorSteps > 0; ++step)
    {
        mCursorPos.x += mCursorStep.x;
        mCursorPos.y += mCursorStep.y;
        if (--mCursorSteps == 0)
        {
            // The step count is a truncated distance. From (522, 141) to (361, 305) it is 229 for
            // about 229.8 units, and this closes the remaining gap.
            mCursorPos = mCursorTarget;
            mScript.mWait = std::max(mScript.mWait - 1, 0);
        }
    }

    if (mDragSteps > 0)
    {
        mCursorPos.x += mDragStep.x;
        mCursorPos.y += mDragStep.y;
        for (DemoPiece* piece : mDragPieces)
            if (piece != nullptr)
            {
                piece->mDragOffset.x += mDragStep.x;
                piece->mDragOffset.y += mDragStep.y;
            }
        if (--mDragSteps == 0)
            FinishDrag();
    }

    if (mRestarting)
    {
        // The timer counts in whole steps from 0, so the exact comparison holds. The black cover
        // is opaque at 90 and still almost so at 91, the value Draw sees after this update, which
        // hides the new board and the pointer's jump.
        if (mRestartTimer == kRestartReset)
        {
            mCursorPos = Point(kPointerStartX, kPointerStartY);
            ResetPieces();
        }
        mRestartTimer += 1.0f;
        if (mRestartTimer >= kRestartEnd)
        {
            mRestarting = false;
            StartScript();
        }
    }
}

void HowToPlay::FinishDrag()
{
    // Cleared before the copies below are taken; otherwise the offset would travel with the pieces
    // into their new cells.
    for (DemoPiece* piece : mDragPieces)
        if (piece != nullptr)
            piece->mDragOffset = Point();
    const bool vertical = mDragStep.y != 0.0f;
    // Copied first, because turning the line in place would overwrite pieces still to be read.
    // Whole pieces move, so the eyes go along with the colour.
    DemoPiece before[kSize];
    DemoPiece* line[kSize];
    for (int i = 0; i < kSize; ++i)
    {
        line[i] = vertical ? PieceAt(mDragLine, i) : PieceAt(i, mDragLine);
        if (line[i] == nullptr)
            return;
        before[i] = *line[i];
    }
    // A drag of -80 units is a shift of -1: cell 0 takes the piece of cell 1, and cell 3 takes
    // that of Wrap(4, 4) = 0, the one that left at the top. With the offsets gone the line looks
    // just as it did at the end of the drag.
    for (int i = 0; i < kSize; ++i)
        *line[i] = before[Wrap(i - mDragShift, kSize)];
    mScript.mWait = std::max(mScript.mWait - 1, 0);
}

// The line must be 0 to 3, which DoCommand checks. The distance is in screen units, negative for
// up or left, and has to be a multiple of 80: -240 turns the line by -3 cells, while a remainder
// would show as a jump at the end.
void HowToPlay::StartDrag(int line, int distance, bool vertical)
{
    mDragLine = line;
    for (int i = 0; i < kSize; ++i)
        mDragPieces[i] = vertical ? PieceAt(line, i) : PieceAt(i, line);
    const float sign = distance < 0 ? -1.0f : (distance > 0 ? 1.0f : 0.0f);
    mDragStep = vertical ? Point(0.0f, sign) : Point(sign, 0.0f);
    mDragSteps = std::abs(distance);
    mDragShift = distance / static_cast<int>(kCell);
    // A drag of no length never reaches FinishDrag, where the wait is lowered, so none may be
    // raised for it.
    if (mDragSteps > 0)
        mScript.mWait++;
    mScript.mStop = true;
}

void HowToPlay::Draw()
{
    mBackground.Draw(0.0f, 0.0f);
    if (mCloseOnly)
    {
        Sprite* frame = mApp->mOptionsDone.GetFrame(mCloseButton.ChooseFrame(3));
        if (frame != nullptr)
            frame->DrawCentered(mCloseButton.mRect.x + mCloseButton.mRect.w / 2.0f,
                                mCloseButton.mRect.y + mCloseButton.mRect.h / 2.0f);
    }

    // The clip hides pieces that start above the board and the parts of a dragged line beyond the
    // window. Pointer and fade are drawn inside it too; border and effects come after it is
    // lifted, so sparkles may cross the frame and are not darkened by the fade.
    gGraphics.SetClipRect(kClipX, kClipY, kClipSize, kClipSize);
    gGraphics.ResetColor();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const DemoPiece& piece = mPieces[kSize * x + y];
            const Point centre = GridToScreen(x, y);
            // The copies one board width, 320 units, away make a dragged line wrap. With column 1
            // dragged up by 80, its top piece stands at y 64, above the window's edge at 101,
            // while the lower copy stands at 384, the centre of row 3.
            gGraphics.Translate(piece.mDragOffset.x, piece.mDragOffset.y);
            DrawPiece(centre.x, centre.y, piece);
            DrawPiece(centre.x + kWrap, centre.y, piece);
            DrawPiece(centre.x - kWrap, centre.y, piece);
            DrawPiece(centre.x, centre.y + kWrap, piece);
            DrawPiece(centre.x, centre.y - kWrap, piece);
            gGraphics.Translate(-piece.mDragOffset.x, -piece.mDragOffset.y);
        }
    for (const DemoPiece& piece : mFalling)
        DrawPiece(piece.mFallPos.x, piece.mFallPos.y, piece);
    if (Sprite* pointer = mCursorStrip.GetFrame(mCursorShape))
        pointer->Draw(mCursorPos.x - mCursorHotspot.x, mCursorPos.y - mCursorHotspot.y);
    if (mRestarting)
    {
        gGraphics.SetColor(0.0f, 0.0f, 0.0f, animator::SinDeg(mRestartTimer));
        gGraphics.FillRect(kClipX, kClipY, kClipSize, kClipSize);
        gGraphics.ResetColor();
    }
    gGraphics.ResetClipRect();
    mBorder.DrawCentered(400.0f, 264.0f);
    mEffects.DrawAll();
}

void HowToPlay::DrawPiece(float x, float y, const DemoPiece& piece)
{
    if (!piece.mPresent || piece.mColor < 0 || piece.mColor >= kColors)
        return;
    float dx = 0.0f;
    float dy = 0.0f;
    if (piece.mShake != 0.0f)
    {
        // Drawn anew on each call and scaled by the shake, so the jitter dies away with it. The
        // same amounts are taken back at the end, or later drawing would be shifted.
        dx = gRandom.GetFloat(true) * piece.mShake * 3.0f;
        dy = gRandom.GetFloat(true) * piece.mShake * 3.0f;
        gGraphics.Translate(dx, dy);
    }
    if (Sprite* base = mApp->mMoppletBase.GetFrame(0))
    {
        gGraphics.SetColor(mBodyColors[piece.mColor]);
        base->DrawCentered(x, y);
    }
    if (Sprite* shine = mApp->mMoppletHilite.GetFrame(0))
    {
        gGraphics.SetColor(mShineColors[piece.mColor]);
        shine->DrawCentered(x, y);
    }
    gGraphics.ResetColor();

    const float lift = 10.0f * piece.mRaise;
    gGraphics.Translate(0.0f, -lift);
    const int kind = std::clamp(piece.mEyes, 0, 3);
    if (Sprite* eyes = mApp->mEyeFrames.GetFrame(kind))
        eyes->DrawCentered(x, y);
    if (Sprite* pupil = mApp->mPupilFrames.GetFrame(piece.mPupils))
    {
        // The pupils travel their full radius at rest and half of it at the 0.5 cap. Angle 0 looks
        // up, since c is subtracted from y, and 90 looks right.
        const float k = 1.0f - piece.mRaise;
        const float s = animator::SinDeg(piece.mLookAngle) * k;
        const float c = animator::CosDeg(piece.mLookAngle) * k;
        for (int side = 0; side < 2; ++side)
        {
            const Point eye = PupilOffsets[kind][side];
            const float travel = EyeLookRadii[kind][side];
            pupil->DrawCentered(x - 42.0f + eye.x + s * travel, y - 44.0f + eye.y - c * travel);
        }
    }
    gGraphics.Translate(0.0f, lift);
    if (piece.mShake != 0.0f)
        gGraphics.Translate(-dx, -dy);
}

void HowToPlay::PopPiece(int x, int y)
{
    DemoPiece* piece = PieceAt(x, y);
    if (piece == nullptr)
        return;
    // The cell stays a gap until a landing piece overwrites it or the board is reset. Its colour
    // is kept, and the tint below reads it.
    piece->mPresent = false;
    const Point p = GridToScreen(x, y);
    const Color tint = mBodyColors[std::clamp(piece->mColor, 0, kColors - 1)];
    mEffects.Add(new Animator_Shockwave(mApp, p));
    auto* splode = new Animator_SpriteStrip(mApp, p, &mApp->mMoppletSplode, 0.5f);
    splode->mTint = tint;
    mEffects.Add(splode);
    for (int n = 0; n < 5; ++n)
    {
        const int i = gRandom.Get(50, true);
        const int j = gRandom.Get(50, true);
        mEffects.Add(
            new Animator_Fuzz(mApp, Point(p.x + static_cast<float>(i), p.y + static_cast<float>(j)), tint));
    }
    for (int a = 0; a < 360; a += 30)
    {
        const Point d = animator::Direction(static_cast<float>(a));
        const int i = gRandom.Get(8, true);
        const int j = gRandom.Get(8, true);
        mEffects.Add(new Animator_Fuzz(
            mApp, Point(p.x + 65.0f * d.x + static_cast<float>(i), p.y + 65.0f * d.y + static_cast<float>(j)),
            tint));
    }
    mEffects.Add(new Animator_Star(mApp, p));
    mEffects.Add(new Animator_Star(mApp, p));
}

// Works in four steps: circles of points round the cells, removal of inner and doubled points,
// ordering of the rest into a path, and two rounds of sparkles along it. It reads mHilites, so the
// script calls it after Hilite and before ClearHilite; with no cell lit it adds nothing.
void HowToPlay::GoHilite(const Color& colour)
{
    std::vector<Point> centres;
    for (const Point& cell : mHilites)
    {
        if (static_cast<int>(centres.size()) >= kHiliteCells)
            break;
        centres.push_back(
            GridToScreen(static_cast<int>(std::trunc(cell.x)), static_cast<int>(std::trunc(cell.y))));
    }
    std::vector<Point> points;
    for (const Point& centre : centres)
        for (int a = 0; a < 360; a += 20)
        {
            const Point d = animator::Direction(static_cast<float>(a));
            points.emplace_back(centre.x + kOutlineRadius * d.x, centre.y + kOutlineRadius * d.y);
        }

    // In list order: a point inside the group goes, and so does one that another point still listed
    // stands on (where two circles meet, the later of the two stays).
    for (size_t i = 0; i < points.size();)
    {
        bool drop = false;
        for (const Point& centre : centres)
            drop = drop || Distance(points[i], centre) < kInside;
        for (size_t j = 0; j < points.size() && !drop; ++j)
            drop = j != i && Distance(points[i], points[j]) < kDuplicate;
        if (drop)
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    std::vector<Point> path;
    std::vector<bool> taken(points.size(), false);
    // Goes from each point to the nearest one not yet taken, so the sparkles follow the outline
    // instead of the list order, cell by cell. When none is left, next keeps its past-the-end
    // value and the loop ends; an empty list never enters it.
    for (size_t current = 0; current < points.size();)
    {
        taken[current] = true;
        path.push_back(points[current]);
        float best = kPathLimit;
        size_t next = points.size();
        for (size_t j = 0; j < points.size(); ++j)
        {
            const float d = Distance(points[current], points[j]);
            if (!taken[j] && d < best)
            {
                best = d;
                next = j;
            }
        }
        current = next;
    }

    // Shared by both rounds and raised by 2 for each sparkle, so the second follows on from the
    // first: with 30 points the first has delays 0 to 58 and the second starts at 60.
    int delay = 0;
    const auto sparkle = [&](const Point& at, float alpha)
    {
        Color tint(colour.r, colour.g, colour.b);
        if (gRandom.Get(2) == 0)
        {
            const float dark = 1.0f - gRandom.GetFloat() * 0.25f;
            tint.r *= dark;
            tint.g *= dark;
            tint.b *= dark;
        }
        tint.a = alpha;
        const float scale = 0.75f + gRandom.GetFloat() * 0.25f;
        auto* particle = new Animator_Particle(&mApp->mFizzyStar, tint, scale, 0.02f, at);
        particle->mPosition.x += gRandom.GetFloat() * 2.0f;
        particle->mPosition.y += gRandom.GetFloat() * 2.0f;
        particle->mRotation = static_cast<float>(gRandom.Get(45, true));
        particle->mStartDelay = delay;
        delay += 2;
        mEffects.Add(particle);
    };
    for (const Point& at : path)
        sparkle(at, 1.0f);
    // The second round fades out along the path.
    for (size_t i = 0; i < path.size() && i < 100; ++i)
        sparkle(path[i], static_cast<float>(100 - i) / 100.0f);
}

// Name and argument count must both match, so argv is read only when it holds the entries needed.
// An unknown call has no effect, and the answer is "0" in every case.
String HowToPlay::DoCommand(String name, int argc, String* argv)
{
    const auto is = [&](const char* command, int count) { return name == command && argc == count; };
    if (is("PositionMouse", 2))
    {
        mCursorPos = Point(RealArg(argv[0]), RealArg(argv[1]));
    }
    else if (is("MoveMouseTo", 2))
    {
        mCursorTarget = Point(RealArg(argv[0]), RealArg(argv[1]));
        Point step(mCursorTarget.x - mCursorPos.x, mCursorTarget.y - mCursorPos.y);
        const float distance = step.Length();
        step.SetLength(1.0f);
        mCursorStep = step;
        mCursorSteps = static_cast<int>(distance);
        // Less than a unit away, the pointer is there at once and the script need not wait for it.
        if (mCursorSteps > 0)
            mScript.mWait++;
        else
            mCursorPos = mCursorTarget;
        mScript.mStop = true;
    }
    else if (is("SetCursorShape", 1))
    {
        mCursorShape = Arg(argv[0]);
        // Each shape has its own hotspot, which Draw subtracts, so the marked spot stays on
        // mCursorPos when the picture changes.
        if (mCursorShape == 0)
            mCursorHotspot = Point(32.0f, 15.0f);
        else if (mCursorShape == 1)
            mCursorHotspot = Point(20.0f, 10.0f);
    }
    else if (is("DragV", 2) || is("DragH", 2))
    {
        const bool vertical = name == "DragV";
        const int line = Arg(argv[0]);
        if (line >= 0 && line < kSize)
            StartDrag(line, Arg(argv[1]), vertical);
    }
    else if (is("Hilite", 2))
    {
        const int x = Arg(argv[0]);
        const int y = Arg(argv[1]);
        if (DemoPiece* piece = PieceAt(x, y))
        {
            piece->mRaiseTarget = 1.0f;
            piece->mShake = 1.0f;
            mHilites.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
    }
    else if (is("ClearHilite", 0))
    {
        // Empties the list for the next trail; raise and shake belong to the pieces and run on.
        mHilites.clear();
    }
    else if (is("PopMopplet", 2))
    {
        PopPiece(Arg(argv[0]), Arg(argv[1]));
    }
    else if (is("PlayPopSound", 0))
    {
        mApp->mSoundPops[0].Play(1.0f);
    }
    else if (is("DropMopplet", 3))
    {
        const int x = Arg(argv[0]);
        const int y = Arg(argv[1]);
        if (DemoPiece* piece = PieceAt(x, y))
        {
            // Copied while the piece is still marked present, because that flag travels with the
            // copy to the landing cell. Emptying the cell first would send an invisible piece
            // down.
            DemoPiece falling = *piece;
            piece->mPresent = false;
            falling.mFallPos = GridToScreen(x, y);
            falling.mFallSpeed = 0.0f;
            falling.mLandY = kCell * static_cast<float>(Arg(argv[2])) + kTop;
            mFalling.push_back(falling);
        }
    }
    else if (is("DropNewMopplet", 4))
    {
        // The arguments are column, starting row, landing row and colour. DropNewMopplet(2,-2,0,3)
        // starts colour 3 at y -16 and lands it in row 0 at 144. The piece sent with it from row
        // -1 falls at the same speed, so the two stay 80 units apart on the way.
        const int colour = Arg(argv[3]);
        if (colour >= 0 && colour < kColors)
        {
            DemoPiece falling;
            InitFallingPiece(falling);
            falling.mColor = colour;
            falling.mPresent = true;
            falling.mFallPos = GridToScreen(Arg(argv[0]), Arg(argv[1]));
            falling.mFallSpeed = 0.0f;
            falling.mLandY = kCell * static_cast<float>(Arg(argv[2])) + kTop;
            mFalling.push_back(falling);
        }
    }
    else if (is("ResetBoard", 0))
    {
        // Update runs the fade from here. Unlike the wait of a drag or a pointer move, this one is
        // not counted down; StartScript clears it when the fade ends.
        mRestarting = true;
        mRestartTimer = 0.0f;
        mScript.mWait++;
        mScript.mStop = true;
    }
    else if (is("PlayHiliteSound", 0))
    {
        mApp->mSoundMoppled.Play(1.0f);
    }
    else if (is("GoHilite", 3))
    {
        GoHilite(Color(RealArg(argv[0]), RealArg(argv[1]), RealArg(argv[2])));
    }
    return "0";
}
