// Text on a picture, plain or inside a speech or thought bubble, with an
// optional edge effect and an embossed look: BubbleTextParams holds what
// describes one text layer, CBubbleTextRenderer draws it at the box's size
// in colour or as a grey mask (white where the layer is) and keeps the last
// plain-text results, so that an unchanged text is not drawn again. The
// bubble tool of edit mode and the text panel use it. One renderer per
// thread; plain text renders under the picture factory's lock.
#pragma once

#include "Common/imaging/DIB.h"

#include <string>
#include <vector>

// What the text is drawn in.
enum BubbleShape : int
{
    kShapePlainText = 0,
    kShapeSpeechBubble = 1, // any other value but 0 and 2 too
    kShapeThoughtBubble = 2,
};
inline constexpr UINT kTextCentred = 1; // DT_CENTER

struct BubbleTextParams
{
    int opacity = 100;   // the layer's opacity, percent (the caller's)
    int blendMode = 0;   // the layer's blend mode (the caller's)
    int reserved1 = 0, reserved2 = 0;
    RECT box{0, 0, 0, 0}; // the layer on the picture; its size is drawn
    std::u16string text;
    int sizeInTenths = 0; // font size in tenths of a point, text centred
    // The edge effect (TextEdgeEffect).
    int edgeOn = 0;
    int edgeEffect = 3;
    int effectA = 0, effectB = 0;
    int effectAngle = 0;
    int effectOption = 0;
    // The embossed look.
    int embossOn = 0;
    int lightAngle = 0;
    int embossA = 40, embossB = 15;
    int embossBlur = 0;
    // The caller's drop shadow: offset right and up, blur, opacity.
    int shadowX = 5, shadowY = -5;
    int shadowBlur = 5;
    int shadowOpacity = 50;
    int shadowOn = 0;
    // The bubble.
    int bubbleVariant = 0;
    COLORREF borderColour = RGB(0, 0, 0);
    COLORREF fillColour = RGB(255, 255, 255);
    int tail = 2;          // speech: the tail's length factor; thought: the small ellipses
    int tailAngle = 225;   // degrees, 0 right, counter-clockwise
    int borderWidth = 2;   // pixels
    int shape = kShapePlainText;
    // The font.
    int fontValue = 0;
    int fontSize = 20;     // points, or tenths with sizeInTenths
    int secondFontSize = 20;
    UINT alignment = kTextCentred;
    int bold = 0, italic = 0, underline = 0;
    BYTE charSet = 0;
    COLORREF textColour = RGB(0, 0, 0);
    std::u16string faceName;

    bool SameFont(const BubbleTextParams& o) const;
    bool SameEdgeEffect(const BubbleTextParams& o) const;
    bool SameEmboss(const BubbleTextParams& o) const;
    bool SameBubble(const BubbleTextParams& o) const;
    bool SameShadow(const BubbleTextParams& o) const;
    // Opacity, blend mode, the box, the text and every group.
    bool Equals(const BubbleTextParams& o) const;
};

class CBubbleTextRenderer
{
public:
    // The layer's picture (24-bit) or its grey mask (8-bit): a bubble of
    // shape 1 or 2 drawn afresh, plain text (shape 0) from the kept results
    // when nothing that matters changed. `reset` drops the kept results first.
    CDIBPtr Render(const BubbleTextParams& params, BOOL mask, BOOL reset);

    // What is kept for plain text.
    CDIBPtr GetColourResult() const { return colourResult; }
    CDIBPtr GetMaskResult() const { return maskResult; }
    int GetTextDrawCount() const { return textDraws; }

    // The bubble's parts in the box's pixels (speech: the ellipse and the
    // tail's three points; thought: the main ellipse and the trail's).
    struct SpeechGeometry
    {
        RECT ellipse;
        POINT tail[3];
        RECT textRect;
    };
    static SpeechGeometry SpeechBubbleGeometry(const BubbleTextParams& params);
    struct ThoughtGeometry
    {
        RECT ellipse;
        std::vector<RECT> trail;
        RECT textRect;
    };
    static ThoughtGeometry ThoughtBubbleGeometry(const BubbleTextParams& params);

private:
    CDIBPtr RenderSpeechBubble(const BubbleTextParams& params, bool mask);
    CDIBPtr RenderThoughtBubble(const BubbleTextParams& params, bool mask);
    CDIBPtr RenderText(const BubbleTextParams& params, bool mask, bool reset);
    CDIBPtr DrawTextLayer(const BubbleTextParams& params, bool mask);
    void ApplyEmboss(const CDIBPtr& colour);

    CDIBPtr colourResult;
    CDIBPtr maskResult;
    CDIBPtr spare;
    CDIBPtr relief;
    int reliefRadius = -1;
    BubbleTextParams last;
    int textDraws = 0;
};
