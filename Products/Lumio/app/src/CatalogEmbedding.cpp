/*
 * Writes information from the catalog into the files it describes, for entries marked as newer in
 * the catalog. Entries are sorted into a local and a remote list, from a selection or from the
 * catalog's own list of waiting files. One dialog asks how to proceed, and another passes the
 * lists, entry by entry, to EmbedCatalogInfoIntoFile on a worker thread. That call's code steers
 * the rest: negative is a skipped entry, 0 a finished one, and a positive code is a failure that
 * the summary counts and the error log shows or saves.
 */
#include "Products/Lumio/app/CatalogEmbedding.h"

#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/EmbeddedMetadataMap.h"
#include "Common/items/FolderRecords.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
enum : UINT
{
    kQuestionDialog = 21578,
    kProgressDialog = 21600,
    kSummaryDialog = 21835,
    // The question's controls.
    kIncludeNetworkBox = 21579,
    kWriteSidecarBox = 21580,
    kCountText = 21582,
    kRemoteText = 21583,
    kDontShowBox = 21587,
    kIntroText = 21697,
    // Its texts.
    kTextCountMany = 21584,
    kTextCountOne = 21585,
    kTextRemoteOne = 21586,
    kTextRemoteMany = 21588,
    kTextSelectionMany = 21650,
    kTextSelectionOne = 21651,
    kTextIntro = 21698,
    // The progress dialog's controls and texts.
    kProgressText = 21589,
    kCurrentFile = 21590,
    kProgressBar = 21591,
    kTextProgress = 21593, // "%d of %d files (%d%%)"
    // The summary's controls.
    kOfferedCount = 21837,
    kProcessedCount = 21814,
    kWrittenCount = 21815,
    kFailedCount = 21817,
    kErrorLogButton = 21820,
    // The error log's dialog, list, Save button and texts.
    kErrorLogDialog = 21836,
    kErrorList = 21819,
    kSaveLogButton = 21818,
    kTextFileTitle = 21821,
    kTextErrorTitle = 21822,
    kTextFolderTitle = 21816,
    kTextLogFilter = 21823, // "*.txt"
    kTextCsvFilter = 21824, // "*.csv"
    kTextLogNotSaved = 21825,
    kTextCaption = 1034,
    // The worker's reports to the progress dialog.
    kWorkDone = 10224,
    // The wParam carries the number of files gone through so far.
    kWorkProgress = 10225,
    // The wParam carries a heap-allocated path, and whoever takes the message out of the queue has
    // to delete it.
    kWorkFile = 10226,
    // Error texts: 21825 + code for 1-8, 21838 for 9.
    kTextErrorBase = 21825,
    kTextErrorNine = 21838,
    // Folder kinds no file is written in: archives, offline discs, private folders.
    kFolderKindArchive = 1,
    kFolderKindShelfDisc = 4,
    kFolderKindPrivate = 8,
    kDriveOptical = 5,
};
constexpr COLORREF kBarColour = RGB(250, 131, 58);
constexpr int kFieldKeywords = 22;

std::u16string Format(UINT id, int a, int b = 0, int c = 0)
{
    // The app string itself is the format. It may use up to three integers, and arguments it does
    // not use are ignored; the result has to fit 512 characters with its terminator.
    WCHAR text[512] = {};
    swprintf_s(text, LoadAppString(id).GetString(), a, b, c);
    return text;
}

// The entry a shortcut stands for, else the entry.
DirEntryRefCountPtr Target(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsShortcut())
        return entry;
    DirEntryRefCountPtr target;
    entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
    // A shortcut that cannot be resolved stands for itself, so the result is null only for a null
    // entry.
    return target.IsNull() ? entry : target;
}

