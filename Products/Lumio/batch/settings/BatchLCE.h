// The shadow and highlight operation (CBatchLCE, the "LCE" element: local
// contrast enhancement brightening dark areas and darkening bright ones,
// each with an enable switch, a level and a compression, and a colour
// boost) and the sharpness operation (CBatchSharpness, the "Sharpness"
// element: an unsharp mask). Their readers are in BatchLCEImpl.h.
//
//     CBatchSharpness sharpness;
//     sharpness.GetXMLString(12);
//     // "            <Sharpness Activated="false" Amount="100" Radius="5" SoftenThreshold="true" Threshold="10"/>\n"
//
// Plain fields without checks. The shadow and highlight filter writes its
// automatic values into the object on the engine's or the preview's thread
// while "use automatic settings" is on, without a lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchLCE : public CBatchPlusOperation
{
public:
    static constexpr int kDefaultBrighteningEnable = 1;
    static constexpr int kDefaultBrighteningLevel = 100;
    static constexpr int kDefaultBrighteningCompression = 0;
    static constexpr int kDefaultDarkeningEnable = 1;
    static constexpr int kDefaultDarkeningLevel = 100;
    static constexpr int kDefaultDarkeningCompression = 0;
    static constexpr int kDefaultColorBoost = 67;
    static constexpr int kDefaultUseExposureWarning = 0;
    static constexpr int kDefaultUseAutoSettings = 0;

    CBatchLCE() = default;
    ~CBatchLCE() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // The defaults above; the activated flag and the debug info stay.
    void SetDefaults() override;

    int GetBrighteningEnable() const { return m_brighteningEnable; }
    void SetBrighteningEnable(int value) { m_brighteningEnable = value; }
    int* GetBrighteningLevel() { return &m_brighteningLevel; }
    void SetBrighteningLevel(int value) { m_brighteningLevel = value; }
    int* GetBrighteningCompression() { return &m_brighteningCompression; }
    void SetBrighteningCompression(int value) { m_brighteningCompression = value; }
    int GetDarkeningEnable() const { return m_darkeningEnable; }
    void SetDarkeningEnable(int value) { m_darkeningEnable = value; }
    int* GetDarkeningLevel() { return &m_darkeningLevel; }
    void SetDarkeningLevel(int value) { m_darkeningLevel = value; }
    int* GetDarkeningCompression() { return &m_darkeningCompression; }
    void SetDarkeningCompression(int value) { m_darkeningCompression = value; }
    int* GetColorBoost() { return &m_colorBoost; }
    void SetColorBoost(int value) { m_colorBoost = value; }
    int GetUseExposureWarning() const { return m_useExposureWarning; }
    void SetUseExposureWarning(int value) { m_useExposureWarning = value; }
    int GetUseAutoSettings() const { return m_useAutoSettings; }
    void SetUseAutoSettings(int value) { m_useAutoSettings = value; }

private:
    int m_brighteningEnable = kDefaultBrighteningEnable;
    int m_brighteningLevel = kDefaultBrighteningLevel;
    int m_brighteningCompression = kDefaultBrighteningCompression;
    int m_darkeningEnable = kDefaultDarkeningEnable;
    int m_darkeningLevel = kDefaultDarkeningLevel;
    int m_darkeningCompression = kDefaultDarkeningCompression;
    int m_colorBoost = kDefaultColorBoost;
    int m_useExposureWarning = kDefaultUseExposureWarning;
    int m_useAutoSettings = kDefaultUseAutoSettings;
};

class CBatchSharpness : public CBatchPlusOperation
{
public:
    static constexpr int kDefaultAmount = 100;
    static constexpr int kDefaultThreshold = 10;
    static constexpr int kDefaultRadius = 5;
    static constexpr int kDefaultSoftenThreshold = 1;

    CBatchSharpness() = default;
    ~CBatchSharpness() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    void SetDefaults() override;

    int* GetAmount() { return &m_amount; }
    void SetAmount(int value) { m_amount = value; }
    int* GetThreshold() { return &m_threshold; }
    void SetThreshold(int value) { m_threshold = value; }
    int* GetRadius() { return &m_radius; }
    void SetRadius(int value) { m_radius = value; }
    int GetSoftenThreshold() const { return m_softenThreshold; }
    void SetSoftenThreshold(int value) { m_softenThreshold = value; }

private:
    int m_amount = kDefaultAmount;
    int m_threshold = kDefaultThreshold;
    int m_radius = kDefaultRadius;
    int m_softenThreshold = kDefaultSoftenThreshold;
};
