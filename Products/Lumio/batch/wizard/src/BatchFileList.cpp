// The batch wizard's file list.
#include "Products/Lumio/batch/wizard/BatchFileList.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellRoutines.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Theme.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"

#include <algorithm>

int BatchRemovalFocus(const std::vector<bool>& selected)
{
    const int count = static_cast<int>(selected.size());
    int lastSelected = -1;
    for (int i = count - 1; i >= 0; --i)
        if (selected[static_cast<std::size_t>(i)])
        {
            lastSelected = i;
            break;
        }
    if (lastSelected < 0)
        return -1;
    // After the last selected one: the first that stays.
    for (int i = lastSelected + 1; i < count; ++i)
        if (!selected[static_cast<std::size_t>(i)])
            return i;
    // Nothing stays after it: the last one that stays before it.
    for (int i = lastSelected - 1; i >= 0; --i)
        if (!selected[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

BEGIN_MESSAGE_MAP(CBatchProcessFileListDlg, CDialog)
ON_WM_SIZE()
ON_BN_CLICKED(CBatchProcessFileListDlg::kAddButton, OnAdd)
ON_BN_CLICKED(CBatchProcessFileListDlg::kRemoveButton, OnRemove)
END_MESSAGE_MAP()

CBatchProcessFileListDlg::CBatchProcessFileListDlg(IBrowser* host, CDirRefTable* entries, CWnd* parent)
    : CDialog(kTemplate, parent), entries(entries), host(host)
{
}

CBatchProcessFileListDlg::~CBatchProcessFileListDlg()
{
    list.reset();
    currentEntry = DirEntryRefCountPtr();
}

BOOL CBatchProcessFileListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UxTheme_EnableThemeDialogTexture(GetSafeHwnd(), ETDT_ENABLETAB);
    if (!list && host)
    {
        FileListControllerOptions options;
        options.host = host;
        options.dataManager = host->GetDatabase();
        list = std::make_unique<CSelectItemsFileList>(options, CSelectItemsFileList::kChosenList, nullptr);
        CRect client;
        GetClientRect(&client);
        if (!list->CreateList(this, kListId, client))
            list.reset();
        else
        {
            // Thumbnails of 100 x 100 without hot tracking (the list's own style).
            list->SetEntries(entries ? *entries : CDirRefTable());
            if (CFileListCtrl* control = list->GetList())
                control->ResetItemCount(0);
            list->SelectFirst();
        }
    }
    Layout();
    return TRUE;
}

BOOL CBatchProcessFileListDlg::PreTranslateMessage(MSG* msg)
{
    CWnd* parent = GetParent();
    return parent ? parent->PreTranslateMessage(msg) : FALSE;
}

void CBatchProcessFileListDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout();
}

void CBatchProcessFileListDlg::Layout()
{
    if (!list || !list->GetList() || !list->GetList()->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CWnd* add = GetDlgItem(kAddButton);
    CWnd* remove = GetDlgItem(kRemoveButton);
    int buttonsTop = client.bottom - kMargin;
    if (add && remove)
    {
        CRect r, a;
        remove->GetWindowRect(&r);
        add->GetWindowRect(&a);
        const int rw = r.Width(), rh = r.Height(), aw = a.Width(), ah = a.Height();
        const int rx = client.right - kMargin - rw, ry = client.bottom - kMargin - rh;
        remove->MoveWindow(rx, ry, rw, rh);
        add->MoveWindow(rx - kMargin - aw, ry, aw, ah);
        buttonsTop = ry;
    }
    list->GetList()->MoveWindow(kMargin, kMargin, std::max(0, client.Width() - 2 * kMargin),
                                std::max(0, buttonsTop - 2 * kMargin));
}

CDirRefTable CBatchProcessFileListDlg::GetEntries() const
{
    CDirRefTable all;
    if (list)
        list->CopyEntries(all);
    return all;
}

int CBatchProcessFileListDlg::GetFileCount() const { return GetEntries().GetCount(); }

void CBatchProcessFileListDlg::CheckCurrentItem()
{
    if (!list)
        return;
    CDirRefTable selected;
    list->GetSelectedEntries(selected);
    if (CWnd* remove = GetDlgItem(kRemoveButton))
        remove->EnableWindow(selected.GetCount() > 0);
    const DirEntryRefCountPtr focused = list->GetFocusedEntry();
    if (focused == currentEntry)
    {
        Notify(nullptr);
        return;
    }
    currentEntry = focused;
    BPThumbnailUT update(currentEntry);
    Notify(&update);
}

void CBatchProcessFileListDlg::AddPaths(const std::vector<std::u16string>& paths)
{
    if (!list)
        return;
    CDirRefTable table = GetEntries();
    CDataManager* data = host ? host->GetDatabase() : nullptr;
    bool refused = false;
    for (const std::u16string& path : paths)
    {
        DirEntryRefCountPtr entry = data ? data->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
        const CWideString shown = entry.IsNull() ? CWideString() : entry->GetPath(/*followShortcut=*/FALSE);
        if (entry.IsNull() || !shown.GetText() || !IsStillImageFile(shown.GetText()))
        {
            refused = true;
            continue;
        }
        bool known = false;
        for (int i = 0; i < table.GetCount() && !known; ++i)
            known = table.GetAt(i) == entry;
        if (!known)
            table.Add(entry);
    }
    list->SetEntries(table);
    if (CFileListCtrl* control = list->GetList())
    {
        control->ResetItemCount(std::max(0, control->GetFocusedIndex()));
        control->EnsureVisible(std::max(0, control->GetFocusedIndex()));
    }
    if (refused)
    {
        WCHAR text[512] = {};
        ::LoadStringW(AfxGetResourceHandle(), kTextRefused, text, 512);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
}

void CBatchProcessFileListDlg::OnAdd()
{
    std::vector<std::u16string> paths;
    bool ok = false;
    if (choosePaths)
        ok = choosePaths(paths);
    else if (host)
    {
        WCHAR title[256] = {};
        ::LoadStringW(AfxGetResourceHandle(), kTextAddTitle, title, 256);
        const std::string narrow = CString(title).ToUtf8();
        CXP_SelectRequest request{};
        request.size = CXP_SELECT_REQUEST_SIZE;
        request.title = narrow.c_str();
        request.value28 = -1;
        CCXSelectItemsDialog dialog(&request, host, this);
        ok = dialog.Run(/*unicodeCheck=*/false, paths) == IDOK;
    }
    if (ok)
        AddPaths(paths);
    if (list)
        list->SelectFirst();
}

void CBatchProcessFileListDlg::OnRemove() { RemoveSelected(); }

void CBatchProcessFileListDlg::RemoveSelected()
{
    if (!list || !list->GetList() || GetFileCount() == 0)
        return;
    const CDirRefTable all = GetEntries();
    std::vector<bool> selected(static_cast<std::size_t>(all.GetCount()));
    for (int i = 0; i < all.GetCount(); ++i)
        selected[static_cast<std::size_t>(i)] = list->GetList()->IsSelected(i);
    const int focus = BatchRemovalFocus(selected);
    const DirEntryRefCountPtr next = focus >= 0 ? all.GetAt(focus) : DirEntryRefCountPtr();
    list->RemoveSelected();
    if (!next.IsNull())
        list->SelectEntriesById({next->GetUniqueID()}, next->GetUniqueID());
    if (entries)
        *entries = GetEntries();
}
