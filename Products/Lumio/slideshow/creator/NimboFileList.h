// CNimboFileList: the creators' thumbnail list of pictures. The screen-saver
// creator shows its pictures in it (accept-drops 0: no drops, no dragging to
// reorder); the creators' picture pages let the user drop pictures into it,
// reorder them by dragging and with their move buttons, and remove them
// (accept-drops 1).
//
// It is the item-selection dialog's chosen list (CSelectItemsFileList) with
// the creators' operations: its drags carry the file list's entries, drops
// take pictures only, inserted where the pointer points, and a drag of its
// own selection moves it there. Every change of the selection sends 0x432
// (WM_USER + 50) to the owner dialog. Thumbnails come from the controller's
// fetch thread; everything else runs on the user-interface thread.
#pragma once

#include "Common/foundation/Observer.h"
#include "Products/Lumio/browse/SelectItemsDialog.h"

class IBrowser;

// The owner's message of a changed selection.
constexpr UINT WM_NIMBO_SELECTION_CHANGED = WM_USER + 50; // 0x432

struct NimboFileListOptions
{
    IBrowser* host = nullptr; // its options, data manager and folders
    CWnd* owner = nullptr;    // the dialog the list is a child of
    RECT rect{};              // the list's place in the owner
    int acceptDrops = 0;      // 1: drops and reordering by dragging
    UINT id = 100;            // the list window's control id
};

class CNimboFileList : public CSelectItemsFileList, public Observer
{
public:
    // Cell spacing of the thumbnails.
    static constexpr int kSpacing = 5;
    // The cell without thumbnail options.
    static constexpr int kSmallThumbnail = 80;

    explicit CNimboFileList(const NimboFileListOptions& options);
    ~CNimboFileList() override;

    // With accept-drops 0 the list's entries become a copy of the table;
    // with 1 the table's entries are appended. Then the list is redrawn.
    void SetEntries(const CDirRefTable& entries);
    // The list's entries in list order.
    void GetEntries(CDirRefTable& entries);
    void RemoveSelected();
    void RemoveAll();
    // Up: before the first selected item minus one (not below 0); down: to
    // the last selected item plus two (not past the end).
    void MoveSelection(bool up);
    // The selected entries taken out and put back as one block at `index`
    // (counted before they left), still selected, the focus kept.
    void MoveSelectionTo(int index);
    bool IsFirstSelected();
    bool IsLastSelected();
    // The focused item's entry, an empty handle when none.
    DirEntryRefCountPtr GetFocusedEntry() override;
    // Repaints the item.
    void RedrawItem(int index);
    int GetAcceptDrops() const { return acceptDrops; }

    // ---- what the controller asks ----
    bool CanDragItems() override { return acceptDrops != 0; }
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override;
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override;
    void OnListSelectionChanged() override;
    BOOL CanRenameItem(int) override { return FALSE; }
    int GetStyle() override { return kStyleThumbnails; }
    void GetThumbSpacing(int& x, int& y) override;
    void GetThumbSize(int& width, int& height) override;
    // A folder opened by a double click goes to the host.
    void OpenFocusedItem() override;

    // Observer: no update concerns it.
    int Update(Observable*, UpdateType*) override { return 0; }

private:
    CWnd* owner;
    int acceptDrops;
};
