// The exposure reader (BatchExposureImpl.h).
#include "Products/Lumio/batch/settings/BatchExposureImpl.h"

namespace
{
// The curves' full keys, in the order of the curve numbers.
constexpr const WCHAR* kCurveKeys[] = {
    u"VorSystems.Lumio.BatchProcess.Exposure.Curve.RGBCurve.Point",
    u"VorSystems.Lumio.BatchProcess.Exposure.Curve.RedCurve.Point",
    u"VorSystems.Lumio.BatchProcess.Exposure.Curve.GreenCurve.Point",
    u"VorSystems.Lumio.BatchProcess.Exposure.Curve.BlueCurve.Point",
};
// These continue the reader's own prefix, as the leading dot shows. The curve keys above are
// written in full because ReadPoints compares them with the table's rows itself.
constexpr const WCHAR* kLevelKeys[] = {u".Level.Channels.Luminance", u".Level.Channels.Red",
                                       u".Level.Channels.Green", u".Level.Channels.Blue"};
} // namespace

void CBatchExposureImpl::Read(CBatchExposure* target, const xercesc_3_2::DOMNode* element)
{
    // The target is used directly further down, so nothing that touches it may move above this
    // check.
    if (!Begin(target, element, kKeyPrefix))
        return;
    using E = CBatchExposure;
    ReadInt(u".Brightness@Exposure", target, &E::SetExposure);
    ReadInt(u".Brightness@Contrast", target, &E::SetContrast);
    ReadInt(u".Brightness@FillLight", target, &E::SetFillLight);
    ReadInt(u".Brightness@Brightness", target, &E::SetBrightness);
    ReadInt(u".Brightness@Gamma", target, &E::SetGamma);
    ReadDouble(u".Brightness@GammaDouble", target, &E::SetGammaReal);
    ReadBool(u".Brightness@Warning", target, &E::SetBrightnessWarning);
    // Must run before the next statement, which derives the factor from the strength the target
    // then holds: a strength of 50 stores 10.0.
    ReadInt(u".AutoExposure@Strength", target, &E::SetAutoStrength);
    // The clip percentage the page derived from the strength travels with it.
    target->SetAutoStrengthReal(E::StrengthFactor(target->GetAutoStrength()));
    ReadBool(u"@Activated", target, &E::SetActivated);
    ReadBool(u".AutoExposure@Warning", target, &E::SetAutoWarning);
    ReadName(u"@CurrentTab", target, &E::SetTabByName);
    ReadName(u".AutoExposure@Option", target, &E::SetAutoOptionByName);
    ReadInt(u".Curve@ControlWidth", target, &E::SetControlWidth);
    ReadInt(u".Curve@ControlHeight", target, &E::SetControlHeight);
    ReadName(u".Curve@Channel", target, &E::SetCurveChannelByName);
    ReadBool(u".Curve@Warning", target, &E::SetCurveWarning);
    ReadBool(u".Curve@ShowHistogrm", target, &E::SetShowHistogram);
    ReadBool(u".Level@Warning", target, &E::SetLevelWarning);
    ReadName(u".Level@Channel", target, &E::SetLevelChannelByName);
    ReadLevels(target);
    for (int curve = E::kCurveRGB; curve <= E::kCurveBlue; ++curve)
        target->ReplacePointList(curve, ReadPoints(kCurveKeys[curve - E::kCurveRGB]));
    End();
}

// Works on copies of the four records, starting from what the target holds, and stores them only
// after gamma, black and white have been read.
void CBatchExposureImpl::ReadLevels(CBatchExposure* target)
{
    std::array<CBatchExposure::LevelRecord, 4> records;
    for (int channel = 0; channel < 4; ++channel)
    {
        // The channel number indexes the records and kLevelKeys alike, so both must keep the same
        // order.
        records[channel] = target->GetLevel(channel);
        ReadDoubleInto((CString(kLevelKeys[channel]) + u"@gamma").GetString(), records[channel].gamma);
    }
    // A gamma not above 0, read so or held before, becomes 1.0 silently.
    for (CBatchExposure::LevelRecord& r : records)
        if (!(r.gamma > 0.0))
            r.gamma = 1.0;
    for (int channel = 0; channel < 4; ++channel)
        ReadIntInto((CString(kLevelKeys[channel]) + u"@black").GetString(), records[channel].black);
    for (int channel = 0; channel < 4; ++channel)
        ReadIntInto((CString(kLevelKeys[channel]) + u"@white").GetString(), records[channel].white);
    for (int channel = 0; channel < 4; ++channel)
        target->SetLevel(channel, records[channel]);
}

// Walks the table's rows in order, with keys in column 0 and values in column 1. A row with the
// curve's own key starts a point and the following @x and @y rows fill it: Point, @x 0, @y 200,
// Point, @x 200, @y 0 gives (0, 200) and (200, 0). With no matching row the list is empty, and
// Read then replaces the curve's old points with it.
CBatchPointList CBatchExposureImpl::ReadPoints(const CString& curveKey)
{
    CBatchPointList points;
    const CString xKey = curveKey + u"@x";
    const CString yKey = curveKey + u"@y";
    // Folded once outside the loop, since each row is compared without regard to case.
    const CString folded = CString(curveKey).MakeLower();
    for (int row = 0; row < GetRowCount(); ++row)
    {
        CXTData* keyCell = GetCell(0, row);
        if (!keyCell)
            continue;
        const CString key = keyCell->ToString();
        // A cheap first filter: it lets through any key that contains the curve's key, and the
        // exact comparisons below decide.
        if (CString(key).MakeLower().Find(folded.GetString()) < 0)
            continue;
        if (key.CompareNoCase(curveKey.GetString()) == 0)
        {
            // Starts at (0, 0), so a coordinate without a row of its own stays 0.
            points.push_back(POINT{0, 0});
            continue;
        }
        const bool isX = key.CompareNoCase(xKey.GetString()) == 0;
        // The empty test matters because back() on an empty vector is undefined; a coordinate that
        // comes before any point is dropped.
        if ((!isX && key.CompareNoCase(yKey.GetString()) != 0) || points.empty())
            continue;
        // Stays 0 when the row has no value cell.
        int value = 0;
        if (CXTData* cell = GetCell(1, row))
        {
            try
            {
                value = cell->GetInt();
            }
            catch (const CXTException&)
            {
                value = 0; // no message for a coordinate
            }
        }
        (isX ? points.back().x : points.back().y) = value;
    }
    return points;
}
