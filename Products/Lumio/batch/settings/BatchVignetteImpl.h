// The vignette settings' profile reader:
// "VorSystems.Lumio.BatchProcess.Vignette" (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchSettingsReader.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

class CBatchVignetteImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Vignette";
    CBatchVignetteImpl() : CBatchSettingsReader(u"BatchVignetteImpl") {}
    // Nothing when either is missing.
    void Read(CBatchVignette* target, const xercesc_3_2::DOMNode* element);
};
