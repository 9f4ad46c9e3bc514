/*
 * Presents an image as a list of pages whose records, pixels and metadata come from a decoder
 * reading an ImageSource. The information getters go through Lazy, which opens the decoder once,
 * takes the image record and the first page record, and closes it again; the records stay in pages
 * afterwards. OpenDecoder and CloseDecoder belong together, even when opening fails, because the
 * source may already be open by then. The metadata and profile readers leave a decoder that was
 * open before them as they found it. For the page getters a negative page number means the current
 * page.
 */
#include "Common/imaging/Image.h"

#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/VorMetadata.h"

#include "Common/plugins/MetadataList.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/imaging/PageDecoder.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "ImagingSupport.h"
#include "Platform/win32/WideString.h"

#include "Platform/win32/Files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The availability callback of the open request.
int32_t Available(void* context, uint32_t wanted, uint32_t* present)
{
    // The context is the image's source, which must therefore stay alive while the decoder is
    // open. The number of bytes present is reported even when the wanted amount cannot be reached.
    ImageSource* source = static_cast<ImageSource*>(context);
    const bool ok = source->EnsureAvailable(wanted);
    if (present)
        *present = source->available;
    return ok ? 1 : 0;
}

// Indexes into imageInfo.values. The format slot also tells the state: 1 means nothing read yet,
// OpenDecoder sets it to 0 before trying, and AttachDIB writes 2.
constexpr int kFormat = 0, kWidth = 1, kHeight = 2, kBitsPerSample = 3, kSamplesPerPixel = 4;
} // namespace

IImage::Page::Page() = default;

// Drops only the page's own reference; a caller that got the list from GetMetadata holds another
// and may keep it longer than the page.
IImage::Page::~Page()
{
    if (metadata)
        metadata->vtbl->Release(metadata);
}

// Frees the pixels but keeps the page record, its metadata, the scalable and grey flags and the
// decoded size, so the size getters still answer as before.
void IImage::Page::FreePixels()
{
    dib.Release();
    deepDIB.Release();
    palette = nullptr; // palettes live in the pictures' colour tables
    metafile = nullptr;
    rotation = 0; // the turned pixels are gone; a new decode starts unturned
    flags &= ~(IPF_COMPLETE | IPF_OWNS_METAFILE | IPF_OWNS_PALETTE | IPF_DECODE_FLAG2 | IPF_DECODE_FLAG4 | IPF_TURNED);
}

// ---- construction -------------------------------------------------------------------

void Image::InitDefaults(int capacity)
{
    // Comes first because later steps rely on the lock; the destructor deletes it last.
    InitializeCriticalSection(&lock);
    imageInfo = IDP_ImageInfo{};
    openRequest = IDP_OpenRecord{};
    // Marks the image as unread, which is what makes Lazy open the decoder.
    imageInfo.values[kFormat] = 1;
    pages.reserve(size_t(capacity));
    rawRecord = std::make_unique<ImageLoadParams>();
}

Image::Image(const WCHAR* path, const WCHAR* callerName_)
{
    InitDefaults(1);
    ownedSource = std::make_unique<FileImageSource>(path);
    source = ownedSource.get();
    callerName = callerName_;
}

Image::Image(const WCHAR* path, ULONGLONG offset, DWORD size)
{
    InitDefaults(1);
    ownedSource = std::make_unique<FileImageSource>(path, offset, size);
    source = ownedSource.get();
}

Image::Image(const WCHAR* name, HMODULE module, const WCHAR* resource)
{
    InitDefaults(1);
    ownedSource = std::make_unique<ResourceImageSource>(name, module, resource);
    source = ownedSource.get();
}

Image::Image(const WCHAR* name, const void* data, DWORD size)
{
    InitDefaults(1);
    ownedSource = std::make_unique<MemoryImageSource>(name, data, size);
    source = ownedSource.get();
}

Image::Image(ImageSource* source_, bool owns)
{
    InitDefaults(32);
    // A source that is not owned must outlive the image, since closing the decoder calls into it,
    // also from the destructor.
    source = source_;
    if (owns)
        ownedSource.reset(source_);
}

Image::Image()
{
    InitDefaults(1);
}

