// The exposure operation's settings (CBatchExposure, the "Exposure"
// element): four alternative adjustments, each a page of the operation
// dialog (brightness, levels, automatic exposure, tone curves), of which
// the current tab alone decides the one applied (12 levels, 13 automatic,
// 14 curves, any other value brightness); and the four tone curves' control
// points with their caches. Its reader is in BatchExposureImpl.h.
//
//     CBatchExposure exposure;
//     exposure.ReplacePointList(CBatchExposure::kCurveRGB, {{0, 197}, {100, 50}, {191, 0}});
//     std::array<std::vector<int>, 4> tables;
//     exposure.BuildCurveTables(/*levels=*/256, tables); // the filter's copy, under the lock
//
// Threads: the fields are set on the user-interface thread (the dialog, the
// reader) and read by the exposure filter on the engine's worker thread or
// the wizard's preview thread. The object's lock guards the four point
// lists and the curve caches: every change of a list replaces it under the
// lock (ReplacePointList), and the filter copies the lists and rebuilds the
// caches under it (BuildCurveTables). The list accessors hand out the list
// itself for the thread that changes them (the writer, the dump, the dialog
// showing them); the other fields take no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchCubicCurve.h"
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <array>
#include <mutex>
#include <vector>

class CBatchExposure : public CBatchPlusOperation
{
public:
    // The word numbers; number 4 has two words, "Red" is written for it.
    enum Word
    {
        kAutoContrastAndColor = 1, // "Exposure@Auto Contrast and Color"
        kAutoContrast = 2,         // "Exposure@Auto Contrast"
        kLevelLuminance = 3,       // "Level@Luminance"
        kRed = 4,                  // "Exposure@Red", "Level@Red"
        kLevelGreen = 5,
        kLevelBlue = 6,
        kCurveRGB = 7, // "Curve@RGB"
        kCurveRed = 8,
        kCurveGreen = 9,
        kCurveBlue = 10,
        kTabBrightness = 11, // "Tab@Brightness"
        kTabLevel = 12,
        kTabAutoExposure = 13,
        kTabCurve = 14,
    };
    // The four level records and curves, in the order they are written.
    enum Channel
    {
        kLuminance = 0,
        kChannelRed = 1,
        kChannelGreen = 2,
        kChannelBlue = 3,
    };
    struct LevelRecord
    {
        int black = 0;
        double gamma = 1.0;
        int white = 255;
    };
    static constexpr int kDefaultCurrentTab = kTabBrightness;
    static constexpr int kDefaultAutoOption = kAutoContrastAndColor;
    static constexpr int kDefaultGamma = 50;
    static constexpr int kDefaultLevelChannel = kLevelLuminance;
    static constexpr int kDefaultCurveChannel = kCurveRGB;
    static constexpr int kDefaultShowHistogram = 1;
    static constexpr int kDefaultControlWidth = 191;
    static constexpr int kDefaultControlHeight = 197;
    // The name setters' fallbacks.
    static constexpr int kFallbackTab = kTabAutoExposure;

    // The automatic exposure's clip percentage for a strength of -50 .. 50:
    // 0.5 × 20^(s/50) from 0 up (0.5 at 0, 10 at 50), 0.5 × (s/50 + 1) below
    // (0 at -50). Never written to a profile: the reader derives it.
    static double StrengthFactor(int strength);

    CBatchExposure();
    ~CBatchExposure() override = default;
    CBatchExposure(const CBatchExposure&) = delete;
    CBatchExposure& operator=(const CBatchExposure&) = delete;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // The plain fields' defaults; the activated flag, the debug info, the
    // point lists and the caches stay.
    void SetDefaults() override;

    // The word of the number after its last "@"; empty when none has it.
    CString GetShortWordOfNumber(int number) const;
    // The prefix ("Tab@", "Exposure@", "Curve@", "Level@") and the text
    // looked up; a number above 0 is stored, otherwise the fallback (13, 1,
    // 7, 3) and false.
    bool SetTabByName(const CString& text);
    bool SetAutoOptionByName(const CString& text);
    bool SetCurveChannelByName(const CString& text);
    bool SetLevelChannelByName(const CString& text);

    // The list of a curve (kCurveRGB .. kCurveBlue): for the thread that
    // changes the lists.
    const CBatchPointList& GetPointList(int curve) const;
    // The list replaced under the lock; a number that names no curve changes nothing.
    void ReplacePointList(int curve, CBatchPointList points);
    // Under the lock: each list copied (one of fewer than two points as the
    // identity, from (0, control height) to (control width, 0)), the four
    // caches computed with the levels and their tables copied out in curve
    // order. False when a cache has no table.
    bool BuildCurveTables(int levels, std::array<std::vector<int>, 4>& tables);
    // How many tables the caches built (each cache's count added).
    int GetCurveBuildCount() const;

