// Reading the metadata a picture file carries into its directory entry.
//
// The passes run in a fixed order, each mapping its source's entries to
// metadata fields through the handler's source tables and storing typed
// values in the entry: EXIF (field 76 is the date taken), then the file
// comment (field 52, which wins over EXIF's). Own-kind, IPTC and media
// metadata are not read yet. A pass needs an image of a known type with the
// table of its source; without one it stores nothing and answers false.
//
// The map has no state; its operations are static.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"

class CMetadataHandler;
class Image;

class CEmbeddedMetadataMap
{
public:
    // Clear modes: 0 and 4 store an empty value for a requested field that a
    // pass found no value for; 5 (what every caller passes) keeps it.
    static constexpr int kClearEmpty = 0;
    static constexpr int kClearKeep = 5;
    // Write flags: the value comes from the file and is not written back.
    static constexpr int kFromFile = 2;

    // Every pass over the image's current page; fieldId -1 asks for all
    // fields (the fields the passes fill are cleared first), another
    // number for that field alone. Clear modes 0 and 4 store an empty value
    // for a requested field that a pass found no value for. ownFound, when
    // given, is set to 0 (no own-kind metadata is read). True when any pass
    // found its table.
    static bool CollectFileMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                    CMetadataHandler* handler, int clearMode, int writeFlags, int includeReserved,
                                    int* ownFound);
    static bool ReadExifMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId, CMetadataHandler* handler,
                                 int clearMode, int writeFlags);
    static bool ReadCommentField(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                 CMetadataHandler* handler, int clearMode, int writeFlags);
};
