/*
 * Runs the category pane's tree, which shows two separate things: state images for the categories
 * and ratings that the current files carry, and marks, the tree's multiple selection, which make
 * up the browser's filter. Notices from the host become posted messages, and WindowProc answers
 * them with a refresh, a reset or a reload. Applying an item to files goes through ApplyToFiles,
 * which posts a refresh when it ends. Clicks, rested arrow keys and the unmark commands end in
 * RunMarkedSearch, which hands the marks to a callback. The category model is guarded by a plain,
 * non-recursive mutex, so the methods here release it before calling others that take it.
 */
#include "Products/Lumio/browse/CategoryTreeCtrl.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/Category.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/ui/PPMessageBox.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeButton.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "ProgramText.h"
#include "Products/Lumio/browse/src/ProgressRunner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// The state images' icons, in the order of their indexes (index 0 is
// never shown: a state index of 0 means no state image).
constexpr UINT kStateIcons[] = {338, 338, 314, 337, 21977, 21978, 21979};
constexpr int kStateImageSize = 16;
// An asset ID looked up in the catalog (not added).
constexpr int kAssetIdLookUp = 1;

using browse::CCategoryTreeCtrl;

// An item that is no rating, or no item at all, gives -1. It therefore matches neither the unrated
// value 0 nor a rating above it when CanSelectItem compares.
int RatingOf(CCategoryTreeBaseItem* special)
{
    return special && special->GetKind() == kItemRating ? static_cast<CCategoryTreeRatingItem*>(special)->GetRating()
                                                        : -1;
}

UINT CategoryImage(int status)
{
    return status == CCategoryTreeCtrl::kAll    ? CBaseCategoryTreeCtrl::kStateCategoryAll
           : status == CCategoryTreeCtrl::kSome ? CBaseCategoryTreeCtrl::kStateCategorySome
                                                : CBaseCategoryTreeCtrl::kStateCategoryNone;
}

UINT RatingImage(int status)
{
    return status == CCategoryTreeCtrl::kAll    ? CBaseCategoryTreeCtrl::kStateRatingAll
           : status == CCategoryTreeCtrl::kSome ? CBaseCategoryTreeCtrl::kStateRatingSome
                                                : CBaseCategoryTreeCtrl::kStateRatingNone;
}
} // namespace

namespace browse
{
// Moving options.base into the base class leaves the other members of the parameter untouched, so
// the initializers after it can still move from them.
CCategoryTreeCtrl::CCategoryTreeCtrl(Options options)
    : CBaseCategoryTreeCtrl(std::move(options.base)), host(options.host),
      currentFiles(std::move(options.currentFiles)), confirmRemoval(std::move(options.confirmRemoval)),
      confirmFileRemoval(std::move(options.confirmFileRemoval)), runMarkedSearch(std::move(options.runMarkedSearch)),
      confirmExclusiveMark(std::move(options.confirmExclusiveMark)), askYesNo(std::move(options.askYesNo)),
      runWithProgress(std::move(options.runWithProgress)), inform(std::move(options.inform))
{
}

CCategoryTreeCtrl::~CCategoryTreeCtrl()
{
    if (observing && host)
        host->Detach(this);
    if (GetSafeHwnd())
        DestroyWindow();
    // A tree view does not free the state image list it was given, so the list is destroyed here,
    // after the window that used it.
    if (stateImages)
        ImageList_Destroy(stateImages);
}

// Does its work once: a second call, or one without a window, returns at once. The state images
// are set before the base class inserts the items, and the marks are read later, through the
// posted message, when this call has returned.
void CCategoryTreeCtrl::Populate()
{
    if (IsPopulated() || !GetSafeHwnd())
        return;
    if ((GetFlags() & kStateImages) && !stateImages)
    {
        stateImages = ImageList_Create(kStateImageSize, kStateImageSize, ILC_COLOR32 | ILC_MASK, 4, 1);
        // An item's state image is chosen by its position in this list, so the order of
        // kStateIcons has to agree with the image indexes handed to SetState.
        for (UINT icon : kStateIcons)
            if (HICON loaded = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            {
                ImageList_AddIcon(stateImages, loaded);
                ::DestroyIcon(loaded);
            }
        SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages));
    }
    CBaseCategoryTreeCtrl::Populate();
    RegisterDropTarget();
    LoadSwitches();
    if (host && !observing)
        observing = host->Attach(this) != 0;
    PostMessage(kRefreshMarksMessage, 1, 0);
}

// Asks the callback for the focused file when wanted, and falls back to the selected files when
// that gives nothing. Without a callback the result is empty, which the callers treat as no
// current files.
CDirRefTable CCategoryTreeCtrl::CurrentFiles(bool focusedFiles) const
{
    CDirRefTable files;
    if (!currentFiles)
        return files;
    if (focusedFiles)
        files = currentFiles(kFocusedFiles);
    if (files.GetCount() == 0)
        files = currentFiles(kSelectedFiles);
    // Shortcuts stand for their targets while those exist; empty handles go.
    CDirRefTable resolved;
    for (int i = 0; i < files.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = files.GetAt(i);
        if (entry.IsNull())
            continue;
        if (entry->IsShortcut())
        {
            DirEntryRefCountPtr target;
            entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
            // A shortcut whose target is gone is dropped rather than kept as itself, so the result
            // can hold fewer files than the browser shows as selected.
            if (target.IsNull() || !target->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
                continue;
            entry = target;
        }
        resolved.Add(entry);
    }
    return resolved;
}

void CCategoryTreeCtrl::SetState(HTREEITEM item, UINT image)
{
    // The macro shifts the index into bits 12 to 15 of the item state: image 2 becomes 0x2000. The
    // mask limits the change to those bits, so selection, bold and expansion stay as they are.
    if (item && (GetFlags() & kStateImages))
        SetItemState(item, INDEXTOSTATEIMAGEMASK(image), TVIS_STATEIMAGEMASK);
}

// Forgets what the files carry and puts the "none" image on the category and rating items.
// RefreshAssignmentMarks starts with it, so that it then has to touch just the items that have a
// status.
void CCategoryTreeCtrl::ResetStatus()
{
    status.clear();
    for (int& r : ratingStatus)
        r = kNone;
    if (HTREEITEM heading = GetCategoriesHeading())
    {
        // An explicit stack in place of recursion; each entry is the first item of a row of
        // siblings. For A with children A1 and A2, followed by B, the first pass handles A and B
        // and pushes A1, the second handles A1 and A2. A heading without children pushes null,
        // which the inner loop skips.
        std::vector<HTREEITEM> pending{GetChildItem(heading)};
        while (!pending.empty())
        {
            HTREEITEM item = pending.back();
            pending.pop_back();
            for (; item; item = GetNextSiblingItem(item))
            {
                SetState(item, kStateCategoryNone);
                if (HTREEITEM child = GetChildItem(item))
                    pending.push_back(child);
            }
        }
    }
    if (HTREEITEM heading = GetRatingsHeading())
        for (HTREEITEM item = GetChildItem(heading); item; item = GetNextSiblingItem(item))
            SetState(item, kStateRatingNone);
}

// Reads afresh what the current files carry, then shows it. The catalog answers for the categories
// of all catalogued files in one call, while ratings are counted file by file. Both results are
// stored in status and ratingStatus first; the item images and the bold parents are derived from
// them afterwards. Without a catalog or files the items keep the "none" image from the reset.
void CCategoryTreeCtrl::RefreshAssignmentMarks(bool focusedFiles)
{
    ResetStatus();
    CCategoryTree* model = GetCategoryTree();
    CDataManager* catalog = model ? model->GetCatalog() : nullptr;
    const CDirRefTable files = CatalogEntriesOf(catalog, CurrentFiles(focusedFiles));
    if (catalog && files.GetCount() > 0)
    {
        std::vector<INT64> assets;
        // Counts the files per rating value. With four files of which two are rated 3, rated[3] is
        // 2 and rating 3 shows as "some"; it takes all four to show "all".
        int rated[kRatingCount] = {};
        for (int i = 0; i < files.GetCount(); ++i)
        {
            const DirEntryRefCountPtr& entry = files.GetAt(i);
            const INT64 id = catalog->FindCatalogAssetID(entry, kAssetIdLookUp);
            // A file the catalog does not know gets no entry in assets and no rating count, yet it
            // still counts in files.GetCount(), which keeps "all" from being claimed for the rest.
            if (id <= 0)
                continue;
            assets.push_back(id);
            int rating = -1;
            if (!entry->IsExcluded(FALSE, FALSE) && entry->GetAsset() &&
                entry->GetAsset()->GetRating(rating, AccessDefault) && rating >= 0 && rating < kRatingCount)
                ++rated[rating];
        }
        // The catalog's answer for all the files at once.
        std::vector<CDataManager::CategoryStatus> answer;
        if (!assets.empty() && catalog->GetCategoryStatusList(assets.data(), int(assets.size()), answer))
        {
            // Files the catalog does not hold carry no category: "all" only
            // when every current file is catalogued.
            const bool everyFile = int(assets.size()) == files.GetCount();
            // With three files, two of them catalogued and both in a category, the catalog answers
            // "all" for the two it was asked about; that is lowered to "some" because the third
            // does not carry it.
            for (const CDataManager::CategoryStatus& s : answer)
                status[s.categoryId] = s.status == kAll && !everyFile ? kSome : s.status;
        }
        // A rating is "all" only when every current file, catalogued or not, has it.
        for (int r = 0; r < kRatingCount; ++r)
            ratingStatus[r] = rated[r] == files.GetCount() ? kAll : rated[r] > 0 ? kSome : kNone;
    }
    if (model && !status.empty())
    {
        // The lock covers the search through the model's nodes. An ID that the model does not
        // hold, for instance a category not loaded yet, is passed over.
        std::lock_guard<std::mutex> held(model->GetLock());
        for (const auto& [id, s] : status)
            if (auto* node = model->FindChildById(model->GetRootNode(), id, /*recurse=*/TRUE))
                SetState(GetCategoryItem(node), CategoryImage(s));
    }
    if (HTREEITEM heading = GetRatingsHeading())
        for (HTREEITEM item = GetChildItem(heading); item; item = GetNextSiblingItem(item))
            if (auto* special = GetSpecialItem(item); special && special->GetKind() == kItemRating)
                SetState(item, RatingImage(GetRatingValue(static_cast<CCategoryTreeRatingItem*>(special)->GetRating())));
    // Comes after status is filled, since the bold test looks up the subcategories' entries there.
    UpdateBoldParents(GetCategoriesHeading());
    Invalidate(FALSE);
    RedrawOwner();
}

// Looks through the items below this one, depth first, and returns the first recorded status it
// meets, or -1 when no descendant has an entry. The result tells the caller whether something lies
// below; it is not the highest status found there.
int CCategoryTreeCtrl::FirstDescendantStatus(HTREEITEM item) const
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
    {
        if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(child); node && node->GetCategory())
            if (const auto found = status.find(node->GetCategory()->GetID()); found != status.end())
                return found->second;
        if (const int below = FirstDescendantStatus(child); below >= 0)
            return below;
    }
    return -1;
}

