#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"

#include "Common/catalog/Category.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TreeView.h"
#include "Products/Lumio/browse/CategoryTreeButton.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "ProgramText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <mutex>

namespace
{
// Heading texts.
constexpr UINT IDS_HEAD_SPECIAL = 1386;
constexpr UINT IDS_HEAD_CATEGORIES = 1389;
constexpr UINT IDS_HEAD_RATINGS = 1391;
constexpr UINT IDS_HEAD_METADATA = 193;
constexpr UINT IDS_HEAD_SAVED = 21472;
// The line under the saved-searches heading while there is none: a click
// on it starts a new saved search.
constexpr UINT IDS_SAVED_HINT = 21511;
constexpr UINT IDS_GROUP_COMMON = 195;
constexpr UINT IDS_GROUP_ALL = 172;
constexpr int kLabelLimit = 260;
// Where a heading's glyph and text stand, from its left edge, and the
// glyph's size.
constexpr int kGlyphLeft = 5;
constexpr int kTextLeft = 20;
constexpr int kTextRightMargin = 7;
constexpr int kGlyphSize = 9;
constexpr int kTallInset = 5;
// The headings' band and text: the caption bars' scheme colours.
COLORREF HeadingBack() { return GetSchemeColor<207>(); }
COLORREF HeadingText() { return GetSchemeColor<208>(); }
// The tree-view styles of the category trees.
constexpr DWORD kTreeStyles = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_SHOWSELALWAYS;
// What a category or a rating travels as in a drag: its ID (8 bytes) or its
// rating (4 bytes), little-endian, under these names.
constexpr char16_t kCategoryDropFormat[] = u"LumioCategoryDrop";
constexpr char16_t kRatingDropFormat[] = u"LumioRatingDrop";

template <typename T> std::string LittleEndian(T value)
{
    std::string bytes(sizeof(T), '\0');
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, bits >>= 8)
        bytes[i] = static_cast<char>(bits & 0xFF);
    return bytes;
}

} // namespace

CBaseCategoryTreeCtrl::CBaseCategoryTreeCtrl(Options options)
    : CBaseTreeCtrl(options.owner), tree(std::move(options.tree)), provider(options.provider), flags(options.flags),
      metadataFeature(options.metadataFeature), headingsChanged(std::move(options.headingsChanged))
{
}

DWORD CBaseCategoryTreeCtrl::GetExpandedHeadings() const
{
    DWORD expanded = 0;
    const std::pair<HTREEITEM, DWORD> headings[] = {
        {GetSpecialItemsHeading(), kExpandedSpecialItems}, {GetRatingsHeading(), kExpandedRatings},
        {GetCategoriesHeading(), kExpandedCategories},     {GetMetadataHeading(), kExpandedMetadata},
        {GetSavedSearchesHeading(), kExpandedSavedSearches}};
    for (const auto& [item, bit] : headings)
        if (item && (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
            expanded |= bit;
    return expanded;
}

void CBaseCategoryTreeCtrl::ExpandHeadings(DWORD expanded)
{
    const std::pair<HTREEITEM, DWORD> headings[] = {
        {GetSpecialItemsHeading(), kExpandedSpecialItems}, {GetRatingsHeading(), kExpandedRatings},
        {GetCategoriesHeading(), kExpandedCategories},     {GetMetadataHeading(), kExpandedMetadata},
        {GetSavedSearchesHeading(), kExpandedSavedSearches}};
    for (const auto& [item, bit] : headings)
        if (item)
            Expand(item, (expanded & bit) ? TVE_EXPAND : TVE_COLLAPSE);
}

CCategoryTreeButton* CBaseCategoryTreeCtrl::FindHeadingButton(int command) const
{
    for (const auto& button : buttons)
        if (button->GetCommand() == command)
            return button.get();
    return nullptr;
}

void CBaseCategoryTreeCtrl::AddHeadingButton(HTREEITEM heading, int command, UINT icon, bool arrow)
{
    if (!heading)
        return;
    int offset = 0;
    for (const auto& button : buttons)
        if (button->GetItem() == heading)
            offset = std::max(offset, button->GetRightOffset());
    auto button = std::make_unique<CCategoryTreeButton>();
    button->Attach(heading, this, command);
    button->SetSize(arrow, kButtonSize, kButtonSize);
    button->SetImage(icon, 16, 16);
    button->SetRightOffset(button->GetWidth() + offset + kButtonGap);
    buttons.push_back(std::move(button));
}

bool CBaseCategoryTreeCtrl::ButtonsTake(UINT message, WPARAM keys, LPARAM at)
{
    const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
    const UINT held = static_cast<UINT>(keys);
    if (message == WM_MOUSEMOVE)
    {
        // A hot button holds the capture: it alone hears the move.
        for (const auto& button : buttons)
            if (button->IsHot())
            {
                button->OnMouseMove(held, x, y);
                if (button->IsHot())
                    return true;
                break;
            }
        for (const auto& button : buttons)
            if (button->OnMouseMove(held, x, y))
                return true;
        return false;
    }
    bool taken = false;
    for (const auto& button : buttons)
        taken = (message == WM_LBUTTONDOWN ? button->OnLButtonDown(held, x, y) : button->OnLButtonUp(held, x, y)) ||
                taken;
    return taken;
}

CBaseCategoryTreeCtrl::~CBaseCategoryTreeCtrl()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CBaseCategoryTreeCtrl::CreateTree(CWnd* parent, const RECT& rect, UINT id)
{
    return Create(kTreeStyles, rect, parent, id);
}

HTREEITEM CBaseCategoryTreeCtrl::ItemOf(const CCategoryTreeBaseItem* item) const
{
    if (!item)
        return nullptr;
    const auto found = itemMap.find(item);
    return found == itemMap.end() ? nullptr : found->second;
}

std::vector<std::pair<CCategoryTreeBaseItem*, HTREEITEM>> CBaseCategoryTreeCtrl::GetSpecialItems() const
{
    std::vector<std::pair<CCategoryTreeBaseItem*, HTREEITEM>> shown;
    shown.reserve(itemMap.size());
    for (const auto& [special, item] : itemMap)
        shown.emplace_back(const_cast<CCategoryTreeBaseItem*>(special), item);
    return shown;
}

CCategoryTreeBaseItem* CBaseCategoryTreeCtrl::GetSpecialItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    auto* data = reinterpret_cast<CCategoryTreeBaseItem*>(GetItemData(item));
    const auto found = itemMap.find(data);
    return found != itemMap.end() && found->second == item ? data : nullptr;
}

CCategoryTree::CCategoryTreeNode* CBaseCategoryTreeCtrl::GetCategoryNode(HTREEITEM item) const
{
    if (!item || GetSpecialItem(item))
        return nullptr;
    auto* node = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(GetItemData(item));
    return node && GetItemForHandle(node) == item ? node : nullptr;
}

CString CBaseCategoryTreeCtrl::GetItemLabel(HTREEITEM item) const
{
    if (CCategoryTreeBaseItem* special = GetSpecialItem(item))
        return special->GetName();
    if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item))
    {
        // Populate answers its insertions' text requests under its own hold.
        std::unique_lock<std::mutex> held;
        if (tree && !holdingTree)
            held = std::unique_lock<std::mutex>(tree->GetLock());
        return node->GetCategory() ? node->GetCategory()->GetName() : CString();
    }
    return CString();
}

