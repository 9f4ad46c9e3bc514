#include "Products/Lumio/browser/Rotate.h"

#include "Common/foundation/FileOps.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/Rotate.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/MessageBox.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Products/Lumio/app/AppServices.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kFormatJpeg = 0x47504A; // 'J','P','G'
constexpr DWORD kOpenThroughFolder = 1;    // the entry's open flag for a file on disk

// EXIF tags the rotation repairs.
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagSubSecTime = 37520;
constexpr uint16_t kTagPixelXDimension = 40962;
constexpr uint16_t kTagPixelYDimension = 40963;
constexpr uint16_t kTypeAscii = 2;
constexpr UINT kTextSoftware = 1535;
constexpr UINT kTextProductName = 1034;

// Automatic exposure: automatic levels clipping no shadows and half a
// percent of the highlights, after the question.
constexpr double kAutoLevelsDarkClip = 0.0, kAutoLevelsBrightClip = 0.5;
constexpr const WCHAR* kReplaceOriginalQuestion = u"This is going to replace your original.  Are you sure?";
constexpr const WCHAR* kRawDecoderFile = u"ID_Sensor.lpx";

// Load mode of the re-encode and the depths it asks for.
constexpr int kLoadMode = 2;
constexpr int kDeepBits = 64, kTrueColourBits = 24;
// Free rotation: the mode the rotation runs in (bicubic).
constexpr int kFreeAngleMode = 2;
// The edited mark written into the file (or its original's companion), then the row.
constexpr int kEditedWriteFile = 0;

// The working file beside the original: a reserved name "VorXXXXXX" and the
// file written, that name with the original's extension (encoders and the
// metadata writer choose by extension). Both go unless Release() was called.
class WorkFile
{
public:
    bool Make(const std::u16string& original)
    {
        WCHAR name[MAX_PATH] = {};
        if (!MakeTempFileBeside(original.c_str(), name, MAX_PATH))
            return false;
        reserved = name;
        const size_t slash = original.rfind(u'/');
        const size_t dot = original.rfind(u'.');
        path = reserved;
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            path += original.substr(dot);
        else
            path += u".tmp";
        // The extended name must not be taken already.
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    ~WorkFile()
    {
        if (!path.empty() && path != reserved)
            DeleteFileW(path.c_str());
        if (!reserved.empty())
            DeleteFileW(reserved.c_str());
    }
    const std::u16string& Path() const { return path; }
    // After the rename the working name holds nothing.
    void Moved() { path = reserved; }

private:
    std::u16string reserved;
    std::u16string path;
};

std::u16string FilePathOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    return path.GetText() ? std::u16string(path.GetText()) : std::u16string();
}

ExifMetadataItem* FindOrAdd(ExifMetadata& table, uint16_t tag, uint16_t type)
{
    if (ExifMetadataItem* item = table.Find(tag))
        return item;
    auto* item = new ExifMetadataItem(tag, type);
    table.Add(item);
    return item;
}

// Orientation 1 and, when both are there, the picture's new size.
void RepairOrientationAndSize(ExifMetadata& table, int width, int height)
{
    if (ExifMetadataItem* orientation = table.Find(kTagOrientation))
        orientation->SetShort(1);
    ExifMetadataItem* x = table.Find(kTagPixelXDimension);
    ExifMetadataItem* y = table.Find(kTagPixelYDimension);
    if (width >= 1 && height >= 1 && x && y)
    {
        x->SetLong(uint32_t(width));
        y->SetLong(uint32_t(height));
    }
}

// Software, DateTime and SubSecTime of a file the lossless transform wrote.
void StampSoftwareAndTime(ExifMetadata& table)
{
    const CString software = LoadAppString(kTextSoftware);
    FindOrAdd(table, kTagSoftware, kTypeAscii)->SetText(software.GetString());
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::u16string stamp = win32::Format(u"%04hd:%02hd:%02hd %02hd:%02hd:%02hd", now.wYear, now.wMonth,
                                               now.wDay, now.wHour, now.wMinute, now.wSecond);
    FindOrAdd(table, kTagDateTime, kTypeAscii)->SetText(stamp.c_str());
    FindOrAdd(table, kTagSubSecTime, kTypeAscii)->SetText(win32::Format(u"%d", int(now.wMilliseconds)).c_str());
    table.Sort();
}

