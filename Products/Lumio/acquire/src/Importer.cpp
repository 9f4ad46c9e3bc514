// The import engine: one pass over the checked files of the file list.

#include "Products/Lumio/acquire/Importer.h"

#include "Common/foundation/FileOps.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/Asset.h"
#include "Common/items/AssetRecord.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Products/Lumio/app/Browser.h"
#include "Common/items/DirEntry.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/src/ImportText.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <cstdlib>
#include <mutex>

namespace
{
constexpr int kOrientationField = 56; // the EXIF orientation, read as text
constexpr int kUpright = 1;
constexpr WORD kExifOrientationTag = 0x0112;
constexpr DWORD kOpenFileOnDisk = 1; // the file itself, not a cached picture
constexpr int kTurnedRight = 6; // shown upright after a quarter turn clockwise
constexpr int kTurnedLeft = 8;

// Guards g_rotate, so that setting a new function and copying the current one cannot overlap when
// they come from different threads.
std::mutex g_rotateLock;
ImportRotateFile g_rotate;

// Hands out a copy, so the lock is already released when the function runs; a long rotation does
// not hold up SetImportRotateFile.
ImportRotateFile Rotator()
{
    std::lock_guard<std::mutex> hold(g_rotateLock);
    return g_rotate;
}

// Gives 0 for a null entry, a failed query or a negative size. With reread the size is asked
// through AccessFile instead of AccessDefault.
UINT64 SizeOf(const DirEntryRefCountPtr& entry, bool reread)
{
    double size = 0;
    if (entry.IsNull() || !entry->GetFileSize(&size, reread ? AccessFile : AccessDefault) || size < 0)
        return 0;
    return static_cast<UINT64>(size);
}

// The EXIF orientation: the entry's field 56 when it has it, else the
// file's own EXIF (a file not yet read has no field values); 0 for none.
int OrientationOf(const DirEntryRefCountPtr& entry)
{
    // The entry must not be null here; AutoRotate checks that before it calls.
    MetadataValue value;
    if (entry->GetMetadataValue(kOrientationField, value, AccessDefault, /*followMode=*/0))
    {
        int orientation = 0;
        if (value.GetInteger(&orientation))
            return orientation;
        // A value that is no integer is read from its text: "6" gives 6, and text that does not
        // start with a number gives 0. Once there is text, its number is final and the file is not
        // opened.
        CWideString text;
        if (value.Format(text) && text.GetText())
            return std::atoi(win32::Utf16ToUtf8(text.GetText()).c_str());
    }
    // A picture that cannot be opened, has no EXIF or lacks the tag leaves the orientation at 0,
    // which AutoRotate takes as nothing to do.
    std::unique_ptr<Image> image(entry->OpenImage(kOpenFileOnDisk));
    int orientation = 0;
    if (image && image->ReadInfo())
        if (ExifMetadata* exif = image->GetExifMetadata(0))
            if (ExifMetadataItem* item = exif->Find(kExifOrientationTag))
                item->GetInteger(&orientation);
    return orientation;
}

// The string resource serves as the format, so it needs exactly one string placeholder, filled by
// the argument.
void AddFormattedError(CImportInfo* import, UINT text, const std::u16string& argument)
{
    CString message;
    message.Format(LoadAppString(text).GetString(), argument.c_str());
    import->AddError(message.GetString());
}
} // namespace

// AutoRotate fetches the function anew for each file, so a change takes effect from the next file
// on. An empty function turns the automatic rotation off.
void SetImportRotateFile(ImportRotateFile rotate)
{
    std::lock_guard<std::mutex> hold(g_rotateLock);
    g_rotate = std::move(rotate);
}

CImporter::CImporter(CImportInfo* import) : import(import) {}

CImporter::~CImporter() = default;

// Made at the first call and then kept, so the files of one import share a single cache tied to
// the import's catalog.
CDataCache& CImporter::OwnThumbnailCache()
{
    if (!thumbnailCache)
        thumbnailCache = std::make_unique<CDataCache>(DataCacheOptions{.dataManager = import->GetCatalog()});
    return *thumbnailCache;
}

