/*
 * Shows a modal credits screen whose text scrolls upwards in an endless loop inside a clipped
 * window. The constructor turns the marked-up line table and the name table into lists and
 * measures the height of one pass. Update lowers the scroll position and wraps it by that height,
 * while Draw places the text from it, with copies one pass away to hide the seam. Measuring and
 * drawing both take their fonts from FontFor, so a change to line heights must reach both. The
 * done button ends the modal loop, after which the screen kills itself.
 */
#include "game/dialogs/CreditsScreen.h"

#include "engine/App.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteStrip.h"
#include "engine/gui/GadgetManager.h"
#include "game/GameApp.h"
#include "game/dialogs/DialogLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// The 46th entry reserves the block; the 28 blank lines after it leave room for its 27 rows and the six
// empty headings close the pass, so the block of the next pass stays below the window until the wrap.
const char* const CreditsScreen::kLines[] = {
    ".Mopplet Prime",
    " ",
    ".Game Design",
    " Wren Halloway",
    " Tamsin Oakridge",
    " ",
    ".Programming",
    " Desmond Quill",
    " Ilse Brannock",
    " Corwin Fairweather",
    " ",
    ".Engine and Tools",
    " Osric Penhallow",
    " Ilse Brannock",
    " ",
    ".Art",
    " Marigold Featherstone",
    " Juniper Ashgrove",
    " ",
    ".Creature Animation",
    " Felix Tumbledown",
    " Juniper Ashgrove",
    " ",
    ".Sound and Music",
    " Rosalind Harrowgate",
    " Barnaby Lightfoot",
    " ",
    ".Puzzles and Levels",
    " Tamsin Oakridge",
    " Hollis Verrin",
    " ",
    ".Production",
    " Agatha Pembrook",
    " ",
    ".Testing",
    " Percival Stroud",
    " Nell Whitcombe",
    " Ambrose Kettering",
    " ",
    ".Special Thanks",
    " Our families, for their patience,",
    " and the bakery on the corner",
    " ",
    ".Our Play Testers",
    " ",
    "{CHECK}",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    ".",
    ".",
    ".",
    ".",
    ".",
    ".",
    "{END}",
};

// The 80 names fill 26 rows of three and a last row of two. More than 81 would need a 28th row,
// for which the blank lines in kLines must leave room.
const char* const CreditsScreen::kNames[] = {
    "Ada Finch",   "Bram Oakes",  "Cleo Marsh",  "Dov Pell",    "Edie Thorn",  "Finn Carrow", "Gus Tamber",
    "Hana Lusk",   "Ivo Brisk",   "Jude Wren",   "Kit Mallow",  "Lena Rook",   "Milo Pratt",  "Nora Quist",
    "Otto Vane",   "Pia Holm",    "Quin Dale",   "Rhea Stack",  "Sol Mercer",  "Tess Arden",  "Uma Fenwick",
    "Vic Lorne",   "Wyn Calder",  "Xavi Moss",   "Yara Bell",   "Zed Hollis",  "Abe Linden",  "Bea Corran",
    "Cal Ember",   "Dina Frost",  "Eli Strand",  "Faye Tolley", "Gil Hartley", "Hugo Brann",  "Iris Kemble",
    "Jon Ashby",   "Kara Venn",   "Lou Garrick", "Mae Dorsey",  "Ned Pike",    "Opal Rudd",   "Pip Sorrel",
    "Ray Kestrel", "Sage Morrow", "Tom Fairley", "Una Brook",   "Val Ransom",  "Wes Tully",   "Yves Dorran",
    "Zia Penn",    "Ari Coble",   "Bo Wicket",   "Cora Lund",   "Dex Harrow",  "Elsa Tarn",   "Fern Addle",
    "Gwen Sallow", "Hal Brisby",  "Ines Corda",  "Jem Fallow",  "Kai Merrin",  "Lux Penrose", "Moe Larkin",
    "Nia Sable",   "Oz Winter",   "Peg Hollow",  "Rex Dunmore", "Sid Aspen",   "Tali Graves", "Ulf Harker",
    "Vera Nettle", "Will Brae",   "Xan Moor",    "Yuri Stane",  "Zoe Marlow",  "Ansel Crane", "Bryn Tallis",
    "Cass Ivory",  "Drew Halden", "Ema Rowan",   "{END}",
};

namespace
{

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameWord(const char* text, const char* word)
{
    for (; *text != 0 && *word != 0; ++text, ++word)
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*word)))
            return false;
    // Both strings must end together, so a mere prefix such as "{EN" does not count as "{END}".
    return *text == 0 && *word == 0;
}

