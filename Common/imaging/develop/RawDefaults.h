// The flat develop parameter text edited in place, without a document tree:
// items such as <int id="Rotation">90</int> found by their whole opener,
// appended as a line before "</parameters>" or given a new value where they
// stand; the group operations of the flat layout (curves, levels, crop and
// geometry, sharpening, noise, local contrast, exposure, colour space, white
// balance, the developed size); and the per-camera default settings files of
// the "RAW Defaults" folder.
//
//     CRawDefaults text(stored);
//     text.WriteWhiteBalance(5200, 8);
//     stored = text.Text();
//
// Values: "int" as "%d"; "float" single precision as "%.6f"; "float-array"
// the count 256, each value led by a blank, one blank before the closing
// tag; "string" with &, < and > escaped ("(null)" when empty). Every failure
// is a false or 0 result and leaves the text as it was.
//
// No locks: one object belongs to one thread at a time.
#pragma once

#include "Platform/win32/Types.h"

#include <array>
#include <string>
#include <vector>

// Channels of the records and group operations: 0 red, 1 blue, 2 green, 3
// the composite (RGB for curves, luminance for levels).
enum CRawChannel
{
    kRawRed = 0,
    kRawBlue = 1,
    kRawGreen = 2,
    kRawComposite = 3,
};

struct CRawCurveControlSize
{
    int width = 0, height = 0;
};

struct CRawCurveSet
{
    static constexpr int kMaxNodes = 256;
    struct Node
    {
        int x = 0, y = 0;
    };
    int count[4] = {0, 0, 0, 0}; // by CRawChannel
    Node nodes[4][kMaxNodes] = {};
};

struct CRawCrop
{
    struct Point
    {
        double x = 0, y = 0;
    };
    Point points[8];
    int constrainProportion = 0;
    double proportion = 0;
    int useOriginalProportion = 0;
    int proportionSelection = 0;
    int areaDefined = 0;
};

struct CRawLevelEqualisation
{
    std::vector<int> brightening, darkening; // one each a point
    int useResponseCurves = 0;
    std::array<double, 256> brighteningCurve{}, darkeningCurve{};
};

class CRawDefaults
{
public:
    static constexpr int kArrayValues = 256; // every real array of the text

    explicit CRawDefaults(LPCWSTR text = nullptr);

    const std::u16string& Text() const { return paramText; }

    // ---- items by opener, e.g. u"<int id=\"WBTint\">" ----
    bool AppendInt(LPCWSTR opener, int value);
    bool AppendFloat(LPCWSTR opener, float value);
    bool AppendFloatArray(LPCWSTR opener, const double values[kArrayValues]);
    bool AppendColorSpace(LPCWSTR name);
    bool SetInt(LPCWSTR opener, int value);
    bool SetFloat(LPCWSTR opener, float value);
    bool SetFloatArray(LPCWSTR opener, const double values[kArrayValues]);
    bool SetColorSpace(LPCWSTR name);
    int GetInt(LPCWSTR opener) const;
    double GetFloat(LPCWSTR opener) const;
    bool GetString(LPCWSTR opener, std::u16string& out) const;
    // True only when exactly `expected` values were read (into values).
    bool GetFloatArray(LPCWSTR opener, double* values, int expected) const;

    // The same on a text of the caller's.
    int GetIntFromText(LPCWSTR text, LPCWSTR opener);
    float GetFloatFromText(LPCWSTR text, LPCWSTR opener);
    bool GetFloatArrayFromText(LPCWSTR text, LPCWSTR opener, double* values, int expected);
    // The value cut to capacity - 1 characters and terminated, or an empty
    // text when the item is missing; whether it was found.
    bool GetStringFromText(LPCWSTR text, LPCWSTR opener, WCHAR* buffer, int capacity);

    // The text of the defaults file `name` in <folder>/RAW Defaults (UTF-16,
    // little-endian, a leading byte-order mark dropped), or an empty text. The
    // name comes from picture files: only a plain file name is opened.
    const std::u16string& LoadDefaultsFile(LPCWSTR name, const std::string& folder);

    // ---- the flat layout's groups (each item set where it is, else appended) ----
    bool WriteCurveControlSizes(int width, int height, int widthEx, int heightEx);
    bool WriteCurveControlSizeEx(const CRawCurveControlSize& size);
    bool WriteCurveNodes(const CRawCurveSet& plain, const CRawCurveSet& ex);
    bool WriteCurveNodesEx(const CRawCurveSet& ex);
    bool WriteCurveMode(int mode);
    bool WriteLevels(int channel, int white, int black, float gamma);
    bool WriteLuminance();
    bool WriteRedWhite(int v);
    bool WriteRedBlack(int v);
    bool WriteRedGamma(double v);
    bool WriteGreenWhite(int v);
    bool WriteGreenBlack(int v);
    bool WriteGreenGamma(double v);
    bool WriteBlueWhite(int v);
    bool WriteBlueBlack(int v);
    bool WriteBlueGamma(double v);
    bool WriteLuminanceWhite(int v);
    bool WriteLuminanceBlack(int v);
    bool WriteLuminanceGamma(double v);
    bool WriteRotation(int v);
    bool WriteFillLight(int v);
    bool WriteHighlightRecovery(int v);
    bool WriteContrast(int v);
    bool WriteExposure(int v);
    bool WriteSaturation(int v);
    bool WriteApplyWB(int v);
    bool WriteCrop(const CRawCrop& crop);
    void ResetGeometry();
    bool WriteSharpening(int amount, int radius, int threshold);
    bool WriteNoiseReduction(int amount, int radius, int colour);
    bool WriteLightTune(int brightening, int darkening, const CRawLevelEqualisation& levels);
    bool WriteColorSpace(int use, LPCWSTR name);
    void WriteWhiteBalance(int temperature, int tint);
    bool ClearUseMultipliers();
    bool ResetCroppedRotatedSize();
    void WriteCroppedRotatedSize(int width, int height);

    void ReadCurveControlSizeEx(CRawCurveControlSize& size) const;
    void ReadCurveNodesEx(CRawCurveSet& ex) const;
    // UseColorSpace into *use; the ColorSpace text (empty when absent).
    const std::u16string& ReadColorSpace(int* use);
    int ReadUseMultipliers() const;
    // True when the temperature is not 0.
    bool ReadWhiteBalance(int* temperature, int* tint) const;
    // True when both are non-zero.
    bool ReadCroppedRotatedSize(int* width, int* height) const;

private:
    bool Append(LPCWSTR opener, const std::u16string& value, LPCWSTR closing);
    bool Set(LPCWSTR opener, const std::u16string& value, LPCWSTR closing);
    bool Value(LPCWSTR opener, LPCWSTR closing, std::u16string& out) const;
    bool PutInt(const std::u16string& opener, int value);
    bool PutFloat(const std::u16string& opener, double value);
    // The four channels' node counts ("Num<channel>Nodes<suffix>") and nodes
    // ("<channel><part>X<n>", "...Y<n>"): the last write's result (the
    // nodes' `last` when they write nothing).
    bool PutCurveCounts(const CRawCurveSet& set, const std::u16string& suffix);
    bool PutCurveNodes(const CRawCurveSet& set, const std::u16string& part, bool last);

    std::u16string fileText, paramText, colorSpaceName;
};
