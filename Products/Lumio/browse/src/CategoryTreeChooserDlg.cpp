/*
 * Shows the catalog's categories in a tree and keeps a copy of the one the user confirms.
 * OnInitDialog takes the program's shared category tree when it belongs to the same catalog, else
 * builds its own, and puts a tree control over it. OnNotify switches OK with the selection, and
 * OnOK copies the selected category under the tree's lock. The control goes on WM_DESTROY, or in
 * the destructor at the latest.
 */
#include "Products/Lumio/browse/CategoryTreeChooserDlg.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTree.h"

#include <mutex>

namespace
{
int ChooserItemHeight(HWND window)
{
    RECT r{};
    if (!window || !::GetWindowRect(window, &r))
        return 0;
    return r.bottom - r.top;
}
} // namespace

CCategoryTreeChooserDlg::CCategoryTreeChooserDlg(IBrowser* host, CWnd* parent)
    : CDialog(kTemplate, parent), host(host)
{
}

CCategoryTreeChooserDlg::~CCategoryTreeChooserDlg() { Destroy(); }

// Reached from a failed creation, from WM_DESTROY and from the destructor; once the pointer is
// reset, a further call does nothing.
void CCategoryTreeChooserDlg::Destroy()
{
    if (tree && tree->GetSafeHwnd())
        tree->DestroyWindow();
    tree.reset();
}

BOOL CCategoryTreeChooserDlg::OnInitDialog()
{
    // OK is disabled before anything can fail, so the early returns below leave a dialog without a
    // tree that offers nothing to confirm.
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    CDataManager* data = host ? host->GetDatabase() : nullptr;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(data);
    if (!catalog || !catalog->GetCatalogAccess())
        return TRUE;
    // The program's shared tree of this catalog, else one of the dialog's own.
    if (CLumioApp* app = GetLumioApp())
        if (app->GetCategoryTreeCache().GetCatalog() == data)
            categories = app->GetCategoryTree(data, /*rebuild=*/FALSE);
    if (!categories)
        categories = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(data));
    if (!categories)
        return TRUE;
    bool icons = true;
    if (COptions* options = host->GetOptions())
        icons = options->GetCategoryTreeOptions().Lock()->showIcons != 0;
    CBaseCategoryTreeCtrl::Options o;
    o.tree = categories;
    o.flags = CBaseCategoryTreeCtrl::kCategoriesHeading | (icons ? DWORD(CBaseCategoryTreeCtrl::kIcons) : 0);
    tree = std::make_unique<CBaseCategoryTreeCtrl>(o);
    // Between the prompt and the buttons, 15 pixels in from either side.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A missing control counts as height 0. With a client area 300 wide and margins of 15, the
    // tree runs from 15 to 285.
    const RECT at{client.left + kSideMargin,
                  client.top + ChooserItemHeight(::GetDlgItem(m_hWnd, kPrompt)) + kBelowPrompt,
                  client.right - kSideMargin,
                  client.bottom - ChooserItemHeight(::GetDlgItem(m_hWnd, IDOK)) - kAboveButtons};
    if (!tree->CreateTree(this, at, kTree))
    {
        Destroy();
        return TRUE;
    }
    tree->Populate();
    if (HTREEITEM heading = tree->GetCategoriesHeading())
        tree->ExpandAll(heading);
    tree->SetFocus();
    return FALSE; // the focus is set
}

BOOL CCategoryTreeChooserDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTree && header->code == TVN_SELCHANGEDW && tree)
    {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const HTREEITEM item = change->itemNew.hItem;
        // The state is read from the control itself. A cleared selection, a multi-row item or an
        // item without a category, such as a heading, leaves OK disabled.
        const bool selected = item && (tree->GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) &&
                              !tree->IsMultiRowItem(item) && tree->GetCategoryNode(item);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), selected);
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CCategoryTreeChooserDlg::OnOK()
{
    if (tree && categories)
    {
        // The category belongs to the tree, which may be shared, so it is copied while the lock is
        // held. With nothing selected, the earlier value of the choice stays.
        std::lock_guard<std::mutex> held(categories->GetLock());
        if (const CCategory* category = tree->GetSelectedCategory())
            chosen = *category;
    }
    CDialog::OnOK();
}

LRESULT CCategoryTreeChooserDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // A parent hears WM_DESTROY before its children are destroyed, so the tree's window still
        // exists when Destroy() takes it down.
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        Destroy();
        return result;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
