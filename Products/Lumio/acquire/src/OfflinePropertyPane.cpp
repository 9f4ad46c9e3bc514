/*
 * Runs a child pane with two tabs, a property list and a category tree, that edit a shared set of
 * import file objects. CreatePane makes the window and Initialize then builds the tab strip and
 * both pages; until that is done, several calls return without effect. SetFiles, or SetDefaultMode
 * with an object the pane owns, goes through Show, which hands the same raw pointers to both
 * pages. A tick in the tree travels as kClickMessage to the categories page, which rewrites the
 * categories of the objects and tells the owner window. Presets are filled from the pages and
 * loaded back into them.
 */
#include "Products/Lumio/acquire/OfflinePropertyPane.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/acquire/OfflinePropertyList.h"
#include "Products/Lumio/acquire/OfflinePropertyPages.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/metadata/MetadataTexts.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"

#include <algorithm>
#include <map>

namespace
{
constexpr const WCHAR* kPageClass = u"LumioOfflinePage";
constexpr const WCHAR* kPaneClass = u"LumioOfflinePane";
constexpr UINT kNewCategoryName = 1364;   // the name a new category starts with
constexpr UINT kNewPersonName = 1247;     // the same below the special root

// Looks the class up first, so creating a second pane or page does not register the name again. No
// background brush is set, which leaves erasing to the window procedures below. AfxWndProc routes
// messages to the MFC object that CreateEx attaches to the window.
void RegisterClassOnce(const WCHAR* name)
{
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, name, &wc))
        return;
    wc.lpfnWndProc = AfxWndProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The application's shared category tree of the host's catalog (one of the
// pane's own without the application).
std::shared_ptr<CCategoryTree> SharedTreeOf(IBrowser* host)
{
    // Without a host or its catalog there is no tree, and the categories page then runs with a
    // null tree that Fill and NewCategory check for.
    CDataManager* catalog = host ? host->GetDatabase() : nullptr;
    if (!catalog)
        return nullptr;
    if (CLumioApp* app = GetLumioApp())
        if (auto tree = app->GetCategoryTreeCache().GetTree(catalog, /*rebuild=*/FALSE))
            return tree;
    // Reached without an application object and also when its cache returns no tree. The result is
    // null if no build service is set.
    const CategoryTreeServices services = GetCategoryTreeServices();
    return services.build ? services.build(catalog) : nullptr;
}
} // namespace

CString OfflineLabelText(UINT id)
{
    // The application's own strings win; the metadata strings are asked only when the first lookup
    // gives an empty text.
    CString text = LoadAppString(id);
    if (text.IsEmpty())
        text = CString(LoadMetadataString(nullptr, id).GetText());
    return text;
}

// ---- the pane ---------------------------------------------------------------------

COfflinePropertyPane::COfflinePropertyPane(OfflinePropertyPaneOptions options) : host(options.host) {}

COfflinePropertyPane::~COfflinePropertyPane()
{
    // The pages and the tab strip are children of the pane's window, so they go before it. The
    // categories page works on a raw pointer into categoryTree, which as a member still exists
    // while this body runs.
    if (created)
    {
        tabs.reset();
        categoriesPage.reset();
        metadataPage.reset();
    }
    if (GetSafeHwnd())
        DestroyWindow();
    // Released last, because in default mode the pages hold raw pointers to this object until they
    // are destroyed above.
    defaultObject.reset();
}

