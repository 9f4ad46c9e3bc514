// Metadata of the standard plug-in: reading the blocks a picture file holds
// (EXIF, IPTC, XMP, comment, colour profile), turning them into the items of
// a metadata list, and turning a list back into blocks for the encoders.
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorstd
{
// Results of the metadata and encoder entries (texts through the GetError
// entries); the decoders' own codes stay in VorStd.h.
constexpr int32_t kNoProfile = -1100;      // the picture has no embedded colour profile
constexpr int32_t kCannotWrite = -1101;    // the file cannot be created or written
constexpr int32_t kBadPixels = -1102;      // a pixel format or header the format does not take
constexpr int32_t kMetadataTooBig = -1103; // a metadata block larger than the format can carry
constexpr int32_t kEncoderFailed = -1104;  // the codec library refused the picture
constexpr int32_t kNotWritable = -1105;    // the file's format takes no metadata from this plug-in
constexpr int32_t kOnePage = -1106;        // a second page for a single-page format
constexpr int32_t kStopped = -1107;        // the progress callback asked to stop
constexpr int32_t kBadFile = -1108;        // the existing file is damaged or not of its format

// The text of one of the codes above, or null.
const char* EncoderErrorText(int32_t code);

// The metadata kinds, as both sides of the interface spell them.
extern const MD_GUID kKindExif, kKindIptc, kKindComment, kKindXmp, kKindIcc, kKindMakerNoteOffset, kKindOwn;
bool SameGuid(const MD_GUID& a, const MD_GUID& b);

// What a file holds, before it becomes items. `exif` points into the file's
// bytes (a TIFF header and its directories); `exifIfd` is the directory that
// describes the page (the first one for JPEG, PNG and WebP).
struct FoundMetadata
{
    const uint8_t* exif = nullptr;
    size_t exifSize = 0;
    uint32_t exifIfd = 0;
    std::vector<uint8_t> icc;
    std::vector<uint8_t> xmp;
    std::vector<uint8_t> iptc; // IPTC-IIM data sets
    std::string comment;
};

// Reads the blocks of a JPEG, PNG, TIFF, WebP or GIF file held in memory;
// `page` picks the TIFF directory. 0, kBadRequest for a page that does not
// exist, kNotAPicture for another format. Damaged blocks are left out.
int32_t ReadFileMetadata(const uint8_t* file, size_t size, int32_t page, FoundMetadata& found);

// The JPEG thumbnail of a file's EXIF block (IFD1), checked to lie within
// the block; false when there is none.
bool FindExifThumbnail(const uint8_t* file, size_t size, std::span<const uint8_t>& thumbnail);

// The EXIF orientation (tag 274) of a page: 1 the stored pixels are upright;
// 2 mirrored; 3 turned half round; 4 upside down mirrored; 5 to 8 lie on
// their side (5 mirrored along the main diagonal, 6 to be turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// counter-clockwise). A JPEG's or WebP's from its EXIF block, a TIFF page's
// from its own directory; 1 when there is none or it is out of range.
constexpr int32_t kOrientationNormal = 1;
constexpr int32_t kOrientationLast = 8;
int32_t ReadExifOrientation(const uint8_t* file, size_t size, int32_t page);

// One EXIF entry with its values in little-endian order.
struct ExifValue
{
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
};

uint32_t ExifTypeSize(uint16_t type);
// The entries of the directory `ifd` of a TIFF block and of its EXIF and GPS
// directories (GPS tags as 0xB000 + their number). Pointer, image-layout and
// separately carried tags (profile, XMP, IPTC) are left out. `makerNote`
// receives the maker note's offset from the TIFF header, or 0.
std::vector<ExifValue> ParseExif(const uint8_t* tiff, size_t size, uint32_t ifd, uint32_t* makerNote);
// A little-endian TIFF block of the entries: IFD0, EXIF and GPS directories.
// With a thumbnail (a JPEG stream), a second directory after the first
// points at its bytes, as cameras write it.
std::vector<uint8_t> BuildExif(const std::vector<ExifValue>& entries, std::span<const uint8_t> thumbnail = {});
// Adds the entries to the first directory of a little-endian TIFF file: the
// main-directory tags it lacks, and EXIF and GPS directories it points to.
// The directory is written anew at the end; nothing already there moves.
bool AddExifToTiff(std::vector<uint8_t>& file, const std::vector<ExifValue>& entries);
struct MetadataToWrite;
// The blocks of `m` into an existing little-endian TIFF file's first
// directory, replacing those of the same kinds.
int32_t SetTiffMetadata(std::vector<uint8_t>& file, const MetadataToWrite& m);

// IPTC-IIM data sets, the repeats of one data set gathered in file order.
struct IptcValue
{
    uint32_t key = 0; // data set << 16 | record
    std::vector<std::string> values;
};
std::vector<IptcValue> ParseIptc(const uint8_t* data, size_t size);
std::vector<uint8_t> BuildIptc(const std::vector<IptcValue>& sets);

// The system's own kind in an XMP packet (entry number as key, its texts):
// the entries its lumio: properties hold (none when the packet does not
// parse), and the packet with the entries merged in (a new packet from
// an empty or unparsable one). False when the library cannot start or a
// text is no UTF-8.
std::vector<IptcValue> ReadOwnFromXmp(const std::vector<uint8_t>& packet);
// Gives back the module's start of the XMP toolkit (a later use starts it
// again). A module that goes calls it: the toolkit, unloaded with the module
// when nothing else holds it, would leave its tables behind.
void StopOwnXmp();
bool MergeOwnIntoXmp(const std::vector<IptcValue>& own, std::vector<uint8_t>& packet);

// Items made by the plug-in (one reference each; null when memory runs out).
MD_MetadataItem* NewBlobItem(const MD_GUID& kind, const void* bytes, uint32_t length);
// An item whose payload is one 32-bit word (the maker-note offset: the host
// reads the payload's first word).
MD_MetadataItem* NewWordItem(const MD_GUID& kind, uint32_t word);
MD_MetadataItem* NewExifItem(const std::vector<ExifValue>& entries);
MD_MetadataItem* NewIptcItem(const std::vector<IptcValue>& sets);
// The own kind's entries as an item of that kind.
MD_MetadataItem* NewOwnItem(const std::vector<IptcValue>& entries);
// Adds the items of `found` to `list` (each release after Add).
void AddFoundItems(const FoundMetadata& found, MD_MetadataList* list);

// What an encoder writes: the blocks taken from a host's list.
struct MetadataToWrite
{
    bool hasExif = false, hasIptc = false, hasXmp = false, hasIcc = false, hasComment = false;
    std::vector<ExifValue> exif;
    std::vector<IptcValue> iptc;
    std::vector<uint8_t> xmp;
    std::vector<uint8_t> icc;
    std::string comment;
};
// The own kind's entries of the list are merged into the XMP packet (the
// list's, or a new one), which then goes into the file.
MetadataToWrite TakeMetadata(MD_MetadataList* list);

// The file's bytes behind an image handle of the decoder entries (null for a
// null handle). Defined beside the decoder entries, which own the handle;
// the metadata entries read only through it.
const std::span<const uint8_t>* ImageBytes(LPX_HANDLE image);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string NarrowPath(const LPX_WCHAR* text);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes through a temporary file beside `path` and renames it into place,
// so that a failed write never leaves a half-written file under the name.
bool ReplaceFile(const std::string& path, const uint8_t* bytes, size_t size);
} // namespace vorstd
