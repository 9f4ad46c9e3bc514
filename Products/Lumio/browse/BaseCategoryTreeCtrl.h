// CBaseCategoryTreeCtrl: the tree that shows the category pane's contents:
// group headings (categories, ratings, metadata, saved searches, special
// items, in that order, as the layout flags ask), the categories of a
// category tree below their heading (each level sorted by name), the six
// rating items, the four special collections and the metadata section's
// field groups with their values. Items take their texts by callback; a
// heading toggles when its glyph zone (5 to 21 pixels from its left) is
// clicked; `GetSelectionFilter` turns the multiple selection into the
// browser's filter (categories, ratings, values, saved searches, mask).
//
//     CBaseCategoryTreeCtrl tree({.tree = shared, .provider = &provider,
//                                 .flags = kCategoriesHeading | kRatingsHeading});
//     tree.CreateTree(parent, rect, id);
//     tree.Populate();
//
// Users of a shared category tree hold its lock while they read it; the
// control holds it while it inserts the categories and answers their texts.
// User-interface thread only.
#pragma once

#include "Products/Lumio/browse/BaseTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CCategory;
class CCategoryTreeButton;

class CBaseCategoryTreeCtrl : public CBaseTreeCtrl
{
public:
    // Layout flags.
    enum : DWORD
    {
        kMetadataHeading = 0x01, // only with the metadata feature on
        kSpecialItemsHeading = 0x02,
        kCategoriesHeading = 0x04,
        kRatingsHeading = 0x08,
        kTallHeadings = 0x10,
        kIcons = 0x20,
        kStateImages = 0x40,
        kThemed = 0x80,
        kSavedSearchesHeading = 0x100,
        kHeadingButtons = 0x200,
        kClickSelects = 0x400,
    };
    // Bits of the selection filter's special-item mask.
    enum : DWORD
    {
        kMaskImageWell = 0x1,
        kMaskUncategorized = 0x2,
        kMaskRating = 0x4,
        kMaskTagged = 0x8,
        kMaskValue = 0x10,
        kMaskEmbedPending = 0x20,
    };
    // The state images (flag 0x40): whether the current files carry a
    // category or have a rating.
    enum : UINT
    {
        kStateCategoryNone = 1,
        kStateCategoryAll = 2,
        kStateCategorySome = 3,
        kStateRatingNone = 4,
        kStateRatingAll = 5,
        kStateRatingSome = 6,
    };
    // The heading buttons (flag 0x200), 22 pixels square (29 with the
    // drop-down arrow), standing from the row's end leftwards 2 pixels apart
    // (the first one's left edge 24 pixels from the end, the second's 55):
    // on the categories heading new category and its drop-down menu, on the
    // saved-searches heading new saved search and its drop-down menu.
    static constexpr int kNewCategoryCommand = 2083;
    static constexpr UINT kNewCategoryIcon = 2083;
    static constexpr int kCategoriesMenuCommand = 1424;
    static constexpr int kSavedSearchesMenuCommand = 1425;
    static constexpr int kNewSavedSearchCommand = 21476;
    static constexpr UINT kDropDownIcon = 2087;
    static constexpr UINT kNewSavedSearchIcon = 21686;
    // The buttons' tips: the drop-down menus', new category's, new saved search's.
    static constexpr UINT kTextMenuButtonTip = 21536;
    static constexpr UINT kTextNewCategoryTip = 1250;
    static constexpr UINT kTextNewSavedSearchTip = 21535;
    static constexpr int kButtonSize = 22;
    static constexpr int kButtonGap = 2;
    // A heading's glyph zone, from its left edge.
    static constexpr int kGlyphZoneLeft = 5;
    static constexpr int kGlyphZoneRight = 21;
    static constexpr int kRatingCount = 6;

    struct Options
    {
        std::shared_ptr<CCategoryTree> tree;     // shown, not changed here
        CMetadataNodeProvider* provider = nullptr; // not owned
        CWnd* owner = nullptr;
        DWORD flags = 0;
        // Feature flag 21 (the metadata section).
        bool metadataFeature = false;
        // Told the headings' expansion bits after a heading opened or closed.
        std::function<void(DWORD expanded)> headingsChanged;
    };
    // The expansion bits of the headings (as "CategoryExpandedStates" keeps them).
    enum : DWORD
    {
        kExpandedSpecialItems = 1,
        kExpandedRatings = 2,
        kExpandedCategories = 4,
        kExpandedMetadata = 8,
        kExpandedSavedSearches = 16,
    };

