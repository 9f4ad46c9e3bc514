// EXIF entries and a picture's EXIF table.
//
// An ExifMetadataItem is the entry record the plug-ins exchange (MD_ExifEntry:
// tag, TIFF type, count, the values inline when count x type size is at most
// 4 bytes, else behind a pointer to a block the entry owns) with typed
// setters, getters and text conversions. GPS tags are 0xB000 plus their GPS
// number. A private form for GPS coordinates: a RATIONAL entry of count 4
// holds degrees, minutes and seconds and, in the first byte of the fourth
// slot, the reference letter.
//
// ExifMetadata is the table of one picture: its own copies of a decoder's
// entries, sorted by tag. Entries and tables take no locks; a table belongs
// to one image page or to the caller that built it.
//
// Every read is bounded by the entry's count: an ASCII value is read within
// its count, never to a terminator beyond it.
#pragma once

#include "Common/metadata/EntryTable.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

enum ExifType : uint16_t
{
    ExifByte = 1,
    ExifAscii = 2,
    ExifShort = 3,
    ExifLong = 4,
    ExifRational = 5,
    ExifSByte = 6,
    ExifUndefined = 7,
    ExifSShort = 8,
    ExifSLong = 9,
    ExifSRational = 10,
    ExifFloat = 11,
    ExifDouble = 12,
};

// EXIF tags the metadata code names.
enum ExifTag : uint16_t
{
    ExifTagImageDescription = 270,
    ExifTagMake = 271,
    ExifTagModel = 272,
    ExifTagOrientation = 274,
    ExifTagResolutionUnit = 296,
    ExifTagDateTime = 306,
    ExifTagSoftware = 305,
    ExifTagArtist = 315,
    ExifTagYCbCrPositioning = 531,
    ExifTagRating = 18246, // 0x4746: stars other programs keep in IFD0
    ExifTagCopyright = 33432,
    ExifTagExposureTime = 33434,
    ExifTagFNumber = 33437,
    ExifTagExposureProgram = 34850,
    ExifTagIsoSpeed = 34855,
    ExifTagExifVersion = 36864,
    ExifTagDateTimeOriginal = 36867,
    ExifTagDateTimeDigitized = 36868,
    ExifTagComponents = 37121,
    ExifTagShutterSpeed = 37377,
    ExifTagAperture = 37378,
    ExifTagBrightness = 37379,
    ExifTagMaxAperture = 37381,
    ExifTagSubjectDistance = 37382,
    ExifTagMeteringMode = 37383,
    ExifTagLightSource = 37384,
    ExifTagFlash = 37385,
    ExifTagFocalLength = 37386,
    ExifTagSubjectArea = 37396,
    ExifTagMakerNote = 37500,
    ExifTagSubSecTime = 37520,
    ExifTagSubSecTimeOriginal = 37521,
    ExifTagSubSecTimeDigitized = 37522,
    ExifTagUserComment = 37510,
    ExifTagFlashpixVersion = 40960,
    ExifTagColorSpace = 40961,
    ExifTagPixelXDimension = 40962,
    ExifTagPixelYDimension = 40963,
    ExifTagFocalPlaneResolutionUnit = 41488,
    ExifTagSensingMethod = 41495,
    ExifTagFileSource = 41728,
    ExifTagSceneType = 41729,
    ExifTagCustomRendered = 41985,
    ExifTagExposureMode = 41986,
    ExifTagWhiteBalance = 41987,
    ExifTagFocalLength35mm = 41989,
    ExifTagSceneCaptureType = 41990,
    ExifTagGainControl = 41991,
    ExifTagContrast = 41992,
    ExifTagSaturation = 41993,
    ExifTagSharpness = 41994,
    ExifTagSubjectDistanceRange = 41996,
    ExifTagGpsLatitudeRef = 0xB001,
    ExifTagGpsLatitude = 0xB002,
    ExifTagGpsLongitudeRef = 0xB003,
    ExifTagGpsLongitude = 0xB004,
    ExifTagGpsAltitudeRef = 0xB005,
    ExifTagGpsAltitude = 0xB006,
    ExifTagGpsTimeStamp = 0xB007,
    ExifTagGpsStatus = 0xB009,
    ExifTagGpsMeasureMode = 0xB00A,
    ExifTagGpsSpeedRef = 0xB00C,
    ExifTagGpsTrackRef = 0xB00E,
    ExifTagGpsImgDirectionRef = 0xB010,
    ExifTagGpsDestLatitudeRef = 0xB013,
    ExifTagGpsDestLatitude = 0xB014,
    ExifTagGpsDestLongitudeRef = 0xB015,
    ExifTagGpsDestLongitude = 0xB016,
    ExifTagGpsDestBearingRef = 0xB017,
    ExifTagGpsDestDistanceRef = 0xB019,
    ExifTagGpsDateStamp = 0xB01D,
    ExifTagGpsDifferential = 0xB01E,
};