// Puts the pane in the place of a dialog placeholder and takes over its control id. Returns false
// if the window cannot be created, and by then the placeholder is already destroyed.
bool COfflinePropertyPane::CreatePane(CWnd* parent, UINT placeholderId, const RECT& rect)
{
    RegisterClassOnce(kPaneClass);
    HWND placeholder = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(placeholderId));
    // The neighbour in the z-order has to be read while the placeholder still exists. Dialogs tab
    // through controls in z-order, so inserting the pane behind this neighbour keeps the
    // placeholder's tab position. With no neighbour the pane goes to the top, which is the first
    // position.
    const HWND after = placeholder ? ::GetWindow(placeholder, GW_HWNDPREV) : nullptr;
    if (placeholder)
        ::DestroyWindow(placeholder);
    if (!CreateEx(WS_EX_CONTROLPARENT, kPaneClass, u"ImportPropertyPane", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect,
                  parent, placeholderId))
        return false;
    ::SetWindowPos(GetSafeHwnd(), after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

int COfflinePropertyPane::Initialize(HKEY root, const std::u16string& path)
{
    // A second call changes nothing and keeps the first settings location.
    if (created)
        return 1;
    settingsRoot = root;
    settingsPath = path;
    tabs = std::make_unique<CPropertyTabCtrl>();
    tabs->Create(this, kTabStrip);
    tabs->ShowWindow(SW_SHOW);
    tabs->AddTab(OfflineLabelText(IDS_METADATA_TAB), kMetadataTab);
    tabs->AddTab(OfflineLabelText(IDS_CATEGORIES_TAB), kCategoriesTab);
    CWnd* owner = GetParent();
    metadataPage = std::make_unique<COfflinePropsMetadataDlg>(host, owner);
    metadataPage->Create(this, kMetadataPage);
    categoryTree = SharedTreeOf(host);
    // The page gets a plain pointer, and the tree items store node pointers as well. The shared
    // pointer in categoryTree keeps all of them valid, so it must not be replaced while the page
    // exists.
    categoriesPage = std::make_unique<COfflinePropsCategoriesDlg>(categoryTree.get(), owner);
    categoriesPage->Create(this, kCategoriesPage);
    int tab = kMetadataTab;
    if (settingsRoot)
    {
        CSettingsKey key(settingsRoot, settingsPath.c_str());
        tab = static_cast<int>(key.GetDWORD(kTabValue, kMetadataTab));
    }
    // A stored value that matches neither tab falls back to the metadata tab, as does a pane
    // without a settings root.
    if (tab != kMetadataTab && tab != kCategoriesTab)
        tab = kMetadataTab;
    tabs->SelectByValue(tab);
    // Both pages are created hidden, so this call is what shows the first one. It needs both page
    // pointers, which is why it comes after their creation.
    OnTabChanged();
    // Set before Layout, which returns at once while the flag is false. Size messages that arrive
    // during the construction above are ignored for the same reason.
    created = true;
    Layout();
    return 1;
}

// Asks the windows and not the tab strip. IsWindowVisible also requires visible parents, so the
// result is 0 while the pane or its dialog is hidden.
int COfflinePropertyPane::GetShownTab() const
{
    if (metadataPage && metadataPage->IsWindowVisible())
        return kMetadataTab;
    if (categoriesPage && categoriesPage->IsWindowVisible())
        return kCategoriesTab;
    return 0;
}

void COfflinePropertyPane::ShowTab(int tab)
{
    if (tabs)
        tabs->SelectAndNotify(tab);
}

void COfflinePropertyPane::OnTabChanged()
{
    if (!tabs || tabs->GetSelectedIndex() < 0)
        return;
    const int tab = tabs->GetSelectedValue();
    // The choice is stored on each change, including the first one made by Initialize. A null root
    // means nothing is remembered.
    if (settingsRoot)
    {
        CSettingsKey key(settingsRoot, settingsPath.c_str());
        key.SetDWORD(kTabValue, static_cast<DWORD>(tab));
    }
    if (tab != kMetadataTab && tab != kCategoriesTab)
        return;
    metadataPage->ShowWindow(SW_HIDE);
    categoriesPage->ShowWindow(SW_HIDE);
    CWnd* shown = tab == kMetadataTab ? static_cast<CWnd*>(metadataPage.get()) : categoriesPage.get();
    shown->ShowWindow(SW_SHOW);
    // Focus moves only if the pane itself is on screen, so a hidden pane does not take it. The
    // page passes the focus on to its list or tree.
    if (::IsWindowVisible(GetSafeHwnd()))
        shown->SetFocus();
}

// Turning the mode on makes a fresh default object and shows it in place of the files. Turning it
// off leaves that object on display until the next SetFiles, which is ignored while the mode is
// on.
void COfflinePropertyPane::SetDefaultMode(bool on, CImportInfo* import)
{
    if (on)
    {
        defaultObject = std::make_unique<CImportFileMetadata>(import);
        Show({defaultObject.get()});
    }
    defaultMode = on;
}

void COfflinePropertyPane::SetFiles(const std::vector<CImportFileMetadata*>& objects)
{
    if (defaultMode)
        return;
    Show(objects);
}

void COfflinePropertyPane::Show(const std::vector<CImportFileMetadata*>& objects)
{
    // Stores pointers without taking ownership, so the caller's objects must outlive their time in
    // the pane.
    edited = objects;
    if (!created && !(metadataPage && categoriesPage))
        return;
    if (categoriesPage)
        categoriesPage->SetFiles(edited);
    if (metadataPage)
        metadataPage->SetFiles(edited);
}

void COfflinePropertyPane::ClearAll()
{
    if (!created)
        return;
    for (CImportFileMetadata* object : edited)
        if (object)
        {
            object->ClearValues();
            object->SetCategories({});
        }
    // Hands the same list to the pages again so that they read the emptied objects and drop the
    // old values and ticks.
    Show(edited);
}

void COfflinePropertyPane::CopyDefaultToCheckedFiles()
{
    // The file list is reached through the default object's import, so each link is checked: the
    // mode, the object, the import and then the list.
    if (!defaultMode || !defaultObject || !defaultObject->GetImportInfo())
        return;
    CImportFLController* files = defaultObject->GetImportInfo()->GetFileList();
    if (!files)
        return;
    files->CopyDefaultToCheckedFiles(*defaultObject);
}

void COfflinePropertyPane::SaveToPreset(ImportOrganizePreset& preset)
{
    if (!created)
        return;
    metadataPage->SaveToPreset(preset);
    categoriesPage->SaveToPreset(preset);
}

void COfflinePropertyPane::LoadFromPreset(const ImportOrganizePreset& preset)
{
    if (!created)
        return;
    metadataPage->LoadFromPreset(preset);
    categoriesPage->LoadFromPreset(preset);
}

// Places the tab strip along the bottom and gives both pages the same area above it, so switching
// tabs needs no new layout. In a client area of 300 by 200 with a strip of 24, the strip starts at
// y 176 and the pages take 298 by 175 from (1, 1).
void COfflinePropertyPane::Layout()
{
    if (!created)
        return;
    RECT client{};
    GetClientRect(&client);
    const int strip = tabs->GetStripHeight();
    tabs->MoveWindow(0, client.bottom - strip, client.right, strip);
    // The inset of one pixel leaves room for the border that Paint draws. The lower bound of 1
    // keeps width and height from going negative: a client width of 0 gives a right edge of 1 and
    // a page width of 0.
    const RECT page{1, 1, std::max<LONG>(1, client.right - 1), std::max<LONG>(1, client.bottom - strip)};
    for (CWnd* one : {static_cast<CWnd*>(metadataPage.get()), static_cast<CWnd*>(categoriesPage.get())})
        one->MoveWindow(page.left, page.top, page.right - page.left, page.bottom - page.top);
}

void COfflinePropertyPane::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    RECT client{};
    GetClientRect(&client);
    const int bottom = client.bottom - (tabs ? tabs->GetStripHeight() : 0);
    HBRUSH border = CreateSolidBrush(GetSchemeColor<154>());
    // Left, top and right edges, each one pixel thick. The bottom is left open because the tab
    // strip joins there.
    const RECT edges[3] = {{0, 0, 1, bottom}, {0, 0, client.right, 1}, {client.right - 1, 0, client.right, bottom}};
    for (const RECT& edge : edges)
        FillRect(dc, &edge, border);
    DeleteObject(border);
    ::EndPaint(GetSafeHwnd(), &ps);
}

