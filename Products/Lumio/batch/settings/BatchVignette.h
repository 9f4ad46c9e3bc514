// The vignette operation's settings (CBatchVignette, the "Vignette"
// element): a clear area's position, size, shape and transition, the effect
// applied around it with its setting, a colour and the outline switch. Its
// reader is in BatchVignetteImpl.h.
//
//     CBatchVignette vignette;
//     vignette.SetOperationByName(u"Radial Blue"); // true: 6
//
// Plain fields without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchVignette : public CBatchPlusOperation
{
public:
    // The operations, by their position in the word list: 0 "color", 1
    // "saturation", 2 "blur", 3 "clouds", 4 "edges", 5 "radial waves", 6
    // "radial blue", 7 "zoom blue", 8 "crayon", 9 "dauber", 10 "pixelate",
    // 11 "old", 12 "glowing edges", 13 "ripple".
    static constexpr int kOperationColor = 0;
    static constexpr int kDefaultHorizontal = 500;
    static constexpr int kDefaultVertical = 500;
    static constexpr int kDefaultClear = 216;
    static constexpr int kDefaultTransition = 200;
    static constexpr int kDefaultRound = 1;
    static constexpr int kDefaultOperation = kOperationColor;
    static constexpr int kDefaultColor = 0;
    static constexpr int kDefaultShowOutline = 0;
    static constexpr int kDefaultSetting = 200;

    CBatchVignette();
    ~CBatchVignette() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Every field's default; the activated flag and the debug info stay.
    void SetDefaults() override;

    // The word's number (case ignored) and true; otherwise 0 and false.
    bool SetOperationByName(const CString& word);

    int GetHorizontal() const { return m_horizontal; }
    void SetHorizontal(int value) { m_horizontal = value; }
    int GetVertical() const { return m_vertical; }
    void SetVertical(int value) { m_vertical = value; }
    int GetClear() const { return m_clear; }
    void SetClear(int value) { m_clear = value; }
    int GetTransition() const { return m_transition; }
    void SetTransition(int value) { m_transition = value; }
    int GetRound() const { return m_round; }
    void SetRound(int value) { m_round = value; }
    int GetOperation() const { return m_operation; }
    void SetOperation(int value) { m_operation = value; }
    int GetRed() const { return m_red; }
    void SetRed(int value) { m_red = value; }
    int GetGreen() const { return m_green; }
    void SetGreen(int value) { m_green = value; }
    int GetBlue() const { return m_blue; }
    void SetBlue(int value) { m_blue = value; }
    int GetShowOutline() const { return m_showOutline; }
    void SetShowOutline(int value) { m_showOutline = value; }
    int GetSetting() const { return m_setting; }
    void SetSetting(int value) { m_setting = value; }

private:
    int m_horizontal = kDefaultHorizontal;
    int m_vertical = kDefaultVertical;
    int m_clear = kDefaultClear;
    int m_transition = kDefaultTransition;
    int m_round = kDefaultRound;
    int m_operation = kDefaultOperation;
    int m_red = kDefaultColor;
    int m_green = kDefaultColor;
    int m_blue = kDefaultColor;
    int m_showOutline = kDefaultShowOutline;
    int m_setting = kDefaultSetting;
};
