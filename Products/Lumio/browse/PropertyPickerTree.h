// The multiple-choice field tree of the property pickers, as far as the
// field-line picker needs it: a tree whose items the user picks (a click on
// an item's box, or Space on the caret item) when its controller allows it,
// with the controller told of picks and of caret moves.
//
// An item's pick state is its state image: kUnpicked or kPicked (0: not
// pickable-looking, as group items are). The tree shows that state as the
// item's picture, an empty or a ticked box.
//
// The controller's operations keep their slot order: the tree and its
// dialogs are built separately and call each other through it.
#pragma once

#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/TreeCtrl.h"

#include <vector>

class IMultiplePropertyPickerController
{
public:
    // 0: the caret moved in the tree.
    virtual void OnPickerSelectionChanged() = 0;
    // 1: whether the item may be picked.
    virtual BOOL CanPickItem(HTREEITEM item) = 0;
    // 2: an item was picked or unpicked.
    virtual void OnPickerItemPicked(HTREEITEM item) = 0;
    // 3: take the selected chosen lines out (back into the tree).
    virtual void RemoveSelectedLines() = 0;
    // 4: give the chosen line at an index back to the tree.
    virtual void ReturnLineToTree(int index) = 0;
    // 5: the tree's items changed.
    virtual void OnPickerTreeChanged() = 0;

protected:
    ~IMultiplePropertyPickerController() = default;
};

class CMultiplePropertyPickerDialogTree : public CTreeCtrl
{
public:
    // State image indices.
    static constexpr int kNoStateImage = 0;
    static constexpr int kUnpicked = 3;
    static constexpr int kPicked = 4;
    static constexpr UINT kStateImageMask = 0xF000;
    static constexpr int kStateImageShift = 12;
    static constexpr int kBoxSize = 16;

    void Attach(IMultiplePropertyPickerController* controller);
    // Every picked item, in tree order.
    void GetPickedItems(std::vector<HTREEITEM>& out) const;
    // The next item of a depth-first walk from `item` (null: the first
    // item); null after the last.
    using CTreeCtrl::GetNextItem;
    HTREEITEM GetNextItem(HTREEITEM item) const;
    int GetStateImage(HTREEITEM item) const;
    // Sets the state image and the picture that shows it.
    void SetStateImage(HTREEITEM item, int stateImage);
    // Picks or unpicks as a click does: only items the controller allows.
    BOOL TogglePick(HTREEITEM item);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void MakeBoxes();

    IMultiplePropertyPickerController* controller = nullptr;
    CImageList boxes;
};
