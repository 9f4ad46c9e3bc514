// The category tree's drags, its clipboard and the moves, copies and merges
// of categories they ask for: an item dragged or cut or copied out of the
// tree, categories dropped or pasted on a category or the categories
// heading, files dropped or pasted on a category or a rating.

#include "Products/Lumio/browse/CategoryTreeCtrl.h"

#include "Common/catalog/Category.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DataObject.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/fileops/DropDataReader.h"
#include "ProgramText.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using browse::CCategoryTreeCtrl;
using Node = CCategoryTree::CCategoryTreeNode;

// The drop target registered on the tree's window.
class CategoryTreeDropTarget : public win::DragTarget
{
public:
    explicit CategoryTreeDropTarget(CCategoryTreeCtrl& tree) : tree(tree) {}
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override
    {
        const DWORD effect = tree.OnDragOver(data, keyState, client);
        if (effect & allowed)
            return effect;
        // Files are given the category whatever the drag offers; most
        // drags of files offer no link.
        if (effect == DROPEFFECT_LINK)
            return (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : 0;
        return DROPEFFECT_NONE;
    }
    void DragLeave() override { tree.OnDragLeave(); }
    DWORD Drop(const win::DragData& data, DWORD, POINT client, DWORD effect, DWORD) override
    {
        return tree.OnDrop(data, effect, client);
    }

private:
    CCategoryTreeCtrl& tree;
};

// A value's little-endian bytes, as the clipboard formats carry them.
template <typename T>
std::string ClipboardBytesOf(T value)
{
    std::string bytes(sizeof value, '\0');
    for (size_t i = 0; i < sizeof value; ++i)
        bytes[i] = static_cast<char>((static_cast<unsigned long long>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

INT64 CategoryIdOfBytes(const std::string& bytes)
{
    if (bytes.size() < sizeof(INT64))
        return 0;
    unsigned long long id = 0;
    for (size_t i = 0; i < sizeof(INT64); ++i)
        id |= static_cast<unsigned long long>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<INT64>(id);
}

DWORD PreferredEffectOf(const win::DragData& data)
{
    const std::string* bytes = data.Find(CDropDataReader::kPreferredDropEffectFormat);
    if (!bytes || bytes->size() < sizeof(DWORD))
        return DROPEFFECT_COPY;
    DWORD effect = 0;
    std::memcpy(&effect, bytes->data(), sizeof effect);
    return effect;
}

// Puts the blocks on the clipboard in place of what it held.
bool PutBlocksOnClipboard(HWND owner, const win::DragData& blocks)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    for (const auto& [name, bytes] : blocks.blocks)
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size()))
        {
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
            SetClipboardData(RegisterClipboardFormatW(name.c_str()), block);
        }
    CloseClipboard();
    return true;
}

int RatingOfItem(CCategoryTreeBaseItem* special)
{
    return special && special->GetKind() == kItemRating ? static_cast<CCategoryTreeRatingItem*>(special)->GetRating()
                                                        : -1;
}
} // namespace