// The size in bytes of one value of a TIFF type; 0 outside 1-12.
uint32_t ExifTypeSize(int type);

class ExifMetadataItem : public MD_ExifEntry
{
public:
    // Count 0, no value.
    ExifMetadataItem(uint16_t tag, uint16_t type);
    // A copy of another entry; a source type outside 1-12 gives an all-zero
    // record. The link to the next entry is not copied.
    explicit ExifMetadataItem(const MD_ExifEntry& other);
    // From raw bytes: length -1 reads bytes as a NUL-terminated text; for
    // ASCII the count is the text up to its first zero plus the terminator.
    ExifMetadataItem(uint16_t tag, uint16_t type, const void* bytes, int length);
    ExifMetadataItem(const ExifMetadataItem&) = delete;
    ExifMetadataItem& operator=(const ExifMetadataItem&) = delete;
    ~ExifMetadataItem();

    // count x type size, in 64 bits.
    uint64_t ValueSize() const;
    // The values: the inline bytes or the block; null without a value.
    const uint8_t* GetValuePtr() const;

    // ---- setters (each frees an earlier block first) ----
    bool SetText(const WCHAR* text);
    bool SetNarrowText(const char* text, size_t length);
    void SetByte(uint8_t value);
    void SetShort(uint16_t value);
    void SetLong(uint32_t value);
    void SetSByte(int8_t value);
    void SetSShort(int16_t value);
    void SetSLong(int32_t value);
    bool SetRational(uint32_t numerator, uint32_t denominator);
    bool SetSRational(int32_t numerator, int32_t denominator);
    // Three rationals, with a non-zero letter the private four-slot form.
    bool SetRationals(uint32_t n1, uint32_t d1, uint32_t n2, uint32_t d2, uint32_t n3, uint32_t d3,
                      char letter);
    bool SetUndefined(const void* bytes, uint32_t length);
    void SetFloat(float value);
    bool SetDouble(double value);
    // Up to 4 bytes inline; nothing for more.
    void SetBytes(const void* bytes, uint32_t length);

    // ---- getters ----
    // The text of an ASCII entry within its count (without the terminator).
    bool GetText(std::string& out) const;
    bool GetInteger(int* out) const;
    bool GetDouble(double* out) const;
    bool GetDateTime(SYSTEMTIME* out) const;
    // Value number index as narrow text.
    bool FormatValueAt(char* buffer, size_t size, uint32_t index) const;
    // The short text an editor shows for tags with enumerated values and the
    // GPS references; false for other tags.
    bool GetEditText(WCHAR* buffer, int capacity) const;
    // The text the user reads (ExifDisplayText.cpp); null module: the
    // program's language library. A UTF-16 UserComment is read in the byte
    // order of the file the entry came from.
    bool GetDisplayText(WCHAR* buffer, int capacity, HINSTANCE module, bool fileLittleEndian = true) const;

    // ---- from text ----
    // One value of the entry's type into slot (at least 8 bytes); a number
    // outside the type's range is refused.
    bool ParseValue(void* slot, const char* text) const;
    bool SetFromText(const char* text);
    bool SetFromTextList(const std::vector<std::string>& texts);
    bool SetFromWideText(const WCHAR* text, int length);

private:
    void FreeValue();
    // Stores count x size bytes inline or in a new block; false when memory
    // runs out (the entry then has no value).
    bool StoreValue(uint16_t newType, uint32_t newCount, const void* bytes);
};

class ExifMetadata : public EntryTable<ExifMetadataItem, MD_ExifEntry>
{
public:
    using EntryTable::EntryTable;

    // Links the table's own entries into a list in table order; the first.
    ExifMetadataItem* LinkAll();
};