    struct SelectionFilter
    {
        std::vector<CCategory> categories;
        std::vector<int> ratings;
        std::vector<std::unique_ptr<CMetadataValueNode>> values;
        std::vector<CString> savedSearches;
        DWORD mask = 0;
    };

    explicit CBaseCategoryTreeCtrl(Options options);
    ~CBaseCategoryTreeCtrl() override;

    BOOL CreateTree(CWnd* parent, const RECT& rect, UINT id);
    // Builds the layout once the window exists.
    virtual void Populate();
    bool IsPopulated() const { return populated; }
    DWORD GetFlags() const { return flags; }
    CCategoryTree* GetCategoryTree() const { return tree.get(); }

    BOOL IsSelectableItem(HTREEITEM item) override;
    BOOL IsMultiRowItem(HTREEITEM item) override;
    int GetMultiRowCount() override { return (flags & kTallHeadings) ? 2 : 1; }
    BOOL CanClickItem(HTREEITEM item) override;

    // The headings shown (null when the flags leave one out).
    HTREEITEM GetCategoriesHeading() const { return ItemOf(categoriesHead); }
    HTREEITEM GetRatingsHeading() const { return ItemOf(ratingsHead); }
    HTREEITEM GetMetadataHeading() const { return ItemOf(metadataHead); }
    HTREEITEM GetSavedSearchesHeading() const { return ItemOf(savedHead); }
    // The saved searches listed below their heading, in this order (the
    // ones listed before go, with their marks).
    void SetSavedSearchNames(const std::vector<CString>& names);
    HTREEITEM GetSpecialItemsHeading() const { return ItemOf(specialHead); }

    // A category's item, inserted sorted below its parent's (the heading for
    // a first-level node); false when the parent has no item.
    bool InsertCategoryItem(CCategoryTree::CCategoryTreeNode* node, CCategoryTree::CCategoryTreeNode* parent);
    bool InsertCategorySubtree(CCategoryTree::CCategoryTreeNode* node, CCategoryTree::CCategoryTreeNode* parent);
    void RemoveCategoryItem(CCategoryTree::CCategoryTreeNode* node);
    HTREEITEM GetCategoryItem(const CCategoryTree::CCategoryTreeNode* node) const
    {
        return GetItemForHandle(const_cast<CCategoryTree::CCategoryTreeNode*>(node));
    }
    // The item object of a special item (headings, ratings ...), null for a
    // category item; and a category item's node.
    CCategoryTreeBaseItem* GetSpecialItem(HTREEITEM item) const;
    CCategoryTree::CCategoryTreeNode* GetCategoryNode(HTREEITEM item) const;
    bool IsSpecialItem(HTREEITEM item) const { return GetSpecialItem(item) != nullptr; }
    // The shown text of an item, and of an item's data.
    CString GetItemLabel(HTREEITEM item) const;
    CString NameOfData(LPARAM data) const;
    // The selected category of the target item, or null.
    CCategory* GetSelectedCategory() const;

    void GetSelectionFilter(SelectionFilter& out) const;
    // The children of an item in name order, ignoring case.
    void SortByName(HTREEITEM parent);

    // Drags a category (as "LumioCategoryDrop", its ID) or a rating (as
    // "LumioRatingDrop") out of the tree, as a left-button drag of its item
    // does; the effect the drop took.
    virtual DWORD BeginDrag(HTREEITEM item);

    // The heading button sending the command; null when there is none.
    CCategoryTreeButton* FindHeadingButton(int command) const;
    // Every special item shown with its tree item (no order).
    std::vector<std::pair<CCategoryTreeBaseItem*, HTREEITEM>> GetSpecialItems() const;

    // Which headings are open, and opening exactly those of the bits.
    DWORD GetExpandedHeadings() const;
    void ExpandHeadings(DWORD expanded);

    // The heading button under the client point as a tool (its command,
    // its rectangle, its text asked when the tip shows); -1 elsewhere.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* tool) const override;
    // The tip's text of a button's command (without the menus' '&').
    static CString ButtonTipText(int command);

