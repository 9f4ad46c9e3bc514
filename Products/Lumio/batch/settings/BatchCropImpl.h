// The crop settings' profile reader: "VorSystems.Lumio.BatchProcess.Crop"
// with the proportion and orientation words and the custom terms
// (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchCropImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Crop";
    CBatchCropImpl() : CBatchSettingsReader(u"BatchCropImpl") {}
    // Nothing when either is missing.
    void Read(CBatchCrop* target, const xercesc_3_2::DOMNode* element);
};
