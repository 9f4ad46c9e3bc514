// CPageView: the viewer's page strip (pane and command 2310): the pages of a
// picture of several (a TIFF document) as a column of thumbnails, a page
// number box and the previous and next buttons above them. Picking a cell,
// a number or typing one and Enter shows that page; the viewer's own page
// changes move the selection (SelectPage). A worker thread decodes one small
// picture a page, starting at the first cell in sight and following the
// list as it scrolls; the cells fill in as their pictures arrive.
//
//     CPageView strip;
//     strip.SetViewer(viewerWindow, options);   // page choices go there
//     strip.Create(u"Pages", frameWnd, rect, CPageView::kPaneId, style);
//     strip.ShowWindow(SW_SHOW);                // the children at the first showing
//     strip.LoadPages(entry);                   // 1 for a picture of several pages
//
// Threads: the user-interface thread, and the worker, which touches only the
// picture it opened and the page pictures, both under the page lock, and
// posts LVM_REDRAWITEMS to the list. Painting copies each page's handle
// under the lock the worker stores it under.
#pragma once

#include "Common/items/DirEntry.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/browse/ThumbnailInterface.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class COptions;
class CThumbnail;
class Image;

class CPageView : public CLumioDockingControlBar, public IThumbnailInterface
{
public:
    static constexpr UINT kPaneId = 2310;          // VIEWER_VIEW_PAGEVIEW
    static constexpr UINT kListId = 110;
    static constexpr UINT kNextButtonId = 112;
    static constexpr UINT kPreviousButtonId = 113;
    static constexpr UINT kNumberBoxId = 114;
    static constexpr UINT kTextPageLabel = 621;    // "Page %d", a page without a name of its own
    static constexpr UINT kTextPaneTitle = 21974;  // "Pages"
    // Commands to the viewer.
    static constexpr UINT kPageNext = 2249;        // VIEWER_VIEW_PAGENEXT
    static constexpr UINT kPagePrevious = 2250;    // VIEWER_VIEW_PAGEPREV
    static constexpr UINT kNextImage = 1992;       // NEXTIMAGE
    static constexpr UINT kPreviousImage = 1993;   // PREVIMAGE
    static constexpr UINT kFocusList = 2324;       // VIEWER_TAB
    // To the viewer's window: show page wParam of the picture.
    static constexpr UINT kShowPageMessage = 0x80C3;
    // The worker pauses kPauseMs (woken at once by a stop) when it has run
    // kRunBeforePauseMs since the last pause; TIFF pages decode in bands of
    // kTiffBandRows rows, a stop taking effect between them.
    static constexpr DWORD kRunBeforePauseMs = 10, kPauseMs = 40;
    static constexpr int kTiffBandRows = 100;
    // Room beside a cell: the pane is the cell + the scroll bar + this wide.
    static constexpr int kCellSpacing = 5, kPaneRoom = 10, kFloatingHeight = 400;

    CPageView();
    ~CPageView() override;

    void SetViewer(HWND viewerWindow, COptions* options);
    bool IsShowingEntry(const DirEntryRefCountPtr& entry) const;
    // 1 when the entry's file has several pages (the strip filled and its
    // worker started), else 0 and the strip stays empty.
    int LoadPages(const DirEntryRefCountPtr& entry);
    // The worker stopped, the cells, pictures, labels and numbers gone.
    void Clear();
    // The cell selected and in sight, the number box on it, the buttons enabled for it.
    void SelectPage(int page);
    // The first cell in sight becomes the page the worker decodes next;
    // whether a worker runs.
    bool UpdateRequestedPage();
    // Waits (with the wait cursor) until the worker has ended; the pages
    // decoded stay.
    void StopWorker();
    void FocusList();
    bool ListHasFocus() const;
    bool NumberBoxHasFocus() const;