// The order matters. CloseDecoder still uses the source and, through DeleteSession, the lock, so
// the source is destroyed after it and the lock at the very end.
Image::~Image()
{
    if ((imageInfo.flags & IDP_IMAGEINFO_ASK) && imageInfo.memory)
        std::free(imageInfo.memory);
    imageInfo.memory = nullptr;
    CloseDecoder();
    for (auto& p : pages)
        p->FreePixels();
    ownedSource.reset();
    source = nullptr;
    pages.clear();
    DeleteCriticalSection(&lock);
}

// ---- the decoder ----------------------------------------------------------------

int Image::OpenDecoder()
{
    // An open decoder and a missing source both give -2, so callers that may meet an open one test
    // decoderHandle first. The other failures are -200 when the source does not open, -6 when no
    // decoder takes it, or the decoder's own negative code.
    if (decoderHandle || !source)
        return -2;
    // Cleared before anything can fail, so that Lazy does not retry a file that could not be
    // opened.
    imageInfo.values[kFormat] = 0;
    if (!source->Open())
        return -200;
    byteOrder = source->IsLittleEndian() ? 1 : 0;
    int notAFile = 0;
    const WCHAR* name = source->GetName(&notAFile);
    openRequest = IDP_OpenRecord{};
    openRequest.flags = notAFile ? IDP_OPEN_NOT_A_FILE : 0u;
    openRequest.name = name;
    openRequest.data = source->data;
    openRequest.size = source->size;
    openRequest.available = Available;
    openRequest.context = source;
    ImageDecoderLookup* lookup = GetImageDecoderLookup();
    LPX_HANDLE handle = nullptr;
    ID_PlugIn* found = lookup ? lookup->OpenWithDecoder(openRequest, decoder, &handle, name && *name) : nullptr;
    if (!found)
        return -6;
    decoder = found;
    decoderHandle = handle;
    // The list from an earlier opening is freed before GetImageInfo fills the record again;
    // otherwise it would leak.
    if ((imageInfo.flags & IDP_IMAGEINFO_ASK) && imageInfo.memory)
    {
        std::free(imageInfo.memory);
        imageInfo.memory = nullptr;
    }
    const int32_t oldCount = imageInfo.pageCount;
    imageInfo.flags |= IDP_IMAGEINFO_ASK;
    const int r = decoder->GetImageInfo(decoderHandle, &imageInfo);
    // The count never shrinks on reopening. If the decoder first announced 1 page and reading on
    // found 3, a later answer of 1 still leaves 3.
    imageInfo.pageCount = std::max(oldCount, imageInfo.pageCount);
    if (r < 0)
        return r;
    // The result is not checked: a decoder that gives no first page record still counts as open.
    ReadPageInfoUpTo(0);
    return 0;
}

// Runs under the lock. The load time is cleared only together with a session, so calling this
// without one keeps the time of the last load.
void Image::DeleteSession()
{
    EnterCriticalSection(&lock);
    if (session)
    {
        delete session;
        session = nullptr;
        loadTime = 0;
    }
    sessionOptions.reset();
    LeaveCriticalSection(&lock);
}

// The session goes first, while the handle is still open. The decoder pointer is kept on purpose:
// the error text, the raw test and the progressive test still use it after closing. Repeated calls
// do no harm to the handle, which is cleared after the first.
void Image::CloseDecoder()
{
    DeleteSession();
    if (decoderHandle && decoder)
        decoder->CloseImage(decoderHandle);
    decoderHandle = nullptr;
    if (source)
        source->Close();
}