LRESULT COfflinePropertyPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: Layout(); return 0;
    // Reports the background as handled without drawing; the border comes from Paint and the
    // children cover the area inside.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->idFrom == kTabStrip &&
            reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE)
        {
            OnTabChanged();
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- what the pages share ---------------------------------------------------------

COfflinePropertyDialog::~COfflinePropertyDialog()
{
    if (brush)
        DeleteObject(brush);
    // The derived page is already destroyed at this point, so messages sent by DestroyWindow reach
    // this class's WindowProc and no longer touch the page's list or tree.
    if (GetSafeHwnd())
        DestroyWindow();
}

// The page starts hidden, without WS_VISIBLE, and with a token size. OnTabChanged shows it and
// Layout gives it its real bounds.
bool COfflinePropertyDialog::CreatePage(CWnd* parent, const WCHAR* name, UINT id)
{
    RegisterClassOnce(kPageClass);
    return CreateEx(WS_EX_CONTROLPARENT, kPageClass, name, WS_CHILD, RECT{0, 0, 10, 10}, parent, id) != FALSE;
}

LRESULT COfflinePropertyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    {
        // Read-only and disabled edit controls send WM_CTLCOLORSTATIC, so they take the page
        // colours and not the edit colours.
        const bool edit = message == WM_CTLCOLOREDIT;
        if (brush)
            DeleteObject(brush);
        // Windows uses the returned brush after the handler ends and does not free it. It is
        // therefore kept in the member and deleted when the next colour message arrives or the
        // page is destroyed.
        brush = CreateSolidBrush(edit ? GetSchemeColor<152>() : GetSchemeColor<6>());
        SetBkColor(reinterpret_cast<HDC>(wParam), edit ? GetSchemeColor<152>() : GetSchemeColor<6>());
        SetTextColor(reinterpret_cast<HDC>(wParam), edit ? GetSchemeColor<153>() : GetSchemeColor<7>());
        return reinterpret_cast<LRESULT>(brush);
    }
    case WM_ERASEBKGND:
    {
        RECT client{};
        GetClientRect(&client);
        HBRUSH ground = CreateSolidBrush(GetSchemeColor<6>());
        FillRect(reinterpret_cast<HDC>(wParam), &client, ground);
        DeleteObject(ground);
        return 1;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the metadata page ------------------------------------------------------------

COfflinePropsMetadataDlg::COfflinePropsMetadataDlg(IBrowser* host, CWnd* owner) : host(host), owner(owner) {}

// The list window is a child of the page, so it is destroyed here, before the base destructor
// destroys the page window.
COfflinePropsMetadataDlg::~COfflinePropsMetadataDlg() { list.reset(); }

bool COfflinePropsMetadataDlg::Create(CWnd* parent, UINT id)
{
    if (!CreatePage(parent, u"LumioMetadataCtrl", id))
        return false;
    list = std::make_unique<lumio::COfflinePropertyList>(lumio::OfflinePropertyListOptions{
        .host = host, .buttonTags = {22, 358}, .multiValue = 1, .owner = owner});
    RECT client{};
    // At this point the page still has its token size; the WM_SIZE that follows from the pane's
    // Layout fits the list.
    GetClientRect(&client);
    return list->CreateList(this, lumio::COfflinePropertyList::kListId, client);
}

void COfflinePropsMetadataDlg::SetFiles(const std::vector<CImportFileMetadata*>& objects)
{
    edited = objects;
    if (list)
        list->SetFiles(objects);
}

void COfflinePropsMetadataDlg::SaveToPreset(ImportOrganizePreset& preset)
{
    if (list)
        list->SaveToPreset(preset);
}

void COfflinePropsMetadataDlg::LoadFromPreset(const ImportOrganizePreset& preset)
{
    if (list)
        list->LoadFromPreset(preset);
}

LRESULT COfflinePropsMetadataDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        // CreatePage already causes a size message before the list exists, hence the check.
        if (list && list->GetSafeHwnd())
            list->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS:
        if (list && list->GetSafeHwnd())
            list->SetFocus();
        return 0;
    default: break;
    }
    return COfflinePropertyDialog::WindowProc(message, wParam, lParam);
}

