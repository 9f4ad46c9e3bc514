// The text overlay font's reader: the fixed prefix
// "VorSystems.Lumio.BatchProcess.TextOverlay.Text.Font" whatever its
// caller's (BatchSettingsReader.h). The character set is not in a profile.
#pragma once

#include "Products/Lumio/batch/settings/BatchFont.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchFontImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.TextOverlay.Text.Font";
    CBatchFontImpl() : CBatchSettingsReader(u"BatchFontImpl") {}
    // Nothing when either is missing.
    void Read(CBatchFont* target, const xercesc_3_2::DOMNode* element);
};
