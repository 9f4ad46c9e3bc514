#include "Common/items/FolderScanPass.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Gdi.h"
#include "Platform/win32/Time.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Metadata fields of the entry's record that the pass fills.
enum
{
    kFieldFileSize = 8,
    kFieldModified = 10,
    kFieldCreated = 11,
    kFieldAccessed = 12,
    kFieldReadOnly = 13,
    kFieldHidden = 14,
    kFieldCatalogDate = 18,
    kFieldExifDate = 76,
    kFieldBitsPerPixel = 39,
    kFieldHeight = 41,
    kFieldPageCount = 42,
    kFieldImageType = 43,
    kFieldWidth = 44,
};

int32_t JobCancelTest(void* context, int32_t, int32_t)
{
    return static_cast<CBrowseScanJob*>(context)->IsCancelled() ? 0 : 1;
}

void SetValue(const DirEntryRefCountPtr& e, int field, const MetadataValue& v)
{
    if (CAsset* asset = e->GetAsset())
        asset->SetRecordValue(field, v);
}

void SetInteger(const DirEntryRefCountPtr& e, int field, INT64 value)
{
    MetadataValue v;
    v.SetInteger(value);
    SetValue(e, field, v);
}

void SetTime(const DirEntryRefCountPtr& e, int field, FILETIME t)
{
    if (t.dwLowDateTime || t.dwHighDateTime)
    {
        FILETIME local{};
        if (FileTimeToLocalFileTime(&t, &local))
            t = local;
    }
    MetadataValue v;
    v.SetDateTime(t);
    SetValue(e, field, v);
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
                                  p->job->GetFastListing(), nearVisible);
}
bool NonZero(FILETIME t) { return t.dwLowDateTime != 0 || t.dwHighDateTime != 0; }

// A date field of the entry's record; false when missing or zero.
bool ReadDate(const DirEntryRefCountPtr& e, int field, FILETIME& out)
{
    CAsset* asset = e->GetAsset();
    MetadataValue v;
    if (!asset || !asset->GetMetadataValue(field, v, 3) || v.IsEmpty())
        return false;
    out = v.GetDateTime();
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
    MetadataValue v;
    v.SetDateTime(date);
    SetValue(e, kFieldCatalogDate, v);
}
} // namespace

