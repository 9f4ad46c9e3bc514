// The Tools menu's batch tools: the selection gathered by each tool's rule,
// the tool run with the frame's scans stopped and its watch suspended, and
// its results told to every frame.
#include "Products/Lumio/browser/BrowserBatchTools.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Common/items/ShellRoutines.h"
#include "Common/plugins/PlugIn.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <cwctype>

namespace browserbatchtools
{
// The function-local static is built on first use and handed back by reference, so
// SetBatchToolRunner can assign through it. It stays null until then, and RunBatchTool tests for
// that.
browser::BatchToolRunner& Runner()
{
    static browser::BatchToolRunner runner = nullptr;
    return runner;
}

// A link stands for its target where there is one.
DirEntryRefCountPtr TargetOf(const DirEntryRefCountPtr& entry)
{
    // The entry is dereferenced at once, so callers must rule out null first. A link whose target
    // cannot be had comes back as itself, so a non-null entry never turns into null here.
    if (!entry->IsShortcut())
        return entry;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
    return target.IsNull() ? entry : target;
}

// Neither archives nor links to folders count as folders here, because both the archive and the
// follow options are off.
bool IsFolderEntry(const DirEntryRefCountPtr& entry)
{
    return entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) != FALSE;
}

// The entry's file on disk (fetched when it lives elsewhere: an archive's
// member, a private folder's file); a folder is its own path.
bool HasLocalFile(const DirEntryRefCountPtr& entry, DWORD flags)
{
    if (IsFolderEntry(entry))
        return true;
    CWideString local;
    return entry->GetLocalPath(local, flags) && local.GetText() && *local.GetText();
}

// An image that is not audio.
bool IsStillPicture(const DirEntryRefCountPtr& entry) { return entry->IsImage() && !selectionproperties::IsAudio(*entry.operator->()); }

// Gives an empty string when the last dot belongs to a folder name: in "/a.b/c" a slash follows
// the dot. "/x/photo.tiff" gives "TIF", so both spellings of that extension lead to one encoder
// lookup.
std::u16string UpperExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || path.find(u'/', dot) != std::u16string::npos)
        return {};
    std::u16string extension = path.substr(dot + 1);
    for (char16_t& c : extension)
        c = static_cast<char16_t>(std::towupper(c));
    return extension == u"TIFF" ? u"TIF" : extension;
}

// No encoder means refusal. The two plug-in tests are independent, so each special kind needs its
// own flag and an ordinary encoder passes with no flags at all.
bool EncoderAdmitted(const PlugIn* encoder, int flags)
{
    if (!encoder)
        return false;
    if (IsNegFileEncoderPlugIn(encoder) && !(flags & browser::kEncodableWithDng))
        return false;
    if (IsRawDecoderPlugIn(encoder) && !(flags & browser::kEncodableWithRaw))
        return false;
    return true;
}

constexpr DWORD kLocalFollowingLinks = 2; // a link's target's file
} // namespace browserbatchtools

