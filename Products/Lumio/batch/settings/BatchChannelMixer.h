// Two small operations of a batch: the channel mixer (CBatchChannelMixer,
// the "ChannelMixer" element: a mix of the red, green and blue channels and a
// brightness change) and sepia (CBatchSepia, the "Sepia" element: a fixed
// toning, no settings of its own). Their profile readers are in
// BatchChannelMixerImpl.h.
//
//     CBatchChannelMixer mixer;
//     mixer.GetXMLString(12);
//     // "            <ChannelMixer Activated="false" Red="30" Green="59" Blue="11" Brightness="0" />\n"
//
// Plain fields without checks: the ranges a user can enter are the dialog's.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchChannelMixer : public CBatchPlusOperation
{
public:
    static constexpr int kDefaultRed = 30;
    static constexpr int kDefaultGreen = 59;
    static constexpr int kDefaultBlue = 11;
    static constexpr int kDefaultBrightness = 0;

    CBatchChannelMixer() = default;
    ~CBatchChannelMixer() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Red 30, green 59, blue 11, brightness 0; the activated flag stays.
    void SetDefaults() override;

    int GetRed() const { return m_red; }
    void SetRed(int value) { m_red = value; }
    int GetGreen() const { return m_green; }
    void SetGreen(int value) { m_green = value; }
    int GetBlue() const { return m_blue; }
    void SetBlue(int value) { m_blue = value; }
    int GetBrightness() const { return m_brightness; }
    void SetBrightness(int value) { m_brightness = value; }

private:
    int m_red = kDefaultRed;
    int m_green = kDefaultGreen;
    int m_blue = kDefaultBlue;
    int m_brightness = kDefaultBrightness;
};

// Keeps the base's empty SetDefaults: it has nothing to reset.
class CBatchSepia : public CBatchPlusOperation
{
public:
    CBatchSepia() = default;
    ~CBatchSepia() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
};
