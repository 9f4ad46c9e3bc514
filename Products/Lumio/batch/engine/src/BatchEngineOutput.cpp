// The batch output writer: the output path by the output options, the
// encoding into a temporary file beside the output with the source's kept
// metadata, the existing-file rule, and the finishing of the written file.
#include "Products/Lumio/batch/engine/BatchEngine.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/FileOpsUI.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/ExifRotate.h"
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"
#include "Products/Lumio/batch/engine/src/BatchTexts.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <algorithm>
#include <memory>

namespace
{
// Puts one finished picture on disk as the output of one source file. WriteOutput drives the rest:
// BuildOutputPath works out the target, ReserveTemporary claims a free name in the same folder,
// the encoder fills that file, and DecideExisting is consulted when the target is already there.
// The file is then moved or swapped into place and gets its date and catalog information. Results
// go out as record codes, record values and log lines in the profile's output options, so the call
// returns nothing. The action chosen for an existing output is kept in members and can carry over
// to later files.
constexpr int kPathLimit = 260;
constexpr uint16_t kOrientationTag = 274, kResolutionUnitTag = 296, kXResolutionTag = 282,
                   kYResolutionTag = 283;
constexpr uint16_t kTypeShort = 3, kTypeRational = 5;
constexpr uint16_t kUnitInches = 2;
// DecideExisting compares these with the result of the message box and with that of the
// askIfExists callback, so both must use the same codes. A value other than the first two counts
// as skip, which leaves the existing file alone.
constexpr int kAnswerReplace = 0, kAnswerNewName = 1, kAnswerSkip = 2;
constexpr int kReservedTries = 1000;
constexpr const WCHAR* kRawDecoderFile = u"ID_Sensor.lpx";

// The metadata kinds each metadata bit of the output options keeps.
const MD_GUID* const kBit1Kinds[] = {&MDKIND_COMMENT,         &MDKIND_EXIF, &MDKIND_IPTC,
                                     &MDKIND_MEDIA,           &MDKIND_XMP,  &MDKIND_RESOLUTION,
                                     &MDKIND_MAKERNOTE_OFFSET};
const MD_GUID* const kBit2Kinds[] = {&MDKIND_AUDIO};
const MD_GUID* const kBit8Kinds[] = {&MDKIND_ICC};

CString FolderOf(const CString& path)
{
    // "/pics/a.jpg" gives "/pics", "/a.jpg" gives "/", and "a.jpg" gives an empty string, which
    // Join treats as no folder and BuildOutputPath rejects.
    const int slash = path.ReverseFind(u'/');
    return slash > 0 ? path.Left(slash) : slash == 0 ? CString(u"/") : CString();
}

CString NameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The name without its last extension (a leading dot is no extension).
CString StemOf(const CString& name)
{
    // "a.b.jpg" gives "a.b"; ".jpg" has its dot at position 0 and stays whole, so a name that is
    // not empty keeps a stem.
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

// folder + "/" + name, as the path-append rule joins them.
CString Join(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    if (folder.GetString()[folder.GetLength() - 1] == u'/')
        return folder + name;
    return folder + u"/" + name;
}

bool Exists(const CString& path)
{
    // True for folders as well as files, which lets BuildOutputPath use it on the output folder. A
    // failed query reads as absent.
    return ::GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES;
}

// A new empty file beside the output, named after the output's file name
// ("a.tmp" for ".../a.jpg", then "a_2.tmp" ...), made exclusively: a file
// already there is never touched. Empty when none can be made.
CString ReserveTemporary(const CString& output)
{
    const CString folder = FolderOf(output);
    // Staying in the output's folder keeps both names on one volume, which the later MoveFileExW
    // with flags 0 needs: without the copy flag it cannot move a file to another volume.
    CString candidate = Join(folder, StemOf(NameOf(output)) + u".tmp");
    for (int i = 0; i < kReservedTries && candidate.GetLength() < kPathLimit; ++i)
    {
        // CREATE_NEW makes the check and the creation one step, so two writers cannot claim the
        // same name. The handle is closed at once; the empty file that remains is the reservation.
        HANDLE file = ::CreateFileW(candidate.GetString(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::CloseHandle(file);
            return candidate;
        }
        // A name clash is the one error worth another try. Others, such as denied access, would
        // most likely come back for the next name too.
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return CString();
        WCHAR next[MAX_PATH] = {};
        if (!MakeUniqueFileName(candidate.GetString(), next, MAX_PATH, /*separator=*/0, /*prefixMode=*/0))
            return CString();
        candidate = next;
    }
    return CString();
}

// The first free "<path without extension> (n)<extension>" by the text 695,
// n from 2; the name part shortened so that the path stays below 260.
CString MakeUniqueName(const CString& path)
{
    if (!Exists(path))
        return path;
    CString pattern = batchtext::Text(batchtext::kUniquePattern);
    if (pattern.IsEmpty())
        pattern = u"%s (%d)%s";
    const CString folder = FolderOf(path), name = NameOf(path);
    const int dot = name.ReverseFind(u'.');
    // The stem carries the folder, so shortening it from the right cuts the file name and leaves
    // the extension whole. "/pics/a.jpg" splits into "/pics/a" and ".jpg", and the fallback
    // pattern makes "/pics/a (2).jpg" of them.
    CString stem = dot > 0 ? Join(folder, name.Left(dot)) : path;
    const CString extension = dot > 0 ? name.Mid(dot) : CString();
    for (int n = 2; n < 100000; ++n)
    {
        CString candidate;
        candidate.Format(pattern.GetString(), stem.GetString(), n, extension.GetString());
        if (candidate.GetLength() >= kPathLimit)
        {
            // A candidate of 262 characters has an excess of 3 and comes out at 259, the longest
            // length below the limit. At least one character of the name must remain after the
            // folder and its slash, otherwise no name is returned. The shortened stem stays for
            // later numbers and may be cut again when n gains a digit.
            const int excess = candidate.GetLength() - kPathLimit + 1;
            if (stem.GetLength() - excess <= folder.GetLength() + 1)
                return CString();
            stem = stem.Left(stem.GetLength() - excess);
            candidate.Format(pattern.GetString(), stem.GetString(), n, extension.GetString());
        }
        if (!Exists(candidate))
            return candidate;
    }
    return CString();
}

// Whether the writer's encoder takes the pixel format for the format.
bool TakesPixelFormat(CImageFileWriter& writer, DWORD format, const void* params, int pixelFormat)
{
    constexpr int kMaxFormats = 30;
    IE_PlugIn* encoder = writer.GetEncoder();
    int32_t formats[kMaxFormats] = {};
    int32_t count = kMaxFormats;
    // count goes in as the capacity of formats and comes back as the number of entries. A missing
    // encoder or a failed query reads as "no", which makes WriteOutput try the 24-bit conversion.
    if (!encoder || encoder->GetValidPixelFormats(format, params, &count, formats) != 0)
        return false;
    // The clamp keeps the search inside the array whatever count the encoder reports.
    return std::find(formats, formats + std::clamp<int32_t>(count, 0, kMaxFormats), pixelFormat) !=
           formats + std::clamp<int32_t>(count, 0, kMaxFormats);
}

void ReplaceItem(MD_MetadataList* list, const MD_GUID& kind, MD_MetadataItem* item)
{
    // Removing the kind first keeps the old item from staying beside the new one. The caller's
    // reference is given up here, so item must not be used after the call.
    list->vtbl->RemoveKind(list, kind);
    list->vtbl->Add(list, item);
    item->vtbl->Release(item);
}
} // namespace

// Joins folder, name and extension, and creates the folder when it is missing. outputPath is
// assigned at the very end, so a false return leaves it as it was. False comes from a missing
// profile, an empty or overlong folder, a folder that cannot be made, an empty name or an overlong
// path.
bool CBatchEngine::BuildOutputPath(int fileIndex, const CString& sourcePath, DWORD sourceFormat,
                                   CString& outputPath)
{
    if (!m_pProfile)
        return false;
    const CBatchOutputOption& o = m_pProfile->m_outputOption;
    CString folder;
    if (o.m_nDestinationOption == CBatchOutputOption::kNextToSource)
    {
        folder = FolderOf(sourcePath);
        if (o.m_bCreateSubFolder)
            folder = Join(folder, o.GetSubFolderName());
    }
    else
        folder = o.GetSpecificFolder();
    if (folder.IsEmpty() || folder.GetLength() >= kPathLimit)
        return false;
    if (!Exists(folder))
    {
        bool made = false;
        // A failure is reported to the user, hence the window thread. The lambda sets a local that
        // is read right afterwards, so OnWindowThread must have finished the call when it returns.
        OnWindowThread([&] { made = CreateFolderOrReport(folder.GetString(), /*quiet=*/FALSE); });
        if (!made)
            return false;
    }
    const CString sourceName = NameOf(sourcePath);
    CString name;
    bool addExtension = true;
    if (o.m_nFileNameOption == CBatchOutputOption::kKeepName)
    {
        // With an unchanged format the whole name stays, so "a.JPEG" does not become "a.jpg".
        // Beside the source and without a subfolder, the output path is then the source's own
        // path, and WriteOutput treats it as an existing output.
        if (o.m_nFormatCode == sourceFormat)
        {
            name = sourceName;
            addExtension = false;
        }
        else
            name = StemOf(sourceName);
    }
    else
    {
        BatchPlusFileRename rename;
        rename.SetDataManager(m_pDataManager);
        rename.SetOptions(m_pOptions);
        const DirEntryRefCountPtr entry =
            m_pDataManager ? m_pDataManager->GetDirEntry(sourcePath.GetString()) : DirEntryRefCountPtr();
        // The file's place in the batch shifts the number: a start number of 10 and a fileIndex of
        // 3 give 13. The entry is null when there is no data manager.
        rename.ExpandTemplate(StemOf(sourceName), o.GetTemplate(), o.m_nStartNumber + fileIndex, o.m_bNumbers,
                              name, entry, /*metadata=*/1);
    }
    CString extension = o.GetFormatWord();
    // The extension is the part of the format word before its last dash, without the spaces around
    // it: "jpg - text" yields "jpg".
    const int dash = extension.ReverseFind(u'-');
    extension = dash >= 0 ? extension.Left(dash) : CString();
    extension.Trim(u" ");
    CString path = Join(folder, name);
    if (name.IsEmpty() || path.GetLength() >= kPathLimit)
        return false;
    if (addExtension)
        path += u"." + extension;
    outputPath = path;
    return true;
}

// Returns the action for an output that is already there. While m_bAskIfExists is set it needs a
// profile, which WriteOutput has checked before calling. Once an answer was given for all files,
// the remembered action comes back without another look at the options.
int CBatchEngine::DecideExisting(const CString& outputPath)
{
    if (!m_bAskIfExists)
        return m_nRememberedAction;
    CBatchOutputOption& o = m_pProfile->m_outputOption;
    int skip = 0, replace = 0, unique = 0, ask = 0;
    // The first choice set wins, in the order skip, replace, unique name, ask. With none of them
    // set, the current m_nOutputAction stands.
    o.GetOutputExistChoice(&skip, &replace, &unique, &ask);
    if (skip)
        return kActionSkip;
    if (replace)
        return kActionReplace;
    if (unique)
        return kActionUniqueName;
    if (!ask)
        return m_nOutputAction;
    const CString text = NameOf(outputPath).Left(kPathLimit + 1) + u"\n";
    // Skip is the preset, so when the worker has been told to quit, no question is shown and the
    // existing file stays.
    int answer = kAnswerSkip;
    bool forAll = false;
    const bool stopping = m_pCurrentThread && QuitRequested(m_pCurrentThread);
    if (!stopping)
        OnWindowThread(
            [&]
            {
                if (m_options.askIfExists)
                {
                    answer = m_options.askIfExists(o.m_pOptionsPage, text, &forAll);
                    return;
                }
                COutputFileExistMessageBox box(o.m_pOptionsPage, &text);
                answer = static_cast<int>(box.DoModal());
                forAll = box.ApplyToAll() != FALSE;
            });
    if (forAll)
        m_bAskIfExists = 0;
    const int action = answer == kAnswerReplace   ? kActionReplace
                       : answer == kAnswerNewName ? kActionUniqueName
                                                  : kActionSkip;
    // Stored after a single answer too, but this method reads it back only once m_bAskIfExists is
    // 0.
    m_nRememberedAction = action;
    return action;
}

// An older output is not touched until the encoding has succeeded, so an encoder failure leaves it
// intact. finalImage is taken by value because it may be swapped for a 24-bit version on the way.
void CBatchEngine::WriteOutput(CDIBPtr finalImage, const CString& sourcePath, int fileIndex)
{
    using namespace batchtext;
    if (!m_pProfile)
        return; // the log and records live in the profile
    CBatchOutputOption& o = m_pProfile->m_outputOption;
    const CString category = Text(kCategoryWriter);
    auto log = [&](int kind, const CString& message)
    { o.AddLogItem(Text(kind), sourcePath, category, message); };
    auto fail = [&](int message)
    {
        o.SetRecordCode(sourcePath, kResultFailed);
        log(kKindFailure, Text(message));
    };
    // An existing output's outcome counts the file as done unless an
    // operation of its chain failed.
    auto outcome = [&](int message, const CString& text)
    {
        int code = kResultNew;
        if (!o.GetRecordCode(sourcePath, &code) || code != kResultFailed)
            o.SetRecordCode(sourcePath, kResultExisting);
        log(kKindStopped, text.IsEmpty() ? Text(message) : text);
    };
    if (finalImage.IsNull() || sourcePath.IsEmpty())
    {
        fail(kSourceNotCopied);
        return;
    }
    // The settings block belongs to this method and must live until WritePage has used it.
    std::unique_ptr<BYTE[]> settings(o.GetEncoderSettings());
    const bool bit1 = o.IsMetadataBit(1) != 0, bit2 = o.IsMetadataBit(2) != 0, bit8 = o.IsMetadataBit(8) != 0;
    const bool copyCatalog = o.GetCopyDatabaseInfo() != 0, keepDate = o.GetPreserveModifiedDate() != 0;
    const DWORD sourceFormat = m_pImage ? static_cast<DWORD>(m_pImage->GetImageType()) : 1;

    CString output;
    if (!BuildOutputPath(fileIndex, sourcePath, sourceFormat, output))
    {
        fail(kWriteFailed);
        return;
    }
    // Recorded before the writing starts, so a failed file also shows its intended path. A unique
    // name chosen later overwrites this value.
    o.SetRecordValue(sourcePath, output);

    const CString temporary = ReserveTemporary(output);
    if (temporary.IsEmpty())
    {
        fail(kWriteFailed);
        return;
    }
    struct RemoveTemporary
    {
        const CString& path;
        const CString* keep;
        ~RemoveTemporary()
        {
            // placed stays empty until the output is in position, so an earlier return deletes the
            // temporary. After a move its path no longer exists and nothing is deleted. When
            // temporary and output are the same path, the comparison spares the finished file.
            // Both strings are declared before the cleanup object and so outlive it.
            if (path != *keep && Exists(path))
                ::DeleteFileW(path.GetString());
        }
    };
    CString placed; // the path the output ended at (never deleted)
    RemoveTemporary cleanup{temporary, &placed};

    // The page: the final picture with the source's kept metadata.
    MD_MetadataList* metadata = nullptr;
    if (m_pImage && (bit1 || bit2 || bit8))
        if (MD_MetadataList* all = m_pImage->GetMetadata(-1, nullptr))
        {
            auto* kept = new CMetadataList();
            auto keep = [&](const MD_GUID* const* kinds, size_t count)
            {
                for (size_t i = 0; i < count; ++i)
                    if (MD_MetadataItem* item = FindMetadataItem(all, *kinds[i]))
                    {
                        // The reference from FindMetadataItem is given back once kept has the
                        // item. Kinds the source lacks are passed over.
                        kept->Add(item);
                        item->vtbl->Release(item);
                    }
            };
            if (bit1)
                keep(kBit1Kinds, std::size(kBit1Kinds));
            if (bit2)
                keep(kBit2Kinds, std::size(kBit2Kinds));
            if (bit8)
                keep(kBit8Kinds, std::size(kBit8Kinds));
            all->vtbl->Release(all);
            metadata = kept;
        }
    if (metadata && HasMetadataKind(metadata, MDKIND_EXIF))
        if (std::unique_ptr<ExifMetadata> exif = m_pImage->CopyExifMetadata(-1))
        {
            bool changed = false;
            const ID_PlugIn* decoder = m_pImage->GetDecoderPlugIn();
            // Raw pictures are recognised by the decoder's file name, compared without regard to
            // case; without a decoder the picture counts as not raw.
            const bool raw =
                decoder && CString(decoder->FileName().c_str()).CompareNoCase(kRawDecoderFile) == 0;
            if (ReadExifRotateSetting() != 0 || raw)
                if (ExifMetadataItem* orientation = exif->Find(kOrientationTag))
                {
                    // Orientation 1 tells a viewer to show the pixels as they are stored. A
                    // missing tag is not added.
                    orientation->SetShort(1);
                    changed = true;
                }
            const CBatchPlusResize& resize = m_pProfile->m_resize;
            if (resize.IsActivated() && resize.m_nType == CBatchPlusResize::kPrintDimensions &&
                resize.m_nDpi != 0)
            {
                // All three tags must exist before the values are set, so missing ones are added
                // first and the list is sorted, as Exif directories keep their tags in ascending
                // order. The items are then looked up afresh. An m_nDpi of 300 gives 300/1 for
                // both axes, in inches.
                if (!exif->Find(kResolutionUnitTag))
                    exif->Add(new ExifMetadataItem(kResolutionUnitTag, kTypeShort));
                if (!exif->Find(kXResolutionTag))
                    exif->Add(new ExifMetadataItem(kXResolutionTag, kTypeRational));
                if (!exif->Find(kYResolutionTag))
                    exif->Add(new ExifMetadataItem(kYResolutionTag, kTypeRational));
                exif->Sort();
                ExifMetadataItem* unit = exif->Find(kResolutionUnitTag);
                ExifMetadataItem* x = exif->Find(kXResolutionTag);
                ExifMetadataItem* y = exif->Find(kYResolutionTag);
                if (unit && x && y)
                {
                    unit->SetShort(kUnitInches);
                    x->SetRational(static_cast<uint32_t>(resize.m_nDpi), 1);
                    y->SetRational(static_cast<uint32_t>(resize.m_nDpi), 1);
                    changed = true;
                }
            }
            // exif is a copy, so the edits reach the output only when an item rebuilt from it
            // takes the old one's place in the kept list.
            if (changed)
                ReplaceItem(metadata, MDKIND_EXIF, new CExifMetadataItem(exif->ToItemList()));
        }

    CImageFileWriter writer;
    // The format is passed explicitly, since the temporary's ".tmp" name says nothing about it.
    bool written = writer.OpenReserved(o.m_nFormatCode, temporary.GetString()) == kImageWriteOk;
    if (written)
    {
        // 16 bits per sample go as they are to an encoder that takes them,
        // as 24-bit pixels to one that does not.
        if (finalImage->GetPixelFormat() == PF_RGB48 &&
            !TakesPixelFormat(writer, o.m_nFormatCode, settings.get(), PF_RGB48))
            if (CDIBPtr reduced = IP_ConvertDIB(finalImage, PF_RGB24, nullptr, nullptr, nullptr, 0);
                !reduced.IsNull())
                finalImage = reduced;
        // The record borrows the pixels and the metadata list, so finalImage must stay unchanged
        // and metadata unreleased until WritePage has returned.
        IEP_ImageRecord record{};
        record.flags = metadata ? IEP_IMAGE_HAS_METADATA : 0;
        record.header = finalImage->GetInfoHeader();
        record.bits = finalImage->GetBits();
        record.pixelFormat = finalImage->GetPixelFormat();
        record.metadata = metadata;
        written = writer.WritePage(0, 1, &record, settings.get(), nullptr, nullptr, 1) == kImageWriteOk;
        // The result of Close counts as well: a page that was accepted but could not be finished
        // ends in the failure below, and the temporary is deleted.
        if (written)
            written = writer.Close(nullptr, nullptr, /*abandon=*/false, nullptr, 0, 0, 0) == kImageWriteOk;
        else
            writer.Abandon();
    }
    if (metadata)
        metadata->vtbl->Release(metadata);
    if (!written)
    {
        fail(kWriteFailed);
        return;
    }
    // Runs before the check for an existing output, so a file that appears there during the
    // callback still goes through the existing-file rule.
    if (m_options.onTemporaryWritten)
        m_options.onTemporaryWritten(temporary, output);

    int action = m_nOutputAction;
    // The paths are equal when the output is itself named like "a.tmp" and was free: the
    // reservation took the output's own name. An existence check would then find the file just
    // written.
    if (temporary == output)
        placed = output; // the written file is in place
    else
    {
        const bool exists = Exists(output);
        if (exists)
        {
            action = DecideExisting(output);
            m_nOutputAction = action;
        }
        if (exists && action == kActionReplace)
        {
            // The originals controller gets different flags when the source itself is overwritten.
            // If BeforeReplace refuses, the old file stays as it was; AfterReplace follows only a
            // successful swap.
            const bool isSource = output == sourcePath && m_pDataManager;
            COriginalsController* keeper =
                m_pDataManager ? m_pDataManager->GetOriginalsController() : nullptr;
            if (keeper && !keeper->BeforeReplace(output.GetString(), 0, isSource ? 0 : 1, isSource ? 1 : 0))
            {
                fail(kReplaceRefused);
                return;
            }
            // One step: the old file stays until the new one takes its place.
            if (!ReplaceFileWithBackup(output.GetString(), temporary.GetString()))
            {
                fail(kWriteFailed);
                return;
            }
            if (keeper)
                keeper->AfterReplace(output.GetString(), isSource ? 1 : 0);
            outcome(kReplaced, CString());
        }
        else if (exists && action == kActionSkip)
        {
            // The encoded temporary is dropped, and the date, catalog and announcement steps are
            // passed over, because the file at output is not the one written here.
            outcome(kSkipped, CString());
            return;
        }
        else if (exists && action == kActionUniqueName)
        {
            const CString unique = MakeUniqueName(output);
            // Flags 0 make the move fail if a file has meanwhile appeared at the unique path, so
            // that file is not overwritten. On success output is switched to the new name, and the
            // finishing steps work on the file really written.
            if (unique.IsEmpty() || !::MoveFileExW(temporary.GetString(), unique.GetString(), 0))
            {
                fail(kWriteFailed);
                return;
            }
            CString message;
            message.Format(Text(kUniqueName).GetString(), unique.GetString());
            outcome(kUniqueName, message);
            o.SetRecordValue(sourcePath, unique);
            output = unique;
        }
        else if (!(exists ? ReplaceFileWithBackup(output.GetString(), temporary.GetString())
                          : ::MoveFileExW(temporary.GetString(), output.GetString(), 0) != FALSE))
        {
            fail(kWriteFailed);
            return;
        }
        placed = output;
    }

    // Finishing: the date, the catalog information, the announcement.
    if (keepDate)
    {
        // The two null arguments leave the creation and access times alone. The stored
        // m_sourceFileTime also works when the output has just replaced the source. A file that
        // cannot be opened keeps its new date and still counts as written.
        HANDLE file = ::CreateFileW(output.GetString(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(file, nullptr, nullptr, &m_sourceFileTime);
            ::CloseHandle(file);
        }
    }
    const DirEntryRefCountPtr source =
        m_pDataManager ? m_pDataManager->GetDirEntry(sourcePath.GetString()) : DirEntryRefCountPtr();
    // A replacement takes over the catalog information even when the option is off.
    const bool copy = copyCatalog || action == kActionReplace;
    CatalogInfo info;
    const bool haveInfo = !source.IsNull() && copy && CMetadataUtility::GetCatalogInfo(source, info);
    if (m_pHost && m_pDataManager)
        OnWindowThread(
            [&]
            {
                // An output for which the data manager gives no entry is not announced.
                const DirEntryRefCountPtr written = m_pDataManager->GetDirEntry(output.GetString());
                const DirEntryRefCountPtr folder = m_pDataManager->GetDirEntry(FolderOf(output).GetString());
                if (!written.IsNull())
                {
                    CDirRefTable added;
                    added.Add(written);
                    m_pHost->EntriesAdded(folder, added, 0);
                }
            });
    if (!source.IsNull())
        CImageOperationHelper::TransferCatalogInfo(source, output.GetString(), haveInfo ? &info : nullptr, copy,
                                                   /*addToCatalog=*/false, m_pDataManager);
    // Replaced and uniquely named outputs were already logged through outcome, so they get no
    // second line here.
    if (action == kActionNew)
        log(kKindNewFile, output);
}