// Reads the missing records strictly in order, because the next index is always pages.size(). With
// one record known, asking for page 3 reads pages 1, 2 and 3. The first negative answer ends the
// loop and is returned, while the records read so far stay.
int Image::ReadPageInfoUpTo(int page)
{
    if (!decoder || !decoderHandle)
        return -2;
    while (int(pages.size()) <= page)
    {
        IDP_PageInfo info{};
        info.flags = IDP_PAGEINFO_ASK;
        const int r = decoder->GetPageInfo(decoderHandle, int(pages.size()), &info);
        if (r < 0)
            return r;
        // With a developed size (and its report on) the page reads as
        // developed; the decoder's size is kept the first time.
        if (UsesDevelopSize())
        {
            // Both zero means no size was kept yet, so later pages do not overwrite the first one.
            if (reportedWidth == 0 && reportedHeight == 0)
            {
                reportedWidth = info.width;
                reportedHeight = info.height;
            }
            info.width = developedWidth;
            info.height = developedHeight;
        }
        auto record = std::make_unique<IImage::Page>();
        record->info = info;
        if (info.flags & IDP_PAGEINFO_SCALABLE)
            record->flags |= IPF_SCALABLE;
        if (info.flags & IDP_PAGEINFO_GREY)
            record->flags |= IPF_GREY;
        // The page table and the page count are read by IsComplete on other threads.
        EnterCriticalSection(&lock);
        pages.push_back(std::move(record));
        imageInfo.pageCount = std::max(imageInfo.pageCount, int32_t(pages.size()));
        LeaveCriticalSection(&lock);
    }
    return 0;
}

// Opens and closes in one go, so the source is not held open between queries. An already open
// decoder is left alone and counts as success.
bool Image::ReadInfo()
{
    if (decoderHandle)
        return true;
    const int r = OpenDecoder();
    lastResult = r;
    CloseDecoder();
    return r == 0;
}

void Image::Lazy()
{
    // Once an opening was tried the format is no longer 1, so this costs a single comparison.
    // Unload with reset puts the 1 back and makes the next getter read again.
    if (imageInfo.values[kFormat] == 1 && !decoderHandle)
        ReadInfo();
}

// Needs a closed decoder: with one open, OpenDecoder answers -2 and this closes it and fails.
int Image::ReadAllPageInfo()
{
    const int r = OpenDecoder();
    if (r < 0)
    {
        CloseDecoder();
        return r;
    }
    // The page count need not be right: records are requested until the decoder refuses one.
    for (int n = int(pages.size());; ++n)
        if (ReadPageInfoUpTo(n) < 0)
            break;
    CloseDecoder();
    allPageInfoRead = true;
    return 0;
}

// Ends any running session first. A page whose record is known needs no new opening. On failure
// the result is -9 and the current page stays unchanged.
int Image::SetCurrentPage(int page)
{
    CloseDecoder();
    if (page < 0)
        page = currentPage;
    if (page >= int(pages.size()))
    {
        int r = OpenDecoder();
        if (r == 0)
            r = ReadPageInfoUpTo(page);
        CloseDecoder();
        if (r < 0 || page >= int(pages.size()))
        {
            lastResult = -9;
            return -9;
        }
    }
    currentPage = page;
    return 0;
}

// ---- information ----------------------------------------------------------------

IImage::Page* Image::PageOrCurrent(int page)
{
    if (page < 0)
        page = currentPage;
    // Null for a page without a record, also when the image has no pages at all, so every caller
    // must test it.
    return page < int(pages.size()) ? pages[size_t(page)].get() : nullptr;
}

IImage::Page* Image::GetPage(int page)
{
    return PageOrCurrent(page);
}

int Image::GetPageCount()
{
    Lazy();
    return imageInfo.pageCount;
}

bool Image::IsMultiPage()
{
    Lazy();
    return (imageInfo.flags & IIF_MULTIPAGE) != 0;
}

bool Image::HasImageInfoFlag()
{
    Lazy();
    return (imageInfo.flags & IIF_FURTHER) != 0;
}

unsigned Image::GetImageFlags()
{
    Lazy();
    return imageInfo.flags;
}

int Image::GetImageType()
{
    Lazy();
    return int(imageInfo.values[kFormat]);
}

unsigned Image::GetPageInfoFlags(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->info.flags : 0u;
}

bool Image::GetPageInfoFlag(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p && (p->flags & IPF_GREY);
}

int Image::GetWidth(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    // The decoded size wins once there is one, so a reduced or turned page reports the size of its
    // pixels; GetOriginalWidth keeps to the record.
    return p ? (p->decodedWidth ? p->decodedWidth : p->info.width) : 0;
}

int Image::GetHeight(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p ? (p->decodedHeight ? p->decodedHeight : p->info.height) : 0;
}

