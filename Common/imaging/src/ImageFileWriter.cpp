/*
 * Writes images to files through encoder plug-ins, page by page with CImageFileWriter or in one
 * call with EncodeImageFile and its wrappers, and keeps encoder parameter blocks in the registry.
 * The order is Open, then page writes with rising indexes, then Close or Abandon. A new target is
 * written in place; an existing one is rebuilt in a temporary file beside it, old pages that were
 * not replaced are copied across, and Close swaps the files. Pixels pass through Convert before
 * encoding, and the progress of both steps is folded into one range.
 */
#include "Common/imaging/ImageFileWriter.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kPathLimit = 260; // a target path must be shorter
constexpr int kTempNameCapacity = 1024;
constexpr int kMaxPixelFormats = 30;
constexpr int kStages = 2; // conversion, then encoding
constexpr int kConversionStage = 0;
constexpr int kEncodingStage = 1;
constexpr int kDeepBitsPerPixel = 64; // keeps 16-bit samples and alpha
constexpr int kDefaultMode = 1;
constexpr int kMaxPaletteColours = 256;
constexpr int kMaxPaletteBits = 8;

// A stage of a page's progress: the encoder's (done, total) mapped onto the
// caller's range.
struct Stage
{
    // The callback may be null. A Stage lives on the stack of the call that runs the plug-in,
    // which gets only a pointer to it.
    ImageWriteProgress callback;
    void* data;
    int stage;
    int stageCount;
};

int32_t StageProgress(void* context, int32_t done, int32_t total)
{
    const Stage* s = static_cast<const Stage*>(context);
    if (!s || !s->callback)
        return 1;
    // With two stages and a total of 100, being half done reports 50 of 200 while converting and
    // 150 of 200 while encoding, so the caller's bar does not jump back between the steps.
    return s->callback(s->data, done + total * s->stage, total * s->stageCount);
}

int ConversionProgress(void* context, int done, int total)
{
    return StageProgress(context, done, total);
}

bool Exists(const std::u16string& path)
{
    // Attributes of any kind count, so a directory with this name also exists.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The encoder for a format; the DNG-encoder and raw-decoder plug-ins count as
// none where whole images are written.
IE_PlugIn* EncoderFor(uint32_t formatId, int* index)
{
    return GetPlugInManager().FindEncoderPlugIn(formatId, index);
}

// The pixels of a record converted to a format the encoder takes; the
// record's own buffers when no conversion is needed.
struct Converted
{
    BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;
    int format = 0;
    bool owned = false;
    ~Converted()
    {
        // Borrowed buffers belong to the page record's owner and must not be freed here. The
        // struct therefore has to stay in scope until the encoder has finished with the pixels.
        if (owned)
        {
            FreeDIBMemory(header);
            FreeDIBMemory(bits);
        }
    }
};

// 0, or a writer result with the encoder's code in lastError.
int Convert(IE_PlugIn* encoder, uint32_t formatId, const void* params, const IEP_ImageRecord& page,
            ImageWriteProgress progress, void* progressData, Converted& out, int& lastError)
{
    const auto* header = static_cast<const BITMAPINFOHEADER*>(page.header);
    if (!header || !page.bits)
        return kImageWriteMissingArgument;
    const int source = PixelFormatFromHeader(header);
    if (!encoder)
        return kImageWriteEncoderFailed;
    // On the way in count is the room in the array, on the way out the number of formats the
    // encoder reported.
    int32_t formats[kMaxPixelFormats] = {};
    int32_t count = kMaxPixelFormats;
    const int32_t r = encoder->GetValidPixelFormats(formatId, params, &count, formats);
    if (r != 0)
    {
        lastError = r;
        return kImageWriteEncoderFailed;
    }
    // The reported count comes from the plug-in and is clamped to the array: 40 is read as 30 and
    // -1 as an empty list.
    std::vector<int> list(formats, formats + std::max(0, std::min<int32_t>(count, kMaxPixelFormats)));
    const int wanted = IP_PickBestFormat(source, list.data(), int(list.size()));
    if (wanted < 0)
        return kImageWriteAbandoned;
    Stage stage{progress, progressData, kConversionStage, kStages};
    BITMAPINFOHEADER* h = nullptr;
    BYTE* b = nullptr;
    if (!IP_ConvertBits(source, header, static_cast<const BYTE*>(page.bits), wanted, &h, &b,
                        &ConversionProgress, &stage, nullptr, 0))
        return kImageWriteAbandoned;
    out.header = h;
    out.bits = b;
    out.format = wanted;
    // The converter hands back the source header itself when nothing had to change. Any other
    // header means new memory, and then both blocks are released by the destructor of Converted.
    out.owned = h != header;
    return 0;
}
} // namespace

