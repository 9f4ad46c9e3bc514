// Writing a processed picture safely, and its catalog information after it.
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/browser/Rotate.h"

#include <algorithm>
#include <cstring>

#include <memory>

namespace imagehelper
{
// Writes a processed picture to a temporary file and puts it in the target's place only once it is
// complete, so a failed page or encoder leaves the target's content alone. SaveImage drives this:
// it fetches each page through the request's callback, adds adjusted metadata, closes the writer,
// replaces the target, and then restores dates and marks. The pixel helpers turn and mirror pages,
// with a path of their own for 32-bit RGBA. The remaining methods act on the written file's entry:
// one rescans it for a new thumbnail, the other copies or clears its catalog information.
constexpr UINT kTextNoTemporaryFile = 1527;
constexpr UINT kTextReplaceFailed = 4059;
constexpr UINT kTextWriteFailed = 1534;
constexpr uint16_t kOrientationTag = 274;
constexpr int kErrorTextLength = 500;
constexpr uint16_t kPixelXDimensionTag = 40962, kPixelYDimensionTag = 40963;


// The page's metadata with orientation 1 where the pixels are written
// upright, and the EXIF pixel dimensions (where the block has them) the
// written picture's.
MD_MetadataList* PageMetadata(Image& picture, int page, bool uprightPixels, int width, int height)
{
    // The caller releases the list that is returned. Null means the page has no metadata, and the
    // page is then written without any.
    MD_MetadataList* metadata = picture.GetMetadata(page, nullptr);
    if (!metadata)
        return metadata;
    // Edits are made on a copy of the EXIF block, which goes back into the list only if something
    // changed.
    std::unique_ptr<ExifMetadata> exif = picture.CopyExifMetadata(page);
    if (!exif)
        return metadata;
    bool changed = false;
    // If the pixels are not written upright the tag keeps its value, so that viewers still turn
    // the picture. A missing tag is not added.
    if (ExifMetadataItem* orientation = exif->Find(kOrientationTag); orientation && uprightPixels)
    {
        orientation->SetShort(1);
        changed = true;
    }
    ExifMetadataItem* x = exif->Find(kPixelXDimensionTag);
    ExifMetadataItem* y = exif->Find(kPixelYDimensionTag);
    // Both tags must be there and both sizes positive; one updated side alone would give a size
    // that fits neither picture.
    if (x && y && width > 0 && height > 0)
    {
        x->SetLong(static_cast<uint32_t>(width));
        y->SetLong(static_cast<uint32_t>(height));
        changed = true;
    }
    if (changed)
    {
        auto* item = new CExifMetadataItem(exif->ToItemList());
        metadata->vtbl->Add(metadata, item);
        // Gives up this function's own reference after the list has been handed the item.
        item->vtbl->Release(item);
    }
    return metadata;
}
// Where the pixel at (x, y) of the result (from the top) comes from in a
// source of width w and height h: mirrored left to right when `mirror`,
// then turned `turns` quarter turns clockwise.
struct Source
{
    int x, y;
};
Source SourceOf(int x, int y, int w, int h, int turns, bool mirror)
{
    // Undo the turn first, then the mirror.
    int sx = x, sy = y;
    switch (turns & 3)
    {
    // For a source 4 wide and 3 high the result is 3 wide and 4 high. Its top left pixel (0, 0)
    // comes from (0, 2), the source's bottom left, as a clockwise turn requires.
    case 1: sx = y, sy = h - 1 - x; break;     // clockwise: result w' = h
    case 2: sx = w - 1 - x, sy = h - 1 - y; break;
    case 3: sx = w - 1 - y, sy = x; break;
    default: break;
    }
    if (mirror)
        sx = w - 1 - sx;
    return {sx, sy};
}

// Copies pixel by pixel and expects 4 bytes a pixel, which TransformPage checks before it calls.
// Returns a null picture if the target cannot be made.
CDIBPtr TransformRgba(const CDIBPtr& picture, int turns, bool mirror)
{
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // An odd number of quarter turns exchanges width and height.
    const bool swap = (turns & 1) != 0;
    const int tw = swap ? h : w, th = swap ? w : h;
    CDIBPtr target;
    {
        // The factory is locked only while the target is made, not during the long copy.
        CDIBFactoryLock factory;
        target = factory->GetDIB(tw, th, 32, 0, nullptr, nullptr, FALSE);
    }
    if (target.IsNull())
        return target;
    for (int y = 0; y < th; ++y)
    {
        // Stored rows run from the bottom.
        BYTE* row = target->GetScanLine(th - 1 - y);
        for (int x = 0; x < tw; ++x)
        {
            const Source s = SourceOf(x, y, w, h, turns, mirror);
            std::memcpy(row + 4 * x, picture->GetScanLine(h - 1 - s.y) + 4 * s.x, 4);
        }
    }
    return target;
}
} // namespace imagehelper

