#include "Common/items/FolderScanPass.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Scale.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Gdi.h"
#include "FieldIds.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The work's listing speed and owner (a pass without a job lists fast).
int FastListing(const CScanThreadParam* p)
{
    return p->sink ? p->sink->GetFastListing() : 1;
}

bool IsTiff(int type);

void SetNumber(const DirEntryRefCountPtr& e, int field, double value)
{
    if (CAsset* asset = e->GetAsset())
        asset->SetRecordNumber(field, value);
}

void SetDate(const DirEntryRefCountPtr& e, int field, const FILETIME& t)
{
    if (CAsset* asset = e->GetAsset())
        asset->SetRecordTime(field, t);
}

void SetTime(const DirEntryRefCountPtr& e, int field, FILETIME t)
{
    if (t.dwLowDateTime || t.dwHighDateTime)
    {
        FILETIME local{};
        if (FileTimeToLocalFileTime(&t, &local))
            t = local;
    }
    SetDate(e, field, t);
}

bool IsTiff(int type)
{
    const unsigned t = unsigned(type);
    return t == ('T' << 24 | 'I' << 16 | 'F' << 8 | 'F') || t == ('F' << 24 | 'F' << 16 | 'I' << 8 | 'T');
}

bool InExcludedFolder(const DirEntryRefCountPtr& e)
{
    DirEntryRefCountPtr parent;
    e->GetParent(parent, FALSE);
    return !parent.IsNull() && parent->IsExcludedFolder(FALSE);
}

void Box(const DirEntryRefCountPtr& e, const CScanThreadParam* p, int& w, int& h, bool& square)
{
    square = e->UsesCatalogData() != 0;
    w = square ? p->thumbMaxSize : p->thumbWidth;
    h = square ? p->thumbMaxSize : p->thumbHeight;
}

bool SmallerThanBox(Image& image, int w, int h)
{
    return image.GetWidth(0) < w && image.GetHeight(0) < h;
}

void Store(const DirEntryRefCountPtr& e, CScanThreadParam* p, Image& image, int nearVisible)
{
    if (!p->thumbnailCache || !image.IsPageDecoded(0))
        return;
    int w = 0, h = 0;
    bool square = false;
    Box(e, p, w, h, square);
    p->thumbnailCache->StoreImage(p->job, e, image.GetPageDIB(0), w, h, p->thumbMaxSize, square,
                                  FastListing(p), nearVisible);
}
CDataManager* OwnerOf(const CScanThreadParam* p)
{
    return p->owner ? p->owner : p->sink->GetOwner();
}

// A whole decoded picture: the developed-output manager turns it into the
// picture to show, and a copy fitted into the box goes into the cache.
void StoreDisplayPicture(const DirEntryRefCountPtr& e, CScanThreadParam* p, Image& image, int nearVisible)
{
    if (!p->thumbnailCache || !image.IsPageDecoded(0))
        return;
    CDIBPtr shown = image.GetPageDIB(0);
    if (DevelopedOutputManager* developed = GetDevelopedOutputManager(OwnerOf(p)))
        shown = developed->GetDisplayPicture(e, shown);
    int w = 0, h = 0;
    bool square = false;
    Box(e, p, w, h, square);
    CDIBPtr fitted;
    if (ScaleImageToFit(shown, w, h, p->thumbMaxSize, square, fitted))
        p->thumbnailCache->StoreImage(p->job, e, fitted, w, h, p->thumbMaxSize, square, FastListing(p),
                                      nearVisible);
}

int EmbeddedPreviewOption(const CScanThreadParam* p)
{
    CDataManager* manager = OwnerOf(p);
    return manager && manager->GetEmbeddedPreviewOption() ? 1 : 0;
}

// The file is no camera file and a decoder is registered for its extension.
bool HasDecoderForExtension(const DirEntryRefCountPtr& e) { return e->HasDecoderForExtension() != 0; }

