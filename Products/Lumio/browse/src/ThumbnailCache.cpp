#include "Products/Lumio/browse/ThumbnailCache.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"

#include <algorithm>
#include <memory>

namespace
{
// Decode modes handed to the decoder.
constexpr int kDecodeWhole = 1;
constexpr int kDecodeEmbeddedPreview = 4;
// Opening a picture on the fetch thread: no password prompts.
constexpr DWORD kOpenWithoutPrompts = 0x2;
// Picture facts set on the entry and marked, not written to the catalog.
constexpr int kFactsNotStored = AccessReload;
} // namespace

CFileThumbnailCache::CFileThumbnailCache()
{
    InitializeCriticalSection(&lock);
}

CFileThumbnailCache::~CFileThumbnailCache()
{
    DeleteCriticalSection(&lock);
}

namespace
{
// The last write time of a file on disk; 0 when there is none.
ULONGLONG WriteTimeOf(const std::u16string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The last write time of an entry's file on disk; 0 for anything else (an
// archive's member, a file that went).
ULONGLONG ThumbnailFileWriteTime(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
    return path.GetText() ? WriteTimeOf(path.GetText()) : 0;
}

// The developed output ("[Developed]") of a camera file, when one was
// written: a developed raw shows it, not its own preview. Empty otherwise.
std::u16string DevelopedOutputOf(const DirEntryRefCountPtr& entry)
{
    CWideString developed;
    if (!GetDevelopedPathOfTarget(entry, developed) || !developed.GetText())
        return {};
    const DWORD attributes = GetFileAttributesW(developed.GetText());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return developed.GetText();
}
} // namespace

int CFileThumbnailCache::IsEntryImageCurrent(const DirEntryRefCountPtr& entry, int requestedWidth,
                                             int requestedHeight, int cellWidth, int cellHeight,
                                             int /*useEmbeddedThumbnails*/, int /*plainWalk*/, int /*flags*/)
{
    // Pictures are made for the larger of the requested box and the cell, so
    // that the painters never enlarge a small request.
    const int width = std::max(requestedWidth, cellWidth);
    const int height = std::max(requestedHeight, cellHeight);
    if (entry.IsNull() || width <= 0 || height <= 0)
        return kNoImage;
    if (entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
        return kCurrent;
    const LONG id = entry->GetUniqueID();
    const bool camera = !entry->HasOwnRendition();
    const std::u16string developed = camera ? DevelopedOutputOf(entry) : std::u16string();
    const ULONGLONG written = developed.empty() ? ThumbnailFileWriteTime(entry) : WriteTimeOf(developed);
    {
        win32::SectionLock hold(lock);
        auto found = pictures.find(id);
        if (found != pictures.end() && found->second.width == width && found->second.height == height &&
            found->second.written == written)
            return kCurrent;
    }
    // Through the entry, so that an archive's member opens from its archive.
    std::unique_ptr<Image> opened(developed.empty() ? entry->OpenImage(kOpenWithoutPrompts)
                                                    : new Image(developed.c_str(), u"DevelopedThumbnail"));
    if (!opened)
        return kNoImage;
    Image& image = *opened;
    ImageLoadOptions options;
    options.maxWidth = width;
    options.maxHeight = height;
    options.mode = kDecodeWhole;
    if (camera && developed.empty() && (!embeddedPreview || embeddedPreview()))
        options.mode = kDecodeEmbeddedPreview;
    bool loaded = image.Load(options) && image.IsPageDecoded(0);
    if (!loaded && options.mode == kDecodeEmbeddedPreview)
    {
        // No preview this decoder gives: the picture itself.
        image.Unload(true);
        options.mode = kDecodeWhole;
        loaded = image.Load(options) && image.IsPageDecoded(0);
    }
    if (!loaded)
    {
        // No decoder reads it as a picture (a text file named .jpg): the
        // list leaves it out.
        if (!image.ReadInfo() && entry->GetAsset())
            entry->GetAsset()->MarkNoPicture();
        return kNoImage;
    }
    // What the decode learnt of the picture goes to its entry, so that the
    // details and tips show it without reading the file again.
    if (CAsset* asset = developed.empty() ? entry->GetAsset() : nullptr)
    {
        asset->SetImageTypeCode(static_cast<DWORD>(image.GetImageType()));
        asset->SetPictureFacts(image.GetOriginalWidth(0), image.GetOriginalHeight(0), image.GetBitDepth(0),
                               image.GetPageCount(), kFactsNotStored);
    }
    CDIBPtr picture = image.GetPageDIB(0);
    CDIBPtr fitted;
    if (picture.IsNull() || !ScaleImageToFit(picture, width, height, /*squareSize=*/0, /*square=*/false, fitted))
        return kNoImage;
    win32::SectionLock hold(lock);
    // A developed output's size is not the file's.
    const int fullWidth = developed.empty() ? image.GetOriginalWidth(0) : 0;
    const int fullHeight = developed.empty() ? image.GetOriginalHeight(0) : 0;
    pictures[id] = Stored{fitted, width, height, fullWidth, fullHeight, written};
    return kNewImage;
}

CDIBPtr CFileThumbnailCache::GetEntryImage(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return CDIBPtr();
    win32::SectionLock hold(lock);
    auto found = pictures.find(entry->GetUniqueID());
    return found == pictures.end() ? CDIBPtr() : found->second.picture;
}

BOOL CFileThumbnailCache::GetImageSize(const DirEntryRefCountPtr& entry, int& width, int& height)
{
    if (entry.IsNull())
        return FALSE;
    win32::SectionLock hold(lock);
    auto found = pictures.find(entry->GetUniqueID());
    if (found == pictures.end() || found->second.fullWidth <= 0)
        return FALSE;
    width = found->second.fullWidth;
    height = found->second.fullHeight;
    return TRUE;
}

int CFileThumbnailCache::GetCount()
{
    win32::SectionLock hold(lock);
    return static_cast<int>(pictures.size());
}

void CFileThumbnailCache::Forget(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    win32::SectionLock hold(lock);
    pictures.erase(entry->GetUniqueID());
}

void CFileThumbnailCache::Clear()
{
    win32::SectionLock hold(lock);
    pictures.clear();
}
