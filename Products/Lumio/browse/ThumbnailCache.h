// Where a file list's thumbnails come from: the frame's data cache answers
// through this interface. The fetch thread asks it to bring an entry's
// thumbnail up to date, the painters take the finished picture.
//
// CFileThumbnailCache serves lists that have no data cache of their own: it
// decodes each file through the decoder plug-ins (an archive member through
// its folder), fitted into the larger of the requested box and the list's
// cell, and keeps the result by entry identifier. A camera file without a
// decoder of its own shows its embedded preview while the display options
// say so (else, or without one, it is developed). A file that no decoder
// reads as a picture is marked so on its asset, and the list leaves it out.
// It locks itself, so the fetch thread may fill it while the painters read
// it; no decode runs under its lock.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <map>

class IThumbnailCache
{
public:
    // Answers of IsEntryImageCurrent.
    enum ImageState
    {
        kNoImage = 0,  // the entry has no picture, or it could not be made
        kCurrent = 1,  // the stored picture is up to date
        kNewImage = 2, // a new picture was made: the list repaints the item
    };

    virtual ~IThumbnailCache() = default;
    // Brings the entry's picture for a box of width x height up to date.
    // cellWidth and cellHeight are the list's configured cell size.
    virtual int IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int width, int height, int cellWidth,
                                    int cellHeight, int useEmbeddedThumbnails, int plainWalk, int flags) = 0;
    // The entry's stored picture, or an empty handle.
    virtual CDIBPtr GetEntryImage(const DirEntryRefCountPtr& entry) = 0;
    // The full size of the entry's picture when the cache learnt it.
    virtual BOOL GetImageSize(const DirEntryRefCountPtr& entry, int& width, int& height)
    {
        (void)entry, (void)width, (void)height;
        return FALSE;
    }
};

class CFileThumbnailCache : public IThumbnailCache
{
public:
    CFileThumbnailCache();
    ~CFileThumbnailCache() override;
    CFileThumbnailCache(const CFileThumbnailCache&) = delete;
    CFileThumbnailCache& operator=(const CFileThumbnailCache&) = delete;

    // Folders and entries already stored for the same box are current
    // while their file was not written since (a picture rewritten in place,
    // turned or corrected, is made again); a file the decoders cannot read
    // has no image.
    int IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int width, int height, int cellWidth, int cellHeight,
                            int useEmbeddedThumbnails, int plainWalk, int flags) override;
    CDIBPtr GetEntryImage(const DirEntryRefCountPtr& entry) override;
    BOOL GetImageSize(const DirEntryRefCountPtr& entry, int& width, int& height) override;
    int GetCount();
    void Clear();
    // Drops the entry's stored picture: the next ask makes it again.
    void Forget(const DirEntryRefCountPtr& entry);
    // Asked before each camera file's decode: whether its embedded preview
    // stands in for it ("UseRAWEmbeddedPreview"; on while unset).
    void SetEmbeddedPreviewSwitch(std::function<bool()> ask) { embeddedPreview = std::move(ask); }

private:
    struct Stored
    {
        CDIBPtr picture;
        int width = 0; // the box it was made for
        int height = 0;
        int fullWidth = 0; // the picture's own size
        int fullHeight = 0;
        ULONGLONG written = 0; // the file's last write time when it was made (0: not on disk)
    };
    CRITICAL_SECTION lock;
    std::map<LONG, Stored> pictures;
    std::function<bool()> embeddedPreview;
};