bool NonZero(FILETIME t) { return t.dwLowDateTime != 0 || t.dwHighDateTime != 0; }

// A date field of the entry's record; false when missing or zero.
bool ReadDate(const DirEntryRefCountPtr& e, int field, FILETIME& out)
{
    CAsset* asset = e->GetAsset();
    MetadataValue v;
    if (!asset || !asset->GetMetadataValue(field, v, 3) || !v.GetDateTime(&out))
        return false;
    return NonZero(out);
}

// Gives an entry without a catalog date the one the scan's date mode asks
// for: 1 the EXIF date (else the last-write time), 2 the last-write time,
// 3 the fixed date. An entry that already has one keeps it.
void DateStep(const DirEntryRefCountPtr& e, const CScanThreadParam* p)
{
    FILETIME current{};
    if (p->dateMode < 1 || p->dateMode > 3 || ReadDate(e, kFieldCatalogDate, current))
        return;
    FILETIME date{};
    bool found = false;
    if (p->dateMode == 3)
    {
        date = p->fixedDate;
        found = true;
    }
    else
    {
        if (p->dateMode == 1)
            found = ReadDate(e, kFieldExifDate, date);
        if (!found)
            found = e->GetModifiedTime(&date, 3) && NonZero(date);
    }
    if (!found)
        return;
    SetDate(e, kFieldCatalogDate, date);
}
} // namespace

// A TIFF decodes in bands of 100 rows, so that a cancel is seen between bands.
bool DecodeWithToken(Image& image, ImageLoadOptions& options, const ScanCancelToken& cancel, bool& error)
{
    options.progress = &ScanCancelToken::DecodeProgress;
    options.progressContext = const_cast<ScanCancelToken*>(&cancel);
    try
    {
        if (!IsTiff(image.GetImageType()))
            return image.Load(options);
        bool loaded = image.StartDecode(options);
        const int height = image.GetOriginalHeight(0);
        const int steps = (height + 99) / 100;
        RECT rects[16];
        int updated = 0;
        for (int i = 0; loaded && i < steps && image.IsDecoding() && !image.IsComplete(); ++i)
        {
            if (cancel.Cancelled())
                break;
            if (!image.DecodeStep(100, &updated, rects))
                break;
        }
        if (image.IsDecoding())
            image.EndDecode(!image.IsComplete());
        return loaded && image.IsPageDecoded(0);
    }
    catch (...)
    {
        error = true;
        return false;
    }
}

