// The colour settings (BatchColor.h).
#include "Products/Lumio/batch/settings/BatchColor.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

// Holds the colour settings and turns them into profile text and debug lines. The constructor
// fills a word list that the by-name setters search and the writer uses in the other direction, so
// the words must be in place before either runs. Tab words carry the prefix "Tab@" in the list;
// the prefix is added before a search and cut off again for output, while white point words are
// stored bare.
CBatchColor::CBatchColor()
{
    AddWord(u"Custom", kCustom);
    AddWord(u"Sunny", kSunny);
    AddWord(u"Cloudy", kCloudy);
    AddWord(u"Shade", kShade);
    AddWord(u"Tungsten", kTungsten);
    AddWord(u"Fluorescent", kFluorescent);
    AddWord(u"Flash", kFlash);
    AddWord(u"Tab@Color Cast", kTabColorCast);
    AddWord(u"Tab@Saturation", kTabSaturation);
}

// Leaves the activated flag and the debug info alone.
void CBatchColor::SetDefaults()
{
    m_currentTab = kDefaultCurrentTab;
    m_tint = kDefaultTint;
    m_red = kDefaultCast;
    m_green = kDefaultCast;
    m_blue = kDefaultCast;
    m_strength = kDefaultStrength;
    m_whitePoint = kDefaultWhitePoint;
    m_temperature = kDefaultTemperature;
    m_saturation = kDefaultSaturation;
}

// Gives the part after the last "@": the number kTabColorCast has the word "Tab@Color Cast" and
// comes back as "Color Cast", the form the profile holds.
CString CBatchColor::GetShortWordOfNumber(int number) const { return AfterLastOf(GetWordOfNumber(number), u"@"); }

// Takes the short form: "Saturation" is looked up as "Tab@Saturation". A failed search still
// changes the field, to the default tab, and returns false.
bool CBatchColor::SetTabByName(const CString& text)
{
    const int number = GetNumberOfWord(u"Tab@" + text);
    m_currentTab = number > 0 ? number : kDefaultCurrentTab;
    return number > 0;
}

bool CBatchColor::SetWhitePointByName(const CString& text)
{
    const int number = GetNumberOfWord(text);
    // Unlike the tab search, 0 counts as a found number here. An unknown word selects kCustom and
    // returns false.
    m_whitePoint = number >= 0 ? number : kCustom;
    return number >= 0;
}

CString CBatchColor::GetXMLString(int indent) const
{
    // The Channels line stands at the start of its line, whatever the indent.
    return ElementLine(indent, u"Color",
                       {{u"Activated", BoolToText(m_bActivated)},
                        {u"CurrentTab", GetShortWordOfNumber(m_currentTab)}},
                       kOpenEnd) +
           ElementLine(indent + 4, u"ColorCast",
                       {{u"Strength", IntToText(m_strength)},
                        {u"Tint", IntToText(m_tint)},
                        {u"Temperature", IntToText(m_temperature)},
                        {u"WhitePoint", GetWordOfNumber(m_whitePoint)}},
                       kEmptyEnd) +
           ElementLine(0, u"Channels",
                       {{u"red", IntToText(m_red)}, {u"green", IntToText(m_green)}, {u"blue", IntToText(m_blue)}},
                       kEmptyEnd) +
           ElementLine(indent + 4, u"Saturation", {{u"Saturation", IntToText(m_saturation)}}, kEmptyEnd) +
           ClosingLine(indent, u"Color");
}

void CBatchColor::Dump() const
{
    DebugLine(CString(u"[BatchColor 64] ") + kDumpRule);
    DebugLine(u"Batch Colort :");
    DebugValue(u"    activated       = ", BoolToText(m_bActivated));
    DebugValue(u"    red             = ", IntToText(m_red));
    DebugValue(u"    green           = ", IntToText(m_green));
    DebugValue(u"    blue            = ", IntToText(m_blue));
    DebugValue(u"    strength        = ", IntToText(m_strength));
    DebugValue(u"    tint            = ", IntToText(m_tint));
    DebugValue(u"    white point     = ", GetWordOfNumber(m_whitePoint));
    DebugValue(u"    temperature     = ", IntToText(m_temperature));
    DebugValue(u"    \tSaturation\t    = ", IntToText(m_saturation));
    DebugValue(u"    current tab     = ", GetShortWordOfNumber(m_currentTab));
    DebugValue(u"    debug info      = ", m_strDebugInfo);
}