// Only raises the flag. Run looks at it between files, so the file in progress is still finished.
void CImporter::Pause()
{
    std::lock_guard<std::mutex> hold(pauseLock);
    paused = true;
}

void CImporter::Resume()
{
    {
        // The flag changes under the lock, so a thread that has just tested it and is about to
        // sleep cannot miss the wake-up that follows.
        std::lock_guard<std::mutex> hold(pauseLock);
        paused = false;
    }
    pauseChanged.notify_all();
}

// Returns at once when not paused. The condition looks at the paused flag alone, so a cancel is
// noticed by the check that Run makes after the wait.
void CImporter::WaitWhilePaused()
{
    std::unique_lock<std::mutex> hold(pauseLock);
    pauseChanged.wait(hold, [&] { return !paused; });
}

// The index is the row in the file list, not the position in files: with rows 0, 2 and 5 checked,
// row 2 stands at position 1. The file in progress is tried first, then all are searched; null
// means the row is not part of this pass. The pointer leads into the vector and lasts only while
// that is not changed.
const CImportFile* CImporter::CurrentFile(int index) const
{
    if (currentPosition >= 0 && currentPosition < static_cast<int>(files.size()) &&
        files[static_cast<size_t>(currentPosition)].index == index)
        return &files[static_cast<size_t>(currentPosition)];
    for (const CImportFile& file : files)
        if (file.index == index)
            return &file;
    return nullptr;
}

// Sums the rows checked at the moment of the call and counts each file once; the doubling for a
// backup is done only in Run's own total.
UINT64 CImporter::GetTotalSize() const
{
    UINT64 total = 0;
    CImportFLController* list = import->GetFileList();
    for (int i = 0; list && i < list->GetItemCount(); ++i)
        if (list->GetCheck(i))
            total += list->GetItemSize(i);
    return total;
}

