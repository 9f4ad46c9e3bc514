/*
 * Lets the user pick one entry from a folder tree inside a dialog. OnInitDialog builds a model
 * from the host's database and options, then a tree control over that model. OnNotify follows the
 * control's selection to switch the OK button, and OnOK copies the caret item's entry into chosen,
 * where it outlives the tree. The dialog owns both model and control, and Destroy takes them down
 * in a fixed order after WM_DESTROY, after a failed creation and from the destructor.
 */
#include "Products/Lumio/browse/FolderTreeChooserDlg.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"

namespace
{
// The chooser's tree draws the tree view's own buttons.
class ChooserTree : public CBaseFolderTreeCtrl
{
public:
    explicit ChooserTree(const Options& options) : CBaseFolderTreeCtrl(options) { drawOwnGlyphs = FALSE; }
};

// Measured in screen coordinates, which is fine for a height. A control that does not exist counts
// as 0, so the layout below still works without it.
int HeightOf(HWND window)
{
    RECT r{};
    if (!window || !::GetWindowRect(window, &r))
        return 0;
    return r.bottom - r.top;
}
} // namespace

CFolderTreeChooserDlg::CFolderTreeChooserDlg(IBrowser* host, CWnd* parent) : CDialog(kTemplate, parent), host(host) {}

CFolderTreeChooserDlg::~CFolderTreeChooserDlg() { Destroy(); }

void CFolderTreeChooserDlg::Destroy()
{
    // The control goes first because it holds a plain pointer to the model and detaches from it
    // while closing. The model's workers are stopped before the model is freed. Each step tests
    // its pointer, so a second call does nothing.
    if (tree && tree->GetSafeHwnd())
        tree->DestroyWindow();
    tree.reset();
    if (model)
        model->StopWorkers();
    model.reset();
}

BOOL CFolderTreeChooserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    // Without a host or a database the dialog still opens, but it has no tree and OK stays
    // disabled.
    CDataManager* dm = host ? host->GetDatabase() : nullptr;
    if (!dm)
        return TRUE;
    // The folder pane's model, without the folder test on the children.
    CFolderTree::Options m;
    m.root = dm->GetFixedRoot(CFolderFactory::RootOfAll);
    m.dataManager = dm;
    m.acceptAnyEntry = TRUE;
    m.probeOption = 0;
    if (COptions* options = host->GetOptions())
    {
        m.showArchives = options->GetBrowserOptions().Lock()->showArchivesInTree;
        m.showHidden = options->GetFileListOptions().Lock()->showHiddenFiles;
    }
    if (m.root.IsNull())
        return TRUE;
    model = std::make_unique<CFolderTree>(m);
    CBaseFolderTreeCtrl::Options t;
    t.host = host;
    t.model = model.get();
    t.styleFlags = kChooserStyleFlags;
    tree = std::make_unique<ChooserTree>(t);
    // Between the prompt and the buttons, 15 pixels in from either side.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With a client area 300 wide and the 15 pixel margin, the tree runs from 15 to 285.
    RECT at{client.left + kSideMargin, client.top + HeightOf(::GetDlgItem(m_hWnd, kPrompt)) + kBelowPrompt,
            client.right - kSideMargin, client.bottom - HeightOf(::GetDlgItem(m_hWnd, IDOK)) - kAboveButtons};
    if (!tree->CreateTree(this, at, kTree,
                          WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASBUTTONS))
    {
        Destroy();
        return TRUE;
    }
    tree->SetFocus();
    return FALSE; // the focus is set
}

BOOL CFolderTreeChooserDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTree && header->code == TVN_SELCHANGEDW)
    {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const HTREEITEM item = change->itemNew.hItem;
        // The new item is null when the selection is cleared, and the item's state is read back
        // from the control, so OK is enabled only while an item really is selected.
        const bool selected = item && tree && (tree->GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), selected);
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CFolderTreeChooserDlg::OnOK()
{
    // With no tree or no caret item, chosen keeps the value it had.
    if (tree)
        if (HTREEITEM caret = tree->GetCaretItem())
            chosen = tree->GetItemEntry(caret);
    CDialog::OnOK();
}

LRESULT CFolderTreeChooserDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // The dialog's child windows still exist while it handles WM_DESTROY, so the tree can be
        // closed here before the model it draws from is freed.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        Destroy();
        return result;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
