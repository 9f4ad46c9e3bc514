// The move, copy and extract-to-folder dialog: the destination typed or
// picked, checked, and handed to the request.

#include "Products/Lumio/browse/MoveCopyExtractDlg.h"

#include "WideText.h"

#include "Common/foundation/ComboAutoComplete.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Common/items/PathHistory.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/AutoComplete.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace
{
// LoadPathHistory in OnInitDialog and SavePathHistory in Accept both take this name, so the two
// must stay on the same value for a saved destination to be offered again.
constexpr WCHAR kHistoryValue[] = u"HistMCFDestFolder";
// SHAutoComplete: the file system, the Tab key, file-system items only.
constexpr DWORD kAutoCompleteFlags = 25;
constexpr int kReasonLength = 512;
constexpr int kTabMargin = 16;

// A missing text gives an empty string rather than an error. The buffer counts the terminator, so
// at most 1023 characters come back.
std::u16string LoadText(UINT id)
{
    WCHAR buffer[1024] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 1024) > 0 ? std::u16string(buffer) : std::u16string();
}

// Strips blanks and tabs at both ends only. Text made of nothing else comes back empty, which
// UpdateOk and Accept treat as no destination.
std::u16string Trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    const size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

std::string U8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// stat follows symbolic links, so a link that leads to a folder counts as a folder here.
bool IsFolderOnDisk(const std::u16string& path)
{
    struct stat st{};
    return ::stat(U8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the name itself, so a link whose target is gone still exists here although
// IsFolderOnDisk says no. Accept therefore never tries to create a folder over such a link.
bool ExistsOnDisk(const std::u16string& path)
{
    struct stat st{};
    return ::lstat(U8(path).c_str(), &st) == 0;
}

// "." and ".." folded away, one '/' between components, none at the end.
std::u16string Folded(const std::u16string& path)
{
    // Works on the text alone and never asks the disk, so symbolic links are not resolved.
    // "/a/./b//../c/" collects a and b, drops b at "..", adds c and gives "/a/c". A ".." with
    // nothing left to drop is ignored, so the result cannot climb above "/".
    std::vector<std::u16string> parts;
    size_t at = 0;
    // The position may equal the size: after a trailing '/' one last empty component is read and
    // skipped. The step past the end then stops the loop.
    while (at <= path.size())
    {
        size_t next = path.find(u'/', at);
        if (next == std::u16string::npos)
            next = path.size();
        const std::u16string part = path.substr(at, next - at);
        if (part == u"..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != u".")
            parts.push_back(part);
        at = next + 1;
    }
    std::u16string out;
    for (const std::u16string& part : parts)
        out += u"/" + part;
    return out.empty() ? u"/" : out;
}

// The mount point of the volume that holds the path, without its trailing '/'
// (but "/" for the root).
std::u16string VolumeRootOf(const std::u16string& path)
{
    // A failed lookup counts as the root volume, so callers always get a usable path.
    WCHAR root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1))
        return u"/";
    std::u16string text(root);
    while (text.size() > 1 && text.back() == u'/')
        text.pop_back();
    return text;
}

// The nearest folder of the path (or above it) that exists.
std::u16string NearestExisting(std::u16string path)
{
    // Cuts one component at a time: for "/mnt/x/new/sub" with only "/mnt/x" on disk it tries
    // "/mnt/x/new", then stops at "/mnt/x". A path without any further '/' becomes "/", and the
    // size test ends the loop there even if nothing was found.
    while (path.size() > 1 && !IsFolderOnDisk(path))
    {
        const size_t slash = path.find_last_of(u'/');
        path = slash == 0 || slash == std::u16string::npos ? u"/" : path.substr(0, slash);
    }
    return path;
}

// Accept asks this about a path that does not exist yet, so the question goes to the nearest
// folder that does. A remote name settles it at once; otherwise the drive type of the volume
// decides.
bool OnNetworkMount(const std::u16string& path)
{
    const std::u16string near = NearestExisting(path);
    if (!win32::RemoteNameOf(near.c_str()).empty())
        return true;
    // GetDriveTypeW expects a root with its trailing separator, which VolumeRootOf has removed;
    // "/" already is one and must not be doubled.
    const std::u16string root = VolumeRootOf(near) + (VolumeRootOf(near) == u"/" ? u"" : u"/");
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

std::u16string EntryPathOf(const DirEntryRefCountPtr& entry)
{
    return entry.IsNull() ? std::u16string() : Text(entry->GetPath(/*followShortcut=*/FALSE));
}

// Purely textual: "/a/b" gives "/a", "/a" gives "/", and a name without '/' gives an empty string.
std::u16string FolderOfPath(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? u"/" : path.substr(0, slash);
}
} // namespace

namespace movecopy
{
// Turns what was typed into a folded absolute path. With the base "/home/u/pics", "new" becomes
// "/home/u/pics/new". Blank text stays empty, and with an empty base a relative name lands
// directly under "/".
std::u16string ResolveDestination(const std::u16string& typed, const std::u16string& base)
{
    const std::u16string text = Trimmed(typed);
    if (text.empty())
        return {};
    if (text[0] != u'/')
        return Folded(base + u"/" + text);
    // "/x": an absolute path when its first component is in the file
    // system's root, else a path on the root of the sources' volume.
    const size_t end = text.find(u'/', 1);
    // For "/pics/a" the second '/' is at 5, so four characters from position 1 give "pics".
    // Without a second '/' the rest of the text is the component.
    const std::u16string first = text.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
    // An empty, "." or ".." component names nothing that could be looked up in the root, so such
    // text is taken as absolute, as is everything when there is no base to find a volume from.
    if (first.empty() || first == u"." || first == u".." || ExistsOnDisk(u"/" + first) || base.empty())
        return Folded(text);
    // With the base on a volume mounted at "/mnt/card" and no "/x" in the root, "/x/y" becomes
    // "/mnt/card/x/y". For the root volume the prefix is left empty, so the text stands as it is.
    const std::u16string root = VolumeRootOf(base);
    return Folded((root == u"/" ? u"" : root) + text);
}

// One source that contains the destination is enough. Accept refuses then, since a folder cannot
// be moved or copied into itself. Sources without a path are passed over.
bool DestinationInSources(const std::u16string& destination, const CFileOperation& request)
{
    for (int i = 0; i < request.GetItemCount(); ++i)
    {
        const std::u16string source = EntryPathOf(request.GetItem(i));
        if (!source.empty() && fileops::IsPathInside(destination, source))
            return true;
    }
    return false;
}
} // namespace movecopy

// Only the first item decides baseFolder, even when the sources come from several folders. Without
// a request or items it stays empty, and ResolveDestination then takes relative names from "/".
CMoveCopyExtractFilesToDlg::CMoveCopyExtractFilesToDlg(const MoveCopyExtractDlgOptions& o)
    : CDialog(kTemplate, o.parent), kind(o.kind), request(o.request), host(o.host), dataManager(o.dataManager),
      options(o.options)
{
    // The sources' folder: relative destinations are taken against it; an
    // entry in an archive or another container takes the fifth fixed root's.
    if (request && request->GetItemCount() > 0)
    {
        const DirEntryRefCountPtr first = request->GetItem(0);
        DirEntryRefCountPtr parent;
        first->GetParent(parent, /*followShortcut=*/FALSE);
        const bool plain = !parent.IsNull() && parent->GetFolderKind() == FOLDER_FILE;
        if (plain)
            baseFolder = EntryPathOf(parent);
        else if (dataManager)
            baseFolder = EntryPathOf(dataManager->GetFixedRoot(4));
        // Reached when the parent or the fixed root gave no path, or when there is no data
        // manager: the text of the first item's own path is cut instead.
        if (baseFolder.empty())
            baseFolder = FolderOfPath(EntryPathOf(first));
    }
}

// The tree control was given a bare pointer to the model, so it has to go first.
CMoveCopyExtractFilesToDlg::~CMoveCopyExtractFilesToDlg()
{
    tree.reset();
    model.reset();
}

// The loaded text is the format and the argument fills its placeholder; if formatting fails, the
// raw text is shown. What goes into "more" is appended afterwards, so a '%' in a path or reason
// there is never read as a format. The missing-destination message appears under the dialog's own
// title. Returns the button pressed.
int CMoveCopyExtractFilesToDlg::Ask(UINT textId, const std::u16string& argument, const std::u16string& more, UINT type)
{
    std::u16string text = LoadText(textId);
    if (!argument.empty())
    {
        WCHAR formatted[2048] = {};
        if (swprintf_s(formatted, 2048, text.c_str(), argument.c_str()) >= 0)
            text = formatted;
    }
    text += more;
    const std::u16string caption = (type & MB_ICONWARNING) && textId != kTextNoDestination ? LoadText(kTextAppTitle)
                                                                                          : ComboTitle();
    return MessageBoxW(GetSafeHwnd(), text.c_str(), caption.c_str(), type);
}

// Reads the title of the dialog window, which OnInitDialog has set for the kind of request, not
// anything from the combo.
std::u16string CMoveCopyExtractFilesToDlg::ComboTitle() const
{
    CString title;
    GetWindowText(title);
    return title.GetString() ? std::u16string(title.GetString()) : std::u16string();
}

// The order matters: the base call comes first, the history is loaded into the combo before the
// recent list copies it, and ShowTab runs once both pages have had their chance to be created. Row
// i of the recent list therefore matches row i of the combo, which DeleteSelectedHistory relies
// on.
BOOL CMoveCopyExtractFilesToDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (options)
        collideAnswer = options->GetMoveCopyOptions().Lock()->collideAction;
    const UINT title = kind == kMoveTo ? kTextMoveTitle : kind == kCopyTo ? kTextCopyTitle : kTextExtractTitle;
    SetWindowText(LoadText(title).c_str());

    // Copy keeps the originals along only where a source can have one.
    bool canHaveOriginal = false;
    // One asset in a writable format is enough, so the search stops there. For a move or an
    // extraction the loop never runs and the check box stays disabled, though it still shows the
    // request's current setting.
    for (int i = 0; kind == kCopyTo && request && i < request->GetItemCount() && !canHaveOriginal; ++i)
        if (CAsset* asset = request->GetItem(i)->GetAsset())
            canHaveOriginal = asset->IsWritableFormat();
    ::CheckDlgButton(GetSafeHwnd(), kWithOriginalsCheck,
                     request && request->includeWritable ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kWithOriginalsCheck), canHaveOriginal);

    collide.Attach(::GetDlgItem(GetSafeHwnd(), kCollideCombo));
    for (int i = 0; i < kCollideChoices; ++i)
        collide.AddString(LoadText(kTextFirstCollideChoice + static_cast<UINT>(i)).c_str());
    // A stored answer outside the list, such as one from a different set of choices, falls back to
    // the first.
    collide.SetCurSel(collideAnswer >= 0 && collideAnswer < kCollideChoices ? collideAnswer : 0);

    combo.Attach(::GetDlgItem(GetSafeHwnd(), kDestinationCombo));
    combo.LimitText(kDestinationLimit);
    EnableAutoComplete(combo.GetSafeHwnd(), kAutoCompleteFlags);
    LoadPathHistory(combo.GetSafeHwnd(), kProductKeyPath, kHistoryValue, dataManager);
    // Kept as the number of rows that came from the history. DeleteSelectedHistory compares it
    // with the combo's count to notice an extra row on top.
    historyCount = combo.GetCount();
    if (historyCount > 0)
        combo.SetCurSel(0);

    // The pages: the folder tree, then the recent destinations.
    tabs.Attach(::GetDlgItem(GetSafeHwnd(), kTabs));
    tabs.InsertItem(kTreeTab, LoadText(kTextFolderTreeTab).c_str());
    tabs.InsertItem(kRecentTab, LoadText(kTextRecentTab).c_str());
    CRect page;
    ::GetWindowRect(tabs.GetSafeHwnd(), &page);
    // The pages are children of the dialog and not of the tab control, so the rectangle must be in
    // the dialog's coordinates before AdjustRect shrinks it to the area below the tabs.
    ScreenToClient(&page);
    tabs.AdjustRect(FALSE, &page);
    // Created without WS_VISIBLE; ShowTab decides whether it is seen.
    recent.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS, page, this,
                  kRecentListId);
    recent.InsertColumn(0, LoadText(kTextRecentColumn).c_str(), LVCFMT_LEFT, page.Width() - kTabMargin);
    // Same order and same count as the combo, so that one index serves both lists.
    for (int i = 0; i < combo.GetCount(); ++i)
    {
        CString text;
        combo.GetLBText(i, text);
        recent.InsertItem(i, text);
    }
    if (dataManager)
    {
        CFolderTree::Options m;
        m.root = dataManager->GetFixedRoot(CFolderFactory::RootOfAll);
        m.dataManager = dataManager;
        m.acceptAnyEntry = FALSE;
        // Without a root there is neither model nor tree, so the other methods test both pointers
        // before use.
        if (!m.root.IsNull())
        {
            model = std::make_unique<CFolderTree>(m);
            CBaseFolderTreeCtrl::Options t;
            t.host = host;
            t.model = model.get();
            tree = std::make_unique<CBaseFolderTreeCtrl>(t);
            // After a failure only the tree is dropped. The model stays, so a non-null model does
            // not mean that a tree exists.
            if (!tree->CreateTree(this, page, kTreeId, WS_BORDER | WS_TABSTOP))
                tree.reset();
        }
    }
    int saved = kTreeTab;
    if (options)
        saved = options->GetMoveCopyOptions().Lock()->tab;
    // Anything stored other than the recent page opens the tree page.
    ShowTab(saved == kRecentTab ? kRecentTab : kTreeTab);

    // The tree shows the first recent destination, or the sources' folder.
    if (model && dataManager)
    {
        std::u16string shown = historyCount > 0 ? ComboText() : baseFolder;
        if (const DirEntryRefCountPtr entry = dataManager->GetDirEntry(shown.c_str()); !entry.IsNull())
            model->SelectEntry(entry, /*keepSelection=*/0);
    }
    UpdateOk();
    combo.SetFocus();
    return FALSE; // the focus is set
}

