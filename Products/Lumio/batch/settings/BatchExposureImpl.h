// The exposure settings' profile reader:
// "VorSystems.Lumio.BatchProcess.Exposure" with the brightness, automatic
// exposure, level and curve keys, then the four curves' Point elements in
// document order (BatchSettingsReader.h).
#pragma once

#include "Products/Lumio/batch/settings/BatchExposure.h"
#include "Products/Lumio/batch/settings/BatchSettingsReader.h"

class CBatchExposureImpl : public CBatchSettingsReader
{
public:
    static constexpr const WCHAR* kKeyPrefix = u"VorSystems.Lumio.BatchProcess.Exposure";
    CBatchExposureImpl() : CBatchSettingsReader(u"BatchExposureImpl") {}
    // Nothing when either is missing.
    void Read(CBatchExposure* target, const xercesc_3_2::DOMNode* element);

private:
    // The curve's points from the rows whose key contains the curve key:
    // each row of the key itself a new point (0, 0), "@x" and "@y" rows its
    // coordinates (a value that is no int leaves 0, without a message).
    CBatchPointList ReadPoints(const CString& curveKey);
    // Levels, set at the end of the read: the gamma of each level record
    // that is not above 0 becomes 1.0.
    void ReadLevels(CBatchExposure* target);
};
