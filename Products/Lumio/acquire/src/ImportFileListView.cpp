/*
 * Shows the files of one import as thumbnails and draws a check box over a cell's corner. The
 * object is itself the controller of the CFileListCtrl it creates, and Reload hands the entries of
 * settings.files to the base class. Marks and selection are kept in settings.files and addressed
 * by item index, so Reload has to run again whenever that list's contents or order change.
 */
#include "Products/Lumio/acquire/ImportFileListView.h"
#include "Products/Lumio/acquire/ImportFileList.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/browse/FileListCtrl.h"

CImportFileListView::CImportFileListView(ImportFileListViewOptions options)
    : CFileListControllerBase(FileListControllerOptions{.host = options.host}), settings(std::move(options))
{
}

CImportFileListView::~CImportFileListView()
{
    // The window first, while the controller it asks still stands.
    list.reset();
    EndThumbnailFetcher();
}

// Entries are loaded before the window exists, so the control can find them as soon as it asks. If
// creation fails the pointer is reset, and the null checks elsewhere then treat the view as having
// no list.
bool CImportFileListView::CreateList(CWnd* parent, UINT id, const RECT& rect)
{
    Reload();
    list = std::make_unique<CFileListCtrl>();
    if (!list->Create(parent, id, this, /*clientEdge=*/TRUE))
    {
        list.reset();
        return false;
    }
    list->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    list->ResetItemCount(0);
    return true;
}

void CImportFileListView::Reload()
{
    CDirRefTable shown;
    if (settings.files)
        for (int i = 0; i < settings.files->GetItemCount(); ++i)
            shown.Add(settings.files->GetItem(i));
    SetEntries(shown);
    // The remembered indices belong to the former entries. Without clearing them, a new selection
    // with the same numbers would be taken for unchanged and not passed on.
    lastSelection.clear();
    if (list && list->GetSafeHwnd())
    {
        list->DeselectAll();
        list->ResetItemCount(0);
        list->Invalidate();
    }
}

void CImportFileListView::SetThumbSize(int width, int height)
{
    thumbWidth = width;
    thumbHeight = height;
    if (list && list->GetSafeHwnd())
    {
        list->RebuildView();
        list->Invalidate();
        RequestVisibleThumbnails();
    }
}

void CImportFileListView::GetThumbSize(int& width, int& height)
{
    width = thumbWidth;
    height = thumbHeight;
}

// Shared by the drawing and the hit test, so both agree on the place. With a 16 by 16 small icon,
// a cell spanning 0 to 100 across has its box from 84 to 100, at the top edge.
RECT CImportFileListView::CheckBoxRect(const RECT& cell)
{
    const int w = GetSystemMetrics(SM_CXSMICON);
    const int h = GetSystemMetrics(SM_CYSMICON);
    return RECT{cell.right - w, cell.top, cell.right, cell.top + h};
}

void CImportFileListView::DrawItemOverlay(HDC dc, int index, const RECT& cell)
{
    if (!settings.files)
        return;
    // The painting reads the shown list's own marks.
    settings.files->SetIndexMode(0);
    RECT box = CheckBoxRect(cell);
    InflateRect(&box, -1, -1);
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (settings.files->GetCheck(index) ? DFCS_CHECKED : 0));
}

// Returns true only when the pressed item was part of the selection. In that case the current
// selection is handed to the files first, because the toggle works on their copy of it.
bool CImportFileListView::OnItemPressed(int index, POINT client, const RECT& cell)
{
    if (!settings.files)
        return false;
    const RECT box = CheckBoxRect(cell);
    if (!PtInRect(&box, client))
        return false;
    CImportFLController& files = *settings.files;
    const bool taken = list && list->IsSelected(index);
    if (taken)
    {
        // Every selected file takes the opposite of this one's mark.
        // The selection and the index are both of the shown list.
        OnListSelectionChanged();
        files.SetIndexMode(0);
        files.ToggleSelectedChecks(index);
    }
    else
    {
        files.SetIndexMode(0);
        files.SetCheck(index, !files.GetCheck(index));
    }
    if (list)
        list->Invalidate();
    return taken;
}

void CImportFileListView::OnListSelectionChanged()
{
    if (!list || !settings.files)
        return;
    std::vector<int> now = list->GetSelectedIndices();
    if (now == lastSelection)
        return;
    lastSelection = now;
    settings.files->SetSelection(now);
}

// The message is posted, not sent, so the list finishes its own key handling before the parent
// acts on it.
void CImportFileListView::OpenFocusedItem()
{
    // Enter in the list starts the import (which does nothing while no file is checked).
    if (list && list->GetSafeHwnd())
        ::PostMessageW(::GetParent(list->GetSafeHwnd()), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