// ---- the category tree ------------------------------------------------------------

COfflineCategoryTreeCtrl::~COfflineCategoryTreeCtrl()
{
    if (GetSafeHwnd())
        DestroyWindow();
    // A tree view does not free its image lists, so this is done by hand once its window is gone.
    if (states)
        ImageList_Destroy(states);
}

bool COfflineCategoryTreeCtrl::CreateTree(CWnd* parent, UINT id)
{
    RECT client{};
    parent->GetClientRect(&client);
    if (!Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, client, parent,
                id))
        return false;
    SetUp();
    return true;
}

void COfflineCategoryTreeCtrl::SetUp()
{
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP);
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    if (states)
        ImageList_Destroy(states);
    states = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 1);
    // The position of an icon here is the state index that SetStateImage selects, so the array
    // order must match the kState constants. A tree view draws no state image for index 0.
    for (UINT icon : kStateIcons)
        if (HICON picture = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            ImageList_AddIcon(states, picture);
    SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
    DeleteAllItems();
    Fill();
}

void COfflineCategoryTreeCtrl::Fill()
{
    DeleteAllItems();
    if (!tree)
        return;
    // Held for the whole recursion, because FillBelow follows the nodes' child and sibling links.
    // std::mutex is not recursive, so FillBelow must not lock it again.
    std::lock_guard<std::mutex> held(tree->GetLock());
    FillBelow(nullptr, TVI_ROOT);
}

