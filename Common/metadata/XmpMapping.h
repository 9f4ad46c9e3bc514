// The XMP mapping: the EXIF, IPTC and own-kind items of a metadata list
// written into an XMP document, a picture's XMP companion kept up to date
// with them, and the own kind read back out of a document.
//
// Which property a datum becomes: IPTC data sets as dc:, photoshop:,
// Iptc4xmpCore: and lumio: properties; own entries as lumio: properties;
// EXIF tags as tiff: and exif: properties. The IPTC writer runs first and
// never gives way; ImageDescription, Copyright, Software and Artist give way
// to dc:description, dc:rights, xap:CreatorTool and a simple dc:creator
// already in the document. Properties the writers do not touch keep the
// values the existing document held.
//
// The companion of a picture is its full file name with ".xmp" appended
// (IMG_0001.JPG.xmp). It is written through a temporary file and a rename;
// one that another program wrote and that does not parse is moved aside
// under a new name, never dropped, before the new one is written; one that
// exists but cannot be read is left alone and the update fails.
#pragma once

#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CMetadataItem;
class XmpDocument;

// How the properties EXIF and IPTC share are settled: dc:description,
// dc:rights and dc:creator (ImageDescription, Copyright and Artist beside
// the caption, copyright notice and by-line), and xmp:CreatorTool (Software).
enum class SharedXmpRule
{
    // The companion of a picture that keeps its own EXIF: the IPTC values,
    // then what the document holds, come first.
    DocumentFirst,
    // The companion of a raw picture, which keeps the EXIF edits too: an
    // EXIF value that differs from what the document holds was edited and is
    // written over it, unless the list's IPTC value of that property differs
    // from the document's as well (an IPTC edit, which is written).
    EditedExifWritten,
};

// The IPTC, own and EXIF items of the list written over the existing
// document (UTF-8, may be null; a text that does not parse is replaced by an
// empty document). False, out untouched, when the list holds none of the
// three kinds or no property was set; true with the serialised document
// otherwise. Throws XmpError when the toolkit fails to set a value.
bool WriteMetadataToXmp(MD_MetadataList* list, const char* existing, std::string& out,
                        SharedXmpRule rule = SharedXmpRule::DocumentFirst);

// Merges the list into the picture's companion. True when the companion now
// holds the result, also when there was nothing to do; false when the
// companion's name does not fit, an existing companion cannot be read, or
// the new one cannot be written (a read-only companion).
bool UpdateXmpSidecar(const WCHAR* imagePath, MD_MetadataList* list);
// The same for a companion named by its own path (the raw plug-in's
// companions replace the picture's extension).
bool UpdateXmpCompanion(const std::u16string& companion, MD_MetadataList* list,
                        SharedXmpRule rule = SharedXmpRule::DocumentFirst);
// The companion of a picture: the full path with ".xmp" appended; false
// when the result would not fit a path of 270 characters.
bool CompanionPathOf(const WCHAR* imagePath, std::u16string& out);

// Entries of an own-kind chain from the lumio: properties of a parsed
// document. *item may be null: a CVorMetadataItem is then made when a
// property is taken. A taken property replaces the entry of its number
// (appended when the chain has none); missing and empty ones leave their
// entries alone.
void ReadVorFromXmp(const XmpDocument& xmp, CMetadataItem** item);
// Parses a NUL-terminated UTF-8 packet and reads its own properties into
// *item as ReadVorFromXmp does; a packet that does not parse leaves *item
// as it was. False when it did not parse.
bool ParseXmpPacket(const char* text, CMetadataItem** item);

// One IPTC data set read from a document: key as the IPTC entries keep it
// (data set << 16 | record), its texts in UTF-8.
struct XmpIptcDataSet
{
    uint32_t key = 0;
    std::vector<std::string> values;
};
// The data sets the document's properties hold, by the IPTC writer's rules
// read backwards; photoshop:DateCreated gives the date (2:55, "YYYYMMDD")
// and time created (2:60, "HHMMSS+HHMM") in the machine's local time with
// the zone in force then. Empty properties give nothing.
std::vector<XmpIptcDataSet> ReadIptcFromXmp(const XmpDocument& xmp);

// One EXIF value read from a document, as the texts ExifMetadataItem takes:
// one for SetFromText, or a bag's items for SetFromTextList (`list`). Dates
// read "YYYY:MM:DD HH:MM:SS" in the time as written; exif:Flash gives its
// number. `type` is the TIFF type of an entry made for a picture without
// the tag (texts and dates ASCII, UserComment UNDEFINED, Flash SHORT); 0
// when the picture's own entry must give it (numbers).
struct XmpExifValue
{
    uint16_t tag = 0;
    uint16_t type = 0;
    bool list = false;
    std::vector<std::string> texts;
};
// The EXIF values of the document's tiff:, exif: and shared properties, by
// the EXIF writer's rules read backwards. GPS coordinates, the GPS version
// and time stamp and the sub-seconds are not read.
std::vector<XmpExifValue> ReadExifFromXmp(const XmpDocument& xmp);

// The three writers over a chain's first entry; each adds one to the counter
// for every property it sets.
void WriteIptcToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter);
void WriteVorToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter);
void WriteExifToXmp(const MD_ExifEntry* first, XmpDocument& xmp, int& counter);
