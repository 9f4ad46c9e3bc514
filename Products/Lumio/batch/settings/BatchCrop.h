// The crop operation's settings (CBatchCrop, the "Crop" element): the
// largest centred rectangle of a width-to-height proportion, one of twelve
// presets or a custom one, laid landscape, portrait or as the picture lies;
// and that rectangle for a picture of a given size. Its reader is in
// BatchCropImpl.h.
//
//     CBatchCrop crop; // "1x1", "automatic"
//     RECT r;
//     crop.ComputeCropRect(4000, 3000, &r); // 1: 500, 0, 3500, 3000
//
// No lock: the batch filter reads it on the engine's worker thread.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <memory>

class CBatchCrop : public CBatchPlusOperation
{
public:
    // m_nProportion: 1 to 12 the presets of s_cropProportions, and these.
    static constexpr int kProportionUndefined = 0; // "undefined": stored, but no rectangle
    static constexpr int kProportionCustom = 13;   // "custom": m_nCustomNum by m_nCustomDen
    // m_nOrientation.
    enum Orientation
    {
        kOrientationUndefined = 0, // "undefined": no rectangle
        kAutomatic = 14,           // "automatic": as the picture lies
        kLandscape = 15,           // "landscape"
        kPortrait = 16,            // "portrait"
    };
    static constexpr int kDefaultProportion = 1; // "1x1"
    static constexpr int kDefaultOrientation = kAutomatic;
    static constexpr int kDefaultCustomTerm = 1;

    // One row of the proportion table; the row whose width term is 0 ends it.
    struct Proportion
    {
        int number;
        const WCHAR* word;
        int width;
        int height;
    };
    static const Proportion s_cropProportions[13];

    CBatchCrop();
    CBatchCrop(const CBatchCrop& other);
    CBatchCrop& operator=(const CBatchCrop& other);
    ~CBatchCrop() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // The four fields' defaults; the activated flag and the debug info stay.
    void SetDefaults() override;

    void Copy(const CBatchCrop* source);
    std::unique_ptr<CBatchCrop> Clone() const;

    // The word's number, "undefined" (0) included, and true; an unknown word
    // stores the fallback (proportion 1, orientation 14) and gives false.
    bool SetProportionWord(const CString& word);
    bool SetOrientationWord(const CString& word);
    void SetProportion(int number) { m_nProportion = number; }
    int GetProportion() const { return m_nProportion; }
    void SetOrientation(int orientation) { m_nOrientation = orientation; }
    int GetOrientation() const { return m_nOrientation; }
    void SetCustomNum(int term) { m_nCustomNum = term; }
    int GetCustomNum() const { return m_nCustomNum; }
    void SetCustomDen(int term) { m_nCustomDen = term; }
    int GetCustomDen() const { return m_nCustomDen; }

    // The orientation, with the proportion's width and height terms as the
    // table (or the custom terms) give them; 0 with the terms untouched for
    // a proportion without a row.
    int GetProportion(int* width, int* height) const;
    // 1 and the rectangle (left, top, right, bottom) of the picture to keep;
    // 0, the rectangle untouched, for a proportion, orientation or term
    // that gives none.
    int ComputeCropRect(int width, int height, RECT* rect) const;

private:
    int m_nProportion = kDefaultProportion;
    int m_nOrientation = kDefaultOrientation;
    int m_nCustomNum = kDefaultCustomTerm;
    int m_nCustomDen = kDefaultCustomTerm;
};
