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

#include <string>

class CMetadataItem;
class XmpDocument;

// The IPTC, own and EXIF items of the list written over the existing
// document (UTF-8, may be null; a text that does not parse is replaced by an
// empty document). False, out untouched, when the list holds none of the
// three kinds or no property was set; true with the serialised document
// otherwise. Throws XmpError when the toolkit fails to set a value.
bool WriteMetadataToXmp(MD_MetadataList* list, const char* existing, std::string& out);

// Merges the list into the picture's companion. True when the companion now
// holds the result, also when there was nothing to do; false when the
// companion's name does not fit, an existing companion cannot be read, or
// the new one cannot be written (a read-only companion).
bool UpdateXmpSidecar(const WCHAR* imagePath, MD_MetadataList* list);
// The same for a companion named by its own path (the raw plug-in's
// companions replace the picture's extension).
bool UpdateXmpCompanion(const std::u16string& companion, MD_MetadataList* list);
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

// The three writers over a chain's first entry; each adds one to the counter
// for every property it sets.
void WriteIptcToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter);
void WriteVorToXmp(const MD_TextEntry* first, XmpDocument& xmp, int& counter);
void WriteExifToXmp(const MD_ExifEntry* first, XmpDocument& xmp, int& counter);
