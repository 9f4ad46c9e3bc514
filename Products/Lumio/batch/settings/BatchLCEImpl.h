// The profile readers of the shadow and highlight and the sharpness
// settings: "VorSystems.Lumio.BatchProcess.LCE" and "...Sharpness" with the
// keys of their attributes (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchLCEImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.LCE";
    CBatchLCEImpl() : CBatchSettingsReader(u"BatchLCEImpl") {}
    // Nothing when either is missing.
    void Read(CBatchLCE* target, const xercesc_3_2::DOMNode* element);
};

class CBatchSharpnessImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Sharpness";
    CBatchSharpnessImpl() : CBatchSettingsReader(u"BatchSharpnessImpl") {}
    void Read(CBatchSharpness* target, const xercesc_3_2::DOMNode* element);
};