CString CBaseCategoryTreeCtrl::NameOfData(LPARAM data) const
{
    auto* special = reinterpret_cast<CCategoryTreeBaseItem*>(data);
    if (itemMap.count(special))
        return special->GetName();
    auto* node = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(data);
    if (node && GetItemForHandle(node) && node->GetCategory())
        return node->GetCategory()->GetName();
    return CString();
}

HTREEITEM CBaseCategoryTreeCtrl::InsertSpecial(std::unique_ptr<CCategoryTreeBaseItem> item, HTREEITEM parent,
                                               HTREEITEM after)
{
    CCategoryTreeBaseItem* object = item.get();
    const bool heading = object->GetKind() == kItemHeading;
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_INTEGRAL;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.cchTextMax = kLabelLimit;
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.lParam = reinterpret_cast<LPARAM>(object);
    ins.item.iIntegral = heading ? GetMultiRowCount() : 1;
    // With state images a rating shows whether the current files have it (none at first).
    if ((flags & kStateImages) && object->GetKind() == kItemRating)
    {
        ins.item.mask |= TVIF_STATE;
        ins.item.state = INDEXTOSTATEIMAGEMASK(kStateRatingNone);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
    }
    itemMap[object] = nullptr;
    HTREEITEM made = InsertItem(&ins);
    if (!made)
    {
        itemMap.erase(object);
        return nullptr;
    }
    itemMap[object] = made;
    owned.push_back(std::move(item));
    return made;
}

