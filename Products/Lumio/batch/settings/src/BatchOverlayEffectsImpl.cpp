// The overlay effects' readers (BatchOverlayEffectsImpl.h).
#include "Products/Lumio/batch/settings/BatchOverlayEffectsImpl.h"

// Reads overlay effect settings from a profile element into their objects. One generic reader
// serves the kinds: it walks the shape's read order, looks up "@" plus the field name, and stores
// a boolean or an integer straight into the field. The reader of the whole set takes the switch
// and the chosen effect, then hands the same element to one reader per kind with a longer prefix.
// Nothing is read when Begin refuses.
void CBatchFieldSettingsImpl::Read(CBatchFieldSettings* target, const xercesc_3_2::DOMNode* element,
                                   const CString& prefix)
{
    if (!Begin(target, element, prefix))
        return;
    const CBatchFieldShape& shape = target->GetShape();
    for (const int* i = shape.read; *i >= 0; ++i)
    {
        const CString suffix = CString(u"@") + shape.fields[*i].name;
        if (shape.fields[*i].isSwitch)
            ReadBoolInto(suffix.GetString(), *target->FieldAddress(*i));
        else
            ReadIntInto(suffix.GetString(), *target->FieldAddress(*i));
    }
    End();
}

void CBatchOverlayEffectsImpl::Read(CBatchOverlayEffects* target, const xercesc_3_2::DOMNode* element,
                                    const CString& prefix)
{
    if (!Begin(target, element, prefix))
        return;
    ReadBool(u"@enabled", target, &CBatchOverlayEffects::SetEnabled);
    ReadName(u"@option", target, &CBatchOverlayEffects::SetOptionByName);
    // Ends this reader's own pass first; each kind then runs its own Begin and End.
    End();
    // The suffix must equal the element name in the kind's shape, under which GetXMLString wrote
    // it.
    m_blur.Read(&target->m_blur, element, prefix + u".Blur");
    m_tiles.Read(&target->m_tiles, element, prefix + u".Tiles");
    m_weave.Read(&target->m_weave, element, prefix + u".Weave");
    m_shift.Read(&target->m_shift, element, prefix + u".Shift");
    m_swirl.Read(&target->m_swirl, element, prefix + u".Swirl");
    m_dauber.Read(&target->m_dauber, element, prefix + u".Dauber");
    m_spread.Read(&target->m_spread, element, prefix + u".Spread");
    m_ripple.Read(&target->m_ripple, element, prefix + u".Ripple");
    m_stripes.Read(&target->m_stripes, element, prefix + u".Stripes");
    m_pixelate.Read(&target->m_pixelate, element, prefix + u".Pixelate");
    m_furryEdges.Read(&target->m_furryEdges, element, prefix + u".FurryEdges");
}