// Sets or clears bold on the categories below the given item; the item itself is not examined, so
// a caller who wants it updated passes its parent. The whole walk runs while the category model is
// held, because it reads the nodes behind the items.
void CCategoryTreeCtrl::UpdateBoldParents(HTREEITEM from)
{
    if (!from || !GetCategoryTree())
        return;
    WhileHoldingTree([&] {
        std::vector<HTREEITEM> pending{from};
        while (!pending.empty())
        {
            HTREEITEM item = pending.back();
            pending.pop_back();
            for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
            {
                if (!GetCategoryNode(child))
                    continue;
                // A collapsed category some of whose subcategories the files carry.
                const bool hasChildren = GetChildItem(child) != nullptr;
                const bool collapsed = !(GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED);
                // A collapsed category hides its subcategories' check images, and bold stands in
                // for them. If A is closed and its child A1 is carried by some files, A turns
                // bold; once A is open, A1 shows its own image and A returns to normal.
                const bool bold = hasChildren && collapsed && FirstDescendantStatus(child) > kNone;
                // The state is written only where it differs, which spares the unchanged items a
                // repaint.
                if (bool(GetItemState(child, TVIS_BOLD) & TVIS_BOLD) != bold)
                    SetItemState(child, bold ? TVIS_BOLD : 0, TVIS_BOLD);
                if (hasChildren)
                    pending.push_back(child);
            }
        }
    });
}

int CCategoryTreeCtrl::GetItemValue(const CCategoryTree::CCategoryTreeNode* node) const
{
    // A missing node, a node without a category and a category without an entry count alike as
    // carried by no file.
    if (!node || !node->GetCategory())
        return kNone;
    const auto found = status.find(node->GetCategory()->GetID());
    return found == status.end() ? kNone : found->second;
}

int CCategoryTreeCtrl::GetCategoryValue(INT64 categoryId) const
{
    const auto found = status.find(categoryId);
    return found == status.end() ? kNone : found->second;
}

int CCategoryTreeCtrl::GetRatingValue(int rating) const
{
    // The range check also covers the -1 that RatingOf gives for items that are no rating.
    return rating >= 0 && rating < kRatingCount ? ratingStatus[rating] : kNone;
}

