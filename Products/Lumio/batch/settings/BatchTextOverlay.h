// The text overlay operation's settings (CBatchTextOverlay, the
// "TextOverlay" element): the settings page's tab, the text part
// (CBatchTextOverlayText: the text, its font, margins, rotation, and the
// box with its border, fill and placement) and the effects of the text and
// of the box. The readers are in BatchTextOverlayImpl.h.
//
//     CBatchTextOverlay overlay;
//     overlay.m_text.SetText(u"<Camera:Date> & co"); // written escaped, read back as it was
//
// The text is written with XML references for "&", '"', "<", ">", CR, LF
// and tab, then in the quoted UTF-8 form (EscapeNonAscii). Plain fields
// without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchFont.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayEffect.h"

class CBatchTextOverlayText : public CBatchPlusOperation
{
public:
    // How a box edge is placed.
    enum Offset
    {
        kAutomatic = 1, // follows the drawn text; two on one axis centre it
        kPixelsFromLeft = 2,
        kPixelsFromRight = 3,
        kPercentFromLeft = 4,
        kPercentFromRight = 5,
        kPixelsFromTop = 6,
        kPixelsFromBottom = 7,
        kPercentFromTop = 8,
        kPercentFromBottom = 9,
    };
    // The language text of the default overlay text.
    static constexpr UINT kDefaultTextId = 2227;

    CBatchTextOverlayText();
    CBatchTextOverlayText(const CBatchTextOverlayText& other);
    CBatchTextOverlayText& operator=(const CBatchTextOverlayText& other);
    ~CBatchTextOverlayText() override = default;
    void Dump() const override;
    // The Text element: the escaped text, the font, margins, rotation and box.
    CString GetXMLString(int indent) const override;
    // The text 2227, the font's defaults and every field's default.
    void SetDefaults() override;

    bool SetText(const CString& text);
    CString GetText() const { return m_text; }
    CBatchFont& GetFont() { return m_font; }
    const CBatchFont& GetFont() const { return m_font; }
    // The word's number and true; otherwise 1 ("automatic") and false.
    bool SetLeftOffsetByName(const CString& word) { return SetOffset(word, m_leftOffset); }
    bool SetRightOffsetByName(const CString& word) { return SetOffset(word, m_rightOffset); }
    bool SetTopOffsetByName(const CString& word) { return SetOffset(word, m_topOffset); }
    bool SetBottomOffsetByName(const CString& word) { return SetOffset(word, m_bottomOffset); }

