// CAddFileView: the list of pictures the image-comparison window works on,
// a thumbnail list view whose items are files: each shows its thumbnail, a
// caption and a tick box. Files are added by path (file-system objects with
// an extension the decoder plug-ins know, never one beginning with "plp",
// never a path of 260 characters or more, never a path already listed:
// paths are told apart with case, as the file systems here do). The user
// ticks the pictures to compare; a ticked picture the comparison window
// edited carries a working copy, which is saved over the file it was added
// for, or thrown away, when its tick is cleared.
//
// The parent hears 1429 (a picture was opened with a double click or
// Return) and 1430 (an item was removed; wParam its working path as a
// const WCHAR*, lParam the caller's value). The selected pictures open in an
// image window of their own (`ViewSelected`, command 23066).
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/imaging/BackgroundDecoder.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ItemIDList.h"
#include "Platform/mfc/ImageList.h"
#include "Products/Lumio/browse/ThumbListView.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// One item of the view, owned by the view.
struct AddFileItem
{
    enum Flag : WORD
    {
        kFile = 0x001,
        kFolder = 0x002,
        kShortcut = 0x004,
        kThumbnailWanted = 0x008,
        kSizeKnown = 0x010,
        kTypeKnown = 0x020,
        kDateKnown = 0x040,
        kAttributesKnown = 0x080,
        kCaptionWanted = 0x100,
        kTicked = 0x200,
        kCaptionComputed = 0x400,
    };
    enum Attribute : DWORD
    {
        kReadOnly = 0x1, // "R"
        kHidden = 0x2,   // "H"
    };

    AddFileItem() = default;
    ~AddFileItem() { ShellFree(pidl); }
    AddFileItem(const AddFileItem&) = delete;
    AddFileItem& operator=(const AddFileItem&) = delete;

    LPITEMIDLIST pidl = nullptr;
    WORD flags = 0;
    DWORD size = 0;
    ULONGLONG date = 0; // seconds since 1970
    DWORD attributes = 0;
    int icon = -1;
    std::u16string workingPath;
    std::u16string addedPath;
    std::u16string typeName;
    std::u16string caption;

    bool IsModified() const { return workingPath != addedPath; }
    bool IsTicked() const { return (flags & kTicked) != 0; }
};

// What the pane hands its view: the thumbnail size and spacing, the most
// items it takes, two flags, and four switches: one picture selected at a
// time, the context menu's second sub-menu, a reserved one, and ticks that a
// click may not change.
struct AddFileViewSettings
{
    int thumbWidth = 75;
    int thumbHeight = 75;
    int spacing = 10;
    int itemLimit = 100000;
    int flag1 = 0;
    int flag2 = 1;
    int singleSelection = 0;
    int secondMenu = 0;
    int reserved = 0;
    int ticksLocked = 0;
};

class CImageViewFrame;
class CDataManager;
class COptions;

class CAddFileView : public CThumbListView
{
public:
    // To the parent.
    static constexpr UINT kOpenedMessage = 1429;
    static constexpr UINT kRemovedMessage = 1430;
    // The command that opens the selected pictures in an image window.
    static constexpr UINT kViewSelectedCommand = 23066;
    static constexpr int kPathLimit = 260;
    static constexpr int kTickSize = 16;
    // Columns of the report view and their texts.
    enum Column
    {
        kColumnName = 0,
        kColumnSize = 1,
        kColumnType = 2,
        kColumnModified = 3,
        kColumnAttributes = 4,
        kColumnCount = 5,
    };
    static constexpr UINT kColumnTexts[kColumnCount] = {23011, 23013, 23016, 23019, 23018};
    static constexpr int kColumnWidths[kColumnCount] = {180, 80, 100, 120, 60};
    // The question before a modified picture's tick is cleared, and its caption.
    static constexpr UINT kUntickQuestion = 23051;
    static constexpr UINT kUntickCaption = 23052;
    // The question before every picture goes while some are modified.
    static constexpr UINT kRemoveAllQuestion = 23077;
    static constexpr UINT kRemoveAllCaption = 23078;
    // To the parent: the item under the pointer for command 23083 (wParam its
    // working path, lParam -1).
    static constexpr UINT kCursorItemMessage = 1431;
    // To the parent's parent (the comparison window): an extra menu command
    // (answer; 0 none), every command the view does not handle itself
    // (wParam the command), the view-mode commands 2114-2119 (wParam the
    // command), and two values of an item (wParam the item; 1435 with -1:
    // which view-mode command carries the check mark, as an offset from
    // 2114, 0 none).
    static constexpr UINT kExtraCommandMessage = 1432;
    static constexpr UINT kForwardCommandMessage = 1433;
    static constexpr UINT kViewModeCommandMessage = 1434;
    static constexpr UINT kItemValueMessage = 1435;
    static constexpr UINT kSecondItemValueMessage = 1436;
    // To the program's main window, for commands 23039 and 23042 (wParam the
    // selection mark item's working path, lParam its modified flag).
    static constexpr UINT kMainCommand23039Message = 33071;
    static constexpr UINT kMainCommand23042Message = 33073;
    // The context menu: its resource, the view-mode menu appended after a
    // separator under its title, the extra command's text.
    static constexpr UINT kContextMenu = 23023;
    static constexpr UINT kViewModeMenu = 23089;
    static constexpr UINT kViewModeMenuTitle = 23087;
    static constexpr UINT kExtraCommandText = 23088;
    // Saving a working copy: it cannot be read (text, caption), its picture
    // is not valid (text, caption).
    static constexpr UINT kSaveUnreadableText = 23012;
    static constexpr UINT kSaveUnreadableCaption = 23014;
    static constexpr UINT kSaveInvalidText = 23046;
    static constexpr UINT kSaveInvalidCaption = 23047;
    // The open dialog's title (at most 40 characters) and the registry value
    // of the folder it starts in, under the program's key.
    static constexpr UINT kOpenDialogTitle = 23000;
    static constexpr const WCHAR* kLastDirectoryValue = u"LastDirectory";
    // The information tip's line when the catalog has no date of the file.
    static constexpr UINT kNoCatalogDateText = 23040;
    // The context menu's commands.
    enum Command : UINT
    {
        kFirstViewModeCommand = 2114,
        kLastViewModeCommand = 2119,
        kRevertSelected = 23034,
        kClearSelectedTicks = 23036,
        kTickSelected = 23037,
        kMainCommand23039 = 23039,
        kMainCommand23042 = 23042,
        kRemoveAll = 23043,
        kSaveCopy = 23054,
        kAddThroughDialog = 23065,
        kViewSelected = 23066,
        kRemoveSelected = 23067,
        kSelectAll = 23068,
        kCursorItem = 23083,
        kDeleteSelectedFile = 23086,
    };