int Image::GetOriginalWidth(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->info.width : 0;
}

int Image::GetOriginalHeight(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->info.height : 0;
}

int Image::GetDecodedBitCount(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->decodedBitCount : 0;
}

int Image::GetBitDepth(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    // Bits for the whole pixel: 3 samples of 8 bits give 24.
    return p ? p->info.bitsPerSample * p->info.samplesPerPixel : 0;
}

bool Image::IsHighBitDepth(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p && p->info.bitsPerSample > 8;
}

namespace
{
// Gives the decoded size relative to the record, along the axes of the unturned page. A page of
// 4000 x 3000 decoded to 2000 x 1500 and turned by 90 degrees is held as 1500 x 2000; taking the
// sides crosswise gives 0.5 for both. A missing page or a zero size gives 1.
void DecodedScales(const IImage::Page* p, bool currentKnown, double& x, double& y)
{
    x = y = 1.0;
    if (!p || !currentKnown || p->info.width == 0 || p->info.height == 0)
        return;
    const double dw = p->decodedWidth ? p->decodedWidth : p->info.width;
    const double dh = p->decodedHeight ? p->decodedHeight : p->info.height;
    const bool turned = p->rotation == 90 || p->rotation == 270;
    x = (turned ? dh : dw) / p->info.width;
    y = (turned ? dw : dh) / p->info.height;
}
} // namespace

double Image::GetDecodedScaleX(int page)
{
    Lazy();
    double x, y;
    DecodedScales(PageOrCurrent(page), PageOrCurrent(-1) != nullptr, x, y);
    return x;
}

double Image::GetDecodedScaleY(int page)
{
    Lazy();
    double x, y;
    DecodedScales(PageOrCurrent(page), PageOrCurrent(-1) != nullptr, x, y);
    return y;
}

double Image::GetDecodedScale(int page)
{
    Lazy();
    double x, y;
    DecodedScales(PageOrCurrent(page), PageOrCurrent(-1) != nullptr, x, y);
    return 0.5 * (x + y);
}

bool Image::CanDecodeProgressively() const
{
    // False until some opening has found a decoder.
    return decoder && decoder->BoundEntry(ID_PlugIn::PageDecodeStartEntry) != nullptr;
}

int Image::GetErrorText(HINSTANCE module, LPWSTR buffer, int maxLength)
{
    return GetPlugInManager().GetDecoderResultText(module, decoder, lastResult, buffer, maxLength);
}

int Image::GetLoadTime() const
{
    // Reads 0 for as long as a session exists.
    return session ? 0 : loadTime;
}

// Compares names without regard to case, not contents. Sources without a name, or with an empty
// one, never match, not even with themselves.
bool Image::IsSameSource(Image& other)
{
    if (!source || !other.source)
        return false;
    int a = 0, b = 0;
    const WCHAR* mine = source->GetName(&a);
    const WCHAR* theirs = other.source->GetName(&b);
    return mine && theirs && *mine && *theirs && _wcsicmp(mine, theirs) == 0;
}

bool Image::IsRawImage()
{
    // A decoder remembered from an earlier opening is enough, so the source is opened only when
    // none was ever found.
    if (!decoder && !decoderHandle)
        ReadInfo();
    ImageDecoderLookup* lookup = GetImageDecoderLookup();
    return decoder && lookup && lookup->IsRawDecoder(decoder);
}

bool Image::GetCameraValues(float values[4]) const
{
    if (!cameraValuesSet)
        return false;
    std::copy(cameraValues, cameraValues + 4, values);
    return true;
}

// ---- pixels ---------------------------------------------------------------------

CDIBPtr Image::GetPageDIB(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->dib : CDIBPtr();
}

CDIBPtr Image::GetPageDeepDIB(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->deepDIB : CDIBPtr();
}

CDIBPtr Image::GetBestPageDIB(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    if (!p)
        return CDIBPtr();
    // Prefers the high-bit picture where there is one, otherwise the display picture.
    return p->deepDIB.IsNull() ? p->dib : p->deepDIB;
}

HPALETTE Image::GetPagePalette(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->palette : nullptr;
}

