// The exposure settings (BatchExposure.h).
#include "Products/Lumio/batch/settings/BatchExposure.h"

#include <cmath>

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// The element names of the four curves and the level records, in order.
constexpr const WCHAR* kCurveElements[] = {u"RGBCurve", u"RedCurve", u"GreenCurve", u"BlueCurve"};
// The position here is the index into m_levels, so the order must match the level channel numbers.
constexpr const WCHAR* kLevelElements[] = {u"Luminance", u"Red", u"Green", u"Blue"};
} // namespace

// Fills the word list behind the by-name setters and the writer. The prefix before "@" keeps the
// groups apart, as "Red" occurs under Exposure, Level and Curve. Exposure@Red and Level@Red share
// the number kRed; whichever of the two a lookup by number gives, its short form is "Red".
CBatchExposure::CBatchExposure()
{
    const struct
    {
        const WCHAR* word;
        int number;
    } words[] = {
        {u"Exposure@Auto Contrast and Color", kAutoContrastAndColor},
        {u"Exposure@Auto Contrast", kAutoContrast},
        {u"Exposure@Red", kRed},
        {u"Level@Luminance", kLevelLuminance},
        {u"Level@Red", kRed},
        {u"Level@Green", kLevelGreen},
        {u"Level@Blue", kLevelBlue},
        {u"Curve@RGB", kCurveRGB},
        {u"Curve@Red", kCurveRed},
        {u"Curve@Green", kCurveGreen},
        {u"Curve@Blue", kCurveBlue},
        {u"Tab@Brightness", kTabBrightness},
        {u"Tab@Level", kTabLevel},
        {u"Tab@Auto Exposure", kTabAutoExposure},
        {u"Tab@Curve", kTabCurve},
    };
    for (const auto& w : words)
        AddWord(w.word, w.number);
}

// Resets the scalar settings and the level records. The curves' point lists, the tables built from
// them, the activated flag and the debug info are not touched.
void CBatchExposure::SetDefaults()
{
    m_currentTab = kDefaultCurrentTab;
    m_autoStrength = 0;
    m_autoStrengthReal = 0.0;
    m_autoOption = kDefaultAutoOption;
    m_autoWarning = 0;
    m_exposure = 0;
    m_fillLight = 0;
    m_brightness = 0;
    m_contrast = 0;
    m_gamma = kDefaultGamma;
    m_gammaReal = 1.0;
    m_brightnessWarning = 0;
    m_levelChannel = kDefaultLevelChannel;
    m_levelWarning = 0;
    m_levels.fill(LevelRecord{});
    m_curveChannel = kDefaultCurveChannel;
    m_showHistogram = kDefaultShowHistogram;
    m_curveWarning = 0;
    m_controlWidth = kDefaultControlWidth;
    m_controlHeight = kDefaultControlHeight;
}

// Drops the group prefix for output: kCurveRGB has the word "Curve@RGB" and is written as "RGB".
CString CBatchExposure::GetShortWordOfNumber(int number) const
{
    return AfterLastOf(GetWordOfNumber(number), u"@");
}

// The shared lookup behind the four by-name setters: prefix "Curve@" with text "Red" finds
// kCurveRed. Only a number above 0 counts as found; otherwise the field is overwritten with the
// fallback and the result is false.
bool CBatchExposure::SetByName(const WCHAR* prefix, const CString& text, int& field, int fallback)
{
    const int number = GetNumberOfWord(prefix + text);
    field = number > 0 ? number : fallback;
    return number > 0;
}

// An unknown tab word falls back to kFallbackTab, a separate constant from the kDefaultCurrentTab
// that SetDefaults uses.
bool CBatchExposure::SetTabByName(const CString& text) { return SetByName(u"Tab@", text, m_currentTab, kFallbackTab); }
bool CBatchExposure::SetAutoOptionByName(const CString& text)
{
    return SetByName(u"Exposure@", text, m_autoOption, kDefaultAutoOption);
}
bool CBatchExposure::SetCurveChannelByName(const CString& text)
{
    return SetByName(u"Curve@", text, m_curveChannel, kDefaultCurveChannel);
}
bool CBatchExposure::SetLevelChannelByName(const CString& text)
{
    return SetByName(u"Level@", text, m_levelChannel, kDefaultLevelChannel);
}