// Returns true when the removal may go on. The option is asked first: if it is switched off,
// nobody is asked and the answer is yes. Otherwise the callback decides if one was given, else a
// message box.
bool CCategoryTreeCtrl::AskRemoval()
{
    if (confirmFileRemoval && !confirmFileRemoval())
        return true;
    if (confirmRemoval)
        return confirmRemoval(GetSafeHwnd());
    const CString text = browse_text::LoadText(kTextConfirmRemoval);
    const CString caption = browse_text::LoadText(kTextCaption);
    return MessageBoxW(GetSafeHwnd(), text.GetString(), caption.GetString(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Copies the categories into plain records while the model is locked and builds the menu from the
// copies after the lock is released. The command map is passed through to the menu builder.
HMENU CCategoryTreeCtrl::BuildAssignMenu(UINT first, CategoryCommandMap& commands) const
{
    std::vector<CDBCategoryRec> categories;
    if (CCategoryTree* model = GetCategoryTree())
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        // Walks the model from its root with a stack. The root carries no parent ID to pass on, so
        // its children get 0: for Places (ID 5) with Rome (ID 9) below it, the records are 5 with
        // parent 0 and 9 with parent 5.
        std::vector<CCategoryTree::CCategoryTreeNode*> open{model->GetRootNode()};
        while (!open.empty())
        {
            CCategoryTree::CCategoryTreeNode* node = open.back();
            open.pop_back();
            for (auto* child = node ? node->FirstChild() : nullptr; child; child = child->NextSibling())
            {
                if (const CCategory* category = child->GetCategory())
                {
                    CDBCategoryRec record;
                    record.CAT_ID = category->GetID();
                    // The tree's own parent, not the record's: a category
                    // whose parent is not loaded stands at the top there.
                    record.PRNT_ID = node->GetCategory() ? node->GetCategory()->GetID() : 0;
                    record.NAME = category->GetName();
                    categories.push_back(record);
                }
                // Pushed whether or not the child has a category, so that nodes below one without
                // a category are still reached.
                open.push_back(child);
            }
        }
    }
    return BuildCategoryAssignMenu(categories, first, commands);
}

bool CCategoryTreeCtrl::ApplyAssignMenuCommand(INT64 categoryId)
{
    CCategoryTree* model = GetCategoryTree();
    if (!model)
        return false;
    HTREEITEM item = nullptr;
    {
        // The lock ends with this block, before ApplyItemToFiles is called: that path locks the
        // same mutex again, and a std::mutex held by its own thread cannot be taken twice.
        std::lock_guard<std::mutex> held(model->GetLock());
        item = GetCategoryItem(model->FindChildById(model->GetRootNode(), categoryId, /*recurse=*/TRUE));
    }
    return item && ApplyItemToFiles(item, nullptr);
}

// Turns a tree item into what ApplyToFiles needs: the category node, or the kind and rating of a
// special item, with -1 where they do not apply. A null file table means the browser's current
// files; a table given by the caller is taken as it is.
bool CCategoryTreeCtrl::ApplyItemToFiles(HTREEITEM item, const CDirRefTable* files)
{
    if (!item || !IsSelectableItem(item))
        return false;
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    return ApplyToFiles(GetCategoryNode(item), special ? special->GetKind() : -1, RatingOf(special), files);
}

bool CCategoryTreeCtrl::RemoveAllCategories()
{
    // Uses the route of the uncategorised item, without a node. The removal question belongs to
    // category nodes, so none is asked on this way.
    return ApplyToFiles(nullptr, kItemUncategorized, /*rating=*/-1, nullptr);
}

// Assigns a category or rating to files, or takes a category off them. For the current files a
// category works as a toggle: it is removed when all of them carry it and assigned otherwise.
// Decisions and questions come first, then the work runs in batches, possibly under a progress
// dialog. The result is true as soon as one batch changed something, even if others failed or the
// user cancelled.
bool CCategoryTreeCtrl::ApplyToFiles(CCategoryTree::CCategoryTreeNode* node, int kind, int rating,
                                     const CDirRefTable* files)
{
    CCategoryTree* model = GetCategoryTree();
    CDataManager* catalog = model ? model->GetCatalog() : nullptr;
    if (!catalog)
        return false;
    const bool given = files != nullptr;
    // The current files' status is read afresh: the selection may have
    // changed since the marks were last read.
    if (!given)
        RefreshAssignmentMarks(/*focusedFiles=*/false);
    const CDirRefTable targets = CatalogEntriesOf(catalog, given ? *files : CurrentFiles(false));
    CDirRefTable usable;
    // Excluded entries and folders, archives among them, are left out. If nothing remains, the
    // call ends before any question is asked.
    for (int i = 0; i < targets.GetCount(); ++i)
        if (!targets.GetAt(i)->IsExcluded(FALSE, FALSE) &&
            !targets.GetAt(i)->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            usable.Add(targets.GetAt(i));
    if (usable.GetCount() == 0)
        return false;
    if (!node && kind != kItemRating && kind != kItemUncategorized)
        return false;
    // What is to be done, decided here (the question asked) before the work.
    bool removing = false;
    INT64 categoryId = 0;
    if (node)
    {
        // Given files always get it; the current ones lose it when all carry it.
        const int now = given ? kNone : GetItemValue(node);
        removing = now == kAll;
        // Asked before the lock is taken, so the model is not blocked while a message box is open.
        if (removing && !AskRemoval())
            return false;
        std::lock_guard<std::mutex> held(model->GetLock());
        categoryId = node->GetCategory() ? node->GetCategory()->GetID() : 0;
    }
    auto* catalogManager = dynamic_cast<CCatalogDataManager*>(catalog);
    // Atomic because the work may run on another thread than the one that reads the result.
    std::atomic<bool> doneAny{false};
    // The files in runs between which a cancel is heard; the catalog is
    // asked by ID only (the shared tree is not read on the worker).
    const auto work = [&](const std::function<bool()>& cancelled) {
        constexpr int kRun = 25;
        // Sixty files make runs of 25, 25 and 10. Cancelling is tested before each run, so a run
        // that has begun is finished, and the runs done before a cancel stay done.
        for (int first = 0; first < usable.GetCount(); first += kRun)
        {
            if (cancelled())
                return;
            CDirRefTable run;
            for (int i = first; i < std::min(usable.GetCount(), first + kRun); ++i)
                run.Add(usable.GetAt(i));
            bool ok = false;
            if (categoryId)
            {
                CCatalogAssetHelper service(catalogManager);
                ok = removing ? service.RemoveFromCategory(categoryId, run) != FALSE
                              : service.AssignToCategory(categoryId, run) != FALSE;
            }
            else if (kind == kItemRating)
            {
                // SetRating stands before the "or", so it is called for each file with an asset
                // even after an earlier one succeeded; the other way round, the first success
                // would skip the rest.
                for (int i = 0; i < run.GetCount(); ++i)
                    if (CAsset* asset = run.GetAt(i)->GetAsset())
                        ok = asset->SetRating(rating, AccessDefault, /*noMark=*/false) || ok;
            }
            else if (CCatalogAccess* access = catalogManager ? catalogManager->GetCatalogAccess() : nullptr)
            {
                // The uncategorised item: every category off these files.
                std::vector<INT64> assets;
                // Files without a positive asset ID are not in the catalog and have nothing to
                // take off. If none has one, the run counts as not done.
                for (int i = 0; i < run.GetCount(); ++i)
                    if (const INT64 id = run.GetAt(i)->GetAssetID(/*mode=*/1); id > 0)
                        assets.push_back(id);
                ok = !assets.empty() && access->UncategorizeAssets(assets.data(), int(assets.size()));
            }
            if (ok)
                doneAny = true;
        }
    };
    // While this value is set, Update ignores the catalog's change notices, which the assignment
    // itself would otherwise cause in numbers. It has to be reset after the work, or later changes
    // to the catalog would be ignored too.
    if (host)
        host->SetHostValue(1); // the assignment runs
    // Small sets run directly on this thread and cannot be cancelled. Larger ones go through the
    // given progress runner, or else through the program's own dialog with a text for ratings or
    // for categories.
    if (usable.GetCount() <= kAssignWithoutProgress)
        work([] { return false; });
    else if (runWithProgress)
        runWithProgress(GetSafeHwnd(), work);
    else if (kind == kItemRating)
        RunWithProgressDialog(GetSafeHwnd(), kTextRateProgress, kTextRateCaption, work);
    else
        RunWithProgressDialog(GetSafeHwnd(), kTextAssignProgress, kTextAssignCaption, work);
    if (host)
        host->SetHostValue(0);
    const bool done = doneAny.load();
    // The host is told once, after the work, about the whole set of usable files, whether or not
    // each run among them succeeded.
    if (done && host)
    {
        host->EntriesModified(usable);
        host->AnnounceKind45();
    }
    // Posted also when nothing was done, so that the images agree with the files after a failure
    // or a cancel as well.
    PostMessage(kRefreshMarksMessage, 1, 0);
    return done;
}

// Translates the host's notices into posted messages, so that the reading of files and catalog
// happens after the host has finished notifying. For a marks refresh, lParam 1 asks for the
// focused file and 0 for the selection. The result is 1 for a notice handled here and 0 for
// others.
int CCategoryTreeCtrl::Update(Observable*, UpdateType* what)
{
    if (!what || !GetSafeHwnd())
        return 0;
    switch (what->kind)
    {
    case kNoticeFolderChanged:
    case kNoticeBrowseDone: PostMessage(kRefreshMarksMessage, 1, 0); return 1;
    case kNoticeCurrentEntry: PostMessage(kRefreshMarksMessage, 1, 1); return 1;
    case kNoticeFilesChanged: PostMessage(kRefreshMarksMessage, 0, 0); return 1;
    case kNoticeFilterReset: PostMessage(kResetMarksMessage); return 1;
    case kNoticeCatalogChanged:
    {
        // Not while this host assigns: the assignment refreshes when it ends.
        const int changed = static_cast<DatabaseAssetUpdatedUT*>(what)->value;
        // An assignment that is running posts its own refresh at the end; reacting to its notices
        // as well would repeat the work for each batch.
        const bool assigning = host && host->GetHostValue() != 0;
        if (assigning)
            return 1;
        if (changed & kCatalogAssignmentsChanged)
            Invalidate(FALSE);
        else if (changed & kCatalogCategoriesChanged)
        {
            // Another connection (or frame) changed the categories.
            PostMessage(kReloadMessage);
            if (host)
                host->ScheduleIdleUpdate();
        }
        return 1;
    }
    case kNoticeCategoriesRefreshed:
        // With its flag a redraw is enough; else the tree is brought in line.
        if (static_cast<CategoriesRefreshUT*>(what)->value)
            Invalidate(FALSE);
        else
            PostMessage(kReloadMessage);
        return 1;
    default: return 0;
    }
}

// Handles the tree's posted messages, timers, clicks and keys. A case that returns keeps the
// message from the base class, while one that breaks lets the base class see it too.
LRESULT CCategoryTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kRefreshMarksMessage:
    {
        // One refresh for a burst (a selection dragged across the list).
        MSG more;
        // Takes the refreshes still waiting in the queue and keeps the last lParam: with 0, 1 and
        // 0 queued, a single refresh runs and reads the selection.
        while (::PeekMessageW(&more, GetSafeHwnd(), kRefreshMarksMessage, kRefreshMarksMessage, PM_REMOVE))
            lParam = more.lParam;
        RefreshAssignmentMarks(lParam == 1);
        return 0;
    }
    case kResetMarksMessage: ResetMarks(); return 0;
    case kReloadMessage: ReloadFromCatalog(); return 0;
    case kSelectSavedSearchMessage:
    {
        // The name is the receiver's, whatever becomes of it.
        std::unique_ptr<CString> name(reinterpret_cast<CString*>(lParam));
        if (name)
            SelectSavedSearchByName(*name);
        return 0;
    }
    case WM_CONTEXTMENU:
        if (IsPopulated())
        {
            // The coordinates are read as signed values: screens left of or above the main one
            // give negative positions, and the keyboard sends -1 for both.
            OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kKeyboardTimer)
        {
            OnKeyboardTimer();
            return 0;
        }
        if (wParam == kDragHoverTimer)
        {
            // A drag rested on the item for a second: it opens.
            KillTimer(kDragHoverTimer);
            if (hoverItem)
                Expand(hoverItem, TVE_EXPAND);
            hoverItem = nullptr;
            return 0;
        }
        break;
    case WM_COMMAND:
        // These IDs mean the saved searches' switch when they reach the tree's own window, as from
        // the saved-searches menu. Coming by way of the browser's frame they go to
        // RunBrowserCommand, which sets the categories' switch instead.
        if (LOWORD(wParam) == kCommandMatchAll || LOWORD(wParam) == kCommandMatchAny)
        {
            SetSavedSearchesMatchAll(LOWORD(wParam) == kCommandMatchAll);
            return 0;
        }
        // The button's click arrives with this window as lParam and is posted again with 0; the
        // second copy then passes on to the branches that open a menu.
        if (LOWORD(wParam) == kCategoriesMenuCommand || LOWORD(wParam) == kSavedSearchesMenuCommand)
        {
            // From the heading's button (lParam the tree): the menu opens
            // once the click is over.
            if (lParam == reinterpret_cast<LPARAM>(GetSafeHwnd()))
                PostMessage(WM_COMMAND, LOWORD(wParam), 0);
            else if (LOWORD(wParam) == kCategoriesMenuCommand)
                ShowCategoriesHeadingMenu();
            else
                ShowSavedSearchesHeadingMenu();
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // The saved-searches heading's menu: the saved searches' switch as its radio mark.
        if (!HIWORD(lParam))
        {
            const HMENU menu = reinterpret_cast<HMENU>(wParam);
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (const UINT id = GetMenuItemID(menu, i); id == kCommandMatchAll || id == kCommandMatchAny)
                {
                    // Enabled by hand because the shared menu resource may hold the commands in
                    // another state. With the saved searches' switch off, "match any" gets the
                    // radio mark and "match all" is cleared.
                    EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
                    if ((id == kCommandMatchAll) == savedSearchesMatchAll)
                        CheckMenuRadioItem(menu, UINT(i), UINT(i), UINT(i), MF_BYPOSITION);
                    else
                        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
                }
        }
        break;
    // A hidden tree may have shown other files' marks, so becoming visible asks for a refresh.
    case WM_SHOWWINDOW:
        if (wParam)
            PostMessage(kRefreshMarksMessage, 1, 0);
        break;
    case WM_LBUTTONDOWN:
        if (IsPopulated())
        {
            UINT hit = 0;
            const CPoint at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            HTREEITEM item = HitTest(at, &hit);
            // A click on the state image applies the item to the files. Returning here keeps the
            // base class from treating the same click as a change of the marks, and so of the
            // browser's filter.
            if (item && (hit & TVHT_ONITEMSTATEICON) && IsSelectableItem(item))
            {
                ApplyItemToFiles(item, nullptr);
                return 0;
            }
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && IsPopulated())
        {
            // Space does for the caret item what a click on its state image does. The key is
            // consumed even when the item cannot be applied.
            if (HTREEITEM caret = GetSelectedItem(); caret && IsSelectableItem(caret))
                ApplyItemToFiles(caret, nullptr);
            return 0;
        }
        if (IsPopulated())
        {
            // The pane's keys: Ctrl+X, Ctrl+C and Ctrl+V, Insert for a new
            // category, F2 to rename, Delete.
            const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            UINT command = 0;
            if (ctrl && wParam == 'X')
                command = kCommandCut;
            else if (ctrl && wParam == 'C')
                command = kCommandCopy;
            else if (ctrl && wParam == 'V')
                command = kCommandPaste;
            else if (!ctrl && wParam == VK_INSERT)
                command = kCommandNewCategory;
            else if (!ctrl && wParam == VK_F2)
                command = kCommandRename;
            else if (!ctrl && wParam == VK_DELETE)
                command = kCommandDelete;
            if (command)
            {
                // The key is used up whether or not the command could run, so the tree view does
                // not react to it as well. RunCategoryCommand itself checks whether the target
                // allows the command.
                RunCategoryCommand(command);
                return 0;
            }
        }
        break;
    // Whatever depends on the window handle is released while the handle is still valid: the
    // timers, the drop registration and the host's notices. Clearing the flag after the detach
    // tells the destructor that no second one is needed.
    case WM_DESTROY:
        KillTimer(kKeyboardTimer);
        KillTimer(kDragHoverTimer);
        pendingItem = nullptr;
        hoverItem = nullptr;
        if (dropTarget)
        {
            win::RevokeDragTarget(GetSafeHwnd());
            dropTarget.reset();
        }
        if (observing && host)
        {
            host->Detach(this);
            observing = false;
        }
        break;
    default: break;
    }
    return CBaseCategoryTreeCtrl::WindowProc(message, wParam, lParam);
}
// ---- the marks and the browser's filter ----

namespace
{
// The category tree options' switch that turns a kind's question off.
int32_t CCategoryTreeOptions::*QuestionSwitch(int kind)
{
    // The result is a pointer to a member, so that ConfirmExclusive can read the switch and later
    // clear the same one, each time under the options' lock.
    switch (kind)
    {
    case kItemImageWell: return &CCategoryTreeOptions::showImageWellDlg;
    case kItemUncategorized: return &CCategoryTreeOptions::showUncategorizedDlg;
    default: return &CCategoryTreeOptions::showUnratedDlg;
    }
}

} // namespace

// Takes the stored switches over when the tree is filled; without options the members keep the
// values they have. Later changes go the other way, from the setters into the options.
void CCategoryTreeCtrl::LoadSwitches()
{
    COptions* options = host ? host->GetOptions() : nullptr;
    if (!options)
        return;
    // One value at a time under the group's lock.
    matchAll = options->GetCategoryTreeOptions().Lock()->matchAll != 0;
    includeSubcategories = options->GetCategoryTreeOptions().Lock()->includeSubCategories != 0;
    savedSearchesMatchAll = options->GetCategoryTreeOptions().Lock()->savedSearchesMatchAll != 0;
}

int CCategoryTreeCtrl::KindOf(HTREEITEM item) const
{
    if (CCategoryTreeBaseItem* special = GetSpecialItem(item))
        return special->GetKind();
    return -1;
}

// Removes the marks for which the callback returns true, sparing one item; null spares none. The
// marked items are copied into a list first, because taking one out changes the selection being
// walked.
void CCategoryTreeCtrl::TakeOutMarks(HTREEITEM keep,
                                     const std::function<bool(int kind, CCategoryTreeBaseItem*)>& drop)
{
    std::vector<HTREEITEM> marked;
    GetSelectedItems(marked);
    for (HTREEITEM item : marked)
        if (item != keep && drop(KindOf(item), GetSpecialItem(item)))
            RemoveFromSelection(item);
}

// Asks whether an item that excludes other marks may be marked, unless the option for its kind is
// off, in which case the answer is yes. A box ticked together with Cancel refuses this time, but
// from then on the question is skipped and the mark allowed.
bool CCategoryTreeCtrl::ConfirmExclusive(int kind)
{
    COptions* options = host ? host->GetOptions() : nullptr;
    const auto field = QuestionSwitch(kind);
    if (options && options->GetCategoryTreeOptions().Lock().operator->()->*field == 0)
        return true;
    bool dontShowAgain = false;
    int answer = IDCANCEL;
    if (confirmExclusiveMark)
        answer = confirmExclusiveMark(GetSafeHwnd(), kind, dontShowAgain);
    else
    {
        const CString text = browse_text::LoadText(kTextConfirmExclusive);
        const CString box = browse_text::LoadText(kTextDontShowAgain);
        const CString caption = browse_text::LoadText(kTextCaption);
        MessageBoxParams params;
        InitMessageBoxParams(&params);
        params.checkBoxText = box.GetString();
        // The result holds the button and the check box in one number. The flag is tested first
        // and then masked out, so that what is left can be compared with IDOK.
        const int result = PPMessageBox(GetSafeHwnd(), text.GetString(), caption.GetString(),
                                        PPMB_OKCANCEL | PPMB_ICONQUESTION | PPMB_CHECKBOX, &params);
        dontShowAgain = (result & PPMB_CHECKBOXCHECKED) != 0;
        answer = result & ~PPMB_CHECKBOXCHECKED;
    }
    // A ticked box turns the question off, whichever button closed it.
    if (dontShowAgain && options)
        options->GetCategoryTreeOptions().Lock().operator->()->*field = 0;
    return answer == IDOK;
}

// Decides whether an item may be marked and, if so, takes out the marks it cannot stand beside; it
// changes the selection, so it is more than a test. The image well and the uncategorised item
// exclude everything else, the unrated item excludes higher ratings, and a higher rating excludes
// the unrated one. With a category and rating 3 marked, accepting the unrated item drops rating 3
// and keeps the category.
BOOL CCategoryTreeCtrl::CanSelectItem(HTREEITEM item)
{
    if (!item)
        return FALSE;
    const int kind = KindOf(item);
    const int rating = RatingOf(GetSpecialItem(item));
    const auto aloneKind = [](int k) { return k == kItemImageWell || k == kItemUncategorized; };
    bool allowed = true;
    if (aloneKind(kind))
    {
        // The image well and the uncategorised item stand alone.
        if (!IsItemSelected(item))
        {
            // Reached when the item is not marked yet, so one that already stands alone is not
            // asked about again.
            allowed = ConfirmExclusive(kind);
            if (allowed)
                TakeOutMarks(item, [](int, CCategoryTreeBaseItem*) { return true; });
        }
    }
    else if (kind == kItemRating && rating == 0)
    {
        allowed = ConfirmExclusive(kItemRating);
        if (allowed)
            TakeOutMarks(item, [&](int k, CCategoryTreeBaseItem* special) {
                return aloneKind(k) || (k == kItemRating && RatingOf(special) > 0);
            });
    }
    else if (kind == kItemRating)
        TakeOutMarks(item, [&](int k, CCategoryTreeBaseItem* special) {
            return aloneKind(k) || (k == kItemRating && RatingOf(special) == 0);
        });
    else if (kind == -1 || kind == kItemEmbedPending || kind == kItemTagged || kind == kItemMetadataValue)
        TakeOutMarks(item, [&](int k, CCategoryTreeBaseItem*) { return aloneKind(k); });
    if (!allowed)
    {
        // The caret goes back to the item it was on.
        if (HTREEITEM caret = GetCaretItem())
            SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(caret));
        return FALSE;
    }
    return TRUE;
}

// OnSelChanged starts a search for a mouse change only while this flag is up. That tells a
// finished click from the caret moves that the tree view makes by itself.
void CCategoryTreeCtrl::ClickSelect(HTREEITEM item)
{
    clicking = true;
    CBaseCategoryTreeCtrl::ClickSelect(item);
    clicking = false;
}

BOOL CCategoryTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_SELCHANGEDW)
    {
        OnSelChanged(*reinterpret_cast<NMTREEVIEWW*>(lParam));
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_ITEMEXPANDEDW)
    {
        // A category opened shows its subcategories' marks itself; closed, it is bold for them.
        const BOOL handled = CBaseCategoryTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
        // The update starts at the parent because UpdateBoldParents looks at the children of what
        // it is given; starting at the item would leave its own bold state as it was. It runs
        // after the base class has handled the change.
        if (HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem; item && GetCategoryNode(item))
            UpdateBoldParents(GetParentItem(item));
        return handled;
    }
    return CBaseCategoryTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Decides which selection changes start a search. Toggling and Ctrl or Shift clicks report changed
