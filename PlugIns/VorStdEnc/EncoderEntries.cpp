// The encoder entry points of the standard plug-in: JPEG, PNG, TIFF (pages),
// GIF (frames), WebP and BMP. Every file is written under a temporary name
// and renamed into place only when it is whole.
#include "Encoders.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

using namespace vorstd;

namespace
{
// First value: bit 1 marks the formats that take several pages.
const IEP_FormatInfoS kFormats[] = {
    {0, kFormatJpeg, "JPEG picture", "JPG", "jpg"},
    {0, kFormatPng, "Portable Network Graphics", "PNG", "png"},
    {2, kFormatTiff, "Tagged Image File Format", "TIF", "tif"},
    {2, kFormatGif, "Graphics Interchange Format", "GIF", "gif"},
    {0, kFormatWebp, "WebP picture", "WEBP", "webp"},
    {0, kFormatBmp, "Windows bitmap", "BMP", "bmp"},
};

// The count comes from the size of kFormats, so a new row is announced to the host without a
// second edit here.
const IEP_PlugInInfo kInfo = {0, 0, "Vor Systems standard encoders", 0, int32_t(std::size(kFormats)), kFormats};

// The host is handed pointers straight into these lists by IEP_GetSupportedMetadata, so they must
// live as long as the plug-in is loaded.
const MD_GUID kJpegKinds[] = {kKindExif, kKindIptc, kKindXmp, kKindOwn, kKindIcc, kKindComment};
const MD_GUID kPngKinds[] = {kKindExif, kKindXmp, kKindOwn, kKindIcc, kKindComment};
const MD_GUID kTiffKinds[] = {kKindExif, kKindIptc, kKindXmp, kKindOwn, kKindIcc, kKindComment};
const MD_GUID kGifKinds[] = {kKindComment};
const MD_GUID kWebpKinds[] = {kKindExif, kKindXmp, kKindOwn, kKindIcc};

bool Known(uint32_t formatId)
{
    for (const IEP_FormatInfoS& f : kFormats)
        if (f.formatId == formatId)
            return true;
    return false;
}

// Must agree with bit 1 of the first value in kFormats: the host reads the table, while Start goes
// by this test.
bool Multipage(uint32_t formatId)
{
    return formatId == kFormatTiff || formatId == kFormatGif;
}

// Both the flag and the pointer must be set; otherwise the result is an empty set and no block
// counts as present.
MetadataToWrite MetadataOf(const IEP_ImageRecord* image)
{
    if (image && (image->flags & IEP_IMAGE_HAS_METADATA) && image->metadata)
        return TakeMetadata(image->metadata);
    return MetadataToWrite();
}

// A finished TIFF file under its temporary name: the EXIF entries go into
// its first directory, then it takes the target's name.
int32_t CommitTiff(const std::string& temp, const std::string& path, const MetadataToWrite& m)
{
    // Without EXIF entries the file is already complete and only needs its name.
    if (m.hasExif && !m.exif.empty())
    {
        // AddExifToTiff works on bytes in memory, so the closed file is read back, given a new
        // first directory at its end and stored again, still under the temporary name.
        std::vector<uint8_t> file;
        if (!ReadWholeFile(temp, file))
            return kCannotWrite;
        if (!AddExifToTiff(file, m.exif))
            return kEncoderFailed;
        if (!ReplaceFile(temp, file.data(), file.size()))
            return kCannotWrite;
    }
    // Both names lie in the same directory, so the rename replaces an existing target in one step.
    // On failure the temporary file remains, and the callers remove it.
    return std::rename(temp.c_str(), path.c_str()) == 0 ? 0 : kCannotWrite;
}

// Writes a one-picture file in one call. All formats but TIFF are built in `out` and stored at the
// end; TIFF goes through a temporary file and returns from inside the switch.
int32_t EncodeWhole(uint32_t formatId, const std::string& path, const void* params, const IEP_ImageRecord* image,
                    const IEP_ProgressRecord* progressRecord)
{
    if (path.empty() || !Known(formatId))
        return kBadRequest;
    Raster raster;
    if (const int32_t bad = ReadRaster(formatId, image, raster))
        return bad;
    const StdEncodeParams p = ParamsFor(formatId, params);
    const MetadataToWrite m = MetadataOf(image);
    const Progress progress{progressRecord};
    std::vector<uint8_t> out;
    int32_t r = 0;
    try
    {
        switch (formatId)
        {
        case kFormatJpeg: r = EncodeJpeg(raster, p, m, progress, out); break;
        case kFormatPng: r = EncodePng(raster, p, m, progress, out); break;
        case kFormatWebp: r = EncodeWebp(raster, p, m, progress, out); break;
        case kFormatBmp: r = EncodeBmp(raster, progress, out); break;
        // A single GIF is a list of one frame, so it takes the same path through EncodeGif as a
        // session does.
        case kFormatGif:
        {
            std::vector<GifFrame> frames(1);
            r = MakeGifFrame(raster, frames[0]);
            if (r == 0)
                r = EncodeGif(frames, m, out);
            break;
        }
        case kFormatTiff:
        {
            const std::string temp = path + ".vortmp";
            TiffWriter* w = OpenTiff(temp);
            if (!w)
                return kCannotWrite;
            r = WriteTiffPage(w, raster, p, m, progress);
            // CloseTiff stands first in the condition so that it runs even after a failed page; an
            // earlier error code is kept over the closing one.
            if (!CloseTiff(w) && r == 0)
                r = kCannotWrite;
            // Only after the close, since CommitTiff reads the file back from disk.
            if (r == 0)
                r = CommitTiff(temp, path, m);
            if (r != 0)
                ::unlink(temp.c_str());
            // Leaves here because `out` is empty for TIFF: going on to ReplaceFile would put an
            // empty file over the finished one.
            return r;
        }
        }
    }
    catch (const std::bad_alloc&)
    {
        return kEncoderFailed;
    }
    // A failed or stopped encoding ends before the target is touched, so an older file of that
    // name stays as it was.
    if (r != 0)
        return r;
    return ReplaceFile(path, out.data(), out.size()) ? 0 : kCannotWrite;
}

// A multi-page encoding: TIFF pages go straight into a temporary file, GIF
// frames are kept until the end (the screen is as large as the largest).
struct Session
{
    uint32_t formatId = 0;
    std::string path;
    // Empty for GIF, which has no file until Finish.
    std::string temp;
    TiffWriter* tiff = nullptr;
    std::vector<GifFrame> frames;
    // Taken from page 0 and used once, in Finish.
    MetadataToWrite metadata;
    // Pages accepted so far, which is also the number the next page must carry.
    int32_t pages = 0;
    // Set for TIFF only and not cleared by a later good page.
    bool failed = false;
};

// Opens a session and hands it to the caller through `handle`; it lives until Finish deletes it.
// Once the arguments pass the first check, the handle is null on every failure.
int32_t Start(const IEP_FileRecord* file, const std::string& path, LPX_HANDLE* handle)
{
    if (!file || !handle || path.empty() || !Known(file->formatId))
        return kBadRequest;
    *handle = nullptr;
    if (!Multipage(file->formatId))
        return -4; // single-page formats are written whole
    Session* s = new (std::nothrow) Session;
    if (!s)
        return kEncoderFailed;
    s->formatId = file->formatId;
    s->path = path;
    if (s->formatId == kFormatTiff)
    {
        // The TIFF file is created at once, so a target that cannot be written shows here; for GIF
        // it shows only in Finish.
        s->temp = path + ".vortmp";
        if (!(s->tiff = OpenTiff(s->temp)))
        {
            delete s;
            return kCannotWrite;
        }
    }
    *handle = s;
    return 0;
}

// Adds one page to the session. A failed page does not advance the count, so the caller may send
// the same number again, but for TIFF a failure while writing already condemns the file.
int32_t Page(LPX_HANDLE handle, int32_t page, const void* params, const IEP_ImageRecord* image,
             const IEP_ProgressRecord* progress)
{
    Session* s = static_cast<Session*>(handle);
    // Pages must come in order from 0: after pages 0 and 1 only page 2 is taken, and a repeated or
    // skipped number is refused.
    if (!s || page != s->pages)
        return kBadRequest;
    Raster raster;
    // A picture refused here has not reached the writer, so the session can go on, TIFF included.
    if (const int32_t bad = ReadRaster(s->formatId, image, raster))
        return bad;
    const MetadataToWrite m = MetadataOf(image);
    // Still zero after a failed first page, so a second try replaces the blocks of the first.
    if (s->pages == 0)
        s->metadata = m; // the file's own blocks come from its first page
    int32_t r = 0;
    try
    {
        if (s->formatId == kFormatTiff)
            r = WriteTiffPage(s->tiff, raster, ParamsFor(s->formatId, params), m, Progress{progress});
        else
        {
            // The frame is built in place in the list and taken off again when it is refused, so
            // that a retry does not leave a broken frame before it.
            s->frames.emplace_back();
            r = MakeGifFrame(raster, s->frames.back());
            if (r != 0)
                s->frames.pop_back();
        }
    }
    catch (const std::bad_alloc&)
    {
        r = kEncoderFailed;
    }
    if (r != 0)
        s->failed = s->formatId == kFormatTiff; // a TIFF file with a broken page is not kept
    else
        ++s->pages;
    return r;
}

// Completes the file and ends the session. The session is deleted on success and on failure alike,
// so the handle must not be used again and a failed Finish cannot be repeated.
int32_t Finish(LPX_HANDLE handle)
{
    Session* s = static_cast<Session*>(handle);
    if (!s)
        return kBadRequest;
    int32_t r = 0;
    if (s->formatId == kFormatTiff)
    {
        // Closed before anything is judged: the writer has to be released even for a file that is
        // then thrown away.
        const bool closed = CloseTiff(s->tiff);
        // No pages counts before a failure: if page 0 broke and nothing followed, the answer is
        // kBadRequest, while a break after a good page gives kEncoderFailed.
        if (s->failed || s->pages == 0)
            r = s->pages == 0 ? kBadRequest : kEncoderFailed;
        else if (!closed)
            r = kCannotWrite;
        else
            r = CommitTiff(s->temp, s->path, s->metadata);
        if (r != 0)
            ::unlink(s->temp.c_str());
    }
    else
    {
        std::vector<uint8_t> out;
        try
        {
            r = EncodeGif(s->frames, s->metadata, out);
        }
        catch (const std::bad_alloc&)
        {
            r = kEncoderFailed;
        }
        if (r == 0 && !ReplaceFile(s->path, out.data(), out.size()))
            r = kCannotWrite;
    }
    delete s;
    return r;
}

// Changes the metadata of an existing file: the whole file is read, altered in memory by its
// format's function, and stored only if that succeeded.
int32_t SetMetadata(const std::string& path, MD_MetadataList* list)
{
    if (path.empty() || !list)
        return kBadRequest;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file))
        return kCannotRead;
    const MetadataToWrite m = TakeMetadata(list);
    int32_t r;
    try
    {
        // The format is told by the leading bytes, not by the file name. GIF and BMP match none of
        // the tests and end as kNotWritable; a big-endian TIFF matches, but SetTiffMetadata
        // refuses it with the same code.
        if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF)
            r = SetJpegMetadata(file, m);
        else if (file.size() >= 8 && file[0] == 0x89 && file[1] == 'P' && file[2] == 'N' && file[3] == 'G')
            r = SetPngMetadata(file, m);
        else if (file.size() >= 12 && std::equal(file.begin(), file.begin() + 4, "RIFF") &&
                 std::equal(file.begin() + 8, file.begin() + 12, "WEBP"))
            r = SetWebpMetadata(file, m);
        else if (file.size() >= 8 && ((file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) ||
                                      (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42)))
            r = SetTiffMetadata(file, m);
        else
            r = kNotWritable;
    }
    catch (const std::bad_alloc&)
    {
        r = kEncoderFailed;
    }
    if (r != 0)
        return r;
    return ReplaceFile(path, file.data(), file.size()) ? 0 : kCannotWrite;
}
} // namespace