void CBaseCategoryTreeCtrl::Populate()
{
    if (populated || !GetSafeHwnd())
        return;
    EnsureColorSchemeTable();
    const auto heading = [this](UINT text, CCategoryTreeHeadItem*& slot) {
        auto head = std::make_unique<CCategoryTreeHeadItem>(browse_text::LoadText(text));
        slot = head.get();
        if (!InsertSpecial(std::move(head), TVI_ROOT, TVI_LAST))
            slot = nullptr;
    };
    if (flags & kCategoriesHeading)
        heading(IDS_HEAD_CATEGORIES, categoriesHead);
    if (flags & kRatingsHeading)
        heading(IDS_HEAD_RATINGS, ratingsHead);
    if ((flags & kMetadataHeading) && metadataFeature)
        heading(IDS_HEAD_METADATA, metadataHead);
    if (flags & kSavedSearchesHeading)
        heading(IDS_HEAD_SAVED, savedHead);
    if (flags & kSpecialItemsHeading)
        heading(IDS_HEAD_SPECIAL, specialHead);

    if (HTREEITEM special = GetSpecialItemsHeading())
    {
        InsertSpecial(std::make_unique<CCategoryTreeImageWellItem>(), special, TVI_LAST);
        InsertSpecial(std::make_unique<CCategoryTreeEmbedPendingItem>(), special, TVI_LAST);
        InsertSpecial(std::make_unique<CCategoryTreeUncategorizedItem>(), special, TVI_LAST);
        InsertSpecial(std::make_unique<CCategoryTreeTaggedItem>(), special, TVI_LAST);
    }
    if (HTREEITEM ratings = GetRatingsHeading())
    {
        for (int rating = 1; rating < kRatingCount; ++rating)
            InsertSpecial(std::make_unique<CCategoryTreeRatingItem>(rating), ratings, TVI_LAST);
        InsertSpecial(std::make_unique<CCategoryTreeRatingItem>(0), ratings, TVI_LAST);
    }
    if (HTREEITEM metadata = GetMetadataHeading(); metadata && provider)
    {
        auto commonItem =
            std::make_unique<CCategoryTreeBaseItem>(kItemMetadataGroup, browse_text::LoadText(IDS_GROUP_COMMON));
        commonGroup = commonItem.get();
        HTREEITEM common = InsertSpecial(std::move(commonItem), metadata, TVI_LAST);
        HTREEITEM all = InsertSpecial(
            std::make_unique<CCategoryTreeBaseItem>(kItemMetadataGroup, browse_text::LoadText(IDS_GROUP_ALL)),
            metadata, TVI_LAST);
        if (all)
            InsertFieldNodes(provider->GetFullList(), all);
        if (common)
        {
            InsertFieldNodes(provider->GetCommonlyUsedList(), common);
            Expand(common, TVE_EXPAND);
        }
    }
    if (HTREEITEM categories = GetCategoriesHeading(); categories && tree)
    {
        std::lock_guard<std::mutex> held(tree->GetLock());
        holdingTree = true;
        for (auto* node = tree->GetRootNode()->FirstChild(); node; node = node->NextSibling())
            InsertCategorySubtree(node, nullptr);
        SortByName(categories);
        holdingTree = false;
    }
    if (flags & kHeadingButtons)
    {
        AddHeadingButton(GetSavedSearchesHeading(), kNewSavedSearchCommand, kNewSavedSearchIcon);
        AddHeadingButton(GetSavedSearchesHeading(), kSavedSearchesMenuCommand, kDropDownIcon, /*arrow=*/true);
        AddHeadingButton(GetCategoriesHeading(), kNewCategoryCommand, kNewCategoryIcon);
        AddHeadingButton(GetCategoriesHeading(), kCategoriesMenuCommand, kDropDownIcon, /*arrow=*/true);
        EnableToolTips(TRUE);
    }
    populated = true;
    RedrawOwner();
}

void CBaseCategoryTreeCtrl::SetSavedSearchNames(const std::vector<CString>& names)
{
    HTREEITEM heading = GetSavedSearchesHeading();
    if (!heading)
        return;
    std::vector<const CCategoryTreeBaseItem*> gone;
    for (HTREEITEM child = GetChildItem(heading); child;)
    {
        const HTREEITEM next = GetNextSiblingItem(child);
        gone.push_back(reinterpret_cast<const CCategoryTreeBaseItem*>(GetItemData(child)));
        DeleteItem(child);
        child = next;
    }
    std::erase_if(owned, [&gone](const std::unique_ptr<CCategoryTreeBaseItem>& item) {
        return std::find(gone.begin(), gone.end(), item.get()) != gone.end();
    });
    for (const CString& name : names)
        InsertSpecial(std::make_unique<CCategoryTreeBaseItem>(kItemSavedSearch, name), heading, TVI_LAST);
    // None: the hint line keeps the heading something to open, so that the
    // first search saved shows under it.
    if (names.empty())
        InsertSpecial(std::make_unique<CCategoryTreeClickableTextItem>(browse_text::LoadText(IDS_SAVED_HINT),
                                                                       kNewSavedSearchCommand, GetSafeHwnd()),
                      heading, TVI_LAST);
    Invalidate(FALSE);
    RedrawOwner();
}

bool CBaseCategoryTreeCtrl::InsertCategoryItem(CCategoryTree::CCategoryTreeNode* node,
                                               CCategoryTree::CCategoryTreeNode* parent)
{
    HTREEITEM heading = GetCategoriesHeading();
    if (!heading)
        return true;
    if (!node)
        return false;
    HTREEITEM parentItem = heading;
    if (parent && tree && parent != tree->GetRootNode())
    {
        parentItem = GetCategoryItem(parent);
        if (!parentItem)
            return false;
    }
    TVINSERTSTRUCTW ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.cchTextMax = kLabelLimit;
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.lParam = reinterpret_cast<LPARAM>(node);
    // With state images a category shows whether the current files carry it (none at first).
    if (flags & kStateImages)
    {
        ins.item.mask |= TVIF_STATE;
        ins.item.state = INDEXTOSTATEIMAGEMASK(kStateCategoryNone);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
    }
    MapRecord(node, nullptr);
    HTREEITEM made = InsertItem(&ins);
    if (!made)
    {
        UnmapRecord(node);
        return false;
    }
    MapRecord(node, made);
    return true;
}

bool CBaseCategoryTreeCtrl::InsertCategorySubtree(CCategoryTree::CCategoryTreeNode* node,
                                                  CCategoryTree::CCategoryTreeNode* parent)
{
    if (!InsertCategoryItem(node, parent))
        return false;
    for (auto* child = node->FirstChild(); child; child = child->NextSibling())
        InsertCategorySubtree(child, node);
    if (HTREEITEM item = GetCategoryItem(node))
        SortByName(item);
    return true;
}