// Keeps the tab control, the page windows and the buttons in step, whether the change came from a
// click, Ctrl+Tab or the start of the dialog. shownTab is what SaveOnClose later stores. Handles
// are tested because the tree may never have been created.
void CMoveCopyExtractFilesToDlg::ShowTab(int tab)
{
    shownTab = tab;
    if (tabs.GetSafeHwnd())
        tabs.SetCurSel(tab);
    if (tree && tree->GetSafeHwnd())
        tree->ShowWindow(tab == kTreeTab ? SW_SHOW : SW_HIDE);
    if (recent.GetSafeHwnd())
        recent.ShowWindow(tab == kRecentTab ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kDeleteHistoryButton), tab == kRecentTab ? SW_SHOW : SW_HIDE);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeleteHistoryButton),
                   recent.GetSafeHwnd() && recent.GetSelectedCount() > 0);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kNewFolderButton), tab == kTreeTab && tree && tree->GetSelectedItem());
}

std::u16string CMoveCopyExtractFilesToDlg::ComboText() const
{
    CString text;
    ::GetWindowTextW(combo.GetSafeHwnd(), nullptr, 0);
    const int length = ::GetWindowTextLengthW(combo.GetSafeHwnd());
    // One place more than the reported length for the terminator. The resize below then cuts the
    // string to what was really copied, or to nothing on failure.
    std::u16string out(static_cast<size_t>(length) + 1, u'\0');
    const int copied = ::GetWindowTextW(combo.GetSafeHwnd(), out.data(), length + 1);
    out.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return out;
}

