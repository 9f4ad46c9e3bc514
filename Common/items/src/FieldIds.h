// The field ids the item sources read and write by number, and the ranges of
// ids by where a file keeps them (inside the items folder only). The numbers
// are the metadata table's (MetadataTagNumber).
#pragma once

enum : int
{
    kFieldFileSize = 8,
    kFieldModified = 10,
    kFieldCreated = 11,
    kFieldAccessed = 12,
    kFieldReadOnly = 13,
    kFieldHidden = 14,
    kFieldAuthor = 17,
    kFieldVorDate = 18, // the catalog's date
    kFieldCatalogDate = kFieldVorDate,
    kFieldCaption = 19,
    kFieldNotes = 20,
    kFieldRating = 21,
    kFieldKeywords = 22,
    kFieldCategories = 23,
    kFieldTagged = 24,
    kFieldDevelopSettings = 25,
    kFieldImageEdited = 27,
    kFieldRppUsed = 30,
    kFieldBitsPerPixel = 39,
    kFieldHeight = 41,
    kFieldPageCount = 42,
    kFieldImageType = 43,
    kFieldWidth = 44,
    kFieldComment = 52,
    kFieldExifDate = 76,
};

// Ranges of field ids by where a file keeps them.
enum : int
{
    kLastOwnField = 48, // the system's own fields end here
    kMediaFirst = 157,  // media properties, read-only
    kMediaLast = 180,
    kIptcFirst = 352,
    kIptcLast = 377,
};