void CBaseCategoryTreeCtrl::RemoveCategoryItem(CCategoryTree::CCategoryTreeNode* node)
{
    if (HTREEITEM item = GetCategoryItem(node))
    {
        DeleteItem(item);
        UnmapRecord(node);
        RedrawOwner();
    }
}

HTREEITEM CBaseCategoryTreeCtrl::InsertFieldNodes(const std::vector<CMetadataFieldNode*>& nodes, HTREEITEM parent)
{
    HTREEITEM last = nullptr;
    for (CMetadataFieldNode* node : nodes)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
        ins.item.pszText = LPSTR_TEXTCALLBACKW;
        ins.item.cchTextMax = kLabelLimit;
        ins.item.iImage = I_IMAGECALLBACK;
        ins.item.iSelectedImage = I_IMAGECALLBACK;
        ins.item.cChildren = I_CHILDRENCALLBACK;
        ins.item.lParam = reinterpret_cast<LPARAM>(static_cast<CCategoryTreeBaseItem*>(node));
        itemMap[node] = nullptr;
        HTREEITEM made = InsertItem(&ins);
        if (!made)
        {
            itemMap.erase(node);
            continue;
        }
        itemMap[node] = made;
        last = made;
        if (node->GetMode() == kValuesFromLookupList || node->GetMode() == kValuesEnumerated)
            InsertValueNodes(made, node);
    }
    SortByName(parent);
    return last;
}

void CBaseCategoryTreeCtrl::InsertValueNodes(HTREEITEM parent, CMetadataFieldNode* fieldNode)
{
    MetadataValueTable* values = provider ? provider->GetValueNodes(fieldNode) : nullptr;
    if (!values)
        return;
    for (const auto& value : *values)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        ins.item.pszText = LPSTR_TEXTCALLBACKW;
        ins.item.cchTextMax = kLabelLimit;
        ins.item.iImage = I_IMAGECALLBACK;
        ins.item.iSelectedImage = I_IMAGECALLBACK;
        ins.item.lParam = reinterpret_cast<LPARAM>(static_cast<CCategoryTreeBaseItem*>(value.get()));
        itemMap[value.get()] = nullptr;
        HTREEITEM made = InsertItem(&ins);
        if (!made)
        {
            itemMap.erase(value.get());
            break;
        }
        itemMap[value.get()] = made;
    }
    if (fieldNode->GetSortValues())
        SortByName(parent);
}

void CBaseCategoryTreeCtrl::SortByName(HTREEITEM parent)
{
    // Bubble the children into name order through the control's own sort.
    TVSORTCB sort{};
    sort.hParent = parent;
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM self) -> int {
        auto* control = reinterpret_cast<CBaseCategoryTreeCtrl*>(self);
        const CString left = control->NameOfData(a);
        const CString right = control->NameOfData(b);
        return left.CompareNoCase(right.GetString());
    };
    sort.lParam = reinterpret_cast<LPARAM>(this);
    SortChildrenCB(&sort);
}

BOOL CBaseCategoryTreeCtrl::IsSelectableItem(HTREEITEM item)
{
    if (!item)
        return FALSE;
    if (CCategoryTreeBaseItem* special = GetSpecialItem(item))
    {
        const int kind = special->GetKind();
        return kind != kItemHeading && kind != kItemMetadataGroup && kind != kItemMetadataField &&
               kind != kItemClickableHint;
    }
    return GetCategoryNode(item) != nullptr;
}

BOOL CBaseCategoryTreeCtrl::IsMultiRowItem(HTREEITEM item)
{
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    return special && special->GetKind() == kItemHeading;
}

BOOL CBaseCategoryTreeCtrl::CanClickItem(HTREEITEM item)
{
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    if (special && special->GetKind() == kItemClickableHint)
    {
        auto* hint = static_cast<CCategoryTreeClickableTextItem*>(special);
        if (hint->GetTarget())
            ::PostMessageW(hint->GetTarget(), WM_COMMAND, WPARAM(hint->GetCommand()), LPARAM(GetSafeHwnd()));
        return TRUE;
    }
    if (!special || special->GetKind() != kItemHeading)
        return (flags & kClickSelects) ? TRUE : FALSE;
    return TRUE;
}

bool CBaseCategoryTreeCtrl::ClickAt(POINT at)
{
    UINT hit = 0;
    HTREEITEM item = HitTest(CPoint(at.x, at.y), &hit);
    if (!item)
        return false;
    // A press on an item's button opens or closes it and marks nothing.
    if (hit & TVHT_ONITEMBUTTON)
        return false;
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    if (special && special->GetKind() == kItemHeading)
    {
        // A heading toggles when the press lies in its glyph zone.
        RECT row{};
        if (GetItemRect(item, &row, FALSE))
            if (const int x = at.x - row.left; x >= kGlyphZoneLeft && x <= kGlyphZoneRight)
            {
                Expand(item, TVE_TOGGLE);
                Invalidate();
                RedrawOwner();
                if (headingsChanged)
                    headingsChanged(GetExpandedHeadings());
            }
        return true;
    }
    if (!CanClickItem(item))
        return special && special->GetKind() == kItemClickableHint;
    if (special && special->GetKind() == kItemClickableHint)
        return true;
    // An ordinary item joins the selection when the button is released on it
    // without a drag: a press that becomes a drag leaves the selection (and
    // the browser's filter) as it was.
    pressedItem = item;
    return false;
}

