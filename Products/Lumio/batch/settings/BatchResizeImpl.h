// The resize settings' profile reader: "VorSystems.Lumio.BatchProcess.Resize"
// with its five words, the four target sizes and the bar colour
// (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchResizeImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Resize";
    CBatchResizeImpl() : CBatchSettingsReader(u"BatchResizeImpl") {}
    // Nothing when either is missing.
    void Read(CBatchPlusResize* target, const xercesc_3_2::DOMNode* element);
};