namespace browser
{
using namespace browserbatchtools;

// -1 means the command is tied to no feature. Callers therefore test for >= 0 before asking
// whether the feature is available.
int BatchToolFeature(UINT command)
{
    switch (command)
    {
    case kBatchExposure: return 40;
    case kBatchSetMetadata: return 41;
    case kBatchProcess: return 38;
    case kBatchRawExport: return 37;
    case kBatchIccProfile: return 39;
    default: return -1;
    }
}

void SetBatchToolRunner(BatchToolRunner runner) { Runner() = runner; }

DirEntryRefCountPtr BatchToolEntry(const DirEntryRefCountPtr& entry) { return entry.IsNull() ? entry : TargetOf(entry); }

// Returns 0 only when the entry's file could not be had locally, which makes GatherBatchFiles give
// up the whole batch. An entry that merely does not qualify is left out and still returns 1, so
// the caller goes on to the next.
int AddIfEncodable(const DirEntryRefCountPtr& entry, CDirRefTable& table, int flags)
{
    if (entry.IsNull() || !IsStillPicture(entry))
        return 1;
    CIsEncodableMap::IEncoderSource& encoders = CIsEncodableMap::EncoderSource();
    DWORD type = 0;
    // Once the image type is known its encoder decides alone, and a refusal here is not retried by
    // extension.
    if (entry->GetImageType(&type, /*loadPolicy=*/1) && type != 0)
    {
        if (!EncoderAdmitted(encoders.FindEncoderPlugIn(type), flags))
            return 1;
        if (!HasLocalFile(entry, 0))
            return 0;
        table.Add(TargetOf(entry));
        return 1;
    }
    // With no type known, the extension of the link's target decides, so the file is fetched
    // following links before that path is looked at.
    if (!HasLocalFile(entry, kLocalFollowingLinks))
        return 0;
    const std::u16string extension = UpperExtension(EntryPathText(TargetOf(entry)));
    if (extension.empty() || !EncoderAdmitted(encoders.FindEncodersForExtension(extension.c_str()), flags))
        return 1;
    table.Add(TargetOf(entry));
    return 1;
}

// FALSE abandons the batch, and files may then already hold the entries gathered before the
// failure. Null entries and those the command's rule leaves out are passed over, so TRUE with an
// empty table is possible.
BOOL GatherBatchFiles(UINT command, const CDirRefTable& selected, CDirRefTable& files)
{
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (entry.IsNull())
            continue;
        switch (command)
        {
        case kBatchConvert:
        case kBatchProcess:
        case kBatchRawExport:
            if (!IsStillPicture(entry))
                break;
            if (!HasLocalFile(entry, 0))
                return FALSE;
            files.Add(TargetOf(entry));
            break;
        case kBatchRotateFlip:
        case kBatchResize:
        case kBatchExposure:
        case kBatchIccProfile:
            if (!AddIfEncodable(entry, files, kEncodableOrdinary))
                return FALSE;
            break;
        // These two take the entry itself, not its target, so it is the link that gets renamed or
        // stamped. Folders can be renamed but are dropped for the time stamp.
        case kBatchTimeStamp:
        case kBatchRename:
            if ((command == kBatchTimeStamp && IsFolderEntry(entry)) || !entry->CanRename())
                break;
            if (!HasLocalFile(entry, 0))
                return FALSE;
            files.Add(entry);
            break;
        case kBatchSetMetadata:
            // Files and folders the catalog does not exclude go in as they are, with no local copy
            // fetched. Anything else must pass the encoder test, with the wider metadata flags.
            if (!entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE) &&
                (entry->IsFile() || IsFolderEntry(entry)))
                files.Add(entry);
            else if (!AddIfEncodable(entry, files, kEncodableMetadata))
                return FALSE;
            break;
        default: return FALSE;
        }
    }
    return TRUE;
}

// Removals are told first, then additions, then changes. Without an application object nothing is
// broadcast.
void BroadcastBatchResults(const BatchToolRun& run, CDataManager* data)
{
    CLumioApp* app = GetLumioApp();
    if (app && run.removed.GetCount() > 0)
        app->BroadcastEntriesDeleted(run.removed);
    // Consecutive entries of one folder are one notice.
    for (int i = 0; app && i < run.created.GetCount();)
    {
        DirEntryRefCountPtr folder;
        run.created.GetAt(i)->GetParent(folder, /*followShortcut=*/FALSE);
        CDirRefTable group;
        int j = i;
        // Parents are compared by path, and two missing parents count as equal. Entries with
        // parents A, A, B, A make three notices, since only neighbours are joined. A group without
        // a parent is not broadcast but is still stepped over by i = j.
        for (; j < run.created.GetCount(); ++j)
        {
            DirEntryRefCountPtr parent;
            run.created.GetAt(j)->GetParent(parent, /*followShortcut=*/FALSE);
            if (parent.IsNull() != folder.IsNull() ||
                (!parent.IsNull() && EntryPathText(parent) != EntryPathText(folder)))
                break;
            group.Add(run.created.GetAt(j));
        }
        if (!folder.IsNull())
            app->BroadcastEntriesAdded(folder, group, /*flag=*/0);
        i = j;
    }
    if (run.changed.GetCount() > 0)
    {
        CDirRefTable again;
        for (int i = 0; i < run.changed.GetCount(); ++i)
        {
            const DirEntryRefCountPtr entry = run.changed.GetAt(i);
            const std::u16string path = EntryPathText(entry);
            // Changed entries are fetched again by path from the data manager, and the entry in
            // hand serves when there is no manager, no path or no result.
            DirEntryRefCountPtr read = data && !path.empty() ? data->GetDirEntry(path.c_str()) : entry;
            again.Add(read.IsNull() ? entry : read);
        }
        if (app)
            app->BroadcastEntriesChanged(again);
    }
}

void ApplyBatchResults(CBrowserFrame& browser, const BatchToolRun& run)
{
    BroadcastBatchResults(run, browser.GetDatabase());
    if (run.categoriesChanged)
        browser.NotifyCategoriesRefresh(/*value=*/0);
    browser.Rescan();
}

