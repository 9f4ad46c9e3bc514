// The channel mixer and sepia settings (BatchChannelMixer.h).
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"

#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// An attribute as the profile writes it: name="value" and one blank.
CString SpacedAttribute(const WCHAR* name, const CString& value) { return CString(name) + u"=\"" + value + u"\" "; }
} // namespace

// Lists the mixer's state as labelled debug lines and changes nothing. The debug info shows up
// here but not in the profile text.
void CBatchChannelMixer::Dump() const
{
    DebugLine(CString(u"[BatchChannelMixer] ") + kDumpRule);
    DebugLine(u"Batch Channel Mixer :");
    DebugValue(u"Activated\t\t= ", BoolToText(m_bActivated));
    DebugValue(u"Red\t\t\t= ", IntToText(m_red));
    DebugValue(u"Green\t\t\t= ", IntToText(m_green));
    DebugValue(u"Blue\t\t\t= ", IntToText(m_blue));
    DebugValue(u"Brightness\t\t= ", IntToText(m_brightness));
    DebugValue(u"debuginfo\t\t= ", m_strDebugInfo);
}

CString CBatchChannelMixer::GetXMLString(int indent) const
{
    // SpacedAttribute leaves a blank after each value, so the closing mark needs none of its own:
    // a red of 10 gives Red="10", a blank, then the next name. The attribute names are the ones
    // CBatchChannelMixerImpl::Read asks for, so rename them in both places.
    return Indent(indent) + u"<ChannelMixer " + SpacedAttribute(u"Activated", BoolToText(m_bActivated)) +
           SpacedAttribute(u"Red", IntToText(m_red)) + SpacedAttribute(u"Green", IntToText(m_green)) +
           SpacedAttribute(u"Blue", IntToText(m_blue)) + SpacedAttribute(u"Brightness", IntToText(m_brightness)) + u"/>\n";
}

// Resets the four mixer values only; the activated flag and the debug info stay as they are.
void CBatchChannelMixer::SetDefaults()
{
    m_red = kDefaultRed;
    m_green = kDefaultGreen;
    m_blue = kDefaultBlue;
    m_brightness = kDefaultBrightness;
}

void CBatchSepia::Dump() const
{
    DebugLine(CString(u"[BatchSepia] ") + kDumpRule);
    DebugLine(u"Batch Sepia :");
    DebugValue(u"Activated\t\t= ", BoolToText(m_bActivated));
    DebugValue(u"debuginfo\t\t= ", m_strDebugInfo);
}

// The activated flag is the whole content of the element.
CString CBatchSepia::GetXMLString(int indent) const
{
    return Indent(indent) + u"<Sepia " + SpacedAttribute(u"Activated", BoolToText(m_bActivated)) + u"/>\n";
}