bool RefreshFileProperties(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    CWideString path;
    if (!entry->GetLocalPath(path, 1) || !path.GetText())
        path = entry->GetPath(FALSE);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path.GetText() || !GetFileAttributesExW(path.GetText(), GetFileExInfoStandard, &data))
        return false;
    MetadataValue size;
    size.SetReal(double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow));
    SetValue(entry, kFieldFileSize, size);
    SetTime(entry, kFieldModified, data.ftLastWriteTime);
    SetTime(entry, kFieldCreated, data.ftCreationTime);
    SetTime(entry, kFieldAccessed, data.ftLastAccessTime);
    MetadataValue readOnly, hidden;
    readOnly.SetYesNo((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
    hidden.SetYesNo((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0);
    SetValue(entry, kFieldReadOnly, readOnly);
    SetValue(entry, kFieldHidden, hidden);
    return true;
}

bool DecodeWithCancel(Image& image, ImageLoadOptions& options, CScanThreadParam* param, bool& error)
{
    CBrowseScanJob* job = param->job;
    options.progress = &JobCancelTest;
    options.progressContext = job;
    bool loaded = false;
    try
    {
        if (IsTiff(image.GetImageType()))
        {
            loaded = image.StartDecode(options);
            const int height = image.GetOriginalHeight(0);
            const int steps = (height + 99) / 100;
            RECT rects[16];
            int updated = 0;
            for (int i = 0; loaded && i < steps && image.IsDecoding() && !image.IsComplete(); ++i)
            {
                if (job->IsCancelled())
                    break;
                if (!image.DecodeStep(100, &updated, rects))
                    break;
            }
            if (image.IsDecoding())
                image.EndDecode(!image.IsComplete());
            loaded = loaded && image.IsPageDecoded(0);
        }
        else
            loaded = image.Load(options);
    }
    catch (...)
    {
        error = true;
        return true;
    }
    return loaded && !job->IsCancelled();
}

namespace
{
// The picture work of one entry: its information and its thumbnail.
bool ScanPicture(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
                 int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord)
{
    (void)entryState, (void)quickOpen;
    CBrowseScanJob* job = param->job;
    if (entry.IsNull())
        return !job->IsCancelled();
    if (entry->IsFolder(TRUE, FALSE, TRUE))
        return !job->IsCancelled(); // composed folder thumbnails are not made here
    if (job->IsCancelled())
        return false;
    CWideString path = entry->GetPath(FALSE);
    if (!path.GetText())
        return true;
    Image image(path.GetText(), u"FolderScanPass");
    if (!image.ReadInfo())
        return !job->IsCancelled(); // no picture information: nothing more to read
    if (job->IsCancelled())
        return false;

    bool decoded = false;
    bool error = false;
    const bool thumbnails = param->wantThumbnails && !InExcludedFolder(entry) && developedState == 0;
    if (thumbnails)
    {
        ImageLoadOptions options;
        int w = 0, h = 0;
        bool square = false;
        Box(entry, param, w, h, square);
        if (decodeOnly)
            options.mode = 1; // the whole picture, fitted afterwards
        else
        {
            options.maxWidth = w;
            options.maxHeight = h;
            options.mode = noRefine ? 1 : param->useEmbeddedThumbnails ? 3 : 1;
        }
        decoded = DecodeWithCancel(image, options, param, error);
        if (job->IsCancelled())
            return false;
        if (decoded && !error && !decodeOnly && !noRefine && param->useEmbeddedThumbnails)
        {
            // An embedded preview smaller than the box both ways is not
            // good enough: the picture itself is decoded.
            if (SmallerThanBox(image, w, h) && image.GetOriginalWidth(0) > image.GetWidth(0))
            {
                image.Unload(true);
                ImageLoadOptions full;
                full.maxWidth = w;
                full.maxHeight = h;
                decoded = DecodeWithCancel(image, full, param, error);
                if (job->IsCancelled())
                    return false;
            }
            else if (image.GetPageDecodeFlag(0) && flagWord)
                *flagWord |= 1;
        }
    }
    if (!error)
    {
        SetInteger(entry, kFieldImageType, image.GetImageType());
        SetInteger(entry, kFieldWidth, image.GetOriginalWidth(0));
        SetInteger(entry, kFieldHeight, image.GetOriginalHeight(0));
        SetInteger(entry, kFieldBitsPerPixel, image.GetBitDepth(0));
        SetInteger(entry, kFieldPageCount, image.GetPageCount());
    }
    if (job->IsCancelled())
        return false;
    if (thumbnails && decoded && !error)
        Store(entry, param, image, nearVisible);
    return !job->IsCancelled() && !error && (!thumbnails || decoded);
}
} // namespace

bool ScanEntry(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int entryState, int nearVisible,
               int noRefine, int quickOpen, int decodeOnly, int developedState, DWORD* flagWord)
{
    const bool done =
        ScanPicture(entry, param, entryState, nearVisible, noRefine, quickOpen, decodeOnly, developedState, flagWord);
    // A picture that could not be read still gets its date; a cancelled
    // entry gets nothing more.
    if (entry.IsNull())
        return done;
    if (param->job->IsCancelled())
        return false;
    DateStep(entry, param);
    return done;
}

bool MakeThumbnail(const DirEntryRefCountPtr& entry, CScanThreadParam* param, int nearVisible, int preferQuick)
{
    CBrowseScanJob* job = param->job;
    if (entry.IsNull() || job->IsCancelled())
        return false;
    CWideString path = entry->GetPath(FALSE);
    if (!path.GetText())
        return false;
    Image image(path.GetText(), u"FolderScanPass");
    int w = 0, h = 0;
    bool square = false;
    Box(entry, param, w, h, square);
    ImageLoadOptions options;
    options.maxWidth = w;
    options.maxHeight = h;
    options.mode = preferQuick ? 3 : 1;
    bool error = false;
    bool ok = DecodeWithCancel(image, options, param, error) && !error;
    if (ok && preferQuick && SmallerThanBox(image, w, h) && image.GetOriginalWidth(0) > image.GetWidth(0))
    {
        image.Unload(true);
        ImageLoadOptions full;
        full.maxWidth = w;
        full.maxHeight = h;
        ok = DecodeWithCancel(image, full, param, error) && !error;
    }
    if (!ok || job->IsCancelled())
        return false;
    Store(entry, param, image, nearVisible);
    return true;
}

int ScanPass(CScanThreadParam* param)
{
    CBrowseScanJob* job = param->job;
    const int n = job->GetEntryCount();
    if (n == 0)
        return 1;
    std::vector<DWORD> flags(size_t(n), 0);
    std::vector<DirEntryRefCountPtr> resolved(static_cast<size_t>(n));
    int marked = 0;
    for (int i = 0; i < n && !job->IsCancelled(); ++i)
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
        // Developed outputs come with the developed-output manager: every
        // picture is taken as it is on disk (state 0).
        const int state = 0;
        ScanEntry(entry, param, state, 1, 0, 1, 0, state, &flags[size_t(i)]);
        job->ReportEntryDone(listed);
        if (flags[size_t(i)])
            ++marked;
    }
    // Second pass: full thumbnails for the pictures whose quick one was not
    // good enough, announced to a window that gets entries one by one.
    CDataManager* manager = param->owner ? param->owner : job->GetOwner();
    const bool thumbnailsOn = !manager || manager->GetThumbnailOption();
    if (thumbnailsOn && marked > 0 && job->GetDeliveryMode() == 1 && !job->IsCancelled())
    {
        job->PostThumbnailPassStart(marked);
        int done = 0;
        for (int i = 0; i < n && done < marked && !job->IsCancelled(); ++i)
        {
            if (!(flags[size_t(i)] & 1) || resolved[size_t(i)].IsNull())
                continue;
            MakeThumbnail(resolved[size_t(i)], param, 1, 1);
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

HBITMAP DrawFolderThumbnail(int width, int height, const CDirRefTable& entries, int quickOpen, int archiveFolder,
                            int fastListing, CBrowseScanJob* job, CDataCache* cache)
{
    (void)fastListing;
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
        if (job && job->IsCancelled())
            break;
        DirEntryRefCountPtr e = entries.GetAt(i);
        if (e.IsNull())
            continue;
        CDIBPtr picture;
        if (cache)
        {
            CDIBPtr cached = cache->GetThumbnail(e->GetUniqueID());
            if (!cached.IsNull() && cached->GetWidth() > 0 && cached->GetWidth() <= boxW && cached->GetHeight() <= boxH)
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
            try
            {
                if (!image->Load(options) || !image->IsPageDecoded(0))
                    continue;
            }
            catch (...)
            {
                continue; // a picture that cannot be read leaves its cell empty
            }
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