// marks with 1, a plain click reports 0, and the keyboard waits for its timer.
void CCategoryTreeCtrl::OnSelChanged(const NMTREEVIEWW& change)
{
    // Any change of the selection drops a search still waiting for the keyboard, so that it cannot
    // run later for an item already left.
    KillTimer(kKeyboardTimer);
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    if (!(GetFlags() & kClickSelects) || !IsPopulated())
        return;
    if (change.action == TVC_BYKEYBOARD)
    {
        // The arrow keys: the last item reached, once they rest.
        pendingItem = change.itemNew.hItem;
        // Setting the timer again restarts it: stepping through ten items with the arrow key leads
        // to one search, for the tenth, once the delay has passed without a further key.
        SetTimer(kKeyboardTimer, kKeyboardDelay, nullptr);
        return;
    }
    RedrawOwner();
    Invalidate(FALSE);
    if (change.action == kActionToggle || change.action == kActionCtrlOrShift)
        RunMarkedSearch(1);
    else if (change.action == TVC_BYMOUSE && clicking)
        RunMarkedSearch(0);
    // The tree's own caret moves (a press, a program's selection) change no mark.
}

// Makes the item on which the arrow keys came to rest the single mark and searches for it, as a
// plain click would.
void CCategoryTreeCtrl::OnKeyboardTimer()
{
    // A window timer keeps firing until it is killed, so it is stopped before anything else,
    // including the question that CanSelectItem may ask.
    KillTimer(kKeyboardTimer);
    if (!(GetFlags() & kClickSelects) || !pendingItem || !IsSelectableItem(pendingItem))
        return;
    const HTREEITEM item = pendingItem;
    pendingItem = nullptr;
    if (!CanSelectItem(item))
        return;
    ClearSelection();
    AddToSelection(item);
    SetCaretItem(item);
    Invalidate(FALSE);
    RedrawOwner();
    RunMarkedSearch(0);
}