// Adds the children of a node and then, through recursion, everything below them. A null node
// stands for the root, whose children become the top level.
void COfflineCategoryTreeCtrl::FillBelow(void* parentNode, HTREEITEM parent)
{
    auto* node = static_cast<CCategoryTree::CCategoryTreeNode*>(parentNode);
    auto* child = node ? node->FirstChild() : static_cast<CCategoryTree::CCategoryTreeNode*>(tree->GetRoot()->GetFirstChild());
    for (; child; child = child->NextSibling())
    {
        // A node without a category is left out together with its whole subtree.
        if (!child->GetCategory())
            continue;
        const CString name = child->GetCategory()->GetName();
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_SORT; // every level by name
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        insert.item.pszText = const_cast<LPWSTR>(name.GetString());
        // The item keeps the node pointer itself, which the other methods cast back to read the
        // category. The nodes must therefore outlive the items.
        insert.item.lParam = reinterpret_cast<LPARAM>(child);
        insert.item.state = INDEXTOSTATEIMAGEMASK(kStateNone);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        HTREEITEM item = InsertItem(&insert);
        FillBelow(child, item);
    }
}

int COfflineCategoryTreeCtrl::GetItemStateImage(HTREEITEM item) const
{
    // The state index sits in bits 12 to 15 of the item state: index 2 is stored as 0x2000 and
    // comes back as 2.
    return static_cast<int>((GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12);
}

void COfflineCategoryTreeCtrl::SetStateImage(HTREEITEM item, int state)
{
    SetItemState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
}

namespace
{
// Every item depth first, in display order.
template <class Visit> void WalkItems(const CTreeCtrl& tree, HTREEITEM from, Visit&& visit)
{
    // A null start item ends the loop at once, which is how the recursion stops at leaves and how
    // an empty tree is handled. The next sibling is read after the visit, so a visitor must not
    // delete the item it is given.
    for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item))
    {
        visit(item);
        WalkItems(tree, tree.GetChildItem(item), visit);
    }
}

