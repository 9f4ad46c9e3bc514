// The metadata a picture file carries, read into its directory entry, and
// changed values written back into the file or its XMP companion.
//
// Reading: five passes in a fixed order, each mapping its source's entries
// to fields through the handler's source tables and storing typed values in
// the entry: the own kind (embedded, or from the companion "photo.jpg.xmp"
// when the format cannot hold it), EXIF with the maker note, IPTC, media
// properties, and the file comment (field 52, which wins over EXIF's). A
// pass needs an image of a known type with its table; without one it stores
// nothing and answers false.
//
// Writing: one writer per source changes or creates the entries of one table
// and hands it to the embedded metadata writer (EmbeddedMetadataWriter.h),
// which has the encoder plug-in rewrite the file; own-kind fields go to the
// companion when the format cannot hold them and the caller allows it. A
// writer leaves the file untouched when any field of the request fails.
//
// Dates and times: EXIF dates and the own kind's date are local times; an
// IPTC time carries its zone and is moved to the zone in force on its date
// (daylight saving included) when read, and written with that zone.
//
// The map has no state; its operations are static.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

class CMetadataHandler;
class CMetadataItem;
class Image;
class IptcMetadata;
class IptcMetadataItem;
class MetadataValue;

class CEmbeddedMetadataMap
{
public:
    // Clear modes: 0 and 4 store an empty value for a requested field that a
    // pass found no value for (the own pass also with 5); 5 (what every
    // caller passes) keeps it for the other passes.
    static constexpr int kClearEmpty = 0;
    static constexpr int kClearKeep = 5;
    // Write flags: the value comes from the file and is not written back.
    static constexpr int kFromFile = 2;

    // Errors of WriteOwnFields.
    enum OwnWriteError : int
    {
        kOwnWriteOk = 0,
        kOwnWriteFailed = 1,
        kOwnWriteMissing = 2,
        kOwnWriteRefused = 5,
        kOwnWriteNoPlace = 6, // the format holds no own kind and the companion is not allowed
        kOwnWriteReadOnly = 7,
        kOwnWriteCompanionReadOnly = 8,
    };

    // Every pass over the image's current page; fieldId -1 asks for all
    // fields (the entry's file fields are cleared first). Another number
    // names the field asked for: an own-kind field is read alone, the EXIF,
    // maker-note, IPTC, media and comment passes still store every value
    // they meet, because the file then counts as scanned and its other
    // fields are no longer looked for in it. ownFound, when given, tells whether own-kind metadata
    // was read (and the data manager is then not told). True when any pass
    // found its table.
    static bool CollectFileMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                    CMetadataHandler* handler, int clearMode, int writeFlags,
                                    int includeReserved, int* ownFound);
    // The own-kind pass; with sidecarOnly the companion alone is read (no
    // image needed). includeReserved lets fields 22-24 through.
    static bool ReadOwnMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                CMetadataHandler* handler, int clearMode, int writeFlags, int includeReserved,
                                int sidecarOnly, int notifyHost, int* found);
    static bool ReadExifMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                 CMetadataHandler* handler, int clearMode, int writeFlags);
    static bool ReadIptcMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                 CMetadataHandler* handler, int clearMode, int writeFlags);
    static bool ReadMediaMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                  CMetadataHandler* handler, int clearMode, int writeFlags);
    static bool ReadCommentField(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                 CMetadataHandler* handler, int clearMode, int writeFlags);
    // Parses a NUL-terminated UTF-8 packet into *item (a new own-kind item
    // when null); a packet that does not parse leaves *item as it was.
    static bool ParseXmpPacket(const char* text, CMetadataItem** item);

    // The writers: true when the file (or companion) was written.
    static bool WriteExifFields(const WCHAR* path, const int* fieldIds, const MetadataValue* values,
                                int count, CMetadataHandler* handler);
    static bool WriteIptcFields(const WCHAR* path, const int* fieldIds, const MetadataValue* values,
                                int count, CMetadataHandler* handler);
    static bool WriteOwnFields(const WCHAR* path, const int* fieldIds, const MetadataValue* values, int count,
                               CMetadataHandler* handler, bool allowCompanion, bool refuse, int* error,
                               bool forceCompanion);
    static bool WriteCommentField(const WCHAR* path, const int* fieldIds, const MetadataValue* values,
                                  int count, CMetadataHandler* handler);
    // Fills the IPTC pair of field 359 (2:30/2:35) or 361 (2:55/2:60) from
    // a date-time value, the time with the zone in force on that date; the
    // entries are created in the table when missing.
    static bool WriteIptcDateTime(const MetadataValue& value, int field, IptcMetadata& table);
};
