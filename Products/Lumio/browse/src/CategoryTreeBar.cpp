#include "Products/Lumio/browse/CategoryTreeBar.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeState.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/TreeCtrlSelector.h"
#include "ProgramText.h"

#include <algorithm>
#include <mutex>

namespace
{
// The tree's window text: the categories heading's.
constexpr UINT kTextTreeWindow = 1389;
// The new-category command, and the default names of a new category: one
// below the default root (the people), one anywhere else.
constexpr UINT kCommandNewCategory = 2083;
constexpr UINT kTextNewCategory = 1364;
constexpr UINT kTextNewInDefaultRoot = 1247;
// Every heading open, as a first start has them.
constexpr DWORD kAllHeadingsExpanded = 31;
// The metadata section's feature switch.
constexpr int kMetadataFeature = 21;

// The marks as a list's filter (saved searches and metadata values are not
// searched here: the list's filter knows categories, ratings and the
// special items).
CategoryListFilter ListFilterOf(const browse::CCategoryTreeCtrl::MarkedSearch& search)
{
    using Tree = browse::CCategoryTreeCtrl;
    CategoryListFilter filter{.matchAll = search.matchAll, .includeSubcategories = search.includeSubcategories};
    for (const CCategory& category : search.filter.categories)
        filter.categories.push_back(category.GetID());
    filter.ratings = search.filter.ratings;
    filter.uncategorized = (search.filter.mask & Tree::kMaskUncategorized) != 0;
    filter.tagged = (search.filter.mask & Tree::kMaskTagged) != 0;
    filter.imageWell = (search.filter.mask & Tree::kMaskImageWell) != 0;
    for (const CString& name : search.filter.savedSearches)
        filter.savedSearches.emplace_back(name.GetString());
    filter.savedSearchesMatchAll = search.savedSearchesMatchAll;
    return filter;
}
} // namespace

std::unique_ptr<CMetadataNodeProvider> MakeCatalogMetadataProvider(CDataManager* catalog, COptions* options)
{
    auto* catalogData = dynamic_cast<CCatalogDataManager*>(catalog);
    if (!catalogData || !IsFeatureAvailable(kMetadataFeature))
        return nullptr;
    CMetadataHandler* handler = catalog->GetMetadataHandler();
    LockedRefCountPtr<CCategoryTreeOptions> group;
    if (options)
        group = options->GetCategoryTreeOptions();
    CCategoryTreeOptions* held = options ? group.Lock().operator->() : nullptr;
    auto provider = std::make_unique<CMetadataNodeProvider>(CMetadataNodeProvider::Sources{
        .fieldOf = [handler](int id) -> const MetadataField* {
            return handler && id >= 0 && id < MetadataTagCount ? handler->GetTagField(id) : nullptr;
        },
        .decoderFormatOf = [](const WCHAR* extension) { return GetPlugInManager().IsDecodableExtension(extension); },
        .catalog = catalogData->GetCatalogAccess(),
        .options = held,
        .underOptionsLock =
            [group](const std::function<void()>& work) {
                auto locked = group.Lock();
                (void)locked.operator->();
                work();
            }});
    provider->Init();
    return provider;
}

CCategoryTreeBar::CCategoryTreeBar(IBrowser* browser) : browser(browser) {}

CCategoryTreeBar::~CCategoryTreeBar()
{
    if (observing && browser)
        browser->Detach(this);
    pendingState.reset();
    tree.reset();
    strip.reset();
    provider.reset();
    model.reset();
}

void CCategoryTreeBar::OnFirstShow() { CreateContents(); }