PageMetafile Image::GetPageMetafile(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p ? p->metafile : nullptr;
}

// Passes ownership to the caller exactly once: the flag is cleared, so a second call returns null.
// The page keeps the handle, and GetPagePalette still shows it until the pixels are freed.
HPALETTE Image::DetachPagePalette(int page)
{
    IImage::Page* p = PageOrCurrent(page);
    if (!p || !(p->flags & IPF_OWNS_PALETTE))
        return nullptr;
    p->flags &= ~IPF_OWNS_PALETTE;
    return p->palette;
}

PageMetafile Image::DetachPageMetafile(int page)
{
    IImage::Page* p = PageOrCurrent(page);
    if (!p || !(p->flags & IPF_OWNS_METAFILE))
        return nullptr;
    // Same hand-over as for the palette: afterwards the caller has to free the metafile.
    p->flags &= ~IPF_OWNS_METAFILE;
    return p->metafile;
}

// Derives the display picture from the high-bit one. False also means that there was nothing to
// do, because a display picture already exists.
bool Image::MakePageDisplayDIB(int page)
{
    IImage::Page* p = PageOrCurrent(page);
    if (!p || !p->dib.IsNull() || p->deepDIB.IsNull())
        return false;
    CDIBPtr converted = p->deepDIB->GetPixelFormat() == PF_GREY16 ? IP_ConvertGrey16To24(p->deepDIB, nullptr, nullptr)
                                                                  : IP_ConvertRGB16To24(p->deepDIB, nullptr, nullptr);
    if (!converted.IsNull())
        p->dib = imagingsupport::MakeSectionCopy(converted, false);
    return !p->dib.IsNull();
}

bool Image::RotatePage(int degrees)
{
    IImage::Page* p = PageOrCurrent(-1);
    if (!p || p->dib.IsNull() || (degrees != 90 && degrees != 180 && degrees != 270))
        return false;
    // A turn by 270 degrees is asked for as -90.
    CDIBPtr turned = IP_RotateDIB(p->dib, degrees == 270 ? -90 : degrees, nullptr, nullptr);
    if (turned.IsNull())
        return false;
    // The row order of the old picture is read before the assignment replaces it; a negative
    // height marks a top-down DIB.
    p->dib = imagingsupport::MakeSectionCopy(turned, p->dib->GetInfoHeader()->biHeight < 0);
    if (p->dib.IsNull())
        return false;
    // Only quarter turns exchange the sides.
    if (degrees != 180)
        std::swap(p->decodedWidth, p->decodedHeight);
    // Turns add up: 270 followed by 180 gives 450, stored as 90.
    p->rotation = (p->rotation + degrees + 360) % 360;
    return true;
}

int Image::GetPageRotation()
{
    const IImage::Page* p = PageOrCurrent(-1);
    return p && !p->dib.IsNull() ? p->rotation : 0;
}

void Image::FreePagePixels(int page)
{
    if (page < -1)
        return;
    if (IImage::Page* p = PageOrCurrent(page))
        p->FreePixels();
}

bool Image::IsPageDecoded(int page)
{
    const int n = page < 0 ? currentPage : page;
    const IImage::Page* p = PageOrCurrent(page);
    // Completeness is tested for the current page only; for another page an existing record is
    // enough.
    return p && ((p->flags & IPF_COMPLETE) || n != currentPage);
}

bool Image::IsFullSizeDecoded(int page)
{
    const int n = page < 0 ? currentPage : page;
    const IImage::Page* p = PageOrCurrent(page);
    if (!p)
        return false;
    const int w = p->decodedWidth ? p->decodedWidth : p->info.width;
    const int h = p->decodedHeight ? p->decodedHeight : p->info.height;
    return w == p->info.width && h == p->info.height && ((p->flags & IPF_COMPLETE) || n != currentPage);
}

bool Image::NeedsRotation(int page)
{
    Lazy();
    const IImage::Page* p = PageOrCurrent(page);
    return p && p->needsRotation;
}

bool Image::GetPageDecodeFlag(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p && (p->flags & IPF_DECODE_FLAG2);
}

bool Image::GetPageDecodeFlag2(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p && (p->flags & IPF_DECODE_FLAG4);
}

