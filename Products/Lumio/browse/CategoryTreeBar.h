// CCategoryTreeBar: the browser's category pane (its toggle command 2002).
// On its first show it takes a category tree of the browser's catalog (the
// application's shared one when the program has it) and makes the category
// tree over it: the categories, ratings and special-item headings, two rows
// high, in the pane's colours, clicks selecting items; the headings open as
// the category tree options' "CategoryExpandedStates" keeps them, and each
// opening or closing is kept there. Command 2083 makes a category through
// the create dialog. With state images, each category and rating shows
// whether the browser's selected pictures carry it; a click on one gives it
// to them (or takes a category from all of them). The marks (a click
// released on an item, the arrow keys once they rest) become the filter of
// the browser's list: only the pictures in the marked categories (any of
// them, or all with "CategoryTreeMatchAll"), with the marked ratings, in no
// category or tagged show.
//
// With the metadata feature (21) a metadata heading stands below the
// ratings: the commonly used fields (kept in the category tree options)
// and all fields, each with its values from the catalog; a field's context
// menu moves it into or out of the commonly used group.
//
// The browser's frame hands the pane its commands on the marks (the
// categories heading's drop-down menu sends them to the frame: the match
// switches, include subcategories, clear the marks; the filter bar's unmark
// commands) and asks it for their states (WM_INITMENUPOPUP).
//
// Left of the tree stands the easy-select strip (CTreeCtrlSelector): a
// click on a row's mark adds the row's item to the marks or takes it out,
// keeping the others. The category tree options' "ShowCategoryTreeEasySelect"
// shows it (20 pixels wide) and "EnableCategoryTreeEasySelectTooltip" its
// tip; the pane follows an options change at once (notice 37, group bit 4).
//
// The browser makes its panes through the makers the program installs at
// start-up: InstallCategoryTreePane installs this one.
//
// User-interface thread only.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <functional>
#include <memory>

namespace browse
{
class CCategoryTreeCtrl;
}
class CCategoryTree;
class CategoryTreeState;
class CDataManager;
class CDirRefTable;
class CMetadataNodeProvider;
class COptions;
struct CategoryListFilter;
class CTreeCtrlSelector;
class IBrowser;

class CCategoryTreeBar : public CLumioDockingControlBar, public Observer
{
public:
    static constexpr UINT kPaneId = 2002;
    static constexpr UINT kTreeId = 3;
    static constexpr UINT kStripId = 1;
    static constexpr int kStripWidth = 20;
    // The strip's tip, and the options group bit of an options notice.
    static constexpr UINT kTextStripTip = 1382;
    static constexpr DWORD kCategoryOptionsChanged = 0x4;
    // The pane's layout: categories, ratings, saved searches and special
    // items, tall themed headings, state images, the headings' buttons,
    // clicks selecting.
    static constexpr DWORD kPaneFlags = 0x04 | 0x08 | 0x100 | 0x02 | 0x10 | 0x40 | 0x80 | 0x200 | 0x400;

    explicit CCategoryTreeBar(IBrowser* browser);
    ~CCategoryTreeBar() override;

    // Makes the tree (once); false without a catalog or a window.
    BOOL CreateContents();
    browse::CCategoryTreeCtrl* GetTree() const { return tree.get(); }
    // The easy-select strip (null until the contents exist).
    CTreeCtrlSelector* GetStrip() const { return strip.get(); }
    // The browser's notices: an options change (37) with the category
    // group's bit shows or hides the strip and sets its tip switch.
    int Update(Observable* from, UpdateType* what) override;
    // Where the pictures the marks and the state images work on come from
    // (kind 3 the focused ones, 6 the selected ones); set before the tree is made.
    void SetFileSource(std::function<CDirRefTable(int kind)> source) { files = std::move(source); }
    // Where the marks go as the browser's filter (the browser's list); set
    // before the tree is made.
    void SetFilterTarget(std::function<void(const CategoryListFilter&)> target) { filterTarget = std::move(target); }
    // Command 2083: the create dialog, offering the selected category as the
    // parent (a new root without one); the category made is the caret
    // where the dialog put it (a new top-level category below the heading).
    BOOL NewCategory();
    // A category of the browser's assign menu (its catalog id) given to the
    // browser's selected pictures, or taken from them when all have it.
    BOOL AssignMenuCategory(INT64 categoryId);
    void Layout();
    // The saved-searches heading lists the names in the saved-search folder
    // (at creation and on kind 48).
    void ListSavedSearches();
    // What the tree's target item (the drop highlight, else the caret)
    // allows, read by the browser's update handlers while the pane has the
    // focus: deleting, cutting and renaming a category that is not locked,
    // copying one; nothing for a heading or a special item, nor before the
    // tree exists. Only those four answers, with a count of 0.
    CSelectionProperties* GetSelectionProperties() override;
    // The tree's snapshot, taken when the browser gives way to another mode
    // (expansion, caret and marks; false without contents), and one given
    // back when the browser returns (kept until the contents exist).
    bool SaveTreeState(CategoryTreeState& state);
    void RestoreTreeState(const CategoryTreeState& state);

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IBrowser* browser;
    std::shared_ptr<CCategoryTree> model;
    std::function<CDirRefTable(int)> files;
    std::function<void(const CategoryListFilter&)> filterTarget;
    // The metadata section's fields and values (with the metadata feature).
    std::unique_ptr<CMetadataNodeProvider> provider;
    std::unique_ptr<CTreeCtrlSelector> strip;
    std::unique_ptr<browse::CCategoryTreeCtrl> tree;
    bool stripShown = true;
    bool observing = false;
    std::unique_ptr<CategoryTreeState> pendingState;
    CSelectionProperties commandFlags;
};

// Installs the category pane's maker (the program calls this at start-up).
void InstallCategoryTreePane();
// The metadata section's values over a catalog: the fields of its metadata
// handler, their values from the catalog, the commonly used list in the
// category tree options of `options` (may be null). Null while the metadata
// feature is off or when `catalog` is no catalog.
std::unique_ptr<CMetadataNodeProvider> MakeCatalogMetadataProvider(CDataManager* catalog, COptions* options);