BOOL CCategoryTreeBar::CreateContents()
{
    if (tree || !GetSafeHwnd() || !browser)
        return FALSE;
    CDataManager* catalog = browser->GetDatabase();
    if (!dynamic_cast<CCatalogDataManager*>(catalog))
        return FALSE;
    // The pane's own tree; the first one built is also the application's shared tree.
    if (CLumioApp* app = GetLumioApp())
        model = app->GetCategoryTreeCache().GetTree(catalog, /*rebuild=*/TRUE);
    if (!model)
        model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
    if (!model)
        return FALSE;
    // The headings open as the options last kept them.
    COptions* options = browser->GetOptions();
    const DWORD expanded = options ? DWORD(options->GetCategoryTreeOptions().Lock()->expandedStates)
                                   : DWORD(kAllHeadingsExpanded);
    const bool metadata = IsFeatureAvailable(kMetadataFeature) != 0;
    if (metadata && !provider)
        provider = MakeCatalogMetadataProvider(catalog, options);
    // The easy-select strip, left of the tree: the tree repaints it (its
    // owner) when it scrolls or opens an item.
    if (options)
    {
        auto group = options->GetCategoryTreeOptions();
        auto held = group.Lock();
        stripShown = held->showEasySelect != 0;
    }
    strip = std::make_unique<CTreeCtrlSelector>();
    if (!strip->Create(this, kStripId, stripShown))
        strip.reset();
    tree = std::make_unique<browse::CCategoryTreeCtrl>(browse::CCategoryTreeCtrl::Options{
        .base = {.tree = model,
                 .provider = provider.get(),
                 .owner = strip ? static_cast<CWnd*>(strip.get()) : static_cast<CWnd*>(this),
                 .flags = kPaneFlags | (metadata ? DWORD(CBaseCategoryTreeCtrl::kMetadataHeading) : 0),
                 .metadataFeature = metadata,
                 .headingsChanged =
                     [options](DWORD now) {
                         if (options)
                             options->GetCategoryTreeOptions().Lock()->expandedStates = int32_t(now);
                     }},
        .host = browser,
        .currentFiles = files,
        .confirmFileRemoval =
            [options] { return !options || options->GetCategoryTreeOptions().Lock()->confirmFileRemoval != 0; },
        .runMarkedSearch =
            [this](const browse::CCategoryTreeCtrl::MarkedSearch& search) {
                if (filterTarget)
                    filterTarget(ListFilterOf(search));
            }});
    if (!tree->CreateTree(this, CRect(0, 0, 10, 10), kTreeId))
    {
        tree.reset();
        return FALSE;
    }
    tree->SetWindowText(browse_text::LoadText(kTextTreeWindow));
    tree->Populate();
    ListSavedSearches();
    tree->ExpandHeadings(expanded);
    if (strip)
    {
        strip->Attach(tree.get());
        strip->SetTooltipText(browse_text::LoadText(kTextStripTip));
        strip->SetShowTooltip(!options || options->GetCategoryTreeOptions().Lock()->enableEasySelectTooltip != 0);
    }
    // The caret the tree starts with is no mark.
    if (HTREEITEM caret = tree->GetSelectedItem())
        tree->SetItemState(caret, 0, TVIS_SELECTED);
    if (!observing)
        observing = browser->Attach(this) != 0;
    // A snapshot handed back before the tree existed.
    if (std::unique_ptr<CategoryTreeState> waiting = std::move(pendingState))
        waiting->Restore(*tree);
    Layout();
    return TRUE;
}

bool CCategoryTreeBar::SaveTreeState(CategoryTreeState& state)
{
    if (!tree || !tree->GetSafeHwnd())
        return false;
    state.Capture(*tree, CategoryTreeState::kBoth);
    return true;
}

void CCategoryTreeBar::RestoreTreeState(const CategoryTreeState& state)
{
    if (tree && tree->GetSafeHwnd())
        state.Restore(*tree);
    else
        pendingState = state.Clone();
}