namespace browse
{
void CCategoryTreeCtrl::RegisterDropTarget()
{
    if (dropTarget || !GetSafeHwnd())
        return;
    dropTarget = std::make_unique<CategoryTreeDropTarget>(*this);
    win::RegisterDragTarget(GetSafeHwnd(), dropTarget.get());
}

Node* CCategoryTreeCtrl::FindCategory(INT64 id) const
{
    CCategoryTree* model = GetCategoryTree();
    if (!model || id == 0)
        return nullptr;
    std::lock_guard<std::mutex> held(model->GetLock());
    return model->FindChildById(model->GetRootNode(), id, /*recurse=*/TRUE);
}

int CCategoryTreeCtrl::Ask(UINT text, const CString& name)
{
    if (askYesNo)
        return askYesNo(GetSafeHwnd(), text);
    std::u16string question = browse_text::LoadText(text).GetString();
    if (const size_t at = question.find(u"%s"); at != std::u16string::npos)
        question.replace(at, 2, name.GetString());
    // The merge question informs; the deletions' questions ask.
    const UINT icon = text == kTextMergeQuestion ? MB_ICONINFORMATION : MB_ICONQUESTION;
    return MessageBoxW(GetSafeHwnd(), question.c_str(), browse_text::LoadText(kTextCaption).GetString(),
                       MB_YESNO | icon);
}

void CCategoryTreeCtrl::Inform(UINT text)
{
    if (inform)
    {
        inform(GetSafeHwnd(), text);
        return;
    }
    MessageBoxW(GetSafeHwnd(), browse_text::LoadText(text).GetString(),
                browse_text::LoadText(kTextCaption).GetString(), MB_OK | MB_ICONINFORMATION);
}

void CCategoryTreeCtrl::SearchWhenMarksChanged(size_t before)
{
    std::vector<HTREEITEM> marked;
    GetSelectedItems(marked);
    if (marked.size() != before)
        RunMarkedSearch(1);
}

// ---- the clipboard ----

bool CCategoryTreeCtrl::PutItemOnClipboard(bool drag, bool cut, HTREEITEM item)
{
    const auto done = [this](bool result) {
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return result;
    };
    DWORD_PTR data = 0;
    if (!item)
        item = GetTargetItem(data);
    CCategoryTree* model = GetCategoryTree();
    Node* node = GetCategoryNode(item);
    const int rating = RatingOfItem(GetSpecialItem(item));
    if (!item || !model || (!node && rating < 0))
        return done(false);
    INT64 id = 0;
    bool plain = false;
    if (node)
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        id = node->GetCategory() ? node->GetCategory()->GetID() : 0;
        plain = CCategoryTree::IsPlainCategory(node);
    }
    // A cut takes unlocked categories only.
    if ((node && id == 0) || (cut && (!node || !plain)))
        return done(false);
    ClearCutMarks(nullptr);
    BeginBusy();
    win::DragData blocks;
    blocks.Set(CDropDataReader::kPreferredDropEffectFormat,
               ClipboardBytesOf<DWORD>(cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY));
    if (node)
        blocks.Set(CDropDataReader::kCategoryDropFormat, ClipboardBytesOf<INT64>(id));
    else
        blocks.Set(CDropDataReader::kRatingDropFormat, ClipboardBytesOf<INT32>(rating));
    PutBlocksOnClipboard(GetSafeHwnd(), blocks);
    if (drag)
        win::DoDragDrop(GetSafeHwnd(), blocks, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    else if (cut)
        SetItemState(item, TVIS_CUT, TVIS_CUT);
    EndBusy();
    return done(true);
}

bool CCategoryTreeCtrl::CutItem() { return PutItemOnClipboard(/*drag=*/false, /*cut=*/true, nullptr); }

DWORD CCategoryTreeCtrl::BeginDrag(HTREEITEM item)
{
    if (!GetCategoryNode(item) && RatingOfItem(GetSpecialItem(item)) < 0)
        return DROPEFFECT_NONE;
    return PutItemOnClipboard(/*drag=*/true, /*cut=*/false, item) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

bool CCategoryTreeCtrl::CanPaste()
{
    if (!(GetFlags() & kClickSelects))
        return false;
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    CCategoryTreeBaseItem* special = GetSpecialItem(target);
    const bool ratingTarget = RatingOfItem(special) >= 0;
    if (special && !ratingTarget && target != GetCategoriesHeading())
        return false;
    win::DragData clip;
    if (!fileops::ReadClipboardData(GetSafeHwnd(), clip))
        return true;
    if (const std::string* category = clip.Find(CDropDataReader::kCategoryDropFormat))
    {
        const Node* source = FindCategory(CategoryIdOfBytes(*category));
        if (!source)
            return false;
        return ratingTarget || !target || IsValidCategoryDrop(source, target);
    }
    return CanPasteFromClipboard(/*filesOnly=*/TRUE) != FALSE;
}

bool CCategoryTreeCtrl::PasteOnItem()
{
    DWORD_PTR data = 0;
    HTREEITEM target = GetTargetItem(data);
    bool done = false;
    win::DragData clip;
    if (target && fileops::ReadClipboardData(GetSafeHwnd(), clip))
        done = DropDataOnItem(clip, target, PreferredEffectOf(clip));
    ClearCutMarks(nullptr);
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    return done;
}

// ---- drops ----

bool CCategoryTreeCtrl::IsValidCategoryDrop(const Node* source, HTREEITEM target) const
{
    CCategoryTree* model = GetCategoryTree();
    if (!source || !target || !model)
        return false;
    std::lock_guard<std::mutex> held(model->GetLock());
    const Node* onto = GetCategoryNode(target);
    if (!onto)
        // The heading takes subcategories to the top level; a first-level
        // category is there already.
        return target == GetCategoriesHeading() && source->Parent() != model->GetRootNode();
    if (onto == source || onto == source->Parent())
        return false;
    for (const Node* above = onto->Parent(); above; above = above->Parent())
        if (above == source)
            return false;
    return true;
}

DWORD CCategoryTreeCtrl::OnDragOver(const win::DragData& data, DWORD keyState, POINT client)
{
    HTREEITEM item = HitTest(CPoint(client.x, client.y));
    DWORD effect = DROPEFFECT_NONE;
    const auto show = [&] {
        // The item under the point is highlighted while it takes the drop.
        HTREEITEM highlight = effect != DROPEFFECT_NONE ? item : nullptr;
        if (GetDropHighlightItem() != highlight)
            SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(highlight));
        return effect;
    };
    if (!item)
        return show();
    // Both buttons pressed now: the item opens or closes at once.
    constexpr DWORD kBothButtons = MK_LBUTTON | MK_RBUTTON;
    if ((keyState & kBothButtons) == kBothButtons && (lastDragKeys & kBothButtons) != kBothButtons)
    {
        KillTimer(kDragHoverTimer);
        hoverItem = item;
        Expand(item, TVE_TOGGLE);
    }
    lastDragKeys = keyState;
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    Node* node = GetCategoryNode(item);
    if (!node && !special)
        return show();
    if (item != hoverItem)
    {
        hoverItem = item;
        SetTimer(kDragHoverTimer, kDragHoverDelay, nullptr);
    }
    const bool ratingTarget = RatingOfItem(special) >= 0;
    if (special && !ratingTarget && item != GetCategoriesHeading())
        return show();
    if (const std::string* category = data.Find(CDropDataReader::kCategoryDropFormat); category && !ratingTarget)
    {
        const Node* source = FindCategory(CategoryIdOfBytes(*category));
        if (source && IsValidCategoryDrop(source, item))
            effect = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        return show();
    }
    // Files: every one must be a picture or folder a category can be given to.
    CDropDataReader reader;
    reader.ReadDataObject(data);
    CCategoryTree* model = GetCategoryTree();
    CDataManager* catalog = model ? model->GetCatalog() : nullptr;
    if (!catalog || !reader.HasAcceptableData() ||
        !reader.ResolveFiles(/*writeVirtualFiles=*/FALSE, /*acceptCategoryList=*/TRUE) || reader.GetFileNames().empty())
        return show();
    // The desktop, the computer, the network and the libraries take no category.
    constexpr int kComputerKind = 2, kNetworkKind = 3, kLibrariesKind = 14;
    for (const std::u16string& path : reader.GetFileNames())
    {
        DirEntryRefCountPtr entry = catalog->GetDirEntry(path.c_str());
        if (entry.IsNull() || entry->IsExcluded(FALSE, TRUE))
            return show();
        if (entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/TRUE))
        {
            const int kind = entry->GetKind();
            if (kind == kComputerKind || kind == kNetworkKind || kind == kLibrariesKind || entry->IsLibrary())
                return show();
        }
    }
    effect = DROPEFFECT_LINK;
    return show();
}

