// The text overlay and its text part (BatchTextOverlay.h).
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"

#include "ElementText.h"
#include "Common/foundation/TextConvert.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

// Holds the text overlay settings in two layers: a text part with its font, margins, angle and
// box, and an overlay that joins this part with text effects, box effects and the current tab.
// Choices are stored as numbers, and word tables filled in the constructors translate them for the
// XML and the dump. Defaults, XML output and dumps run from the overlay down to its parts. The
// indent grows by 4 at each level so that the output nests.
CBatchTextOverlayText::CBatchTextOverlayText()
{
    SetDefaults();
    // One table serves all four box edges. The order has to follow the constants that start at
    // kAutomatic, because a word's number comes from its position alone.
    const WCHAR* words[] = {u"automatic",       u"pixels from left",   u"pixels from right",
                            u"percent from left", u"percent from right", u"pixels from top",
                            u"pixels from bottom", u"percent from top",   u"percent from bottom"};
    // For example, "percent from left" stands at index 3 and gets kAutomatic + 3. A word inserted
    // in the middle would shift the numbers of all words after it.
    for (int i = 0; i < static_cast<int>(std::size(words)); ++i)
        AddWord(words[i], kAutomatic + i);
}

// The base part is copied by the base class's copy constructor here and by its Copy in the
// assignment, so CopyFields deals with this class's own fields only.
CBatchTextOverlayText::CBatchTextOverlayText(const CBatchTextOverlayText& other) : CBatchPlusOperation(other)
{
    CopyFields(other);
}

CBatchTextOverlayText& CBatchTextOverlayText::operator=(const CBatchTextOverlayText& other)
{
    if (this != &other)
    {
        CBatchPlusOperation::Copy(&other);
        CopyFields(other);
    }
    return *this;
}

// Shared by the copy constructor and the assignment. A new field has to be added here as well as
// in SetDefaults, or copies would not carry it.
void CBatchTextOverlayText::CopyFields(const CBatchTextOverlayText& o)
{
    m_text = o.m_text;
    m_font = o.m_font;
    m_marginLeft = o.m_marginLeft;
    m_marginRight = o.m_marginRight;
    m_marginTop = o.m_marginTop;
    m_marginBottom = o.m_marginBottom;
    m_angle = o.m_angle;
    m_leftOffset = o.m_leftOffset;
    m_rightOffset = o.m_rightOffset;
    m_topOffset = o.m_topOffset;
    m_bottomOffset = o.m_bottomOffset;
    m_leftValue = o.m_leftValue;
    m_rightValue = o.m_rightValue;
    m_topValue = o.m_topValue;
    m_bottomValue = o.m_bottomValue;
    m_borderEnabled = o.m_borderEnabled;
    m_borderThickness = o.m_borderThickness;
    m_borderOpacity = o.m_borderOpacity;
    m_borderRed = o.m_borderRed;
    m_borderGreen = o.m_borderGreen;
    m_borderBlue = o.m_borderBlue;
    m_fillEnabled = o.m_fillEnabled;
    m_fillOpacity = o.m_fillOpacity;
    m_fillRed = o.m_fillRed;
    m_fillGreen = o.m_fillGreen;
    m_fillBlue = o.m_fillBlue;
    m_boxSpreadAcross = o.m_boxSpreadAcross;
    m_boxSpreadDown = o.m_boxSpreadDown;
}

void CBatchTextOverlayText::SetDefaults()
{
    // The default text comes from the resources. If GetText gives null, the text becomes an empty
    // string.
    const CWideString text = LoadResourceString(nullptr, kDefaultTextId);
    m_text = text.GetText() ? CString(text.GetText()) : CString();
    m_font.SetDefaults();
    m_marginLeft = 2;
    m_marginRight = 2;
    m_marginTop = 1;
    m_marginBottom = 1;
    m_angle = 0.0;
    // An edge is a pair: the offset says from where and in which unit to measure, the value says
    // how much. By default left, right and bottom are 1 percent from their own side, while top is
    // automatic and still stores a 1.
    m_leftOffset = kPercentFromLeft;
    m_rightOffset = kPercentFromRight;
    m_topOffset = kAutomatic;
    m_bottomOffset = kPercentFromBottom;
    m_leftValue = m_rightValue = m_topValue = m_bottomValue = 1;
    m_borderEnabled = 0;
    m_borderThickness = 1;
    m_borderOpacity = 100;
    m_borderRed = m_borderGreen = m_borderBlue = 0;
    // The fill is off by default, but its opacity and colour are set all the same, so enabling it
    // later gives a defined look.
    m_fillEnabled = 0;
    m_fillOpacity = 75;
    m_fillRed = 64;
    m_fillGreen = 0;
    m_fillBlue = 128;
    m_boxSpreadAcross = 30;
    m_boxSpreadDown = 30;
}