// Collects the marks and switches and hands them to the callback, which does the actual search.
// The parameter is passed on to tell changed marks from a plain choice. Without a callback nothing
// is searched; the result is 1 in either case.
int CCategoryTreeCtrl::RunMarkedSearch(int marksChanged)
{
    SelectionFilter filter;
    if (CCategoryTree* model = GetCategoryTree())
    {
        // The lock is held just while the filter is gathered. The callback runs after its release,
        // so it may read or lock the category model itself.
        std::lock_guard<std::mutex> held(model->GetLock());
        GetSelectionFilter(filter);
    }
    else
        GetSelectionFilter(filter);
    if (runMarkedSearch)
        runMarkedSearch(MarkedSearch{.filter = filter,
                                     .marksChanged = marksChanged,
                                     .matchAll = matchAll,
                                     .includeSubcategories = includeSubcategories,
                                     .savedSearchesMatchAll = savedSearchesMatchAll});
    return 1;
}

// The common end of the unmark methods: repaint the tree and its owner, then search with the marks
// that are left. Its 1 tells the caller that the request was carried out.
int CCategoryTreeCtrl::EndUnmark()
{
    Invalidate(FALSE);
    RedrawOwner();
    RunMarkedSearch(1);
    return 1;
}

// Takes one category's mark off. Null clears the whole selection, marks of other kinds included,
// just as ClearAllMarks does. If the category is not in the model or has no item, the result is 0
// and no search runs.
int CCategoryTreeCtrl::UnmarkCategory(const CCategory* category)
{
    if (!category)
    {
        ClearSelection();
        return EndUnmark();
    }
    CCategoryTree* model = GetCategoryTree();
    CCategoryTree::CCategoryTreeNode* node = nullptr;
    if (model)
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        node = model->FindChildById(model->GetRootNode(), category->GetID(), /*recurse=*/TRUE);
    }
    HTREEITEM item = node ? GetCategoryItem(node) : nullptr;
    if (!item)
        return 0;
    RemoveFromSelection(item);
    return EndUnmark();
}

// The value is a rating when isRating is set and an item kind otherwise; a rating of -1 stands for
// all ratings. The call ends at the first match, so a single value leads to one search, and 0 is
// returned when nothing matches.
int CCategoryTreeCtrl::UnmarkSpecialItems(int value, bool isRating)
{
    if (isRating && value == -1)
    {
        TakeOutMarks(nullptr, [](int k, CCategoryTreeBaseItem*) { return k == kItemRating; });
        return EndUnmark();
    }
    // The rating -1 was dealt with above, which matters here: RatingOf gives -1 for the items that
    // are no rating, and they would match it.
    for (const auto& [special, item] : GetSpecialItems())
    {
        const bool match = isRating ? RatingOf(special) == value : special->GetKind() == value;
        if (!match || !item)
            continue;
        RemoveFromSelection(item);
        return EndUnmark();
    }
    return 0;
}

int CCategoryTreeCtrl::UnmarkMetadataValue(const CMetadataValueNode& value)
{
    for (const auto& [special, item] : GetSpecialItems())
        if (item && special->GetKind() == kItemMetadataValue &&
            static_cast<CMetadataValueNode*>(special)->SameValue(value))
        {
            RemoveFromSelection(item);
            return EndUnmark();
        }
    return 0;
}

int CCategoryTreeCtrl::UnmarkAllMetadataValues()
{
    TakeOutMarks(nullptr, [](int k, CCategoryTreeBaseItem*) { return k == kItemMetadataValue; });
    return EndUnmark();
}

int CCategoryTreeCtrl::ClearAllMarks()
{
    ClearSelection();
    return EndUnmark();
}

// Stores the switch in the tree and in the options but does not search; RunBrowserCommand does
// that after the call.
void CCategoryTreeCtrl::SetMatchAll(bool on)
{
    matchAll = on;
    if (COptions* options = host ? host->GetOptions() : nullptr)
        options->GetCategoryTreeOptions().Lock()->matchAll = on ? 1 : 0;
}

void CCategoryTreeCtrl::ToggleIncludeSubcategories()
{
    includeSubcategories = !includeSubcategories;
    if (COptions* options = host ? host->GetOptions() : nullptr)
        options->GetCategoryTreeOptions().Lock()->includeSubCategories = includeSubcategories ? 1 : 0;
}

// Unlike SetMatchAll, this one runs the search itself, so a caller must not add another.
void CCategoryTreeCtrl::SetSavedSearchesMatchAll(bool on)
{
    savedSearchesMatchAll = on;
    if (COptions* options = host ? host->GetOptions() : nullptr)
        options->GetCategoryTreeOptions().Lock()->savedSearchesMatchAll = on ? 1 : 0;
    RunMarkedSearch(1);
}

bool CCategoryTreeCtrl::HasMarkedCategory() const
{
    std::vector<HTREEITEM> marked;
    GetSelectedItems(marked);
    for (HTREEITEM item : marked)
        if (GetCategoryNode(item))
            return true;
    return false;
}

// Empties the marks after the host has reset its filter.
void CCategoryTreeCtrl::ResetMarks()
{
    // A caret moved by the program reaches OnSelChanged with neither the mouse nor the keyboard as
    // its cause and starts no search, which is why one is run explicitly at the end.
    SendMessage(TVM_SELECTITEM, TVGN_CARET, 0);
    SetCaretItem(nullptr);
    status.clear();
    ClearSelection();
    RedrawOwner();
    RunMarkedSearch(1);
}

void CCategoryTreeCtrl::SelectSavedSearchByName(const CString& name)
{
    for (const auto& [special, item] : GetSpecialItems())
        if (item && special->GetKind() == kItemSavedSearch && special->GetName().CompareNoCase(name) == 0)
        {
            // With the flag up, the selection change counts as a real click and leads to a search.
            // Names are compared without regard to case, and a name that is not listed changes
            // nothing.
            clicking = true;
            ClickItem(item, FALSE);
            SetCaretItem(item);
            clicking = false;
            return;
        }
}