// Shows a path without adding a row: a known one selects its history row, another only fills the
// edit field. An empty path clears the combo, which also disables OK. Selecting a row from code
// sends no CBN_SELCHANGE, so OK has to be refreshed here.
void CMoveCopyExtractFilesToDlg::ShowInCombo(const std::u16string& path)
{
    if (path.empty())
    {
        combo.SetCurSel(-1);
        ::SetWindowTextW(combo.GetSafeHwnd(), u"");
        UpdateOk();
        return;
    }
    const int found = combo.FindStringExact(-1, path.c_str());
    if (found >= 0)
        combo.SetCurSel(found);
    else
    {
        combo.SetCurSel(-1);
        ::SetWindowTextW(combo.GetSafeHwnd(), path.c_str());
    }
    UpdateOk();
}

// Looks only at whether there is text. Whether the destination exists or can be written to is left
// to Accept, so that typing does not touch the disk.
void CMoveCopyExtractFilesToDlg::UpdateOk()
{
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDOK), !Trimmed(ComboText()).empty());
}

// Follows the tree's selection into the combo. A shortcut stands for its target; if that cannot be
// found, the entry is null and is treated like any other unsuitable one: the combo is emptied and
// both buttons are disabled.
void CMoveCopyExtractFilesToDlg::OnTreeSelection()
{
    if (!tree)
        return;
    const DirEntryRefCountPtr entry = tree->GetItemEntry(tree->GetSelectedItem());
    DirEntryRefCountPtr shown = entry;
    if (!shown.IsNull() && shown->IsShortcut())
    {
        DirEntryRefCountPtr target;
        shown->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        shown = target;
    }
    // Only a plain folder on the disk receives the files here.
    const bool plain = !shown.IsNull() && shown->IsFolder(FALSE, FALSE, FALSE) &&
                       shown->GetFolderKind() == FOLDER_FILE;
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kNewFolderButton), plain);
    // ShowInCombo sets OK from the text alone, so the line after it must come last to let the kind
    // of folder decide.
    ShowInCombo(plain ? EntryPathOf(shown) : std::u16string());
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDOK), plain);
}