    CAddFileView();
    ~CAddFileView() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Where the view finds the catalog entries of its files, and the
    // file-operation options (both may be null).
    void SetDataManager(CDataManager* manager) { dataManager = manager; }
    void SetOptions(COptions* store) { options = store; }
    void SetSettings(const AddFileViewSettings& value);
    const AddFileViewSettings& GetSettings() const { return settings; }
    // With a decoder, pictures are decoded on its thread and arrive as
    // WM_MYIMAGEDECODED; without one, at once when first painted.
    void SetDecoder(CMyImageDecoder* value) { decoder = value; }
    // An item whose picture cannot be decoded leaves the list.
    void SetRemoveUndecodable(bool on) { removeUndecodable = on; }
    // A decoded picture from the decoder: kept by its path and its item
    // repainted, or, when empty, the item removed when the view says so.
    void OnPictureDecoded(std::unique_ptr<CMyImageDecoder::DecodeResult> result);
    // The paths whose pictures the decoder is working on.
    size_t GetPendingDecodes() const { return pending.size(); }

    // ---- reordering by dragging inside the view ----
    // Nothing may be dropped while the pointer is less than this far from
    // the press in both directions.
    static constexpr int kDropDeadZone = 25;
    static constexpr int kInsertMarkWidth = 2;
    static constexpr int kInsertMarkCapWidth = 4;
    static constexpr int kInsertMarkCapHeight = 2;
    // The item the dropped ones go in front of at a client point; -1 after
    // the last.
    int InsertionIndexAt(POINT client);
    // A drag over a client point: whether a drop is allowed there; the
    // insertion mark follows the index.
    BOOL DragOverAt(POINT client);
    // Drops the items of these working paths in front of the insertion
    // index (the last drag-over's); FALSE, moving nothing, when it did not
    // allow a drop. The drop state is reset either way.
    BOOL DropPaths(const std::vector<std::u16string>& paths);
    void DragLeave();
    // The insertion mark in client co-ordinates (empty when none).
    RECT GetInsertMarkRect() const { return insertMark; }
    BOOL IsDragging() const { return dragging; }
    // The directory entries of the items, set by the owner; a removed item's
    // entry leaves the table.
    void SetEntries(const CDirRefTable& table) { entries = table; }
    const CDirRefTable& GetEntries() const { return entries; }
    // Deletes the first selected item's file (to the trash unless the
    // file-operation options or Shift say otherwise, asking first unless
    // they or Ctrl say otherwise); once it is gone the selected items leave
    // the list. FALSE when nothing was deleted.
    BOOL DeleteSelectedFile();
    // The open dialog (several files), starting in "LastDirectory" or the
    // Pictures folder; the chosen files are added at the end and selected,
    // and the first one's folder becomes "LastDirectory". The number added.
    int AddThroughDialog();
    // The item's information tip: its added path, then, once its picture is
    // decoded, the file size, the picture's size and the catalog's date of
    // the file (text 23040 without one), one a line.
    std::u16string GetInfoTipText(int index);

