#include "Products/Lumio/browse/CategoryTreeCtrl.h"

#include "Common/catalog/Category.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "ProgramText.h"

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
CCategoryTreeCtrl::CCategoryTreeCtrl(Options options)
    : CBaseCategoryTreeCtrl(std::move(options.base)), host(options.host),
      currentFiles(std::move(options.currentFiles)), confirmRemoval(std::move(options.confirmRemoval)),
      confirmFileRemoval(std::move(options.confirmFileRemoval))
{
}

CCategoryTreeCtrl::~CCategoryTreeCtrl()
{
    if (observing && host)
        host->Detach(this);
    if (GetSafeHwnd())
        DestroyWindow();
    if (stateImages)
        ImageList_Destroy(stateImages);
}

void CCategoryTreeCtrl::Populate()
{
    if (IsPopulated() || !GetSafeHwnd())
        return;
    if ((GetFlags() & kStateImages) && !stateImages)
    {
        stateImages = ImageList_Create(kStateImageSize, kStateImageSize, ILC_COLOR32 | ILC_MASK, 4, 1);
        for (UINT icon : kStateIcons)
            if (HICON loaded = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
            {
                ImageList_AddIcon(stateImages, loaded);
                ::DestroyIcon(loaded);
            }
        SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages));
    }
    CBaseCategoryTreeCtrl::Populate();
    if (host && !observing)
        observing = host->Attach(this) != 0;
    PostMessage(kRefreshMarksMessage, 1, 0);
}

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
    if (item && (GetFlags() & kStateImages))
        SetItemState(item, INDEXTOSTATEIMAGEMASK(image), TVIS_STATEIMAGEMASK);
}

void CCategoryTreeCtrl::ResetMarks()
{
    status.clear();
    for (int& r : ratingStatus)
        r = kNone;
    if (HTREEITEM heading = GetCategoriesHeading())
    {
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

void CCategoryTreeCtrl::RefreshAssignmentMarks(bool focusedFiles)
{
    ResetMarks();
    CCategoryTree* model = GetCategoryTree();
    CDataManager* catalog = model ? model->GetCatalog() : nullptr;
    const CDirRefTable files = CatalogEntriesOf(catalog, CurrentFiles(focusedFiles));
    if (catalog && files.GetCount() > 0)
    {
        std::vector<INT64> assets;
        int rated[kRatingCount] = {};
        for (int i = 0; i < files.GetCount(); ++i)
        {
            const DirEntryRefCountPtr& entry = files.GetAt(i);
            const INT64 id = catalog->FindCatalogAssetID(entry, kAssetIdLookUp);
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
            for (const CDataManager::CategoryStatus& s : answer)
                status[s.categoryId] = s.status == kAll && !everyFile ? kSome : s.status;
        }
        // A rating is "all" only when every current file, catalogued or not, has it.
        for (int r = 0; r < kRatingCount; ++r)
            ratingStatus[r] = rated[r] == files.GetCount() ? kAll : rated[r] > 0 ? kSome : kNone;
    }
    if (model && !status.empty())
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        for (const auto& [id, s] : status)
            if (auto* node = model->FindChildById(model->GetRootNode(), id, /*recurse=*/TRUE))
                SetState(GetCategoryItem(node), CategoryImage(s));
    }
    if (HTREEITEM heading = GetRatingsHeading())
        for (HTREEITEM item = GetChildItem(heading); item; item = GetNextSiblingItem(item))
            if (auto* special = GetSpecialItem(item); special && special->GetKind() == kItemRating)
                SetState(item, RatingImage(GetRatingValue(static_cast<CCategoryTreeRatingItem*>(special)->GetRating())));
    Invalidate(FALSE);
    RedrawOwner();
}

int CCategoryTreeCtrl::GetItemValue(const CCategoryTree::CCategoryTreeNode* node) const
{
    if (!node || !node->GetCategory())
        return kNone;
    const auto found = status.find(node->GetCategory()->GetID());
    return found == status.end() ? kNone : found->second;
}

int CCategoryTreeCtrl::GetRatingValue(int rating) const
{
    return rating >= 0 && rating < kRatingCount ? ratingStatus[rating] : kNone;
}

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

bool CCategoryTreeCtrl::ApplyItemToFiles(HTREEITEM item, const CDirRefTable* files)
{
    if (!item || !IsSelectableItem(item))
        return false;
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
    for (int i = 0; i < targets.GetCount(); ++i)
        if (!targets.GetAt(i)->IsExcluded(FALSE, FALSE) &&
            !targets.GetAt(i)->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            usable.Add(targets.GetAt(i));
    if (usable.GetCount() == 0)
        return false;
    bool done = false;
    if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item))
    {
        // Given files always get it; the current ones lose it when all carry it.
        const int now = given ? kNone : GetItemValue(node);
        if (now == kAll)
        {
            if (!AskRemoval())
                return false;
            done = model->RemoveFiles(node, usable) != FALSE;
        }
        else
            done = model->AssignFiles(node, usable, nullptr) != FALSE;
    }
    else if (auto* special = GetSpecialItem(item); special && special->GetKind() == kItemRating)
    {
        const int rating = static_cast<CCategoryTreeRatingItem*>(special)->GetRating();
        for (int i = 0; i < usable.GetCount(); ++i)
        {
            // A file the catalog does not hold gets its record first.
            const DirEntryRefCountPtr& entry = usable.GetAt(i);
            if (entry->GetAsset() && entry->GetAsset()->SetRating(rating, AccessDefault, /*noMark=*/false))
                done = true;
        }
    }
    if (done && host)
    {
        host->EntriesModified(usable);
        host->AnnounceKind45();
    }
    PostMessage(kRefreshMarksMessage, 1, 0);
    return done;
}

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
    default: return 0;
    }
}

LRESULT CCategoryTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kRefreshMarksMessage: RefreshAssignmentMarks(lParam == 1); return 0;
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
            if (HTREEITEM caret = GetSelectedItem(); caret && IsSelectableItem(caret))
                ApplyItemToFiles(caret, nullptr);
            return 0;
        }
        break;
    case WM_DESTROY:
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
} // namespace browse
