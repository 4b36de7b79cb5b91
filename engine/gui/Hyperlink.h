// A line of text that underlines itself under the mouse; a left press tells its owner, or, without one,
// opens its web address.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Point.h"
#include "engine/base/String.h"
#include "engine/gui/Gadget.h"

#include <cstdint>

class Font;

class Hyperlink : public Gadget
{
public:
    Hyperlink();
    ~Hyperlink() override;

    void Setup(const String& text, Gadget* owner, Font* font, Point anchor, bool centred);
    // The rectangle stays as it was until UpdateRect.
    void SetText(const String& text);
    void SetColors(const Color& normal, const Color& hover);
    // Sizes the gadget to the label at the anchor (its top centre when centred).
    void UpdateRect(bool centred);

    void ButtonDown(int x, int y, int button) override;
    void Draw() override;

    String mText;
    // Opened on a click when there is no owner; the owner fills it in.
    String mURL;
    Point mAnchor;
    Font* mFont = nullptr;
    Color mNormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mHoverColor{1.0f, 1.0f, 0.0f, 1.0f};
    Gadget* mOwner = nullptr;
    int32_t mUnderlineThickness = 3;
    int32_t mUnderlineOffset = 0;
};
