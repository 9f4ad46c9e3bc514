// The check tree of the property pickers and the interface through which
// a picker's tree and list report to the dialog that owns them. Every
// picker of metadata properties (the tile-field picker here, the properties
// pane's multiple, ordered, column and custom-properties pickers) shows
// metadata groups as plain nodes and properties as tickable leaves.
//
// A leaf's tick lives in its state-image bits: kTicked (2) or kUnticked (3);
// group nodes carry no state image and so can never be ticked. Only a click
// on a state icon or Space on the caret item (when the controller allows it)
// ticks; a click on a label is swallowed, and the tree refuses every change
// of its selection, whoever asks for it.
//
//     tree.SubclassWindow(::GetDlgItem(m_hWnd, 3010));
//     tree.AttachController(this);          // before the tree is filled
//     HTREEITEM leaf = tree.InsertItem(u"Size", groupItem);
//     tree.SetItemState(leaf, INDEXTOSTATEIMAGEMASK(tree.kUnticked), TVIS_STATEIMAGEMASK);
//     std::vector<HTREEITEM> ticked;
//     CollectCheckedItems(tree, ticked);    // depth-first, collapsed groups too
//
// The tick count only counts ticks and unticks made through the tree (it is
// never recounted), so pickers that delete ticked leaves recount with
// CollectCheckedItems rather than trusting OnCheckedCountChanged's argument.
// User-interface thread only.
#pragma once

#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/TreeCtrl.h"

#include <vector>

// What a picker's tree and list control report; the operations keep their
// slot order.
class IMultiplePropertyPickerController
{
public:
    // 0: after every tick or untick; TRUE while the tick count is above 0.
    virtual void OnCheckedCountChanged(BOOL anyChecked) = 0;
    // 1: on every key press, for the caret item: may the key tick it.
    virtual BOOL CanCheckItem(HTREEITEM item) = 0;
    // 2: the tree's selection changed.
    virtual void OnTreeSelectionChanged(HTREEITEM item) = 0;
    // 3: the list's Delete key.
    virtual void RemoveSelectedFromList() = 0;
    // 4: a double-click on a list row (-1: none selected); TRUE when the row
    // went back into the tree.
    virtual BOOL RemoveListItem(int row) = 0;
    // 5: the selected or focused state of a list row changed.
    virtual void OnListSelectionChanged() = 0;

protected:
    ~IMultiplePropertyPickerController() = default;
};

class CMultiplePropertyPickerDialogTree : public CTreeCtrl
{
public:
    // State image indices (bitmap 518: image 2 the ticked box, 3 the empty one).
    static constexpr int kNoStateImage = 0;
    static constexpr int kTicked = 2;
    static constexpr int kUnticked = 3;
    static constexpr UINT kBitmapStateImages = 518;
    static constexpr int kStateImageWidth = 16;
    static constexpr COLORREF kMaskColour = RGB(255, 255, 255);

    // Makes the state images, raises the item height to the font's text
    // height, sets the tick count to 0 and keeps the controller (not owned).
    void AttachController(IMultiplePropertyPickerController* controller);
    // Ticks (kTicked) or unticks (kUnticked) the item; the count moves by
    // one either way, whatever the item held; then OnCheckedCountChanged.
    void SetCheck(HTREEITEM item, BOOL ticked);
    BOOL IsChecked(HTREEITEM item) const;
    // The item's state image index (kNoStateImage for a group node).
    int GetStateImage(HTREEITEM item) const;
    int GetTickCount() const { return tickCount; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // A click on a state icon or Space: ticked becomes unticked, anything
    // else ticked.
    void Toggle(HTREEITEM item);
    void MakeStateImages();

    CImageList stateImages;
    int tickCount = 0;
    IMultiplePropertyPickerController* controller = nullptr;
};

// The next item of a depth-first walk: the first child, else the next
// sibling, else the next sibling of the nearest ancestor that has one; null
// after the last.
HTREEITEM GetNextTreeItemPreorder(const CTreeCtrl& tree, HTREEITEM item);
// The first and the next ticked item in that order; null when none is left.
HTREEITEM GetFirstCheckedItem(const CMultiplePropertyPickerDialogTree& tree);
HTREEITEM GetNextCheckedItem(const CMultiplePropertyPickerDialogTree& tree, HTREEITEM item);
// Appends every ticked item in depth-first order (as the fully expanded tree
// shows them).
void CollectCheckedItems(const CMultiplePropertyPickerDialogTree& tree, std::vector<HTREEITEM>& list);