void CBaseCategoryTreeCtrl::WhileHoldingTree(const std::function<void()>& work)
{
    if (!tree)
    {
        work();
        return;
    }
    std::lock_guard<std::mutex> held(tree->GetLock());
    holdingTree = true;
    work();
    holdingTree = false;
}

void CBaseCategoryTreeCtrl::ClickSelect(HTREEITEM item)
{
    ClickItem(item, FALSE);
    SetCaretItem(item);
}

CCategory* CBaseCategoryTreeCtrl::GetSelectedCategory() const
{
    DWORD_PTR data = 0;
    HTREEITEM item = GetTargetItem(data);
    CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item);
    return node ? node->GetCategory() : nullptr;
}

void CBaseCategoryTreeCtrl::GetSelectionFilter(SelectionFilter& out) const
{
    out = SelectionFilter{};
    std::vector<HTREEITEM> selected;
    GetSelectedItems(selected);
    for (HTREEITEM item : selected)
    {
        if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item))
        {
            if (node->GetCategory())
                out.categories.push_back(*node->GetCategory());
            continue;
        }
        CCategoryTreeBaseItem* special = GetSpecialItem(item);
        if (!special)
            continue;
        switch (special->GetKind())
        {
        case kItemImageWell: out.mask = kMaskImageWell; break;
        case kItemEmbedPending: out.mask |= kMaskEmbedPending; break;
        case kItemRating:
            out.mask |= kMaskRating;
            out.ratings.push_back(static_cast<CCategoryTreeRatingItem*>(special)->GetRating());
            break;
        case kItemUncategorized: out.mask |= kMaskUncategorized; break;
        case kItemTagged: out.mask |= kMaskTagged; break;
        case kItemMetadataValue:
            out.mask |= kMaskValue;
            out.values.push_back(std::make_unique<CMetadataValueNode>(static_cast<CMetadataValueNode*>(special)));
            break;
        case kItemSavedSearch: out.savedSearches.push_back(special->GetName()); break;
        default: break;
        }
    }
}