// The folder root ids' kinds, each read from the catalog once per run.
class RootKinds
{
public:
    explicit RootKinds(CDataManager* data) : data(data) {}
    // -1 without a root id, 1 for a "Remote" root, else 0.
    int IsRemote(const DirEntryRefCountPtr& entry)
    {
        // An entry without a root id of its own is judged by its parent's; neither lookup creates
        // an id.
        INT64 id = entry->GetRootID(/*create=*/FALSE);
        if (id == 0)
        {
            DirEntryRefCountPtr parent;
            entry->GetParent(parent, FALSE);
            id = parent.IsNull() ? 0 : parent->GetRootID(FALSE);
        }
        if (id == 0)
            return -1;
        // The id goes in as 0 (local) at first sight, and only a new id leads to a catalog lookup.
        // A record that cannot be read, or a null data manager, leaves it local for the rest of
        // the run.
        auto [at, added] = remote.emplace(id, 0);
        if (added && data)
        {
            CEntryFolderRootRec record;
            if (data->GetCatalogRootByID(id, record) && record.rootType.GetText() &&
                std::u16string(record.rootType.GetText()) == u"Remote")
                at->second = 1;
        }
        return at->second;
    }

private:
    CDataManager* data;
    std::map<INT64, int> remote;
};

bool ReadOnly(const std::u16string& path)
{
    // A path whose attributes cannot be read, such as a missing file, does not count as read-only.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Where the information of the file goes: the file itself when its format
// holds it, else its companion; a read-only target is left for later.
bool WritableNow(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(FALSE);
    const std::u16string file = path.GetText() ? path.GetText() : u"";
    if (CanWriteVorMetadata(file.c_str()))
        return true;
    // A raw file may be read-only itself, because for it only the companion is tested.
    if (!entry->IsRaw() && ReadOnly(file))
        return false;
    const CWideString companion = entry->GetXmpSidecarPath(FALSE);
    const std::u16string side = companion.GetText() ? companion.GetText() : u"";
    // An entry without a companion path, or whose companion does not exist yet, counts as
    // writable. Only an existing read-only companion makes it wait.
    return side.empty() || GetFileAttributesW(side.c_str()) == INVALID_FILE_ATTRIBUTES || !ReadOnly(side);
}

void ClearMark(const DirEntryRefCountPtr& entry)
{
    if (CAsset* asset = entry->GetAsset())
        asset->SetCatalogNewer(false);
}
} // namespace

// Judges the place of an entry, not its format or attributes. Both CollectEmbedPending and
// EmbedCatalogInfoIntoFile clear the mark of a refused entry, so a condition added here also makes
// such entries stop waiting.
bool CanTakeCatalogInfo(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || entry->IsXmpFile())
        return false;
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, /*followShortcut=*/FALSE);
    // An entry whose parent cannot be found is refused, since the folder's kind would be unknown.
    if (parent.IsNull() || parent->IsShelfDiscFolder(FALSE))
        return false;
    const int kind = parent->GetFolderKind();
    if (kind == kFolderKindArchive || kind == kFolderKindShelfDisc || kind == kFolderKindPrivate)
        return false;
    return entry->GetDriveType() != kDriveOptical;
}

bool WaitsForEmbedding(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    bool waiting = false;
    // Both the call's result and the value it fills in must be true. A null entry, a missing asset
    // or a failed read all count as not waiting.
    return asset && asset->GetCatalogNewer(waiting, AccessCatalog) && waiting;
}

bool SortEntriesForEmbedding(CDataManager* data, const CDirRefTable& entries, CatalogEmbedLists& out)
{
    // The first pass only looks for one waiting entry and stops there. Without one the function
    // returns false and leaves the lists untouched.
    bool anyWaiting = false;
    for (int i = 0; i < entries.GetCount() && !anyWaiting; ++i)
        anyWaiting = WaitsForEmbedding(Target(entries.GetAt(i)));
    if (!anyWaiting)
        return false;
    RootKinds roots(data);
    // Once one entry waits, the others are added too, waiting or not. EmbedCatalogInfoIntoFile
    // sorts out the rest when its selection argument is set.
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = Target(entries.GetAt(i));
        if (entry.IsNull())
            continue;
        const int remote = roots.IsRemote(entry);
        // An entry with no root id, on itself or its parent, goes into neither list. The function
        // can thus return true with both lists empty.
        if (remote < 0)
            continue;
        (remote ? out.remote : out.local).Add(entry);
    }
    return true;
}

