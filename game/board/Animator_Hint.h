// The hint marker: a circle on the piece to drag, an arrow on the cell it should reach and thick bars
// between them, blinking yellow and red over a black shadow, with two labels ("drag from", "drag to")
// that fade in after a while. A wrapping move's bars run out of the board and in again, clipped to it.
// The board makes it, keeps it in mShownHint and kills it; it never ends by itself.
#pragma once

#include "engine/Object.h"
#include "engine/base/Point.h"
#include "engine/base/ToggleTimer.h"

class GameApp;

class Animator_Hint : public Object
{
public:
    // From and to are the screen centres of the two cells.
    Animator_Hint(GameApp* app, Point from, Point to, bool wraps);
    ~Animator_Hint() override;

    void Update() override;
    void Draw() override;
    // The circle, arrow and bars in the current colour.
    virtual void DrawMarker();

    GameApp* mApp = nullptr;
    Point mFrom;
    Point mTo;
    // -1 none, 0 up, 1 right, 2 down, 3 left: the arrow's frame.
    int32_t mDirection = -1;
    // Each component -1, 0 or 1.
    Point mStep;
    ToggleTimer mBlink;
    // A fat piece's hint: the big circle, bars starting further out, a short move stretched to 140 px.
    bool mBig = false;
    bool mWraps = false;
    bool mLabelsShown = true;
    Point mDragFromPosition;
    Point mDragToPosition;
    // Negative at first: the labels show once these pass 0.
    float mDragFromAlpha = -10.0f;
    float mDragToAlpha = -15.0f;

private:
    void PlaceLabels();
    // A bar along the move between a and b (x or y along it).
    void Bar(float a, float b) const;
};