bool IsEnd(const char* entry)
{
    // A null entry ends a table as well, so the marker is not the only way to stop the loops.
    return entry == nullptr || SameWord(entry, "{END}");
}

int LineHeight(const Font& font)
{
    // The fraction is dropped for each line, not for the sum, so that outside safe mode measuring
    // and drawing add up the same whole steps.
    return static_cast<int>(font.mLineHeight);
}

// The scrolling window and the text's start, in 800 x 600 units.
constexpr float kClipX = 228.0f;
constexpr float kClipY = 213.0f;
constexpr float kClipW = 346.0f;
constexpr float kClipH = 226.0f;
constexpr float kCentreX = 401.0f;
// Half way down the window, 213 + 226 / 2, just as 401 is its middle across, 228 + 346 / 2.
constexpr float kStartY = 326.0f;
// Kept unscaled in safe mode too.
constexpr float kColumnOffset = 58.0f;
// Four updates move the text by one unit.
constexpr float kScrollStep = 0.25f;
constexpr float kFadeStep = 0.01f;

} // namespace

CreditsScreen::CreditsScreen(GameApp* app, const char* const* lines, const char* const* names) : mApp(app)
{
    SetFullScreen();
    mDoneButton.SetRect(294, 445, 213, 41);
    mDoneButton.SetClickSound(&mApp->mSoundGameSelect);
    mDoneButton.SetOwner(this, true);

    for (const char* const* p = lines; p != nullptr && !IsEnd(*p); ++p)
    {
        const char* entry = *p;
        Line line;
        if (SameWord(entry, "{CHECK}"))
            line.mKind = Kind::Check;
        else
        {
            // The first character only selects the style and is then dropped: ".Art" becomes the
            // heading "Art", while " " becomes an empty plain line that just takes up height.
            line.mKind = entry[0] == '.' ? Kind::Heading : Kind::Plain;
            // An empty entry has no marker to drop.
            line.mText = entry[0] != 0 ? entry + 1 : entry;
        }
        mLines.push_back(line);
    }
    for (const char* const* p = names; p != nullptr && !IsEnd(*p); ++p)
        mNames.push_back(String(*p));

    // The block's mark counts as a plain line here, though drawing moves on by a heading's height: the
    // difference falls among the empty lines that close the pass.
    int height = 10;
    for (const Line& line : mLines)
        height += LineHeight(FontFor(line.mKind));
    // In safe mode the text is drawn in display pixels, so the wrap distance has to be in display
    // pixels too.
    if (gGraphics.mSafeMode)
        height = static_cast<int>(static_cast<float>(height) * gGraphics.mSafeScaleHeight);
    mCycleHeight = height;
}

// The button is a member and goes with the screen.
CreditsScreen::~CreditsScreen() = default;

int CreditsScreen::RunModal()
{
    gApp->mGadgets.Add(this);
    const int result = DoModal();
    Kill();
    return result;
}

const Font& CreditsScreen::FontFor(Kind kind) const
{
    // The block's mark falls to the smaller font here, which is the height the constructor counts
    // for it.
    return kind == Kind::Heading ? mApp->mBauhaus9316 : mApp->mBauhaus9312;
}

void CreditsScreen::Update()
{
    mFade = std::min(mFade + kFadeStep, 1.0f);
    mScroll -= kScrollStep;
    if (mScroll < -static_cast<float>(mCycleHeight))
    {
        // Adding the height instead of setting 0 keeps the remainder: with a height of 1000,
        // -1000.25 becomes -0.25 and the motion stays even.
        mScroll += static_cast<float>(mCycleHeight);
        // From now on a finished pass exists above the current one, and its tail must still be
        // drawn while it leaves the window.
        mWrapped = true;
    }
}

void CreditsScreen::Notify(Object* sender)
{
    if (sender == &mDoneButton)
        EndModal(1);
}

void CreditsScreen::DrawText(const Font& font, const String& text, float x, float y, Align align)
{
    switch (align)
    {
    // Depending on the alignment, x is the right edge, the middle or the left edge of the text.
    case Align::Right:
        font.DrawRightAligned(text, x, y);
        break;
    case Align::Centre:
        font.DrawCentered(text, x, y);
        break;
    case Align::Left:
        font.Draw(text, x, y);
        break;
    }
}