// Puts back the marks of an earlier view. It runs no search, so the filter callback is not called
// from here. Drawing is off while items are marked and opened, and the tree is repainted once at
// the end; the two WM_SETREDRAW messages must stay paired, or the tree would remain unpainted.
void CCategoryTreeCtrl::RestoreHistoryMarks(const HistoryMarks& marks)
{
    ClearSelection();
    SendMessage(WM_SETREDRAW, FALSE, 0);
    if (CCategoryTree* model = GetCategoryTree())
        for (INT64 id : marks.categoryIds)
        {
            CCategoryTree::CCategoryTreeNode* node = nullptr;
            {
                std::lock_guard<std::mutex> held(model->GetLock());
                node = model->FindChildById(model->GetRootNode(), id, /*recurse=*/TRUE);
            }
            HTREEITEM item = node ? GetCategoryItem(node) : nullptr;
            if (!item)
                continue;
            AddToSelection(item);
            // Its collapsed ancestors open, from the topmost down.
            std::vector<HTREEITEM> above;
            for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up))
                above.push_back(up);
            // The list was filled from the item upwards, so it is read backwards. For an item in B
            // below A it holds B, A and the heading, and they are opened as heading, A, B.
            for (auto it = above.rbegin(); it != above.rend(); ++it)
                if (!(GetItemState(*it, TVIS_EXPANDED) & TVIS_EXPANDED))
                    Expand(*it, TVE_EXPAND);
        }
    for (const auto& [special, item] : GetSpecialItems())
    {
        if (!item)
            continue;
        const int kind = special->GetKind();
        const bool joins =
            (kind == kItemRating &&
             std::find(marks.ratings.begin(), marks.ratings.end(), RatingOf(special)) != marks.ratings.end()) ||
            (kind == kItemImageWell && (marks.flags & kMaskImageWell)) ||
            (kind == kItemEmbedPending && (marks.flags & kMaskEmbedPending)) ||
            (kind == kItemUncategorized && marks.uncategorized == 2);
        if (joins)
            AddToSelection(item);
    }
    SendMessage(WM_SETREDRAW, TRUE, 0);
    RedrawOwner();
    Invalidate(FALSE);
}

// ---- the browser's commands on the marks ----

bool CCategoryTreeCtrl::IsBrowserCommand(UINT command)
{
    // The pane's window procedure, RunBrowserCommand and UpdateBrowserCommands all rely on this
    // list, so a new command has to be added here as well as to the switches that carry it out and
    // report its state.
    switch (command)
    {
    case kBrowserClearAll:
    case kBrowserImageWellClear:
    case kBrowserUncategorizedClear:
    case kBrowserRatingsClear:
    case kBrowserMatchAll:
    case kBrowserMatchAny:
    case kBrowserCategoriesClear:
    case kBrowserTaggedClear:
    case kBrowserEmbedPendingClear:
    case kBrowserValuesClear:
    case kBrowserIncludeSubcategories:
    case kCommandMatchAll:
    case kCommandMatchAny: return true;
    default: return false;
    }
}

// Carries out one of the browser's commands on the marks. The result says that the command was
// recognised and the tree filled, not that a mark changed.
bool CCategoryTreeCtrl::RunBrowserCommand(UINT command)
{
    if (!IsBrowserCommand(command) || !IsPopulated())
        return false;
    switch (command)
    {
    case kBrowserClearAll: ClearAllMarks(); break;
    case kBrowserCategoriesClear: UnmarkCategory(nullptr); break;
    case kBrowserImageWellClear: UnmarkSpecialItems(kItemImageWell, /*isRating=*/false); break;
    case kBrowserUncategorizedClear: UnmarkSpecialItems(kItemUncategorized, /*isRating=*/false); break;
    case kBrowserTaggedClear: UnmarkSpecialItems(kItemTagged, /*isRating=*/false); break;
    case kBrowserEmbedPendingClear: UnmarkSpecialItems(kItemEmbedPending, /*isRating=*/false); break;
    case kBrowserRatingsClear: UnmarkSpecialItems(-1, /*isRating=*/true); break;
    case kBrowserValuesClear: UnmarkAllMetadataValues(); break;
    case kBrowserMatchAll:
    case kBrowserMatchAny:
        // The filter bar's switch: a search only when it changes.
        if (matchAll == (command == kBrowserMatchAll))
            break;
        SetMatchAll(command == kBrowserMatchAll);
        RunMarkedSearch(1);
        break;
    // Unlike the filter bar's pair above, these search again even if the switch already had the
    // wanted value.
    case kCommandMatchAll:
    case kCommandMatchAny:
        SetMatchAll(command == kCommandMatchAll);
        RunMarkedSearch(1);
        break;
    case kBrowserIncludeSubcategories:
        ToggleIncludeSubcategories();
        RunMarkedSearch(1);
        break;
    default: return false;
    }
    return true;
}

CCategoryTreeCtrl::CommandState CCategoryTreeCtrl::GetBrowserCommandState(UINT command) const
{
    CommandState state;
    switch (command)
    {
    case kBrowserMatchAll:
    case kCommandMatchAll: state.radio = true, state.check = matchAll ? 1 : 0; break;
    case kBrowserMatchAny:
    case kCommandMatchAny: state.radio = true, state.check = matchAll ? 0 : 1; break;
    case kBrowserIncludeSubcategories:
        // Including subcategories has an effect on marked categories alone, so the command is
        // offered when at least one of the marks is a category.
        state.enabled = HasMarkedCategory();
        state.check = includeSubcategories ? 1 : 0;
        break;
    default:
    {
        // An unmark command while there is a mark to take off.
        std::vector<HTREEITEM> marked;
        GetSelectedItems(marked);
        state.enabled = !marked.empty();
        break;
    }
    }
    return state;
}

void CCategoryTreeCtrl::UpdateBrowserCommands(HMENU menu) const
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT id = GetMenuItemID(menu, i);
        // GetMenuItemID gives 0 for a separator and -1 for an entry that opens a sub-menu. Entries
        // that are not commands on the marks keep the state they have.
        if (id == 0 || id == UINT(-1) || !IsBrowserCommand(id))
            continue;
        const CommandState state = GetBrowserCommandState(id);
        EnableMenuItem(menu, id, MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
        // The range for the radio mark is this one entry, so its partner is not cleared here; that
        // happens when the loop reaches the partner and its check is off.
        if (state.radio && state.check)
            CheckMenuRadioItem(menu, UINT(i), UINT(i), UINT(i), MF_BYPOSITION);
        else
            CheckMenuItem(menu, id, MF_BYCOMMAND | (state.check ? MF_CHECKED : MF_UNCHECKED));
    }
}

namespace
{
// Menu 400's sub-menu of the heading buttons, or null; `resource` takes the
// loaded menu, which the caller destroys.
HMENU HeadingMenu(HMENU& resource)
{
    resource = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CCategoryTreeCtrl::kHeadingMenu));
    HMENU menu = resource ? GetSubMenu(resource, CCategoryTreeCtrl::kHeadingSubmenu) : nullptr;
    // On failure the loaded menu is destroyed at once, so a caller that gets null has nothing to
    // free. On success the sub-menu is part of the resource and is valid until that is destroyed.
    if (!menu && resource)
    {
        DestroyMenu(resource);
        resource = nullptr;
    }
    return menu;
}
} // namespace

// Gives the screen position of the button's lower left corner, where its menu drops down, or (-1,
// -1) if there is no such button.
POINT CCategoryTreeCtrl::BelowHeadingButton(int command) const
{
    const CCategoryTreeButton* button = FindHeadingButton(command);
    if (!button)
        return POINT{-1, -1};
    const RECT r = button->GetRect();
    POINT at{r.left, r.bottom};
    ::ClientToScreen(GetSafeHwnd(), &at);
    return at;
}

void CCategoryTreeCtrl::ShowCategoriesHeadingMenu()
{
    if (!FindHeadingButton(kCategoriesMenuCommand))
        return;
    HMENU resource = nullptr;
    HMENU menu = HeadingMenu(resource);
    if (!menu)
        return;
    // Its commands go to the browser's frame, which hands those of the marks back here.
    const HWND frame = host ? host->GetHostWindow() : nullptr;
    const POINT at = BelowHeadingButton(kCategoriesMenuCommand);
    // If the host has no usable window, the tree's own window receives the menu's messages
    // instead. The menu can be destroyed afterwards, as the command that follows carries the ID
    // and no menu handle.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0,
                   frame && ::IsWindow(frame) ? frame : GetSafeHwnd(), nullptr);
    DestroyMenu(resource);
}

void CCategoryTreeCtrl::ShowSavedSearchesHeadingMenu()
{
    if (!FindHeadingButton(kSavedSearchesMenuCommand))
        return;
    HMENU resource = nullptr;
    HMENU menu = HeadingMenu(resource);
    if (!menu)
        return;
    // Removes the entries other than the two match commands. Going from the last to the first
    // keeps the positions still to be visited unchanged by the deletions.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
        if (const UINT id = GetMenuItemID(menu, i); id != kCommandMatchAll && id != kCommandMatchAny)
            DeleteMenu(menu, UINT(i), MF_BYPOSITION);
    const POINT at = BelowHeadingButton(kSavedSearchesMenuCommand);
    // The tree's own window owns this menu, so its WM_INITMENUPOPUP and WM_COMMAND cases set the
    // radio mark and change the saved searches' switch.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr);
    DestroyMenu(resource);
}

