// Every picture the game reads: its name as the loading code spells it, how it is loaded, its frame
// size and count, and how it is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen
{

enum class Kind
{
    Sprite,
    Strip,         // frames side by side
    StripVertical, // frames stacked
    Image,
    OnDemandSprite,
    OnDemandStrip,
    Screen // loaded by a screen or a piece itself
};

enum class Format
{
    Png,
    Jpeg, // with an "_alpha" companion unless opaque
    Gif
};

enum class Art
{
    Body,
    BodyHilite,
    RainbowBody,
    HugeBody,
    HugeHilite,
    Splode,
    Naked,
    Glimmer,
    Eyes,
    Pupils,
    AngryEyes,
    SleepyEyes,
    SleepyZ,
    Wince,
    Cheeks,
    RosyCheeks,
    Beauty,
    ColorblindSymbols,
    MiniMopplets,
    MiniEyes,
    Lock,
    Glint,
    Star,
    TransitionStar,
    Sparkle,
    Ring,
    Glow,
    Burst,
    Spiral,
    Rainbow,
    Fuzz,
    Dot,
    Button,
    ArrowButton,
    Checkbox,
    Panel,
    DialogBox,
    ListBox,
    Title,
    Bottle,
    BottleFill,
    Cork,
    SpeedBar,
    SpeedBarOverlay,
    Marquee,
    Border,
    Digits,
    DigitsOutline,
    ScoreUp,
    Backdrop,
    MenuBackground,
    Doors,
    Charm,
    SliderBar,
    SliderThumb,
    Trophy,
    Glasses,
    Candy,
    ModeCard,
    Arrow,
    Check,
    StarButton,
    ModeTitles,
    Squeezer,
    ZenPop,
    ZenBody,
    Cursor,
    SadCreature,
    Logo,
    LoadBar,
    HowToPlay,
    Room,
    RaruduGadget,
    NoMovesSign,
    HallBack,
    HallFront,
    MatchThis,
    Icon
};

struct Asset
{
    std::string mName;
    Kind mKind = Kind::Sprite;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    int mFrames = 1;
    Art mArt = Art::Dot;
    std::string mLabel;         // words baked in, or a variant key
    uint32_t mColor = 0xFFFFFF; // 0xRRGGBB main colour of untinted art
    Format mFormat = Format::Png;
    std::string mAlphaName; // shared "_alpha" companion written with this picture
    int mVariant = 0;

    int Width() const { return mKind == Kind::StripVertical ? mFrameWidth : mFrameWidth * mFrames; }
    int Height() const { return mKind == Kind::StripVertical ? mFrameHeight * mFrames : mFrameHeight; }
};

class Manifest
{
public:
    static const std::vector<Asset>& Pictures();
    static const char* KindName(Kind kind);
};

} // namespace assetgen
