// The image basket: the pictures the user collects from any number of
// folders, in the order they were added (or dragged to), kept across
// starts in the registry (HKCU "<program key>\Image Basket\Files": "ImgCount"
// and one value per entry named by its index, the path as UTF-16 without a
// terminating null; a terminated value reads too, and so does a path of any
// length). CImageBasket is the basket's model over the file list's
// controller (the list always shows thumbnails, spaced 5 and 5);
// CImageBasketBar the docking pane (toggle 2008, feature 34) that makes its
// list window (id 100) on its first show, loads the saved basket then and
// saves it when its frame closes.
//
// The browser's commands: Edit > Add to Image Basket (2144: the list's
// selected pictures, the pane shown; enabled while some selected picture is
// not in the basket yet), Clear the Image Basket (2382: the selected
// entries, or all after the question 755 answered Yes) and Remove from the
// Image Basket (2384: the selected entries while the basket has the focus).
// The basket takes pictures dragged onto it (added at the end, the drag
// showing no effect when all of them are in the basket already or any is
// no picture) and categories dragged onto one of its entries (given to the
// selection it is part of, else to it alone). A drag of its selection
// within it moves the selection to the insertion mark it leaves (before or
// after the item under the pointer by the item's middle; past the last one
// at the end) as the drag ends; out of it, the files go where any list's
// dragged files go.
//
// Delete (2031, the Delete key, the basket's menu) asks first in the image
// basket's delete dialog (10082) whether the selected files go from the disk
// (10085, the list's delete: to the trash unless the options say otherwise)
// or only leave the basket (10086); the answer is kept in the browser option
// "ImageBasketDeleteFromFileSystem" and chosen again the next time.
//
// User-interface thread only; the browser's notices of deleted entries
// (kind 14) take them out.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/mfc/CmdTarget.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/FileListControllerBase.h"

#include <memory>
#include <string>
#include <vector>

class CBrowser;
class CDataManager;
class CFileListCtrl;

struct ImageBasketOptions
{
    CBrowser* browser = nullptr;
    // Makes the entries of saved paths; null: the browser's catalog.
    CDataManager* dataManager = nullptr;
    // The registry key of the saved basket, below HKCU; empty: the program's.
    std::u16string key;
};

class CImageBasket : public CFileListControllerBase, public Observer, public win::DragTarget
{
public:
    static constexpr UINT kListId = 100;
    static constexpr UINT kContextMenu = 411;
    static constexpr UINT kClearCommand = 101;      // the context menu's Clear
    static constexpr UINT kEmptyText = 1067;        // shown while the basket is empty
    static constexpr UINT kClearQuestion = 755;     // "remove every picture?"
    static constexpr UINT kClearCaption = 1011;     // "Image Basket"
    static constexpr int kSpacing = 5;
    // The saved basket's values.
    static constexpr const WCHAR* kFilesKey = u"Files";
    static constexpr const WCHAR* kCountValue = u"ImgCount";

    explicit CImageBasket(const ImageBasketOptions& options);
    ~CImageBasket() override;

    // The list window, a child `id` of the pane.
    BOOL CreateList(CWnd* parent);
    CFileListCtrl* GetList() const { return list.get(); }

    // Appends the entries not in the basket (the very same entry), selects
    // those appended and focuses the first of them.
    void AddEntries(const CDirRefTable& added);
    void RemoveSelected();
    // For each given entry, the first basket entry that is the same file.
    void RemoveEntries(const CDirRefTable& gone);
    // The selected entries; with none selected all of them, after the
    // question when `confirm`.
    void Clear(BOOL confirm);
    // The entries inside private folders leave (the private folders closed).
    void RemovePrivateFolderEntries();
    // Whether every given entry is in the basket (by entry id).
    bool ContainsAll(const CDirRefTable& entries) const;
    // The selection moved to `index` (counted before the move), in its order.
    void MoveSelectionTo(int index);
    // Delete: the delete dialog, then the selected files deleted (the
    // deletion's notice takes them out) or only taken out of the basket.
    // What the list's delete answered, 0 when nothing was deleted.
    int DeleteSelection() override;
    // What the basket's selection allows (recomputed when it changed).
    CSelectionProperties* GetSelectionProperties();
    // Where a drag of the basket's own selection would put it, at a client
    // point of the list (-1 while no such drag runs).
    int InsertionIndexAt(POINT client);

