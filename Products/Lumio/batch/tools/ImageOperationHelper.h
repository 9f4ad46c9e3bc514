// The file side of a batch tool's work on one picture: SaveImage writes the
// processed pages in the picture's own format (or the one asked for)
// through a temporary file in the target's folder, keeps the source's
// dates and read-only and hidden marks, keeps an original before a file is
// written over in place, puts the written file in the target's place in one
// rename (ReplaceFileFromTemp: the target's name never stands empty) and
// enters it in the changed or added table; TransferCatalogInfo carries the
// source's catalog information over to the written file; RefreshOutputEntry
// has the program read a written file again. Nothing is kept between calls;
// the caller's thread. Paths are compared exactly (no letter case is taken
// from anywhere).
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/MetadataUtility.h"

#include <functional>
#include <string>

class IBrowser;
class Image;

// What SaveImage is asked to do.
struct SaveImageRequest
{
    DirEntryRefCountPtr entry;  // the source file's entry
    std::u16string sourcePath;  // whose dates are copied and whose unchanged file may be kept
    std::u16string targetPath;  // where the result goes
    Image* picture = nullptr;   // the decoded source; its type is the format unless formatId is set
    uint32_t formatId = 0;      // the output's format (0: the picture's own)
    int pageCount = 0;
    bool keepDate = false;      // the target gets the source's last-write time
    bool withMetadata = false;  // each page written with the picture's metadata of that page
    const void* encoderParams = nullptr;
    CDirRefTable* changed = nullptr;
    CDirRefTable* added = nullptr;
    IBrowser* host = nullptr;
    std::function<CDIBPtr(int page)> page; // the processed picture of a page; empty fails the file
    ImageWriteProgress progress = nullptr;
    void* progressContext = nullptr;
    bool keepOriginal = true;   // an original is kept before the source is written over
};
struct SaveImageResult
{
    std::u16string errorText; // empty: none given
    std::u16string written;   // the path written
    bool replaced = false;    // an existing file was replaced
};

enum class JpegTransform : int;
// A page given one of the eight transforms: the shared quarter turns and
// mirrors for the depths they take, and for 32-bit pictures with alpha
// (which they leave alone) every pixel's four bytes moved as one here.
CDIBPtr TransformPage(const CDIBPtr& picture, JpegTransform code, ImageWriteProgress progress, void* context);

class CImageOperationHelper
{
public:
    virtual ~CImageOperationHelper() = default;
    // 1 on success, 0 on failure (the target then as it was, no temporary file left).
    static int SaveImage(const SaveImageRequest& request, SaveImageResult& result);
    // With `copy`: an output that is another item than the source is added
    // to the catalog when `addToCatalog` is set, and the saved information
    // (when given) is written to the output's entry; without: the output's
    // information is cleared when it is the source's own item. Nothing
    // without a source, an output entry or a data manager.
    static void TransferCatalogInfo(const DirEntryRefCountPtr& source, const std::u16string& output,
                                    const CatalogInfo* info, bool copy, bool addToCatalog, CDataManager* data);
    // The text of a writer's failure: for an encoder's failure (-5) the
    // encoder's own text of its last result where it has one, else text 1534.
    static std::u16string GetWriteErrorText(int result, const CImageFileWriter& writer);
    // The written file's entry dropped from the host's data cache and
    // scanned again (thumbnail and properties); nothing when the path has
    // no entry.
    static void RefreshOutputEntry(const std::u16string& output, IBrowser* host);
};