    int GetMarginLeft() const { return m_marginLeft; }
    void SetMarginLeft(int v) { m_marginLeft = v; }
    int GetMarginRight() const { return m_marginRight; }
    void SetMarginRight(int v) { m_marginRight = v; }
    int GetMarginTop() const { return m_marginTop; }
    void SetMarginTop(int v) { m_marginTop = v; }
    int GetMarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(int v) { m_marginBottom = v; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double v) { m_angle = v; }
    int GetLeftOffset() const { return m_leftOffset; }
    void SetLeftOffset(int v) { m_leftOffset = v; }
    int GetRightOffset() const { return m_rightOffset; }
    void SetRightOffset(int v) { m_rightOffset = v; }
    int GetTopOffset() const { return m_topOffset; }
    void SetTopOffset(int v) { m_topOffset = v; }
    int GetBottomOffset() const { return m_bottomOffset; }
    void SetBottomOffset(int v) { m_bottomOffset = v; }
    int GetLeftValue() const { return m_leftValue; }
    void SetLeftValue(int v) { m_leftValue = v; }
    int GetRightValue() const { return m_rightValue; }
    void SetRightValue(int v) { m_rightValue = v; }
    int GetTopValue() const { return m_topValue; }
    void SetTopValue(int v) { m_topValue = v; }
    int GetBottomValue() const { return m_bottomValue; }
    void SetBottomValue(int v) { m_bottomValue = v; }
    int GetBorderEnabled() const { return m_borderEnabled; }
    void SetBorderEnabled(int v) { m_borderEnabled = v; }
    int GetBorderThickness() const { return m_borderThickness; }
    void SetBorderThickness(int v) { m_borderThickness = v; }
    int GetBorderOpacity() const { return m_borderOpacity; }
    void SetBorderOpacity(int v) { m_borderOpacity = v; }
    int GetBorderRed() const { return m_borderRed; }
    void SetBorderRed(int v) { m_borderRed = v; }
    int GetBorderGreen() const { return m_borderGreen; }
    void SetBorderGreen(int v) { m_borderGreen = v; }
    int GetBorderBlue() const { return m_borderBlue; }
    void SetBorderBlue(int v) { m_borderBlue = v; }
    // Red in the low byte.
    COLORREF GetBorderColor() const { return Packed(m_borderRed, m_borderGreen, m_borderBlue); }
    void SetBorderColor(COLORREF c);
    int GetFillEnabled() const { return m_fillEnabled; }
    void SetFillEnabled(int v) { m_fillEnabled = v; }
    int GetFillOpacity() const { return m_fillOpacity; }
    void SetFillOpacity(int v) { m_fillOpacity = v; }
    int GetFillRed() const { return m_fillRed; }
    void SetFillRed(int v) { m_fillRed = v; }
    int GetFillGreen() const { return m_fillGreen; }
    void SetFillGreen(int v) { m_fillGreen = v; }
    int GetFillBlue() const { return m_fillBlue; }
    void SetFillBlue(int v) { m_fillBlue = v; }
    COLORREF GetFillColor() const { return Packed(m_fillRed, m_fillGreen, m_fillBlue); }
    void SetFillColor(COLORREF c);
    // Never saved: the filter's enlargement of the box's bitmap, in percent.
    int GetBoxSpreadAcross() const { return m_boxSpreadAcross; }
    void SetBoxSpreadAcross(int v) { m_boxSpreadAcross = v; }
    int GetBoxSpreadDown() const { return m_boxSpreadDown; }
    void SetBoxSpreadDown(int v) { m_boxSpreadDown = v; }

private:
    static COLORREF Packed(int r, int g, int b)
    {
        return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    }
    bool SetOffset(const CString& word, int& field);
    void CopyFields(const CBatchTextOverlayText& other);

    CString m_text;
    CBatchFont m_font;
    int m_marginLeft = 2;
    int m_marginRight = 2;
    int m_marginTop = 1;
    int m_marginBottom = 1;
    double m_angle = 0.0;
    int m_leftOffset = kPercentFromLeft;
    int m_rightOffset = kPercentFromRight;
    int m_topOffset = kAutomatic;
    int m_bottomOffset = kPercentFromBottom;
    int m_leftValue = 1;
    int m_rightValue = 1;
    int m_topValue = 1;
    int m_bottomValue = 1;
    int m_borderEnabled = 0;
    int m_borderThickness = 1;
    int m_borderOpacity = 100;
    int m_borderRed = 0;
    int m_borderGreen = 0;
    int m_borderBlue = 0;
    int m_fillEnabled = 0;
    int m_fillOpacity = 75;
    int m_fillRed = 64;
    int m_fillGreen = 0;
    int m_fillBlue = 128;
    int m_boxSpreadAcross = 30;
    int m_boxSpreadDown = 30;
};

class CBatchTextOverlay : public CBatchPlusOperation
{
public:
    // The settings page's tabs.
    enum Tab
    {
        kTabText = 1,       // "text"
        kTabBoxEffect = 2,  // "box effect"
        kTabTextEffect = 3, // "text effect"
    };

    CBatchTextOverlay();
    ~CBatchTextOverlay() override = default;
    CBatchTextOverlay(const CBatchTextOverlay&) = delete;
    CBatchTextOverlay& operator=(const CBatchTextOverlay&) = delete;
    void Dump() const override;
    // "<TextOverlay Activated tab>", the Text, TextEffects and BoxEffects
    // elements at indent + 4, "</TextOverlay>".
    CString GetXMLString(int indent) const override;
    // Tab 1, then the text's, the text effects' and the box effects'
    // defaults; the activated flag stays.
    void SetDefaults() override;

    // The word's number and true; otherwise 1 and false.
    bool SetTabByName(const CString& word);
    int GetTab() const { return m_tab; }
    void SetTab(int tab) { m_tab = tab; }

    CBatchTextOverlayText m_text;
    CBatchTextOverlayTextEffect m_textEffects;
    CBatchTextOverlayBoxEffect m_boxEffects;

private:
    int m_tab = kTabText;
};