// Runs for every item change in the list, including the ones that only deselect a row. The Delete
// button is therefore updated before the early return.
void CMoveCopyExtractFilesToDlg::OnRecentSelection()
{
    const int focused = recent.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeleteHistoryButton), recent.GetSelectedCount() > 0);
    if (focused < 0)
        return;
    const std::u16string path(recent.GetItemText(focused, 0).GetString());
    // A remembered folder that is gone empties the combo, so OK cannot be pressed for it.
    ShowInCombo(IsFolderOnDisk(path) ? path : std::u16string());
    if (model && dataManager && IsFolderOnDisk(path))
        if (const DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.c_str()); !entry.IsNull())
            model->SelectEntry(entry, /*keepSelection=*/0);
}

// Removes the selected rows from the recent list and their twins from the combo. Only these
// controls change here; the stored history is written by Accept.
void CMoveCopyExtractFilesToDlg::DeleteSelectedHistory()
{
    // The combo holds one more item at the top while a new destination is shown in it.
    const int offset = combo.GetCount() > historyCount ? 1 : 0;
    // Going from the last row up keeps the indexes of the rows still to be visited valid in both
    // lists.
    for (int i = recent.GetItemCount() - 1; i >= 0; --i)
    {
        if (!(recent.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        recent.DeleteItem(i);
        // The row owns its id list, and the pointer is lost with the row, so it is freed first.
        // CB_ERR is a failed read and not a pointer.
        if (LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(combo.GetItemData(i + offset));
            list && reinterpret_cast<LRESULT>(list) != CB_ERR)
            ShellFree(list);
        combo.DeleteString(static_cast<UINT>(i + offset));
        // Lowered together with the combo's count, so the difference between them, and with it the
        // offset, is still right at the next deletion.
        --historyCount;
    }
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kDeleteHistoryButton), FALSE);
}