using namespace imagehelper;

CDIBPtr TransformPage(const CDIBPtr& picture, JpegTransform code, ImageWriteProgress progress, void* context)
{
    // Other pixel formats, and a null picture, go to the general transform.
    if (picture.IsNull() || picture->GetPixelFormat() != PF_RGBA32)
        return TransformPicture(picture, code, progress, context);
    // (quarter turns clockwise, mirrored first) of each transform
    switch (code)
    {
    // The same picture comes back, not a copy.
    case JpegTransform::None: return picture;
    case JpegTransform::MirrorLeftRight: return TransformRgba(picture, 0, true);
    case JpegTransform::MirrorTopBottom: return TransformRgba(picture, 2, true);
    // A mirror and three turns make a transpose: the turn gives (w - 1 - y, x), and the mirror
    // makes that (y, x).
    case JpegTransform::Transpose: return TransformRgba(picture, 3, true);
    case JpegTransform::Transverse: return TransformRgba(picture, 1, true);
    case JpegTransform::Rotate90: return TransformRgba(picture, 1, false);
    case JpegTransform::Rotate180: return TransformRgba(picture, 2, false);
    case JpegTransform::Rotate270: return TransformRgba(picture, 3, false);
    }
    return CDIBPtr();
}

std::u16string CImageOperationHelper::GetWriteErrorText(int result, const CImageFileWriter& writer)
{
    // The encoder's own text is preferred when it was the encoder that failed and it has one;
    // otherwise the general text for a failed write is returned.
    if (result == kImageWriteEncoderFailed && writer.GetEncoder())
    {
        WCHAR text[kErrorTextLength + 1] = {};
        if (GetPlugInManager().GetEncoderResultText(AfxGetResourceHandle(), writer.GetEncoder(), writer.GetLastError(),
                                                    text, kErrorTextLength) > 0 &&
            text[0])
            return std::u16string(text);
    }
    return batchtools::ToolText(kTextWriteFailed);
}

// Has the browser read a written file anew. It quietly does nothing when the host, its database,
// the entry or the scanner is lacking.
void CImageOperationHelper::RefreshOutputEntry(const std::u16string& output, IBrowser* host)
{
    CDataManager* data = host ? host->GetDatabase() : nullptr;
    if (!data)
        return;
    DirEntryRefCountPtr entry = data->GetDirEntry(output.c_str());
    if (entry.IsNull())
        return;
    // The old data leaves the cache before the scan starts, since the scan is given this same
    // cache.
    CDataCache* cache = host->GetDataCache();
    if (cache)
        cache->RemoveEntry(entry);
    CBrowseAndScanManager* scanner = host->GetBrowseAndScanManager();
    if (!scanner)
        return;
    CScanParam scan;
    scan.wantThumbnails = 1;
    scan.importExifMetadata = 1;
    scan.thumbnailCache = cache;
    if (COptions* options = host->GetOptions())
    {
        int32_t width = 0, height = 0;
        auto thumbnails = options->GetThumbnailOptions();
        auto locked = thumbnails.Lock();
        locked->GetThumbSize(width, height, /*small=*/false);
        scan.thumbWidth = width;
        scan.thumbHeight = height;
        scan.thumbMaxSize = std::max(width, height);
    }
    CDirRefTable entries;
    entries.Add(entry);
    scanner->StartScan(&scan, /*window=*/nullptr, entries);
}