bool RefreshFileProperties(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    // A member of an archive has the facts its archive's listing gave: it is
    // not extracted (nor its password asked) to read them again.
    if (entry->IsArchiveItem())
        return true;
    CWideString path;
    if (!entry->GetLocalPath(path, 1) || !path.GetText())
        path = entry->GetPath(FALSE);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path.GetText() || !GetFileAttributesExW(path.GetText(), GetFileExInfoStandard, &data))
        return false;
    SetNumber(entry, kFieldFileSize, double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow));
    SetTime(entry, kFieldModified, data.ftLastWriteTime);
    SetTime(entry, kFieldCreated, data.ftCreationTime);
    SetTime(entry, kFieldAccessed, data.ftLastAccessTime);
    SetNumber(entry, kFieldReadOnly, (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0);
    SetNumber(entry, kFieldHidden, (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0);
    return true;
}

bool DecodeWithCancel(Image& image, ImageLoadOptions& options, CScanThreadParam* param, bool& error)
{
    bool thrown = false;
    const bool loaded = DecodeWithToken(image, options, param->cancel, thrown);
    if (thrown)
    {
        error = true;
        return true;
    }
    return loaded && !param->cancel.Cancelled();
}

namespace
{
// How one entry's thumbnail is decoded: the box, the load mode, and whether
// the quick result is to be refined (developLess: a file that needs
// developing has no develop settings).
struct ThumbnailDecode
{
    int width = 0, height = 0;
    bool square = false;
    int mode = 1;
    bool refine = false;
    bool developLess = false;
};

// The box and mode of a first-pass thumbnail. A file without a decoder of
// its own is developed with its stored settings, attached to the image;
// without settings it shows its embedded preview (mode 4) when the data
// manager allows that and the scan does not take embedded thumbnails.
ThumbnailDecode ChooseDecode(const DirEntryRefCountPtr& entry, CScanThreadParam* param, Image& image, int noRefine)
{
    ThumbnailDecode d;
    Box(entry, param, d.width, d.height, d.square);
    d.mode = noRefine ? 1 : param->useEmbeddedThumbnails ? 3 : 1;
    if (!HasDecoderForExtension(entry))
    {
        const CWideString settings = entry->GetAssetPolicyText(3);
        if (settings.GetLength() == 0)
        {
            d.developLess = true;
            if (!param->useEmbeddedThumbnails && EmbeddedPreviewOption(param))
            {
                d.mode = 4;
                d.refine = true;
            }
        }
        else
        {
            image.SetDevelopSettings(settings.GetText());
            d.mode = 1;
        }
    }
    if (!noRefine && param->useEmbeddedThumbnails)
        d.refine = true;
    return d;
}

bool DecodeThumbnail(Image& image, const ThumbnailDecode& d, CScanThreadParam* param, bool& error, DWORD* flagWord)
{
    ImageLoadOptions options;
    options.maxWidth = d.width;
    options.maxHeight = d.height;
    options.mode = d.mode;
    bool decoded = DecodeWithCancel(image, options, param, error);
    if (param->cancel.Cancelled() || !decoded || error || !d.refine)
        return decoded;
    return RefineThumbnail(image, options, param, d.developLess ? 1 : 0, EmbeddedPreviewOption(param), error,
                           flagWord);
}

// The picture work of one entry: its information, its metadata and its
// thumbnail.
bool ScanPicture(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
                 int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord,
                 bool& metadataChanged)
{
    (void)entryState, (void)quickOpen;
    if (entry.IsNull())
        return !param->cancel.Cancelled();
    if (param->cancel.Cancelled())
        return false;
    CWideString path = entry->GetPath(FALSE);
    if (!path.GetText())
        return true;
    std::unique_ptr<Image> opened;
    if (entry->IsArchiveItem())
    {
        // A member of an archive (a private folder's too) is read through
        // its archive, without a password prompt on this worker; one it
        // cannot give now (locked, no password kept) is left as it was.
        DirEntryRefCountPtr holder;
        entry->GetParent(holder, FALSE);
        const CVirtualFolderPtr folder = holder.IsNull() ? CVirtualFolderPtr() : holder->GetFolder();
        if (!folder.IsNull())
            opened.reset(folder->OpenPathImage(path.GetText(), CArchiveFolder::kNoPrompts));
        if (!opened)
            return !param->cancel.Cancelled();
    }
    else
        opened = std::make_unique<Image>(path.GetText(), u"FolderScanPass");
    Image& image = *opened;
    if (!image.ReadInfo())
    {
        // No decoder reads it as a picture: the lists leave it out. Only the
        // file's metadata is read.
        if (entry->GetAsset())
            entry->GetAsset()->MarkNoPicture();
        bool ignored = false;
        metadataChanged = CollectMetadata(entry, param, nullptr, ignored);
        return !param->cancel.Cancelled();
    }
    if (param->cancel.Cancelled())
        return false;
    bool error = false;
    metadataChanged = CollectMetadata(entry, param, &image, error);

    bool decoded = false;
    const bool excluded = InExcludedFolder(entry);
    const bool thumbnails = param->wantThumbnails && !excluded && developedState == 0;
    if (thumbnails)
    {
        if (decodeOnly)
        {
            ImageLoadOptions options;
            options.mode = 1; // the whole picture, fitted afterwards
            decoded = DecodeWithCancel(image, options, param, error);
        }
        else
            decoded = DecodeThumbnail(image, ChooseDecode(entry, param, image, noRefine), param, error, flagWord);
        if (param->cancel.Cancelled())
            return false;
    }
    if (!error)
    {
        if (CAsset* asset = entry->GetAsset())
            asset->SetImageTypeCode(static_cast<DWORD>(image.GetImageType()));
        // A file opened for its metadata alone (a JPEG cut before its
        // frame header) has a page of no size: its size stays unknown.
        const int width = image.GetOriginalWidth(0), height = image.GetOriginalHeight(0);
        if (width > 0 && height > 0)
        {
            SetNumber(entry, kFieldWidth, width);
            SetNumber(entry, kFieldHeight, height);
        }
        SetNumber(entry, kFieldBitsPerPixel, image.GetBitDepth(0));
        SetNumber(entry, kFieldPageCount, image.GetPageCount());
    }
    if (param->cancel.Cancelled())
        return false;
    if (thumbnails && decoded && !error)
    {
        if (decodeOnly)
            StoreDisplayPicture(entry, param, image, nearVisible);
        else
            Store(entry, param, image, nearVisible);
    }
    if (developedState != 0 && param->wantThumbnails && !excluded && !error)
    {
        // The picture shown is the developed output when there is one, else
        // the file developed with its settings.
        std::unique_ptr<Image> developed(entry->OpenDevelopedImage(HasDecoderForExtension(entry)));
        Image& source = developed ? *developed : image;
        if (!developed)
            image.Unload(true);
        ThumbnailDecode d = ChooseDecode(entry, param, source, noRefine);
        if (developed)
        {
            d.mode = noRefine ? 1 : param->useEmbeddedThumbnails ? 3 : 1;
            d.refine = !noRefine && param->useEmbeddedThumbnails;
            d.developLess = false;
        }
        decoded = DecodeThumbnail(source, d, param, error, flagWord);
        if (param->cancel.Cancelled())
            return false;
        if (decoded && !error)
            Store(entry, param, source, nearVisible);
        return !error && decoded;
    }
    return !param->cancel.Cancelled() && !error && (!thumbnails || decoded);
}
} // namespace

bool ScanEntry(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
               int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord)
{
    // A folder gets the thumbnail composed of its pictures when the scan
    // asks for both; it is stored after the entry's other work.
    CDIBPtr folderPicture;
    bool done = true;
    bool metadataChanged = false;
    if (!entry.IsNull() && entry->IsFolder(TRUE, FALSE, TRUE))
    {
        if (param->folderThumbnails && param->wantThumbnails && !entry->IsExcludedFolder(FALSE))
        {
            FolderThumbnail(folderPicture, param, entry);
            if (param->cancel.Cancelled())
                return false;
            bool ignored = false;
            metadataChanged = CollectMetadata(entry, param, nullptr, ignored);
        }
    }
    else
        done = ScanPicture(entry, param, entryState, nearVisible, noRefine, quickOpen, decodeOnly, developedState,
                           flagWord, metadataChanged);
    // A picture that could not be read still gets its date; a cancelled
    // entry gets nothing more.
    if (entry.IsNull())
        return done;
    if (param->cancel.Cancelled())
        return false;
    DateStep(entry, param);
    if (metadataChanged)
        if (CDataManager* manager = entry->GetDataManager())
            manager->OnEntryMetadataChanged(entry);
    if (!folderPicture.IsNull() && param->thumbnailCache)
    {
        int w = 0, h = 0;
        bool square = false;
        Box(entry, param, w, h, square);
        param->thumbnailCache->StorePicture(param->job, entry, folderPicture, w, h, param->thumbMaxSize,
                                            square, FastListing(param), nearVisible);
    }
    return done && !param->cancel.Cancelled();
}

namespace
{
// "/" and mount points (drives), and network share roots.
bool IsDriveOrShareRoot(const DirEntryRefCountPtr& folder)
{
    CWideString path = folder->GetPath(FALSE);
    if (path.GetLength() == 0)
        return false;
    return ::IsRootPath(pathutil::WithTrailingSlash<char16_t>(path.GetText()).c_str());
}
} // namespace

void FolderThumbnail(CDIBPtr& out, CScanThreadParam* param, const DirEntryRefCountPtr& folderEntry)
{
    out.Release();
    if (folderEntry.IsNull())
        return;
    DirEntryRefCountPtr folder = folderEntry;
    if (folder->IsShortcut())
    {
        DirEntryRefCountPtr target;
        folder->GetShortcutTarget(target, FALSE, FALSE);
        if (target.IsNull())
            return;
        folder = target;
    }
    // The preview listing: at most four entries with picture information,
    // none of them an archive folder. A drive or share root is not listed:
    // its pictures are not this folder's own.
    CDirRefTable preview;
    if (!IsDriveOrShareRoot(folder) && folder->IsOrdinaryLocation())
    {
        CVirtualFolderPtr f = folder->GetFolder();
        if (!f.IsNull())
            f->GetEntries(folder, &preview, 0, param->sink && !FastListing(param) ? TRUE : FALSE, 0,
                          param->sink ? &param->cancel : nullptr, TRUE);
    }
    if (param->cancel.Cancelled())
        return;
    const int width = folder->UsesCatalogData() ? param->thumbMaxSize : param->thumbWidth;
    const int height = int(0.75 * width);
    HBITMAP bitmap = DrawFolderThumbnail(width, height, preview, param->useEmbeddedThumbnails,
                                         folder->IsArchiveFolder(FALSE), FastListing(param), &param->cancel,
                                         param->thumbnailCache);
    if (!bitmap)
        return;
    folder->CloseArchive();
    CDIBFactoryLock factory;
    if (factory.IsValid())
        out = factory->CreateFromBitmap(bitmap);
    if (out.IsNull())
        DeleteObject(bitmap);
}

bool RefineThumbnail(Image& image, ImageLoadOptions& options, CScanThreadParam* param, int developLess,
                     int managerOption, bool& error, DWORD* flagWord)
{
    const int w = options.maxWidth, h = options.maxHeight;
    if (SmallerThanBox(image, w, h))
    {
        // A preview smaller than the box both ways is not good enough: the
        // picture is decoded again, from its own preview only for a file
        // shown without develop settings when the data manager allows it.
        const bool mode4 = image.GetPageDecodeFlag(0) && developLess && managerOption;
        image.Unload(true);
        options.mode = mode4 ? 4 : 1;
        bool ok = DecodeWithCancel(image, options, param, error) && !error;
        if (ok && mode4 && SmallerThanBox(image, w, h))
        {
            image.Unload(true);
            options.mode = 1;
            ok = DecodeWithCancel(image, options, param, error) && !error;
        }
        return ok && !param->cancel.Cancelled();
    }
    // Big enough but only a preview: the full thumbnail comes in the second
    // pass.
    if (image.GetPageDecodeFlag(0) && flagWord)
        *flagWord |= 1;
    return !param->cancel.Cancelled();
}

bool PreviewThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible)
{
    if (entry.IsNull() || param->cancel.Cancelled() || !param->wantThumbnails || InExcludedFolder(entry))
        return false;
    const CWideString path = entry->GetPath(FALSE);
    if (!path.GetText())
        return false;
    Image image(path.GetText(), u"FolderScanPass");
    if (!image.ReadInfo())
        return false;
    ImageLoadOptions options;
    options.mode = 1; // the whole picture, fitted afterwards
    bool error = false;
    if (!DecodeWithCancel(image, options, param, error) || error || param->cancel.Cancelled())
        return false;
    StoreDisplayPicture(entry, param, image, nearVisible);
    return true;
}