DWORD CBaseCategoryTreeCtrl::BeginDrag(HTREEITEM item)
{
    win::DragData data;
    if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item); node && node->GetCategory())
        data.Set(kCategoryDropFormat, LittleEndian<INT64>(node->GetCategory()->GetID()));
    else if (CCategoryTreeBaseItem* special = GetSpecialItem(item); special && special->GetKind() == kItemRating)
        data.Set(kRatingDropFormat, LittleEndian<INT32>(static_cast<CCategoryTreeRatingItem*>(special)->GetRating()));
    else
        return DROPEFFECT_NONE;
    return win::DoDragDrop(GetSafeHwnd(), data, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

LRESULT CBaseCategoryTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage)
    {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
    {
        if (!populated)
            return CDRF_DODEFAULT;
        auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        if (IsItemSelected(item) || GetDropHighlightItem() == item)
        {
            const bool active = ::GetFocus() == GetSafeHwnd() || GetDropHighlightItem() == item;
            draw->clrTextBk = GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_3DFACE);
            draw->clrText = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        }
        return CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPOSTPAINT:
    {
        auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        if (!(flags & kThemed) || !IsMultiRowItem(item))
            return CDRF_DODEFAULT;
        // The heading's band, its glyph and its text over the whole row.
        RECT row{};
        if (!GetItemRect(item, &row, FALSE))
            return CDRF_DODEFAULT;
        HDC dc = draw->nmcd.hdc;
        if (flags & kTallHeadings)
        {
            HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
            FillRect(dc, &row, window);
            DeleteObject(window);
            row.top += kTallInset;
            row.bottom -= kTallInset;
        }
        HBRUSH band = CreateSolidBrush(HeadingBack());
        FillRect(dc, &row, band);
        DeleteObject(band);
        const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        const int middle = (row.top + row.bottom) / 2;
        DrawPlusMinusGlyph(dc, row.left + kGlyphLeft, middle, kGlyphSize, expanded, HeadingText());
        int rightMargin = kTextRightMargin;
        for (const auto& button : buttons)
            if (button->GetItem() == item)
                rightMargin = std::max(rightMargin, button->GetRightOffset());
        RECT text{row.left + kTextLeft, row.top, row.right - rightMargin, row.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, HeadingText());
        const CString label = GetItemLabel(item);
        DrawTextW(dc, label.GetString(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        for (const auto& button : buttons)
            if (button->GetItem() == item)
                button->Draw(dc);
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

BOOL CBaseCategoryTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        switch (hdr->code)
        {
        case TVN_GETDISPINFOW:
        {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(lParam);
            HTREEITEM item = info->item.hItem;
            if ((info->item.mask & TVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
            {
                const CString label = GetItemLabel(item);
                const int length = std::min(label.GetLength(), info->item.cchTextMax - 1);
                std::copy_n(label.GetString(), length, info->item.pszText);
                info->item.pszText[length] = 0;
            }
            if (info->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
            {
                int image = -1;
                if ((flags & kIcons) != 0)
                {
                    if (CCategoryTreeBaseItem* special = GetSpecialItem(item))
                        image = special->GetImage();
                    else if (CCategoryTree::CCategoryTreeNode* node = GetCategoryNode(item); node && tree)
                    {
                        int icon = 0;
                        if (tree->GetRootIcon(node, icon))
                            image = icon - CCategoryTree::kFirstRootIcon;
                    }
                }
                info->item.iImage = image;
                info->item.iSelectedImage = image;
            }
            if (info->item.mask & TVIF_CHILDREN)
            {
                CCategoryTreeBaseItem* special = GetSpecialItem(item);
                info->item.cChildren = special && special->GetKind() == kItemMetadataField
                                           ? static_cast<CMetadataFieldNode*>(special)->HasValues()
                                           : 0;
            }
            *pResult = 0;
            return TRUE;
        }
        case TVN_DELETEITEMW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            RemoveFromSelection(nm->itemOld.hItem);
            if (pressedItem == nm->itemOld.hItem)
                pressedItem = nullptr;
            auto* special = reinterpret_cast<CCategoryTreeBaseItem*>(nm->itemOld.lParam);
            if (const auto found = itemMap.find(special); found != itemMap.end() && found->second == nm->itemOld.hItem)
                itemMap.erase(found);
            else if (auto* node = reinterpret_cast<CCategoryTree::CCategoryTreeNode*>(nm->itemOld.lParam);
                     GetItemForHandle(node) == nm->itemOld.hItem)
                UnmapRecord(node);
            *pResult = 0;
            return TRUE;
        }
        case TVN_BEGINDRAGW:
            pressedItem = nullptr;
            BeginDrag(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem);
            *pResult = 0;
            return TRUE;
        case TVN_ITEMEXPANDINGW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            *pResult = OnExpanding(nm->itemNew.hItem, nm->action) ? TRUE : FALSE;
            return TRUE;
        }
        case TVN_ITEMEXPANDEDW:
        {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            if (headingsChanged && IsMultiRowItem(nm->itemNew.hItem))
                headingsChanged(GetExpandedHeadings());
            break;
        }
        case NM_CUSTOMDRAW:
            *pResult = OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
            return TRUE;
        default: break;
        }
    }
    return CBaseTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

INT_PTR CBaseCategoryTreeCtrl::OnToolHitTest(CPoint point, TTTOOLINFOW* tool) const
{
    for (const auto& button : buttons)
    {
        const RECT r = button->GetRect();
        if (!tool || !::PtInRect(&r, POINT{point.x, point.y}))
            continue;
        tool->hwnd = m_hWnd;
        tool->uId = static_cast<UINT_PTR>(button->GetCommand());
        tool->rect = r;
        tool->lpszText = LPSTR_TEXTCALLBACKW;
        return static_cast<INT_PTR>(tool->uId);
    }
    return -1;
}

CString CBaseCategoryTreeCtrl::ButtonTipText(int command)
{
    const UINT text = command == kNewCategoryCommand    ? kTextNewCategoryTip
                      : command == kNewSavedSearchCommand ? kTextNewSavedSearchTip
                                                          : kTextMenuButtonTip;
    // A menu's text serves: its mnemonic marks go ("&&" stays one '&').
    const CString loaded = browse_text::LoadText(text);
    std::u16string shown;
    for (const char16_t* c = loaded.GetString(); *c; ++c)
    {
        if (*c == u'&' && c[1] != u'&')
            continue;
        if (*c == u'&')
            ++c;
        shown += *c;
    }
    return CString(shown.c_str());
}

// ---- values fetched on demand ----

CMetadataFieldNode* CBaseCategoryTreeCtrl::GetFieldNode(HTREEITEM item) const
{
    CCategoryTreeBaseItem* special = GetSpecialItem(item);
    return special && special->GetKind() == kItemMetadataField ? static_cast<CMetadataFieldNode*>(special) : nullptr;
}

bool CBaseCategoryTreeCtrl::RequestValueSelect(HTREEITEM fieldItem, const CString& text)
{
    return RequestValue(fieldItem, text, kValueSelectMessage);
}

bool CBaseCategoryTreeCtrl::RequestValueAddToSelection(HTREEITEM fieldItem, const CString& text)
{
    return RequestValue(fieldItem, text, kValueAddToSelectionMessage);
}

bool CBaseCategoryTreeCtrl::RequestValueCheck(HTREEITEM fieldItem, const CString& text)
{
    return RequestValue(fieldItem, text, kValueCheckMessage);
}

bool CBaseCategoryTreeCtrl::RequestValue(HTREEITEM fieldItem, const CString& text, UINT message)
{
    CMetadataFieldNode* node = GetFieldNode(fieldItem);
    if (!node || node->GetMode() != kValuesFetched || !provider || !GetSafeHwnd())
        return false;
    valueRequests.push_back(ValueRequest{node, message, text});
    // The worker reports on its own thread; the window takes it on its own.
    const HWND self = GetSafeHwnd();
    provider->RequestValues(node, [self, message](CMetadataFieldNode* fetched) {
        ::PostMessageW(self, message, 0, reinterpret_cast<LPARAM>(fetched));
    });
    return true;
}

bool CBaseCategoryTreeCtrl::OnExpanding(HTREEITEM item, UINT action)
{
    if ((action & TVE_TOGGLE) != TVE_EXPAND || GetChildItem(item) || (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE))
        return false;
    CMetadataFieldNode* node = GetFieldNode(item);
    if (!node || !provider)
        return false;
    if (node->GetMode() == kValuesFetched)
    {
        // Refused for now: the field opens when its values arrive.
        BeginBusy();
        const HWND self = GetSafeHwnd();
        provider->RequestValues(node, [self](CMetadataFieldNode* fetched) {
            ::PostMessageW(self, kValuesLoadedMessage, 0, reinterpret_cast<LPARAM>(fetched));
        });
        return true;
    }
    if (node->GetMode() == kValuesEnumerated)
    {
        InsertValueNodes(item, node);
        node->SetHasValues(GetChildItem(item) ? 1 : 0);
        ::PostMessageW(GetSafeHwnd(), kEndExpansionMessage, reinterpret_cast<WPARAM>(item), /*busy=*/0);
        return true;
    }
    return false;
}

void CBaseCategoryTreeCtrl::OnValuesLoaded(CMetadataFieldNode* node)
{
    // The node is the provider's; it is read only while its item is shown.
    const auto found = itemMap.find(node);
    HTREEITEM item = found != itemMap.end() ? found->second : nullptr;
    if (item && !GetChildItem(item))
        InsertValueNodes(item, node);
    ::PostMessageW(GetSafeHwnd(), kEndExpansionMessage, reinterpret_cast<WPARAM>(item), /*busy=*/1);
}

void CBaseCategoryTreeCtrl::OnValueArrived(UINT message, CMetadataFieldNode* node)
{
    const auto request = std::find_if(valueRequests.begin(), valueRequests.end(), [&](const ValueRequest& r) {
        return r.node == node && r.message == message;
    });
    if (request == valueRequests.end())
        return;
    const CString text = request->text;
    valueRequests.erase(request);
    const auto found = itemMap.find(node);
    HTREEITEM item = found != itemMap.end() ? found->second : nullptr;
    if (!item)
        return;
    if (!GetChildItem(item))
        InsertValueNodes(item, node);
    HTREEITEM value = GetChildItem(item);
    while (value && GetItemLabel(value) != text)
        value = GetNextSiblingItem(value);
    if (!value)
        return;
    switch (message)
    {
    case kValueSelectMessage:
        SelectItem(value);
        SetCaretItem(value);
        break;
    case kValueAddToSelectionMessage: AddToSelection(value); break;
    case kValueCheckMessage: SetItemState(value, TVIS_SELECTED, TVIS_SELECTED); break;
    default: break;
    }
    Invalidate(FALSE);
    RedrawOwner();
}

LRESULT CBaseCategoryTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kValuesLoadedMessage: OnValuesLoaded(reinterpret_cast<CMetadataFieldNode*>(lParam)); return 0;
    case kValueSelectMessage:
    case kValueAddToSelectionMessage:
    case kValueCheckMessage: OnValueArrived(message, reinterpret_cast<CMetadataFieldNode*>(lParam)); return 0;
    case kEndExpansionMessage:
    {
        if (lParam)
            EndBusy();
        // The item may have gone meanwhile: only one the tree still holds opens.
        const auto item = reinterpret_cast<HTREEITEM>(wParam);
        for (const auto& [shown, shownItem] : itemMap)
            if (shownItem == item && item && GetChildItem(item))
            {
                Expand(item, TVE_EXPAND);
                break;
            }
        return 0;
    }
    default: break;
    }
    // A heading button's tip asks for its text.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXTW)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        tipText = ButtonTipText(static_cast<int>(info->hdr.idFrom));
        info->lpszText = const_cast<LPWSTR>(tipText.GetString());
        return 0;
    }
    // A heading button's command goes on to the tree's parent (the pane),
    // posted: what it opens (a modal dialog) runs once the click is over.
    if (message == WM_COMMAND && lParam == reinterpret_cast<LPARAM>(GetSafeHwnd()))
        return ::PostMessageW(::GetParent(GetSafeHwnd()), WM_COMMAND, wParam, lParam);
    if (!buttons.empty() && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
        if (ButtonsTake(message, wParam, lParam))
            return 0;
    if (message == WM_MOUSEMOVE && !buttons.empty())
    {
        const LRESULT r = CBaseTreeCtrl::WindowProc(message, wParam, lParam);
        ButtonsTake(message, wParam, lParam);
        return r;
    }
    if (message == WM_LBUTTONDOWN && populated)
    {
        pressedItem = nullptr;
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (ClickAt(at))
            return 0;
    }
    if (message == WM_LBUTTONUP && pressedItem)
    {
        const LRESULT r = CBaseTreeCtrl::WindowProc(message, wParam, lParam);
        const HTREEITEM pressed = pressedItem;
        pressedItem = nullptr;
        const CPoint at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (HitTest(at) == pressed)
            ClickSelect(pressed);
        return r;
    }
    if (message == WM_SIZE)
    {
        const LRESULT r = CBaseTreeCtrl::WindowProc(message, wParam, lParam);
        Invalidate();
        return r;
    }
    return CBaseTreeCtrl::WindowProc(message, wParam, lParam);
}

// ---- CCategoryTreeButton: a heading row's push button ----

namespace
{
// The hot button's gradient and frame: the scheme's button colours.
COLORREF HotFrom() { return GetSchemeColor<129>(); }
COLORREF HotTo() { return GetSchemeColor<130>(); }
COLORREF HotFrame() { return GetSchemeColor<73>(); }
} // namespace

CCategoryTreeButton::~CCategoryTreeButton()
{
    if (image)
        ::DestroyIcon(image);
}

void CCategoryTreeButton::Attach(HTREEITEM heading, CWnd* tree, int command)
{
    item = heading;
    window = tree;
    this->command = command;
}

void CCategoryTreeButton::SetSize(bool withArrow, int w, int h)
{
    arrow = withArrow;
    width = withArrow ? w + kArrowWidth : w;
    height = h;
}

void CCategoryTreeButton::SetImage(UINT icon, int w, int h)
{
    if (image)
        ::DestroyIcon(image);
    imageWidth = w;
    imageHeight = h;
    image = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon));
}

