// The byte blobs of stored thumbnails.
//
// A catalog thumbnail row holds its picture as one blob; the quality the
// blob was made with says how: a packed DIB (40-byte header, 4 bytes per
// colour, the rows), a PNG file, or a JPEG file of that quality. Stored
// thumbnails are JPEG files of quality 90. The PNG and JPEG blobs are made
// and read by the encoder and decoder plug-ins of those formats ("PNG",
// "JPG"); without them nothing is encoded or decoded.
//
// The encoders write files only, so an encoding goes through a private file
// made with mkstemp in the per-user temporary folder, read back and removed
// on every path.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <vector>

// Blob kinds by quality.
enum ThumbnailBlobQuality : int
{
    THUMB_BLOB_PACKED_DIB = 0,
    THUMB_BLOB_PNG = -1,
    THUMB_STORED_QUALITY = 90, // every stored thumbnail: a JPEG file of this quality
};

// Format identifiers: the letters packed little-endian.
constexpr uint32_t THUMB_FORMAT_PNG = 0x474E50u; // "PNG"
constexpr uint32_t THUMB_FORMAT_JPG = 0x47504Au; // "JPG"

// The blob of a picture at a quality (0 packed DIB, -1 PNG, else JPEG of
// that quality). False, with the blob left as it was, for an empty picture,
// a missing encoder or a failed encoding or read-back.
bool EncodeThumbnailBlob(const CDIBPtr& picture, std::vector<BYTE>& blob, int quality);

// The picture of a blob made at a quality. False, with the picture left as
// it was, for no data, a length of 0, a missing decoder or bytes that do not
// hold a picture of that kind.
bool DecodeThumbnailBlob(const BYTE* data, DWORD length, CDIBPtr& picture, int quality);

// The picture scaled down by the smaller of width / picture width and
// height / picture height (each side rounded, at least 1) with the
// resampler's quality mode; the picture itself when that ratio is above 1;
// an empty handle when scaling fails.
CDIBPtr ShrinkThumbnailToFit(const CDIBPtr& picture, int width, int height, int resampleMode);