void CCategoryTreeCtrl::OnDragLeave()
{
    KillTimer(kDragHoverTimer);
    hoverItem = nullptr;
    lastDragKeys = 0;
    SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

DWORD CCategoryTreeCtrl::OnDrop(const win::DragData& data, DWORD effect, POINT client)
{
    KillTimer(kDragHoverTimer);
    hoverItem = nullptr;
    lastDragKeys = 0;
    HTREEITEM item = HitTest(CPoint(client.x, client.y));
    if (!item || effect == DROPEFFECT_NONE)
    {
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return DROPEFFECT_NONE;
    }
    return DropDataOnItem(data, item, effect) ? effect : DROPEFFECT_NONE;
}

bool CCategoryTreeCtrl::DropDataOnItem(const win::DragData& data, HTREEITEM item, DWORD effect)
{
    const auto done = [this](bool result) {
        SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        return result;
    };
    CCategoryTree* model = GetCategoryTree();
    Node* node = GetCategoryNode(item);
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    if (!item || !model || (!node && !special))
        return false;
    const bool ratingTarget = RatingOfItem(special) >= 0;
    if (const std::string* category = data.Find(CDropDataReader::kCategoryDropFormat); category && !ratingTarget)
    {
        // On an open category with subcategories, or by a move or copy, it
        // goes below the category; a link goes beside it. On any other
        // item it goes to the top level.
        Node* newParent = model->GetRootNode();
        if (node)
        {
            const bool openWithChildren =
                GetChildItem(item) != nullptr && (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
            std::lock_guard<std::mutex> held(model->GetLock());
            newParent = openWithChildren || effect != DROPEFFECT_LINK ? node : node->Parent();
        }
        Node* source = FindCategory(CategoryIdOfBytes(*category));
        if (!source)
            return done(false);
        std::vector<HTREEITEM> marked;
        GetSelectedItems(marked);
        if (!MoveOrCopyCategory(source, newParent, effect))
            return done(false);
        // A category moved away cannot be pasted a second time.
        if (effect == DROPEFFECT_MOVE)
            OleSetClipboard(nullptr);
        done(true);
        if (host)
            host->AnnounceKind45();
        SearchWhenMarksChanged(marked.size());
        return true;
    }
    // Files, for a category or a rating.
    CDropDataReader reader;
    reader.ReadDataObject(data);
    if (!reader.HasAcceptableData() || !reader.ResolveFiles(/*writeVirtualFiles=*/TRUE, /*acceptCategoryList=*/TRUE))
        return done(false);
    CDirRefTable entries;
    if (CDataManager* catalog = model->GetCatalog())
        for (const std::u16string& path : reader.GetFileNames())
            if (DirEntryRefCountPtr entry = catalog->GetDirEntry(path.c_str()); !entry.IsNull())
                entries.Add(entry);
    if (entries.GetCount() > 0)
        ApplyItemToFiles(item, &entries);
    return done(true);
}

// ---- moving, copying and merging ----

void CCategoryTreeCtrl::InsertMissingItems(Node* parent)
{
    CCategoryTree* model = GetCategoryTree();
    Node* under = parent ? parent : model->GetRootNode();
    for (Node* child = under->FirstChild(); child; child = child->NextSibling())
        if (!GetCategoryItem(child))
            InsertCategorySubtree(child, under);
}

void CCategoryTreeCtrl::SortChildrenOf(Node* parent)
{
    CCategoryTree* model = GetCategoryTree();
    HTREEITEM item = parent && parent != model->GetRootNode() ? GetCategoryItem(parent) : nullptr;
    SortByName(item ? item : GetCategoriesHeading());
}

int CCategoryTreeCtrl::MoveOrCopyCategory(Node* source, Node* newParent, DWORD effect)
{
    CCategoryTree* model = GetCategoryTree();
    if (!model || !source)
        return 0;
    Node* root = model->GetRootNode();
    if (!newParent)
        newParent = root;
    CString name;
    Node* existing = nullptr;
    bool inPlace = false;
    {
        std::lock_guard<std::mutex> held(model->GetLock());
        inPlace = newParent == source || newParent == source->Parent();
        if (!inPlace)
        {
            CCategoryTree::GetNodeName(name, source);
            existing = model->FindChild(newParent == root ? nullptr : newParent, name);
        }
    }
    if (inPlace)
    {
        Inform(kTextAlreadyThere);
        return 0;
    }
    if (existing)
    {
        // A sibling of that name takes the category's pictures and subcategories.
        if (Ask(kTextMergeQuestion, name) != IDYES)
            return 0;
        int merged = 0;
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            merged = model->MergeNodes(source, existing);
        }
        if (!merged)
            return 0;
        std::vector<Node*> children;
        {
            std::lock_guard<std::mutex> held(model->GetLock());
            for (Node* child = source->FirstChild(); child; child = child->NextSibling())
                children.push_back(child);
        }
        for (Node* child : children)
            if (!MoveOrCopyCategory(child, existing, effect))
                return 0;
        if (effect != DROPEFFECT_COPY)
        {
            HTREEITEM item = GetCategoryItem(source);
            int deleted = 0;
            WhileHoldingTree([&] {
                deleted = model->DeleteNode(source, /*store=*/TRUE);
                if (deleted && item)
                    DeleteItem(item);
            });
            if (!deleted)
                return 0;
        }
        if (host)
            host->NotifyCategoriesChanged(0);
        RedrawOwner();
        return 1;
    }
    int done = 0;
    if (effect == DROPEFFECT_COPY)
    {
        WhileHoldingTree([&] {
            Node* copy = nullptr;
            done = model->CopyNode(newParent == root ? nullptr : newParent, source, copy);
            if (done)
            {
                InsertMissingItems(newParent);
                SortChildrenOf(newParent);
            }
        });
    }
    else
    {
        WhileHoldingTree([&] {
            done = model->MoveNode(newParent == root ? nullptr : newParent, source);
            if (!done)
                return;
            // The moved subtree's items go and come back below their new parent.
            if (HTREEITEM item = GetCategoryItem(source))
                DeleteItem(item);
            InsertCategorySubtree(source, newParent);
            SortChildrenOf(newParent);
        });
    }
    if (!done)
        return 0;
    if (host)
        host->NotifyCategoriesChanged(0);
    RedrawOwner();
    return 1;
}

bool CCategoryTreeCtrl::CreateCategory()
{
    CCategoryTree* model = GetCategoryTree();
    if (!model || !GetSafeHwnd())
        return false;
    CCategoryCreateDlg dialog(this, model, nullptr, /*defaultNameId=*/UINT(-1));
    dialog.ShowParentChooser(true);
    if (dialog.DoModal() != IDOK || !dialog.GetResultNode())
        return false;
    Node* made = dialog.GetResultNode();
    WhileHoldingTree([&] {
        Node* parent = made->Parent();
        if (InsertCategoryItem(made, parent))
            SortChildrenOf(parent);
    });
    if (HTREEITEM item = GetCategoryItem(made))
        EnsureVisible(item);
    if (host)
        host->NotifyCategoriesChanged(0);
    RedrawOwner();
    return true;
}
} // namespace browse
