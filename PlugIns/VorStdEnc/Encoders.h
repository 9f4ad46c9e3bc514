// The encoders of the standard plug-in: the picture handed in, the parameter
// block, and one writer per format producing the file's bytes in memory.
#pragma once

#include "StdMetadata.h"

#include "PlugIns/VorStd/VorStd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorstd
{
constexpr uint32_t kFormatJpeg = 0x47504Au;
constexpr uint32_t kFormatPng = 0x474E50u;
constexpr uint32_t kFormatTiff = 0x46464954u; // "TIFF", as the decoder names it
constexpr uint32_t kFormatGif = 0x464947u;
constexpr uint32_t kFormatWebp = 0x50424557u;
constexpr uint32_t kFormatBmp = 0x504D42u;
constexpr uint32_t kFormatDng = 0x474E44u; // the DNG encoder plug-in's

// Pixel-format codes of the host's image core.
constexpr int32_t kGrey1 = 65, kGrey4 = 68, kGrey8 = 72, kGrey16 = 80;
constexpr int32_t kPal1 = 129, kPal4 = 132, kPal8 = 136;
constexpr int32_t kRgb24 = 40, kRgba32 = 296, kRgb48 = 48;

// The parameter block of every format that has one. `quality` (1-100) for
// JPEG and WebP, `compression` for PNG (zlib level 0-9) and TIFF (the TIFF
// compression code: 1 none, 5 LZW, 8 deflate, 32773 PackBits); `options`
// bit 0: progressive JPEG, interlaced PNG, lossless WebP; bit 1: JPEG with
// the standard Huffman tables (one pass; without it the tables are made for
// the picture, a second pass for a smaller file).
struct StdEncodeParams
{
    uint32_t size;
    uint32_t flags;
    int32_t quality;
    int32_t compression;
    uint32_t options;
};
static_assert(sizeof(StdEncodeParams) == 20, "a plain 20-byte block");
constexpr uint32_t kOptionProgressive = 1;
constexpr uint32_t kOptionStandardHuffman = 2;

// The block for a format, or false for a format without parameters.
bool DefaultParams(uint32_t formatId, StdEncodeParams& params);
// The caller's block when it is one of ours for that format, else the defaults.
StdEncodeParams ParamsFor(uint32_t formatId, const void* block);

// A picture as the host hands it in: a DIB with its colour table.
struct Raster
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t bitsPerPixel = 0;
    const uint8_t* bits = nullptr;
    size_t stride = 0;
    bool bottomUp = true;
    std::vector<std::array<uint8_t, 4>> palette; // blue, green, red, reserved
    const uint8_t* Row(int32_t y) const { return bits + size_t(bottomUp ? height - 1 - y : y) * stride; }
};

// Checks the record against the format's pixel formats; kBadPixels when they
// do not agree, kBadRequest when something is missing.
int32_t ReadRaster(uint32_t formatId, const IEP_ImageRecord* image, Raster& raster);
bool ValidPixelFormats(uint32_t formatId, std::vector<int32_t>& formats);

// Reports progress; false when the host asks to stop.
struct Progress
{
    const IEP_ProgressRecord* record = nullptr;
    bool Report(int32_t done, int32_t total) const
    {
        return !record || !record->progress || record->progress(record->context, done, total) != 0;
    }
};

// Whole files in memory.
int32_t EncodeJpeg(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                   std::vector<uint8_t>& out);
int32_t EncodePng(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                  std::vector<uint8_t>& out);
int32_t EncodeWebp(const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m, const Progress& progress,
                   std::vector<uint8_t>& out);
int32_t EncodeBmp(const Raster& r, const Progress& progress, std::vector<uint8_t>& out);

// Pages of the multi-page formats.
struct GifFrame
{
    int32_t width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> colours; // red, green, blue
    std::vector<uint8_t> indices;                 // top line first
};
int32_t MakeGifFrame(const Raster& r, GifFrame& frame);
int32_t EncodeGif(const std::vector<GifFrame>& frames, const MetadataToWrite& m, std::vector<uint8_t>& out);

struct TiffWriter;
// Opens a TIFF file for writing at `path`; null on failure.
TiffWriter* OpenTiff(const std::string& path);
int32_t WriteTiffPage(TiffWriter* w, const Raster& r, const StdEncodeParams& p, const MetadataToWrite& m,
                      const Progress& progress);
// Closes the file; false when the last write failed.
bool CloseTiff(TiffWriter* w);

// Metadata into existing files (through a new file renamed into place).
int32_t SetJpegMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m);
int32_t SetPngMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m);
int32_t SetWebpMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m);
} // namespace vorstd