// Returns false when there is no metadata handler or when stop is set. After a stop the lists keep
// what was added so far, so a caller must not take them as complete.
bool CollectEmbedPending(CDataManager* data, CatalogEmbedLists& out, const std::atomic<bool>& stop)
{
    if (!data || !data->GetMetadataHandler())
        return false;
    // The catalog's offline-edit list, with the keywords' field.
    const DWORD mask[2] = {0x43E02006, 0x1};
    std::vector<INT64> fieldIds;
    CDirRefTable waiting;
    ListOfflineEditFilesNow(data, waiting, mask, fieldIds);
    RootKinds roots(data);
    for (int i = 0; i < waiting.GetCount(); ++i)
    {
        if (stop.load())
            return false;
        const DirEntryRefCountPtr entry = waiting.GetAt(i);
        if (entry.IsNull() || entry->IsFolder(FALSE, FALSE, FALSE))
            continue;
        const int remote = roots.IsRemote(entry);
        if (remote < 0)
            continue;
        if (!CanTakeCatalogInfo(entry) || !entry->Exists(/*recheck=*/TRUE, FALSE))
        {
            // It never can: the mark goes.
            ClearMark(entry);
            continue;
        }
        // Tested after the permanent refusals and without touching the mark, so a read-only file
        // stays marked and can be picked up by a later run.
        if (!WritableNow(entry))
            continue;
        (remote ? out.remote : out.local).Add(entry);
    }
    return true;
}

// Returns -1 for an entry that was skipped, 0 when nothing is left to do, and a positive code for
// a failure. Failures keep the mark, so the entry goes on waiting.
int EmbedCatalogInfoIntoFile(const DirEntryRefCountPtr& entry, BOOL writeSidecar, BOOL selection)
{
    if (entry.IsNull())
        return -1;
    // A selection may hold entries that are already up to date, and these are skipped without an
    // error.
    if (selection && !WaitsForEmbedding(entry))
        return -1;
    if (!CanTakeCatalogInfo(entry))
    {
        ClearMark(entry);
        return -1;
    }
    CDataManager* data = entry->GetAssetDataManager();
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    if (!handler)
        return kEmbedWriteFailed;
    // Two parallel arrays: the value at an index belongs to the field id at the same index, so
    // both must grow together.
    std::vector<int> ids;
    std::vector<MetadataValue> values;
    for (const int field : kEmbeddedFields)
    {
        MetadataValue value;
        // A value without its field (keywords the file never had) is left as the file has it.
        if (entry->GetMetadataValue(field, value, AccessCatalog, /*followMode=*/0) && value.GetField())
        {
            ids.push_back(field);
            values.push_back(value);
        }
        else if (field == kFieldKeywords)
            continue; // a file without keywords keeps its own
    }
    const CWideString path = entry->GetPath(FALSE);
    const std::u16string file = path.GetText() ? path.GetText() : u"";
    int error = 0;
    // With no field to write, the writer is not called and the entry counts as done. Otherwise a
    // companion is allowed only if the caller asked for one and the file's own format cannot hold
    // the information.
    if (ids.empty() ||
        CEmbeddedMetadataMap::WriteOwnFields(file.c_str(), ids.data(), values.data(), int(ids.size()), handler,
                                             /*allowCompanion=*/writeSidecar && !CanWriteVorMetadata(file.c_str()),
                                             /*refuse=*/false, &error, /*forceCompanion=*/false))
    {
        ClearMark(entry);
        return 0;
    }
    // A failed write that reports no reason gets the general code, because 0 would read as success
    // to the worker.
    if (error == 0)
        error = kEmbedWriteFailed;
    // A missing file whose drive root is gone is the drive's absence.
    if (error == kEmbedFileMissing)
    {
        // The search starts at index 1 to pass over a leading slash. For "/disk/photos/a.jpg" it
        // finds the slash at 5 and tests "/disk"; if that is gone too, the error becomes a missing
        // drive.
        const size_t slash = file.find(u'/', 1);
        const std::u16string top = slash == std::u16string::npos ? file : file.substr(0, slash);
        if (GetFileAttributesW(top.c_str()) == INVALID_FILE_ATTRIBUTES)
            error = kEmbedDriveMissing;
    }
    return error;
}