// Any text is accepted, so the result is always true; the bool lets the reader's TakeText pass it
// on like the other word setters' results.
bool CBatchTextOverlayText::SetText(const CString& text)
{
    m_text = text;
    return true;
}

// The caller chooses the edge by passing its field. An unknown word overwrites that field with
// kAutomatic and returns false, so the earlier offset is not kept.
bool CBatchTextOverlayText::SetOffset(const CString& word, int& field)
{
    const int number = GetNumberOfWord(word);
    field = number > 0 ? number : kAutomatic;
    return number > 0;
}

// Splits the packed colour into the three numbers that are stored and written separately. The
// enabled flag, thickness and opacity do not change.
void CBatchTextOverlayText::SetBorderColor(COLORREF c)
{
    m_borderRed = GetRValue(c);
    m_borderGreen = GetGValue(c);
    m_borderBlue = GetBValue(c);
}

// COLORREF holds red in its lowest byte, then green, then blue: 0x00800040 gives red 64, green 0
// and blue 128, the default fill colour.
void CBatchTextOverlayText::SetFillColor(COLORREF c)
{
    m_fillRed = GetRValue(c);
    m_fillGreen = GetGValue(c);
    m_fillBlue = GetBValue(c);
}

// The nesting written here is the path the reader looks up: Color inside Border inside Box is read
// as .Box.Border.Color@red. Renaming or moving an element needs the same change in
// CBatchTextOverlayTextImpl::Read.
CString CBatchTextOverlayText::GetXMLString(int indent) const
{
    // Called from the overlay with its indent of 4, this part gets 8, so the three levels below it
    // are at 12, 16 and 20.
    const int i4 = indent + 4, i8 = indent + 8, i12 = indent + 12;
    // Border and Fill carry the same Color child, which sits at the deepest level in both.
    const auto color = [&](int r, int g, int b) {
        return ElementLine(i12, u"Color", {{u"red", IntToText(r)}, {u"green", IntToText(g)}, {u"blue", IntToText(b)}},
                           kEmptyEnd);
    };
    // The offset goes out as its word and not its number, so the file does not depend on the
    // values of the constants.
    const auto edge = [&](const WCHAR* name, int offset, int value) {
        return ElementLine(i12, name, {{u"offset", GetWordOfNumber(offset)}, {u"value", IntToText(value)}}, kEmptyEnd);
    };
    // An outer Text element wraps the part, and an inner one carries the string itself. The string
    // passes through QuotedAttributeText, and the reader undoes that with DecodedAttributeText.
    return Indent(indent) + u"<Text>\n" +
           ElementLine(i4, u"Text", {{u"value", QuotedAttributeText(m_text)}}, kEmptyEnd) +
           m_font.GetXMLString(i4) +
           ElementLine(i4, u"Margins",
                       {{u"left", IntToText(m_marginLeft)},
                        {u"right", IntToText(m_marginRight)},
                        {u"top", IntToText(m_marginTop)},
                        {u"bottom", IntToText(m_marginBottom)}},
                       kEmptyEnd) +
           ElementLine(i4, u"Rotate", {{u"angle", DoubleToText(m_angle)}}, kEmptyEnd) + Indent(i4) + u"<Box>\n" +
           ElementLine(i8, u"Border",
                       {{u"enabled", BoolToText(m_borderEnabled)},
                        {u"thickness", IntToText(m_borderThickness)},
                        {u"opacity", IntToText(m_borderOpacity)}},
                       kOpenEnd) +
           color(m_borderRed, m_borderGreen, m_borderBlue) + ClosingLine(i8, u"Border") +
           ElementLine(i8, u"Fill", {{u"enabled", BoolToText(m_fillEnabled)}, {u"opacity", IntToText(m_fillOpacity)}},
                       kOpenEnd) +
           color(m_fillRed, m_fillGreen, m_fillBlue) + ClosingLine(i8, u"Fill") + Indent(i8) + u"<Location>\n" +
           edge(u"Left", m_leftOffset, m_leftValue) + edge(u"Right", m_rightOffset, m_rightValue) +
           edge(u"Top", m_topOffset, m_topValue) + edge(u"Bottom", m_bottomOffset, m_bottomValue) +
           ClosingLine(i8, u"Location") + ClosingLine(i4, u"Box") + ClosingLine(indent, u"Text");
}