// ---- the pane's commands ----

void CCategoryTreeCtrl::OnContextMenu(POINT screen)
{
    HTREEITEM item = nullptr;
    if (screen.x == -1 && screen.y == -1)
    {
        // From the keyboard: the middle of the caret item's label.
        item = GetSelectedItem();
        RECT label{};
        if (!item || !GetItemRect(item, &label, TRUE))
            return;
        screen = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        ClientToScreen(&screen);
    }
    else
    {
        POINT client = screen;
        ScreenToClient(&client);
        // The item under the pointer is shown as a drop target, which marks it as the one the menu
        // is for without moving the caret or changing the marks.
        item = HitTest(CPoint(client.x, client.y));
        if (item)
            SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
    }
    if (!item)
        return;
    const int kind = KindOf(item);
    if (kind == kItemImageWell || kind == kItemEmbedPending || kind == kItemUncategorized ||
        kind == kItemClickableHint || kind == kItemMetadataGroup || kind == kItemMetadataValue ||
        kind == kItemSavedSearch)
    {
        // Their menus' commands are not offered here yet.
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return;
    }
    HMENU resource = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    HMENU menu = resource ? GetSubMenu(resource, kind == kItemMetadataField ? kFieldSubmenu : 0) : nullptr;
    if (!menu)
    {
        if (resource)
            DestroyMenu(resource);
        return;
    }
    // A field offers the move it can make: out of the commonly used group, or into it.
    if (kind == kItemMetadataField)
        DeleteMenu(menu, GetFieldNode(item)->IsCommonlyUsed() ? 0 : 1, MF_BYPOSITION);
    // A special item other than the categories heading keeps positions 0 to 2.
    else if (kind >= 0 && item != GetCategoriesHeading())
        while (GetMenuItemCount(menu) > 3)
            DeleteMenu(menu, 3, MF_BYPOSITION);
    // The entries are enabled by the same test that RunCategoryCommand makes before it acts, so
    // the menu and the commands agree. Separators and sub-menus are skipped.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != UINT(-1))
            EnableMenuItem(menu, id, MF_BYCOMMAND | (CanRunCategoryCommand(id) ? MF_ENABLED : MF_GRAYED));
    // With TPM_RETURNCMD the chosen ID comes back as the result and no WM_COMMAND is sent; 0 means
    // that the menu was closed without a choice.
    const UINT command = UINT(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr));
    DestroyMenu(resource);
    // Clears the target's highlight after a dismissed menu or a command that did not succeed.
    // Rename, delete and assign clear it themselves, and for a new category the pane does so after
    // its dialog.
    if (command == 0 || !RunCategoryCommand(command))
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

// Tells whether a command suits the current target. The context menu uses it for its entries, the
// pane for its command flags, and RunCategoryCommand as its own gate, so a condition changed here
// takes effect in all three.
bool CCategoryTreeCtrl::CanRunCategoryCommand(UINT command)
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(target);
    bool plain = false;
    if (node)
        if (CCategoryTree* model = GetCategoryTree())
        {
            // The lock ends before the switch because CanDeleteTarget takes the same mutex again
            // for a category.
            std::lock_guard<std::mutex> held(model->GetLock());
            plain = CCategoryTree::IsPlainCategory(node);
        }
    switch (command)
    {
    case kCommandRename: return plain;
    case kCommandDelete:
    case kCommandRemoveCategory: return plain && CanDeleteTarget();
    // On a category the new one goes below it; on the categories heading it becomes a top-level
    // one. Other items refuse the command.
    case kCommandNewCategory: return node != nullptr || (target && target == GetCategoriesHeading());
    case kCommandAssign:
    case kCommandRemoveFromFiles:
        return (node != nullptr || KindOf(target) == kItemRating) && CurrentFiles(false).GetCount() > 0;
    case kCommandCut: return (GetFlags() & kClickSelects) && plain;
    case kCommandCopy: return (GetFlags() & kClickSelects) && node != nullptr;
    case kCommandPaste: return CanPaste();
    case kCommandAddCommonlyUsed: return GetFieldNode(target) != nullptr;
    case kCommandRemoveCommonlyUsed:
        return GetFieldNode(target) != nullptr && GetFieldNode(target)->IsCommonlyUsed();
    default: return false;
    }
}

// Runs a category command on the target, which is looked up anew here. A command that the target
// does not allow returns false without any effect.
bool CCategoryTreeCtrl::RunCategoryCommand(UINT command)
{
    if (!CanRunCategoryCommand(command))
        return false;
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    switch (command)
    {
    case kCommandRename: return RenameTarget();
    case kCommandDelete:
    case kCommandRemoveCategory: return DeleteTargetItem();
    case kCommandNewCategory:
        // The pane opens the create dialog below the target (posted: the menu's loop is over by then).
        ::PostMessageW(::GetParent(GetSafeHwnd()), WM_COMMAND, kCommandNewCategory, 0);
        return true;
    case kCommandCut: return CutItem();
    case kCommandCopy: return CopyItem();
    case kCommandPaste: return PasteOnItem();
    case kCommandAddCommonlyUsed: return AddTargetToCommonlyUsed();
    case kCommandRemoveCommonlyUsed: return RemoveTargetFromCommonlyUsed();
    case kCommandAssign:
    {
        const bool done = ApplyItemToFiles(target, nullptr);
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return done;
    }
    case kCommandRemoveFromFiles:
    {
        bool done = false;
        CCategoryTree* model = GetCategoryTree();
        CDataManager* catalog = model ? model->GetCatalog() : nullptr;
        const CDirRefTable files = CatalogEntriesOf(catalog, CurrentFiles(false));
        // The question is part of the condition. If the user declines for a category, control goes
        // on to the rating branch, which does nothing because a category item is not of the rating
        // kind; done stays false.
        if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(target); node && files.GetCount() > 0 && AskRemoval())
            done = model->RemoveFiles(node, files) != FALSE;
        else if (KindOf(target) == kItemRating)
        {
            // A rating goes only from the files that have it.
            const int rating = RatingOf(GetSpecialItem(target));
            // Taking rating 3 off files rated 3, 4 and 3 sets the first and last to 0 and leaves
            // the 4 alone.
            for (int i = 0; i < files.GetCount(); ++i)
                if (int now = -1; files.GetAt(i)->GetAsset() &&
                                  files.GetAt(i)->GetAsset()->GetRating(now, AccessDefault) && now == rating)
                    done = files.GetAt(i)->GetAsset()->SetRating(0, AccessDefault, /*noMark=*/false) || done;
        }
        if (done && host)
        {
            host->EntriesModified(files);
            host->AnnounceKind45();
        }
        PostMessage(kRefreshMarksMessage, 1, 0);
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return done;
    }
    default: return false;
    }
}

// Adds the target field to the commonly used group: the provider makes the node, the group is
// saved, and then the item is inserted. A field already in the group brings a notice and changes
// nothing.
bool CCategoryTreeCtrl::AddTargetToCommonlyUsed()
{
    DWORD_PTR data = 0;
    // The field is fetched before the highlight is taken off, since the context menu points out
    // its target that way.
    CMetadataFieldNode* field = GetFieldNode(GetTargetItem(data));
    CMetadataNodeProvider* provider = GetProvider();
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    HTREEITEM group = GetCommonlyUsedGroup();
    if (!field || !provider || !group)
        return false;
    if (provider->IsCommonlyUsed(field))
    {
        if (inform)
            inform(GetSafeHwnd(), kTextAlreadyCommonlyUsed);
        else
            MessageBoxW(GetSafeHwnd(), browse_text::LoadText(kTextAlreadyCommonlyUsed).GetString(),
                        browse_text::LoadText(kTextCaption).GetString(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CMetadataFieldNode* added = provider->AddCommonlyUsed(field);
    if (!added)
        return false;
    provider->SaveCommonlyUsed();
    InsertFieldNodes({added}, group);
    Invalidate(FALSE);
    return true;
}

bool CCategoryTreeCtrl::RemoveTargetFromCommonlyUsed()
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    CMetadataFieldNode* field = GetFieldNode(target);
    CMetadataNodeProvider* provider = GetProvider();
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    if (!field || !provider || !field->IsCommonlyUsed())
        return false;
    // Its item and its values' items go first (and with them their marks):
    // the provider then deletes the node and its values.
    bool marked = false;
    // The marks are looked up while the items still exist; after the deletion it could no longer
    // be told whether the filter had lost a value.
    for (HTREEITEM value = GetChildItem(target); value; value = GetNextSiblingItem(value))
        marked = IsItemSelected(value) || marked;
    DeleteItem(target);
    provider->RemoveCommonlyUsed(field);
    provider->SaveCommonlyUsed();
    RedrawOwner();
    Invalidate(FALSE);
    // A search is needed only if a marked value went with the field; otherwise the filter is the
    // same as before.
    if (marked)
        RunMarkedSearch(1);
    return true;
}

// A category can be deleted if the model calls it plain, a metadata field if it is the copy in the
// commonly used group, and a saved search without a further condition. Headings and other special
// items cannot.
BOOL CCategoryTreeCtrl::CanDeleteTarget()
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    if (!target)
        return 0;
    if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(target))
    {
        CCategoryTree* model = GetCategoryTree();
        if (!model)
            return 0;
        std::lock_guard<std::mutex> held(model->GetLock());
        return CCategoryTree::IsPlainCategory(node) ? 1 : 0;
    }
    CCategoryTreeBaseItem* special = GetSpecialItem(target);
    if (!special)
        return 0;
    if (special->GetKind() == kItemSavedSearch)
        return 1;
    if (special->GetKind() == kItemMetadataField)
        return static_cast<CMetadataFieldNode*>(special)->IsCommonlyUsed() ? 1 : 0;
    return 0;
}

