// Small edits of a picture's metadata before it is written again: one
// EXIF short value set (the item made when the table has none), and a new
// metadata list whose EXIF table is a given one, the page's other items
// merged after it.
//
//     std::unique_ptr<ExifMetadata> exif = image.CopyExifMetadata(page);
//     SetExifShort(*exif, ExifTagOrientation, 1);            // upright
//     MD_MetadataList* list = MetadataListWithExif(image.GetMetadata(page, nullptr), *exif);
//     ... save with it ..., list->vtbl->Release(list);
//
// Any thread; the tables belong to the caller.
#pragma once

#include "Common/metadata/ExifMetadata.h"

#include <cstdint>

struct MD_MetadataList;

void SetExifShort(ExifMetadata& exif, uint16_t tag, uint16_t value);
// A new list (one reference, the caller's) holding `exif` and then the
// items of `page` (may be null).
MD_MetadataList* MetadataListWithExif(MD_MetadataList* page, ExifMetadata& exif);