bool DevelopedThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible)
{
    if (entry.IsNull() || param->cancel.Cancelled())
        return false;
    std::unique_ptr<Image> developed(entry->OpenDevelopedImage(HasDecoderForExtension(entry)));
    if (!developed)
        return false;
    ThumbnailDecode d = ChooseDecode(entry, param, *developed, /*noRefine=*/0);
    d.mode = param->useEmbeddedThumbnails ? 3 : 1;
    d.refine = param->useEmbeddedThumbnails != 0;
    d.developLess = false;
    bool error = false;
    if (!DecodeThumbnail(*developed, d, param, error, nullptr) || error || param->cancel.Cancelled())
        return false;
    Store(entry, param, *developed, nearVisible);
    return true;
}

bool MakeThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible, int preferQuick)
{
    if (entry.IsNull() || param->cancel.Cancelled())
        return false;
    CWideString path = entry->GetPath(FALSE);
    if (!path.GetText())
        return false;
    Image image(path.GetText(), u"FolderScanPass");
    if (param->cancel.Cancelled())
        return false;
    ImageLoadOptions options;
    options.mode = 1;
    // The developed output when there is one; a file its own decoder opens
    // is decoded in full quality; one without (a camera file) is developed
    // with its stored settings, or may show its embedded preview when the
    // data manager allows it and it has none.
    const bool canOpen = HasDecoderForExtension(entry);
    std::unique_ptr<Image> developed;
    if (entry->HasDevelopedOutput(canOpen))
        developed.reset(entry->OpenDevelopedImage(canOpen));
    if (developed || canOpen)
        preferQuick = 0;
    else
    {
        const CWideString settings = entry->GetAssetPolicyText(3);
        if (settings.GetLength() == 0 && EmbeddedPreviewOption(param))
            options.mode = 4;
        else
        {
            preferQuick = 0;
            if (settings.GetLength() > 0)
                image.SetDevelopSettings(settings.GetText());
        }
    }
    Image& source = developed ? *developed : image;
    int w = 0, h = 0;
    bool square = false;
    Box(entry, param, w, h, square);
    options.maxWidth = w;
    options.maxHeight = h;
    bool error = false;
    bool ok = DecodeWithCancel(source, options, param, error) && !error;
    if (ok && preferQuick && SmallerThanBox(source, w, h))
    {
        source.Unload(true);
        options.mode = 1;
        ok = DecodeWithCancel(source, options, param, error) && !error;
    }
    if (!ok || param->cancel.Cancelled())
        return false;
    Store(entry, param, source, nearVisible);
    return true;
}