INT64 CategoryOfItem(const CTreeCtrl& tree, HTREEITEM item)
{
    auto* node = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(tree.GetItemData(item));
    return node && node->GetCategory() ? node->GetCategory()->GetID() : 0;
}
} // namespace

// Clears each item before looking for its record, so ticks from the previous selection do not
// remain. A category held by part of the files gets kStateSome, one held by all of them kStateAll.
void COfflineCategoryTreeCtrl::ShowAssignment(const std::vector<AssignedMultiValue>& records)
{
    WalkItems(*this, GetRootItem(), [&](HTREEITEM item) {
        SetStateImage(item, kStateNone);
        const INT64 id = CategoryOfItem(*this, item);
        for (const AssignedMultiValue& record : records)
            if (record.valueId == id)
                SetStateImage(item, record.partial ? kStateSome : kStateAll);
    });
}

void COfflineCategoryTreeCtrl::GetAssigned(std::vector<INT64>& out) const
{
    WalkItems(*this, GetRootItem(), [&](HTREEITEM item) {
        const int state = GetItemStateImage(item);
        // A partly assigned category counts as assigned here, so a preset saved from several files
        // gets the union of their ticked categories.
        if (state == kStateAll || state == kStateSome)
            out.push_back(CategoryOfItem(*this, item));
    });
}

HTREEITEM COfflineCategoryTreeCtrl::FindCategory(INT64 id) const
{
    HTREEITEM found = nullptr;
    WalkItems(*this, GetRootItem(), [&](HTREEITEM item) {
        // The walk cannot stop early, so the test on found keeps the first match. The result is
        // null if no item has the id.
        if (!found && CategoryOfItem(*this, item) == id)
            found = item;
    });
    return found;
}

// Takes a point in client coordinates. A hit on an item's label makes that category the proposed
// parent; otherwise the dialog starts without one.
void COfflineCategoryTreeCtrl::NewCategory(POINT client)
{
    if (!tree)
        return;
    UINT flags = 0;
    HTREEITEM on = HitTest(CPoint(client), &flags);
    CCategoryTree::CCategoryTreeNode* parentNode = nullptr;
    UINT defaultName = kNewCategoryName;
    if (on && (flags & TVHT_ONITEMLABEL))
    {
        parentNode = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(GetItemData(on));
        // Guards the look at the special root and is released at the end of this block, so the
        // lock is not held while the modal dialog is open.
        std::lock_guard<std::mutex> held(tree->GetLock());
        CCategoryTree::CCategoryTreeNode* special = tree->GetDefaultRoot(/*create=*/FALSE);
        if (special && special->GetCategory() && parentNode && parentNode->GetCategory() &&
            special->GetCategory()->GetRootID() == parentNode->GetCategory()->GetRootID())
            defaultName = kNewPersonName;
    }
    CCategoryCreateDlg create(this, tree, parentNode, defaultName);
    if (create.DoModal() != IDOK || !create.GetResultNode())
        return;
    CCategoryTree::CCategoryTreeNode* made = create.GetResultNode();
    // The parent is taken from the node that was made, not from the item under the mouse. If that
    // parent has no item in the tree, the new one is added at the top level.
    CCategoryTree::CCategoryTreeNode* madeParent = made->Parent();
    HTREEITEM parentItem = TVI_ROOT;
    if (madeParent && madeParent->GetCategory())
        if (HTREEITEM found = FindCategory(madeParent->GetCategory()->GetID()))
            parentItem = found;
    const CString name = made->GetCategory() ? made->GetCategory()->GetName() : CString();
    TVINSERTSTRUCTW insert{};
    insert.hParent = parentItem;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    insert.item.lParam = reinterpret_cast<LPARAM>(made);
    insert.item.state = INDEXTOSTATEIMAGEMASK(kStateNone);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    InsertItem(&insert);
    if (on)
        Expand(on, TVE_EXPAND);
}