extern "C" {

// There is nothing to set up: the tables are constants and other state belongs to a session.
LPX_EXPORT int32_t IEP_Init(PlugInHostBlock*)
{
    return 0;
}

LPX_EXPORT int32_t IEP_Free(void)
{
    return 0;
}

// The caller gets a pointer to constant data of the plug-in and must not free it.
LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** info)
{
    if (!info)
        return kBadRequest;
    *info = &kInfo;
    return 0;
}

LPX_EXPORT int32_t IEP_GetError(int32_t code, char* buffer, int32_t bufferSize)
{
    // The shared table has no text for kBadRequest and kCannotRead, so these two are filled in
    // below.
    const char* text = EncoderErrorText(code);
    if (!text && code == kBadRequest)
        text = "The request names no file, no picture or a format this plug-in does not write.";
    if (!text && code == kCannotRead)
        text = "The file cannot be opened or read.";
    if (!text || !buffer || bufferSize <= 0)
        return kBadRequest;
    // Cuts a long text to fit and still ends it with a zero: a buffer of 10 takes 9 characters.
    std::snprintf(buffer, size_t(bufferSize), "%s", text);
    return 0;
}

// Meant to be called twice: with a null buffer it gives the size needed, 20 bytes, then it fills a
// buffer of at least that size. A format without parameters gives size 0 and success.
LPX_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    if (!size || !Known(formatId))
        return kBadRequest;
    StdEncodeParams p;
    if (!DefaultParams(formatId, p))
    {
        *size = 0;
        return 0;
    }
    if (!buffer)
    {
        *size = sizeof p;
        return 0;
    }
    // On entry `size` is the room in the buffer; a larger one is accepted and set to the bytes
    // really written.
    if (*size < sizeof p)
        return kBadRequest;
    std::memcpy(buffer, &p, sizeof p);
    *size = sizeof p;
    return 0;
}