bool CollectMetadata(const DirEntryRefCountPtr& entry, CScanThreadParam* param, Image* image, bool& error)
{
    if (entry.IsNull() || (!param->importExifMetadata && !param->entryOption))
        return false;
    CDataManager* manager = entry->GetDataManager() ? entry->GetDataManager() : OwnerOf(param);
    CMetadataHandler* handler = manager ? manager->GetMetadataHandler() : nullptr;
    if (!handler)
        return false;
    try
    {
        int ownFound = 0;
        return CEmbeddedMetadataMap::CollectFileMetadata(image, entry, -1, handler, CEmbeddedMetadataMap::kClearKeep,
                                                         CEmbeddedMetadataMap::kFromFile,
                                                         param->importExifMetadata ? param->entryOption : 1,
                                                         &ownFound);
    }
    catch (...)
    {
        error = true;
        return false;
    }
}

int ComputeEntryState(const DirEntryRefCountPtr& entry, BOOL canOpen, CDataManager* owner)
{
    (void)owner;
    if (entry.IsNull() || !entry->HasDevelopedOutput(canOpen))
        return 0;
    if (!canOpen && !InExcludedFolder(entry))
        return 1;
    if (HasDecoderForExtension(entry))
        return entry->GetDevelopText(3).GetLength() > 0 ? 1 : 0;
    if (entry->IsRaw())
        return 1;
    return entry->HasXmpSidecar(TRUE) ? 1 : 0;
}

