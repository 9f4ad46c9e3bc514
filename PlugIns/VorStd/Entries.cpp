// The entry points of the standard decoder plug-in.
#include "VorStd.h"

#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using namespace vorstd;

namespace
{

const IDP_FormatInfoS kFormats[] = {
    {0, 0x47504Au, "JPEG picture", "JPG", "jpg\0jpeg\0jpe\0jfif\0", "JPEG", 0, 0, nullptr},
    {0, 0x474E50u, "Portable Network Graphics", "PNG", "png\0", "PNG", 0, 0, nullptr},
    {0, 0x46464954u, "Tagged Image File Format", "TIFF", "tif\0tiff\0", "TIF", 0, 0, nullptr},
    {0, 0x464947u, "Graphics Interchange Format", "GIF", "gif\0", "GIF", 0, 0, nullptr},
    {0, 0x50424557u, "WebP picture", "WEBP", "webp\0", "WEBP", 0, 0, nullptr},
    {0, 0x504D42u, "Windows bitmap", "BMP", "bmp\0dib\0", "BMP", 0, 0, nullptr},
};

const IDP_PlugInInfo kInfo = {0, 0, "Vor Systems standard decoders", 0, 6, kFormats};

// "ExifRotate", read when the plug-in starts and when the host asks again;
// each image keeps the value it was opened with.
std::atomic<bool> exifRotate{true};

int32_t ReadFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    return ReadWholeFile(path, bytes) ? 0 : kCannotRead;
}

int32_t Open(const IDP_OpenRecord* source, const std::string& path, LPX_HANDLE* image)
{
    if (!source || !image)
        return kBadRequest;
    *image = nullptr;
    OpenImage* open = new (std::nothrow) OpenImage;
    if (!open)
        return kNoMemory;
    int32_t r = 0;
    try
    {
        if (source->data)
        {
            // A memory source: only the bytes the host says are present.
            uint32_t present = source->size;
            if (source->available)
                source->available(source->context, source->size, &present);
            open->bytes = Bytes(static_cast<const uint8_t*>(source->data), present < source->size ? present : source->size);
        }
        else
        {
            r = path.empty() ? kBadRequest : ReadFile(path, open->owned);
            open->bytes = open->owned;
        }
    }
    catch (const std::bad_alloc&)
    {
        r = kNoMemory;
    }
    const Bytes b = open->bytes;
    if (r == 0)
    {
        auto starts = [&b](const char* magic, size_t at = 0) {
            const size_t n = std::strlen(magic);
            return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
        };
        static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
            open->decoder = MakeJpegDecoder(b), open->formatId = kFormats[0].formatId;
        else if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0)
            open->decoder = MakePngDecoder(b), open->formatId = kFormats[1].formatId;
        else if (b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
            open->decoder = MakeTiffDecoder(b), open->formatId = kFormats[2].formatId;
        else if (starts("GIF87a") || starts("GIF89a"))
            open->decoder = MakeGifDecoder(b), open->formatId = kFormats[3].formatId;
        else if (starts("RIFF") && starts("WEBP", 8))
            open->decoder = MakeWebpDecoder(b), open->formatId = kFormats[4].formatId;
        else if (starts("BM"))
            open->decoder = MakeBmpDecoder(b), open->formatId = kFormats[5].formatId;
        else
            r = kNotAPicture;
        if (r == 0)
            r = open->decoder ? open->decoder->Open() : kNoMemory;
    }
    if (r != 0)
    {
        delete open;
        return r;
    }
    open->upright = exifRotate.load();
    *image = open;
    return 0;
}

// The EXIF orientation a page is delivered by: 1 (as stored) unless the
// image goes out upright and is a JPEG, TIFF or WebP whose page carries one.
int32_t OrientationOf(OpenImage* open, int32_t page)
{
    const bool carries = open->formatId == kFormats[0].formatId || open->formatId == kFormats[2].formatId ||
                         open->formatId == kFormats[4].formatId;
    if (!open->upright || !carries || page < 0)
        return kOrientationNormal;
    try
    {
        if (size_t(page) >= open->orientations.size())
            open->orientations.resize(size_t(page) + 1, 0);
    }
    catch (const std::bad_alloc&)
    {
        return kOrientationNormal;
    }
    int8_t& known = open->orientations[size_t(page)];
    if (known == 0)
        known = int8_t(ReadExifOrientation(open->bytes.data(), open->bytes.size(), page));
    return known;
}

bool Sideways(int32_t orientation)
{
    return orientation >= 5;
}
} // namespace

const vorstd::Bytes* vorstd::ImageBytes(LPX_HANDLE image)
{
    return image ? &static_cast<OpenImage*>(image)->bytes : nullptr;
}

namespace
{
// The XMP toolkit's start of this module (its own properties) is given back
// when the module goes, after its decoders and encoders are done with it.
struct XmpStartGivenBack
{
    ~XmpStartGivenBack() { StopOwnXmp(); }
} xmpStartGivenBack;
} // namespace

extern "C" {

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*)
{
    exifRotate = ReadExifRotate();
    return 0;
}