CImageFileWriter::CImageFileWriter() = default;

CImageFileWriter::~CImageFileWriter() = default;

std::u16string CImageFileWriter::GetWritingPath() const
{
    // Both the session start and the single-image encode take their path from here, so an existing
    // target is not touched before Close.
    return newFile ? targetPath : tempPath;
}

int CImageFileWriter::Open(uint32_t format, const WCHAR* path)
{
    return Open(format, path, /*reserved=*/false);
}

int CImageFileWriter::OpenReserved(uint32_t format, const WCHAR* path)
{
    return Open(format, path, /*reserved=*/true);
}

// Shared by Open and OpenReserved. A reserved path is treated as a new file even if something
// already exists there, so it is written directly, with no temporary file and no old pages carried
// over. On success targetPath is set, which is what the other methods test to see that a file is
// open.
int CImageFileWriter::Open(uint32_t format, const WCHAR* path, bool reserved)
{
    if (!path || !*path)
        return kImageWriteMissingArgument;
    // A live encoder session must be finished by Close first; overwriting the context would lose
    // it.
    if (context)
        return kImageWriteOutOfOrder;
    // A path that does not fit is refused, never cut into another name.
    if (std::char_traits<char16_t>::length(path) >= kPathLimit)
        return kImageWriteMissingArgument;
    formatIndex = -1;
    lastError = 0;
    pagesWritten = 0;
    pagesEncoded = 0;
    existingImage.reset();
    tempPath.clear();
    // Decided once, before anything is created, because the encoder may create the target later
    // and a second test would then give another answer.
    newFile = reserved || !Exists(path);
    encoder = EncoderFor(format, &formatIndex);
    if (!encoder)
        return kImageWriteNoEncoder;
    formatId = format;
    targetPath = path;
    encoderValue = IEP_TwoValues{0, 1};
    if (Replacing())
    {
        // The temporary file is made beside the target, and Close later puts it in the target's
        // place.
        WCHAR temp[kTempNameCapacity];
        if (!MakeTempFileBeside(path, temp, kTempNameCapacity))
        {
            targetPath.clear();
            return kImageWriteAbandoned;
        }
        tempPath = temp;
        existingImage = std::make_unique<Image>(path, u"CImageFileWriter");
        // The old file must be readable before any page is written, since its pages are needed for
        // the rebuild. On failure the temporary file is deleted and the paths are cleared, so the
        // writer counts as not open.
        if (existingImage->ReadAllPageInfo() < 0)
        {
            lastError = existingImage->GetLastResult();
            existingImage.reset();
            DeleteFileW(tempPath.c_str());
            tempPath.clear();
            targetPath.clear();
            return kImageWriteOldFileUnreadable;
        }
    }
    const std::u16string writing = GetWritingPath();
    const IEP_FileRecord record{0, formatId, writing.c_str()};
    const int32_t r = encoder->ImageEncodeStart(1, &record, &encoderValue, &context);
    // IEP_MISSING is not a failure: the encoder has no page sessions. The null context makes
    // EncodePage use the single-image call, which allows one page for the whole file.
    if (r == IEP_MISSING)
        context = nullptr; // whole images only
    else if (r != 0)
    {
        lastError = r;
        context = nullptr;
        return kImageWriteEncoderFailed;
    }
    return 0;
}