void CBatchTextOverlayText::Dump() const
{
    DebugLine(u"Text :");
    // The values are turned into text while the table is built, so one loop can print numbers,
    // flags, words and strings alike.
    const struct
    {
        const WCHAR* label;
        CString value;
    } lines[] = {
        {u"text", m_text},
        {u"text margin left", IntToText(m_marginLeft)},
        {u"text margin right", IntToText(m_marginRight)},
        {u"text margin top", IntToText(m_marginTop)},
        {u"text margin bottom", IntToText(m_marginBottom)},
        {u"text angle", DoubleToText(m_angle)},
        {u"box offset type left", GetWordOfNumber(m_leftOffset)},
        {u"box offset type right", GetWordOfNumber(m_rightOffset)},
        {u"box offset type top", GetWordOfNumber(m_topOffset)},
        {u"box offset type bottom", GetWordOfNumber(m_bottomOffset)},
        {u"box offset left", IntToText(m_leftValue)},
        {u"box offset right", IntToText(m_rightValue)},
        {u"box offset top", IntToText(m_topValue)},
        {u"box offset bottom", IntToText(m_bottomValue)},
        {u"box border", BoolToText(m_borderEnabled)},
        {u"box border thickness", IntToText(m_borderThickness)},
        {u"box border opacity", IntToText(m_borderOpacity)},
        {u"box border color R", IntToText(m_borderRed)},
        {u"box border color G", IntToText(m_borderGreen)},
        {u"box border color B", IntToText(m_borderBlue)},
        {u"box fill", BoolToText(m_fillEnabled)},
        {u"box fill opacity", IntToText(m_fillOpacity)},
        {u"box fill color R", IntToText(m_fillRed)},
        {u"box fill color G", IntToText(m_fillGreen)},
        {u"box fill color B", IntToText(m_fillBlue)},
        {u"debug info", m_strDebugInfo},
    };
    for (const auto& l : lines)
        DebugValue(CString(u"    ") + l.label + u" = ", l.value);
    // The font prints its own lines, after the debug info of this part.
    m_font.Dump();
}

CBatchTextOverlay::CBatchTextOverlay()
{
    AddWord(u"text", kTabText);
    AddWord(u"box effect", kTabBoxEffect);
    AddWord(u"text effect", kTabTextEffect);
}

// Passes the reset on to the three parts, so a single call restores the whole overlay.
// m_bActivated is not among the values set here.
void CBatchTextOverlay::SetDefaults()
{
    m_tab = kTabText;
    m_text.SetDefaults();
    m_textEffects.SetDefaults();
    m_boxEffects.SetDefaults();
}

// An unknown word selects the text tab and returns false, so m_tab ends up with a number that has
// a word for the XML.
bool CBatchTextOverlay::SetTabByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_tab = number > 0 ? number : kTabText;
    return number > 0;
}

// The parts are written between the opening and the closing line, one level deeper. Their order is
// text, text effects, box effects.
CString CBatchTextOverlay::GetXMLString(int indent) const
{
    return ElementLine(indent, u"TextOverlay",
                       {{u"Activated", BoolToText(m_bActivated)}, {u"tab", GetWordOfNumber(m_tab)}}, kOpenEnd) +
           m_text.GetXMLString(indent + 4) + m_textEffects.GetXMLString(indent + 4) +
           m_boxEffects.GetXMLString(indent + 4) + ClosingLine(indent, u"TextOverlay");
}

// The parts print first, and the overlay's own values follow. The debug info at the end is the
// overlay's own; problems found while reading a part appear in that part's lines.
void CBatchTextOverlay::Dump() const
{
    DebugLine(CString(u"[BatchTextOverlay 93] ") + kDumpRule);
    DebugLine(u"Batch TextOverlay :");
    m_text.Dump();
    m_textEffects.Dump();
    m_boxEffects.Dump();
    DebugValue(u"    activated       = ", BoolToText(m_bActivated));
    DebugValue(u"    current tab     = ", GetWordOfNumber(m_tab));
    DebugValue(u"    debug info      = ", m_strDebugInfo);
}
