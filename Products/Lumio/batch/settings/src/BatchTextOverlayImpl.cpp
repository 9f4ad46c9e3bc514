// The text overlay's readers (BatchTextOverlayImpl.h).
#include "Products/Lumio/batch/settings/BatchTextOverlayImpl.h"

#include "ElementText.h"

namespace
{
// The one key whose text is decoded from the quoted UTF-8 form.
constexpr const WCHAR* kTextValueKey = u".Text@value";
} // namespace

// Stands in as the setter for the text key, so that the string is decoded before it reaches the
// settings. It relies on m_reading, which Read sets first.
bool CBatchTextOverlayTextImpl::TakeText(const CString& text)
{
    // After the parser's references, the quoted bytes undone.
    return m_reading->SetText(DecodedAttributeText(text));
}

void CBatchTextOverlayTextImpl::Read(CBatchTextOverlayText* target, const xercesc_3_2::DOMNode* element,
                                     const CString& prefix)
{
    if (!Begin(target, element, prefix))
        return;
    using T = CBatchTextOverlayText;
    // Has to come before the next line, whose setter is TakeText on this reader and not a method
    // of the target.
    m_reading = target;
    // The text part's prefix already ends in .Text when the overlay calls, so the full key ends in
    // .Text.Text@value: the inner element inside the outer one.
    ReadName(kTextValueKey, this, &CBatchTextOverlayTextImpl::TakeText);
    ReadInt(u".Margins@left", target, &T::SetMarginLeft);
    ReadInt(u".Margins@right", target, &T::SetMarginRight);
    ReadInt(u".Margins@top", target, &T::SetMarginTop);
    ReadInt(u".Margins@bottom", target, &T::SetMarginBottom);
    ReadDouble(u".Rotate@angle", target, &T::SetAngle);
    ReadBool(u".Box.Border@enabled", target, &T::SetBorderEnabled);
    ReadInt(u".Box.Border@thickness", target, &T::SetBorderThickness);
    ReadInt(u".Box.Border@opacity", target, &T::SetBorderOpacity);
    ReadInt(u".Box.Border.Color@red", target, &T::SetBorderRed);
    ReadInt(u".Box.Border.Color@green", target, &T::SetBorderGreen);
    ReadInt(u".Box.Border.Color@blue", target, &T::SetBorderBlue);
    ReadBool(u".Box.Fill@enabled", target, &T::SetFillEnabled);
    ReadInt(u".Box.Fill@opacity", target, &T::SetFillOpacity);
    ReadInt(u".Box.Fill.Color@red", target, &T::SetFillRed);
    ReadInt(u".Box.Fill.Color@green", target, &T::SetFillGreen);
    ReadInt(u".Box.Fill.Color@blue", target, &T::SetFillBlue);
    // Offset and value of an edge are read independently, so one can be refused without losing the
    // other.
    ReadName(u".Box.Location.Left@offset", target, &T::SetLeftOffsetByName);
    ReadInt(u".Box.Location.Left@value", target, &T::SetLeftValue);
    ReadName(u".Box.Location.Right@offset", target, &T::SetRightOffsetByName);
    ReadInt(u".Box.Location.Right@value", target, &T::SetRightValue);
    ReadName(u".Box.Location.Top@offset", target, &T::SetTopOffsetByName);
    ReadInt(u".Box.Location.Top@value", target, &T::SetTopValue);
    ReadName(u".Box.Location.Bottom@offset", target, &T::SetBottomOffsetByName);
    ReadInt(u".Box.Location.Bottom@value", target, &T::SetBottomValue);
    // The font reader gets the same element but no prefix, so it has to know its own key path.
    m_font.Read(&target->GetFont(), element);
    End();
}

// The two effects readers share one class and differ by these default prefixes, which apply when
// Read is given an empty one.
CBatchTextOverlayImpl::CBatchTextOverlayImpl()
    : CBatchSettingsReader(u"BatchTextOverlayImpl"), m_textEffects(CString(kKeyPrefix) + u".TextEffects"),
      m_boxEffects(CString(kKeyPrefix) + u".BoxEffects")
{
}

// Reads the overlay's own two attributes, then lets the part readers work on the same element. As
// they start from the top again, they need full prefixes: the left margin is found under
// kKeyPrefix + .Text.Margins@left.
void CBatchTextOverlayImpl::Read(CBatchTextOverlay* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    ReadBool(u"@Activated", target, &CBatchTextOverlay::SetActivated);
    ReadName(u"@tab", target, &CBatchTextOverlay::SetTabByName);
    // The overlay's table is no longer needed here, since the part readers look up keys in their
    // own tables.
    End();
    m_text.Read(&target->m_text, element, CString(kKeyPrefix) + u".Text");
    m_textEffects.Read(&target->m_textEffects, element, CString(kKeyPrefix) + u".TextEffects");
    m_boxEffects.Read(&target->m_boxEffects, element, CString(kKeyPrefix) + u".BoxEffects");
}