// Hands out a reference to the member without taking the lock, so it must not be used while
// another thread may call ReplacePointList. A number without a slot gives the first list, whereas
// ReplacePointList ignores such a number.
const CBatchPointList& CBatchExposure::GetPointList(int curve) const
{
    const int slot = CurveSlot(curve);
    return m_points[static_cast<size_t>(slot < 0 ? 0 : slot)];
}

void CBatchExposure::ReplacePointList(int curve, CBatchPointList points)
{
    const int slot = CurveSlot(curve);
    if (slot < 0)
        return;
    // Guards against BuildCurveTables reading the list meanwhile. The caller's points were already
    // taken by value, so only a swap happens under the lock, and the old points are freed with the
    // parameter after it is released.
    std::lock_guard<std::mutex> hold(m_lock);
    m_points[static_cast<size_t>(slot)].swap(points);
}

double CBatchExposure::StrengthFactor(int strength)
{
    // The divisor is a double on purpose; whole-number division would turn every strength between
    // -49 and 49 into 0.
    const double t = strength / 50.0;
    if (t >= 0)
        return 0.5 * std::pow(10.0, t) / std::pow(0.5, t);
    return 0.5 * (t + 1);
}

// Copies one lookup table per curve into the caller's vectors, so they stay usable after the lock
// is gone. A curve without a table leaves its vector empty and makes the result false, but the
// remaining curves are still built.
bool CBatchExposure::BuildCurveTables(int levels, std::array<std::vector<int>, 4>& tables)
{
    // Held for the whole build, because Compute changes the cached curves as well as reading the
    // points.
    std::lock_guard<std::mutex> hold(m_lock);
    bool all = true;
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        // Fewer than two points: the editor's own default, the identity from
        // its bottom left to its top right.
        const CBatchPointList points = m_points[i].size() >= 2
                                           ? m_points[i]
                                           : CBatchPointList{{0, m_controlHeight}, {m_controlWidth, 0}};
        // Compute returns early when size, levels and points match its last successful build, so
        // repeated calls cost little more than the copy below. A level count or control size not
        // above 0 clears the curve.
        m_curves[i].Compute(m_controlWidth, m_controlHeight, levels, points);
        const int* table = m_curves[i].GetValues();
        if (table)
            tables[i].assign(table, table + m_curves[i].GetLength());
        else
        {
            tables[i].clear();
            all = false;
        }
    }
    return all;
}

// Sums the tables really built so far; calls answered from a kept table add nothing.
int CBatchExposure::GetCurveBuildCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    int count = 0;
    for (const BatchCubicCurve& c : m_curves)
        count += c.GetBuildCount();
    return count;
}

CString CBatchExposure::GetXMLString(int indent) const
{
    // The derived m_autoStrengthReal is left out because the reader computes it again from
    // Strength. Gamma, by contrast, is written both as a whole number and as a double, and both
    // are read back.
    CString text =
        ElementLine(indent, u"Exposure",
                    {{u"Activated", BoolToText(m_bActivated)}, {u"CurrentTab", GetShortWordOfNumber(m_currentTab)}},
                    kOpenEnd) +
        ElementLine(indent + 4, u"AutoExposure",
                    {{u"Warning", BoolToText(m_autoWarning)},
                     {u"Strength", IntToText(m_autoStrength)},
                     {u"Option", GetShortWordOfNumber(m_autoOption)}},
                    kEmptyEnd) +
        ElementLine(indent + 4, u"Brightness",
                    {{u"Warning", BoolToText(m_brightnessWarning)},
                     {u"Exposure", IntToText(m_exposure)},
                     {u"FillLight", IntToText(m_fillLight)},
                     {u"Brightness", IntToText(m_brightness)},
                     {u"Gamma", IntToText(m_gamma)},
                     {u"GammaDouble", DoubleToText(m_gammaReal)},
                     {u"Contrast", IntToText(m_contrast)}},
                    kEmptyEnd) +
        ElementLine(indent + 4, u"Level",
                    {{u"Warning", BoolToText(m_levelWarning)}, {u"Channel", GetShortWordOfNumber(m_levelChannel)}},
                    kOpenEnd) +
        Indent(indent + 8) + u"<Channels>\n";
    // One element per level record, with its name taken from the same position in kLevelElements.
    for (size_t i = 0; i < m_levels.size(); ++i)
        text += ElementLine(indent + 12, kLevelElements[i],
                            {{u"black", IntToText(m_levels[i].black)},
                             {u"gamma", DoubleToText(m_levels[i].gamma)},
                             {u"white", IntToText(m_levels[i].white)}},
                            kEmptyEnd);
    // Attribute names are part of the profile format: ShowHistogrm is spelled the same way in the
    // reader's key, and changing one side alone would lose the value.
    text += ClosingLine(indent + 8, u"Channels") + ClosingLine(indent + 4, u"Level") +
            ElementLine(indent + 4, u"Curve",
                        {{u"Warning", BoolToText(m_curveWarning)},
                         {u"ShowHistogrm", BoolToText(m_showHistogram)},
                         {u"ControlWidth", IntToText(m_controlWidth)},
                         {u"ControlHeight", IntToText(m_controlHeight)},
                         {u"Channel", GetShortWordOfNumber(m_curveChannel)}},
                        kOpenEnd);
    // The lists are read as they are: the writer runs on the thread that changes them.
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        // A curve without points gets no element. Reading that back gives an empty list again, for
        // which BuildCurveTables uses the identity.
        if (m_points[i].empty())
            continue;
        text += Indent(indent + 8) + u"<" + kCurveElements[i] + u">\n";
        for (const POINT& p : m_points[i])
            text += ElementLine(indent + 12, u"Point", {{u"x", IntToText(p.x)}, {u"y", IntToText(p.y)}}, kEmptyEnd);
        text += ClosingLine(indent + 8, kCurveElements[i]);
    }
    return text + ClosingLine(indent + 4, u"Curve") + ClosingLine(indent, u"Exposure");
}

