// CImportFileListView: the import dialog's file list window (a
// CFileListCtrl of thumbnails) over the import's CImportFLController. It
// shows the files the controller shows (all, or only the checked ones),
// paints each file's check box in the top right corner of its cell (small
// icon size) and toggles it on a click there: on a selected file every
// selected file takes the opposite of its mark (the click taken), on any
// other file that file alone (the click goes on and selects it). The
// window's selection goes to the controller, which tells its observers.
// Enter in the list posts the Import command (IDOK) to the dialog.
//
// User-interface thread only (the base's thumbnail thread aside).
#pragma once

#include "Products/Lumio/browse/FileListControllerBase.h"

#include <memory>
#include <vector>

class CFileListCtrl;
class CImportFLController;
class CWnd;

struct ImportFileListViewOptions
{
    IBrowser* host = nullptr;
    CImportFLController* files = nullptr;
};

class CImportFileListView : public CFileListControllerBase
{
public:
    // The thumbnails' cell at start-up, and the room kept under each picture.
    static constexpr int kThumbWidth = 81;
    static constexpr int kThumbHeight = 60;
    static constexpr int kCellBottomInset = 10;

    explicit CImportFileListView(ImportFileListViewOptions options);
    ~CImportFileListView() override;

    // The window in place of the placeholder `rect` of the parent, with the id.
    bool CreateList(CWnd* parent, UINT id, const RECT& rect);
    CFileListCtrl* GetList() const { return list.get(); }
    // The controller's shown files again (after a change of view or checks).
    void Reload();
    void SetThumbSize(int width, int height);
    // Ends the thumbnail thread (before the dialog goes).
    void StopThumbnails() { EndThumbnailFetcher(); }
    // The check box's rectangle in a cell.
    static RECT CheckBoxRect(const RECT& cell);

    int GetStyle() override { return kStyleThumbnails; }
    void GetThumbSize(int& width, int& height) override;
    void DrawItemOverlay(HDC dc, int index, const RECT& cell) override;
    bool OnItemPressed(int index, POINT client, const RECT& cell) override;
    void OnListSelectionChanged() override;
    void OpenFocusedItem() override;

private:
    ImportFileListViewOptions settings;
    std::unique_ptr<CFileListCtrl> list;
    std::vector<int> lastSelection;
    int thumbWidth = kThumbWidth;
    int thumbHeight = kThumbHeight;
};