bool Image::GetPageDecodeFlag3(int page)
{
    const IImage::Page* p = PageOrCurrent(page);
    return p && (p->flags & IPF_TURNED);
}

// Makes the image stand for a finished picture without a decoder. The full size, when given, goes
// into the page record, so GetOriginalWidth answers with it while GetWidth gives the size of the
// picture itself. The depth in the record is split into samples: 24 bits become 3 samples of 8, 1
// bit becomes 1 sample of 1.
bool Image::AttachDIB(const CDIBPtr& dib, const SIZE* fullSize)
{
    if (dib.IsNull())
        return false;
    if (pages.empty())
    {
        pages.push_back(std::make_unique<IImage::Page>());
        currentPage = 0;
    }
    IImage::Page& p = *pages[size_t(currentPage)];
    p.FreePixels();
    const int bits = dib->GetBitCount();
    p.info = IDP_PageInfo{};
    p.info.width = fullSize ? fullSize->cx : dib->GetWidth();
    p.info.height = fullSize ? fullSize->cy : dib->GetHeight();
    p.info.bitsPerSample = std::min(bits, 8);
    p.info.samplesPerPixel = bits <= 8 ? 1 : 3;
    p.decodedWidth = dib->GetWidth();
    p.decodedHeight = dib->GetHeight();
    p.decodedBitCount = bits;
    p.flags = 0;
    imageInfo.flags = 0;
    imageInfo.values[kWidth] = uint32_t(p.info.width);
    imageInfo.values[kHeight] = uint32_t(p.info.height);
    imageInfo.values[kBitsPerSample] = uint32_t(p.info.bitsPerSample);
    imageInfo.values[kSamplesPerPixel] = uint32_t(p.info.samplesPerPixel);
    // Any value but 1 keeps Lazy from opening a decoder over the attached record.
    imageInfo.values[kFormat] = 2;
    imageInfo.pageCount = 1;
    currentPage = 0;
    allPageInfoRead = true;
    if (dib->IsHighBitDepth())
    {
        // The high-bit picture is kept as it came, next to a 24-bit display copy.
        p.deepDIB = dib;
        CDIBPtr converted = dib->GetPixelFormat() == PF_GREY16 ? IP_ConvertGrey16To24(dib, nullptr, nullptr)
                                                               : IP_ConvertRGB16To24(dib, nullptr, nullptr);
        p.dib = imagingsupport::MakeSectionCopy(converted, false);
    }
    else
        p.dib = imagingsupport::MakeSectionCopy(dib, false);
    p.flags |= IPF_COMPLETE;
    return true;
}

// Without reset only the pixels go, and the page records still answer the getters. With reset the
// image returns to its unread state and the next getter opens the source again. The develop
// settings and the profile path survive both.
void Image::Unload(bool reset)
{
    CloseDecoder();
    for (auto& p : pages)
        p->FreePixels();
    if (!reset)
        return;
    pages.clear();
    pages.reserve(32);
    imageInfo.values[kFormat] = 1;
    for (int i = kWidth; i <= kSamplesPerPixel; ++i)
        imageInfo.values[i] = 0;
    imageInfo.pageCount = 0;
    decoder = nullptr;
    currentPage = 0;
}

namespace
{
// The value of an integer item <int id="name">value</int> of a settings text; 0 when missing.
int DevelopItem(const std::u16string& text, const std::u16string& name)
{
    // A plain search for the opening tag, so the spelling must match exactly and the first
    // occurrence wins.
    const std::u16string key = u"<int id=\"" + name + u"\">";
    const size_t at = text.find(key);
    if (at == std::u16string::npos)
        return 0;
    long long value = 0;
    bool negative = false;
    size_t i = at + key.size();
    if (i < text.size() && text[i] == u'-')
    {
        negative = true;
        ++i;
    }
    // Stops at the first character that is not a digit, normally the closing tag; an empty item
    // gives 0. The limit on value keeps a long run of digits from overflowing the 64-bit sum.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 0x7FFFFFFF; ++i)
        value = value * 10 + (text[i] - u'0');
    return static_cast<int>(negative ? -value : value);
}
} // namespace