// On entry `count` is the room in `formats`, on return the number stored.
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void*, int32_t* count, int32_t* formats)
{
    std::vector<int32_t> valid;
    if (!count || !formats || *count < 0 || !Known(formatId) || !ValidPixelFormats(formatId, valid))
        return kBadRequest;
    // A short array is filled as far as it goes and still succeeds: with 3 places and 5 valid
    // formats, 3 are stored and nothing tells of the rest.
    const int32_t n = std::min(*count, int32_t(valid.size()));
    std::copy(valid.begin(), valid.begin() + n, formats);
    *count = n;
    return 0;
}

// The W entries read the path as LPX_WCHAR text and narrow it; after that both forms share one
// implementation.
LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord* file, const void* params, const IEP_TwoValues*,
                                    const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    if (!file || !file->path)
        return kBadRequest;
    return EncodeWhole(file->formatId, NarrowPath(static_cast<const LPX_WCHAR*>(file->path)), params, image,
                       progress);
}

LPX_EXPORT int32_t IEP_ImageEncode(const IEP_FileRecord* file, const void* params, const IEP_TwoValues*,
                                   const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    if (!file || !file->path)
        return kBadRequest;
    return EncodeWhole(file->formatId, static_cast<const char*>(file->path), params, image, progress);
}

