// The text overlay's readers: "VorSystems.Lumio.BatchProcess.TextOverlay"
// with "@Activated" and "@tab", then the text part under ".Text" (its
// value decoded from the quoted UTF-8 form, then the font), the text
// effects under ".TextEffects" and the box effects under ".BoxEffects"
// (BatchSettingsReader.h). Each part's complaints go to its own debug info.
#pragma once

#include "Products/Lumio/batch/settings/BatchFontImpl.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayEffectImpl.h"

class CBatchTextOverlayTextImpl : public CBatchSettingsReader
{
public:
    CBatchTextOverlayTextImpl() : CBatchSettingsReader(u"BatchTextOverlayTextImpl") {}
    // Nothing when the target or the element is missing.
    void Read(CBatchTextOverlayText* target, const xercesc_3_2::DOMNode* element, const CString& prefix);

private:
    // The text value decoded into the part being read.
    bool TakeText(const CString& text);
    CBatchFontImpl m_font;
    CBatchTextOverlayText* m_reading = nullptr;
};

class CBatchTextOverlayImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.TextOverlay";
    CBatchTextOverlayImpl();
    // Nothing when either is missing.
    void Read(CBatchTextOverlay* target, const xercesc_3_2::DOMNode* element);

private:
    CBatchTextOverlayTextImpl m_text;
    CBatchTextOverlayEffectImpl m_textEffects;
    CBatchTextOverlayEffectImpl m_boxEffects;
};