bool CCategoryTreeCtrl::RenameTarget()
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(target);
    CCategoryTree* model = GetCategoryTree();
    if (!node || !model)
        return false;
    // The dialog runs without the model's lock held. The tree is sorted again after OK; the
    // repaint, the focus and the removal of the highlight follow after Cancel too.
    CCategoryEditDlg dialog(this, model, node);
    const bool renamed = dialog.DoModal() == IDOK;
    if (renamed)
    {
        // Its siblings stay in name order.
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            SortByName(GetParentItem(target));
        }
        // The other frames' panes redraw it.
        if (host)
            host->NotifyCategoriesChanged(1);
    }
    Invalidate(FALSE);
    RedrawOwner();
    SetFocus();
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    return renamed;
}

// Deletes the target category with its subcategories, after asking where the options want it. The
// order matters: questions first, then the model, then the tree item, and last the notice to the
// other frames and a new search.
bool CCategoryTreeCtrl::DeleteTargetItem()
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(target);
    CCategoryTree* model = GetCategoryTree();
    // Each way out of the method passes through this, so the focus returns to the tree and the
    // highlight goes whether or not something was deleted.
    const auto done = [&](bool result) {
        SetFocus();
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return result;
    };
    if (!node || !model)
        return done(false);
    COptions* options = host ? host->GetOptions() : nullptr;
    // Without options both questions count as switched on.
    const bool askChildren = !options || options->GetCategoryTreeOptions().Lock()->confirmDelWithSubDirs != 0;
    const bool askAssigned = !options || options->GetCategoryTreeOptions().Lock()->confirmDelWithAssigned != 0;
    const auto ask = [&](UINT text) {
        if (askYesNo)
            return askYesNo(GetSafeHwnd(), text);
        return MessageBoxW(GetSafeHwnd(), browse_text::LoadText(text).GetString(),
                           browse_text::LoadText(kTextCaption).GetString(), MB_YESNO | MB_ICONQUESTION);
    };
    bool hasChildren = false;
    INT64 id = 0;
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        hasChildren = node->FirstChild() != nullptr;
        id = node->GetCategory() ? node->GetCategory()->GetID() : 0;
    }
    // At most one question is asked. A category with subcategories brings the first one and skips
    // the look at its files. With that question turned off, or without subcategories, the files
    // are looked up, and the second is asked if there are some.
    if (askChildren && hasChildren)
    {
        if (ask(kTextConfirmDeleteChildren) != IDYES)
            return done(false);
    }
    else if (askAssigned)
    {
        // Pictures that carry it (or one of its subcategories) lose it.
        auto* catalog = dynamic_cast<CCatalogDataManager*>(model->GetCatalog());
        CCatalogAccess* access = catalog ? catalog->GetCatalogAccess() : nullptr;
        CollectionClass<CDBAssetRec> assets;
        if (access && access->GetCategoryAssetList(id, &assets) && assets.GetCount() > 0 &&
            ask(kTextConfirmDeleteAssigned) != IDYES)
            return done(false);
    }
    // Read before the deletion, because the item and its mark are gone when the answer is needed
    // below.
    const bool wasMarked = IsItemSelected(target);
    int deleted = 0;
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        deleted = model->DeleteNode(node, /*store=*/TRUE);
    }
    // If the model deleted nothing, the item stays, so the tree goes on showing what the model
    // holds.
    if (!deleted)
        return done(false);
    // The node and its subtree are gone: their items go (only their
    // pointers are looked at on the way).
    DeleteItem(target);
    Invalidate(FALSE);
    RedrawOwner();
    if (host)
        host->NotifyCategoriesChanged(0);
    if (wasMarked)
        RunMarkedSearch(1);
    return done(true);
}

// ---- the reload from the catalog ----

void CCategoryTreeCtrl::ReloadFromCatalog()
{
    CCategoryTree* model = GetCategoryTree();
    HTREEITEM heading = GetCategoriesHeading();
    if (!model || !heading)
        return;
    // The fresh tree serves as a pattern for bringing the existing one in line. The existing tree
    // is changed in place rather than replaced, which keeps its items, and with them marks and
    // open branches, for the categories that remain.
    std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(model->GetCatalog());
    if (!fresh)
        return;
    std::vector<HTREEITEM> markedBefore;
    GetSelectedItems(markedBefore);
    SendMessage(WM_SETREDRAW, FALSE, 0);
    WhileHoldingTree([&] {
        // Removal comes before merging, and a moved category relies on it: if X went from A to B,
        // the first pass does not find it below A and deletes it there, and the second finds none
        // below B and adds it.
        SyncWithTree(fresh.get(), fresh->GetRootNode(), heading);
        MergeTree(fresh.get(), fresh->GetRootNode(), model->GetRootNode());
    });
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate(FALSE);
    RedrawOwner();
    std::vector<HTREEITEM> markedAfter;
    GetSelectedItems(markedAfter);
    // The reload can take marks away but marks nothing new, so comparing the counts is enough to
    // see that the filter has changed.
    if (markedAfter.size() != markedBefore.size())
        RunMarkedSearch(1);
}

// Compares the items below one item with the matching node of the fresh tree, level by level, and
// removes the categories no longer there. Items without a category are left alone.
void CCategoryTreeCtrl::SyncWithTree(CCategoryTree* fresh, CCategoryTree::CCategoryTreeNode* freshNode, HTREEITEM item)
{
    CCategoryTree* model = GetCategoryTree();
    for (HTREEITEM child = GetChildItem(item); child;)
    {
        // The next sibling is fetched first, since the current item may be deleted in this round.
        const HTREEITEM next = GetNextSiblingItem(child);
        CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(child);
        if (node && node->GetCategory())
        {
            // The search covers direct children alone, so a category that has moved deeper counts
            // as gone from this place.
            if (CCategoryTree::CCategoryTreeNode* match =
                    fresh->FindChildById(freshNode, node->GetCategory()->GetID(), /*recurse=*/FALSE))
                SyncWithTree(fresh, match, child);
            else
            {
                // Gone from the catalog: the item (and its subtree's) first,
                // then the node, from this tree only.
                DeleteItem(child);
                model->DeleteNode(node, /*store=*/FALSE);
            }
        }
        child = next;
    }
}

// Brings the fresh tree's categories into the existing model and its items, level by level. Known
// ones take over name and attributes, new ones are added, and each level is sorted once its
// children are done.
void CCategoryTreeCtrl::MergeTree(CCategoryTree* fresh, CCategoryTree::CCategoryTreeNode* freshNode,
                                  CCategoryTree::CCategoryTreeNode* node)
{
    CCategoryTree* model = GetCategoryTree();
    // Top-level categories are passed on with a null parent instead of the model's root node, both
    // to the model and to the tree control.
    const bool firstLevel = node == model->GetRootNode();
    for (auto* freshChild = freshNode->FirstChild(); freshChild; freshChild = freshChild->NextSibling())
    {
        CCategory* category = freshChild->GetCategory();
        if (!category)
            continue;
        CCategoryTree::CCategoryTreeNode* mine = model->FindChildById(node, category->GetID(), /*recurse=*/TRUE);
        if (mine)
        {
            // A node with an item is updated in place, which keeps the item's mark and expansion.
            // A node the model already holds without an item just gets one.
            if (GetCategoryItem(mine))
            {
                mine->GetCategory()->SetName(category->GetName());
                mine->GetCategory()->SetAttributes(category->GetAttributes());
            }
            else
                InsertCategoryItem(mine, firstLevel ? nullptr : node);
        }
        else
        {
            // The new node holds its own copy of the category, because the fresh tree is freed
            // when the reload ends.
            mine = new CCategoryTree::CCategoryTreeNode(std::make_unique<CCategory>(*category));
            model->AddNode(firstLevel ? nullptr : node, mine);
            InsertCategoryItem(mine, firstLevel ? nullptr : node);
        }
        if (firstLevel)
            model->SetCachedRootIcon(category->GetRootID(), fresh->GetStoredRootIcon(freshChild));
        MergeTree(fresh, freshChild, mine);
    }
    // Sorted after the loop, so that both the inserted and the renamed categories of this level
    // end up in name order.
    SortByName(firstLevel ? GetCategoriesHeading() : GetCategoryItem(node));
}

} // namespace browse