std::u16string EmbedErrorText(int code)
{
    // Code 1 loads text 21826 and code 8 loads 21833. The base, 21825, is the text for a log that
    // was not saved, so 0 must stay outside the range. Codes without a text give an empty string.
    if (code >= 1 && code <= 8)
        return LoadAppString(kTextErrorBase + UINT(code)).GetString();
    if (code == 9)
        return LoadAppString(kTextErrorNine).GetString();
    return {};
}

// ---- the question ----

namespace
{
// Works directly on the caller's question, which must outlive the dialog. The three boxes are
// filled from it at the start and read back when the dialog closes.
class CEmbedVorInfoDialog : public CDialog
{
public:
    CEmbedVorInfoDialog(CWnd* parent, EmbedQuestion& question) : CDialog(kQuestionDialog, parent), question(question) {}

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemTextW(m_hWnd, kIntroText, LoadAppString(kTextIntro).GetString());
        // A total of 1 loads a string of its own; other totals, 0 included, are formatted into the
        // plural one.
        const std::u16string count =
            question.selection ? (question.total == 1 ? std::u16string(LoadAppString(kTextSelectionOne).GetString())
                                                      : Format(kTextSelectionMany, question.total))
                               : (question.total == 1 ? std::u16string(LoadAppString(kTextCountOne).GetString())
                                                      : Format(kTextCountMany, question.total));
        SetDlgItemTextW(m_hWnd, kCountText, count.c_str());
        const std::u16string remote =
            question.remote == 0 ? std::u16string()
            : question.remote == 1 ? std::u16string(LoadAppString(kTextRemoteOne).GetString())
                                   : Format(kTextRemoteMany, question.remote);
        SetDlgItemTextW(m_hWnd, kRemoteText, remote.c_str());
        CheckDlgButton(kIncludeNetworkBox, question.includeNetwork ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kWriteSidecarBox, question.writeSidecar ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kDontShowBox, question.dontShow ? BST_CHECKED : BST_UNCHECKED);
        // Without remote files the box is greyed, but it keeps its check state, so Take hands the
        // stored choice back unchanged.
        if (HWND box = ::GetDlgItem(m_hWnd, kIncludeNetworkBox))
            ::EnableWindow(box, question.remote > 0);
        // The box is hidden when the question was not asked automatically. It still holds the
        // value set above, and Take returns that value.
        if (HWND box = ::GetDlgItem(m_hWnd, kDontShowBox))
            ::ShowWindow(box, question.automatic ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    void OnOK() override
    {
        Take();
        CDialog::OnOK();
    }
    // Cancel keeps the boxes as well, so a choice such as not being asked again survives a refusal
    // to write.
    void OnCancel() override
    {
        Take();
        CDialog::OnCancel();
    }

private:
    void Take()
    {
        question.includeNetwork = IsDlgButtonChecked(kIncludeNetworkBox) == BST_CHECKED;
        question.writeSidecar = IsDlgButtonChecked(kWriteSidecarBox) == BST_CHECKED;
        question.dontShow = IsDlgButtonChecked(kDontShowBox) == BST_CHECKED;
    }
    EmbedQuestion& question;
};

// ---- the writing ----

class CEmbedVorInfoInFiles : public CDialog
{
public:
    // Keeps references to run and result, so both, and the tables run points to, must outlive the
    // dialog. A null table counts as no files.
    CEmbedVorInfoInFiles(CWnd* parent, const EmbedRun& run, EmbedResult& result)
        : CDialog(kProgressDialog, parent), run(run), result(result)
    {
        total = (run.local ? run.local->GetCount() : 0) + (run.remote ? run.remote->GetCount() : 0);
    }
    // A std::thread destroyed while still joinable ends the program, so the worker is joined here
    // if no earlier path did it.
    ~CEmbedVorInfoInFiles() override { StopAndWait(); }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (HWND bar = ::GetDlgItem(m_hWnd, kProgressBar))
        {
            ::SendMessageW(bar, PBM_SETBARCOLOR, 0, kBarColour);
            ::SendMessageW(bar, PBM_SETRANGE32, 0, total);
        }
        ShowProgress(0);
        // The files are written on a thread of their own; the dialog hears
        // of each and ends when the last is done.
        const HWND window = m_hWnd;
        // Started last, when the controls already show their first state. The worker gets the
        // window handle by value and reaches the dialog only through posted messages.
        worker = std::thread([this, window] { Work(window); });
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case kWorkDone:
            // The worker posts this message as its last act, so the wait is short, and result is
            // final before the dialog ends.
            StopAndWait();
            EndDialog(IDOK);
            return 0;
        case kWorkProgress:
            ShowProgress(int(wParam));
            return 0;
        case kWorkFile:
        {
            // Takes ownership of the string that Work allocated and frees it on leaving the case.
            const std::unique_ptr<std::u16string> path(reinterpret_cast<std::u16string*>(wParam));
            if (path)
                SetDlgItemTextW(m_hWnd, kCurrentFile, path->c_str());
            return 0;
        }
        default: return CDialog::WindowProc(message, wParam, lParam);
        }
    }
    void OnCancel() override
    {
        // Waits for the file in progress to be finished, and the dialog does not respond
        // meanwhile. Files already written stay written and stay counted in result.
        StopAndWait();
        CDialog::OnCancel();
    }

private:
    void ShowProgress(int done)
    {
        // Integer division rounds down: 3 of 8 files give 300 / 8 = 37. An empty run shows 0
        // instead of dividing by zero.
        const int percent = total > 0 ? done * 100 / total : 0;
        SetDlgItemTextW(m_hWnd, kProgressText, Format(kTextProgress, done, total, percent).c_str());
        if (HWND bar = ::GetDlgItem(m_hWnd, kProgressBar))
            ::SendMessageW(bar, PBM_SETPOS, done, 0);
    }
    // Runs on the worker thread. Messages are posted, not sent: the dialog's thread may be blocked
    // in StopAndWait, and a sent message would then leave both threads waiting for each other.
    void Work(HWND window)
    {
        int done = 0;
        // Local files go first, then remote ones, with one running count over both tables.
        for (const CDirRefTable* table : {run.local, run.remote})
            for (int i = 0; table && i < table->GetCount(); ++i)
            {
                // Stop is looked at only between files, so a write is never cut off halfway by
                // Cancel.
                if (stop.load())
                    return;
                const DirEntryRefCountPtr entry = table->GetAt(i);
                // The path is read without a null check, so the tables must hold no null entries;
                // both functions that fill the lists leave those out.
                const CWideString path = entry->GetPath(FALSE);
                ::PostMessageW(window, kWorkFile,
                               reinterpret_cast<WPARAM>(new std::u16string(path.GetText() ? path.GetText() : u"")),
                               0);
                const int code = EmbedCatalogInfoIntoFile(entry, run.writeSidecar, run.selection);
                {
                    std::lock_guard<std::mutex> hold(lock);
                    // A failed file counts as processed and also gets an error row, while a
                    // skipped one counts nowhere. Codes 0, 2 and -1 give two processed files and
                    // one error.
                    if (code >= 0)
                        ++result.processed;
                    if (code > 0)
                        result.errors.push_back({entry, code});
                }
                ::PostMessageW(window, kWorkProgress, WPARAM(++done), 0);
            }
        // After a stop the dialog is already being closed by the other thread, so no end message
        // is sent.
        if (!stop.load())
            ::PostMessageW(window, kWorkDone, 0, 0);
    }
    // May be called repeatedly: the end message, Cancel and the destructor all come through here,
    // and joinable() makes later calls pass the join.
    void StopAndWait()
    {
        stop.store(true);
        if (worker.joinable())
            worker.join();
        // What the worker posted and the dialog will not read.
        MSG left;
        // Runs after the join, when no further paths can be posted. Only kWorkFile messages own
        // memory, so only they are removed. The window test matters because a null handle would
        // make PeekMessageW look at messages of the thread's other windows.
        while (m_hWnd && PeekMessageW(&left, m_hWnd, kWorkFile, kWorkFile, PM_REMOVE))
            delete reinterpret_cast<std::u16string*>(left.wParam);
    }