RECT CCategoryTreeButton::GetRect() const
{
    RECT row{};
    if (!window || !window->GetSafeHwnd() || !item)
        return row;
    std::memcpy(&row, &item, sizeof item); // TVM_GETITEMRECT takes the item in the rectangle
    if (!::SendMessageW(window->GetSafeHwnd(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)))
        return RECT{};
    RECT button{};
    button.left = row.right - rightOffset;
    button.top = row.top + (row.bottom - height - row.top) / 2;
    button.right = button.left + width;
    button.bottom = button.top + height;
    return button;
}

bool CCategoryTreeButton::Inside(int x, int y) const
{
    const RECT r = GetRect();
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CCategoryTreeButton::Invalidate() const
{
    if (!window || !window->GetSafeHwnd() || !item)
        return;
    RECT row{};
    std::memcpy(&row, &item, sizeof item); // TVM_GETITEMRECT takes the item in the rectangle
    if (::SendMessageW(window->GetSafeHwnd(), TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)))
        ::InvalidateRect(window->GetSafeHwnd(), &row, FALSE);
}

void CCategoryTreeButton::Draw(HDC dc) const
{
    RECT r = GetRect();
    if (r.right <= r.left)
        return;
    if (hot)
    {
        DrawGradientRect(dc, &r, pushed ? HotTo() : HotFrom(), pushed ? HotFrom() : HotTo(), /*horizontal=*/false,
                         /*mirrored=*/false);
        HBRUSH frame = CreateSolidBrush(HotFrame());
        FrameRect(dc, &r, frame);
        DeleteObject(frame);
        if (pushed)
            OffsetRect(&r, 1, 1);
    }
    const int x = r.left + (width - imageWidth - (arrow ? kArrowWidth : 0)) / 2;
    const int y = r.top + (height - imageHeight) / 2;
    if (image)
        ::DrawIconEx(dc, x, y, image, imageWidth, imageHeight, 0, nullptr, DI_NORMAL);
    if (arrow)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ before = SelectObject(dc, pen);
        for (int i = 0; i < 3; ++i)
        {
            const int line = y + imageHeight / 2 + i;
            MoveToEx(dc, r.right - kArrowWidth + i, line, nullptr);
            LineTo(dc, r.right - 2 - i, line);
        }
        SelectObject(dc, before);
        DeleteObject(pen);
    }
}