// Converts one page and appends it to the output, either to the running session or as a whole
// file. The caller's record is copied, so only the copy is pointed at the converted pixels. It
// counts in pagesEncoded; the callers advance pagesWritten themselves.
int CImageFileWriter::EncodePage(const IEP_ImageRecord& page, const void* params, ImageWriteProgress progress,
                                 void* progressData)
{
    // Without a session another ImageEncode call would write the whole file again, so a second
    // page is refused.
    if (!context && pagesEncoded > 0)
        return kImageWriteNotMultiPage;
    Converted converted;
    if (const int r = Convert(encoder, formatId, params, page, progress, progressData, converted, lastError))
        return r;
    IEP_ImageRecord record = page;
    record.header = converted.header;
    record.bits = converted.bits;
    record.pixelFormat = converted.format;
    Stage stage{progress, progressData, kEncodingStage, kStages};
    const IEP_ProgressRecord progressRecord{&StageProgress, &stage};
    // The string is kept in a local because the file record holds only a pointer into it.
    const std::u16string writing = GetWritingPath();
    const IEP_FileRecord file{0, formatId, writing.c_str()};
    // The session call takes pagesEncoded as its index, so encoder pages are numbered from 0 in
    // the order they are written, whatever index the caller gave.
    lastError = context ? encoder->ImageEncodePage(context, pagesEncoded, params, &record, &progressRecord)
                        : encoder->ImageEncode(&file, params, &encoderValue, &record, &progressRecord);
    if (lastError != 0)
        return kImageWriteEncoderFailed;
    ++pagesEncoded;
    return 0;
}

// Copies the old page whose index equals pagesWritten, so an old page keeps its position in the
// new file. The page is decoded and encoded again rather than copied as bytes. pagesWritten moves
// on only on success, and the loops that call this stop at the first error.
int CImageFileWriter::CarryOver(const void* params, ImageWriteProgress progress, void* progressData)
{
    const int n = pagesWritten;
    Image& old = *existingImage;
    old.SetCurrentPage(n);
    ImageLoadOptions options;
    // Asking for 64 bits per pixel leaves it to Convert to reduce the depth to what the encoder
    // takes.
    options.bitsPerPixel = kDeepBitsPerPixel;
    options.keepDeep = true;
    options.mode = kDefaultMode;
    options.progress = progress;
    options.progressContext = progressData;
    if (!old.Load(options))
    {
        lastError = old.GetLastResult();
        return kImageWriteOldFileUnreadable;
    }
    const CDIBPtr picture = old.GetBestPageDIB(n);
    if (picture.IsNull())
    {
        lastError = old.GetLastResult();
        return kImageWriteOldFileUnreadable;
    }
    // The old page keeps what it carried.
    MD_MetadataList* metadata = old.GetMetadata(n, nullptr);
    IEP_ImageRecord record{};
    record.header = picture->GetInfoHeader();
    record.bits = picture->GetBits();
    record.pixelFormat = picture->GetPixelFormat();
    if (metadata)
    {
        record.flags = IEP_IMAGE_HAS_METADATA;
        record.metadata = metadata;
    }
    // The record only borrows the picture and the metadata, so the metadata is released and the
    // page pixels are freed after the encode. Freeing each page here keeps a long file from piling
    // up decoded pages.
    const int r = EncodePage(record, params, progress, progressData);
    if (metadata)
        metadata->vtbl->Release(metadata);
    old.FreePagePixels(n);
    if (r == 0)
        ++pagesWritten;
    return r;
}

int CImageFileWriter::WritePage(int pageIndex, int mode, const IEP_ImageRecord* page, const void* params,
                                ImageWriteProgress progress, void* progressData, int reserved)
{
    (void)reserved;
    // For an existing file, old pages before pageIndex are carried over first and the new page
    // then takes the place of the old one. With three old pages, writing index 1 copies page 0,
    // writes the new page 1, and leaves page 2 for Close.
    if (!page)
        return kImageWriteMissingArgument;
    if (targetPath.empty())
        return kImageWriteOutOfOrder;
    if (newFile)
    {
        // A new file has no old pages to fill a gap: with two pages encoded, index 2 is the next
        // page and index 3 is refused.
        if (mode != kDefaultMode || pageIndex > pagesEncoded)
            return kImageWriteOutOfOrder;
    }
    else
        while (pagesWritten < pageIndex)
            if (const int r = CarryOver(params, progress, progressData))
                return r;
    const int r = EncodePage(*page, params, progress, progressData);
    if (r == 0)
        ++pagesWritten;
    return r;
}

