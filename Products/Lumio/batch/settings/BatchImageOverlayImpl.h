// The image overlay's readers: "VorSystems.Lumio.BatchProcess.ImageOverlay"
// with "@Activated", "@tab" and "@Modified", then the placement part under
// ".Misc" and the picture part under ".Image", whose path is decoded from
// the quoted UTF-8 form and loads the picture (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchImageOverlayMiscImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.ImageOverlay.Misc";
    CBatchImageOverlayMiscImpl() : CBatchSettingsReader(u"BatchImageOverlayMiscImpl") {}
    void Read(CBatchImageOverlayMisc* target, const xercesc_3_2::DOMNode* element);
};

class CBatchImageOverlayImageImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.ImageOverlay.Image";
    CBatchImageOverlayImageImpl() : CBatchSettingsReader(u"BatchImageOverlayImageImpl") {}
    void Read(CBatchImageOverlayImage* target, const xercesc_3_2::DOMNode* element);

private:
    bool TakePath(const CString& text);
    CBatchImageOverlayImage* m_reading = nullptr;
};

class CBatchImageOverlayImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.ImageOverlay";
    CBatchImageOverlayImpl() : CBatchSettingsReader(u"BatchImageOverlayImpl") {}
    // Nothing when either is missing.
    void Read(CBatchImageOverlay* target, const xercesc_3_2::DOMNode* element);

private:
    CBatchImageOverlayMiscImpl m_misc;
    CBatchImageOverlayImageImpl m_image;
};
