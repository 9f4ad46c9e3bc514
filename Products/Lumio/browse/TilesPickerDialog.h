// The field-line picker: the modal dialog in which the user chooses the
// metadata fields shown as text lines under thumbnails (list 0), in tiles
// (list 1) or in information tips (list 2), and how many lines each field
// of the first two may take.
//
// A tree of the fields still available (by metadata group, sorted by name)
// stands at the left, the chosen lines in order at the right (control 52,
// over the placeholder 3015), with Add (3005), Remove (3006, also the Delete
// key), Defaults (3004), Up (3016) and Down (3017). A click on the count
// column of a line opens a one-digit editor over the cell: 1 to 9 is taken,
// anything else keeps the old count. OK writes the lines into the list's
// option values; Cancel writes nothing. Dialog template 102.
//
//     CTilesPickerDialog picker(dataManager, store.GetFileListOptions(), parent, CTilesPickerDialog::kTiles);
//     if (picker.DoModal() == IDOK)
//         RelayoutTheList();
//
// Every `TilesData` the dialog makes is owned by the dialog: the tree items
// and rows hold plain pointers to them as item data, and all are freed when
// the window is destroyed. Everything runs on the user-interface thread.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Common/metadata/ColumnInfo.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/browse/LabelEdit.h"
#include "Products/Lumio/browse/PropertyPickerTree.h"

#include <memory>
#include <vector>

class CDataManager;
class CFileListOptions;
class CMetadataHandler;
class MetadataField;

// One line of the picker: a field found in a metadata group (a group item of
// the tree has no field), the text it shows and its line count.
struct TilesData
{
    int group = 0;
    MetadataField* field = nullptr;
    CString text;
    int lineCount = 1;

    // Both compare the fields' running order; a line without a field
    // compares as neither.
    bool IsLess(const TilesData& other) const;
    bool IsEqual(const TilesData& other) const;
};

// The chosen lines: a report list with the field column and, unless the
// list is the information tips', the line-count column, whose cells are
// edited in place.
class CTilesPropertyListCtrl : public CListCtrl
{
public:
    static constexpr int kFieldColumn = 0;
    static constexpr int kCountColumn = 1;
    static constexpr int kNoColumn = 0; // the edited column while none is
    static constexpr int kLeastCount = 1;
    static constexpr int kMostCount = 9;

    CTilesPropertyListCtrl();
    ~CTilesPropertyListCtrl() override;
    void SetCountColumn(BOOL on) { countColumn = on; }
    // Opens the editor over the row's count cell; FALSE without the column
    // or for a row out of range.
    BOOL EditCount(int row);
    // Ends the count editing: with `commit` a count of 1 to 9 replaces the
    // line's count; anything else is dropped.
    void EndCountEdit(BOOL commit);
    int GetEditedRow() const { return editedRow; }
    int GetEditedColumn() const { return editedColumn; }
    // The open editor's window; null while none is open.
    HWND GetCountEditor() const;
    TilesData* GetLine(int row) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CCountEdit;
    BOOL countColumn = TRUE;
    int editedRow = -1;
    int editedColumn = kNoColumn;
    std::unique_ptr<CCountEdit> editor;
    std::unique_ptr<CCountEdit> retired; // ended, freed at the next edit
};

class CTilesPickerDialog : public CDialog, public IMultiplePropertyPickerController
{
public:
    // The lists, with the usage bit of their default fields.
    enum ListNumber
    {
        kThumbnails = 0, // usage 16
        kTiles = 1,      // usage 8
        kInfoTips = 2,   // usage 32
    };
    static constexpr UINT kTemplate = 102;
    static constexpr int kTree = 3010;
    static constexpr int kLines = 52;
    static constexpr int kPlaceholder = 3015;
    static constexpr int kAddButton = 3005;
    static constexpr int kRemoveButton = 3006;
    static constexpr int kDefaultsButton = 3004;
    static constexpr int kUpButton = 3016;
    static constexpr int kDownButton = 3017;
    static constexpr int kTreeLabel = 3011;
    static constexpr int kLinesLabel = 3012;
    static constexpr int kCountColumnWidth = 40;

    CTilesPickerDialog(CDataManager* dataManager, LockedRefCountPtr<CFileListOptions> options, CWnd* parent,
                       int listNumber);
    ~CTilesPickerDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The buttons' work, as their clicks do it.
    void AddPicked();
    void ApplyDefaults();
    void MoveSelected(bool up);
    void UpdateButtons();

    CMultiplePropertyPickerDialogTree& GetTree() { return tree; }
    CTilesPropertyListCtrl& GetLines() { return lines; }
    // The tree item of a group (null when it has none) and of a field.
    HTREEITEM FindGroupItem(int group);
    HTREEITEM FindFieldItem(int tag);

    // ---- IMultiplePropertyPickerController ----
    // Ticks and list or tree selection changes bring the buttons up to date.
    void OnCheckedCountChanged(BOOL anyChecked) override;
    // Fields only (items without children).
    BOOL CanCheckItem(HTREEITEM item) override;
    void OnTreeSelectionChanged(HTREEITEM item) override;
    // Remove (3006) and the Delete key.
    void RemoveSelectedFromList() override;
    // Returns the line at an index to the tree; FALSE for an index out of range.
    BOOL RemoveListItem(int index) override;
    void OnListSelectionChanged() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TilesData* MakeData(int group, MetadataField* field);
    TilesData* DataOf(HTREEITEM item);
    // The list's lines as the options hold them when the dialog opens.
    void ReadStoredLines();
    bool HoldsStoredLine(int group, int tag) const;
    void BuildTree(int group, HTREEITEM parent);
    void FillLines();
    HTREEITEM InsertTreeItem(HTREEITEM parent, TilesData* data, bool pickable);
    // The names of the item and its ancestors, outermost first, each with ": ".
    CString AncestorPath(HTREEITEM groupItem);
    int InsertLine(int at, TilesData* data, bool select);
    // Adds one picked tree item at a row (a group item adds its fields there).
    void AddTreeItem(HTREEITEM item, int at);
    HTREEITEM MakeGroupItem(int group);
    DWORD UsageBit() const;

    CMultiplePropertyPickerDialogTree tree;
    CTilesPropertyListCtrl lines;
    CDataManager* dataManager;
    LockedRefCountPtr<CFileListOptions> options;
    CTilesInfoTable stored;
    std::vector<TilesData*> staging;
    CMetadataHandler* handler = nullptr;
    int listNumber;
    BOOL countColumn;
    std::vector<std::unique_ptr<TilesData>> made;
};

// Installs the program's tile-field picker (TilesPickers.h), once, in front
// of the property pickers installed so far.
void InstallTilesPicker();