    // Drags over the basket (win::DragTarget): the list window's.
    DWORD DragOver(const win::DragData& data, DWORD keyState, POINT client, DWORD allowed) override;
    void DragLeave() override;
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) override;
    // A drag of the selection from the basket (its list's press and move).
    bool CanDragItems() override { return true; }
    void OnBeginDrag(POINT start) override;
    bool Save() const;
    bool Load();
    // Lets go of every entry (the frame's data managers go next), nothing saved.
    void DropEntries();

    const CDirRefTable& Entries() const { return entries; }
    std::vector<int> SelectedIndexes();
    void Select(const std::vector<int>& indexes, int focus);

    // CFileListControllerBase
    int GetStyle() override { return 0; }
    BOOL IsThumbnailStyle() override { return TRUE; }
    void GetThumbSpacing(int& x, int& y) override { x = kSpacing, y = kSpacing; }
    UINT GetContextMenuId() override { return kContextMenu; }
    int Update(Observable* from, UpdateType* what) override;

private:
    void Show(int focus);
    std::u16string Key() const;

    ImageBasketOptions options;
    CDirRefTable entries;
    std::unique_ptr<CFileListCtrl> list;
    CImageBasketSelectionProperties properties;
    // The selection `properties` describe: the entries' ids in order.
    std::vector<LONG> describedIds;
    // A drag that began in the basket: where it would insert, and where
    // the mark is drawn (-1: none).
    bool draggingFromBasket = false;
    int dropIndex = -1;
    int markedIndex = -1;
    void MarkInsertion(int index);
};

// Delete in the basket: from the disk or only from the basket.
class CImageBasketDeleteDialog : public CDialog
{
public:
    static constexpr UINT kDialog = 10082;
    static constexpr UINT kDeleteFiles = 10085;  // the files go from the disk
    static constexpr UINT kRemoveOnly = 10086;   // they leave the basket alone

    // `fromFileSystem`: the choice it opens with; OK leaves the choice there.
    CImageBasketDeleteDialog(CWnd* parent, bool& fromFileSystem);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool& fromFileSystem;
};

class CImageBasketBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2008;
    static constexpr int kFeature = 34;
    static constexpr UINT kBasketId = 10;
    static constexpr UINT kDeleteCommand = 2031;  // the frame's Delete with the basket in front

    explicit CImageBasketBar(CBrowser& browser);
    ~CImageBasketBar() override;
    // The basket, made (and the saved one loaded) with the pane's contents.
    CImageBasket* GetBasket();
    void OnFrameClosing() override;
    CSelectionProperties* GetSelectionProperties() override;
    CDirRefTable GetSelectedEntries() override;

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    CBrowser& browser;
    // The basket's own data manager while the browser has no catalog.
    std::unique_ptr<CDataManager> ownData;
    std::unique_ptr<CImageBasket> basket;
};

// The browser's basket commands (2144, 2382, 2384), asked before `next`.
class CImageBasketCommands : public CCmdTarget
{
public:
    static constexpr UINT kAddCommand = 2144;
    static constexpr UINT kClearCommand = 2382;
    static constexpr UINT kRemoveCommand = 2384;
    CImageBasketCommands(CBrowser& browser, CCmdTarget* next) : browser(browser), next(next) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // Adds the list's selected pictures, the pane shown; false when none.
    bool AddSelection();

private:
    CImageBasketBar* Pane() const;
    CBrowser& browser;
    CCmdTarget* next;
};

void InstallImageBasketPane();
// The private folders close (the frame's follower, InstallBrowserFrame):
// the browser's basket lets go of the pictures that lie in them.
void ImageBasketFollowsPrivateClosing(IBrowser& browser);
