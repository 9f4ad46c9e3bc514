// The output options' reader: "VorSystems.Lumio.BatchProcess.OutputOption"
// (BatchSettingsReader.h), with two reads of its own: the three free texts
// decoded from the quoted UTF-8 form before their setters, and the
// encoder settings block read from hexadecimal digits ("0": none). A block
// shorter than its four-byte size prefix, or than the size it states, is
// not taken and named as an invalid value.
#pragma once

#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchOutputOptionImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.OutputOption";
    CBatchOutputOptionImpl() : CBatchSettingsReader(u"BatchOutputOptionImpl") {}
    // Nothing when either is missing.
    void Read(CBatchOutputOption* target, const xercesc_3_2::DOMNode* element);

private:
    void ReadDecodedName(const WCHAR* suffix, CBatchOutputOption* target,
                         bool (CBatchOutputOption::*setter)(const CString&));
    void ReadHexBlock(const WCHAR* suffix, CBatchOutputOption* target);
};
