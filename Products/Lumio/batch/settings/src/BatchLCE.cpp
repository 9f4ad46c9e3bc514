// The shadow and highlight and the sharpness settings (BatchLCE.h).
#include "Products/Lumio/batch/settings/BatchLCE.h"

#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// name="value", then the separation each element uses.
CString QuotedAttribute(const WCHAR* name, const CString& value) { return CString(name) + u"=\"" + value + u"\""; }
} // namespace

void CBatchLCE::Dump() const
{
    DebugLine(CString(u"[BatchLCE] ") + kDumpRule);
    DebugLine(u"Batch LCE :");
    DebugValue(u"Activated\t\t\t= ", BoolToText(m_bActivated));
    DebugValue(u"BrighteningEnable\t\t= ", IntToText(m_brighteningEnable));
    DebugValue(u"BrighteningLevel\t\t= ", IntToText(m_brighteningLevel));
    DebugValue(u"BrighteningCompression\t= ", IntToText(m_brighteningCompression));
    DebugValue(u"DarkeningEnable\t\t= ", IntToText(m_darkeningEnable));
    DebugValue(u"DarkeningLevel\t\t= ", IntToText(m_darkeningLevel));
    DebugValue(u"DarkeningCompression\t= ", IntToText(m_darkeningCompression));
    DebugValue(u"ColorBoost\t\t\t= ", IntToText(m_colorBoost));
    DebugValue(u"UseExposureWarning\t\t= ", BoolToText(m_useExposureWarning));
    DebugValue(u"UseAutoSettings\t\t= ", BoolToText(m_useAutoSettings));
    DebugValue(u"debuginfo\t\t\t= ", m_strDebugInfo);
}

CString CBatchLCE::GetXMLString(int indent) const
{
    // Each attribute followed by one blank, so one stands before "/>".
    CString line = Indent(indent) + u"<LCE ";
    const struct
    {
        const WCHAR* name;
        CString value;
    } attributes[] = {
        {u"Activated", BoolToText(m_bActivated)},
        {u"BrighteningEnable", IntToText(m_brighteningEnable)},
        {u"BrighteningLevel", IntToText(m_brighteningLevel)},
        {u"BrighteningCompression", IntToText(m_brighteningCompression)},
        {u"DarkeningEnable", IntToText(m_darkeningEnable)},
        {u"DarkeningLevel", IntToText(m_darkeningLevel)},
        {u"DarkeningCompression", IntToText(m_darkeningCompression)},
        {u"ColorBoost", IntToText(m_colorBoost)},
        {u"UseExposureWarning", BoolToText(m_useExposureWarning)},
        {u"UseAutoSettings", BoolToText(m_useAutoSettings)},
    };
    for (const auto& a : attributes)
        line += QuotedAttribute(a.name, a.value) + u" ";
    return line + u"/>\n";
}

void CBatchLCE::SetDefaults()
{
    m_brighteningEnable = kDefaultBrighteningEnable;
    m_brighteningLevel = kDefaultBrighteningLevel;
    m_brighteningCompression = kDefaultBrighteningCompression;
    m_darkeningEnable = kDefaultDarkeningEnable;
    m_darkeningLevel = kDefaultDarkeningLevel;
    m_darkeningCompression = kDefaultDarkeningCompression;
    m_colorBoost = kDefaultColorBoost;
    m_useExposureWarning = kDefaultUseExposureWarning;
    m_useAutoSettings = kDefaultUseAutoSettings;
}

void CBatchSharpness::Dump() const
{
    DebugLine(CString(u"[BatchSharpness] ") + kDumpRule);
    DebugLine(u"Batch Sharpness :");
    DebugValue(u"radius\t\t\t= ", IntToText(m_radius));
    DebugValue(u"amount\t\t\t= ", IntToText(m_amount));
    DebugValue(u"threshold\t\t= ", IntToText(m_threshold));
    DebugValue(u"soften threshold\t= ", BoolToText(m_softenThreshold));
    DebugValue(u"activated\t\t= ", BoolToText(m_bActivated));
    DebugValue(u"debug info\t\t= ", m_strDebugInfo);
}

CString CBatchSharpness::GetXMLString(int indent) const
{
    // One blank between attributes, none before "/>".
    return Indent(indent) + u"<Sharpness " + QuotedAttribute(u"Activated", BoolToText(m_bActivated)) + u" " +
           QuotedAttribute(u"Amount", IntToText(m_amount)) + u" " + QuotedAttribute(u"Radius", IntToText(m_radius)) + u" " +
           QuotedAttribute(u"SoftenThreshold", BoolToText(m_softenThreshold)) + u" " +
           QuotedAttribute(u"Threshold", IntToText(m_threshold)) + u"/>\n";
}

void CBatchSharpness::SetDefaults()
{
    m_amount = kDefaultAmount;
    m_threshold = kDefaultThreshold;
    m_radius = kDefaultRadius;
    m_softenThreshold = kDefaultSoftenThreshold;
}