void COfflineCategoryTreeCtrl::ToggleItem(HTREEITEM item)
{
    const int old = GetItemStateImage(item);
    // A partial tick counts as set, so the first click on it removes the category from all files
    // and a second click assigns it to all.
    const int now = old == kStateAll || old == kStateSome ? kStateNone : kStateAll;
    SetStateImage(item, now);
    // The parent page changes the file objects; the tree only shows the new state and reports the
    // category id with it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(kClickMessage, static_cast<WPARAM>(CategoryOfItem(*this, item)),
                            now == kStateNone ? kNotAssigned : kAssigned);
}

void COfflineCategoryTreeCtrl::OnContextMenu(POINT screen)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenu));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    // Runs from the end, because deleting by position moves the later entries down. Separators go
    // too, since their id differs from the command.
    for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i)
        if (GetMenuItemID(popup, i) != kNewCategoryCommand)
            DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 if the menu was dismissed,
    // instead of posting WM_COMMAND.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, GetSafeHwnd(), nullptr));
    ::PostMessageW(GetSafeHwnd(), WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (command == kNewCategoryCommand)
    {
        // The menu needs screen coordinates but the hit test in NewCategory needs client ones, so
        // the point is converted.
        POINT client = screen;
        ScreenToClient(&client);
        NewCategory(client);
    }
}

LRESULT COfflineCategoryTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        UINT flags = 0;
        const CPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        HTREEITEM item = HitTest(at, &flags);
        // A click on the tick box is consumed here, so the tree view neither selects the item nor
        // handles the click itself.
        if (item && (flags & TVHT_ONITEMSTATEICON))
        {
            ToggleItem(item);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        // Space ticks the selected category as a click on its box does.
        if (wParam == VK_SPACE)
            if (HTREEITEM item = GetSelectedItem())
            {
                ToggleItem(item);
                return 0;
            }
        break;
    case WM_CHAR:
        // The space key also produces a character message after WM_KEYDOWN. It is swallowed so
        // that the tree view does not take it as the start of a search by typing.
        if (wParam == u' ')
            return 0;
        break;
    case WM_RBUTTONDOWN:
    {
        UINT flags = 0;
        HTREEITEM item = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), &flags);
        // A tree view does not move its selection on a right click, so the item is selected here
        // before the context menu opens.
        if (item && (flags & TVHT_ONITEMLABEL))
            SelectItem(item);
        break;
    }
    case WM_CONTEXTMENU: OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    default: break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

// ---- the categories page ------------------------------------------------------------

COfflinePropsCategoriesDlg::COfflinePropsCategoriesDlg(CCategoryTree* tree, CWnd* owner)
    : tree(tree), owner(owner), treeCtrl(tree)
{
}

// The tree control is a member, so it is destroyed before the base destructor removes the page
// window that contains it.
COfflinePropsCategoriesDlg::~COfflinePropsCategoriesDlg() = default;

bool COfflinePropsCategoriesDlg::Create(CWnd* parent, UINT id)
{
    return CreatePage(parent, u"LumioCategoriesCtrl", id) && treeCtrl.CreateTree(this, kTreeId);
}

void COfflinePropsCategoriesDlg::SetFiles(const std::vector<CImportFileMetadata*>& objects)
{
    edited = objects;
    Refresh();
}

// Counts how many of the edited objects hold each category. With three files holding {5, 7}, {5}
// and {5}, category 5 has 3 holders and gets a full tick, while 7 has 1 and gets a partial one.
// The count relies on an object listing a category once. Without files there are no records and
// all ticks are cleared.
void COfflinePropsCategoriesDlg::Refresh()
{
    std::vector<AssignedMultiValue> records;
    for (CImportFileMetadata* object : edited)
    {
        std::vector<INT64> ids;
        object->GetCategories(ids);
        for (INT64 id : ids)
        {
            auto found = std::find_if(records.begin(), records.end(),
                                      [id](const AssignedMultiValue& r) { return r.valueId == id; });
            if (found == records.end())
                records.push_back({id, 1, 0});
            else
                ++found->holders;
        }
    }
    for (AssignedMultiValue& record : records)
        record.partial = record.holders < static_cast<int>(edited.size()) ? 1 : 0;
    if (treeCtrl.GetSafeHwnd())
        treeCtrl.ShowAssignment(records);
}

