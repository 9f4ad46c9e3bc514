// The resize operation's settings (CBatchPlusResize, the "Resize" element):
// how the target size is given (megapixels, percentages, pixels, a print
// size at a resolution), whether the picture may only shrink or only grow,
// how a target box is fitted, whether the aspect ratio is kept, filled up
// with bars or given up, and the resampling filter; and, for a source of a
// given size, the size of the output picture and of the picture scaled into
// it. Its reader is in BatchResizeImpl.h.
//
//     CBatchPlusResize resize; // 1 megapixel
//     SIZE output, image;
//     resize.ComputeSize(4000, 3000, &output, &image); // 1: both 1155 x 866
//
// All words share one list, so a word of another group is taken with its
// number (a type read as "inches" becomes 5, which ComputeSize refuses).
// No lock: the batch filter reads it on the engine's worker thread.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <memory>

class CBatchPlusResize : public CBatchPlusOperation
{
public:
    // The word numbers of the fields.
    enum Word
    {
        kMegaPixels = 1, // m_nType: "megapixels"
        kPercent = 2,    // "percent"
        kPixelDimensions = 3,
        kPrintDimensions = 4,
        kInches = 5, // m_nUnit: "inches"
        kMillimetres = 6,
        kCentimetres = 7,
        kFitWidthAndHeight = 8, // m_nFit: the picture inside the box
        kFitWidthOrHeight = 9,  // the picture covers the box
        kFitWidth = 10,
        kFitHeight = 11,
        kReduce = 12, // m_nReduceEnlarge: only reduce
        kEnlarge = 13,
        kReduceOrEnlarge = 14,
        kAspectOriginal = 15, // m_nAspect: keep the aspect ratio
        kAddBars = 16,
        kStretch = 17,
        kBox = 18, // m_nResampling: "box" .. "zarozave"
        kTriangle = 19,
        kBicubic = 20,
        kBell = 21,
        kBSpline = 22,
        kLanczos = 23,
        kMitchell = 24,
        kZarozave = 25,
    };
    static constexpr int kDefaultType = kMegaPixels;
    static constexpr double kDefaultMegaPixels = 1.0;
    static constexpr int kDefaultPixelWidth = 800;
    static constexpr int kDefaultPixelHeight = 600;
    static constexpr double kDefaultPercent = 100.0;
    static constexpr double kDefaultPrintWidth = 6.0;
    static constexpr double kDefaultPrintHeight = 4.0;
    static constexpr int kDefaultDpi = 100;
    static constexpr int kDefaultUnit = kInches;
    static constexpr int kDefaultFit = kFitWidthAndHeight;
    static constexpr int kDefaultReduceEnlarge = kReduceOrEnlarge;
    static constexpr int kDefaultAspect = kAspectOriginal;
    static constexpr int kDefaultResampling = kLanczos;
    static constexpr BYTE kDefaultBar = 255;

    CBatchPlusResize();
    CBatchPlusResize(const CBatchPlusResize& other);
    CBatchPlusResize& operator=(const CBatchPlusResize& other);
    ~CBatchPlusResize() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Every field's default; the activated flag and the debug info stay.
    void SetDefaults() override;

    void Copy(const CBatchPlusResize* source);
    std::unique_ptr<CBatchPlusResize> Clone() const;

    // 0x00BBGGRR.
    COLORREF GetBarColor() const;
    void SetBarColor(COLORREF color);
    // The low eight bits of the value (256 gives 0, -1 gives 255).
    void SetBarRed(int value) { m_barColor[0] = static_cast<BYTE>(value); }
    void SetBarGreen(int value) { m_barColor[1] = static_cast<BYTE>(value); }
    void SetBarBlue(int value) { m_barColor[2] = static_cast<BYTE>(value); }

    // 1 with the output size (the output picture's) and the image size (the
    // picture scaled into its middle) written where given; 0, nothing
    // written, for a source side of 0 or less, a field outside its group, or
    // a size that comes out as 0 or less or beyond the int range.
    int ComputeSize(int width, int height, SIZE* output, SIZE* image) const;

    // The word's number when above 0, and true; otherwise the field's
    // fallback (its default) and false.
    bool SetTypeWord(const CString& word) { return SetWordField(word, m_nType, kDefaultType); }
    bool SetUnitWord(const CString& word) { return SetWordField(word, m_nUnit, kDefaultUnit); }
    bool SetFitWord(const CString& word) { return SetWordField(word, m_nFit, kDefaultFit); }
    bool SetReduceEnlargeWord(const CString& word)
    {
        return SetWordField(word, m_nReduceEnlarge, kDefaultReduceEnlarge);
    }
    bool SetAspectWord(const CString& word) { return SetWordField(word, m_nAspect, kDefaultAspect); }
    bool SetResamplingWord(const CString& word) { return SetWordField(word, m_nResampling, kDefaultResampling); }

    void SetMegaPixels(double value) { m_dMegaPixels = value; }
    void SetPixelWidth(int value) { m_nPixelWidth = value; }
    void SetPixelHeight(int value) { m_nPixelHeight = value; }
    void SetPercentWidth(double value) { m_dPercentWidth = value; }
    void SetPercentHeight(double value) { m_dPercentHeight = value; }
    void SetPrintWidth(double value) { m_dPrintWidth = value; }
    void SetPrintHeight(double value) { m_dPrintHeight = value; }
    void SetDpi(int value) { m_nDpi = value; }

    // Read directly by the dialog and the batch filter.
    int m_nType = kDefaultType;
    double m_dMegaPixels = kDefaultMegaPixels;
    int m_nPixelWidth = kDefaultPixelWidth;
    int m_nPixelHeight = kDefaultPixelHeight;
    double m_dPercentWidth = kDefaultPercent;
    double m_dPercentHeight = kDefaultPercent;
    double m_dPrintWidth = kDefaultPrintWidth;
    double m_dPrintHeight = kDefaultPrintHeight;
    int m_nDpi = kDefaultDpi;
    int m_nUnit = kDefaultUnit;
    int m_nFit = kDefaultFit;
    int m_nReduceEnlarge = kDefaultReduceEnlarge;
    int m_nAspect = kDefaultAspect;
    int m_nResampling = kDefaultResampling;
    BYTE m_barColor[3] = {kDefaultBar, kDefaultBar, kDefaultBar}; // red, green, blue

private:
    bool SetWordField(const CString& word, int& field, int fallback);
};