int TransformLosslessly(const std::u16string& source, const std::u16string& target, JpegTransform code,
                        ImageWriteProgress progress, void* context)
{
    return TransformJpegLosslessly(source, target, code, progress, context, nullptr);
}

// The eight transforms as (r, f): mirrored left to right when f, then
// turned r quarter turns clockwise.
struct Turns
{
    int r;
    int f;
};
Turns TurnsOf(JpegTransform t)
{
    switch (t)
    {
    case JpegTransform::Rotate90: return {1, 0};
    case JpegTransform::Rotate180: return {2, 0};
    case JpegTransform::Rotate270: return {3, 0};
    case JpegTransform::MirrorLeftRight: return {0, 1};
    case JpegTransform::MirrorTopBottom: return {2, 1};
    case JpegTransform::Transverse: return {1, 1};
    case JpegTransform::Transpose: return {3, 1};
    default: return {0, 0};
    }
}
JpegTransform TransformOf(Turns t)
{
    static const JpegTransform plain[4] = {JpegTransform::None, JpegTransform::Rotate90, JpegTransform::Rotate180,
                                           JpegTransform::Rotate270};
    static const JpegTransform mirrored[4] = {JpegTransform::MirrorLeftRight, JpegTransform::Transverse,
                                              JpegTransform::MirrorTopBottom, JpegTransform::Transpose};
    return t.f ? mirrored[t.r & 3] : plain[t.r & 3];
}

} // namespace

int TransformJpegLosslessly(const std::u16string& source, const std::u16string& target, JpegTransform code,
                            ImageWriteProgress progress, void* context, std::string* errorText)
{
    EncoderTable encoders;
    GetPlugInManager().CopyEncoderPlugIns(encoders);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* encoder = encoders.GetAt(i);
        if (!encoder)
            continue;
        char error[1000] = {};
        const int32_t r = encoder->JpegTransform(source.c_str(), target.c_str(), int32_t(code), progress, context,
                                                 error);
        if (r == IEP_MISSING || r == IEP_UNUSABLE)
            continue;
        if (r == 0 && errorText)
            *errorText = std::string(error, strnlen(error, sizeof error));
        return r != 0 ? 1 : 0;
    }
    return -1;
}

CDIBPtr TransformPicture(const CDIBPtr& picture, JpegTransform code, ImageWriteProgress progress, void* context)
{
    switch (code)
    {
    case JpegTransform::None: return picture;
    case JpegTransform::MirrorLeftRight: return IP_TransformDIB(picture, 1, 0, progress, context);
    case JpegTransform::MirrorTopBottom: return IP_TransformDIB(picture, 0, 1, progress, context);
    case JpegTransform::Rotate90: return IP_RotateDIB(picture, 90, progress, context, 0.0, 1.0);
    case JpegTransform::Rotate180: return IP_RotateDIB(picture, 180, progress, context, 0.0, 1.0);
    case JpegTransform::Rotate270: return IP_RotateDIB(picture, 270, progress, context, 0.0, 1.0);
    // Across a diagonal: a quarter turn, then mirrored left to right.
    case JpegTransform::Transpose:
    case JpegTransform::Transverse:
    {
        const CDIBPtr turned = IP_RotateDIB(picture, code == JpegTransform::Transpose ? 90 : 270, progress, context,
                                            0.0, 0.5);
        return turned.IsNull() ? turned : IP_TransformDIB(turned, 1, 0, progress, context, 0.5, 1.0);
    }
    }
    return CDIBPtr();
}