LPX_EXPORT int32_t IEP_ImageEncodeStartW(uint32_t, const IEP_FileRecord* file, const IEP_TwoValues*,
                                         LPX_HANDLE* session)
{
    // A missing record or path becomes an empty string, which Start refuses with kBadRequest.
    return Start(file, file && file->path ? NarrowPath(static_cast<const LPX_WCHAR*>(file->path)) : std::string(),
                 session);
}

LPX_EXPORT int32_t IEP_ImageEncodeStart(uint32_t, const IEP_FileRecord* file, const IEP_TwoValues*,
                                        LPX_HANDLE* session)
{
    return Start(file, file && file->path ? std::string(static_cast<const char*>(file->path)) : std::string(),
                 session);
}

// Pages carry no path, so this and the plain form are the same, and a session begun by either can
// go on with either.
LPX_EXPORT int32_t IEP_ImageEncodePageW(LPX_HANDLE session, int32_t page, const void* params,
                                        const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    return Page(session, page, params, image, progress);
}

LPX_EXPORT int32_t IEP_ImageEncodePage(LPX_HANDLE session, int32_t page, const void* params,
                                       const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    return Page(session, page, params, image, progress);
}

LPX_EXPORT int32_t IEP_ImageEncodeFinish(LPX_HANDLE session, intptr_t)
{
    return Finish(session);
}

LPX_EXPORT int32_t IEP_SetMetadataListW(const void* path, intptr_t, MD_MetadataList* list, const IEP_ProgressRecord*)
{
    // A null path becomes an empty one, which SetMetadata refuses.
    return SetMetadata(path ? NarrowPath(static_cast<const LPX_WCHAR*>(path)) : std::string(), list);
}

LPX_EXPORT int32_t IEP_SetMetadataList(const void* path, intptr_t, MD_MetadataList* list, const IEP_ProgressRecord*)
{
    return SetMetadata(path ? std::string(static_cast<const char*>(path)) : std::string(), list);
}

// A format without metadata, such as BMP, and an unknown one both give success with a count of 0
// and a null list.
LPX_EXPORT int32_t IEP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadRequest;
    *count = 0;
    *kinds = nullptr;
    switch (formatId)
    {
    case kFormatJpeg: *kinds = kJpegKinds; *count = int32_t(std::size(kJpegKinds)); break;
    case kFormatPng: *kinds = kPngKinds; *count = int32_t(std::size(kPngKinds)); break;
    case kFormatTiff: *kinds = kTiffKinds; *count = int32_t(std::size(kTiffKinds)); break;
    case kFormatGif: *kinds = kGifKinds; *count = int32_t(std::size(kGifKinds)); break;
    case kFormatWebp: *kinds = kWebpKinds; *count = int32_t(std::size(kWebpKinds)); break;
    default: break;
    }
    return 0;
}

} // extern "C"