// The sizes apply to page records read from now on; records already in pages keep theirs. Null
// empties the settings and sets both sizes to 0.
void Image::SetDevelopSettings(const WCHAR* text)
{
    developSettings = text ? text : u"";
    developedWidth = DevelopItem(developSettings, u"CroppedRotatedWidth");
    developedHeight = DevelopItem(developSettings, u"CroppedRotatedHeight");
}

// The caller must release the returned list. Without a kind it is the page's own list with one
// more reference; with a kind it is a new list holding the one item found, or none. Null comes
// back only when the page has no record and none could be read.
MD_MetadataList* Image::GetMetadata(int page, const MD_GUID* kind)
{
    if (page < 0)
        page = currentPage;
    const bool known = page < int(pages.size());
    if (!known || !pages[size_t(page)]->metadata)
    {
        // One opening of the decoder reads the page record when it is missing
        // and the page's list.
        const bool wasOpen = decoderHandle != nullptr;
        // A decoder opened here is closed below, while one that was open already is used and left
        // open.
        const int opened = wasOpen ? 0 : OpenDecoder();
        lastResult = opened;
        if (opened == 0 && !known)
            ReadPageInfoUpTo(page);
        if (page < int(pages.size()))
        {
            IImage::Page& record = *pages[size_t(page)];
            CMetadataList* list = new CMetadataList();
            if (opened == 0)
                lastResult = decoder->GetMetadataList(decoderHandle, page, list);
            // Kept even when the decoder failed, so that it is not asked again.
            record.metadata = list;
        }
        if (!wasOpen)
            CloseDecoder();
        if (page >= int(pages.size()))
            return nullptr;
    }
    IImage::Page& record = *pages[size_t(page)];
    if (kind)
    {
        CMetadataList* filtered = new CMetadataList();
        // The find hands out a reference of its own, which is dropped once the new list has the
        // item.
        if (MD_MetadataItem* item = FindMetadataItem(record.metadata, *kind))
        {
            filtered->Add(item);
            item->vtbl->Release(item);
        }
        return filtered;
    }
    record.metadata->vtbl->AddRef(record.metadata);
    return record.metadata;
}

// ---- colour profile ---------------------------------------------------------------

bool Image::CarriesMetadataKind(const MD_GUID& kind)
{
    // A one-page file: the image-level list of kinds, when the decoder gave one.
    if (imageInfo.pageCount == 1 && (imageInfo.flags & IDP_IMAGEINFO_ASK) && imageInfo.memory)
    {
        // The memory holds value28 kinds one after the other, compared byte by byte. This list is
        // final: a kind missing from it is not looked for in the page.
        const auto* kinds = static_cast<const MD_GUID*>(imageInfo.memory);
        for (uint32_t i = 0; i < imageInfo.value28; ++i)
            if (std::memcmp(&kinds[i], &kind, sizeof kind) == 0)
                return true;
        return false;
    }
    // With several pages, or without such a list, the current page decides, which may open the
    // decoder once to fetch its metadata.
    return PageCarriesKind(kind);
}

bool Image::PageCarriesKind(const MD_GUID& kind)
{
    // Page-level kind lists cannot cross the boundary in this layout (the
    // page record's slot is 32 bits); the page's metadata list answers.
    MD_MetadataList* list = GetMetadata(-1, &kind);
    if (!list)
        return false;
    // The filtered list exists even when the kind is absent, so the count is what answers.
    const bool found = list->vtbl->GetCount(list) > 0;
    list->vtbl->Release(list);
    return found;
}

bool Image::HasColorProfile()
{
    // A path that was set counts without a look at the file, until GetColorProfilePath finds the
    // file gone and clears it.
    if (!colorProfilePath.empty())
        return true;
    Lazy();
    return CarriesMetadataKind(MDKIND_ICC);
}

bool Image::ExtractColorProfile(const WCHAR* path)
{
    const bool wasOpen = decoderHandle != nullptr;
    lastResult = wasOpen ? 0 : OpenDecoder();
    if (lastResult == 0)
    {
        const IDP_ColorProfileRecord record{0, path, 0};
        lastResult = decoder->GetColorProfile(decoderHandle, &record);
        // A decoder without this entry gets its own code, so that GetErrorText can tell it from a
        // failed extraction.
        if (lastResult == IDP_MISSING)
            lastResult = IMAGE_NO_PROFILE_ENTRY;
    }
    if (!wasOpen)
        CloseDecoder();
    return lastResult == 0;
}