// Returns 1 when the target is in place and 0 otherwise. On 0 the error text may be empty, which
// tells ProcessFile that no page came or the original could not be kept.
int CImageOperationHelper::SaveImage(const SaveImageRequest& r, SaveImageResult& out)
{
    out = SaveImageResult{};
    out.written = r.targetPath;
    if (!r.picture || r.targetPath.empty())
        return 0;
    FILETIME lastWrite{};
    bool haveLastWrite = false;
    // The source's date and marks are read now because, when writing in place, the source is the
    // file that gets replaced.
    if (r.keepDate)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        haveLastWrite = ::GetFileAttributesExW(r.sourcePath.c_str(), GetFileExInfoStandard, &data) != FALSE;
        lastWrite = data.ftLastWriteTime;
    }
    const DWORD sourceAttributes = ::GetFileAttributesW(r.sourcePath.c_str());
    const DWORD kept = sourceAttributes == INVALID_FILE_ATTRIBUTES
                           ? 0
                           : sourceAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    // The temporary name: made and deleted at once, only its name is used.
    WCHAR temporary[MAX_PATH * 4] = {};
    // The name is made in the target's folder, so that the temporary file lies on the same volume
    // as the target.
    if (!::GetTempFileNameW(batchtools::FolderOfPath(r.targetPath).c_str(), u"vor", 0, temporary))
    {
        out.errorText = batchtools::ToolText(kTextNoTemporaryFile);
        return 0;
    }
    ::DeleteFileW(temporary);
    // Removes the temporary file on every return from here on. It is declared before the writer
    // and so destroyed after it, when the writer no longer needs the file; once the file has been
    // moved away, the deletion just fails.
    struct Cleanup
    {
        const WCHAR* path;
        ~Cleanup() { ::DeleteFileW(path); }
    } cleanup{temporary};

    const bool uprightPixels =
        r.withMetadata && (ReadExifRotateSetting() != 0 || (!r.entry.IsNull() && r.entry->IsRaw()));
    const uint32_t format = r.formatId ? r.formatId : static_cast<uint32_t>(r.picture->GetImageType());
    CImageFileWriter writer;
    for (int i = 0; i < r.pageCount; ++i)
    {
        // The file is opened once, with the first page, and the later pages go into the same
        // writer.
        if (i == 0)
            if (const int opened = writer.Open(format, temporary); opened != kImageWriteOk)
            {
                out.errorText = GetWriteErrorText(opened, writer);
                return 0;
            }
        // The picture must live until WritePage returns, because the record only points to its
        // header and bits.
        CDIBPtr page = r.page ? r.page(i) : CDIBPtr();
        if (page.IsNull())
        {
            writer.Abandon();
            return 0;
        }
        // The size given is that of the processed page, which may be turned or resized, and not
        // the source's.
        MD_MetadataList* metadata = r.withMetadata ? PageMetadata(*r.picture, i, uprightPixels, page->GetWidth(), page->GetHeight()) : nullptr;
        IEP_ImageRecord record{};
        record.flags = metadata ? IEP_IMAGE_HAS_METADATA : 0;
        record.header = page->GetInfoHeader();
        record.bits = page->GetBits();
        record.pixelFormat = page->GetPixelFormat();
        record.metadata = metadata;
        const int written = writer.WritePage(i, 1, &record, r.encoderParams, r.progress, r.progressContext, 1);
        if (metadata)
            metadata->vtbl->Release(metadata);
        if (written != kImageWriteOk)
        {
            out.errorText = GetWriteErrorText(written, writer);
            writer.Abandon();
            return 0;
        }
        if (r.progress)
            r.progress(r.progressContext, 100, 100);
    }
    // Closing can still fail, and the target is replaced only after it has succeeded.
    if (r.pageCount > 0)
        if (const int closed = writer.Close(r.progress, r.progressContext, /*abandon=*/false, nullptr, 0, 0, 0);
            closed != kImageWriteOk)
        {
            out.errorText = GetWriteErrorText(closed, writer);
            return 0;
        }

    // The file there is written over: writable first, its creation time kept.
    FILETIME created{};
    bool haveCreated = false;
    const DWORD targetAttributes = ::GetFileAttributesW(r.targetPath.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES)
    {
        if (targetAttributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(r.targetPath.c_str(), targetAttributes & ~FILE_ATTRIBUTE_READONLY);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // Read before the replacement, as the new file would otherwise carry its own creation
        // time.
        haveCreated = ::GetFileAttributesExW(r.targetPath.c_str(), GetFileExInfoStandard, &data) != FALSE;
        created = data.ftCreationTime;
        out.replaced = true;
    }
    CDataManager* data = r.host ? r.host->GetDatabase() : nullptr;
    COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
    const bool inPlace = r.targetPath == r.sourcePath;
    // The original is saved just before the replacement, while its content is still there. If that
    // fails, the target gets its marks back and is not replaced.
    if (r.keepOriginal && inPlace && originals && !originals->SaveOriginal(r.sourcePath.c_str(), nullptr, TRUE))
    {
        if (targetAttributes != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(r.targetPath.c_str(), targetAttributes);
        return 0;
    }
    // After a failed replacement the old file gets back the read-only mark that was lifted above.
    if (!ReplaceFileFromTemp(r.targetPath.c_str(), temporary))
    {
        if (targetAttributes != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(r.targetPath.c_str(), targetAttributes);
        out.errorText = batchtools::ToolText(kTextReplaceFailed);
        return 0;
    }
    if (r.keepOriginal && inPlace && originals)
        originals->AfterReplace(r.sourcePath.c_str(), 1);

    // Dates and marks; a failure here does not fail the file.
    if (haveLastWrite || haveCreated)
    {
        HANDLE file = ::CreateFileW(r.targetPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(file, haveCreated ? &created : nullptr, nullptr, haveLastWrite ? &lastWrite : nullptr);
            ::CloseHandle(file);
        }
    }
    const DWORD now = ::GetFileAttributesW(r.targetPath.c_str());
    if (now != INVALID_FILE_ATTRIBUTES)
    {
        // The two marks come from the source and the other bits from the new file: 0x22 with a
        // kept value of 0x01 gives 0x21. This follows the dates, as a read-only file could not be
        // opened to set them.
        const DWORD wanted = (now & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) | kept;
        if (wanted != now)
            ::SetFileAttributesW(r.targetPath.c_str(), wanted);
    }
    if (data)
    {
        DirEntryRefCountPtr entry = data->GetDirEntry(r.targetPath.c_str());
        if (!entry.IsNull())
        {
            // A file that replaced another counts as changed and one under a new name as added, so
            // each goes into one table at most.
            CDirRefTable* table = out.replaced ? r.changed : r.added;
            if (table)
                table->Add(entry);
        }
    }
    return 1;
}

// With copy set, the information read earlier is put on the written file. Without it, only a file
// written over its own source is cleared, and a new file is left as it is.
void CImageOperationHelper::TransferCatalogInfo(const DirEntryRefCountPtr& source, const std::u16string& output,
                                                const CatalogInfo* info, bool copy, bool addToCatalog,
                                                CDataManager* data)
{
    if (source.IsNull() || !data)
        return;
    DirEntryRefCountPtr written = data->GetDirEntry(output.c_str());
    if (written.IsNull())
        return;
    const bool same = written->IsSameEntry(source) != FALSE;
    if (copy)
    {
        if (!same && addToCatalog)
            written->GetAssetID(/*mode=*/2); // gives the file its catalog record

        if (info)
        {
            // The entry is fetched again, because the step above may have given the file its
            // catalog record.
            written = data->GetDirEntry(output.c_str());
            if (!written.IsNull())
                CMetadataUtility::SetCatalogInfo(written, *info);
        }
    }
    else if (same)
        CMetadataUtility::ClearCatalogInfo(written);
}
