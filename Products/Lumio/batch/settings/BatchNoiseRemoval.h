// The noise removal operation's settings (CBatchNoiseRemoval, the
// "NoiseRemoval" element): one of five methods, the amount of noise
// reduction, a radius no filter uses, and the amount of colour noise
// reduction. Its reader is in BatchNoiseRemovalImpl.h.
//
//     CBatchNoiseRemoval noise;
//     noise.SetOptionByName(u"despeckle"); // true: method 4
//
// Plain fields without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

class CBatchNoiseRemoval : public CBatchPlusOperation
{
public:
    // The methods; fixed words, not in the word list.
    enum Method
    {
        kX = 0,         // "X": median over the diagonal neighbours
        kPlus = 1,      // "Plus"
        kHybrid = 2,    // "Hybrid": the pyramid noise removal
        kSquare = 3,    // "Square"
        kDespeckle = 4, // "Despeckle"
    };
    static constexpr int kDefaultMethod = kHybrid;
    static constexpr int kDefaultAmount = 25;
    static constexpr int kDefaultRadius = 15;
    static constexpr int kDefaultColorNoiseReduction = 50;

    CBatchNoiseRemoval() = default;
    ~CBatchNoiseRemoval() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Every field's default; the activated flag and the debug info stay.
    void SetDefaults() override;

    // The word of a method 0 to 4; empty for any other number.
    static CString GetOptionName(int method);
    // The method of the word (case ignored) and true; otherwise method 0,
    // "unknown option: <word>" in the debug info, and false.
    bool SetOptionByName(const CString& word);

    int GetMethod() const { return m_method; }
    void SetMethod(int value) { m_method = value; }
    int GetAmount() const { return m_amount; }
    void SetAmount(int value) { m_amount = value; }
    int GetRadius() const { return m_radius; }
    void SetRadius(int value) { m_radius = value; }
    int GetColorNoiseReduction() const { return m_colorNoiseReduction; }
    void SetColorNoiseReduction(int value) { m_colorNoiseReduction = value; }

private:
    int m_method = kDefaultMethod;
    int m_amount = kDefaultAmount;
    int m_radius = kDefaultRadius;
    int m_colorNoiseReduction = kDefaultColorNoiseReduction;
};