void CCategoryTreeBar::Layout()
{
    if (!tree || !tree->GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    const bool withStrip = stripShown && strip && strip->GetSafeHwnd();
    if (withStrip)
        strip->MoveWindow(0, 0, kStripWidth, client.bottom, TRUE);
    const int left = withStrip ? kStripWidth : 0;
    tree->SetWindowPos(nullptr, left, 0, std::max<int>(0, client.right - left), client.bottom,
                       SWP_NOACTIVATE | SWP_NOZORDER);
}

void CCategoryTreeBar::ListSavedSearches()
{
    if (!tree)
        return;
    std::vector<CString> names;
    for (const std::u16string& name : GetSavedSearchNames())
        names.emplace_back(name.c_str());
    tree->SetSavedSearchNames(names);
}

int CCategoryTreeBar::Update(Observable*, UpdateType* what)
{
    // A saved search added, renamed or deleted (kind 48): the heading lists
    // the folder again; one to be shown here is marked by its name (1129).
    if (what && what->kind == kUpdateSavedSearch)
    {
        const auto* saved = static_cast<const SavedSearchUT*>(what);
        switch (saved->action)
        {
        case SavedSearchUT::kCreated:
        case SavedSearchUT::kRenamed:
        case SavedSearchUT::kDeleted: ListSavedSearches(); break;
        case SavedSearchUT::kShowInTree:
            if (tree && tree->GetSafeHwnd())
            {
                auto name = std::make_unique<CString>(saved->name);
                if (tree->PostMessage(browse::CCategoryTreeCtrl::kSelectSavedSearchMessage, 0,
                                      reinterpret_cast<LPARAM>(name.get())))
                    name.release();
            }
            break;
        default: break;
        }
        return 1;
    }
    if (!what || what->kind != kUpdateOptions)
        return 0;
    const auto* changed = static_cast<OptionsUpdatedUT*>(what);
    if ((changed->changeFlags & kCategoryOptionsChanged) && tree && strip && browser && browser->GetOptions())
    {
        auto group = browser->GetOptions()->GetCategoryTreeOptions();
        {
            auto held = group.Lock();
            stripShown = held->showEasySelect != 0;
            strip->SetShowTooltip(held->enableEasySelectTooltip != 0);
        }
        strip->ShowWindow(stripShown ? SW_SHOW : SW_HIDE);
        Layout();
    }
    return 1;
}

BOOL CCategoryTreeBar::NewCategory()
{
    if (!tree && !CreateContents())
        return FALSE;
    // Below the selected category, else a new root.
    DWORD_PTR data = 0;
    const HTREEITEM target = tree->GetTargetItem(data);
    CCategoryTree::CCategoryTreeNode* parent = tree->GetCategoryNode(target);
    UINT defaultName = kTextNewCategory;
    if (parent)
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        CCategoryTree::CCategoryTreeNode* people = model->GetDefaultRoot(/*create=*/FALSE);
        if (people && people->GetCategory() && parent->GetCategory() &&
            people->GetCategory()->GetRootID() == parent->GetCategory()->GetRootID())
            defaultName = kTextNewInDefaultRoot;
    }
    CCategoryCreateDlg dialog(this, model.get(), parent, defaultName);
    const INT_PTR answer = dialog.DoModal();
    // The context menu's target is no longer highlighted.
    tree->SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    if (answer != IDOK || !dialog.GetResultNode())
        return FALSE;
    // The dialog decides where the category went: below the parent offered,
    // or to the top level when the user chose a new top-level category.
    CCategoryTree::CCategoryTreeNode* made = dialog.GetResultNode();
    CCategoryTree::CCategoryTreeNode* madeBelow = nullptr;
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        madeBelow = made->Parent();
    }
    if (!tree->InsertCategoryItem(made, madeBelow))
        return FALSE;
    HTREEITEM item = tree->GetCategoryItem(made);
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        tree->SortByName(tree->GetParentItem(item));
    }
    // The category below which it was made opens; the new category becomes
    // the caret; the marks (the browser's filter) stay as they were.
    if (parent && target && madeBelow == parent)
        tree->Expand(target, TVE_EXPAND);
    tree->EnsureVisible(item);
    tree->SelectItem(item);
    tree->SetCaretItem(item);
    tree->Invalidate();
    // The other frames' category trees take it in.
    if (browser)
        browser->NotifyCategoriesChanged(0);
    return TRUE;
}

BOOL CCategoryTreeBar::AssignMenuCategory(INT64 categoryId)
{
    if (!tree && !CreateContents())
        return FALSE;
    return tree->ApplyAssignMenuCommand(categoryId) ? TRUE : FALSE;
}

