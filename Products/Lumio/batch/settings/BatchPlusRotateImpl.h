// The rotate settings' profile reader: "VorSystems.Lumio.BatchProcess.Rotate"
// with its angle, background colour, option word and two switches
// (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchPlusRotateImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Rotate";
    CBatchPlusRotateImpl() : CBatchSettingsReader(u"BatchPlusRotateImpl") {}
    // Nothing when either is missing.
    void Read(CBatchPlusRotate* target, const xercesc_3_2::DOMNode* element);
};