// Returns 0 when the feature is unavailable or gathering failed, and 1 when the tool ran or
// nothing qualified. Both early exits come before browsing is interrupted or the watch stopped, so
// they have nothing to restore.
int RunBatchTool(CBrowserFrame& browser, UINT command)
{
    if (const int feature = BatchToolFeature(command); feature >= 0 && !IsFeatureAvailable(feature))
        return 0;
    BatchToolRun run;
    run.command = command;
    if (!GatherBatchFiles(command, browser.ActiveSelection(), run.files))
        return 0;
    if (run.files.GetCount() == 0)
        return 1;
    // Remembered because a view whose browsing was cut short has to be scanned again afterwards,
    // even if the tool changed nothing.
    const BOOL interrupted = browser.InterruptBrowsing();
    browser.StopWatchingFolders();
    if (CLumioApp* app = GetLumioApp())
        run.registryKey = app->GetProductKey();
    run.outputFolder = GetMyPicturesPath();
    if (command == kBatchExposure)
        run.filterName = u"EXPOSURE";
    // The colour manager's profile is the conversion's destination when it names one.
    if (command == kBatchIccProfile)
        if (CLumioColorManager* colour = browser.GetColorManager())
        {
            const CString profile = colour->GetInputProfile();
            run.defaultProfile = profile.GetString() ? profile.GetString() : u"";
        }
    browser.SetNoAccelerators(TRUE);
    if (BatchToolRunner runner = Runner())
        runner(browser, run);
    else
    {
        // With no runner set, the command and the gathered paths are only written to the frame
        // journal, and run keeps no results from a tool.
        std::u16string line = win32::Format(u"browser batch %u %d:", command, run.files.GetCount());
        for (int i = 0; i < run.files.GetCount(); ++i)
            line += u" " + EntryPathText(run.files.GetAt(i));
        NoteFrameJournal(line);
    }
    browser.SetNoAccelerators(FALSE);
    // This command bypasses ApplyBatchResults: its created, removed and changed tables are not
    // broadcast. The watch is started first, then filesChanged alone decides whether the shown
    // folders are compared with the disk.
    if (command == kBatchProcess)
    {
        browser.StartWatchingFolders();
        if (run.filesChanged)
        {
            browser.CheckForNewFiles();
            browser.RescanView();
        }
        else if (interrupted)
            browser.RescanView();
        return 1;
    }
    // The results are told while the watch is still suspended, and it starts again only after the
    // rescans.
    ApplyBatchResults(browser, run);
    if (interrupted)
        browser.RescanView();
    browser.StartWatchingFolders();
    return 1;
}

// Repeats the feature test of RunBatchTool, then judges from the selection's summary without
// looking at single entries. GatherBatchFiles still filters them one by one when the command runs.
BOOL IsBatchToolEnabled(UINT command, const CSelectionProperties& p)
{
    if (const int feature = BatchToolFeature(command); feature >= 0 && !IsFeatureAvailable(feature))
        return FALSE;
    if (p.GetCount() < 1)
        return FALSE;
    switch (command)
    {
    case kBatchConvert: return p.AnyPicture() && !p.AnyInArchive();
    case kBatchRotateFlip:
    case kBatchResize:
    case kBatchExposure:
    case kBatchIccProfile: return p.AnyEncodable() && !p.AnyInArchive();
    case kBatchTimeStamp:
    case kBatchRename:
    {
        // Something must be renamable. If the selection also has an entry that is not a fixed
        // folder, it must hold nothing private and at least one file or folder: a renamable file
        // beside a private entry gives FALSE.
        BOOL enable = p.AnyRenamable() && (!p.AnyNotFixedFolder() || (!p.anyPrivate && (p.AnyFile() || p.AnyFolder())));
        if (command == kBatchTimeStamp && !p.AnyFile())
            enable = FALSE;
        return enable;
    }
    case kBatchSetMetadata:
        if (p.AnyLibrariesRoot() || p.AnyLibrary())
            return FALSE;
        // Encodable or raw pictures outside archives are enough by themselves. Otherwise a single
        // excluded entry disables the command.
        if ((p.AnyEncodable() || p.AnyRaw()) && !p.AnyInArchive())
            return TRUE;
        return !p.AnyExcluded();
    // Every entry must be a picture here, where converting asks for just one and drops the rest
    // while gathering.
    case kBatchProcess: return p.AllPictures() && !p.AnyInArchive() && !p.AnyMedia();
    // The summary's part of the RAW export's test; the frame adds the
    // develop feature and a one-page picture.
    case kBatchRawExport: return p.AnyRotatable();
    default: return FALSE;
    }
}
} // namespace browser
