// The readers of the overlay effects, their eleven kinds, the bevel and
// the shadow (BatchSettingsReader.h): each is given its target, the
// profile element (the text overlay's) and the key prefix of its element,
// such as "VorSystems.Lumio.BatchProcess.TextOverlay.TextEffects.Effects".
#pragma once

#include "Products/Lumio/batch/settings/BatchOverlayEffects.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

// A small settings object's reader: its fields in the shape's read order,
// ints and switches; what does not read goes to the object's own debug info.
class CBatchFieldSettingsImpl : public CBatchSettingsReader
{
public:
    explicit CBatchFieldSettingsImpl(const WCHAR* stem) : CBatchSettingsReader(stem) {}
    // Nothing when the target or the element is missing.
    void Read(CBatchFieldSettings* target, const xercesc_3_2::DOMNode* element, const CString& prefix);
};

template <class Kind>
class CBatchFieldKindImpl : public CBatchFieldSettingsImpl
{
public:
    CBatchFieldKindImpl() : CBatchFieldSettingsImpl(Kind::kShape.readerStem) {}
    void Read(Kind* target, const xercesc_3_2::DOMNode* element, const CString& prefix)
    {
        CBatchFieldSettingsImpl::Read(target, element, prefix);
    }
};
using CBatchOverlayEffectsBlurImpl = CBatchFieldKindImpl<CBatchOverlayEffectsBlur>;
using CBatchOverlayEffectsTilesImpl = CBatchFieldKindImpl<CBatchOverlayEffectsTiles>;
using CBatchOverlayEffectsWeaveImpl = CBatchFieldKindImpl<CBatchOverlayEffectsWeave>;
using CBatchOverlayEffectsShiftImpl = CBatchFieldKindImpl<CBatchOverlayEffectsShift>;
using CBatchOverlayEffectsSwirlImpl = CBatchFieldKindImpl<CBatchOverlayEffectsSwirl>;
using CBatchOverlayEffectsDauberImpl = CBatchFieldKindImpl<CBatchOverlayEffectsDauber>;
using CBatchOverlayEffectsSpreadImpl = CBatchFieldKindImpl<CBatchOverlayEffectsSpread>;
using CBatchOverlayEffectsRippleImpl = CBatchFieldKindImpl<CBatchOverlayEffectsRipple>;
using CBatchOverlayEffectsStripesImpl = CBatchFieldKindImpl<CBatchOverlayEffectsStripes>;
using CBatchOverlayEffectsPixelateImpl = CBatchFieldKindImpl<CBatchOverlayEffectsPixelate>;
using CBatchOverlayEffectsFurryEdgesImpl = CBatchFieldKindImpl<CBatchOverlayEffectsFurryEdges>;
using CBatchOverlayBevelImpl = CBatchFieldKindImpl<CBatchOverlayBevel>;
using CBatchOverlayShadowImpl = CBatchFieldKindImpl<CBatchOverlayShadow>;

class CBatchOverlayEffectsImpl : public CBatchSettingsReader
{
public:
    CBatchOverlayEffectsImpl() : CBatchSettingsReader(u"BatchOverlayEffectsImpl") {}
    // "@enabled" and "@option" into the effects, then each kind from its
    // element (the prefix, "." and the kind's element name).
    void Read(CBatchOverlayEffects* target, const xercesc_3_2::DOMNode* element, const CString& prefix);

private:
    CBatchOverlayEffectsBlurImpl m_blur;
    CBatchOverlayEffectsTilesImpl m_tiles;
    CBatchOverlayEffectsWeaveImpl m_weave;
    CBatchOverlayEffectsShiftImpl m_shift;
    CBatchOverlayEffectsSwirlImpl m_swirl;
    CBatchOverlayEffectsDauberImpl m_dauber;
    CBatchOverlayEffectsSpreadImpl m_spread;
    CBatchOverlayEffectsRippleImpl m_ripple;
    CBatchOverlayEffectsStripesImpl m_stripes;
    CBatchOverlayEffectsPixelateImpl m_pixelate;
    CBatchOverlayEffectsFurryEdgesImpl m_furryEdges;
};
