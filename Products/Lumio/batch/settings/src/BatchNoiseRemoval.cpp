// The noise removal settings (BatchNoiseRemoval.h).
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <iterator>

namespace
{
// The method words by number.
constexpr const WCHAR* kMethodWords[] = {u"X", u"Plus", u"Hybrid", u"Square", u"Despeckle"};
} // namespace

void CBatchNoiseRemoval::SetDefaults()
{
    m_method = kDefaultMethod;
    m_amount = kDefaultAmount;
    m_radius = kDefaultRadius;
    m_colorNoiseReduction = kDefaultColorNoiseReduction;
}

CString CBatchNoiseRemoval::GetOptionName(int method)
{
    return method >= 0 && method < static_cast<int>(std::size(kMethodWords)) ? CString(kMethodWords[method])
                                                                              : CString();
}

bool CBatchNoiseRemoval::SetOptionByName(const CString& word)
{
    for (int method : {kX, kHybrid, kPlus, kSquare, kDespeckle})
        if (word.CompareNoCase(kMethodWords[method]) == 0)
        {
            m_method = method;
            return true;
        }
    m_method = kX;
    AddDebugInfo(u"unknown option: " + word);
    return false;
}

CString CBatchNoiseRemoval::GetXMLString(int indent) const
{
    return ElementLine(indent, u"NoiseRemoval",
                       {{u"Activated", BoolToText(m_bActivated)},
                        {u"Amount", IntToText(m_amount)},
                        {u"Radius", IntToText(m_radius)},
                        {u"ColorNoiseReduction", IntToText(m_colorNoiseReduction)},
                        {u"Option", GetOptionName(m_method)}},
                       kEmptyEnd);
}

void CBatchNoiseRemoval::Dump() const
{
    DebugLine(CString(u"[BatchNoiseRemoval 58] ") + kDumpRule);
    DebugLine(u"Batch NoiseRemoval :");
    DebugValue(u"    amount                  = ", IntToText(m_amount));
    DebugValue(u"    radius                  = ", IntToText(m_radius));
    DebugValue(u"    option                  = ", GetOptionName(m_method));
    DebugValue(u"    color noise reduction   = ", IntToText(m_colorNoiseReduction));
    DebugValue(u"    activated               = ", BoolToText(m_bActivated));
    DebugValue(u"    debug info              = ", m_strDebugInfo);
}
