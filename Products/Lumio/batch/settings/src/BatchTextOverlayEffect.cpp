// The text and box effects (BatchTextOverlayEffect.h).
#include "Products/Lumio/batch/settings/BatchTextOverlayEffect.h"

#include "BlendModeWords.h"
#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

// Holds one set of overlay effects: a blend mode plus a shadow, a bevel and further effects that
// reset, write and dump themselves. The blend mode is a number with a word from kBlendModeWords.
// GetElementName supplies the name used in the XML and the dump, so the same code can serve
// differently named elements.
CBatchTextOverlayEffect::CBatchTextOverlayEffect()
{
    CBatchTextOverlayEffect::SetDefaults();
    // Numbers follow the position in the list, so the third word gets kNormal + 2; list and
    // constants must keep the same order.
    for (int i = 0; i < static_cast<int>(std::size(kBlendModeWords)); ++i)
        AddWord(kBlendModeWords[i], kNormal + i);
}

void CBatchTextOverlayEffect::SetDefaults()
{
    m_blendMode = kDefaultBlendMode;
    m_shadow.SetDefaults();
    m_bevel.SetDefaults();
    m_effects.SetDefaults();
}

// An unknown word sets kDefaultBlendMode, the same value as SetDefaults, and returns false.
bool CBatchTextOverlayEffect::SetBlendModeByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_blendMode = number > 0 ? number : kDefaultBlendMode;
    return number > 0;
}

// The opening and closing lines both ask GetElementName, so it must give the same name each time.
CString CBatchTextOverlayEffect::GetXMLString(int indent) const
{
    return ElementLine(indent, GetElementName(), {{u"BlendMode", GetWordOfNumber(m_blendMode)}}, kOpenEnd) +
           m_shadow.GetXMLString(indent + 4) + m_bevel.GetXMLString(indent + 4) +
           m_effects.GetXMLString(indent + 4) + ClosingLine(indent, GetElementName());
}

void CBatchTextOverlayEffect::Dump() const
{
    DebugLine(CString(u"[BatchTextOverlayEffect 66] ") + kDumpRule);
    DebugLine(CString(u"Batch TextOverlay ") + GetElementName() + u" :");
    DebugValue(u"    activated       = ", BoolToText(m_bActivated));
    DebugValue(u"    blend mode      = ", GetWordOfNumber(m_blendMode));
    DebugValue(u"    debug info      = ", m_strDebugInfo);
    m_shadow.Dump();
    m_bevel.Dump();
    m_effects.Dump();
}
