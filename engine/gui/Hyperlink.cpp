/*
 * Turns text, font and anchor into a clickable label, all three stored by Setup before measuring
 * because the rectangle is derived from them and Draw does not recompute it.
 */
#include "engine/gui/Hyperlink.h"

#include "engine/App.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

Hyperlink::Hyperlink()
{
    mTypeName = "hyperlink";
    mClip = false;
    UseHandCursor();
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::Setup(const String& text, Gadget* owner, Font* font, Point anchor, bool centred)
{
    SetText(text);
    mOwner = owner;
    mFont = font;
    mAnchor = anchor;
    UpdateRect(centred);
}

void Hyperlink::SetText(const String& text)
{
    mText = text;
}

void Hyperlink::SetColors(const Color& normal, const Color& hover)
{
    mNormalColor = normal;
    mHoverColor = hover;
}

void Hyperlink::UpdateRect(bool centred)
{
    Point size;
    if (mFont != nullptr)
        size = mFont->GetTextSize(mText);
    mRect = Rect(mAnchor.x, mAnchor.y, size.x, size.y);
    // An anchor x of 200 with text 80 wide puts the left edge at 160.
    if (centred)
        mRect.x = mAnchor.x - size.x * 0.5f;
}

void Hyperlink::ButtonDown(int, int, int button)
{
    if (button != kButtonLeft)
        return;
    // An owner takes precedence, so mURL is not opened here even when set.
    if (mOwner != nullptr)
        mOwner->SendNotify(this);
    else if (gApp != nullptr)
        gApp->OpenURL(mURL);
}

void Hyperlink::Draw()
{
    const Color& color = mMouseOver ? mHoverColor : mNormalColor;
    gGraphics.SetColor(color);
    if (mFont != nullptr)
        mFont->Draw(mText, 0.0f, 0.0f);
    if (mMouseOver)
    {
        // With height 20, thickness 3 and offset 0 the bar covers y 17 to 20; a positive offset
        // lowers it.
        const float thickness = static_cast<float>(mUnderlineThickness);
        gGraphics.FillRect(0.0f, mRect.h - thickness + static_cast<float>(mUnderlineOffset), mRect.w,
                           thickness);
    }
}