    const EmbedRun& run;
    EmbedResult& result;
    int total = 0;
    // Atomic because the dialog's thread sets it while the worker reads it.
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::thread worker;
};

// ---- the error log ----

class CEmbedErrorLog : public CDialog
{
public:
    // The rows are referenced, not copied, and must outlive the dialog.
    CEmbedErrorLog(CWnd* parent, const std::vector<EmbedErrorRow>& rows) : CDialog(kErrorLogDialog, parent), rows(rows) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        HWND list = ::GetDlgItem(m_hWnd, kErrorList);
        if (!list)
            return TRUE;
        const struct
        {
            UINT title;
            int width;
        } columns[] = {{kTextFileTitle, 160}, {kTextErrorTitle, 200}, {kTextFolderTitle, 250}};
        for (int c = 0; c < 3; ++c)
        {
            const CString title = LoadAppString(columns[c].title);
            // The structure wants a writable pointer although inserting a column only reads the
            // text. The title lives until the end of the loop pass, which covers the message.
            LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, columns[c].width, const_cast<LPWSTR>(title.GetString())};
            ::SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&column));
        }
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const std::u16string* texts[] = {&rows[r].name, &rows[r].error, &rows[r].folder};
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = int(r);
            item.pszText = const_cast<LPWSTR>(texts[0]->c_str());
            // The other columns are set at the index the list reports, which need not equal r if
            // the list places rows in an order of its own.
            const int at = int(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            for (int c = 1; c < 3; ++c)
            {
                LVITEMW sub{};
                sub.iSubItem = c;
                sub.pszText = const_cast<LPWSTR>(texts[c]->c_str());
                ::SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
            }
        }
        // The name and the error to their contents, the folder to its title.
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Only a click on the Save button is handled here; other commands go on to the base class.
        if (LOWORD(wParam) == kSaveLogButton && HIWORD(wParam) == BN_CLICKED)
        {
            Save();
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    // Where the user chooses, as text or CSV by the filter chosen; a name
    // without an extension gets the filter's. A file that cannot be written
    // is told, and the log stays open.
    void Save()
    {
        const std::u16string text = LoadAppString(kTextLogFilter).GetString();
        const std::u16string csv = LoadAppString(kTextCsvFilter).GetString();
        // The filter is made of pairs of label and pattern, each ended by a null, with an extra
        // null closing the list. The characters are appended one by one because a literal with
        // nulls inside would be cut at the first.
        std::u16string filters = text + u'\0' + u"*.txt" + u'\0' + csv + u'\0' + u"*.csv" + u'\0' + u'\0';
        WCHAR file[MAX_PATH] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = filters.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK;
        ofn.lpfnHook = reinterpret_cast<void*>(&win::QuietFileDialogHook);
        // Cancel and a failed dialog both come back as zero, and nothing is written in either
        // case.
        if (!GetSaveFileNameW(&ofn))
            return;
        // The dialog stores the chosen filter back in nFilterIndex, which counts from 1, so 2 is
        // the CSV pair.
        const bool asCsv = ofn.nFilterIndex == 2;
        std::u16string path = file;
        // The longest path that still gets an extension has 254 characters, and with four more it
        // reaches 258, below MAX_PATH (260).
        constexpr size_t kLongestToExtend = 255;
        // Only the part after the last slash is searched for a dot. A folder's dot does not count:
        // "/docs/v1.2/log" becomes "/docs/v1.2/log.txt" under the text filter.
        const size_t slash = path.find_last_of(u'/');
        const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
        if (name.find(u'.') == std::u16string::npos && path.size() < kLongestToExtend)
            path += asCsv ? u".csv" : u".txt";
        if (!SaveEmbedErrorLog(path, rows, asCsv ? EmbedLogForm::kCsv : EmbedLogForm::kText))
            MessageBoxW(m_hWnd, LoadAppString(kTextLogNotSaved).GetString(), LoadAppString(kTextCaption).GetString(),
                        MB_OK | MB_ICONERROR);
    }

    const std::vector<EmbedErrorRow>& rows;
};