namespace
{
// What the one rewrite does: the lossless code for a JPEG (when allowed),
// else the picture's change on re-encoding.
struct Rewrite
{
    bool allowLossless = true;
    JpegTransform lossless = JpegTransform::None;
    bool freeAngle = false;
    double angle = 0;
    int freeAngleOption = 0;
    JpegTransform reencode = JpegTransform::None;
    // Another change of each decoded page instead of a turn (automatic
    // exposure); an empty result fails the rewrite.
    std::function<CDIBPtr(const CDIBPtr&)> change;
    // The written EXIF orientation becomes 1 (the pixels are written as shown).
    bool resetOrientation = true;
    // The decoder shows pictures upright ("ExifRotate"): a lossless turn
    // starts from the picture as shown, its EXIF orientation applied first.
    bool turnAsShown = false;
    bool keepHighBitDepth = true;
    bool saveOriginal = false;
    ImageWriteProgress progress = nullptr;
    void* progressContext = nullptr;
};

// Decodes, changes and encodes every page into the working file.
bool Reencode(Image& image, const Rewrite& how, const std::u16string& target)
{
    // Every page at once, deep where the decoder gives 16 bits per sample.
    ImageLoadOptions options;
    options.allPages = true;
    options.progress = how.progress;
    options.progressContext = how.progressContext;
    options.mode = kLoadMode;
    options.bitsPerPixel = how.keepHighBitDepth ? kDeepBits : kTrueColourBits;
    options.keepDeep = how.keepHighBitDepth;
    if (!image.Load(options))
        return false;
    CImageFileWriter writer;
    const int pages = image.GetPageCount();
    for (int page = 0; page < pages; ++page)
    {
        if (image.SetCurrentPage(page) != 0)
            return false;
        if (page == 0 && writer.Open(uint32_t(image.GetImageType()), target.c_str()) != kImageWriteOk)
            return false;
        CDIBPtr picture = image.GetPageDeepDIB(page);
        if (picture.IsNull())
            picture = image.GetPageDIB(page);
        if (picture.IsNull())
            return false;
        CDIBPtr turned;
        if (how.change)
            turned = how.change(picture);
        else if (how.freeAngle)
        {
            CFreeAngleRotate filter;
            CFreeAngleRotateParams params;
            params.progress = how.progress;
            params.progressData = how.progressContext;
            params.angle = how.angle;
            params.method = kFreeAngleMode;
            params.sampleBeyondEdge = how.freeAngleOption;
            turned = filter.Run(picture, params);
        }
        else
            turned = TransformPicture(picture, how.reencode, how.progress, how.progressContext);
        if (turned.IsNull())
            return false;

        MD_MetadataList* metadata = image.GetMetadata(page, nullptr);
        if (metadata)
            if (std::unique_ptr<ExifMetadata> exif = how.resetOrientation ? image.CopyExifMetadata(page) : nullptr)
            {
                RepairOrientationAndSize(*exif, turned->GetWidth(), turned->GetHeight());
                auto* item = new CExifMetadataItem(exif->ToItemList());
                metadata->vtbl->Add(metadata, item);
                item->vtbl->Release(item);
            }
        IEP_ImageRecord record{};
        record.flags = metadata ? IEP_IMAGE_HAS_METADATA : 0;
        record.header = turned->GetInfoHeader();
        record.bits = turned->GetBits();
        record.pixelFormat = turned->GetPixelFormat();
        record.metadata = metadata;
        const int written = writer.WritePage(page, 1, &record, nullptr, how.progress, how.progressContext, 1);
        if (metadata)
            metadata->vtbl->Release(metadata);
        if (written != kImageWriteOk)
        {
            writer.Abandon();
            return false;
        }
    }
    return writer.Close(how.progress, how.progressContext, /*abandon=*/false, nullptr, 0, 0, 0) == kImageWriteOk;
}

// The stored width and height of a JPEG file, from its frame header (the
// decoder may report them turned by the EXIF orientation); false when the
// file has no readable frame header.
bool ReadJpegFrameSize(const std::u16string& path, int* width, int* height)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    // The headers come first; a frame header lies within the first megabytes.
    while (bytes.size() < (8u << 20) && ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    size_t at = 2;
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    while (at + 4 <= bytes.size() && byte(at) == 0xFF)
    {
        const unsigned marker = byte(at + 1);
        const size_t length = (size_t(byte(at + 2)) << 8) | byte(at + 3);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7 && at + 2 + length <= bytes.size())
        {
            *height = int((size_t(byte(at + 5)) << 8) | byte(at + 6));
            *width = int((size_t(byte(at + 7)) << 8) | byte(at + 8));
            return true;
        }
        if (marker == 0xDA || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

} // namespace

bool RepairTransformedExif(Image& source, const std::u16string& target)
{
    std::unique_ptr<ExifMetadata> exif = source.CopyExifMetadata(0);
    if (!exif)
        exif = std::make_unique<ExifMetadata>();
    int width = 0, height = 0;
    if (!ReadJpegFrameSize(target, &width, &height))
        return false;
    RepairOrientationAndSize(*exif, width, height);
    StampSoftwareAndTime(*exif);
    return WriteMetadataToFile(target.c_str(), 0, exif.get(), nullptr, nullptr) == kMetadataWritten;
}

namespace
{
int RewriteFile(const DirEntryRefCountPtr& entry, const Rewrite& how)
{
    if (entry.IsNull())
        return 0;
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, /*followShortcut=*/FALSE);
    if (parent.IsNull())
        return 0;
    const std::u16string path = FilePathOf(entry);
    if (path.empty())
        return 0;
    std::unique_ptr<Image> image(entry->OpenImage(kOpenThroughFolder));
    if (!image || image->ReadAllPageInfo() != 0)
        return 0;
    WorkFile work;
    if (!work.Make(path))
        return 0;

    bool done = false;
    if (how.allowLossless && image->GetImageType() == int(kFormatJpeg) && !how.freeAngle && !how.change)
    {
        JpegTransform code = how.lossless;
        if (how.turnAsShown)
        {
            int orientation = 1;
            if (ExifMetadata* exif = image->GetExifMetadata(0))
                if (ExifMetadataItem* item = exif->Find(kTagOrientation))
                    item->GetInteger(&orientation);
            code = ComposeJpegTransforms(JpegTransformOfOrientation(orientation), code);
        }
        const int lossless = TransformLosslessly(path, work.Path(), code, how.progress, how.progressContext);
        if (lossless == 0)
            return 0;
        if (lossless == 1)
        {
            if (!RepairTransformedExif(*image, work.Path()))
                return 0;
            done = true;
        }
    }
    if (!done && !Reencode(*image, how, work.Path()))
        return 0;
    image.reset(); // nothing reads the original any more

    COriginalsController* originals = nullptr;
    if (how.saveOriginal)
    {
        CDataManager* data = entry->GetDataManager();
        originals = data ? data->GetOriginalsController() : nullptr;
        if (originals && !originals->SaveOriginal(path.c_str(), nullptr, /*force=*/TRUE))
            return 0;
    }
    // One rename puts the new file in place, with the old one's mode
    // (read-only stays read-only) and creation time.
    if (!ReplaceFileWithBackup(path.c_str(), work.Path().c_str()))
        return 0;
    work.Moved();
    // A picture that keeps an original differs from it now: edited (written
    // into the original's companion, where a developed picture keeps its
    // settings, so that its developed state can be made again).
    if (OriginalExists(path.c_str(), entry->GetDataManager()))
        if (CAsset* asset = entry->GetAsset())
            asset->SetImageEdited(true, kEditedWriteFile);
    if (originals)
        originals->AfterReplace(path.c_str(), 1);
    return 1;
}
} // namespace

JpegTransform JpegTransformOfAngle(unsigned angle)
{
    switch (angle)
    {
    case 90: return JpegTransform::Rotate90;
    case 180: return JpegTransform::Rotate180;
    case 270: return JpegTransform::Rotate270;
    default: return JpegTransform::None;
    }
}

JpegTransform JpegTransformOfOrientation(int orientation)
{
    switch (orientation)
    {
    case 2: return JpegTransform::MirrorLeftRight;
    case 3: return JpegTransform::Rotate180;
    case 4: return JpegTransform::MirrorTopBottom;
    case 5: return JpegTransform::Transpose;
    case 6: return JpegTransform::Rotate90;
    case 7: return JpegTransform::Transverse;
    case 8: return JpegTransform::Rotate270;
    default: return JpegTransform::None;
    }
}

JpegTransform ComposeJpegTransforms(JpegTransform first, JpegTransform then)
{
    const Turns a = TurnsOf(first), b = TurnsOf(then);
    // A mirror after a turn is the mirror before the opposite turn.
    return TransformOf(Turns{b.f ? b.r - a.r + 4 : b.r + a.r, a.f ^ b.f});
}

int CRotate::RotateFile(DirEntryRefCountPtr entry, unsigned angle, int freeAngleOption, BOOL allowLossless,
                        ImageWriteProgress progress, void* progressContext, BOOL keepHighBitDepth, BOOL saveOriginal)
{
    Rewrite how;
    how.allowLossless = allowLossless != 0 && angle % 90 == 0;
    how.lossless = JpegTransformOfAngle(angle % 360);
    how.freeAngle = angle % 90 != 0;
    how.angle = double(angle);
    how.freeAngleOption = freeAngleOption;
    how.reencode = how.lossless;
    how.turnAsShown = CScanParam().exifRotate != 0;
    how.keepHighBitDepth = keepHighBitDepth != 0;
    how.saveOriginal = saveOriginal != 0;
    how.progress = progress;
    how.progressContext = progressContext;
    return RewriteFile(entry, how);
}

int CRotate::TransformFile(DirEntryRefCountPtr entry, JpegTransform transform, BOOL decodedUpright,
                           BOOL saveOriginal)
{
    Rewrite how;
    how.lossless = transform;
    how.reencode = decodedUpright ? JpegTransform::None : transform;
    how.saveOriginal = saveOriginal != 0;
    return RewriteFile(entry, how);
}

int RotateImportedFile(const DirEntryRefCountPtr& entry, unsigned angle, int orientation)
{
    if (entry.IsNull())
        return 0;
    if (angle != 0)
        return CRotate::RotateFile(entry, angle, /*freeAngleOption=*/0, /*allowLossless=*/TRUE, nullptr, nullptr,
                                   /*keepHighBitDepth=*/FALSE, /*saveOriginal=*/FALSE);
    const JpegTransform transform = JpegTransformOfOrientation(orientation);
    if (transform == JpegTransform::None)
        return 0;
    constexpr uint32_t kJpegFormatId = 0x47504A; // "JPG"
    constexpr DWORD kOpenFileOnDisk = 1;
    bool jpeg = false;
    if (std::unique_ptr<Image> image{entry->OpenImage(kOpenFileOnDisk)}; image && image->ReadInfo())
        jpeg = uint32_t(image->GetImageType()) == kJpegFormatId;
    return CRotate::TransformFile(entry, transform, /*decodedUpright=*/jpeg ? FALSE : CScanParam().exifRotate != 0,
                                  /*saveOriginal=*/FALSE);
}

int AutoExposeFile(DirEntryRefCountPtr entry, ImageWriteProgress progress, void* progressContext, HWND owner)
{
    if (MessageBoxW(owner, kReplaceOriginalQuestion, LoadAppString(kTextProductName).GetString(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    Rewrite how;
    how.allowLossless = false;
    how.keepHighBitDepth = false;
    how.progress = progress;
    how.progressContext = progressContext;
    how.change = [&](const CDIBPtr& picture) {
        return IP_AutoLevels(picture, kAutoLevelsDarkClip, kAutoLevelsBrightClip, progress, progressContext);
    };
    // The pixels are written as shown: upright when the decoder turned them.
    bool raw = false;
    if (!entry.IsNull())
        if (std::unique_ptr<Image> image{entry->OpenImage(kOpenThroughFolder)}; image && image->ReadInfo())
            raw = image->GetDecoderPlugIn() && image->GetDecoderPlugIn()->FileName() == kRawDecoderFile;
    how.resetOrientation = CScanParam().exifRotate != 0 || raw;
    return RewriteFile(entry, how);
}
