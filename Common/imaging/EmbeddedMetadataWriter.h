// One kind of metadata put into an existing image file without re-encoding
// its pixels: the encoder plug-in of the file's extension receives the
// file's whole metadata list with the new item in place of the item of the
// same kind, and rewrites the file (the standard plug-in through a temporary
// file and a rename) or, for the raw decoder, the file's companion.
//
// The tests say, before a write is offered, whether the encoder takes the
// kind for the file's format and whether the file opens for writing. A TIFF
// file that the raw decoder opens as a CR2 file goes to the "cr2" encoder.
#pragma once

#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/PlugInInterface.h"
#include "Platform/win32/Types.h"

class ExifMetadata;
class IptcMetadata;
class IE_PlugIn;
class VorMetadata;

// Results of WriteMetadataItemToFile and its wrappers.
enum MetadataWriteResult : int
{
    kMetadataWritten = 0,
    kMetadataEncoderFailed = 1,
    kMetadataFileMissing = -1,
    kMetadataNotWritable = -2, // the file or its companion does not open for writing, or the encoder said so
    kMetadataNoEncoder = -3,   // no extension, or no encoder with a format table for it
    kMetadataKindRefused = -5, // the encoder does not take the kind for the format
    kMetadataNoPath = -7,
    kMetadataEncoderRefused = -9, // the encoder answered -13
};

// For a path whose extension contains "tif": when the raw decoder opens the
// file as a CR2 file, encoder and index become those of the extension "cr2".
void ResolveTiffRawEncoder(const WCHAR* path, int* formatIndex, IE_PlugIn** encoder);

int CanWriteMetadataKind(const WCHAR* path, const MD_GUID& kind);
int CanWriteExif(const WCHAR* path);
int CanWriteIptc(const WCHAR* path);
int CanWriteVorMetadata(const WCHAR* path);
int CanWriteFileMetadata(const WCHAR* path);
int CanWriteStringMetadata(const WCHAR* path);

// flags go to the encoder unchanged.
int WriteMetadataItemToFile(const WCHAR* path, intptr_t flags, MD_MetadataItem* item,
                            ImageWriteProgress progress, void* progressData);
// Each wraps a copy of the table (or the content) in an item of its kind.
int WriteMetadataToFile(const WCHAR* path, intptr_t flags, const ExifMetadata* table,
                        ImageWriteProgress progress, void* progressData);
int WriteIptcMetadataToFile(const WCHAR* path, intptr_t flags, const IptcMetadata* table,
                            ImageWriteProgress progress, void* progressData);
int WriteVorMetadataToFile(const WCHAR* path, intptr_t flags, const VorMetadata* table,
                           ImageWriteProgress progress, void* progressData);
// As the two above, with the file's metadata list as the caller has just
// read it (the file unchanged since): the list is not read a second time.
// The caller's list is left as it was.
int WriteMetadataToFile(const WCHAR* path, MD_MetadataList* fileList, const ExifMetadata* table);
int WriteIptcMetadataToFile(const WCHAR* path, MD_MetadataList* fileList, const IptcMetadata* table);
// The source file's bytes as the audio annotation; no source writes an
// empty one (the picture keeps no sound).
int WriteFileContentToFile(const WCHAR* path, intptr_t flags, const WCHAR* sourcePath,
                           ImageWriteProgress progress, void* progressData);
// The text (UTF-8 here, the ANSI code page) as the file comment; no text
// writes an item without a string.
int WriteStringMetadataToFile(const WCHAR* path, intptr_t flags, const WCHAR* text,
                              ImageWriteProgress progress, void* progressData);