// Makes the folders ready, records the checked files, then takes them one by one through copy,
// backup, deletion of the source, metadata, catalog, rotation and date. Each early return calls
// SetFinished itself, and a cancel breaks out of the loop to the call at the end. A file that
// fails to copy is reported and passed over, and the rest go on.
void CImporter::Run()
{
    CImportFLController* list = import->GetFileList();
    const std::u16string destination = import->GetDestinationFolder();
    if (!list || destination.empty() ||
        (!win32::IsDirectoryPath(destination.c_str()) && !CreateFolderTree(destination.c_str())))
    {
        import->AddError(LoadAppString(IDS_IMPORT_NO_DESTINATION).GetString());
        import->SetFinished();
        return;
    }
    std::u16string backupFolder;
    const bool backup = import->GetBackupFolder(&backupFolder);
    if (backup && !win32::IsDirectoryPath(backupFolder.c_str()) && !CreateFolderTree(backupFolder.c_str()))
    {
        import->AddError(LoadAppString(IDS_IMPORT_NO_BACKUP_FOLDER).GetString());
        import->SetFinished();
        return;
    }
    // Comes before the copy loop, so the exclusion is asked for before this import writes any
    // backup copy.
    if (backup)
        ExcludeFolder(backupFolder);
    UINT64 total = 0;
    if (backup)
        total *= 2;
    const int pairMode = import->GetRawJpegMode();
    for (int i = 0; i < list->GetItemCount(); ++i)
    {
        if (!list->GetCheck(i))
            continue;
        // A record of the row as it is now. The loop relies on this size for the progress and for
        // the check before deletion, even if the source changes meanwhile.
        CImportFile file;
        file.sourcePath = list->GetItemPath(i);
        file.isRaw = list->IsItemRaw(i) ? 1 : 0;
        file.index = i;
        file.size = list->GetItemSize(i);
        // Only the half of a RAW and JPEG pair that the mode moves gets a subfolder. For the
        // others the text stays empty, which the end of the loop uses to tell them apart.
        if ((pairMode == kRawJpegMoveJpeg && import->FindPairByJpeg(i)) ||
            (pairMode == kRawJpegMoveRaw && import->FindPairByRaw(i)))
            file.pairSubfolder = import->GetPairSubfolder();
        files.push_back(file);
        total += file.size;
    }
    // With a backup each file is written twice, so its bytes count twice: files of 3 MB and 5 MB
    // make a total of 16 MB.
    if (backup)
        total *= 2;
    if (total == 0)
    {
        import->Cancel();
        import->AddError(LoadAppString(IDS_IMPORT_NOTHING_TO_IMPORT).GetString());
        import->SetFinished();
        return;
    }
    import->SetProgress(0, total);

    const bool deviceMode = import->GetSourceKind() == kImportSourceCamera;
    UINT64 done = 0;
    const UINT64 copies = backup ? 2 : 1;
    for (size_t position = 0; position < files.size(); ++position)
    {
        if (import->IsCancelled())
            break;
        // The cancel is tested on both sides of the wait, since it may come during a long pause
        // and no new file should start then.
        WaitWhilePaused();
        if (import->IsCancelled())
            break;
        const CImportFile& file = files[position];
        const int index = file.index;
        // Set before the file is named, so that CurrentFile finds this row without a search.
        currentPosition = static_cast<int>(position);
        import->SetCurrentItem(index);
        import->NotifyItemStarted(index);
        // The size the total counted, so that the progress ends at the total
        // and a source that changed since is told by its copy's size.
        const UINT64 size = file.size;
        // The camera's own item: the list's entry becomes the download.
        const DirEntryRefCountPtr sourceEntry = list->GetItem(index);
        // A file passed over still counts in full, backup share included: 4 MB with a backup adds
        // 8 MB, so the progress can still reach the total.
        const auto skip = [&] {
            done += size * copies;
            import->SetProgress(done, total);
        };

        std::u16string target;
        if (!MakeTargetName(index, target, /*backup=*/false, deviceMode))
        {
            skip();
            continue;
        }
        if (import->IsCancelled())
            break;
        // Fixed for this copy, because the callback gets the bytes of this file alone. With 10 MB
        // done and a 4 MB file, a report of 3 MB shows 13 MB, and one of 5 MB is held at 14 MB.
        const UINT64 start = done;
        const auto progress = [&](UINT64 bytes) {
            import->SetProgress(start + std::min(bytes, size), total);
            // False asks the copy to stop, so a cancel need not wait for the end of a large file.
            return !import->IsCancelled();
        };
        if (!list->CopyItemTo(index, target, progress))
        {
            // A copy broken off by a cancel is no error to report; the check at the top of the
            // loop then ends the pass.
            if (!import->IsCancelled())
                AddFormattedError(import, IDS_IMPORT_CANNOT_COPY, file.sourcePath);
            skip();
            continue;
        }
        if (import->IsCancelled())
            break;
        done += size;
        // The card's record that this file came in (by its path on the source).
        list->RecordImportedItem(index);
        CDataManager* dm = import->GetCatalog();
        // Without a catalog the entry stays null; the cataloguing, rotating and dating steps then
        // do nothing.
        DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();

        if (deviceMode)
        {
            // From here the row stands for the downloaded file. The camera's own entry lives on in
            // sourceEntry, which was fetched before the copy for that reason.
            list->ReplaceItem(index, entry);
            // A camera file is named twice: for the download, and now from the rename template. If
            // the move fails, the error is reported and the file goes on under its download name.
            std::u16string renameTemplate, renamed;
            if (import->GetRenameTemplate(&renameTemplate) &&
                MakeTargetName(index, renamed, /*backup=*/false, /*deviceMode=*/false) && renamed != target)
            {
                // A plain move that never replaces a file.
                if (MoveFileExW(target.c_str(), renamed.c_str(), 0))
                {
                    target = renamed;
                    entry = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
                    list->ReplaceItem(index, entry);
                }
                else
                    AddFormattedError(import, IDS_IMPORT_CANNOT_COPY, renamed);
            }
        }

        if (backup)
        {
            // The first copy's bytes are already in done, so the backup's progress continues from
            // there: after 10 to 14 MB for a 4 MB file come 14 to 18 MB.
            if (!CopyToBackup(index, entry, done, total))
            {
                // A failed backup ends the work on this file before the deletion step, so the
                // source is kept. The bytes are still counted for the progress.
                done += size;
                import->SetProgress(done, total);
                continue;
            }
            done += size;
            import->SetProgress(done, total);
        }
        if (import->IsCancelled())
            break;

        if (import->GetDeleteAfterCopy())
        {
            // The source goes only when the copy, its size read again, is as long as the size
            // recorded at the start. With 4,000,000 bytes recorded and 3,999,000 in the copy, the
            // source stays.
            if (SizeOf(entry, /*reread=*/true) == size)
            {
                // In device mode the row now stands for the download, so the deletion goes by the
                // saved camera entry and not by the index.
                const bool deleted =
                    deviceMode ? list->DeleteSourceItem(sourceEntry) : list->DeleteItems({index});
                if (!deleted)
                    AddFormattedError(import, IDS_IMPORT_CANNOT_DELETE, file.sourcePath);
            }
        }
        if (import->IsCancelled())
            break;

        CImportFileMetadata* metadata = list->GetItemMetadata(index);
        if (metadata && !entry.IsNull())
        {
            // A read-only file cannot be opened for writing, so this attribute comes off before
            // the metadata is written. The other attributes are kept.
            const DWORD attributes = GetFileAttributesW(target.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesW(target.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
            metadata->ApplyToFile(entry);
        }
        // Runs after the metadata went into the file, so that the scan reads the file as it will
        // stay, and before the steps below that work on the catalog record.
        Catalogue(entry);
        if (import->IsCancelled())
            break;
        // Either sign of a RAW file, the list's flag or the entry's own answer, rules out the
        // rotation.
        if (!file.isRaw && !entry.IsNull() && !entry->IsRaw() && import->GetRotate())
            AutoRotate(entry);
        if (import->IsCancelled())
            break;
        // The catalog's share of the metadata waits until the scan is done, so that the scan
        // cannot write over it.
        if (metadata)
            metadata->ApplyToCatalog(entry);
        if (import->IsCancelled())
            break;
        SetCatalogDate(entry);

        import->AddImportedEntry(entry);
        const bool movedToPairFolder = !file.pairSubfolder.empty();
        if (!movedToPairFolder)
            import->AddTargetFolder(entry);
        import->SetProgress(done, total);
        // The key ignores case and extension: "E:/DCIM/IMG_1.JPG" stored as "Trip 1.JPG" gives
        // "e:/dcim/img_1" and "Trip 1". A RAW and a JPEG of the same name share one key, and the
        // later one replaces the value.
        nameMap[importtext::Lower(importtext::WithoutExtension(file.sourcePath))] =
            importtext::WithoutExtension(importtext::NameOf(target));
    }
    import->SetFinished();
}

// Copies from the imported file, not from the source, which may be a slow camera. The start is the
// progress before this copy; on false the caller adds the file's bytes itself.
bool CImporter::CopyToBackup(int index, const DirEntryRefCountPtr& entry, UINT64 start, UINT64 total)
{
    std::u16string target;
    if (entry.IsNull() || !MakeTargetName(index, target, /*backup=*/true, /*deviceMode=*/false))
        return false;
    const UINT64 size = SizeOf(entry, /*reread=*/false);
    const auto progress = [&](UINT64 bytes) {
        import->SetProgress(start + std::min(bytes, size), total);
        return !import->IsCancelled();
    };
    if (!CopyEntryWithCompanions(entry, target, progress))
    {
        AddFormattedError(import, IDS_IMPORT_CANNOT_COPY, target);
        return false;
    }
    // Marks the backup read-only while keeping the attributes it already has.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    SetFileAttributesW(target.c_str(),
                       (attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes) | FILE_ATTRIBUTE_READONLY);
    return true;
}

void CImporter::ExcludeFolder(const std::u16string& path)
{
    // The backup copies stay out of the catalog: the folder's own exclusion
    // is set here on the import thread (the browser's command runs a dialog
    // on the user-interface thread).
    CDataManager* dm = import->GetCatalog();
    // Without a catalog or an entry for the folder there is nothing to exclude, and the import
    // goes on.
    const DirEntryRefCountPtr folder = dm ? dm->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
    if (folder.IsNull())
        return;
    // The folder's catalog record first: its exclusion is kept there.
    INT64 id = 0;
    folder->GetCatalogFolderID(&id, /*create=*/TRUE);
    folder->SetExcluded(TRUE);
}

// Works in two stages: a scan on this thread makes the record, then a single decode supplies the
// thumbnails. A null entry is ignored.
void CImporter::Catalogue(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    CScanParam scan;
    // Without options the scan keeps the defaults of CScanParam, thumbnail sizes included.
    if (COptions* options = import->GetOptions())
    {
        scan.importExifMetadata = options->GetFileListOptions().Lock()->importExifMetadata != 0 ? 1 : 0;
        auto thumbnails = options->GetThumbnailOptions();
        auto locked = thumbnails.Lock();
        int32_t width = 0, height = 0;
        locked->GetThumbSize(width, height, /*small=*/false);
        scan.thumbWidth = width;
        scan.thumbHeight = height;
        scan.thumbMaxSize = locked->maxDisplayThumbSize;
    }
    // The scan reads the file's record and metadata; its thumbnails are made
    // below from one decode (the scan's own decode would only have filled
    // the memory cache, and decoding each picture twice doubled the time).
    scan.wantThumbnails = 0;
    scan.useEmbeddedThumbnails = 1;
    // The thumbnails go into the catalog through the host's thumbnail cache
    // (one of the import's own when the host has none).
    IBrowser* host = import->GetHost();
    scan.thumbnailCache = host && host->GetDataCache() ? host->GetDataCache() : &OwnThumbnailCache();
    // The file's catalog record, made now when missing.
    if (CAsset* asset = entry->GetAsset())
        asset->EnsureCatalogued(/*create=*/true);
    CDirRefTable one;
    one.Add(entry);
    // On this thread: the file is catalogued before it is turned and dated.
    ScanFolderEntriesNow(&scan, nullptr, one, /*sendHandles=*/0, CQuitThreadPtr());
    // The thumbnails go into the catalog with the new asset: the picture
    // decoded fitted into the largest thumbnail side.
    if (!entry->IsImage())
        return;
    Image image(EntryPathText(entry).c_str(), u"Import");
    ImageLoadOptions request;
    request.maxWidth = scan.thumbMaxSize;
    request.maxHeight = scan.thumbMaxSize;
    // A picture that cannot be decoded keeps its catalog record and just gets no thumbnails from
    // here.
    const bool loaded = image.Load(request);
    if (loaded)
        scan.thumbnailCache->StoreThumbnailsFromImage(entry, SIZE{scan.thumbWidth, scan.thumbHeight},
                                                      scan.thumbMaxSize, image, /*keep=*/TRUE, /*evict=*/TRUE);
}

void CImporter::AutoRotate(const DirEntryRefCountPtr& entry)
{
    const ImportRotateFile rotate = Rotator();
    if (entry.IsNull() || !rotate)
        return;
    const int orientation = OrientationOf(entry);
    if (orientation <= 0)
        return;
    // Reads the default of a newly made CScanParam, not the scan used in Catalogue. When set, each
    // orientation other than upright is passed on with angle 0, so the function works from the
    // orientation. Otherwise only the quarter turns are handled, 6 with 90 degrees and 8 with 270;
    // values such as 3 leave the file as it is.
    if (CScanParam().exifRotate != 0)
    {
        if (orientation != kUpright)
            rotate(entry, 0, orientation);
    }
    else if (orientation == kTurnedRight)
        rotate(entry, 90, orientation);
    else if (orientation == kTurnedLeft)
        rotate(entry, 270, orientation);
}

// The date is written only when one was found; a failed query or another date source leaves the
// catalog's date alone.
void CImporter::SetCatalogDate(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    FILETIME date{};
    bool known = false;
    switch (import->GetDateSource())
    {
    case kDateTakenElseFile:
        // The file's time is asked only when there is no EXIF date.
        known = entry->GetExifDate(&date, AccessDefault) || entry->GetModifiedTime(&date, AccessDefault);
        break;
    case kDateOfFile:
        known = entry->GetModifiedTime(&date, AccessDefault);
        break;
    case kDateChosen:
        // The conversion fails for an impossible date such as 31 February, and then nothing is
        // written.
        known = SystemTimeToFileTime(&import->GetAdvancedTime(), &date);
        break;
    default:
        break;
    }
    if (known)
        entry->SetDatabaseDate(&date, /*mode=*/0);
}