// ---- the summary ----

class CEmbedSummary : public CDialog
{
public:
    CEmbedSummary(CWnd* parent, int offered, const EmbedResult& result)
        : CDialog(kSummaryDialog, parent), offered(offered), result(result)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        const int failed = int(result.errors.size());
        const auto number = [](int n) { return win32::Utf8ToUtf16(std::to_string(n)); };
        SetDlgItemTextW(m_hWnd, kOfferedCount, number(offered).c_str());
        SetDlgItemTextW(m_hWnd, kProcessedCount, (number(result.processed) + u"*").c_str());
        // Each error row was also counted as processed, so the difference is the number of
        // successes: 10 processed with 2 errors gives 8.
        SetDlgItemTextW(m_hWnd, kWrittenCount, number(result.processed - failed).c_str());
        SetDlgItemTextW(m_hWnd, kFailedCount, number(failed).c_str());
        if (HWND button = ::GetDlgItem(m_hWnd, kErrorLogButton))
            ::EnableWindow(button, failed > 0);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kErrorLogButton && HIWORD(wParam) == BN_CLICKED)
        {
            if (!result.errors.empty())
                ShowEmbedErrorLog(m_hWnd, EmbedErrorRows(result.errors));
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    int offered;
    const EmbedResult& result;
};
} // namespace