    // Adds the paths that qualify, at `position` (-1: the end); with select
    // each new item is selected. Returns 1.
    int AddFiles(const std::vector<std::u16string>& paths, BOOL select, int position);
    void RemoveSelectedItems(LPARAM value);
    void SelectAll();
    void Select(int index);
    void SetTicked(int index, BOOL ticked, BOOL repaint);
    void SetSelectedTicked(BOOL ticked);
    void TickAll();
    void ClearAllTicks();
    BOOL IsTicked(int index);
    int GetNextPicture(int index);
    int GetPreviousPicture(int index);
    // The owner's working copy of an item's picture (empty: the added file again).
    void SetWorkingPath(int index, const std::u16string& path);
    BOOL IsModified(int index);
    // Writes the working copy over the added file; FALSE when it could not.
    BOOL SaveModifiedCopy(int index);
    // Deletes the working copy and shows the added file again.
    void RevertModifiedCopy(int index);
    void ClearItems();
    // Every item goes; while some are modified the user is asked first
    // (Yes saves them, No throws their changes away, Cancel keeps all).
    void RemoveAll();
    // The context menu at a client point (from the keyboard: -1, -1, at the
    // selection mark), its commands run by OnMenuCommand.
    void ShowContextMenu(POINT client);
    // Enables the context menu's items for the view's state: every item of
    // `menu` disabled, then those the state allows enabled.
    void EnableMenuItems(HMENU menu);
    void OnMenuCommand(UINT command);
    // Opens the picture at the index as a double click does: only it ticked.
    void OpenItem(int index);
    // Opens the focused picture, then the other selected ones (folders left out),
    // in a new image window at the view's gamma, its owner (else the view's
    // parent) disabled while it is open. The window deletes itself when it
    // closes; null when nothing could be shown.
    CImageViewFrame* ViewSelected();
    // Sorts by a column as a click on its heading does.
    void SortByColumn(int column);
    int GetSortKey() const { return sortKey; }
    // The column headings' sort arrows (icons 23017, ascending, and 23015,
    // descending, images 0 and 1 of the list the header draws from): the
    // sorted column shows its direction's arrow right of its text, the
    // others none.
    static constexpr UINT kSortAscendingIcon = 23017;
    static constexpr UINT kSortDescendingIcon = 23015;
    void UpdateHeaderArrows();
    AddFileItem* GetItemRecord(int index);
    // The tick box of an item in client co-ordinates.
    RECT GetTickRect(int index);
    // Ticks may not be changed by clicking.
    void SetTicksLocked(bool locked) { ticksLocked = locked; }
    CThumbPictureCache& GetPictureCache() { return pictures; }

    void SetViewType(int type) override;
    // New display options: with captions on and their template, its switch
    // or the file names' switch changed, every item's caption is composed
    // again.
    void SetDisplayOptions(const ThumbDisplayOptions* options) override;
    // The item's caption from the caption template and its file's catalog
    // entry (at most 254 characters), and the item's text with it: the file
    // name, a line break and the caption while file names show, else the
    // caption alone. Nothing without a template, a data manager or options.
    void ComposeCaption(int index);
    static constexpr int kCaptionLimit = 254;
    BOOL GetItemInfo(ThumbItemInfo* info) override;
    // The develop settings of a file's catalog entry (the owner's entry of
    // the path, else the data manager's) that its decodes are handed: a
    // working copy saved is developed with them; a thumbnail only when
    // onlyWithoutEncoder finds no encoder for the file's format. Empty
    // without an entry or settings.
    CWideString DevelopSettingsOf(const std::u16string& path, bool onlyWithoutEncoder) const;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItemExtras(HDC dc, int item, const RECT& cell, UINT state) override;
    bool InsertPath(const std::u16string& path, int position);
    // Queues the decode of an item's working copy at the cell's size.
    void RequestPicture(const std::u16string& path, int width, int height);
    void FillDetails(int index, AddFileItem& record);
    void DeleteItemAt(int index);
    void OnClick();
    // The tip's one tool follows the item under the pointer.
    void UpdateInfoTip(POINT client);
    // The entry of an item's added file in the owner's table; empty when none.
    DirEntryRefCountPtr EntryOfPath(const std::u16string& path) const;
    void ForgetEntry(const std::u16string& path);

    // The drag's mouse messages; true when the message was the drag's.
    bool OnDragMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowInsertMark(int index);
    RECT InsertMarkFor(int index);
    void MoveItemTo(int from, int to);
    static int Compare(const AddFileItem& a, const AddFileItem& b, int key);

private:
    CImageList sortArrows;
    std::vector<std::unique_ptr<AddFileItem>> records;
    CThumbPictureCache pictures;
    CDirRefTable entries;
    AddFileViewSettings settings;
    CMyImageDecoder* decoder = nullptr;
    std::set<std::u16string> pending;
    bool removeUndecodable = false;
    // The drag: the press, whether a drop is allowed, the insertion index
    // shown, and the mark's rectangle.
    POINT pressedAt{-1, -1};
    int pressedItem = -1;
    BOOL dragging = FALSE;
    BOOL dropAllowed = FALSE;
    int insertIndex = -1;
    RECT insertMark{};
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
    HWND tip = nullptr;
    int tipItem = -1;
    std::u16string tipText;
    int sortKey = 1;
    bool ticksLocked = false;
    int cursorItem = -1; // the item under the context menu's point
};