// Asked by the host after its settings changed; images opened afterwards
// follow the new values.
LPX_EXPORT int32_t ReloadOptions(void)
{
    exifRotate = ReadExifRotate();
    return 0;
}

LPX_EXPORT int32_t IDP_Free(void)
{
    return 0;
}

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    *info = &kInfo;
    return 0;
}

LPX_EXPORT int32_t IDP_GetError(int32_t code, char* buffer, int32_t bufferSize)
{
    const char* text = nullptr;
    switch (code)
    {
    case kNotAPicture: text = "The file is not a picture of a format this plug-in reads."; break;
    case kDamaged: text = "The picture data is damaged or incomplete."; break;
    case kCannotRead: text = "The file cannot be opened or read."; break;
    case kNoMemory: text = "There is not enough memory for the picture."; break;
    case kBadRequest: text = "The request names no source or a page that does not exist."; break;
    case kUnsupported: text = "This kind of picture is not supported."; break;
    default: text = EncoderErrorText(code); break; // metadata and encoder codes
    }
    if (!text)
        return kBadRequest;
    if (!buffer || bufferSize <= 0)
        return kBadRequest;
    std::snprintf(buffer, size_t(bufferSize), "%s", text);
    return 0;
}

// The name is read as a path only when the bytes are not in memory.
LPX_EXPORT int32_t IDP_OpenImage(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const char* name = source && !source->data ? static_cast<const char*>(source->name) : nullptr;
    return Open(source, name ? std::string(name) : std::string(), image);
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    const LPX_WCHAR* name = source && !source->data ? static_cast<const LPX_WCHAR*>(source->name) : nullptr;
    return Open(source, name ? NarrowPath(name) : std::string(), image);
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    delete static_cast<OpenImage*>(image);
    return 0;
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* info)
{
    if (!image || !info)
        return kBadRequest;
    const int32_t pages = static_cast<OpenImage*>(image)->decoder->PageCount();
    if (pages > 1)
        info->flags |= IDP_IMAGEINFO_MULTIPAGE;
    else
        info->flags &= ~IDP_IMAGEINFO_MULTIPAGE;
    info->pageCount = pages;
    info->memory = nullptr;
    // The format the bytes were found to be, whatever the file's name says.
    info->values[0] = static_cast<OpenImage*>(image)->formatId;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* info)
{
    if (!image || !info)
        return kBadRequest;
    FormatDecoder& decoder = *static_cast<OpenImage*>(image)->decoder;
    if (page < 0 || page >= decoder.PageCount())
        return kBadRequest;
    PageFacts f;
    const int32_t r = decoder.Facts(page, f);
    if (r != 0)
        return r;
    // The size as the page is delivered.
    const bool sideways = Sideways(OrientationOf(static_cast<OpenImage*>(image), page));
    info->width = sideways ? f.height : f.width;
    info->height = sideways ? f.width : f.height;
    info->bitsPerSample = f.bitsPerSample;
    info->samplesPerPixel = f.samplesPerPixel;
    if (f.grey)
        info->flags |= IDP_PAGEINFO_GREY;
    return 0;
}

// With "ExifRotate" on, every page comes upright (pictures without an
// orientation as they are); off, the stored pixels come and the host turns
// the picture by its orientation tag.
LPX_EXPORT int32_t IDP_IsAutoRotated(LPX_HANDLE image)
{
    return image && static_cast<OpenImage*>(image)->upright ? 1 : 0;
}

namespace
{
// The EXIF thumbnail of a JPEG stands in for the picture in the box modes
// when it is as large as the picture fitted into the box, and always when
// the embedded picture is asked for; the host refines such a page later
// (decoder flag 2). Null when the picture itself is to be decoded.
FormatDecoder* Thumbnail(OpenImage* open, const DecodeRequest* request)
{
    const int32_t mode = request->mode;
    if (open->formatId != kFormats[0].formatId || request->pageNumber != 0 ||
        (mode != kModeFitBox && mode != kModeThumbnail && mode != kModePreview))
        return nullptr;
    if (!open->thumbnailSought)
    {
        open->thumbnailSought = true;
        std::span<const uint8_t> found;
        if (FindExifThumbnail(open->bytes.data(), open->bytes.size(), found))
        {
            std::unique_ptr<FormatDecoder> d = MakeJpegDecoder(found);
            if (d && d->Open() == 0)
                open->thumbnail = std::move(d);
        }
    }
    if (!open->thumbnail)
        return nullptr;
    PageFacts thumb, picture;
    if (open->thumbnail->Facts(0, thumb) != 0 || open->decoder->Facts(0, picture) != 0 || picture.width <= 0 ||
        picture.height <= 0)
        return nullptr;
    // Both as stored; the box is the delivered page's.
    int32_t boxWidth = request->width, boxHeight = request->height;
    if (Sideways(OrientationOf(open, 0)))
        std::swap(boxWidth, boxHeight);
    if (mode == kModePreview)
        return open->thumbnail.get();
    if (boxWidth <= 0 || boxHeight <= 0)
        return nullptr;
    const double s = std::min({1.0, double(boxWidth) / picture.width, double(boxHeight) / picture.height});
    const bool covers = thumb.width >= int32_t(picture.width * s + 0.5) && thumb.height >= int32_t(picture.height * s + 0.5);
    return covers ? open->thumbnail.get() : nullptr;
}

bool Ask(OpenImage* open, const DecodeRequest* request, DecodeAsk& ask)
{
    if (request->pageNumber < 0 || request->pageNumber >= open->decoder->PageCount())
        return false;
    ask.width = request->width;
    ask.height = request->height;
    ask.keepDeep = (request->flags & IDP_REQUEST_KEEP_DEEP) != 0;
    return true;
}
} // namespace

