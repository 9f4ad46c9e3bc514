// The noise removal settings' profile reader:
// "VorSystems.Lumio.BatchProcess.NoiseRemoval" (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchNoiseRemovalImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.NoiseRemoval";
    CBatchNoiseRemovalImpl() : CBatchSettingsReader(u"BatchNoiseRemovalImpl") {}
    // Nothing when either is missing.
    void Read(CBatchNoiseRemoval* target, const xercesc_3_2::DOMNode* element);
};
