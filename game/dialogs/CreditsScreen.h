// The credits: the team's roles and names scrolling upwards without end inside the dialog panel, over the
// options dialog, until Done is clicked.
//
// Main-table lines start with a marker that is not drawn: "." for a heading (large white font), anything
// else for a plain line (small lilac font). "{CHECK}" reserves the place of the name block, which lists
// the name table three to a row. "{END}" ends either table; both words match in any letter case.
#pragma once

#include "engine/base/String.h"
#include "engine/gui/Button.h"
#include "engine/gui/Gadget.h"

#include <vector>

class Font;
class GameApp;

class CreditsScreen : public Gadget
{
public:
    // The shipped tables, each ended by "{END}".
    static const char* const kLines[];
    static const char* const kNames[];

    // Both tables must end with "{END}" (a null entry ends them too).
    explicit CreditsScreen(GameApp* app, const char* const* lines = kLines,
                           const char* const* names = kNames);
    ~CreditsScreen() override;

    // Adds the screen to the application's gadgets and runs it until Done (result 1) or the quit
    // (result 0). The screen is killed afterwards; its manager deletes it.
    int RunModal();

    void Update() override;
    void Draw() override;
    void Notify(Object* sender) override;

    GameApp* mApp = nullptr;
    Button mDoneButton;
    float mFade = 0.0f;
    // One pass of the main table in drawing units (display pixels in safe mode).
    int mCycleHeight = 0;
    float mScroll = 0.0f;
    bool mWrapped = false;

protected:
    enum class Align
    {
        Right,
        Centre,
        Left,
    };
    // Every text of the scrolling window goes through here, in the current colour.
    virtual void DrawText(const Font& font, const String& text, float x, float y, Align align);

private:
    enum class Kind
    {
        Heading,
        Plain,
        Check,
    };
    struct Line
    {
        Kind mKind = Kind::Plain;
        // Without its marker.
        String mText;
    };

    const Font& FontFor(Kind kind) const;
    void DrawScrollingText(float centreX, float startY);

    std::vector<Line> mLines;
    std::vector<String> mNames;
};