void CBatchExposure::Dump() const
{
    DebugLine(CString(u"[BatchExposure 120] ") + kDumpRule);
    DebugLine(u"Batch Exposure :");
    // Pads each label to 32 characters so the equals signs line up: "activated" takes 13 with its
    // indent and gets 19 blanks. A longer label would not be cut.
    const auto line = [](const WCHAR* label, const CString& value) {
        CString padded = CString(u"    ") + label;
        while (padded.GetLength() < 32)
            padded += u" ";
        DebugValue(padded + u"= ", value);
    };
    line(u"activated", BoolToText(m_bActivated));
    line(u"current tab", GetShortWordOfNumber(m_currentTab));
    line(u"exposure strength", IntToText(m_autoStrength));
    line(u"exposure double strength", DoubleToText(m_autoStrengthReal));
    line(u"exposure option", GetShortWordOfNumber(m_autoOption));
    line(u"exposure warning", BoolToText(m_autoWarning));
    line(u"brightness exposure", IntToText(m_exposure));
    line(u"brightness contrast", IntToText(m_contrast));
    line(u"brightness fill light", IntToText(m_fillLight));
    line(u"brightness brightness", IntToText(m_brightness));
    line(u"brightness gamma", IntToText(m_gamma));
    line(u"brightness double gamma", DoubleToText(m_gammaReal));
    line(u"brightness warning", BoolToText(m_brightnessWarning));
    line(u"level channel", GetShortWordOfNumber(m_levelChannel));
    const WCHAR* names[] = {u"luminance", u"red", u"greeen", u"blue"};
    for (size_t i = 0; i < m_levels.size(); ++i)
    {
        // The joined label is a temporary, and its buffer lives until the call ends, which is long
        // enough because the lambda copies it at once.
        line((CString(u"level ") + names[i] + u" blacl").GetString(), IntToText(m_levels[i].black));
        line((CString(u"level ") + names[i] + u" gamma").GetString(), DoubleToText(m_levels[i].gamma));
        line((CString(u"level ") + names[i] + u" white").GetString(), IntToText(m_levels[i].white));
    }
    line(u"level warning", BoolToText(m_levelWarning));
    line(u"curve channel", GetShortWordOfNumber(m_curveChannel));
    line(u"curve show histogrm", BoolToText(m_showHistogram));
    line(u"curve warning", BoolToText(m_curveWarning));
    line(u"curve control width", IntToText(m_controlWidth));
    line(u"curve control height", IntToText(m_controlHeight));
    const WCHAR* curves[] = {u"RGB", u"Red", u"Green", u"Blue"};
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        // The count is printed even for an empty curve, so a missing list can be told from a
        // missing line.
        DebugLine(CString(curves[i]) + u" curve points = " + IntToText(static_cast<int>(m_points[i].size())));
        for (const POINT& p : m_points[i])
            DebugLine(u"        point(x, y) = " + IntToText(p.x) + u", " + IntToText(p.y));
    }
    line(u"debug info", m_strDebugInfo);
}