    int GetPageCount() const { return pageCount; }
    bool IsPageDecoded(int page) const;
    CDIBPtr GetPagePicture(int page) const;
    std::u16string GetPageLabel(int page) const;
    HWND GetList() const { return list; }
    HWND GetNumberBox() const { return numberBox; }
    HWND GetNumberField() const { return numberField; }
    HWND GetButton(UINT id) const { return id == kNextButtonId ? nextButton : id == kPreviousButtonId ? previousButton : nullptr; }
    // The worker thread is on its pass (it clears this when it ends).
    bool IsWorkerActive() const { return workerActive.load(); }
    // Started and not yet stopped.
    bool IsRunning() const { return running; }
    int GetRequestedPage() const { return requestedPage.load(); }
    // The width the pane takes in the frame.
    int GetPaneWidth() const;
    // Tests: called on the worker before each page decodes; it may wait
    // there, on `stop` too (set by StopWorker).
    void SetBeforeDecodeHook(std::function<void(int page, HANDLE stop)> hook) { beforeDecode = std::move(hook); }

    // ---- IThumbnailInterface ----
    int AreTextLinesShown() override { return 0; }
    int AreOverlaysShown() override { return 0; }
    int IsOverlayIconShown() override { return 0; }
    int GetThumbItemLines(int) override { return 0; }
    int GetThumbItemCount() override { return 0; }
    int GetTextLineTotal() override { return 0; }
    int GetTileItemLines(int) override { return 0; }
    int GetTileItemCount() override { return 0; }
    int GetIconIndex(int) override { return -1; }
    // The page's picture, or an empty handle while it is not decoded.
    CDIBPtr GetThumbnailPicture(int item) override { return GetPagePicture(item); }
    CDIBPtr GetThumbnailInfo(int item) override { return GetPagePicture(item); }
    int AreLabelsShown() override { return 1; }
    int IsDropShadowShown() override { return 1; }
    int IsThumbBorderShown() override { return 1; }
    int IsThumbBackgroundShown() override { return 1; }
    int IsOuterBorderShown() override { return 0; }
    int GetListKind() override { return 1; }
    void GetPictureSize(int, int& width, int& height) override { width = height = 0; }
    int GetHighQualityScaling() override;
    int IsTagged(int) override { return 0; }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateContents();
    void LayOut(int cx, int cy);
    void StartWorker();
    void WorkerPass();
    // One page decoded at the cell size and stored; false when stopped.
    void DecodePage(int page);
    LRESULT OnNotify(NMHDR* header);
    void OnDrawButton(const DRAWITEMSTRUCT* item);
    // The viewer shows the page.
    void ChoosePage(int page);
    void OnNumberEnter();
    static LRESULT NumberFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
    SIZE CellSize() const;
    static int ProgressCallback(void* context, int done, int total);

    HWND viewerWindow = nullptr;
    COptions* options = nullptr;
    HWND list = nullptr, nextButton = nullptr, previousButton = nullptr, numberBox = nullptr, numberField = nullptr;
    HIMAGELIST images = nullptr;
    WNDPROC previousFieldProc = nullptr;
    int initialised = 0;
    int pageCount = 0;
    std::atomic<int> requestedPage{0};
    int rowHeight = 0, arrowWidth = 0, boxWidth = 0;
    SIZE cell{};
    std::vector<CDIBPtr> pagePictures; // under picturesLock
    std::vector<std::u16string> labels;
    std::unique_ptr<Image> image;      // touched by the worker while it runs
    // The page lock: held while the worker decodes a page of the picture;
    // the pictures' lock: held only to store or copy a page's handle, so
    // painting never waits for a decode.
    std::mutex pageLock;
    mutable std::mutex picturesLock;
    std::thread worker;
    HANDLE quitEvent = nullptr; // set by a stop, reset at a start
    std::atomic<bool> quit{false};
    std::atomic<bool> workerActive{false};
    bool running = false;
    DirEntryRefCountPtr entry;
    bool selectionGuard = false;
    std::unique_ptr<CThumbnail> painter;
    std::function<void(int page, HANDLE stop)> beforeDecode;
    HBRUSH paneBrush = nullptr, fieldBrush = nullptr;
};
