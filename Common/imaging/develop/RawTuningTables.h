// The lookup tables of the develop processor's tuning (one lookup a sample
// for a whole picture), the white-balance multipliers of a temperature and
// tint, curve tables and the hue, saturation and lightness of a colour.
//
//     CRawTuningTables tables;
//     tables.BuildChannelTables(params, state, /*maxValue=*/65535, /*entries=*/65536);
//     const int red = tables.channel[0][sample]; // exposure, white balance, highlights
//
// A record belongs to one processor and its thread; the tables are built
// before a pass over the rows and only read in it.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopState.h"

#include <memory>

constexpr int kChannelEntries = 65536;
constexpr int kHighlightEntries = 200000;

class CRawTuningTables
{
public:
    CRawTuningTables();
    ~CRawTuningTables();
    CRawTuningTables(const CRawTuningTables&) = delete;
    CRawTuningTables& operator=(const CRawTuningTables&) = delete;

    // Exposure (2^Exposure when active), the white-balance multipliers (the
    // camera's as shot, or of the temperature and tint through the camera's
    // matrix) and highlight recovery over samples 0 … white level, into the
    // four channel tables (R, G, B, second G) of 0 … maxValue.
    void BuildChannelTables(const CDevelopParams& params, const CDevelopState& state, int maxValue, int entries);
    // The channel tables, the camera-curve tables, the fill-light table and
    // the contrast table; then the parameters are remembered.
    void BuildAllTables(const CDevelopParams& params, const CDevelopState& state, int maxValue, int entries);
    void BuildHighlightTable();
    double HighlightCompress(double value, double amount) const;
    void BuildFillLightTable(const CDevelopParams& params, int maxValue, int entries);
    // From the "CameraCurves" group when active with four curves, else from
    // the state's camera curves, else the identity; rebuilt only when its
    // source changed.
    void BuildCameraCurveTables(const CDevelopParams& params, const CDevelopState& state, int identityCount,
                                int entries);
    void BuildContrastTable(const CDevelopParams& params, const CDevelopState& state, int maxValue, int entries);

    int empty = 0;
    std::unique_ptr<int[]> channel[4];       // R, G, B, second G
    std::unique_ptr<int[]> contrast;         // null: no contrast
    std::unique_ptr<int[]> fillLight;        // null: no fill light
    std::unique_ptr<double[]> highlight;     // ten-fold ln(1 + x) of i / 65535
    std::unique_ptr<int[]> highlightCompressed;
    double multipliers[4] = {1.0, 1.0, 1.0, 1.0};
    std::unique_ptr<int[]> cameraCurve[3];   // R, G, B
    bool cameraCurvesBuilt = false;          // the tables hold camera curves (not the identity)
    int rememberedCurvesValid = -1;
    CCameraCurve rememberedCurves[4];
    CDevelopParams params;                   // what the tables were last built from
    bool fillLightOn = false;
    bool paramsRemembered = false;
};

// A curve of up to 256 nodes in 0 … 1 sampled into `entries` ints of
// 0 … entries (Y upward); 0 when there are more than 256 nodes.
int BuildCurveTable(int count, const double* xs, const double* ys, int* table, int entries);
// The master curve and three channel curves (each count, xs, ys, gamma)
// into three tables of n entries 0 … n - 1: channel k is the channel curve
// (the identity with `identity`) then the master, raised to 1 / (g0 gk).
int BuildCurveTables(int n, bool identity, const CCameraCurve (&curves)[4], const double gammas[4], int* out[3]);

// The RGB multipliers of "WhiteBalance.Temperature" and "Tint" (1, 1, 1 unless
// active, not as shot, and either is non-zero).
void WhiteBalanceMultipliers(const CDevelopParams& params, double* red, double* green, double* blue);
// RAW multipliers of a temperature and tint through the camera's matrix
// (rows of camera colours from XYZ, four rows with four colours), moved from
// `previous` by strength / 100 and kept to 0 … 4.
void CameraWhiteBalanceMultipliers(double out[4], double temperature, int tint, int strength,
                                   const double matrix[4][3], int colours, const double previous[4]);
// Hue, saturation, lightness in 0 … 1 (hue -1 for grey).
void RGBToHSL8(int red, int green, int blue, float* hue, float* saturation, float* lightness);
void RGBToHSL16(int red, int green, int blue, float* hue, float* saturation, float* lightness);
