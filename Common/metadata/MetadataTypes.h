// Numbers every part of the system names metadata by: the field (tag) and
// group numbers, the data types of field values, the places a field is
// offered, and the catalog status the catalog binding answers with.
#pragma once

#include "Platform/win32/Types.h"

using METADATA_TAG = int;
using METADATA_GROUP = int;

constexpr int MetadataTagCount = 378;  // tags 0 to 377
constexpr int MetadataGroupCount = 22; // groups 0 to 21

// The data type of a field's values; the catalog's field values use the same
// numbers.
enum MetadataDataType : int
{
    MetadataInteger = 0,
    MetadataID = 1,
    MetadataDouble = 2,
    MetadataBoolean = 3,
    MetadataDateTime = 4,
    MetadataString = 5,
    MetadataMemo = 6,
    MetadataBinaryMemo = 7,
    MetadataSingleLookupList = 8,
    MetadataMultiLookupList = 9,
    MetadataRational = 10,
    MetadataMultiStringList = 11,
};

// Only the list types carry a lookup list.
constexpr bool IsLookupListType(int type)
{
    return type == MetadataSingleLookupList || type == MetadataMultiLookupList ||
           type == MetadataMultiStringList;
}

// Where a field is offered (MetadataField::GetUsageFlags), each bit tested
// on its own by its place.
enum MetadataUsage : DWORD
{
    UsageColumnChooser = 0x01,   // file-list columns
    UsageExifPage = 0x02,        // the tree of the EXIF properties page
    UsageAdvancedSearch = 0x04,  // the properties of the advanced search
    UsageThumbnailLinesA = 0x08, // thumbnail information set 1
    UsageThumbnailLinesB = 0x10, // any other set
    UsageThumbnailLinesC = 0x20, // set 2
    UsageCustomPage = 0x40,      // the custom properties page
};

// The editor the properties pane offers for a field.
enum MetadataEditorKind : int
{
    EditorPlainText = 0,
    EditorDateTime = 1,
    EditorStyle2 = 2,
    EditorStyle3 = 3,
};

// Where a field's source code comes from (CMetadataHandler::FindSourceRow).
enum MetadataSourceKind : int
{
    SourceExif = 0,
    SourceMedia = 1,
    SourceIptc = 2,
    SourceOwn = 3,
};

// The answer of a catalog request that succeeded.
constexpr int CatalogRequestDone = 513;

// Fields named by their number throughout the metadata code.
enum MetadataTagNumber : int
{
    TagName = 4,
    TagFolder = 6,
    TagType = 7,
    TagFileSize = 8,
    TagFileSizeText = 9,
    TagModified = 10,
    TagAuthor = 17,
    TagCatalogDate = 18,
    TagCaption = 19,
    TagNotes = 20,
    TagRating = 21,
    TagKeywords = 22,
    TagCategories = 23,
    TagTagged = 24,
    TagDevelopSettings = 25,
    TagCatalogNewer = 26,
    TagEdited = 27,
    TagDeveloped = 28,
    TagThumbnailRotated = 31,
    TagBitDepth = 39,
    TagHeight = 41,
    TagPages = 42,
    TagImageType = 43,
    TagWidth = 44,
    TagPictureSize = 46,
    TagExifComment = 52,
    TagExifMake = 54,
    TagExifModel = 55,
    TagXResolution = 57,
    TagYResolution = 58,
    TagExposureTime = 69,
    TagFNumber = 70,
    TagIsoSpeed = 73,
    TagDateTaken = 76,
    TagComponents = 78,
    TagShutterSpeed = 80,
    TagAperture = 81,
    TagBrightness = 82,
    TagExposureBias = 83,
    TagMaxAperture = 84,
    TagSubjectDistance = 85,
    TagFocalLength = 89,
    TagPixelXDimension = 97,
    TagPixelYDimension = 98,
    TagInteroperability = 100,
    TagFocalPlaneXResolution = 103,
    TagFocalPlaneYResolution = 104,
    TagFocalLength35mm = 117,
    TagGpsAltitude = 132,
    TagMediaDuration = 171,
    TagMediaCode109 = 172,
    TagMediaCode10E = 177,
    TagMediaCode10F = 178,
    TagIptcReleaseDate = 359,
    TagIptcCreationDate = 361,
};
