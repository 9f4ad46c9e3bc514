// The reader of a text or box effect: "@BlendMode" under its prefix
// ("VorSystems.Lumio.BatchProcess.TextOverlay.TextEffects" or
// "....BoxEffects"), then the bevel, the shadow and the effects under the
// prefix and ".Bevel", ".Shadow", ".Effects" (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchOverlayEffectsImpl.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayEffect.h"

class CBatchTextOverlayEffectImpl : public CBatchSettingsReader
{
public:
    explicit CBatchTextOverlayEffectImpl(const CString& defaultPrefix)
        : CBatchSettingsReader(u"BatchTextOverlayEffectImpl"), m_defaultPrefix(defaultPrefix)
    {
    }
    // Nothing when the target or the element is missing.
    void Read(CBatchTextOverlayEffect* target, const xercesc_3_2::DOMNode* element, const CString& prefix);

private:
    CString m_defaultPrefix;
};
