// The colour settings' profile reader: "VorSystems.Lumio.BatchProcess.Color"
// with the tab and white-point words, the cast's values, the cast colour
// of the Channels element and the saturation (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchColorImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Color";
    CBatchColorImpl() : CBatchSettingsReader(u"BatchColorImpl") {}
    // Nothing when either is missing.
    void Read(CBatchColor* target, const xercesc_3_2::DOMNode* element);
};