LRESULT CCategoryTreeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kCommandNewCategory)
    {
        NewCategory();
        return 0;
    }
    // Remove All Categories of the browser's menus, also before the pane was first shown.
    if (message == WM_COMMAND && LOWORD(wParam) == browse::CCategoryTreeCtrl::kCommandRemoveAllCategories)
    {
        if (tree || CreateContents())
            tree->RemoveAllCategories();
        return 0;
    }
    // New Category of the browser's menus works before the pane was first shown.
    if (message == WM_COMMAND && LOWORD(wParam) == browse::CCategoryTreeCtrl::kCommandCreateCategory && !tree)
        CreateContents();
    // The category commands on the tree's target: cut, copy, paste, rename, delete.
    if (message == WM_COMMAND && HIWORD(wParam) <= 1 && tree)
        switch (LOWORD(wParam))
        {
        case browse::CCategoryTreeCtrl::kCommandCut:
        case browse::CCategoryTreeCtrl::kCommandCopy:
        case browse::CCategoryTreeCtrl::kCommandPaste:
        case browse::CCategoryTreeCtrl::kCommandRename:
        case browse::CCategoryTreeCtrl::kCommandDelete:
        case browse::CCategoryTreeCtrl::kCommandRemoveCategory:
            tree->RunCategoryCommand(LOWORD(wParam));
            return 0;
        case browse::CCategoryTreeCtrl::kCommandCreateCategory: tree->CreateCategory(); return 0;
        default: break;
        }
    // The browser's commands on the marks, handed on by its frame, and their
    // states in a menu the frame opens.
    if (message == WM_COMMAND && HIWORD(wParam) <= 1 && browse::CCategoryTreeCtrl::IsBrowserCommand(LOWORD(wParam)))
    {
        if (tree)
            tree->RunBrowserCommand(LOWORD(wParam));
        return 0;
    }
    if (message == WM_INITMENUPOPUP)
    {
        if (tree && !HIWORD(lParam))
            tree->UpdateBrowserCommands(reinterpret_cast<HMENU>(wParam));
        return 0;
    }
    const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    // A pane shown as a tab of another may hear no WM_SHOWWINDOW: its first
    // size or paint while visible makes the contents too.
    if (!tree && (message == WM_SIZE || message == WM_PAINT) && IsWindowVisible())
        CreateContents();
    if (message == WM_SIZE)
        Layout();
    return r;
}

namespace
{
std::unique_ptr<CLumioDockingControlBar> MakeCategoryTreePane(CBrowser& browser, UINT)
{
    auto pane = std::make_unique<CCategoryTreeBar>(&browser);
    // The pictures of the browser's list: its focused one, or its selection.
    pane->SetFileSource([&browser](int kind) {
        IBrowserFolderView* view = browser.GetFolderView();
        CDirRefTable files;
        if (!view)
            return files;
        if (kind != browse::CCategoryTreeCtrl::kFocusedFiles)
            return view->GetSelectedEntries();
        if (DirEntryRefCountPtr focused = view->GetFocusedEntry(); !focused.IsNull())
            files.Add(focused);
        return files;
    });
    // The marks are browsed in the catalog through the browser's view
    // filter (no marks: the folder again); a browser without one filters
    // its folder's pictures by them.
    pane->SetFilterTarget([&browser](const CategoryListFilter& filter) {
        if (!browser.GetViewFilter())
        {
            if (auto* view = dynamic_cast<CFolderListView*>(browser.GetFolderView()))
                view->SetCategoryFilter(filter);
            return;
        }
        CatalogScope scope;
        scope.categoryIds = filter.categories;
        scope.ratings = filter.ratings;
        scope.selections = (filter.imageWell ? 0x01u : 0u) | (filter.uncategorized ? 0x02u : 0u) |
                           (filter.ratings.empty() ? 0u : 0x04u) | (filter.tagged ? 0x08u : 0u);
        scope.savedSearches = filter.savedSearches;
        scope.savedSearchesMatchAll = filter.savedSearchesMatchAll;
        browser.BrowseCatalog(scope);
    });
    return pane;
}
} // namespace

CSelectionProperties* CCategoryTreeBar::GetSelectionProperties()
{
    if (!tree || !tree->GetSafeHwnd())
        return nullptr;
    using Tree = browse::CCategoryTreeCtrl;
    commandFlags.Set(tree->CanRunCategoryCommand(Tree::kCommandDelete), tree->CanRunCategoryCommand(Tree::kCommandCut),
                     tree->CanRunCategoryCommand(Tree::kCommandCopy), tree->CanRunCategoryCommand(Tree::kCommandRename),
                     /*anyFile=*/FALSE, /*anyFolder=*/FALSE, /*allPictures=*/FALSE);
    return &commandFlags;
}

void InstallCategoryTreePane() { SetBrowserPaneMaker(CCategoryTreeBar::kPaneId, &MakeCategoryTreePane); }