    int GetCurrentTab() const { return m_currentTab; }
    void SetCurrentTab(int value) { m_currentTab = value; }
    int GetAutoStrength() const { return m_autoStrength; }
    void SetAutoStrength(int value) { m_autoStrength = value; }
    double GetAutoStrengthReal() const { return m_autoStrengthReal; }
    void SetAutoStrengthReal(double value) { m_autoStrengthReal = value; }
    int GetAutoOption() const { return m_autoOption; }
    void SetAutoOption(int value) { m_autoOption = value; }
    int GetAutoWarning() const { return m_autoWarning; }
    void SetAutoWarning(int value) { m_autoWarning = value; }
    int GetExposure() const { return m_exposure; }
    void SetExposure(int value) { m_exposure = value; }
    int GetFillLight() const { return m_fillLight; }
    void SetFillLight(int value) { m_fillLight = value; }
    int GetBrightness() const { return m_brightness; }
    void SetBrightness(int value) { m_brightness = value; }
    int GetContrast() const { return m_contrast; }
    void SetContrast(int value) { m_contrast = value; }
    int GetGamma() const { return m_gamma; }
    void SetGamma(int value) { m_gamma = value; }
    double GetGammaReal() const { return m_gammaReal; }
    void SetGammaReal(double value) { m_gammaReal = value; }
    int GetBrightnessWarning() const { return m_brightnessWarning; }
    void SetBrightnessWarning(int value) { m_brightnessWarning = value; }
    int GetLevelChannel() const { return m_levelChannel; }
    void SetLevelChannel(int value) { m_levelChannel = value; }
    int GetLevelWarning() const { return m_levelWarning; }
    void SetLevelWarning(int value) { m_levelWarning = value; }
    const LevelRecord& GetLevel(int channel) const { return m_levels[Index(channel)]; }
    void SetLevel(int channel, const LevelRecord& record) { m_levels[Index(channel)] = record; }
    void SetLevelBlack(int channel, int value) { m_levels[Index(channel)].black = value; }
    void SetLevelGamma(int channel, double value) { m_levels[Index(channel)].gamma = value; }
    void SetLevelWhite(int channel, int value) { m_levels[Index(channel)].white = value; }
    int GetCurveChannel() const { return m_curveChannel; }
    void SetCurveChannel(int value) { m_curveChannel = value; }
    int GetShowHistogram() const { return m_showHistogram; }
    void SetShowHistogram(int value) { m_showHistogram = value; }
    int GetCurveWarning() const { return m_curveWarning; }
    void SetCurveWarning(int value) { m_curveWarning = value; }
    int GetControlWidth() const { return m_controlWidth; }
    void SetControlWidth(int value) { m_controlWidth = value; }
    int GetControlHeight() const { return m_controlHeight; }
    void SetControlHeight(int value) { m_controlHeight = value; }

private:
    static int Index(int channel) { return channel >= kLuminance && channel <= kChannelBlue ? channel : kLuminance; }
    // The curve's slot 0 .. 3, or -1.
    static int CurveSlot(int curve) { return curve >= kCurveRGB && curve <= kCurveBlue ? curve - kCurveRGB : -1; }
    bool SetByName(const WCHAR* prefix, const CString& text, int& field, int fallback);

    mutable std::mutex m_lock; // the point lists and the caches
    int m_currentTab = kDefaultCurrentTab;
    int m_autoStrength = 0;
    double m_autoStrengthReal = 0.0;
    int m_autoOption = kDefaultAutoOption;
    int m_autoWarning = 0;
    int m_exposure = 0;
    int m_fillLight = 0;
    int m_brightness = 0;
    int m_contrast = 0;
    int m_gamma = kDefaultGamma;
    double m_gammaReal = 1.0;
    int m_brightnessWarning = 0;
    int m_levelChannel = kDefaultLevelChannel;
    int m_levelWarning = 0;
    std::array<LevelRecord, 4> m_levels{};
    int m_curveChannel = kDefaultCurveChannel;
    int m_showHistogram = kDefaultShowHistogram;
    int m_curveWarning = 0;
    int m_controlWidth = kDefaultControlWidth;
    int m_controlHeight = kDefaultControlHeight;
    std::array<CBatchPointList, 4> m_points;  // RGB, red, green, blue
    std::array<BatchCubicCurve, 4> m_curves; // never saved
};