void ScanXmpSidecar(const DirEntryRefCountPtr& entry, CScanThreadParam* param)
{
    if (entry.IsNull() || !entry->HasXmpSidecar(TRUE) || entry->IsXmpFile())
        return;
    DirEntryRefCountPtr sidecar = entry->GetXmpSidecarEntry(FALSE);
    if (sidecar.IsNull())
        return;
    FILETIME lastWrite{};
    sidecar->GetModifiedTime(&lastWrite, /*loadPolicy=*/5);
    ScanEntry(sidecar, param, /*entryState=*/0, /*nearVisible=*/0, /*noRefine=*/0, /*quickOpen=*/1,
              /*decodeOnly=*/0,
              /*developedState=*/0, /*flagWord=*/nullptr);
}

int ScanPass(CScanThreadParam* param)
{
    IScanSink* job = param->sink;
    const int n = job->GetEntryCount();
    if (n == 0)
        return 1;
    std::vector<DWORD> flags(size_t(n), 0);
    std::vector<DirEntryRefCountPtr> resolved(static_cast<size_t>(n));
    int marked = 0;
    for (int i = 0; i < n && !param->cancel.Cancelled(); ++i)
    {
        DirEntryRefCountPtr listed = job->GetEntryAt(i);
        if (listed.IsNull())
            continue;
        DirEntryRefCountPtr entry = listed;
        if (entry->IsShortcut())
        {
            DirEntryRefCountPtr target;
            entry->GetShortcutTarget(target, FALSE, FALSE);
            if (!target.IsNull() && target->Exists(FALSE, FALSE))
                entry = target;
        }
        resolved[size_t(i)] = entry;
        RefreshFileProperties(entry);
        const int state = ComputeEntryState(entry, HasDecoderForExtension(entry), OwnerOf(param));
        ScanEntry(entry, param, state, /*nearVisible=*/1, /*noRefine=*/0, /*quickOpen=*/1, /*decodeOnly=*/0,
                  /*developedState=*/state, &flags[size_t(i)]);
        ScanXmpSidecar(entry, param);
        // The rating the file gave reaches the catalog now, not with a
        // catalog scan of the whole folder (also when the scan was just
        // cancelled: what was read is not lost).
        if (CAsset* asset = entry->GetAsset())
            asset->TakeFileRating();
        job->ReportEntryDone(listed);
        if (flags[size_t(i)])
            ++marked;
    }
    // Second pass: full thumbnails for the pictures whose quick one was not
    // good enough, announced to a window that gets entries one by one.
    CDataManager* manager = param->owner ? param->owner : job->GetOwner();
    const bool thumbnailsOn = !manager || manager->GetThumbnailOption();
    if (thumbnailsOn && marked > 0 && job->GetDeliveryMode() == DELIVER_ENTRY_ID &&
        !param->cancel.Cancelled())
    {
        job->PostThumbnailPassStart(marked);
        int done = 0;
        for (int i = 0; i < n && done < marked && !param->cancel.Cancelled(); ++i)
        {
            if (!(flags[size_t(i)] & 1) || resolved[size_t(i)].IsNull())
                continue;
            MakeThumbnail(resolved[size_t(i)], param, /*nearVisible=*/1, /*preferQuick=*/1);
            job->ReportThumbnailDone(resolved[size_t(i)], done, marked);
            ++done;
        }
    }
    return 1;
}