INT_PTR AskEmbedQuestion(HWND owner, EmbedQuestion& question)
{
    CEmbedVorInfoDialog dialog(CWnd::FromHandle(owner), question);
    return dialog.DoModal();
}

// Returns IDOK once the worker has gone through both tables, and IDCANCEL after a cancel, when
// result covers only the files reached. The thread is joined before the return, so the caller can
// read result without a lock.
INT_PTR RunEmbedWorker(HWND owner, const EmbedRun& run, EmbedResult& result)
{
    CEmbedVorInfoInFiles dialog(CWnd::FromHandle(owner), run, result);
    return dialog.DoModal();
}

void ShowEmbedSummary(HWND owner, int offered, const EmbedResult& result)
{
    CEmbedSummary dialog(CWnd::FromHandle(owner), offered, result);
    dialog.DoModal();
}

// ---- the error log ----

std::vector<EmbedErrorRow> EmbedErrorRows(const std::vector<EmbedError>& errors)
{
    std::vector<EmbedErrorRow> rows;
    for (const EmbedError& error : errors)
    {
        EmbedErrorRow row;
        // An error without an entry still gets a row, with name and folder left empty.
        if (!error.entry.IsNull())
        {
            const CWideString name = error.entry->GetFileName();
            const CWideString path = error.entry->GetPath(/*followShortcut=*/FALSE);
            row.name = name.GetText() ? name.GetText() : u"";
            const std::u16string full = path.GetText() ? path.GetText() : u"";
            const size_t slash = full.find_last_of(u'/');
            // The folder is what stands before the last slash, except that a file at the root
            // keeps the slash: "/pics/a.jpg" gives "/pics", "/a.jpg" gives "/", and a path without
            // a slash gives an empty folder.
            row.folder = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash == 0 ? 1 : slash);
        }
        row.error = EmbedErrorText(error.code);
        rows.push_back(std::move(row));
    }
    return rows;
}

