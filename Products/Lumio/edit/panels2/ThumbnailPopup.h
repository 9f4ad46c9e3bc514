// CThumbnailPopupWnd: a pop-up window of the picture files of one folder as
// 73 × 73 thumbnails with their names (an icon-view list, three to a row in
// a list 225 to 300 pixels wide, as many as fit in another),
// opened by the border page over its panel to choose an edge picture (kind
// 1) or a texture (kind 0). Every click or selection change sends the
// chosen full path to the owner window (1109 for edges, 1110 for textures;
// wParam a const std::u16string* that lives for the call). Its OK button
// closes it keeping the choice; Cancel (and Escape) sends back the path the
// owner gave to SetCurrentFile first; Enter and a double click close it.
//
// The window shows white slots at once; one worker thread per pop-up decodes
// each file bounded to thumbnail size and posts the finished picture (a heap
// record the window owns and frees). Closing clears the worker's run flag
// and waits until it has finished the file it is on.
//
//     auto popup = std::make_unique<CThumbnailPopupWnd>();
//     popup->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, panelRect, page, 0);
//     popup->SetCurrentFile(current);
//     popup->OpenFolder(kThumbnailEdges, folder);
//     popup->SetOwnerWindow(page->m_hWnd);
//     popup->SetFocus();
//
// Threads: the user-interface thread (messages, controls, the file list)
// and the worker, which reads the file list (unchanged while it runs) and
// the run flag; no lock.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/ImageList.h"
#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Threads.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

enum ThumbnailPopupControl : UINT
{
    kThumbnailList = 5299,
    kThumbnailClose = 5300,   // closes, keeping the choice
    kThumbnailRestore = 5301, // gives the owner back the picture it had, and closes
};
inline constexpr UINT kTextThumbnailClose = 26110, kTextThumbnailRestore = 26112;
// The kinds and the result message each sends to the owner.
enum ThumbnailKind : int
{
    kThumbnailTextures = 0,
    kThumbnailEdges = 1,
};
inline constexpr UINT kThumbnailEdgePicked = WM_USER + 85;    // 1109
inline constexpr UINT kThumbnailTexturePicked = WM_USER + 86; // 1110
inline constexpr UINT kThumbnailReady = WM_USER + 553;        // 1577, worker to window: wParam a record
inline constexpr UINT_PTR kThumbnailFocusTimer = 4830;
inline constexpr UINT kThumbnailFocusPeriod = 300; // ms
// The grid: slots of 73 × 73, placed every 76 pixels across and 96 down,
// as many to a row as the list is wide for (three in a list 225 to 300 wide).
inline constexpr int kThumbnailSide = 73, kThumbnailStepX = 76, kThumbnailStepY = 96, kThumbnailColumns = 3;
inline constexpr int kThumbnailEdgeMargin = 5; // an edge picture is 68 × 68, at (2, 3) on black

class CThumbnailPopupWnd : public CWnd
{
public:
    // Told on the worker thread before it opens file `index`; `run` is the
    // worker's run flag (cleared, and notified, when the pop-up closes).
    using WorkerWatch = std::function<void(int index, const std::atomic<bool>& run)>;

    CThumbnailPopupWnd();
    ~CThumbnailPopupWnd() override;

    // A picture file name: its lower-cased name holds ".bmp", ".jpg",
    // ".gif", ".tif", ".emf" or ".png" anywhere.
    static bool IsPictureFileName(const std::u16string& name);
    // The folder search: "<folder>*.*" when it ends with "/", else "<folder>/*.*".
    static std::u16string SearchPattern(const std::u16string& folder);

    void SetCurrentFile(const std::u16string& path) { currentFile = path; }
    // Loads the folder's picture files and starts the thumbnails; the current
    // file is selected and scrolled to (nothing is sent: no owner yet).
    void OpenFolder(int kind, const std::u16string& folder);
    void SetOwnerWindow(HWND owner) { ownerWindow = owner; }
    HWND GetOwnerWindow() const { return ownerWindow; }

    BOOL LoadFolder();
    void FillList();
    void StartThumbnails();
    // Stops the worker (waiting for the file it is on), frees the image list, destroys the window.
    void ClosePopup();
    // Sends the owner the current file it gave, then ClosePopup.
    void CancelAndClose();
    void Layout();
    // The columns of the grid: as many slots as the list is wide for (three
    // for a list 225 to 300 pixels wide), at least one.
    int Columns() const;

    const std::vector<std::u16string>& GetFiles() const { return files; }
    const std::u16string& GetFolder() const { return folderPath; }
    const std::u16string& GetCurrentFile() const { return currentFile; }
    int GetKind() const { return kind; }
    CListCtrl& GetList() { return list; }
    bool HasWorker() const { return worker != nullptr; }
    HANDLE GetWorkerHandle() const { return worker; }
    void SetWorkerWatch(WorkerWatch watch) { workerWatch = std::move(watch); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnCloseButton();
    void OnRestoreButton();
    void OnListClick(NMHDR* header, LRESULT* result);
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnListKey(NMHDR* header, LRESULT* result);
    LRESULT OnThumbnailReady(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Sends `path` with the kind's result message to the owner, if any.
    void SendResult(const std::u16string& path) const;

    CListCtrl list;
    CButton closeButton, restoreButton;
    CImageList images;
    std::vector<std::u16string> files;
    std::u16string folderPath = u" ";
    std::u16string currentFile;
    int kind = kThumbnailTextures;
    HWND ownerWindow = nullptr;
    HANDLE worker = nullptr;
    std::atomic<bool> running{false};
    WorkerWatch workerWatch;
};