namespace
{
// A damaged page comes with the part of the picture that could be decoded
// and the damaged result. With a target, a decoder that can writes the
// page's pixels into the host's memory.
int32_t DecodeWholePage(LPX_HANDLE image, const DecodeRequest* request, const IDP_PixelTarget* target,
                        DecodeResult* result)
{
    if (!image || !request || !result)
        return kBadRequest;
    OpenImage* open = static_cast<OpenImage*>(image);
    DecodeAsk ask;
    if (!Ask(open, request, ask))
        return kBadRequest;
    PackedDib dib;
    // A page to be turned is decoded here, then turned; one as stored may go
    // straight into the host's memory.
    const int32_t orientation = OrientationOf(open, request->pageNumber);
    auto decodeAs = [orientation](FormatDecoder& d, int32_t page, const DecodeAsk& a, PackedDib& to) {
        if (orientation == kOrientationNormal)
            return d.Decode(page, a, to);
        std::unique_ptr<FormatDecoder> turned = MakeTurnedDecoder(d, orientation);
        return turned ? turned->Decode(page, a, to) : kNoMemory;
    };
    if (FormatDecoder* thumbnail = Thumbnail(open, request))
    {
        if (decodeAs(*thumbnail, 0, ask, dib) == 0 && !dib.Empty())
        {
            result->picture = dib.Release();
            result->flags |= IDP_RESULT_DECODER_FLAG2;
            return 0;
        }
        dib.Clear(); // a damaged thumbnail: the picture itself
    }
    if (target && target->size >= sizeof(IDP_PixelTarget) && open->decoder->WritesIntoTarget() &&
        orientation == kOrientationNormal)
        dib.SetTarget(target);
    const int32_t r = decodeAs(*open->decoder, request->pageNumber, ask, dib);
    if (!dib.Empty())
    {
        if (dib.InTarget())
            result->flags |= IDP_RESULT_PIXELS_IN_TARGET;
        result->picture = dib.Release();
    }
    else if (r == 0)
        return kDamaged;
    return r;
}
} // namespace

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result)
{
    return DecodeWholePage(image, request, nullptr, result);
}

LPX_EXPORT int32_t IDP_PageDecodeInto(LPX_HANDLE image, const DecodeRequest* request, const IDP_PixelTarget* target,
                                      DecodeResult* result)
{
    return DecodeWholePage(image, request, target, result);
}

LPX_EXPORT int32_t IDP_PageDecodeStart(LPX_HANDLE image, const DecodeRequest* request, DecodeStartInfo* start)
{
    if (!image || !request || !start)
        return kBadRequest;
    OpenImage* open = static_cast<OpenImage*>(image);
    DecodeAsk ask;
    if (!Ask(open, request, ask))
        return kBadRequest;
    if (open->stepping)
        open->stepping->Stop();
    open->stepping = nullptr;
    open->turned.reset();
    // A page to be turned steps through its turning decoder.
    const int32_t orientation = OrientationOf(open, request->pageNumber);
    auto stepper = [open, orientation](FormatDecoder& d) -> FormatDecoder* {
        if (orientation == kOrientationNormal)
            return &d;
        open->turned = MakeTurnedDecoder(d, orientation);
        return open->turned.get();
    };
    if (FormatDecoder* thumbnail = Thumbnail(open, request))
    {
        *start = DecodeStartInfo{};
        FormatDecoder* d = stepper(*thumbnail);
        if (d && d->Start(0, ask, *start) == 0)
        {
            open->stepping = d;
            start->flags |= IDP_START_DECODER_FLAG2;
            return 0;
        }
        open->turned.reset();
        *start = DecodeStartInfo{};
    }
    FormatDecoder* d = stepper(*open->decoder);
    if (!d)
        return kNoMemory;
    open->stepping = d;
    return d->Start(request->pageNumber, ask, *start);
}

LPX_EXPORT int32_t IDP_PageDecodeStep(LPX_HANDLE image, DecodeBand* band)
{
    if (!image || !band)
        return kBadRequest;
    OpenImage* open = static_cast<OpenImage*>(image);
    return (open->stepping ? open->stepping : open->decoder.get())->Step(*band);
}

LPX_EXPORT int32_t IDP_PageDecodeStop(LPX_HANDLE image)
{
    if (!image)
        return kBadRequest;
    OpenImage* open = static_cast<OpenImage*>(image);
    (open->stepping ? open->stepping : open->decoder.get())->Stop();
    open->stepping = nullptr;
    return 0;
}

} // extern "C"
