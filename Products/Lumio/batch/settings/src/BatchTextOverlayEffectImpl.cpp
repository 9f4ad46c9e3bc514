// The text and box effects' reader (BatchTextOverlayEffectImpl.h).
#include "Products/Lumio/batch/settings/BatchTextOverlayEffectImpl.h"

// Reads the blend mode of one effects element, then hands the bevel, shadow and effects to their
// own readers with longer prefixes. An empty prefix means m_defaultPrefix.
void CBatchTextOverlayEffectImpl::Read(CBatchTextOverlayEffect* target, const xercesc_3_2::DOMNode* element,
                                       const CString& prefix)
{
    if (!Begin(target, element, prefix.IsEmpty() ? m_defaultPrefix : prefix))
        return;
    ReadName(u"@BlendMode", target, &CBatchTextOverlayEffect::SetBlendModeByName);
    End();
    // End leaves m_keyPrefix alone, so this is the prefix really used, given or default.
    const CString used = m_keyPrefix;
    CBatchOverlayBevelImpl().Read(&target->m_bevel, element, used + u".Bevel");
    CBatchOverlayShadowImpl().Read(&target->m_shadow, element, used + u".Shadow");
    CBatchOverlayEffectsImpl().Read(&target->m_effects, element, used + u".Effects");
}