int CImageFileWriter::WriteImagePage(int pageIndex, int mode, Image* image, const void* params,
                                     ImageWriteProgress progress, void* progressData)
{
    if (!image)
        return kImageWriteMissingArgument;
    // The image's current page is the source; pageIndex is the position in the output. The two
    // need not match.
    const int page = image->GetCurrentPage();
    // A page that is already decoded is used as it is, which saves a second load.
    if (!image->IsPageDecoded(page))
    {
        ImageLoadOptions options;
        options.bitsPerPixel = kDeepBitsPerPixel;
        options.keepDeep = true;
        options.mode = kDefaultMode;
        options.progress = progress;
        options.progressContext = progressData;
        if (!image->Load(options))
        {
            lastError = image->GetLastResult();
            return kImageWriteOldFileUnreadable;
        }
    }
    const CDIBPtr picture = image->GetBestPageDIB(page);
    if (picture.IsNull())
        return kImageWriteOldFileUnreadable;
    MD_MetadataList* metadata = image->GetMetadata(page, nullptr);
    IEP_ImageRecord record{};
    record.flags = metadata ? IEP_IMAGE_HAS_METADATA : 0;
    record.header = picture->GetInfoHeader();
    record.bits = picture->GetBits();
    record.pixelFormat = picture->GetPixelFormat();
    record.metadata = metadata;
    // WritePage returns only after the encoder has used the record, so the metadata can be
    // released right after it, whether it succeeded or not.
    const int r = WritePage(pageIndex, mode, &record, params, progress, progressData, 1);
    if (metadata)
        metadata->vtbl->Release(metadata);
    return r;
}

// Finishes the file in a fixed order: remaining old pages, the end of the encoder session, then
// the swap. The target must not be replaced earlier, because the old pages are read from it and
// the temporary file is complete only after ImageEncodeFinish.
int CImageFileWriter::Close(ImageWriteProgress progress, void* progressData, bool abandon,
                            CClientFinalize* finaliser, int a, int b, int c)
{
    if (targetPath.empty())
        return kImageWriteOutOfOrder;
    int result = 0;
    if (Replacing() && existingImage)
    {
        // pagesWritten also counts replaced pages, so copying resumes behind the last one written.
        // With five old pages and three written, pages 3 and 4 follow; if the new pages already
        // reach the old count, nothing is copied.
        const int count = existingImage->GetPageCount();
        while (result == 0 && pagesWritten < count)
            result = CarryOver(nullptr, progress, progressData);
        // The reader of the old file is dropped before the swap, so the writer no longer holds it
        // when the target is replaced.
        existingImage.reset();
    }
    if (context)
    {
        Stage stage{progress, progressData, kEncodingStage, kStages};
        const IEP_ProgressRecord progressRecord{&StageProgress, &stage};
        // Runs even if carrying over failed, so that the session is ended. Clearing the context
        // afterwards keeps it from being finished twice and lets Open be called again.
        lastError = encoder->ImageEncodeFinish(context, reinterpret_cast<intptr_t>(&progressRecord));
        context = nullptr;
        // The first error wins: a failed finish does not hide an earlier carry-over result.
        if (lastError != 0 && result == 0)
            result = kImageWriteEncoderFailed;
    }
    // The paths are copied and then cleared at once, so every exit below leaves the writer closed,
    // and further writes or a second Close return kImageWriteOutOfOrder.
    const std::u16string target = targetPath;
    const std::u16string temp = tempPath;
    targetPath.clear();
    tempPath.clear();
    // Abandoning overrides the result so far. A new file is deleted at its target path; in a
    // rebuild only the temporary file goes and the old target stays as it was.
    if (abandon)
    {
        DeleteFileW((newFile ? target : temp).c_str());
        return kImageWriteAbandoned;
    }
    if (newFile)
        return result;
    if (result != 0)
    {
        DeleteFileW(temp.c_str());
        return result;
    }
    // Read while the old file is still in place; it is put back after the swap so that the rebuilt
    // file keeps the original creation time.
    FILETIME created{};
    const bool haveCreated = GetFileCreationTime(target.c_str(), &created);
    // The finaliser can veto the swap by returning 0; the old file then stays. AfterReplace is
    // called only once the swap has succeeded.
    if (finaliser && finaliser->BeforeReplace(target.c_str(), a, b, c) == 0)
    {
        DeleteFileW(temp.c_str());
        return kImageWriteAbandoned;
    }
    if (!ReplaceFileWithBackup(target.c_str(), temp.c_str()))
    {
        DeleteFileW(temp.c_str());
        return kImageWriteAbandoned;
    }
    if (finaliser)
        finaliser->AfterReplace(target.c_str(), c);
    if (haveCreated)
        SetFileCreationTime(target.c_str(), created);
    return 0;
}

