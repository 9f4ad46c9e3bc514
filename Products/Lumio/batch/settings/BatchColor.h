// The colour operation's settings (CBatchColor, the "Color" element): a
// colour-cast correction (cast colour, strength, tint, temperature,
// white-point choice) and a saturation change; the current tab decides
// which one the filter applies (8 saturation, any other value the cast).
// Its reader is in BatchColorImpl.h.
//
//     CBatchColor color;
//     color.SetWhitePointByName(u"tungsten"); // true: 4
//     color.SetTabByName(u"Saturation");      // true: 8
//
// Plain fields without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchColor : public CBatchPlusOperation
{
public:
    // The word numbers: white points 0 to 6, then the tabs.
    enum Word
    {
        kCustom = 0, // "Custom"
        kSunny = 1,
        kCloudy = 2,
        kShade = 3,
        kTungsten = 4,
        kFluorescent = 5,
        kFlash = 6,
        kTabColorCast = 7,  // "Tab@Color Cast"
        kTabSaturation = 8, // "Tab@Saturation"
    };
    static constexpr int kDefaultCurrentTab = kTabColorCast;
    static constexpr int kDefaultTint = 5;
    static constexpr int kDefaultCast = 255;
    static constexpr int kDefaultStrength = 100;
    static constexpr int kDefaultWhitePoint = kCustom;
    static constexpr int kDefaultTemperature = 4920;
    static constexpr int kDefaultSaturation = 0;

    CBatchColor();
    ~CBatchColor() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Every field's default; the activated flag and the debug info stay.
    void SetDefaults() override;

    // The word of the number after its last "@"; empty when none has it.
    CString GetShortWordOfNumber(int number) const;
    // "Tab@" and the text; a number above 0 is stored, otherwise 7 and false.
    bool SetTabByName(const CString& text);
    // The text itself; a word of the list (0 or more) is stored, otherwise 0 and false.
    bool SetWhitePointByName(const CString& text);

    int GetCurrentTab() const { return m_currentTab; }
    void SetCurrentTab(int value) { m_currentTab = value; }
    int GetTint() const { return m_tint; }
    void SetTint(int value) { m_tint = value; }
    int GetRed() const { return m_red; }
    void SetRed(int value) { m_red = value; }
    int GetGreen() const { return m_green; }
    void SetGreen(int value) { m_green = value; }
    int GetBlue() const { return m_blue; }
    void SetBlue(int value) { m_blue = value; }
    int GetStrength() const { return m_strength; }
    void SetStrength(int value) { m_strength = value; }
    int GetWhitePoint() const { return m_whitePoint; }
    void SetWhitePoint(int value) { m_whitePoint = value; }
    int GetTemperature() const { return m_temperature; }
    void SetTemperature(int value) { m_temperature = value; }
    int GetSaturation() const { return m_saturation; }
    void SetSaturation(int value) { m_saturation = value; }

private:
    int m_currentTab = kDefaultCurrentTab;
    int m_tint = kDefaultTint;
    int m_red = kDefaultCast;
    int m_green = kDefaultCast;
    int m_blue = kDefaultCast;
    int m_strength = kDefaultStrength;
    int m_whitePoint = kDefaultWhitePoint;
    int m_temperature = kDefaultTemperature;
    int m_saturation = kDefaultSaturation;
};
