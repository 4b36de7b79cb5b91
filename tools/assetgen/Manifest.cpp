/*
 * Holds the fixed table of pictures to be made: for each its name, kind, frame count, frame size,
 * drawing, label and colour. Short helpers each fix a kind and pass the rest to one common maker,
 * and two wrappers then change the format, alpha name or variant of the finished entry. The whole
 * list is built in order on the first request and kept, so later requests get the same one. A
 * separate lookup turns a kind into a short word for printing.
 */
#include "tools/assetgen/Manifest.h"

#include <cstdio>

namespace assetgen
{

namespace
{
// The common maker behind the helpers below. fw and fh are the size of one frame, not of the whole
// strip. Format, alpha name and variant are not set here and keep Asset's own defaults until With
// or Var changes them. The label does double duty: for some drawings it is the wording, for others
// a key such as "display" or "menucontext" that picks a different picture.
Asset Make(Kind kind, const std::string& name, int frames, int fw, int fh, Art art,
           const std::string& label = "", uint32_t color = 0xFFFFFF)
{
    Asset a;
    a.mName = name;
    a.mKind = kind;
    a.mFrames = frames;
    a.mFrameWidth = fw;
    a.mFrameHeight = fh;
    a.mArt = art;
    a.mLabel = label;
    a.mColor = color;
    return a;
}
// Fixes the frame count at one, so w and h are the size of the whole picture. Colour is the last
// parameter here and in the helpers below, so an entry that wants a colour but no label still has
// to pass an empty label before it.
Asset S(const std::string& name, int w, int h, Art art, const std::string& label = "",
        uint32_t color = 0xFFFFFF)
{
    return Make(Kind::Sprite, name, 1, w, h, art, label, color);
}
// The many-framed partner of S: the caller gives the frame count, and the size that follows is
// that of a single frame.
Asset St(const std::string& name, int frames, int fw, int fh, Art art, const std::string& label = "",
         uint32_t color = 0xFFFFFF)
{
    return Make(Kind::Strip, name, frames, fw, fh, art, label, color);
}
// Differs from S only in the kind it records, so moving an entry between the two changes nothing
// about how the picture is described.
Asset Od(const std::string& name, int w, int h, Art art, const std::string& label = "",
         uint32_t color = 0xFFFFFF)
{
    return Make(Kind::OnDemandSprite, name, 1, w, h, art, label, color);
}
// Differs from St only in its kind; the frame count and frame size mean the same.
Asset OdSt(const std::string& name, int frames, int fw, int fh, Art art, const std::string& label = "",
           uint32_t color = 0xFFFFFF)
{
    return Make(Kind::OnDemandStrip, name, frames, fw, fh, art, label, color);
}
// Fixes one frame, so an Image with several frames, such as the eyes and pupils, has to call Make
// directly.
Asset Img(const std::string& name, int w, int h, Art art, const std::string& label = "",
          uint32_t color = 0xFFFFFF)
{
    return Make(Kind::Image, name, 1, w, h, art, label, color);
}
// Takes a frame count even for single pictures, which pass 1. Kind::Screen therefore does not tell
// a strip from a single picture; only mFrames does.
Asset Scr(const std::string& name, int frames, int fw, int fh, Art art, const std::string& label = "",
          uint32_t color = 0xFFFFFF)
{
    return Make(Kind::Screen, name, frames, fw, fh, art, label, color);
}
// Works on its own copy and returns it, so calls can be nested around a helper, as in
// Var(With(OdSt(...), ...), 0). Both fields are written on each call: leaving out alpha replaces
// an earlier alpha name with the default, so format and alpha name belong in the same call.
Asset With(Asset a, Format f, const std::string& alpha = "")
{
    a.mFormat = f;
    a.mAlphaName = alpha;
    return a;
}
// The variant is a bare number that tells apart entries sharing one Art value. It has no meaning
// across drawings: 1 on an arrow button and 1 on a charm are unrelated.
Asset Var(Asset a, int v)
{
    a.mVariant = v;
    return a;
}

// Colours are 0xRRGGBB without alpha. They are shared by buttons, titles and other pieces, so
// changing one recolours each entry that names it: kRed, for instance, is used by the No, Delete
// and Quit buttons as well as by the "Hurry!" and "Game Over" titles.
constexpr uint32_t kBlue = 0x3C8CE8, kGreen = 0x4CC26A, kRed = 0xE8504A, kOrange = 0xF5A03C,
                   kPurple = 0x9A5CE0, kPink = 0xF06CB4, kTeal = 0x2EC4C0, kGold = 0xF2C230;

// The order of the push_back calls is the order of the finished list. Names are stored just as
// written: nothing here evens out "Textures" and "textures" or turns the backslashes, and nothing
// looks for a name entered twice, so a new entry needs its exact spelling and a check by hand that
// the name is free.
std::vector<Asset> Build()
{
    std::vector<Asset> v;
    // The loader's list, in its order.
    v.push_back(S("Textures\\border", 532, 522, Art::Border, "board"));
    // One Art value can serve several entries. Art::Rainbow is used here, for Rainbow, for
    // ReleaseRainbow and for rainbowchaser, which differ in size and label, so a change to that
    // drawing has to be checked against all four.
    v.push_back(S("Textures\\DragRainbow", 96, 24, Art::Rainbow, "drag"));
    v.push_back(S("Textures\\bottle", 220, 240, Art::Bottle));
    v.push_back(S("Textures\\Marquee", 240, 600, Art::Marquee));
    v.push_back(S("Textures\\BottleFill", 160, 200, Art::BottleFill));
    v.push_back(S("Textures\\RainbowSplode", 160, 160, Art::Burst, "rainbow"));
    v.push_back(St("Textures\\ScoreUp", 10, 32, 40, Art::ScoreUp));
    // The base strip and the highlight strip after it have the same 30 frames of 160 by 160. The
    // smaller pair, Mopplet-Base and Mopplet-Hilite, likewise shares 60 frames of 80 by 80. Change
    // the count or size of a pair together.
    v.push_back(St("Textures\\MoppletHuge-Base", 30, 160, 160, Art::HugeBody));
    v.push_back(St("Textures\\MoppletHuge-Hilite", 30, 160, 160, Art::HugeHilite));
    v.push_back(St("Textures\\Mopplet-Splode", 17, 96, 96, Art::Splode));
    // Button frames run normal, hover, pressed, disabled. The button strips in this list have
    // three frames, so they stop at pressed and contain no disabled picture.
    v.push_back(St("Textures\\MainMenuButton", 3, 114, 50, Art::Button, "Menu", kPurple));
    v.push_back(S("Textures\\SpeedBarOverlay", 356, 32, Art::SpeedBarOverlay));
    v.push_back(S("Textures\\LevelStar", 48, 48, Art::Star, "", kGold));
    v.push_back(S("Textures\\SpeedBar", 380, 44, Art::SpeedBar));
    v.push_back(With(S("Textures\\Lock", 56, 64, Art::Lock), Format::Png));
    v.push_back(S("Textures\\Shockwave", 128, 128, Art::Ring));
    v.push_back(St("Textures\\Mopplet-Base", 60, 80, 80, Art::Body));
    v.push_back(St("Textures\\Mopplet-Hilite", 60, 80, 80, Art::BodyHilite));
    v.push_back(S("Textures\\Scrambles", 140, 44, Art::Title, "Scrambles", kTeal));
    v.push_back(S("Textures\\fizzystar", 32, 32, Art::Sparkle));
    v.push_back(S("Textures\\fuzz", 16, 16, Art::Fuzz));
    // Calls Make because Img allows only one frame; this Image has four of 80 by 80.
    v.push_back(Make(Kind::Image, "Textures\\eyes", 4, 80, 80, Art::Eyes));
    v.push_back(Od("Textures\\angryeyes", 56, 32, Art::AngryEyes));
    v.push_back(Od("Textures\\sleepyeyes", 56, 20, Art::SleepyEyes));
    v.push_back(Od("Textures\\sleepyz", 24, 24, Art::SleepyZ));
    // Another Image with several frames, six of 12 by 12, so it too bypasses Img.
    v.push_back(Make(Kind::Image, "Textures\\pupils", 6, 12, 12, Art::Pupils));
    v.push_back(S("Textures\\SpeedWarning", 300, 60, Art::Title, "Hurry!", kRed));
    v.push_back(S("Textures\\ScrambleStar", 48, 48, Art::Star, "", kTeal));
    v.push_back(S("Textures\\star", 32, 32, Art::Star));
    // The ten digits stand side by side within a single frame, so each gets 200 / 10 = 20 pixels.
    // The outlined version on the next line has the same size, which keeps its digits at the same
    // places; a new width should still divide by ten.
    v.push_back(Img("Textures\\levelfont_color", 200, 45, Art::Digits, "", kGold));
    v.push_back(Img("Textures\\levelfont_outline", 200, 45, Art::DigitsOutline));
    v.push_back(St("Textures\\HintButton", 3, 84, 84, Art::Button, "Hint", kOrange));
    v.push_back(S("Textures\\LockGlint", 16, 16, Art::Glint));
    // Each frame is one symbol, so this strip and the small one after it both need seven frames.
    // They share a drawing that is given the frame size, 24 here and 14 there.
    v.push_back(OdSt("Textures\\ColorblindSymbols", 7, 24, 24, Art::ColorblindSymbols));
    v.push_back(OdSt("Textures\\ColorblindSymbolsSmall", 7, 14, 14, Art::ColorblindSymbols));
    v.push_back(S("Textures\\burst", 128, 128, Art::Burst));
    v.push_back(S("Textures\\rarudumarquee", 240, 600, Art::Marquee, "rarudu"));
    v.push_back(S("Textures\\rarudugadget", 240, 230, Art::RaruduGadget, "", kTeal));
    // JPEG has no alpha channel, so an entry whose edges must be see-through names a second
    // picture to carry the alpha. Without that name the box would have only its colours.
    v.push_back(With(Img("Textures\\DialogBox", 480, 440, Art::DialogBox, "", kBlue), Format::Jpeg,
                     "Textures\\DialogBox_alpha"));
    v.push_back(Img("Textures\\LevelupDoors", 493, 496, Art::Doors));
    v.push_back(S("Textures\\LevelupBonus", 300, 60, Art::Title, "Level Bonus!", kGold));
    v.push_back(S("Textures\\Rainbow", 256, 128, Art::Rainbow));
    // As a GIF this picture keeps only colours from a six-level cube and alpha that is on or off.
    // A pixel of kGold, 242, 194, 48, is stored as 255, 204, 51, and alpha below 128 becomes fully
    // clear.
    v.push_back(With(S("Textures\\MessageDot", 16, 16, Art::Dot, "", kGold), Format::Gif));
    v.push_back(S("Textures\\RetroCircle", 320, 320, Art::Ring, "retro"));
    v.push_back(Od("Textures\\nakedmopplet", 72, 72, Art::Naked));
    v.push_back(S("Textures\\Go", 200, 100, Art::Title, "Go!", kGreen));
    v.push_back(S("Textures\\zaruzadadozedot", 340, 210, Art::NoMovesSign, "No More Moves!", kTeal));
    v.push_back(S("Textures\\zaruzadadozebuttonbg", 320, 110, Art::Panel, "", kTeal));
    v.push_back(OdSt("Textures\\zaruzadadoze_button", 3, 200, 180, Art::Button, "Scramble", kGreen));
    v.push_back(St("Textures\\zaruzadadoze_arrow", 5, 40, 40, Art::Arrow, "zaru"));
    v.push_back(S("Textures\\matched", 220, 60, Art::Title, "Matched!", kGreen));
    v.push_back(S("Textures\\Combo", 200, 60, Art::Title, "Combo!", kOrange));
    v.push_back(S("Textures\\Chaboom", 240, 80, Art::Title, "Chaboom!", kRed));
    // No helper makes a StripVertical, so the kind is given to Make by hand, with five frames of
    // 200 by 40.
    v.push_back(Make(Kind::StripVertical, "Textures\\gamemodetitle", 5, 200, 40, Art::ModeTitles));
    v.push_back(S("Textures\\hintbutton_halo", 112, 112, Art::Glow, "", kOrange));
    v.push_back(S("Textures\\HintCircle", 96, 96, Art::Ring, "hint"));
    v.push_back(S("Textures\\HintCircleBig", 176, 176, Art::Ring, "hint"));
    v.push_back(St("Textures\\HintArrow", 4, 48, 48, Art::Arrow, "hint"));
    v.push_back(S("Textures\\GameOver", 400, 90, Art::Title, "Game Over", kRed));
    v.push_back(S("Textures\\GameOverCircle", 360, 360, Art::Glow, "disc", kPurple));
    // One of the five stars circling the game-over disc: 350 wide so it is centred over the disc, and
    // 64 high so it circles 200 out, clear of the disc and the banner.
    v.push_back(S("Textures\\HighScore", 350, 64, Art::Star, "ring", kGold));
    // A JPEG with no alpha name, so any transparency left in the drawing would be lost: the art
    // has to cover the full 800 by 600.
    v.push_back(With(Img("Textures\\MainMenuBackground", 800, 600, Art::MenuBackground), Format::Jpeg));
    v.push_back(S("Textures\\rarudusolvedsmall", 140, 40, Art::Title, "Solved!", kGreen));
    v.push_back(S("Textures\\HighScoreHeader", 400, 70, Art::Title, "High Scores", kGold));
    // Drawn at up to four and five times their size about the screen's centre: big enough to cover it.
    v.push_back(Var(S("Textures\\TransitionStar1", 512, 512, Art::TransitionStar), 0));
    // Same drawing and size as the first star; only the name and the variant, 1 instead of 0, set
    // it apart.
    v.push_back(Var(S("Textures\\TransitionStar2", 512, 512, Art::TransitionStar), 1));
    v.push_back(S("Textures\\LevelupLight", 256, 256, Art::Glow, "light", kGold));
    v.push_back(S("Textures\\LevelupDisplay", 320, 120, Art::Panel, "Level Up!", kGold));
    v.push_back(S("Textures\\Cork", 64, 44, Art::Cork));
    v.push_back(S("Textures\\ReleaseRainbow", 256, 128, Art::Rainbow, "release"));
    v.push_back(S("Textures\\Spiral", 256, 256, Art::Spiral));
    v.push_back(S("Textures\\Ready", 260, 90, Art::Title, "Ready?", kBlue));
    v.push_back(S("Textures\\ContinueDialog", 320, 60, Art::Title, "Continue?", kBlue));
    v.push_back(S("Textures\\GameSaved", 320, 60, Art::Title, "Game Saved", kGreen));
    v.push_back(St("Textures\\YesButton", 3, 72, 72, Art::Button, "Yes", kGreen));
    // The No and OK buttons name the same alpha picture, so one mask has to fit both. Their three
    // frames of 72 by 72 must stay equal, and a change to the outline of one affects the other.
    v.push_back(With(St("Textures\\NoButton", 3, 72, 72, Art::Button, "No", kRed), Format::Png,
                     "Textures\\OKButton_Alpha"));
    v.push_back(With(St("Textures\\OKButton", 3, 72, 72, Art::Button, "OK", kBlue), Format::Png,
                     "Textures\\OKButton_Alpha"));
    v.push_back(S("Textures\\SodaPop", 220, 110, Art::Title, "SodaPop", kPink));
    v.push_back(S("Textures\\ChangeProfile", 340, 56, Art::Title, "Change Profile", kBlue));
    v.push_back(S("Textures\\Profiles", 300, 56, Art::Title, "Profiles", kBlue));
    v.push_back(S("Textures\\ProfileBox", 320, 200, Art::ListBox, "", kTeal));
    v.push_back(St("Textures\\Profiles_Accept", 3, 108, 42, Art::Button, "Accept", kGreen));
    v.push_back(St("Textures\\Profiles_Delete", 3, 108, 42, Art::Button, "Delete", kRed));
    v.push_back(St("Textures\\Profiles_Cancel", 3, 108, 42, Art::Button, "Cancel", kOrange));
    v.push_back(St("Textures\\Profiles_New", 3, 108, 42, Art::Button, "New", kBlue));
    v.push_back(S("Textures\\NewProfile", 300, 56, Art::Title, "New Profile", kBlue));
    v.push_back(S("Textures\\AreYouSure", 320, 56, Art::Title, "Are you sure?", kOrange));
    v.push_back(S("Textures\\Oops", 200, 70, Art::Title, "Oops!", kRed));
    // Apart from the name, the variant 1 is all that separates this entry from ScrollUp, which
    // keeps the default.
    v.push_back(Var(St("Textures\\ScrollDown", 3, 40, 30, Art::ArrowButton, "", kTeal), 1));
    v.push_back(St("Textures\\ScrollUp", 3, 40, 30, Art::ArrowButton, "", kTeal));
    // Shares its alpha picture with continuegamebutton below, so those two must also keep the same
    // frame count, frame size and outline.
    v.push_back(With(St("Textures\\newgamebutton", 3, 84, 84, Art::Button, "New Game", kGreen), Format::Png,
                     "Textures\\newgamebutton_alpha"));
    v.push_back(With(St("Textures\\continuegamebutton", 3, 84, 84, Art::Button, "Continue", kBlue),
                     Format::Png, "Textures\\newgamebutton_alpha"));
    v.push_back(S("Textures\\GameOptions", 300, 56, Art::Title, "Options", kBlue));
    v.push_back(S("Textures\\GameCredits", 300, 56, Art::Title, "Credits", kPurple));
    v.push_back(S("Textures\\OptionSliderbar", 200, 16, Art::SliderBar));
    v.push_back(St("Textures\\OptionCheckbox", 2, 28, 28, Art::Checkbox));
    // "display" is a key here, not wording: it makes the panel drawing produce the list of
    // resolutions. Rewording it would bring back an ordinary panel.
    v.push_back(S("Textures\\OptionDisplayBox", 144, 106, Art::Panel, "display", kTeal));
    // Has the same 60 frames of 80 by 80 as Mopplet-Base and Mopplet-Hilite.
    v.push_back(St("textures\\rainbowmopplet", 60, 80, 80, Art::RainbowBody));
    v.push_back(St("Textures\\Options_Update", 3, 108, 42, Art::Button, "Update", kTeal));
    v.push_back(St("Textures\\Options_Help", 3, 108, 42, Art::Button, "Help", kOrange));
    v.push_back(St("Textures\\Options_Done", 3, 213, 42, Art::Button, "Done", kGreen));
    v.push_back(St("Textures\\Options_Credits", 3, 108, 42, Art::Button, "Credits", kPurple));
    v.push_back(S("Textures\\SliderThumb", 26, 22, Art::SliderThumb));
    v.push_back(S("Textures\\Update", 300, 56, Art::Title, "Update", kTeal));
    v.push_back(S("Textures\\UpdateArrow", 40, 40, Art::Arrow, "update"));
    v.push_back(S("Textures\\Menu", 300, 56, Art::Title, "Menu", kPurple));
    v.push_back(S("Textures\\raruduglint1", 32, 32, Art::Glint));
    v.push_back(S("Textures\\raruduglint2", 24, 24, Art::Sparkle));
    v.push_back(
        St("Textures\\clickheretoplayagain", 3, 363, 32, Art::Button, "Click here to play again", kGreen));
    v.push_back(St("Textures\\clickherenextpuzzle", 3, 363, 32, Art::Button, "Click here for the next puzzle",
                   kBlue));
    // Centred at (126, 454) between the level stars, below the puzzle buttons that end at y 399.
    v.push_back(S("Textures\\rarudubigstar", 116, 116, Art::Star, "", kGold));
    v.push_back(St("Textures\\GM_ReturnToGame", 3, 267, 60, Art::Button, "Return to Game", kGreen));
    v.push_back(St("Textures\\GM_Options", 3, 267, 60, Art::Button, "Options", kBlue));
    v.push_back(St("Textures\\GM_MainMenu", 3, 267, 60, Art::Button, "Main Menu", kPurple));
    v.push_back(St("Textures\\GM_PlayAgain", 3, 267, 60, Art::Button, "Play Again", kOrange));
    v.push_back(St("Textures\\MiniMopplets", 8, 24, 24, Art::MiniMopplets));
    v.push_back(St("Textures\\MiniEyes", 4, 16, 8, Art::MiniEyes));
    v.push_back(OdSt("Textures\\QuitButton", 3, 117, 52, Art::Button, "Quit", kRed));
    v.push_back(OdSt("Textures\\OptionsButton", 3, 117, 52, Art::Button, "Options", kBlue));
    v.push_back(OdSt("Textures\\TrophyRoomButton", 3, 180, 56, Art::Button, "Trophy Room", kGold));
    v.push_back(OdSt("Textures\\HighScoresButton", 3, 180, 56, Art::Button, "High Scores", kPurple));
    v.push_back(OdSt("Textures\\GameButton", 3, 204, 150, Art::Button, "", kTeal));
    v.push_back(OdSt("Textures\\bonus\\secretbutton", 3, 62, 62, Art::Button, "?", kPink));
    v.push_back(St("Textures\\CasualButton", 3, 108, 108, Art::Button, "Casual", kGreen));
    v.push_back(St("Textures\\ExpertButton", 3, 108, 108, Art::Button, "Expert", kRed));
    v.push_back(St("Textures\\zaruzadadoze_font", 5, 32, 40, Art::ScoreUp, "zaru"));
    // Uses a pale yellow of its own instead of a shared colour, so edits to the palette above
    // leave it alone.
    v.push_back(S("textures\\wonderglare", 128, 128, Art::Glow, "", 0xFFF4C0));
    v.push_back(S("textures\\dragfrom", 150, 48, Art::Title, "Drag me!", kOrange));
    v.push_back(S("textures\\dragto", 150, 48, Art::Title, "To here!", kGreen));
    v.push_back(S("textures\\wince", 56, 32, Art::Wince));
    v.push_back(S("Textures\\rainbowchaser", 64, 64, Art::Rainbow, "chaser"));
    v.push_back(S("Textures\\rainbowbonus", 320, 60, Art::Title, "Rainbow Bonus!", kPink));
    v.push_back(S("Textures\\Difficulty", 300, 56, Art::Title, "Difficulty", kBlue));
    // Centred at (129, 166): between the mode label's plate, which ends at y 142, and the preview's window
    // from y 193, pointing down at the preview.
    v.push_back(St("Textures\\matchthis", 5, 190, 48, Art::MatchThis, "", kTeal));
    v.push_back(St("Textures\\rarudumini", 3, 36, 36, Art::Button, "", kTeal));
    v.push_back(S("Textures\\rarudumini_select", 44, 44, Art::Ring, "select"));
    // The second GIF in the list, with the same limits: a pixel of kGreen, 76, 194, 106, is stored
    // as 51, 204, 102.
    v.push_back(With(S("Textures\\rarudumini_check", 24, 24, Art::Check, "", kGreen), Format::Gif));
    v.push_back(St("Textures\\rarudusmallstarleft", 3, 72, 72, Art::StarButton));
    v.push_back(St("Textures\\rarudusmallstarright", 3, 72, 72, Art::StarButton));
    v.push_back(S("Textures\\rarudulevelup", 300, 70, Art::Title, "Level Up!", kGold));
    v.push_back(Od("Textures\\MoppletCheeks", 64, 20, Art::Cheeks));
    v.push_back(Od("Textures\\RosyCheeks", 64, 20, Art::RosyCheeks));
    v.push_back(Od("Textures\\Beauty", 64, 84, Art::Beauty));
    v.push_back(Od("textures\\candy", 220, 220, Art::Candy));
    // "menucontext" makes the title drawing pick its wording by frame number, so the four frames
    // are four different lines. Adding a line means raising the count here and extending the
    // drawing as well.
    v.push_back(OdSt("textures\\mainmenucontext", 4, 320, 48, Art::Title, "menucontext", kBlue));
    // The four mode cards share a size and a drawing and are numbered 0 to 3 by variant. Label,
    // colour and variant belong together, so move all three when reordering cards.
    v.push_back(Var(Od("Textures\\classicmopplet_menu", 190, 140, Art::ModeCard, "Classic", kBlue), 0));
    v.push_back(Var(Od("Textures\\speedmopplet_menu", 190, 140, Art::ModeCard, "Speed", kRed), 1));
    v.push_back(Var(Od("Textures\\zenmopplet_menu", 190, 140, Art::ModeCard, "Zen", kGreen), 2));
    v.push_back(Var(Od("Textures\\rarudu_menu", 190, 140, Art::ModeCard, "Vaze Rarudu", kPurple), 3));
    v.push_back(Od("Textures\\bonus\\secretswirl", 128, 128, Art::Spiral, "secret"));
    v.push_back(OdSt("Textures\\Bonus\\Glimmerbits", 8, 80, 80, Art::Glimmer));
    v.push_back(OdSt("textures\\zens\\pop-rainbow", 4, 112, 112, Art::ZenPop, "rainbow"));
    // The three charm sheets differ only in name and variant, 0 to 2, and all name one alpha
    // picture. Six frames of 48 by 48 therefore have to hold for all three, with the same
    // outlines.
    v.push_back(Var(With(OdSt("Textures\\zens\\charms", 6, 48, 48, Art::Charm), Format::Png,
                         "textures\\zens\\charms_alpha"),
                    0));
    v.push_back(Var(With(OdSt("Textures\\zens\\goldcharms", 6, 48, 48, Art::Charm), Format::Png,
                         "textures\\zens\\charms_alpha"),
                    1));
    v.push_back(Var(With(OdSt("Textures\\zens\\rainbowcharms", 6, 48, 48, Art::Charm), Format::Png,
                         "textures\\zens\\charms_alpha"),
                    2));

    // Pictures the screens and pieces load themselves.
    for (int i = 1; i <= 9; ++i)
        v.push_back(Var(With(Scr("Textures\\Backdrops\\bkg" + std::to_string(i), 1, 800, 600, Art::Backdrop),
                             Format::Jpeg),
                        i));
    // Makes t01 to t26, with the variant equal to the number in the name. The count matches the 26
    // frames of trophy-strip further down, so a new trophy means changing both.
    for (int i = 1; i <= 26; ++i)
    {
        char name[40];
        // "%.2d" pads to two digits, so 7 gives t07 and 26 gives t26. The longest name takes 21
        // characters and its terminator, well within the 40.
        std::snprintf(name, sizeof name, "textures\\trophies\\t%.2d", i);
        v.push_back(Var(Scr(name, 1, 96, 96, Art::Trophy), i));
    }
    // Unlike the trophies, these numbers are not padded: the names run from glasses1 to glasses12,
    // and the variant again follows the number.
    for (int i = 1; i <= 12; ++i)
        v.push_back(
            Var(Scr("textures\\bonus\\outfits\\glasses" + std::to_string(i), 1, 64, 32, Art::Glasses), i));
    // The same drawing as MainMenuBackground, set apart by the label "title".
    v.push_back(With(Scr("Textures\\Title", 1, 800, 600, Art::MenuBackground, "title"), Format::Jpeg));
    v.push_back(Scr("Textures\\Title_Mopplet", 1, 662, 240, Art::Logo));
    v.push_back(Scr("Textures\\TitleScreen_Loadbar2", 1, 498, 36, Art::LoadBar));
    v.push_back(Scr("Textures\\TitleScreen_Loading", 1, 260, 56, Art::Title, "Loading...", kTeal));
    v.push_back(Scr("Textures\\TitleScreen_Play", 1, 186, 96, Art::Title, "Play!", kGreen));
    v.push_back(Scr("Textures\\MoppOutline", 1, 160, 160, Art::Ring, "outline"));
    // Although its kind is Screen, this is a button strip of three frames, 213 by 42 each.
    v.push_back(Scr("textures\\clickheretoplay", 3, 213, 42, Art::Button, "Click here to play", kGreen));
    v.push_back(
        Scr("textures\\dontshowthisagain", 3, 213, 42, Art::Button, "Don't show this again", kOrange));
    v.push_back(Scr("Textures\\cursors", 2, 64, 64, Art::Cursor, "demo"));
    v.push_back(Scr("Textures\\customcursors", 5, 64, 64, Art::Cursor));
    v.push_back(With(Scr("Textures\\howtoplaybg", 1, 800, 600, Art::HowToPlay), Format::Jpeg));
    v.push_back(Scr("Textures\\demoborder", 1, 371, 371, Art::Border, "demo"));
    v.push_back(Scr("Textures\\HighScoreScreenTop", 1, 800, 600, Art::HallFront, "Hall of Fame", kPurple));
    v.push_back(Scr("Textures\\HighScoreScreenBottom", 1, 800, 600, Art::HallBack, "", kPurple));
    v.push_back(With(Scr("Textures\\TrophyRoomBG", 1, 800, 600, Art::Room), Format::Jpeg));
    v.push_back(Make(Kind::Screen, "textures\\trophies\\trophy-strip", 26, 96, 96, Art::Trophy));
    // back() is the strip pushed just above, so no other push may come between the two lines. The
    // kind ends up as StripVertical, and the Screen given to Make never reaches a reader of the
    // list.
    v.back().mKind = Kind::StripVertical;
    v.push_back(Scr("textures\\trophies\\newtrophy", 1, 420, 90, Art::Title, "New Trophy!", kGold));
    v.push_back(Scr("textures\\clicktocontinue", 1, 320, 44, Art::Title, "Click to continue", kBlue));
    v.push_back(Scr("textures\\mainmenuwelcome", 1, 360, 80, Art::Panel, "Welcome!", kTeal));
    v.push_back(Scr("textures\\mainmenuwelcomeback", 1, 360, 80, Art::Panel, "Welcome back!", kTeal));
    v.push_back(Scr("textures\\reallyquit", 1, 380, 80, Art::Title, "Really quit?", kRed));
    // Three pictures of different sizes share Art::SadCreature, and only the variant, 0, 1 or 2,
    // tells the drawing which one is wanted.
    v.push_back(Var(Scr("Textures\\sadsadmopplet", 1, 300, 420, Art::SadCreature), 0));
    v.push_back(Var(Scr("Textures\\sadsadtears", 1, 160, 90, Art::SadCreature), 1));
    v.push_back(Var(Scr("Textures\\sadsadblink", 1, 120, 50, Art::SadCreature), 2));
    v.push_back(Scr("Textures\\zenlight", 1, 160, 160, Art::Glow, "", 0xFFF8D0));
    // The program's icon "MAINICON", one picture a size, which the windows hand the desktop.
    for (int size : {16, 32, 48, 64})
        v.push_back(Scr("Icons\\MAINICON" + std::to_string(size), 1, size, size, Art::Icon));
    // The colour and highlight strips match pop-rainbow, entered earlier through OdSt, in having
    // four frames of 112 by 112; the label tells the three apart.
    v.push_back(Scr("textures\\zens\\pop-color", 4, 112, 112, Art::ZenPop));
    v.push_back(Scr("textures\\zens\\pop-hilite", 4, 112, 112, Art::ZenPop, "hilite"));
    // The three Squeezer strips keep the same 16 frames of 120 by 120 and differ by label, as do
    // the three zen pictures after them at 118 by 80.
    v.push_back(Scr("Textures\\zens\\Squeezer-Color", 16, 120, 120, Art::Squeezer));
    v.push_back(Scr("Textures\\zens\\Squeezer-Hilite", 16, 120, 120, Art::Squeezer, "hilite"));
    v.push_back(Scr("Textures\\zens\\Squeezer-Rainbow", 16, 120, 120, Art::Squeezer, "rainbow"));
    v.push_back(Scr("textures\\zens\\zen-color", 1, 118, 80, Art::ZenBody));
    v.push_back(Scr("textures\\zens\\zen-hilite", 1, 118, 80, Art::ZenBody, "hilite"));
    v.push_back(Scr("textures\\zens\\zen-rainbow", 1, 118, 80, Art::ZenBody, "rainbow"));
    return v;
}
} // namespace

// Builds the list on the first call only; a static local is set up once even if threads arrive
// together. The list is const and lives until the program ends, so callers may keep the reference
// or pointers to entries.
const std::vector<Asset>& Manifest::Pictures()
{
    static const std::vector<Asset> gAll = Build();
    return gAll;
}

// Returns string literals, so the caller has nothing to free. Leaving out a default case lets
// compilers warn when a new Kind has no word here.
const char* Manifest::KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::Sprite:
        return "sprite";
    case Kind::Strip:
        return "strip";
    case Kind::StripVertical:
        return "vstrip";
    case Kind::Image:
        return "image";
    case Kind::OnDemandSprite:
        return "odsprite";
    case Kind::OnDemandStrip:
        return "odstrip";
    case Kind::Screen:
        return "screen";
    }
    // Reached only by a value that matches none of the cases, so the result is never null and can
    // be printed as it is.
    return "?";
}

} // namespace assetgen