int CImageFileWriter::Abandon()
{
    return Close(nullptr, nullptr, true, nullptr, 0, 0, 0);
}

// ---- single-call encoders -------------------------------------------------------------------

int EncodeImageFile(const BITMAPINFOHEADER* header, const void* bits, uint32_t formatId, const void* params,
                    const WCHAR* fileName, ImageWriteProgress progress, void* progressData)
{
    int index = -1;
    IE_PlugIn* encoder = EncoderFor(formatId, &index);
    // EncoderFor returns these two special plug-ins like any other, so they are turned away here.
    if (!encoder || IsNegFileEncoderPlugIn(encoder) || IsRawDecoderPlugIn(encoder))
        return kImageWriteNoEncoder;
    if (!header || !bits || !fileName)
        return kImageWriteMissingArgument;
    IEP_ImageRecord page{};
    page.header = header;
    page.bits = bits;
    page.pixelFormat = PixelFormatFromHeader(header);
    Converted converted;
    int lastError = 0;
    // Callers may get either kind of code: the encoder's own when it gave one, otherwise a writer
    // result. The final ImageEncode call also returns the encoder's code unchanged.
    if (const int r = Convert(encoder, formatId, params, page, progress, progressData, converted, lastError))
        return r == kImageWriteEncoderFailed && lastError ? lastError : r;
    page.header = converted.header;
    page.bits = converted.bits;
    page.pixelFormat = converted.format;
    page.values[2] = uint32_t(-1); // the page record's seventh field
    Stage stage{progress, progressData, kEncodingStage, kStages};
    const IEP_ProgressRecord progressRecord{&StageProgress, &stage};
    const IEP_FileRecord file{0, formatId, fileName};
    IEP_TwoValues values{0, 1};
    return encoder->ImageEncode(&file, params, &values, &page, &progressRecord);
}

int WriteDIBImage(CDIBPtr picture, uint32_t formatId, const void* params, const WCHAR* fileName,
                  ImageWriteProgress progress, void* progressData)
{
    if (picture.IsNull())
        return kImageWriteMissingArgument;
    return EncodeImageFile(picture->GetInfoHeader(), picture->GetBits(), formatId, params, fileName, progress,
                           progressData);
}

namespace
{
// Palette entries behind a header. A zero biClrUsed means the full palette at up to 8 bits: 16
// entries for 4 bits, 256 for 8, and none for 24. Larger counts are cut to 256.
int ColourCount(const BITMAPINFOHEADER& h)
{
    int colours = int(h.biClrUsed);
    if (colours == 0 && h.biBitCount <= kMaxPaletteBits)
        colours = 1 << h.biBitCount;
    return std::min(colours, kMaxPaletteColours);
}
} // namespace

// Works for DIB sections, whose pixel memory can be read directly. The pixels are passed on
// without a copy, so the bitmap must stay alive and unchanged until the call returns.
int WriteBitmapImage(HBITMAP bitmap, uint32_t formatId, const void* params, const WCHAR* fileName,
                     ImageWriteProgress progress, void* progressData)
{
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns a smaller size, and the bitmap is refused.
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != int(sizeof section) ||
        !section.dsBm.bmBits)
        return kImageWriteNoEncoder;
    BITMAPINFOHEADER header = section.dsBmih;
    header.biCompression = BI_RGB;
    const int colours = ColourCount(header);
    // Header and colour table must lie in one block, as a BITMAPINFO does. An 8-bit bitmap with a
    // full palette needs 40 + 256 * 4 = 1064 bytes.
    std::vector<BYTE> block(sizeof header + size_t(colours) * sizeof(RGBQUAD));
    std::memcpy(block.data(), &header, sizeof header);
    if (colours > 0)
    {
        // The colour table, read through a memory device context.
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return kImageWriteNoEncoder;
        const int got =
            GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS);
        DeleteDC(dc);
        if (got == 0)
            return kImageWriteNoEncoder;
        // GetDIBits may rewrite the header it is given, so the prepared one is put back in front
        // of the colours.
        std::memcpy(block.data(), &header, sizeof header);
    }
    return EncodeImageFile(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), section.dsBm.bmBits,
                           formatId, params, fileName, progress, progressData);
}