    // Values fetched on demand (a metadata field of mode 2): the provider's
    // worker reports them as message 1324 (an expansion waiting for them:
    // the field opens when any were found, 1325) or, asked for one value by
    // its text, as 1326 (it becomes the caret item), 1327 (it joins the
    // multiple selection) or 1328 (it gets TVIS_SELECTED).
    static constexpr UINT kValuesLoadedMessage = 1324;
    static constexpr UINT kEndExpansionMessage = 1325;
    static constexpr UINT kValueSelectMessage = 1326;
    static constexpr UINT kValueAddToSelectionMessage = 1327;
    static constexpr UINT kValueCheckMessage = 1328;
    // For a field item of mode 2 the provider is asked for its values and
    // the value of that text is then made the caret item, put into the
    // multiple selection or given the selected state; false for any other item.
    bool RequestValueSelect(HTREEITEM fieldItem, const CString& text);
    bool RequestValueAddToSelection(HTREEITEM fieldItem, const CString& text);
    bool RequestValueCheck(HTREEITEM fieldItem, const CString& text);
    // The metadata field node of an item; null for any other item.
    CMetadataFieldNode* GetFieldNode(HTREEITEM item) const;
    CMetadataNodeProvider* GetProvider() const { return provider; }
    // The metadata heading's group of the commonly used fields; null without it.
    HTREEITEM GetCommonlyUsedGroup() const { return ItemOf(commonGroup); }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HTREEITEM InsertSpecial(std::unique_ptr<CCategoryTreeBaseItem> item, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertFieldNodes(const std::vector<CMetadataFieldNode*>& nodes, HTREEITEM parent);
    void InsertValueNodes(HTREEITEM parent, CMetadataFieldNode* fieldNode);
    HTREEITEM ItemOf(const CCategoryTreeBaseItem* item) const;
    // A press at a client point: a heading's glyph zone toggles it, a hint
    // posts its command, an ordinary item (with flag 0x400) joins the
    // selection when the button is released on it without a drag
    // (`ClickSelect`). True when the tree's own handling is to be skipped.
    bool ClickAt(POINT at);
    // Runs `work` holding the category tree's lock, the items' texts then
    // answered under that hold (the work inserts, deletes and sorts items).
    void WhileHoldingTree(const std::function<void()>& work);
    // A click released on an item: it joins the selection (or leaves it,
    // with Ctrl) and becomes the caret item.
    virtual void ClickSelect(HTREEITEM item);

private:
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);

    std::shared_ptr<CCategoryTree> tree;
    CMetadataNodeProvider* provider;
    DWORD flags;
    bool metadataFeature;
    bool populated = false;
    bool holdingTree = false;
    // The item a left press went to, until the button is released or a drag begins.
    HTREEITEM pressedItem = nullptr;
    std::function<void(DWORD)> headingsChanged;
    // Every special item shown, owned here (field and value nodes are the
    // provider's: only their items are listed).
    std::unordered_map<const CCategoryTreeBaseItem*, HTREEITEM> itemMap;
    std::vector<std::unique_ptr<CCategoryTreeBaseItem>> owned;
    std::vector<std::unique_ptr<CCategoryTreeButton>> buttons;
    // The text the tip shows, kept while it shows.
    CString tipText;
    // The buttons of a heading stand from its right end leftwards.
    void AddHeadingButton(HTREEITEM heading, int command, UINT icon, bool arrow = false);
    bool RequestValue(HTREEITEM fieldItem, const CString& text, UINT message);
    // The values of a field item of mode 2 arrived (messages 1324, 1326 to 1328).
    void OnValuesLoaded(CMetadataFieldNode* node);
    void OnValueArrived(UINT message, CMetadataFieldNode* node);
    // An expansion about to happen; true to refuse it for now.
    bool OnExpanding(HTREEITEM item, UINT action);
    // The value asked for by text, one per request in the order asked: a
    // report of the field's values serves the first of its message.
    struct ValueRequest
    {
        const CMetadataFieldNode* node;
        UINT message;
        CString text;
    };
    std::vector<ValueRequest> valueRequests;
    // Hands a mouse message to the buttons; true when one took it.
    bool ButtonsTake(UINT message, WPARAM keys, LPARAM at);
    CCategoryTreeHeadItem* categoriesHead = nullptr;
    CCategoryTreeHeadItem* ratingsHead = nullptr;
    CCategoryTreeHeadItem* metadataHead = nullptr;
    CCategoryTreeHeadItem* savedHead = nullptr;
    CCategoryTreeHeadItem* specialHead = nullptr;
    CCategoryTreeBaseItem* commonGroup = nullptr;
};