void CreditsScreen::DrawScrollingText(float centreX, float startY)
{
    const Color headingColour(1.0f, 1.0f, 1.0f, mFade);
    const Color plainColour(0.75f, 0.75f, 1.0f, mFade);
    const float cycle = static_cast<float>(mCycleHeight);
    const Font& large = FontFor(Kind::Heading);
    const Font& small = FontFor(Kind::Plain);

    gGraphics.SetColor(headingColour);
    float y = startY;
    float blockTop = 0.0f;
    for (const Line& line : mLines)
    {
        if (line.mKind == Kind::Check)
        {
            // The names are drawn after the loop, once the lines are done, so only their top is
            // remembered here.
            blockTop = y;
            y += static_cast<float>(LineHeight(large));
            continue;
        }
        const Font& font = FontFor(line.mKind);
        gGraphics.SetColor(line.mKind == Kind::Heading ? headingColour : plainColour);
        // Empty lines are not drawn but still move y on below.
        if (line.mText.Length() > 0)
        {
            DrawText(font, line.mText, centreX, y, Align::Centre);
            // This copy of the next pass comes up from below before the wrap. When the wrap shifts
            // everything down by one cycle, the main text lands where the copy was, so no jump
            // shows.
            DrawText(font, line.mText, centreX, y + cycle, Align::Centre);
            if (mWrapped)
                DrawText(font, line.mText, centreX, y - cycle, Align::Centre);
        }
        y += static_cast<float>(LineHeight(font));
    }

    // In the colour of the last line, and with this pass only: the next pass's block is still below the
    // window when the wrap comes.
    static const Align kColumns[3] = {Align::Right, Align::Centre, Align::Left};
    // The outer columns grow away from the middle one: around 401, the left names end at 343 and
    // the right names begin at 459.
    const float columnX[3] = {centreX - kColumnOffset, centreX, centreX + kColumnOffset};
    float rowY = blockTop;
    int column = 0;
    for (const String& name : mNames)
    {
        DrawText(small, name, columnX[column], rowY, kColumns[column]);
        if (++column == 3)
        {
            column = 0;
            rowY += static_cast<float>(LineHeight(small));
        }
    }
}

void CreditsScreen::Draw()
{
    const bool safe = gGraphics.mSafeMode;
    DialogLook::DrawLargeBox(mApp);
    mApp->mGameCredits.DrawCentered(400.0f, 170.0f);

    if (!safe)
    {
        gGraphics.PushClipRect();
        gGraphics.SetClipRect(kClipX, kClipY, kClipW, kClipH);
        // Truncating keeps the text on whole units, so it moves one unit at a time instead of
        // landing between pixels.
        DrawScrollingText(kCentreX, std::trunc(mScroll) + kStartY);
        gGraphics.PopClipRect();
    }
    else
    {
        // Straight in display pixels: the text is laid out with the fonts scaled to the device instead
        // of being shrunk glyph by glyph.
        const float scaleX = gGraphics.mSafeScaleWidth;
        const float scaleY = gGraphics.mSafeScaleHeight;
        const int logicalWidth = gGraphics.mLogicalWidth;
        const int logicalHeight = gGraphics.mLogicalHeight;
        Font& large = mApp->mBauhaus9316;
        Font& small = mApp->mBauhaus9312;
        // The fonts belong to the application and are used by other screens, so their scale must
        // be restored before this branch ends.
        large.PushState();
        small.PushState();
        large.Scale(scaleX);
        small.Scale(scaleX);
        gGraphics.SetLogicalSize(640, 480);
        gGraphics.Leave2D();

        gGraphics.PushClipRect();
        gGraphics.SetClipRect(kClipX * scaleX, kClipY * scaleX, kClipW * scaleX, kClipH * scaleX);
        // Only the start is scaled. mScroll already runs in display pixels here, because it wraps
        // at the scaled cycle height.
        DrawScrollingText(kCentreX * scaleX, kStartY * scaleY + mScroll);
        gGraphics.PopClipRect();

        large.PopState();
        small.PopState();
        gGraphics.SetLogicalSize(logicalWidth, logicalHeight);
        gGraphics.Leave2D();
    }
    // The text leaves its own colour and fade behind; without the reset the button picture would
    // be tinted by them.
    gGraphics.ResetColor();

    // Pressed wins over hovered, since the mouse is usually over a button that is held down.
    const int frame = mDoneButton.mDown        ? Button::kFrameDown
                      : mDoneButton.mMouseOver ? Button::kFrameHover
                                               : Button::kFrameNormal;
    Sprite* picture = mApp->mOptionsDone.GetFrame(frame);
    // The picture is centred on the button's rectangle, at 294 + 106.5 = 400.5 and 445 + 20.5 =
    // 465.5, so its own size need not match.
    if (picture != nullptr)
        picture->DrawCentered(mDoneButton.mRect.x + mDoneButton.mRect.w * 0.5f,
                              mDoneButton.mRect.y + mDoneButton.mRect.h * 0.5f);
}