int WritePackedDIBImage(HGLOBAL packed, uint32_t formatId, const void* params, const WCHAR* fileName,
                        ImageWriteProgress progress, void* progressData)
{
    // A packed DIB is one global block with header, palette and pixels in a row. It stays locked
    // during the encode because the encoder reads through these pointers; the handle still belongs
    // to the caller.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(packed));
    if (!header)
        return kImageWriteNoEncoder;
    // For an 8-bit image with a 40-byte header and a full palette the pixels start at byte 40 +
    // 1024 = 1064. biSize is used rather than a fixed size because longer headers exist.
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize +
                       size_t(ColourCount(*header)) * sizeof(RGBQUAD);
    const int r = EncodeImageFile(header, bits, formatId, params, fileName, progress, progressData);
    GlobalUnlock(packed);
    return r;
}

// ---- parameter blocks ------------------------------------------------------------------------

BYTE* GetDefaultEncoderParams(uint32_t formatId)
{
    int index = -1;
    IE_PlugIn* encoder = EncoderFor(formatId, &index);
    if (!encoder)
        return nullptr;
    uint32_t size = 0;
    return encoder->GetDefaultEncodeParamsBlock(formatId, &size);
}

namespace
{
// The format id goes into the value name as eight hex digits, so one key can hold a block per
// format: id 0x2a gives a name ending in "-0000002a". Saving and loading must build the same name.
std::u16string ValueName(const WCHAR* name, uint32_t formatId)
{
    return win32::Format(u"%s-%08x", name, formatId);
}

// A parameter block starts with its own total size in bytes, this field included. memcpy reads it
// without asking for alignment; the block must hold at least four bytes.
uint32_t BlockSize(const BYTE* block)
{
    uint32_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}
} // namespace

// Returns 1 on success and 0 on failure. The number of bytes stored comes from the block's first
// field, so that field must not exceed the memory behind the pointer.
int SaveEncoderParams(const WCHAR* subKey, const WCHAR* name, uint32_t formatId, const BYTE* block,
                      HKEY rootKey)
{
    if (!subKey || !name || !block)
        return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(rootKey, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    const LSTATUS r =
        RegSetValueExW(key, ValueName(name, formatId).c_str(), 0, REG_BINARY, block, BlockSize(block));
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? 1 : 0;
}

// Falls back to the encoder's defaults when the stored block is absent, damaged or of another size
// than the encoder now uses. The result is null only if that fallback yields nothing.
BYTE* LoadEncoderParams(const WCHAR* subKey, const WCHAR* name, uint32_t formatId, HKEY rootKey)
{
    BYTE* block = nullptr;
    HKEY key = nullptr;
    if (subKey && name && RegOpenKeyExW(rootKey, subKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        const std::u16string value = ValueName(name, formatId);
        DWORD size = 0, type = 0;
        // The first query asks only for the size. Values under four bytes are skipped, as
        // BlockSize could not read them.
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            size >= sizeof(uint32_t))
        {
            block = new BYTE[size];
            // The size inside the block must equal the size of the registry value: a 120-byte
            // value that says 100 is dropped.
            if (RegQueryValueExW(key, value.c_str(), nullptr, &type, block, &size) != ERROR_SUCCESS ||
                BlockSize(block) != size)
            {
                delete[] block;
                block = nullptr;
            }
        }
        RegCloseKey(key);
    }
    if (block)
    {
        int index = -1;
        IE_PlugIn* encoder = EncoderFor(formatId, &index);
        uint32_t defaultSize = 0;
        // The stored block is dropped only when the encoder names a different nonzero size.
        // Without an encoder, or when it gives no size, there is nothing to compare with and the
        // block is returned.
        if (!encoder || encoder->GetDefaultEncodeParams(formatId, &defaultSize, nullptr) != 0 ||
            defaultSize == 0 || defaultSize == BlockSize(block))
            return block;
        delete[] block; // the encoder's layout changed
    }
    return GetDefaultEncoderParams(formatId);
}