void Image::SetColorProfilePath(const WCHAR* path)
{
    colorProfilePath = path ? path : u"";
}

// The pointer leads into the stored string and holds only until the path is changed or cleared. A
// path whose file no longer exists is forgotten here.
const WCHAR* Image::GetColorProfilePath()
{
    if (!colorProfilePath.empty() && win32::PathExists(colorProfilePath.c_str()))
        return colorProfilePath.c_str();
    colorProfilePath.clear();
    return nullptr;
}

namespace
{
// The page's table of one kind, built once from the payload of its item.
template <class T, class Entry>
T* TypedTable(Image& image, std::unique_ptr<T>& table, int page, const MD_GUID& kind)
{
    // Only a table that was built is kept. When the kind is absent the next call asks again, but
    // the page's metadata list is held by then, so the decoder is not opened for it.
    if (!table)
    {
        MD_MetadataList* list = image.GetMetadata(page, &kind);
        if (!list)
            return nullptr;
        if (const auto* first = static_cast<const Entry*>(FindMetadataItemByKey(list, kind)))
            table = std::make_unique<T>(first);
        // Releasing the filtered list does not end the item, because the page's own list still
        // holds it.
        list->vtbl->Release(list);
    }
    return table.get();
}
} // namespace

// The table belongs to the page record and goes with it, at a reset or with the image. The first
// GetMetadata call serves only to create a missing record, because PageOrCurrent does not read
// one.
ExifMetadata* Image::GetExifMetadata(int page)
{
    const int n = page < 0 ? currentPage : page;
    // Makes the page record when it can.
    if (MD_MetadataList* probe = GetMetadata(n, &MDKIND_EXIF))
        probe->vtbl->Release(probe);
    IImage::Page* record = PageOrCurrent(n);
    return record ? TypedTable<ExifMetadata, MD_ExifEntry>(*this, record->exif, n, MDKIND_EXIF) : nullptr;
}

// Works like GetExifMetadata, but the payload is read as text entries.
IptcMetadata* Image::GetIptcMetadata(int page)
{
    const int n = page < 0 ? currentPage : page;
    if (MD_MetadataList* probe = GetMetadata(n, &MDKIND_IPTC))
        probe->vtbl->Release(probe);
    IImage::Page* record = PageOrCurrent(n);
    return record ? TypedTable<IptcMetadata, MD_TextEntry>(*this, record->iptc, n, MDKIND_IPTC) : nullptr;
}

VorMetadata* Image::GetVorMetadata(int page)
{
    const int n = page < 0 ? currentPage : page;
    if (MD_MetadataList* probe = GetMetadata(n, &MDKIND_VOR))
        probe->vtbl->Release(probe);
    IImage::Page* record = PageOrCurrent(n);
    return record ? TypedTable<VorMetadata, MD_TextEntry>(*this, record->vor, n, MDKIND_VOR) : nullptr;
}

// The payload has the same entry type as Exif, under a kind and table of its own.
MediaMetadata* Image::GetMediaMetadata(int page)
{
    const int n = page < 0 ? currentPage : page;
    if (MD_MetadataList* probe = GetMetadata(n, &MDKIND_MEDIA))
        probe->vtbl->Release(probe);
    IImage::Page* record = PageOrCurrent(n);
    return record ? TypedTable<MediaMetadata, MD_ExifEntry>(*this, record->media, n, MDKIND_MEDIA) : nullptr;
}

// The copy belongs to the caller and no longer depends on the page, so it may outlive an Unload.
// Null when the page has no Exif data.
std::unique_ptr<ExifMetadata> Image::CopyExifMetadata(int page)
{
    ExifMetadata* table = GetExifMetadata(page);
    if (!table)
        return nullptr;
    // The table's entries linked in place give the list the copy is made of.
    return std::make_unique<ExifMetadata>(table->LinkAll());
}
