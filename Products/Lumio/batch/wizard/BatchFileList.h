// The batch wizard's file list (CBatchProcessFileListDlg, template 10724):
// the child dialog on the main page's second tab. It shows the batch's
// pictures as thumbnails, adds pictures through the item-selection dialog
// (pictures only: a movie or a file without a picture is refused with one
// message, a duplicate is left out silently) and removes the selected ones,
// choosing the entry to focus afterwards (BatchRemovalFocus). Whenever the
// main page is idle it asks CheckCurrentItem, which tells the observers the
// current item: a BPThumbnailUT with the entry when it changed, a
// notification without an update while it stays.
//
// User-interface thread only; the thumbnails come from the list's fetcher.
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSelectItemsFileList;
class IBrowser;

// The update of a new current item; it holds its entry.
class BPThumbnailUT : public UpdateType
{
public:
    explicit BPThumbnailUT(DirEntryRefCountPtr entry) : entry(std::move(entry)) {}
    DirEntryRefCountPtr entry;
};

// The index of the entry to focus after removing the selected ones of
// `count` entries (selected[i]): scanning from the end, the first entry not
// selected after the last selected one; when every entry after it is
// selected too (or none follows), the last unselected one before that
// trailing block; -1 when all are selected.
int BatchRemovalFocus(const std::vector<bool>& selected);

class CBatchProcessFileListDlg : public CDialog, public Observable
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 10724;
    static constexpr int kAddButton = 10724;
    static constexpr int kRemoveButton = 10725;
    static constexpr int kListId = 10726;
    static constexpr UINT kTextAddTitle = 10671;
    static constexpr UINT kTextRefused = 1468;
    static constexpr int kThumbnailSize = 100;
    static constexpr int kMargin = 5;

    CBatchProcessFileListDlg(IBrowser* host, CDirRefTable* entries, CWnd* parent);
    ~CBatchProcessFileListDlg() override;

    void CheckCurrentItem();
    // The list's entries in list order.
    CDirRefTable GetEntries() const;
    int GetFileCount() const;
    CSelectItemsFileList* GetList() const { return list.get(); }
    // Adds the paths as the add button does after its dialog's OK.
    void AddPaths(const std::vector<std::u16string>& paths);
    void RemoveSelected();
    // The chooser the add button runs (tests answer it): OK and the paths.
    std::function<bool(std::vector<std::u16string>& paths)> choosePaths;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy);
    void OnAdd();
    void OnRemove();
    void Layout();

private:
    std::unique_ptr<CSelectItemsFileList> list;
    CDirRefTable* entries;
    DirEntryRefCountPtr currentEntry;
    IBrowser* host;
};