void COfflinePropsCategoriesDlg::OnCategoryClicked(INT64 category, LPARAM state)
{
    for (CImportFileMetadata* object : edited)
    {
        std::vector<INT64> ids;
        object->GetCategories(ids);
        // Removing the id first and adding it back only for kAssigned avoids a duplicate in files
        // that already had it. For a file with {5, 7}, assigning 5 gives {7, 5} and unassigning it
        // gives {7}.
        if (auto found = std::find(ids.begin(), ids.end(), category); found != ids.end())
            ids.erase(found);
        if (state == COfflineCategoryTreeCtrl::kAssigned)
            ids.push_back(category);
        object->SetCategories(ids);
    }
    // Sent after the loop, so the owner finds all objects updated. No Refresh is needed, as
    // ToggleItem has already set the tick.
    if (owner)
        owner->SendMessage(kPaneChangedMessage, kPaneCategoriesChanged, 0);
}

void COfflinePropsCategoriesDlg::SaveToPreset(ImportOrganizePreset& preset)
{
    std::vector<INT64> assigned;
    if (treeCtrl.GetSafeHwnd())
        treeCtrl.GetAssigned(assigned);
    // With nothing ticked no entry is written, and LoadFromPreset treats a missing entry as an
    // empty set.
    if (assigned.empty())
        return;
    BaseTagInfo entry;
    entry.field = CImportFileMetadata::kCategoriesField;
    entry.kind = kTagValuesNumbers;
    // A preset stores 32-bit numbers, which LoadFromPreset widens again, so an id has to fit in 32
    // bits to come back unchanged.
    for (INT64 id : assigned)
        entry.numbers.push_back(static_cast<uint32_t>(id & 0xffffffff));
    preset.entries.push_back(std::move(entry));
}

// Replaces the categories of all edited files instead of adding to them. A preset without a
// category entry therefore clears them.
void COfflinePropsCategoriesDlg::LoadFromPreset(const ImportOrganizePreset& preset)
{
    std::vector<INT64> ids;
    for (const BaseTagInfo& entry : preset.entries)
        if (entry.field == CImportFileMetadata::kCategoriesField)
        {
            for (uint32_t number : entry.numbers)
                ids.push_back(static_cast<INT64>(number));
            // Only the first category entry counts; SaveToPreset adds at most one per call.
            break;
        }
    for (CImportFileMetadata* object : edited)
        object->SetCategories(ids);
    Refresh();
}

LRESULT COfflinePropsCategoriesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        if (treeCtrl.GetSafeHwnd())
            treeCtrl.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETFOCUS:
        if (treeCtrl.GetSafeHwnd())
            treeCtrl.SetFocus();
        return 0;
    case WM_CONTEXTMENU:
        // A context menu request that names the tree is sent back to it, because the menu code
        // lives there. Requests from other windows are dropped.
        if (reinterpret_cast<HWND>(wParam) == treeCtrl.GetSafeHwnd())
            treeCtrl.SendMessage(WM_CONTEXTMENU, wParam, lParam);
        return 0;
    // Sent by ToggleItem with the category id in wParam and kAssigned or kNotAssigned in lParam.
    case COfflineCategoryTreeCtrl::kClickMessage: OnCategoryClicked(static_cast<INT64>(wParam), lParam); return 0;
    default: break;
    }
    return COfflinePropertyDialog::WindowProc(message, wParam, lParam);
}
