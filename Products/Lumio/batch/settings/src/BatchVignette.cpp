// The vignette settings (BatchVignette.h).
#include "Products/Lumio/batch/settings/BatchVignette.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <iterator>

// Holds the vignette settings: sizes, shape flag, operation, filter colour, outline flag and
// setting. The operation is stored as a number, and the word table filled in the constructor gives
// its text for GetXMLString and Dump. SetOperationByName goes the other way, from word to number.
CBatchVignette::CBatchVignette()
{
    const WCHAR* operations[] = {u"color",  u"saturation", u"blur",     u"clouds", u"edges",
                                 u"radial waves", u"radial blue", u"zoom blue", u"crayon", u"dauber",
                                 u"pixelate",     u"old",         u"glowing edges", u"ripple"};
    // Numbers start at 0 here: "color" is 0, "blur" is 2 and "ripple" is 13. New words belong at
    // the end, so that the existing numbers stay valid.
    for (int i = 0; i < static_cast<int>(std::size(operations)); ++i)
        AddWord(operations[i], i);
}

// Resets the vignette's own values; m_bActivated is left as it is.
void CBatchVignette::SetDefaults()
{
    m_horizontal = kDefaultHorizontal;
    m_vertical = kDefaultVertical;
    m_clear = kDefaultClear;
    m_transition = kDefaultTransition;
    m_round = kDefaultRound;
    m_operation = kDefaultOperation;
    m_red = kDefaultColor;
    m_green = kDefaultColor;
    m_blue = kDefaultColor;
    m_showOutline = kDefaultShowOutline;
    m_setting = kDefaultSetting;
}

// The test includes 0 because that is the number of "color"; with > 0 a valid "color" would be
// reported as unknown. A negative number means no such word, and then the operation becomes
// kOperationColor and the result is false.
bool CBatchVignette::SetOperationByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_operation = number >= 0 ? number : kOperationColor;
    return number >= 0;
}

// The colour goes into a Filter child one level deeper, while the other values are attributes of
// Vignette itself. The operation is written as its word, so the text in the table is part of the
// file format.
CString CBatchVignette::GetXMLString(int indent) const
{
    return ElementLine(indent, u"Vignette",
                       {{u"Activated", BoolToText(m_bActivated)},
                        {u"Horizontal", IntToText(m_horizontal)},
                        {u"Vertical", IntToText(m_vertical)},
                        {u"Clear", IntToText(m_clear)},
                        {u"Transition", IntToText(m_transition)},
                        {u"Round", BoolToText(m_round)},
                        {u"Operation", GetWordOfNumber(m_operation)},
                        {u"ShowOutline", BoolToText(m_showOutline)},
                        {u"Setting", IntToText(m_setting)}},
                       kOpenEnd) +
           ElementLine(indent + 4, u"Filter",
                       {{u"red", IntToText(m_red)}, {u"green", IntToText(m_green)}, {u"blue", IntToText(m_blue)}},
                       kEmptyEnd) +
           ClosingLine(indent, u"Vignette");
}

// The line labelled shape prints the m_round flag as a bool, not a shape name.
void CBatchVignette::Dump() const
{
    DebugLine(CString(u"[BatchVignette 71] ") + kDumpRule);
    DebugLine(u"Batch Vignette :");
    DebugValue(u"    horizontal      = ", IntToText(m_horizontal));
    DebugValue(u"    vertical        = ", IntToText(m_vertical));
    DebugValue(u"    clear           = ", IntToText(m_clear));
    DebugValue(u"    transition      = ", IntToText(m_transition));
    DebugValue(u"    shape           = ", BoolToText(m_round));
    DebugValue(u"    operation       = ", GetWordOfNumber(m_operation));
    DebugValue(u"    show outline    = ", BoolToText(m_showOutline));
    DebugValue(u"    setting         = ", IntToText(m_setting));
    DebugValue(u"    filter red      = ", IntToText(m_red));
    DebugValue(u"    filter green    = ", IntToText(m_green));
    DebugValue(u"    filter blue     = ", IntToText(m_blue));
    DebugValue(u"    debug info      = ", m_strDebugInfo);
}