bool CCategoryTreeButton::OnMouseMove(UINT keys, int x, int y)
{
    if (disabled)
        return false;
    const bool held = (keys & MK_LBUTTON) != 0;
    if (Inside(x, y))
    {
        bool changed = false;
        if (!hot)
        {
            hot = changed = true;
            if (window)
                window->SetCapture();
        }
        if (held && !pushed)
        {
            pushed = true;
            Invalidate();
            return true;
        }
        if (changed)
            Invalidate();
        return changed;
    }
    if (!hot)
        return false;
    if (!held)
    {
        hot = pushed = false;
        ::ReleaseCapture();
        Invalidate();
        return true;
    }
    if (pushed)
    {
        pushed = false;
        Invalidate();
        return true;
    }
    return false;
}

bool CCategoryTreeButton::OnLButtonDown(UINT, int x, int y)
{
    if (disabled || !Inside(x, y))
        return false;
    if (!hot && window)
        window->SetCapture();
    hot = pushed = true;
    Invalidate();
    return true;
}

bool CCategoryTreeButton::OnLButtonUp(UINT, int x, int y)
{
    if (disabled || !hot)
        return false;
    if (Inside(x, y) && window && window->GetSafeHwnd())
        ::SendMessageW(window->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(command & 0xFFFF, 0),
                       reinterpret_cast<LPARAM>(window->GetSafeHwnd()));
    // The capture goes with the click: what the command opens (a dialog)
    // and the pointer's next place decide afresh; a move over the button
    // makes it hot again.
    hot = false;
    ::ReleaseCapture();
    pushed = false;
    Invalidate();
    return true;
}