// Returns true only once an existing folder that accepts files has been found or made; only then
// are the options, the history and the request changed. Every refusal leaves the dialog open for
// another try.
bool CMoveCopyExtractFilesToDlg::Accept()
{
    const std::u16string typed = Trimmed(ComboText());
    if (typed.empty())
    {
        Ask(kTextNoDestination, {}, {}, MB_OK | MB_ICONWARNING);
        return false;
    }
    std::u16string path = movecopy::ResolveDestination(typed, baseFolder);
    if (request && movecopy::DestinationInSources(path, *request))
    {
        Ask(kTextIntoItself, {}, {}, MB_OK | MB_ICONWARNING);
        return false;
    }
    bool made = false;
    DirEntryRefCountPtr entry;
    // Only an existing, writable folder leaves the loop by break. A folder made below goes round
    // once more, so it passes the same checks and gets its entry in the same place as one that was
    // already there.
    for (;;)
    {
        if (ExistsOnDisk(path))
        {
            entry = dataManager ? dataManager->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
            if (entry.IsNull())
            {
                Ask(kTextNoEntry, {}, u"\n" + path, MB_OK | MB_ICONWARNING);
                return false;
            }
            WCHAR reason[kReasonLength] = {};
            // Something that exists but is no folder leaves this null. CanCreateFiles is then not
            // asked, and the message carries no reason.
            const CVirtualFolderPtr folder = IsFolderOnDisk(path) ? entry->GetFolder() : CVirtualFolderPtr();
            if (!folder.IsNull() && folder->CanCreateFiles(path.c_str(), reason, kReasonLength))
                break;
            // Retry repeats the whole test, including whether the path still exists, so the user
            // can put things right outside the dialog first.
            if (Ask(kTextDestinationIs, path, u" " + std::u16string(reason), MB_RETRYCANCEL | MB_ICONWARNING) ==
                IDRETRY)
                continue;
            return false;
        }
        // A missing folder on a network volume is not offered for creation; the user is told and
        // has to choose again.
        if (OnNetworkMount(path))
        {
            Ask(kTextNetworkMissing, {}, {}, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (Ask(kTextDestinationIs, path, u" " + LoadText(kTextCreateIt), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        std::error_code error;
        // Makes missing parents too. The error_code form reports a failure without throwing, and
        // the folder test confirms that the path is really there.
        std::filesystem::create_directories(std::filesystem::path(U8(path)), error);
        if (error || !IsFolderOnDisk(path))
            return false;
        made = true;
    }

    // No selection reads as -1 and is stored as the first choice.
    collideAnswer = collide.GetCurSel() >= 0 ? collide.GetCurSel() : 0;
    if (options)
        options->GetMoveCopyOptions().Lock()->collideAction = collideAnswer;
    // The combo takes the resolved path in place of the typed text, and a selected row is let go,
    // before the history is saved from this window.
    combo.SetCurSel(-1);
    ::SetWindowTextW(combo.GetSafeHwnd(), path.c_str());
    SavePathHistory(combo.GetSafeHwnd(), /*putCurrent=*/true, kHistoryLimit, /*maxBytes=*/0, kProductKeyPath,
                    kHistoryValue);
    destination = path;
    if (request)
    {
        // The entry cannot be null here, because the loop ends only after that was checked. The
        // originals setting is written for a copy alone; other kinds keep what the request came
        // with.
        request->currentFolder = entry;
        if (kind == kCopyTo)
            request->includeWritable = ::IsDlgButtonChecked(GetSafeHwnd(), kWithOriginalsCheck) == BST_CHECKED;
    }
    // Every frame hears of the new folder in its parent.
    if (made)
        if (CLumioApp* app = GetLumioApp())
        {
            DirEntryRefCountPtr parent;
            entry->GetParent(parent, FALSE);
            CDirRefTable one;
            one.Add(entry);
            if (!parent.IsNull())
                app->BroadcastEntriesAdded(parent, one, /*flag=*/0);
        }
    return true;
}

// Also reached by a double click in the recent list. SaveOnClose must run before the base class
// closes the dialog, as it needs the combo's window.
void CMoveCopyExtractFilesToDlg::OnOK()
{
    if (Accept())
    {
        SaveOnClose();
        CDialog::OnOK();
    }
    else
        combo.SetFocus();
}

// OK, Cancel and WM_DESTROY all lead here, often two of them for one closing. The flag lets only
// the first through, so the combo's id lists are not freed twice.
void CMoveCopyExtractFilesToDlg::SaveOnClose()
{
    if (closed)
        return;
    closed = true;
    if (options)
        options->GetMoveCopyOptions().Lock()->tab = shownTab;
    FreePathHistoryLists(combo.GetSafeHwnd());
}

BOOL CMoveCopyExtractFilesToDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kDestinationCombo:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)
        {
            if (code == CBN_SELCHANGE && model && dataManager)
            {
                CString text;
                // When CBN_SELCHANGE arrives the edit field does not hold the new row yet, so the
                // text is read from the list.
                combo.GetLBText(combo.GetCurSel(), text);
                const std::u16string path(text.GetString() ? text.GetString() : u"");
                if (IsFolderOnDisk(path))
                    if (const DirEntryRefCountPtr entry = dataManager->GetDirEntry(path.c_str()); !entry.IsNull())
                        model->SelectEntry(entry, 0);
            }
            UpdateOk();
        }
        return TRUE;
    case kDeleteHistoryButton: DeleteSelectedHistory(); return TRUE;
    case kNewFolderButton:
        if (tree)
        {
            if (HTREEITEM item = tree->GetSelectedItem())
                tree->Expand(item, TVE_EXPAND);
            tree->CreateNewFolder();
        }
        return TRUE;
    case kHelpButton: return TRUE;
    // The page is remembered and the id lists are freed on Cancel too; the base class then closes
    // the dialog.
    case IDCANCEL: SaveOnClose(); break;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The base class sees each notification first, and its answer is returned only for those not dealt
// with here. A double click accepts the destination just when exactly one recent row is selected.
BOOL CMoveCopyExtractFilesToDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const BOOL handled = CDialog::OnNotify(wParam, lParam, pResult);
    if (hdr->idFrom == static_cast<UINT_PTR>(kTabs) && hdr->code == TCN_SELCHANGE)
        ShowTab(tabs.GetCurSel());
    else if (hdr->idFrom == static_cast<UINT_PTR>(kTreeId) && hdr->code == TVN_SELCHANGEDW)
        OnTreeSelection();
    else if (hdr->idFrom == static_cast<UINT_PTR>(kRecentListId) && hdr->code == LVN_ITEMCHANGED)
        OnRecentSelection();
    else if (hdr->idFrom == static_cast<UINT_PTR>(kRecentListId) && hdr->code == NM_DBLCLK &&
             recent.GetSelectedCount() == 1)
        OnOK();
    else
        return handled;
    return TRUE;
}

BOOL CMoveCopyExtractFilesToDlg::PreTranslateMessage(MSG* message)
{
    // Ctrl+Tab goes from one page to the other.
    if (message->message == WM_KEYDOWN && message->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000))
    {
        ShowTab(shownTab == kTreeTab ? kRecentTab : kTreeTab);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(message);
}

// Catches a window destroyed without OK or Cancel. At WM_DESTROY the child windows still exist, so
// the combo's id lists can still be reached.
LRESULT CMoveCopyExtractFilesToDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        SaveOnClose();
    return CDialog::WindowProc(message, wParam, lParam);
}

CExtractToFolderErrorDialog::CExtractToFolderErrorDialog(CWnd* parent, std::vector<std::u16string> lines)
    : CDialog(kTemplate, parent), messages(std::move(lines))
{
}

BOOL CExtractToFolderErrorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::u16string text;
    // An edit control breaks lines only at a carriage return followed by a line feed.
    for (const std::u16string& line : messages)
        text += line + u"\r\n";
    if (HWND edit = ::GetDlgItem(GetSafeHwnd(), kMessagesEdit))
        ::SetWindowTextW(edit, text.c_str());
    return TRUE;
}
