// The settings reader frame (BatchSettingsReader.h).
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

#include "Products/Lumio/batch/profiles/XMLDocument.h"

namespace
{
// The lines of the readers' trace tags.
constexpr int kTraceIntLine = 32;
// A refused double leaves two trace lines, the key and then the message, hence two numbers.
constexpr int kTraceDoubleKeyLine = 67;
constexpr int kTraceDoubleLine = 68;
constexpr int kTraceBoolLine = 85;
} // namespace

// Must succeed before any Take call, since it sets the target and prefix they rely on. A null
// argument returns false and leaves the reader unchanged. The target is borrowed, not owned.
bool CBatchSettingsReader::Begin(CBatchPlusOperation* target, const xercesc_3_2::DOMNode* element,
                                 const CString& keyPrefix)
{
    if (!target || !element)
        return false;
    m_target = target;
    m_keyPrefix = keyPrefix;
    // Clears what an earlier reading may have left, so that old keys cannot be found for this
    // element.
    RemoveAll();
    FillXTable(element, *this, kXTFillElementsAndAttributes);
    return true;
}

// Clears the table only; m_keyPrefix keeps its value, which CBatchTextOverlayEffectImpl::Read uses
// afterwards.
void CBatchSettingsReader::End() { RemoveAll(); }

// Hands the full key back to the caller, who needs it for the report if the conversion fails. Null
// means that the element has no such key.
CXTData* CBatchSettingsReader::Find(const WCHAR* suffix, CString& key)
{
    key = m_keyPrefix + suffix;
    return XTLookupValue(*this, key);
}

// A bad value does not stop the reading: it is noted in the target's debug info and traced, and
// the caller returns false.
void CBatchSettingsReader::Refuse(const CString& key, const CXTData& value, const CXTException& failure, int line)
{
    m_target->AddDebugInfo(u"invalid value : " + key + u" = " + value.ToString());
    XTTrace(u"[%s %d] >> exception message = %s", m_stem.GetString(), line, failure.GetMessage().GetString());
}

// A missing key and a bad value both return false with value untouched, but only the bad value is
// reported.
bool CBatchSettingsReader::TakeInt(const WCHAR* suffix, int& value)
{
    CString key;
    CXTData* found = Find(suffix, key);
    if (!found)
        return false;
    try
    {
        value = found->GetInt();
        return true;
    }
    catch (const CXTException& failure)
    {
        Refuse(key, *found, failure, kTraceIntLine);
        return false;
    }
}

bool CBatchSettingsReader::TakeDouble(const WCHAR* suffix, double& value)
{
    CString key;
    CXTData* found = Find(suffix, key);
    if (!found)
        return false;
    try
    {
        value = found->GetDouble();
        return true;
    }
    catch (const CXTException& failure)
    {
        XTTrace(u"[%s %d] >> key = %s", m_stem.GetString(), kTraceDoubleKeyLine, key.GetString());
        Refuse(key, *found, failure, kTraceDoubleLine);
        return false;
    }
}

bool CBatchSettingsReader::TakeBool(const WCHAR* suffix, int& value)
{
    CString key;
    CXTData* found = Find(suffix, key);
    if (!found)
        return false;
    try
    {
        // The flag is kept as an int, so the result is brought to exactly 1 or 0.
        value = found->GetBool() ? 1 : 0;
        return true;
    }
    catch (const CXTException& failure)
    {
        Refuse(key, *found, failure, kTraceBoolLine);
        return false;
    }
}

// Text needs no conversion that could be refused, so there is no catch here; a missing key is the
// one case that returns false.
bool CBatchSettingsReader::TakeText(const WCHAR* suffix, CString& key, CString& text)
{
    CXTData* found = Find(suffix, key);
    if (!found)
        return false;
    text = found->ToString();
    return true;
}
