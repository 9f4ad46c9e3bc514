/*
 * Develops, converts, resizes and writes the pictures of a job. RunExportWork first records which
 * files are sources, then loops over files, outputs and sizes: DecodePicture yields the picture,
 * the output's encoder decides the pixel format, the overwrite policy settles the target path, and
 * FittedMetadata prepares what is added once the file is written. The picture is decoded anew for
 * each output, while the sizes of one output share it. The cancel flag is polled between steps
 * and, through PictureProgress, inside the long calls. Results reach the caller through the log.
 */
#include "Products/Lumio/batch/raw/ExportJob.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Resample.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>
#include <sys/stat.h>

namespace
{
// The job's texts.
enum ExportText : UINT
{
    kTextMessageOutput = 21013,  // the message of a written or failed output
    kTextSkipped = 21017,        // an existing file kept
    kTextNewName = 21018,        // "... %s": the name taken instead
    kTextStep = 21251,           // status line 1
    kTextOf = 11057,
    kTextPreparing = 2140,
    kTextOpening = 11056,
    kTextEncoder = 21184,        // "%s": the extension
    kTextDeveloping = 21247,
    kTextConverting = 21250,
    kTextWriting = 21246,        // "%s": the extension, then the target
    kTextResizing = 21248,
    kTextCataloguing = 21249,
};
// The parameter blocks the batch tools save per format.
constexpr const WCHAR* kEncoderParamsName = u"BatchConvertEncoderParams";
// Room for the pixel formats an encoder reports; the count it gives back is limited to this before
// use.
constexpr int kMaxPixelFormats = 30;
// The highest number tried for a new name, inclusive.
constexpr int kLastNewNameNumber = 98;
constexpr int kInchUnit = 2; // ResolutionUnit: inches
constexpr uint16_t kOrientationTag = 0x0112, kXResolutionTag = 0x011A, kYResolutionTag = 0x011B,
                   kResolutionUnitTag = 0x0128, kPixelXDimensionTag = 0xA002, kPixelYDimensionTag = 0xA003;
// Units of the overall bar: each output of each file spans 100, and stands at 50 once its picture
// is decoded and its encoder found.
constexpr int kStepsPerOutput = 100, kEncoderStepOffset = 50;
constexpr int kDeepBits = 64;
constexpr int kWholePictureMode = 1; // the whole picture, a camera raw developed in full

// The format record's extension (a field of 12 bytes, not always ended).
std::u16string ExtensionOf(const IEP_FormatInfoS& format)
{
    return win32::Utf8ToUtf16(std::string(format.extension, ::strnlen(format.extension, sizeof format.extension)));
}

CString Text(UINT id)
{
    // A text longer than 511 characters is cut, and a missing one gives an empty string, so
    // callers need no error path.
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? CString(buffer) : CString();
}

CString Formatted(UINT id, const WCHAR* value)
{
    CString out;
    // The loaded text is itself the format string, so a changed or translated text must keep its
    // one "%s" and gain no other specifier.
    out.Format(Text(id), value);
    return out;
}

std::u16string TextOf(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : u""; }

bool Exists(const std::u16string& path)
{
    // stat follows links, so a link counts as existing only when the file it leads to does.
    struct stat st{};
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0;
}

// The files a run reads, by device and inode: every file of the job and
// its kept original. An output never replaces one of them, whatever name,
// link or hard link leads to it (a camera's RAW+JPEG pair exported into its
// own folder would otherwise lose the camera's JPEG).
class CRunSources
{
public:
    void Add(const std::u16string& path)
    {
        struct stat st{};
        // A path that cannot be examined has no device and inode to compare, so it is left out.
        if (::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0)
            files.emplace(st.st_dev, st.st_ino);
    }
    bool Contains(const std::u16string& path) const
    {
        struct stat st{};
        // A path that does not exist yet is never one of the sources.
        return ::stat(win32::Utf16ToUtf8(path).c_str(), &st) == 0 && files.count({st.st_dev, st.st_ino}) > 0;
    }

private:
    std::set<std::pair<dev_t, ino_t>> files;
};

// The progress callback of one picture: the view's bar, and 0 once cancelled.
struct PictureProgress
{
    // May be null, when only the cancel flag matters; the flag's pointer below must be valid.
    IExportJobView* view;
    const std::atomic<int>* cancel;
    static int Report(void* data, int position, int range)
    {
        // The context must be the PictureProgress itself; each call that takes Report as its
        // callback is handed that address with it.
        auto* self = static_cast<PictureProgress*>(data);
        if (self->view)
            self->view->SetPicture(position, range);
        return self->cancel->load() ? 0 : 1;
    }
};

// The stored develop settings of a file: its kept original's for a format
// the encoders write, else the item's.
CWideString StoredSettings(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = entry->GetAsset();
    CWideString stored;
    // An item without an asset takes the second branch and uses the settings its entry holds.
    if (asset && asset->IsWritableFormat())
        asset->GetOriginalDevelopSettings(stored);
    else
        stored = entry->GetDevelopSettings();
    return stored;
}

// The full-size picture of the first page (16 bits a sample where the
// decoder gives them), developed with `settings` when given.
CDIBPtr DecodePicture(Image& image, const CWideString& settings, bool develop, PictureProgress& progress)
{
    // Empty settings count as none: null is passed and the picture is still loaded.
    image.SetDevelopSettings(develop && settings.GetLength() > 0 ? settings.GetText() : nullptr);
    // Both calls return 0 on success, and the page is selected only after the page information has
    // been read.
    if (image.ReadAllPageInfo() != 0 || image.SetCurrentPage(0) != 0)
        return {};
    ImageLoadOptions options;
    options.mode = kWholePictureMode;
    options.bitsPerPixel = kDeepBits;
    options.keepDeep = true;
    options.progress = &PictureProgress::Report;
    options.progressContext = &progress;
    // The empty result stands for any failure to load, a cancelled one included; the caller tells
    // them apart by testing the cancel flag first.
    if (!image.Load(options))
        return {};
    CDIBPtr picture = image.GetBestPageDIB(0);
    return picture;
}

// The source's metadata fitted to the written picture: upright, its pixel
// dimensions, and with `dpi` the resolution in inches.
MD_MetadataList* FittedMetadata(Image& image, SIZE size, int dpi)
{
    // The caller must release the list it gets back; null means the source has no metadata to
    // carry over.
    MD_MetadataList* metadata = image.GetMetadata(0, nullptr);
    if (!metadata)
        return nullptr;
    std::unique_ptr<ExifMetadata> exif = image.CopyExifMetadata(0);
    // Without Exif data there is nothing to fit, and the list goes on as it is.
    if (!exif)
        return metadata;
    // Orientation 1 tells a viewer to show the pixels as stored, without turning them. Here and
    // below only tags already present are changed; none is created.
    if (ExifMetadataItem* item = exif->Find(kOrientationTag))
        item->SetShort(1);
    for (const auto& [tag, value] : {std::pair{kPixelXDimensionTag, size.cx}, {kPixelYDimensionTag, size.cy}})
        if (ExifMetadataItem* item = exif->Find(tag))
        {
            // Exif allows both a short and a long for the pixel dimensions, so the item keeps the
            // type the source gave it.
            if (item->type == ExifShort)
                item->SetShort(static_cast<uint16_t>(value));
            else
                item->SetLong(static_cast<uint32_t>(value));
        }
    // A dpi of 0 leaves the source's resolution alone. With 300, the unit becomes inches and both
    // resolutions 300/1; they change together because a value left with a centimetre unit would
    // mean another density.
    if (dpi >= 1)
    {
        if (ExifMetadataItem* unit = exif->Find(kResolutionUnitTag))
            unit->SetShort(kInchUnit);
        for (uint16_t tag : {kXResolutionTag, kYResolutionTag})
            if (ExifMetadataItem* item = exif->Find(tag))
                item->SetRational(static_cast<uint32_t>(dpi), 1);
    }
    auto* item = new CExifMetadataItem(exif->ToItemList());
    // The item is added before the reference from its creation is given up, and must not be used
    // here after that.
    metadata->vtbl->Add(metadata, item);
    item->vtbl->Release(item);
    return metadata;
}

// Clears a file's read-only attribute for as long as the object lives, so that the file can be
// written over, and puts the old attributes back at the end. It does nothing for a missing or
// writable file, or when the attribute cannot be cleared. Copies are forbidden because each would
// restore the attributes at its own end.
class CReadOnlyLift
{
public:
    explicit CReadOnlyLift(const std::u16string& path) : path(path)
    {
        attributes = GetFileAttributesW(path.c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, the read-only bit among them, so it must be
        // ruled out before that bit is tested.
        lifted = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                 SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    ~CReadOnlyLift()
    {
        // The whole saved set goes back, not just the read-only bit, because FILE_ATTRIBUTE_NORMAL
        // replaced the other attributes too.
        if (lifted)
            SetFileAttributesW(path.c_str(), attributes);
    }
    CReadOnlyLift(const CReadOnlyLift&) = delete;
    CReadOnlyLift& operator=(const CReadOnlyLift&) = delete;

private:
    std::u16string path;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    bool lifted = false;
};
} // namespace

void AddExportLogLine(ExportLog& log, UINT status, const std::u16string& file, const CString& message,
                      const CString& detail)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    auto item = std::make_unique<_LogItem>();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    item->texts[0].Format(u"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec);
    item->texts[1] = Text(status);
    item->texts[2] = CString(file.c_str());
    item->texts[3] = message;
    item->texts[4] = detail;
    log.push_back(std::move(item));
}

std::u16string ExportTargetName(const ProcessingOptions& output, const std::u16string& baseName,
                                const std::u16string& extension, int size, bool severalSizes)
{
    // With prefix "web_", base name "IMG" and extension "jpg", the file is "web_IMG.jpg" for a
    // single size, and "web_IMG_2.jpg" for size 2 when several are on; size 1 then gets its number
    // as well.
    const std::u16string base = pathutil::JoinPath<char16_t>(output.OutputFolder, output.Prefix + baseName);
    if (!severalSizes)
        return base + u"." + extension;
    return base + u"_" + win32::Utf8ToUtf16(std::to_string(size)) + u"." + extension;
}

SIZE ExportOutputSize(const ProcessingOptions& output, int size, int width, int height)
{
    // Sizes are numbered from 1 to 3 and the arrays from 0; another number would read outside
    // them.
    const int k = size - 1;
    // The test of the width also keeps the division below from dividing by zero.
    if (output.FullSize[k] || width <= 0)
        return SIZE{width, height};
    const int w = static_cast<int>(output.Width[k]);
    // Width 800 for a picture of 6000 x 4001 gives 533.47, so 800 x 534. Rounding up keeps a very
    // flat picture at least one pixel high, and the height comes from Width before truncation. A
    // Width of 0 gives 0 x 0, which RunExportWork reports as a failed size.
    const int h = static_cast<int>(std::ceil(static_cast<double>(output.Width[k]) * height / width));
    return SIZE{w, h};
}

void RunExportWork(ExportJob& job, ExportLog& log, IExportJobView* view, const std::atomic<int>& cancel)
{
    // Lines of an earlier run are dropped even when the job then turns out to have nothing to do.
    log.clear();
    if (!job.outputs || !job.files)
        return;
    auto step = [&](const CString& text) {
        if (view)
            view->SetStep(text);
    };
    auto status = [&](const CString& text) {
        if (view)
            view->SetStatus(text);
    };
    auto overall = [&](int position, int range) {
        if (view)
            view->SetOverall(position, range);
    };
    // One object serves every decode, conversion and write; those calls hold its address, so it
    // has to outlive the loops.
    PictureProgress progress{view, &cancel};
    status(Text(kTextPreparing));
    // Taken by reference so that encoder parameters loaded for the first file stay in the record
    // and serve the later ones.
    std::vector<ProcessingOptions>& outputs = *job.outputs;
    const int n = job.files->GetCount(), m = static_cast<int>(outputs.size());
    // Filled completely before the first output is written, because an output of the first file
    // may fall on a file whose turn comes later.
    CRunSources sources;
    for (int i = 0; i < n; ++i)
        if (const DirEntryRefCountPtr entry = job.files->GetAt(i); !entry.IsNull())
        {
            const std::u16string path = TextOf(entry->GetPath(/*followShortcut=*/FALSE));
            sources.Add(path);
            if (OriginalExists(path.c_str(), job.dataManager))
                sources.Add(TextOf(GetOriginalPath(path.c_str())));
        }
    for (int i = 0; i < n && !cancel.load(); ++i)
    {
        const DirEntryRefCountPtr entry = job.files->GetAt(i);
        if (entry.IsNull())
            continue;
        const std::u16string path = TextOf(entry->GetPath(/*followShortcut=*/FALSE));
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // the name.
        const std::u16string name = path.substr(path.find_last_of(u'/') + 1);
        // Only the last extension goes: "a.b.cr2" gives "a.b". A name without a point is kept
        // whole.
        const std::u16string baseName = name.substr(0, name.find_last_of(u'.'));
        step(Text(kTextStep));
        status(CString((path + u":").c_str()) + Text(kTextStep));
        const bool develop = entry->IsRaw() || !job.developSettings.empty();
        overall(0, kStepsPerOutput * n * m);
        for (int g = 0; g < m && !cancel.load(); ++g)
        {
            // The output's running number over the whole job, from 0. With 2 files and 3 outputs,
            // the last output of the second file has 3 * 1 + 2 = 5: the counter shows 6 of 6 and
            // the bar starts at 500 of 600. Taking it from the indexes keeps the bar right when
            // entries or outputs are passed over.
            const int s = m * i + g;
            overall(kStepsPerOutput * s, kStepsPerOutput * n * m);
            CString counter;
            counter.Format(u" %d %s %d", s + 1, static_cast<const WCHAR*>(Text(kTextOf)), n * m);
            step(Text(kTextStep) + counter);

            // The source: its kept original when it has one.
            const std::u16string source = OriginalExists(path.c_str(), job.dataManager)
                                              ? TextOf(GetOriginalPath(path.c_str()))
                                              : path;
            status(Text(kTextOpening) + u" " + CString(path.c_str()));
            const CWideString settings = job.useStoredSettings ? StoredSettings(entry)
                                                               : CWideString(job.developSettings.c_str());
            // Opened and decoded for each output, so one output's pixel format conversion does not
            // carry over into the next. The image stays alive through the sizes because
            // FittedMetadata reads the source's metadata from it.
            auto image = std::make_unique<Image>(source.c_str(), u"RunExportWork");
            CDIBPtr picture = DecodePicture(*image, settings, develop, progress);
            // Tested before the null check, so a decode the user stopped is not logged as a failed
            // file.
            if (cancel.load())
                break;
            if (picture.IsNull())
            {
                // A file that cannot be read is told and passed over; the
                // files after it are still exported.
                AddExportLogLine(log, kExportFailed, path, Text(kTextMessageOutput), CString(source.c_str()));
                break;
            }
            ProcessingOptions& output = outputs[size_t(g)];
            // Starts at -1 so that a search which sets no index is caught by the range test,
            // before the index is used on the format list.
            int formatIndex = -1;
            IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(output.FormatID, &formatIndex);
            const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
            if (!encoder || !info || formatIndex < 0 || formatIndex >= static_cast<int>(info->formatList.size()))
            {
                // No loaded encoder offers the format: nothing is written.
                AddExportLogLine(log, kExportFailed, pathutil::JoinPath<char16_t>(output.OutputFolder, output.Prefix + baseName),
                       Text(kTextMessageOutput), CString());
                // The next output may name a format that does have an encoder, so only this one is
                // given up.
                continue;
            }
            const std::u16string extension =
                pathutil::LowerCase(ExtensionOf(info->formatList[size_t(formatIndex)]));
            const bool keepsProfile = encoder->SupportsMetadataKind(output.FormatID, MDKIND_ICC);
            status(Formatted(kTextEncoder, extension.c_str()));
            overall(kStepsPerOutput * s + kEncoderStepOffset, kStepsPerOutput * n * m);
            if (develop)
                status(Text(kTextDeveloping));

            // Loaded at most once per output when the load succeeds; after a null result it is
            // tried again for the next file, and the encoder is handed null.
            if (!output.EncoderParams)
                output.EncoderParams.reset(LoadEncoderParams(job.productKey.c_str(), kEncoderParamsName,
                                                             output.FormatID, HKEY_CURRENT_USER));
            int32_t formats[kMaxPixelFormats] = {};
            // Goes in as the room in the array and comes back as the number of formats.
            int32_t count = kMaxPixelFormats;
            // An encoder that cannot list its formats leaves none to pick from.
            if (encoder->GetValidPixelFormats(output.FormatID, output.EncoderParams.get(), &count, formats) != 0)
                count = 0;
            // The count may come back larger than the array, so it is limited before it is used as
            // a length.
            const int best = IP_PickBestFormat(picture->GetPixelFormat(), formats, std::min(count, kMaxPixelFormats));
            if (cancel.load())
                break;
            // A negative pick means no listed format was chosen; the picture then goes to the
            // writer in the format it has.
            if (best >= 0 && best != picture->GetPixelFormat())
            {
                status(Text(kTextConverting));
                picture = IP_ConvertDIB(picture, best, &PictureProgress::Report, &progress, nullptr, 0);
            }
            if (picture.IsNull())
            {
                // The file's remaining outputs are skipped; this one is told.
                if (!cancel.load())
                    AddExportLogLine(log, kExportFailed,
                                     pathutil::JoinPath<char16_t>(output.OutputFolder, output.Prefix + baseName),
                                     Text(kTextMessageOutput), CString(source.c_str()));
                break;
            }
            // The flags are summed as numbers, so each must be 0 or 1 for this to count the sizes:
            // 1, 0, 1 gives 2 and turns numbered names on.
            const int sizesOn = output.SizeEnabled[0] + output.SizeEnabled[1] + output.SizeEnabled[2];
            const bool severalSizes = sizesOn >= 2;
            const int width = picture->GetWidth(), height = picture->GetHeight();
            // Counts from 1 because the number appears in file names; the arrays are indexed with
            // k - 1.
            for (int k = 1; k <= 3; ++k)
            {
                if (cancel.load())
                    break;
                if (!output.SizeEnabled[k - 1])
                    continue;
                status(Formatted(kTextWriting, extension.c_str()));
                std::u16string target = ExportTargetName(output, baseName, extension, k, severalSizes);
                CString detail(target.c_str()), message;
                // Looked up before the write, since afterwards the file would be there anyway and
                // the log line could not tell the two cases apart.
                const bool existed = Exists(target);
                std::unique_ptr<CReadOnlyLift> lift;
                if (existed)
                {
                    if (output.OverWrite == ProcessingOptions::kSkip)
                    {
                        AddExportLogLine(log, kExportMetExisting, target, Text(kTextSkipped), detail);
                        continue;
                    }
                    // A new name is by construction one that no file has, so the comparison with
                    // the sources is needed only when writing over.
                    if (output.OverWrite == ProcessingOptions::kNewName)
                    {
                        const std::u16string first = target;
                        const std::u16string base =
                            pathutil::JoinPath<char16_t>(output.OutputFolder, output.Prefix + baseName);
                        bool found = false;
                        // The search starts at the size's own number: size 2 tries _2, _3 and so
                        // on. When the plain target was already "_2", that candidate is simply
                        // found taken. Files written for earlier sizes exist by now, so they are
                        // avoided too.
                        for (int j = k; j <= kLastNewNameNumber && !found; ++j)
                        {
                            const std::u16string candidate =
                                base + u"_" + win32::Utf8ToUtf16(std::to_string(j)) + u"." + extension;
                            if (!Exists(candidate))
                            {
                                target = candidate;
                                found = true;
                                // The message names the new file without folder or prefix; the
                                // detail below gives both full paths.
                                const std::u16string suffix = baseName + u"_" + win32::Utf8ToUtf16(std::to_string(j)) +
                                                              u"." + extension;
                                message = Formatted(kTextNewName, suffix.c_str());
                            }
                        }
                        if (!found)
                        {
                            // Every candidate taken: the existing files stay.
                            AddExportLogLine(log, kExportMetExisting, first, Text(kTextSkipped), detail);
                            // Only this size is given up; the next starts its search at its own
                            // number.
                            continue;
                        }
                        detail = CString((first + u"->" + target).c_str());
                    }
                    else if (sources.Contains(target))
                    {
                        // Written over, a file the run reads would be lost: kept.
                        AddExportLogLine(log, kExportMetExisting, target, Text(kTextSkipped), detail);
                        continue;
                    }
                    else
                    {
                        lift = std::make_unique<CReadOnlyLift>(target);
                    }
                }
                const SIZE size = ExportOutputSize(output, k, width, height);
                // At the picture's own size nothing is resampled. Otherwise each size is made from
                // the full picture and not from the size before it, so losses do not add up.
                CDIBPtr sized = picture;
                if (size.cx != width || size.cy != height)
                {
                    status(Text(kTextResizing));
                    CResample resample;
                    CResampleParams params;
                    params.newWidth = size.cx;
                    params.newHeight = size.cy;
                    // A side of 0, as a Width below 1 gives, never reaches the resampler; the null
                    // pointer leads to the failure branch instead.
                    sized = size.cx > 0 && size.cy > 0 ? resample.Run(picture, params) : CDIBPtr();
                    if (sized.IsNull())
                    {
                        // The output's remaining sizes are skipped; this one is told.
                        if (!cancel.load())
                            AddExportLogLine(log, kExportFailed, target, Text(kTextMessageOutput), detail);
                        break;
                    }
                }
                status(Formatted(kTextWriting, target.c_str()));
                const int written = WriteDIBImage(sized, output.FormatID, output.EncoderParams.get(), target.c_str(),
                                                  &PictureProgress::Report, &progress);
                lift.reset();
                // A target that was there at the start counts as met even if a new name was taken,
                // and a failed write overrides both statuses.
                UINT lineStatus = existed ? kExportMetExisting : kExportWritten;
                if (written != kImageWriteOk)
                    lineStatus = kExportFailed;
                // The message is filled only when a new name was taken, so an empty one stands for
                // the ordinary text. The line reports the writing of the picture, before metadata
                // and profile are added.
                AddExportLogLine(log, lineStatus, target, message.IsEmpty() ? Text(kTextMessageOutput) : message, detail);
                // Without a written picture there is nothing to add metadata to; the next size is
                // still tried.
                if (written != kImageWriteOk)
                    continue;
                // The source's metadata, fitted, and the profile.
                const int k0 = k - 1;
                // A resolution matters only for a size given in a physical unit: inches at 300 dpi
                // pass 300 on, while pixels or full size pass 0 and keep the source's resolution.
                const int dpi = !output.FullSize[k0] && output.Units[k0] != ProcessingOptions::kPixels
                                    ? output.DPI[k0]
                                    : 0;
                // Fitted for each size, because the pixel dimensions and the resolution differ
                // between them.
                if (MD_MetadataList* metadata = FittedMetadata(*image, size, dpi))
                {
                    encoder->SetMetadataList(target.c_str(), 0, metadata, nullptr);
                    metadata->vtbl->Release(metadata);
                }
                // Three conditions must hold: the format can carry a profile, embedding is
                // switched on, and a path is given.
                if (keepsProfile && output.EmbeddedICC && !output.ICCProfile.empty())
                {
                    auto* item = new CFileMetadataItem(MDKIND_ICC, output.ICCProfile.c_str());
                    WriteMetadataItemToFile(target.c_str(), 0, item, nullptr, nullptr);
                    item->vtbl->Release(item);
                }
                // Comes last, so the data manager is asked for the entry only after the metadata
                // and profile steps have run.
                if (job.dataManager)
                    if (const DirEntryRefCountPtr made = job.dataManager->GetDirEntry(target.c_str()); !made.IsNull())
                    {
                        status(Text(kTextCataloguing));
                        CMetadataUtility::CopyCatalogInfo(entry, made);
                        if (job.added)
                            job.added->Add(made);
                    }
            }
        }
    }
    // A cancelled run gets here too, because cancelling only ends the loops; the early return at
    // the top does not, and leaves the tables with the caller. The pointers are cleared so that
    // the caller cannot use or delete the tables again through the job.
    if (job.freeTables)
    {
        delete job.files;
        delete job.added;
        job.files = job.added = nullptr;
    }
}