void ShowEmbedErrorLog(HWND owner, const std::vector<EmbedErrorRow>& rows)
{
    CEmbedErrorLog dialog(CWnd::FromHandle(owner), rows);
    dialog.DoModal();
}

std::u16string EmbedErrorLogText(const std::vector<EmbedErrorRow>& rows, EmbedLogForm form)
{
    const std::u16string titles[3] = {LoadAppString(kTextFileTitle).GetString(),
                                      LoadAppString(kTextErrorTitle).GetString(),
                                      LoadAppString(kTextFolderTitle).GetString()};
    std::u16string out;
    if (form == EmbedLogForm::kCsv)
    {
        out = titles[0] + u"," + titles[1] + u"," + titles[2] + u"\r\n";
        for (const EmbedErrorRow& row : rows)
            out += row.name + u"," + row.error + u"," + row.folder + u"\r\n";
        return out;
    }
    // Each column as wide as its longest text; the first two one wider.
    size_t widths[3] = {titles[0].size(), titles[1].size(), titles[2].size()};
    // The widths start from the titles, so a column is never narrower than its heading, even
    // without rows. They count UTF-16 units.
    for (const EmbedErrorRow& row : rows)
    {
        const std::u16string* fields[3] = {&row.name, &row.error, &row.folder};
        for (int c = 0; c < 3; ++c)
            widths[c] = std::max(widths[c], fields[c]->size());
    }
    const auto line = [&](const std::u16string* fields[3]) {
        std::u16string text;
        for (int c = 0; c < 3; ++c)
        {
            // The extra space parts a column from the next, and the last column needs none. Widths
            // of 4, 5 and 6 become 5, 6 and 6, a line of 17.
            const size_t width = widths[c] + (c < 2 ? 1 : 0);
            text += *fields[c];
            if (fields[c]->size() < width)
                text.append(width - fields[c]->size(), u' ');
        }
        return text + u"\r\n";
    };
    // The byte order mark tells a reader that the text is UTF-16; SaveEmbedErrorLog turns it into
    // the bytes FF FE.
    out = u"\xFEFF";
    const std::u16string* heading[3] = {&titles[0], &titles[1], &titles[2]};
    out += line(heading);
    // The 2 stands for the two separating spaces, so the rule is as long as a padded line: 4 + 5 +
    // 6 + 2 = 17.
    out += std::u16string(widths[0] + widths[1] + widths[2] + 2, u'=') + u"\r\n\r\n";
    for (const EmbedErrorRow& row : rows)
    {
        const std::u16string* fields[3] = {&row.name, &row.error, &row.folder};
        out += line(fields);
    }
    return out;
}

bool SaveEmbedErrorLog(const std::u16string& path, const std::vector<EmbedErrorRow>& rows, EmbedLogForm form)
{
    // Binary mode keeps the bytes as they are, since translated line ends would break the two-byte
    // characters. An existing file is replaced.
    std::ofstream out(win32::Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::string bytes;
    for (const char16_t c : EmbedErrorLogText(rows, form))
    {
        // The low byte goes first, which makes the file UTF-16 little-endian: "A" (U+0041) becomes
        // 41 00.
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer and sets the stream's fail state if that does not work, so the
    // result below also covers late errors such as a full disk.
    out.close();
    return bool(out);
}
