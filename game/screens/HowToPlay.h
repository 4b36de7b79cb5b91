// The how-to-play screen: a scripted demonstration on a 4 x 4 board of its own, played over and over
// while the screen is open. A drawn pointer drags a column or a row (the line wraps round inside the
// board's window), the group that matches lights up inside a trail of sparkles, pops, and the pieces
// above fall while new ones drop in; after four moves the board fades to black, is reset and the
// demonstration starts again.
//
// The demonstration is a statement script run by the engine's Script, one Run an update; its calls
// arrive here through DoCommand. A pointer move, a drag and the restart raise the script's wait count,
// and the update that finishes them lowers it again, so the script stands still while they run.
//
// Three layouts: the main menu's (play, and a button that turns the tutorial off for good), the first
// game's (play only; the title keeps the screen alive after it closes) and the options' (close only,
// shown without a modal run of its own).
#pragma once

#include "engine/ObjectManager.h"
#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/base/String.h"
#include "engine/files/Script.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"
#include "game/screens/DemoPiece.h"

#include <vector>

class GameApp;

class HowToPlay : public Gadget, public ScriptCommandHandler
{
public:
    // The demonstration, four moves and the restart, run from the start after every restart.
    static const char* const kScript;
    // The starting colours: character 4y + x is the piece of column x and row y.
    static constexpr const char* kLayout = "3601520340744260";
    static constexpr int kSize = 4;
    static constexpr int kColors = 9;
    // The board's window; a dragged line shows one board width away on each side inside it.
    static constexpr float kClipX = 237.0f;
    static constexpr float kClipY = 101.0f;
    static constexpr float kClipSize = 327.0f;
    static constexpr float kCell = 80.0f;
    static constexpr float kWrap = kSize * kCell;
    // Where the pointer starts and returns to at every restart.
    static constexpr float kPointerStartX = 522.0f;
    static constexpr float kPointerStartY = 141.0f;

    // closeOnly: the options' layout; firstGame: the play button alone.
    HowToPlay(GameApp* app, bool closeOnly, bool firstGame);
    ~HowToPlay() override;

    // Adds the screen to the application's gadgets, isolates them to it and runs it until a button
    // closes it (or the application quits). Returns 0.
    int RunModal();

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;
    String DoCommand(String name, int argc, String* argv) override;

    // Cell centre of column x and row y (rows above the board are negative).
    static Point GridToScreen(int x, int y);
    // The cell that holds a screen point, each division truncated towards zero.
    static Point ScreenToGrid(Point p);
    // New random looks; colour and presence stay.
    static void InitFallingPiece(DemoPiece& piece);
    // The piece of column x and row y, or null off the board.
    DemoPiece* PieceAt(int x, int y);

    void DrawPiece(float x, float y, const DemoPiece& piece);
    void PopPiece(int x, int y);
    // A trail of sparkles round the outline of the highlighted cells.
    void GoHilite(const Color& colour);

    GameApp* mApp = nullptr;
    Button mCloseButton;
    Button mPlayButton;
    Button mDontShowButton;
    bool mCloseOnly = false;
    Script mScript;
    SpriteStrip mCursorStrip;
    Point mCursorHotspot;
    Point mCursorPos;
    Point mCursorStep;
    Point mCursorTarget;
    int mCursorSteps = 0;
    int mCursorShape = 0;
    Sprite mBackground;
    Sprite mBorder;
    // The piece of column x and row y is entry 4x + y.
    DemoPiece mPieces[kSize * kSize];
    String mLayout;
    Color mBodyColors[kColors];
    Color mShineColors[kColors];
    // One unit on one axis an update.
    Point mDragStep;
    int mDragLine = 0;
    // Whole cells the line turns by at the end of the drag.
    int mDragShift = 0;
    int mDragSteps = 0;
    // The dragged line's pieces, in row order for a column, column order for a row.
    DemoPiece* mDragPieces[kSize] = {};
    // Column and row of each highlighted cell.
    std::vector<Point> mHilites;
    ObjectManager mEffects;
    // Pieces on their way down, in the order they set off.
    std::vector<DemoPiece> mFalling;
    bool mRestarting = false;
    float mRestartTimer = 0.0f;
    // Set by the title: closing ends the modal run but leaves the screen for the screen switch to close.
    bool mKeepAlive = false;

private:
    void ResetPieces();
    void StartScript();
    void FinishDrag();
    // Starts a drag of a line whose pieces are given; a drag of length 0 is over at once.
    void StartDrag(int line, int distance, bool vertical);
};