namespace
{
BYTE Mix(int top, int bottom, int position, int span)
{
    return BYTE(top + (bottom - top) * position / span);
}
} // namespace

HBITMAP DrawFolderThumbnail(int width, int height, const CDirRefTable& entries, int quickOpen,
                            int archiveFolder, int fastListing, const ScanCancelToken* cancel,
                            CDataCache* cache)
{
    (void)fastListing;
    const ScanCancelToken never;
    const ScanCancelToken& token = cancel ? *cancel : never;
    const int W = width - 6;
    const int H = height - 13;
    if (W <= 0 || H <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return nullptr;
    const int stride = ((W * 3) + 3) & ~3;
    BYTE* base = static_cast<BYTE*>(bits);
    // The gradient runs from 5 rows above the surface to its bottom.
    const int top[3] = {archiveFolder ? 255 : 255, archiveFolder ? 189 : 251, archiveFolder ? 173 : 158};
    const int bottom[3] = {archiveFolder ? 255 : 250, archiveFolder ? 100 : 208, archiveFolder ? 76 : 102};
    for (int y = 0; y < H; ++y)
    {
        BYTE* row = base + size_t(y) * size_t(stride);
        const BYTE r = Mix(top[0], bottom[0], y + 5, H + 5);
        const BYTE g = Mix(top[1], bottom[1], y + 5, H + 5);
        const BYTE b = Mix(top[2], bottom[2], y + 5, H + 5);
        for (int x = 0; x < W; ++x)
        {
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
    const int cw = (W - 4) / 2;
    const int ch = (H - 4) / 2;
    const POINT origins[4] = {{0, 0}, {cw + 4, 0}, {0, ch + 4}, {cw + 4, ch + 4}};
    const int boxW = cw - 1;
    const int boxH = ch - 1;
    for (int i = 0; i < entries.GetCount() && i < 4 && boxW > 0 && boxH > 0; ++i)
    {
        if (token.Cancelled())
            break;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        CDIBPtr picture;
        // A thumbnail already made is preferred, brought down to the cell.
        CDIBPtr cached = cache ? cache->GetThumbnail(e->GetUniqueID()) : CDIBPtr();
        if (!cached.IsNull() && cached->GetWidth() > 0)
        {
            if (cached->GetWidth() > boxW || cached->GetHeight() > boxH)
            {
                const double scale =
                    std::min(double(boxW) / cached->GetWidth(), double(boxH) / cached->GetHeight());
                const int sw = std::max(1, int(cached->GetWidth() * scale));
                const int sh = std::max(1, int(cached->GetHeight() * scale));
                picture = IP_ResampleDIB(cached, sw, sh, /*mode=*/2, nullptr, nullptr,
                                         static_cast<int>(RescaleFilter::Lanczos3));
            }
            else
                picture = cached;
        }
        std::unique_ptr<Image> image;
        if (picture.IsNull())
        {
            CWideString path = e->GetPath(FALSE);
            if (!path.GetText())
                continue;
            image = std::make_unique<Image>(path.GetText(), u"FolderThumbnail");
            ImageLoadOptions options;
            options.maxWidth = boxW;
            options.maxHeight = boxH;
            options.mode = quickOpen ? 3 : 1;
            // A picture that cannot be read leaves its cell empty.
            bool thrown = false;
            if (!DecodeWithToken(*image, options, token, thrown) || thrown || !image->IsPageDecoded(0))
                continue;
            picture = image->GetPageDIB(0);
        }
        if (picture.IsNull())
            continue;
        const int pw = std::min(picture->GetWidth(), boxW);
        const int ph = std::min(picture->GetHeight(), boxH);
        const int left = cw / 2 + origins[i].x - pw / 2;
        const int topY = ch / 2 + origins[i].y - ph / 2;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
            {
                const int tx = left + x, ty = topY + y;
                if (tx < 0 || ty < 0 || tx >= W || ty >= H)
                    continue;
                BYTE bgr[3];
                picture->GetPixelColor(x, y, bgr);
                BYTE* px = base + size_t(ty) * size_t(stride) + size_t(tx) * 3;
                px[0] = bgr[0];
                px[1] = bgr[1];
                px[2] = bgr[2];
            }
    }
    return bitmap;
}
