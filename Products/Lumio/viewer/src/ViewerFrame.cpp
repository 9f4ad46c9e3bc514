// The viewer frame's work: its picture over its film strip, moving through
// its list, its keys, and the strip's viewer and develop settings over the
// catalog's develop-settings store.
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "FrameSupport.h"
#include "ViewerHost.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/viewer/EditPanes.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Common/foundation/FeatureFlags.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/ClipboardPicture.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileTypes.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/MountWatch.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/ModeBar.h"
#include "Products/Lumio/app/TrayWnd.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/viewer/ImageFlipperDialog.h"
#include "Products/Lumio/viewer/ScreenCaptureDialog.h"
#include "Products/Lumio/viewer/HistogramBar.h"
#include "Products/Lumio/viewer/MagnifyBar.h"
#include "Products/Lumio/browse/PlugInView.h"
#include "Products/Lumio/viewer/PageView.h"
#include "Products/Lumio/viewer/ViewModeToolbar.h"
#include "Products/Lumio/viewer/SurveyBar.h"
#include "Products/Lumio/viewer/ViewerZoom.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioStatusBar.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "Products/Lumio/viewer/ZoomToDialog.h"
#include "Products/Lumio/viewer/TextOverlaysDialog.h"
#include "Platform/media/AudioPlayer.h"
#include "ViewerPictureView.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>


using viewer::frame::PathOf;

namespace
{
std::unique_ptr<IViewerView> MakeViewerView(Viewer& viewer, HWND parent)
{
    return std::make_unique<CViewerFrame>(viewer, parent);
}



constexpr COLORREF kPictureBackground = RGB(0, 0, 0);
// The open dialog's title, the product's name, a pasted picture's file name.
constexpr UINT kTextOpenTitle = 1035;
constexpr UINT kTextProductName = 647;
constexpr UINT kTextPastedPicture = 963;
// "The picture cannot be opened."
constexpr UINT kTextCannotBeOpened = 1511;
constexpr COLORREF kFailureTextColour = RGB(230, 230, 230);
// "The picture cannot be shown."
constexpr UINT kTextCannotBeShown = 11097;
// The picture view's decode ended (wParam 1 complete, 0 failed).
constexpr UINT kDecodeEndedMessage = WM_APP + 0x41;
constexpr int kMostReasonChars = 256;
// The picture area's timer that ends the full-screen hint.
constexpr UINT_PTR kFullScreenHintTimer = 1;
// Image's result for a step without a decode session (a decode stopped).
constexpr int kNoSession = -2;

// The area above the strip, in the picture's background colour around it;
// it names a picture that cannot be shown.
class CPictureArea : public CWnd
{
public:
    std::function<void(bool)> onDecodeEnded;
    std::function<void(bool)> onLoadFinished;
    std::function<void()> onBackgroundReady;
    std::function<void(UINT_PTR)> onTimer;
    // The wheel (delta, key flags) and the middle button over the area or the picture.
    std::function<void(int, UINT)> onWheel;
    std::function<void()> onMiddleButton;
    void SetFailure(const std::u16string& text)
    {
        failure = text;
        if (GetSafeHwnd())
            InvalidateRect(nullptr, TRUE);
    }
    const std::u16string& GetFailure() const { return failure; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSEWHEEL && onWheel)
        {
            onWheel(GET_WHEEL_DELTA_WPARAM(wParam), UINT(LOWORD(wParam)));
            return 0;
        }
        // The picture's middle button arrives as its NM_CLICK.
        if (((message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) ||
             (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(NM_CLICK))) &&
            onMiddleButton)
        {
            onMiddleButton();
            return 0;
        }
        if (message == viewer::kLoadFinished)
        {
            if (onLoadFinished)
                onLoadFinished(wParam != 0);
            return 0;
        }
        if (message == WM_TIMER && onTimer)
        {
            onTimer(wParam);
            return 0;
        }
        if (message == viewer::kBackgroundReady)
        {
            if (onBackgroundReady)
                onBackgroundReady();
            return 0;
        }
        if (message == kDecodeEndedMessage)
        {
            if (onDecodeEnded)
                onDecodeEnded(wParam != 0);
            return 0;
        }
        if (message == WM_PAINT && !failure.empty())
        {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hWnd, &ps);
            RECT client{};
            GetClientRect(&client);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, kFailureTextColour);
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            RECT measured = client;
            DrawTextW(dc, failure.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
            RECT shown = client;
            shown.top = std::max<LONG>(0, (client.bottom - (measured.bottom - measured.top)) / 2);
            DrawTextW(dc, failure.c_str(), -1, &shown, DT_CENTER | DT_WORDBREAK);
            SelectObject(dc, old);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (message != WM_ERASEBKGND)
            return CWnd::WindowProc(message, wParam, lParam);
        RECT client{};
        GetClientRect(&client);
        HBRUSH brush = CreateSolidBrush(kPictureBackground);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }

private:
    std::u16string failure;
};
} // namespace

void InstallViewerFrame()
{
    SetViewerViewMaker(&MakeViewerView);
    // The tray's capture item runs the same dialog, over the tray window.
    SetScreenCaptureRunner([](HWND owner) { RunScreenCaptureCommand(owner, std::u16string()); });
}

CViewerFrame::CViewerFrame(Viewer& owner, HWND parentWindow)
    : viewer(owner), parent(parentWindow), pictureHost(std::make_unique<CPictureArea>()),
      cache(viewer::ImageCacheOptions{
          .cacheBehind = true,
          .readAhead = true,
          .beforeDelete = {},
          .isComplete = [this](Image* image) { return PageDecoded(image); },
          .hasLoadError = {}}),
      loader(viewer::PictureLoaderOptions{})
{
    data = viewer.GetDatabase();
    if (!data)
    {
        ownData = std::make_unique<CDataManager>(u"", 0);
        ownData->Initialize();
        data = ownData.get();
    }
    if (COptions* options = viewer.GetOptions())
    {
        auto v = options->GetViewerOptions().Lock();
        zoomMode = viewer::ZoomMode(std::clamp(int(v->zoomMode), 0, 4));
        autoShrink = v->autoShrink != 0;
        autoZoom = v->autoZoom != 0;
        readAhead = v->ssReadAhead != 0;
        mouseTool = std::clamp(int(v->viewTool), kToolScroll, kToolZoom);
        cache.SetOptions(v->ssCacheBehind != 0, readAhead);
    }
    CWnd* frame = CWnd::FromHandle(parent);
    if (pictureHost->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureId))))
    {
        viewer::PictureViewHandlers handlers;
        handlers.zoomInAt = [this](int x, int y) { ZoomInAtPoint(x, y); };
        handlers.zoomOut = [this] { StepZoom(false); };
        handlers.selectionEnded = [this] {
            if (mouseTool == kToolZoom)
                ZoomToSelection();
        };
        handlers.doubleClick = [this] { OnCommand(kFileBrowser); };
        handlers.pressed = [this] { SetFocus(viewer.GetSafeHwnd()); };
        handlers.paintOver = [this](HDC dc, const RECT& client) {
            SetRectEmpty(&headerBox);
            SetRectEmpty(&footerBox);
            shownCaptions.Draw(dc, client, &headerBox, &footerBox);
        };
        picture = new viewer::CViewerPictureView(AfxGetResourceHandle(), pictureHost->GetSafeHwnd(), handlers);
        picture->SetBackgroundColor(kPictureBackground);
        // A transparent picture shows over the area's colour.
        picture->SetAlphaMatte(kPictureBackground);
        picture->SetNotifyTarget(pictureHost->GetSafeHwnd(), kDecodeEndedMessage);
        loader.SetWindow(pictureHost->GetSafeHwnd());
        auto* area = static_cast<CPictureArea*>(pictureHost.get());
        area->onDecodeEnded = [this](bool complete) { OnDecodeEnded(complete); };
        area->onLoadFinished = [this](bool complete) { OnLoadFinished(complete); };
        area->onBackgroundReady = [this] { OnBackgroundReady(); };
        area->onTimer = [this](UINT_PTR id) {
            if (id == kFullScreenHintTimer)
                HideFullScreenHint();
        };
        area->onWheel = [this](int delta, UINT keys) { OnWheel(delta, keys); };
        area->onMiddleButton = [this] { OnCommand(kFullScreen); };
        SetMouseTool(mouseTool);
    }
    // Files dropped anywhere on the viewer arrive at its window.
    DragAcceptFiles(parent, TRUE);
    pane = std::make_unique<CViewerThumbnailListWrapper>(this, this, viewer.GetOptions());
    if (!pane->Create(LoadAppString(CViewerThumbnailListWrapper::kPaneTitle).GetString(), frame, RECT{0, 0, 0, 0},
                      kPaneId))
        pane.reset();
    CreateBars();
    CreatePanes();
    captions.Load(kProductKeyPath, CaptionSettings::kViewer);
    LoadDevelopFlags();
    PrepareAudioTempFile();
    // The watch's thread tells the window; the entries go on this thread.
    drives = std::make_unique<win32::MountWatch>();
    drives->Start(
        [window = parent](win32::MountEvent event, const std::u16string& root) {
            if (event == win32::MountEvent::Removed)
                win::PostMessageWithPayload(window, kDriveRemoved, 0, std::make_unique<std::u16string>(root));
        },
        /*interval=*/0);
}

CViewerFrame::~CViewerFrame()
{
    SaveDevelopFlags();
    // The edit workspace first: the engine shows its picture in the pane's views.
    engine.reset();
    host.reset();
    for (CWnd* window : {static_cast<CWnd*>(tabBar.get()), static_cast<CWnd*>(editPanel.get()),
                         static_cast<CWnd*>(previewPane.get())})
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
    tabBar.reset();
    editPanel.reset();
    previewPane.reset();
    // The watcher first: it sends its listings to this frame.
    folderSync.Stop();
    drives.reset();
    // The panes let go of the picture's view (its magnifier and survey windows) first.
    magnifyBar.reset();
    surveyBar.reset();
    histogramBar.reset();
    pageView.reset(); // its worker ends first
    plugInView.reset(); // the plug-in's window with it
    if (picture)
    {
        picture->StopRenderThread();
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
        picture->DeleteThis();
        picture = nullptr;
    }
    StopLoader();
    background.Stop();
    cache.ReleaseAll();
    if (pane && pane->GetSafeHwnd())
        pane->DestroyWindow();
    pane.reset();
    if (pictureHost->GetSafeHwnd())
        pictureHost->DestroyWindow();
    // The sound stops before its file goes.
    audio.reset();
    DeleteAudioTempFile();
}

HWND CViewerFrame::GetPictureWindow() const { return picture ? picture->GetWindow() : nullptr; }

double CViewerFrame::GetZoom() const { return picture ? picture->GetZoom() : 0.0; }

std::u16string CViewerFrame::GetFailureText() const
{
    return static_cast<const CPictureArea*>(pictureHost.get())->GetFailure();
}

// ---- the files -------------------------------------------------------------------------------

void CViewerFrame::ShowFiles(const std::vector<std::u16string>& files, int shown)
{
    entries = CDirRefTable();
    for (const std::u16string& path : files)
        if (DirEntryRefCountPtr entry = data->GetDirEntry(path.c_str()); !entry.IsNull())
            entries.Add(entry);
    current = -1;
    if (pane)
    {
        pane->ClearEntries();
        pane->SetEntries(entries, StripMode());
    }
    ShowItem(std::clamp(shown, 0, std::max(0, entries.GetCount() - 1)));
    LayOut();
    // The keys and the wheel go to the frame, not to the strip's list.
    SetFocus(viewer.GetSafeHwnd());
}

bool CViewerFrame::ShowItem(int index, bool reload)
{
    if (index < 0 || index >= entries.GetCount() || (index == current && !reload))
        return false;
    // A changed picture is saved or forgotten first (or stays on show); a
    // reload of the file forgets the change.
    if (index != current && current >= 0 && !CanLeaveCurrentItem(nullptr))
        return false;
    DiscardChanges();
    // An entry whose file went (an unplugged drive, a file deleted
    // elsewhere) leaves the list and its neighbour is taken, one after
    // another for a run of them.
    while (!EntryPresent(index))
    {
        RemoveEntryAt(index);
        if (entries.GetCount() == 0)
        {
            ClearViewer();
            return false;
        }
        index = std::min(index, entries.GetCount() - 1);
        if (index == current && !reload)
            return false;
    }
    // The view lets go of the picture on show (the cache keeps it) and the
    // loader stops before the slots turn.
    if (picture)
    {
        picture->StopRenderThread();
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
    }
    changedImage.reset();
    StopLoader();
    // A develop of the picture left is of no use now.
    background.Stop();
    const viewer::ImageCache::Found found = cache.Rotate(index, reload);
    const bool moved = index != current;
    if (moved)
        savedOnce = false;
    current = index;
    shownComplete = false;
    // Locked, the zoom the user chose stays.
    if (zoomMode != viewer::ZoomMode::Lock && !IsPanLocked())
        userZoomed = false;
    // A file its decoder shows itself goes to the plug-in view; any other
    // takes the picture's place back.
    const bool shownByPlugIn = ShowPlugInView(entries.GetAt(current));
    if (!shownByPlugIn && found == viewer::ImageCache::Found::Open)
        OpenPicture();
    else if (!shownByPlugIn)
        PresentCurrent();
    FollowInStrip();
    // In edit mode the engine edits the entry now current (its saves go to that file).
    if (moved && editMode)
        PresentInEditEngine();
    const std::u16string title = std::u16string(LUMIO_PRODUCT_NAME) + u" - " + PathOf(entries.GetAt(current));
    SetWindowTextW(viewer.GetSafeHwnd(), title.c_str());
    RefreshPageView();
    UpdateStatusText();
    return true;
}

namespace
{
// The pictures of the entry's folder by name, the entry among them (at the
// end before the sort when the folder's pictures leave it out); the entry
// alone when it has no folder.
void FolderPictures(const DirEntryRefCountPtr& entry, CDirRefTable& out)
{
    DirEntryRefCountPtr folder;
    entry->GetParent(folder, /*followShortcut=*/FALSE);
    CDirRefTable all;
    if (folder.IsNull() || !folder->GetEntries(&all, 0, nullptr, /*firstFourPictures=*/FALSE))
    {
        out.Add(entry);
        return;
    }
    const std::u16string own = PathOf(entry);
    bool listed = false;
    for (int i = 0; i < all.GetCount(); ++i)
    {
        const DirEntryRefCountPtr e = all.GetAt(i);
        if (e.IsNull() || !e->IsImage())
            continue;
        listed = listed || PathOf(e) == own;
        out.Add(e);
    }
    if (!listed)
        out.Add(entry);
    out.SortByPath();
}
} // namespace

bool CViewerFrame::OpenFiles(const std::vector<std::u16string>& paths, int wanted, int mode, int flags,
                             std::vector<std::u16string>& shown, int& at)
{
    if (mode == kOpenReplace)
        ClearViewer();
    const std::u16string wantedPath =
        wanted >= 0 && wanted < int(paths.size()) ? paths[size_t(wanted)] : std::u16string();
    CDirRefTable collected;
    int target = -1;
    for (const std::u16string& path : paths)
    {
        const DirEntryRefCountPtr entry = data->GetDirEntry(path.c_str());
        if (entry.IsNull())
            continue; // a path the data manager cannot resolve is left out
        CDirRefTable taken;
        if (flags & kOpenViewAll)
            FolderPictures(entry, taken);
        else
            taken.Add(entry);
        for (int i = 0; i < taken.GetCount(); ++i)
        {
            if (target < 0 && PathOf(taken.GetAt(i)) == wantedPath)
                target = collected.GetCount();
            collected.Add(taken.GetAt(i));
        }
    }
    // Where they go: the end, or before or after the entry on show.
    int insertAt = entries.GetCount();
    if (current >= 0 && mode == kOpenBeforeShown)
        insertAt = current;
    else if (current >= 0 && mode == kOpenAfterShown)
        insertAt = current + 1;
    const int added = collected.GetCount();
    if (added > 0)
    {
        // The slots keep their entries: those from the insertion on move up.
        StopLoader();
        cache.InsertEntries(insertAt, added);
        if (current >= insertAt)
            current += added;
        CDirRefTable spliced;
        for (int i = 0; i < insertAt; ++i)
            spliced.Add(entries.GetAt(i));
        for (int i = 0; i < added; ++i)
            spliced.Add(collected.GetAt(i));
        for (int i = insertAt; i < entries.GetCount(); ++i)
            spliced.Add(entries.GetAt(i));
        entries = spliced;
    }
    randomOrder.Free();
    sequenceKind = kForward;
    if (pane)
    {
        pane->ClearEntries();
        pane->SetEntries(entries, StripMode());
    }
    if (entries.GetCount() == 0)
        return false;
    // Left in full screen last time: full screen again, once the frame shows.
    if (COptions* options = viewer.GetOptions(); options && options->GetViewerOptions().Lock()->fullScreenMode &&
                                                 !(flags & kOpenEditMode))
    {
        if (IsWindowVisible(viewer.GetSafeHwnd()))
            SetFullScreen(true);
        else
            fullScreenPending = true;
    }
    const int show = insertAt + std::max(target, 0);
    ShowItem(std::clamp(show, 0, entries.GetCount() - 1), /*reload=*/true);
    LayOut();
    SetFocus(viewer.GetSafeHwnd());
    shown.clear();
    for (int i = 0; i < entries.GetCount(); ++i)
        shown.push_back(PathOf(entries.GetAt(i)));
    at = current;
    if (current >= 0 && entries.GetCount() > 1 && ReadSlideShowSettings().autoStart == kSlideShowOnOpen)
        StartSlideShow();
    return current >= 0;
}

bool CViewerFrame::OpenDropped(const std::vector<std::u16string>& paths, int mode)
{
    return !paths.empty() && viewer.OpenFiles(paths, /*wanted=*/0, mode, /*flags=*/0);
}

void CViewerFrame::OnDropFiles(HDROP drop)
{
    std::vector<std::u16string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        WCHAR path[MAX_PATH] = {};
        if (DragQueryFileW(drop, i, path, MAX_PATH) > 0)
            paths.emplace_back(path);
    }
    DragFinish(drop);
    SetForegroundWindow(viewer.GetSafeHwnd());
    int dropMode = 0;
    if (COptions* options = viewer.GetOptions())
        dropMode = options->GetViewerOptions().Lock()->dropTargetMode;
    if (!OpenDropped(paths, dropMode == kDropReplaces ? kOpenReplace : kOpenAfterShown))
        MessageBoxW(viewer.GetSafeHwnd(), LoadAppString(kTextDropShowsNothing).GetString(),
                    LoadAppString(kTextProductName).GetString(), MB_OK);
}

bool CViewerFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == kDecodeProgress || message == kButtonDuringDecode)
    {
        // No navigation is pending and no strip button stops a decode
        // outside the develop workspace.
        result = 0;
        return true;
    }
    if (message == ViewerFolderSync::kSyncMessage)
    {
        result = OnFolderSyncUpdate(reinterpret_cast<const CDirRefTable*>(lParam));
        return true;
    }
    if (message == WM_MODE_ORGANISE)
        folderSync.Stop(); // back to the browser: the viewer follows no folder there
    if (message >= WM_MODE_ORGANISE && message <= WM_MODE_ONLINE && OnModeMessage(message, wParam, result))
        return true;
    if (message == kPaneZoomChanged)
    {
        // The central pane's zoom changed (edit mode): the status display follows.
        UpdateStatusText();
        result = 0;
        return true;
    }
    if (message == CViewModeToolbar::kZoomRequest)
    {
        // The bottom bar's slider: the zoom in percent, the middle kept.
        if (picture && picture->GetImage() && wParam > 0)
        {
            const double zoom = double(wParam) / 100.0;
            NeedFullResolution(zoom);
            userZoomed = true;
            SetZoomKeepingCentre(zoom);
            UpdateStatusText();
        }
        result = 0;
        return true;
    }
    if (message == CPageView::kShowPageMessage)
    {
        // A page picked in the page strip.
        result = ShowPage(int(wParam)) ? 1 : 0;
        return true;
    }
    if (message == WM_SHOWWINDOW && !wParam && pageView)
    {
        // Hidden (back to the browser): the strip's decoding stops, its pages stay.
        pageView->StopWorker();
        return false;
    }
    if (message == kDriveRemoved)
    {
        if (const std::unique_ptr<std::u16string> root = win::TakePayload<std::u16string>(lParam))
            DropEntriesOnDrive(*root);
        result = 0;
        return true;
    }
    if (message == WM_TIMER && wParam == kFlipTimer)
    {
        Flip();
        result = 0;
        return true;
    }
    if (message == WM_TIMER && wParam == kInfoTimer)
    {
        RebuildInformation();
        result = 0;
        return true;
    }
    if (message == WM_CONTEXTMENU)
    {
        OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = 0;
        return true;
    }
    if (message == WM_INITMENUPOPUP)
    {
        UpdateMenu(reinterpret_cast<HMENU>(wParam));
        return false;
    }
    // The window system's menu key (Alt, F10, Alt with a letter) opens the menu bar.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && menuBar &&
        menuBar->OnKeyMenu(static_cast<WCHAR>(lParam)))
    {
        result = 0;
        return true;
    }
    if (message == WM_KILLFOCUS || (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE))
    {
        // The releases of keys held now go to another window.
        ClearScrollKeys();
        return false;
    }
    if (message == WM_GETMINMAXINFO && lParam)
    {
        // The least size the window is dragged to.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{kLeastWidth, kLeastHeight};
        result = 0;
        return true;
    }
    if (message != WM_DROPFILES)
        return false;
    OnDropFiles(reinterpret_cast<HDROP>(wParam));
    result = 0;
    return true;
}

void CViewerFrame::OpenFromDialog()
{
    COptions* options = viewer.GetOptions();
    std::u16string start;
    CImageOpenDialog dialog;
    if (options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        start = o->openFolder.GetString();
        dialog.previewOn = o->showOpenPreview != 0;
        dialog.filterIndex = o->openDefFilter;
    }
    if (start.empty())
        start = win32::Utf8ToUtf16(ReadXdgUserDir("PICTURES"));
    dialog.module = LibraryTexts("Foundation");
    dialog.owner = viewer.GetSafeHwnd();
    dialog.multiple = true;
    const CString title = LoadAppString(kTextOpenTitle);
    std::copy_n(title.GetString(), std::min<int>(title.GetLength(), CImageOpenDialog::kTitleLength), dialog.title);
    dialog.initialFolder = start.c_str();
    if (options)
        if (auto d = options->GetDisplayOptions().Lock(); d->useGamma)
            dialog.previewGamma = d->gammaVal;
    if (!dialog.DoModal() || dialog.chosen.empty())
        return;
    // The dialog hands its files back last first.
    const std::vector<std::u16string> chosen(dialog.chosen.rbegin(), dialog.chosen.rend());
    if (options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        o->showOpenPreview = dialog.previewOn ? 1 : 0;
        o->openDefFilter = dialog.filterIndex;
        const size_t slash = chosen.front().find_last_of(u'/');
        o->openFolder = CString(chosen.front().substr(0, slash == std::u16string::npos ? 0 : slash).c_str());
    }
    viewer.OpenFiles(chosen, /*wanted=*/0, kOpenAfterShown, /*flags=*/0);
}

void CViewerFrame::Paste()
{
    std::vector<std::u16string> paths;
    if (OpenClipboard(viewer.GetSafeHwnd()))
    {
        if (HANDLE files = GetClipboardData(CF_HDROP))
        {
            const auto drop = static_cast<HDROP>(files);
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i)
            {
                WCHAR path[MAX_PATH] = {};
                if (DragQueryFileW(drop, i, path, MAX_PATH) > 0)
                    paths.emplace_back(path);
            }
        }
        CloseClipboard();
    }
    if (paths.empty())
    {
        // A picture: saved in the folder of the entry on show (the desktop
        // without one), then in the folder of the last one saved.
        static std::u16string pasteFolder; // for the process
        if (pasteFolder.empty())
        {
            const std::u16string shown = current >= 0 ? PathOf(entries.GetAt(current)) : std::u16string();
            const size_t slash = shown.find_last_of(u'/');
            pasteFolder = slash != std::u16string::npos && slash > 0 ? shown.substr(0, slash)
                                                                    : win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP"));
        }
        WCHAR separator = u'_';
        if (COptions* options = viewer.GetOptions())
            if (const WCHAR chosen = options->GetFileOperationOptions().Lock()->renameSeparator; chosen)
                separator = chosen;
        const CString name = LoadAppString(kTextPastedPicture);
        const std::u16string saved =
            SaveClipboardPictureAsJpeg(viewer.GetSafeHwnd(), pasteFolder, name.GetString(), separator);
        if (saved.empty())
            return;
        paths.push_back(saved);
        pasteFolder = saved.substr(0, saved.find_last_of(u'/'));
    }
    viewer.OpenFiles(paths, /*wanted=*/0, kOpenBeforeShown, /*flags=*/0);
}

bool CViewerFrame::EntryPresent(int index)
{
    const DirEntryRefCountPtr entry = entries.GetAt(index);
    // A member of an archive is there while its archive lists it.
    if (viewer::frame::IsArchiveMember(entry))
        return entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE) && !entry->IsFolder(FALSE, FALSE, FALSE);
    const DWORD attributes = GetFileAttributesW(PathOf(entry).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CViewerFrame::RemoveEntryAt(int index)
{
    if (index == current && picture)
    {
        picture->StopRenderThread();
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
    }
    if (index == current)
    {
        // The picture leaves the list with its changes.
        changedImage.reset();
        DiscardChanges();
        background.Stop();
    }
    StopLoader();
    // The one removal routine: a slot on the entry goes, those above move down.
    cache.RemoveEntry(index);
    entries.RemoveAtChecked(index);
    randomOrder.Free();
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    if (pane)
    {
        pane->ClearEntries();
        pane->SetEntries(entries, StripMode());
    }
}

void CViewerFrame::ReloadImage(bool refit, bool keepZoom)
{
    if (current < 0 || !picture)
        return;
    const double zoom = picture->GetZoom();
    const POINT scroll = picture->GetScrollPosition();
    const bool chosen = userZoomed;
    ShowItem(current, /*reload=*/true);
    if (keepZoom)
    {
        userZoomed = chosen;
        SetZoom(zoom);
        ScrollPictureTo(scroll.x, scroll.y);
        if (refit && viewer::IsFitMode(zoomMode) && !userZoomed)
            ApplyZoomMode();
    }
}

void CViewerFrame::RemoveCurrentItem()
{
    if (current < 0 || current >= entries.GetCount())
        return;
    const int position = current;
    RemoveEntryAt(position);
    if (entries.GetCount() == 0)
    {
        ClearViewer();
        return;
    }
    ShowItem(std::min(position, entries.GetCount() - 1));
}

void CViewerFrame::DropEntriesOnDrive(const std::u16string& root)
{
    if (root.empty() || root == u"/")
        return;
    const std::u16string prefix = root.back() == u'/' ? root : root + u'/';
    // From the last down, so the indexes below stay; the entry on show last,
    // when its neighbour is one that stays.
    bool shownGone = false;
    for (int i = entries.GetCount() - 1; i >= 0; --i)
    {
        if (PathOf(entries.GetAt(i)).rfind(prefix, 0) != 0)
            continue;
        if (i == current)
            shownGone = true;
        else
            RemoveEntryAt(i);
    }
    if (shownGone)
        RemoveCurrentItem();
    else if (current >= 0)
    {
        UpdateStatusText();
        StartReadAhead();
    }
}

void CViewerFrame::ClearViewer()
{
    if (picture)
    {
        picture->StopRenderThread();
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded, 0);
        if (HWND window = picture->GetWindow())
            ::ShowWindow(window, SW_HIDE);
    }
    changedImage.reset();
    DiscardChanges();
    StopSlideShow();
    StopLoader();
    background.Stop();
    cache.ReleaseAll();
    ShowPlugInView(DirEntryRefCountPtr());
    entries = CDirRefTable();
    randomOrder.Free();
    sequenceKind = kForward;
    current = -1;
    if (pane)
        pane->ClearEntries();
    RefreshPageView();
    SetWindowTextW(viewer.GetSafeHwnd(), LUMIO_PRODUCT_NAME);
    infoDateText.clear();
    infoNameText.clear();
    infoCameraText.clear();
    UpdateStatusText();
}

Image* CViewerFrame::OpenEntry(int index, bool fromPreview, bool* preview)
{
    const DirEntryRefCountPtr entry = entries.GetAt(index);
    auto* image = viewer::frame::OpenEntryFile(entry, u"Viewer");
    if (!image)
        return nullptr;
    // A file its own decoder does not open shows developed with its
    // settings; without any, its embedded preview while the display options
    // say so.
    bool fromEmbedded = false;
    if (!entry->HasOwnRendition())
    {
        if (const CWideString settings = entry->GetDevelopSettings(); settings.GetLength() > 0)
            image->SetDevelopSettings(settings.GetText());
        else if (COptions* options = viewer.GetOptions(); fromPreview && options)
            // A camera raw shows its preview at once; without the preview
            // option the background decoder then develops it.
            fromEmbedded = options->GetDisplayOptions().Lock()->useRAWEmbeddedPreview != 0 || entry->IsRaw();
    }
    if (preview)
        *preview = fromEmbedded;
    // A file whose decoder gives no picture size has nothing to show.
    if (!image->ReadInfo() || image->GetWidth(-1) <= 0 || image->GetHeight(-1) <= 0)
    {
        delete image;
        return nullptr;
    }
    return image;
}

void CViewerFrame::OpenPicture(bool fromPreview)
{
    if (!picture || current < 0)
        return;
    // Opened anew: whatever the cache held for the entry goes.
    if (cache.GetCurrent())
    {
        picture->StopRenderThread();
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
        StopLoader();
        background.Stop();
        cache.Rotate(current, /*reload=*/true);
    }
    bool preview = false;
    Image* image = OpenEntry(current, fromPreview, &preview);
    decodingPreview = preview;
    cache.SetCurrent(current, image);
    PresentCurrent();
}

void CViewerFrame::PresentCurrent()
{
    if (!picture)
        return;
    Image* image = cache.GetCurrent();
    auto* area = static_cast<CPictureArea*>(pictureHost.get());
    area->SetFailure(u"");
    picture->StopRenderThread();
    picture->SetDecodeEmbeddedPreview(decodingPreview);
    if (!image)
    {
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded, 0);
        OnDecodeEnded(false);
        return;
    }
    if (HWND window = picture->GetWindow())
        ::ShowWindow(window, SW_SHOW);
    // The frames of an animation play; the pages of a document (a TIFF)
    // wait for the page commands.
    picture->SetAnimate(!HasDocumentPages(image));
    picture->SetImage(image, ImageView::kKeepOldLoaded, image->GetCurrentPage());
    FitPicture();
    if (PageDecoded(image))
    {
        // Decoded already (read ahead, or the picture just left): shown as it is.
        if (HWND window = picture->GetWindow())
            InvalidateRect(window, nullptr, FALSE);
        OnImageComplete();
        return;
    }
    picture->DecodeRows(/*rows=*/8, /*invalidate=*/true);
    picture->StartRenderThread(THREAD_PRIORITY_NORMAL, ImageView::kRowsTimed);
}

void CViewerFrame::StopLoader()
{
    Image* loading = loader.GetLoadingImage();
    if (loader.StopLoader() == viewer::PictureLoader::Stopped::HandedOver && loading)
        cache.Forget(loading); // the thread deletes it when it ends
}

void CViewerFrame::OnImageComplete()
{
    shownComplete = true;
    // The information texts 300 ms after, the panes at once.
    if (!infoTimerArmed && SetTimer(viewer.GetSafeHwnd(), kInfoTimer, kInfoDelay, nullptr))
        infoTimerArmed = true;
    UpdatePanes();
    UpdateStatusText();
    // The first picture shown in a frame that has been placed and shown.
    if (fullScreenPending && IsWindowVisible(viewer.GetSafeHwnd()))
    {
        fullScreenPending = false;
        SetFullScreen(true);
    }
    StartBackgroundDevelop();
    // The flip delay counts from the moment the picture is complete.
    if (slideShowRunning && !flipWaiting && ReadSlideShowSettings().autoFlipReady)
        ArmFlipTimer();
    StartReadAhead();
}

bool CViewerFrame::ShowsReducedRaw()
{
    Image* shown = cache.GetCurrent();
    return shown && current >= 0 && entries.GetAt(current)->IsRaw() && PageDecoded(shown) && !FullSizeDecoded(shown);
}

void CViewerFrame::StartBackgroundDevelop()
{
    Image* shown = cache.GetCurrent();
    COptions* options = viewer.GetOptions();
    if (!shown || current < 0 || !options || options->GetDisplayOptions().Lock()->useRAWEmbeddedPreview ||
        !entries.GetAt(current)->IsRaw() || !PageDecoded(shown) ||
        // Only a preview stands in for the developed picture.
        !DecodedFromPreview(shown) || background.IsReady() || background.IsDecodingSameFile(shown))
        return;
    background.Start(kRawDevelopStart, shown, pictureHost->GetSafeHwnd(), 0, 0);
}

void CViewerFrame::OnBackgroundReady()
{
    Image* developed = background.GetImage();
    if (!background.IsReady() || !developed)
        return;
    background.SetImage(nullptr);
    background.ClearReady();
    // Stop purges the message whenever the picture on show goes, so it is
    // the shown entry's; its file is checked all the same.
    Image* shown = cache.GetCurrent();
    if (!shown || !picture || !developed->IsSameSource(*shown))
    {
        delete developed;
        return;
    }
    ReplaceShownPicture(developed);
}

void CViewerFrame::ReplaceShownPicture(Image* replacement)
{
    const double zoom = picture->GetZoom();
    const POINT scroll = picture->GetScrollPosition();
    const bool chosen = userZoomed;
    picture->StopRenderThread();
    picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
    // The read-ahead never holds the picture on show; the cache deletes the
    // old one unless the slot behind holds it too.
    cache.ReleaseCurrent();
    cache.SetCurrent(current, replacement);
    decodingPreview = false;
    PresentCurrent();
    // The same file at the same full size: the view stays where it was.
    userZoomed = chosen;
    SetZoom(zoom);
    ScrollPictureTo(scroll.x, scroll.y);
}

void CViewerFrame::NeedFullResolution(double zoom)
{
    if (zoom >= 1.0 && ShowsReducedRaw())
        LoadFullResolution(FullResolutionRequest{});
}

namespace
{
// The decode steps of a full-resolution load: a page key is noticed within one.
constexpr int kFullResolutionChunksPerStep = 8;
// Keys that break off a full-resolution decode: Page Up, Page Down, Left,
// Right and numeric pad 4 and 6.
constexpr WPARAM kAbortKeys[] = {VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_NUMPAD4, VK_NUMPAD6};

struct FullResolutionProgress
{
    HWND window;
    bool aborted = false;
};
} // namespace

int CViewerFrame::AbortTest(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (SendMessageW(window, kDecodeProgress, wParam, lParam) != 0)
        return 0;
    MSG m{};
    if (PeekMessageW(&m, window, WM_KEYDOWN, WM_UNICHAR, PM_NOREMOVE) && m.message == WM_KEYDOWN &&
        std::find(std::begin(kAbortKeys), std::end(kAbortKeys), m.wParam) != std::end(kAbortKeys))
        return 0;
    while (PeekMessageW(&m, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE))
        if (SendMessageW(window, kButtonDuringDecode, m.wParam, m.lParam) != 0)
            return 0;
    return 1;
}

bool CViewerFrame::LoadFullResolution(const FullResolutionRequest& request)
{
    Image* shown = cache.GetCurrent();
    if (!shown || !picture || current < 0)
        return false;
    // A background decode of the picture: waited for when it gives what is
    // asked, else stopped. A quick develop of a camera raw is half its size.
    if (background.IsBusy() || background.IsReady())
    {
        const UINT f = background.GetFlags();
        const bool halfSize = (f & viewer::kBackgroundMode2) && shown->IsRawImage();
        if (halfSize || (f & viewer::kBackgroundGivenSize) ||
            (request.highBitDepth && !(f & viewer::kBackgroundDeepRequest)) ||
            (request.decoderOption == 0 && (f & viewer::kBackgroundDecoderFlag8)))
            background.Stop();
        else
        {
            background.Wait();
            OnBackgroundReady();
            return PageDecoded(cache.GetCurrent());
        }
    }
    if (FullSizeDecoded(shown) && !shown->IsDecoding())
        return true;
    // The full size of the file's own picture, not of a developed crop.
    const DirEntryRefCountPtr entry = entries.GetAt(current);
    std::unique_ptr<Image> full(viewer::frame::OpenEntryFile(entry, u"Viewer"));
    if (!full)
        return false;
    full->SetUseDevelopSize(false);
    if (!full->ReadInfo())
        return false;
    if (request.applyDevelopSettings)
        if (const CWideString settings = entry->GetDevelopSettings(); settings.GetLength() > 0)
            full->SetDevelopSettings(settings.GetText());
    ImageLoadOptions o;
    o.maxWidth = full->GetWidth(-1);
    o.maxHeight = full->GetHeight(-1);
    o.bitsPerPixel = 24;
    o.ditherMode = 0;
    o.mode = 1; // the whole picture (a camera raw developed in full)
    o.alphaMatte = kPictureBackground;
    FullResolutionProgress progress{viewer.GetSafeHwnd()};
    o.progress = [](void* context, int32_t done, int32_t total) -> int32_t {
        auto* p = static_cast<FullResolutionProgress*>(context);
        p->aborted = p->aborted || AbortTest(p->window, WPARAM(done), LPARAM(total)) == 0;
        return p->aborted ? 0 : 1;
    };
    o.progressContext = &progress;
    picture->StopRenderThread();
    bool decoded = false;
    if (full->StartDecode(o))
    {
        // The decoders take no progress callback of their own: the test runs between steps.
        while (!full->IsComplete() && o.progress(&progress, full->GetProgress(), 10000))
            if (!full->DecodeStep(kFullResolutionChunksPerStep, nullptr, nullptr))
                break;
        full->EndDecode(/*markIncomplete=*/true);
        decoded = !progress.aborted && full->IsPageDecoded(-1);
    }
    if (!decoded)
    {
        // The reduced picture stays on show.
        if (!PageDecoded(shown))
            PresentCurrent();
        return false;
    }
    ReplaceShownPicture(full.release());
    return true;
}

bool CViewerFrame::PageDecoded(Image* image, int page) const
{
    const ImageView::ImageLock held(picture);
    return image && image->IsPageDecoded(page);
}

bool CViewerFrame::FullSizeDecoded(Image* image) const
{
    const ImageView::ImageLock held(picture);
    return image && image->IsFullSizeDecoded(-1);
}

bool CViewerFrame::DecodedFromPreview(Image* image) const
{
    const ImageView::ImageLock held(picture);
    return image && image->GetPageDecodeFlag(-1);
}

void CViewerFrame::StartReadAhead()
{
    const int count = entries.GetCount();
    Image* shown = cache.GetCurrent();
    if (!readAhead || count < 2 || !shown || !PageDecoded(shown) || !pictureHost->GetSafeHwnd())
        return;
    const bool random = sequenceKind == kSequenceRandom || sequenceKind == kSequenceRandomBackward;
    const viewer::Direction direction = random                      ? viewer::Direction(sequenceKind)
                                        : sequenceKind == kBackward ? viewer::Direction::Previous
                                                                    : viewer::Direction::Next;
    int target = NavigateIndex(direction, slideShowRunning && ReadSlideShowSettings().wrap);
    if (target == current)
        target = sequenceKind == kBackward ? 1 : count - 2; // the end of the list: the read-ahead turns round
    Image* ahead = cache.GetAheadIndex() == target ? cache.GetAhead() : nullptr;
    if (!ahead)
    {
        // Camera files are opened with their preview rules when they are shown.
        if (!entries.GetAt(target)->HasOwnRendition())
            return;
        Image* behind = cache.GetBehind();
        if (behind && cache.GetBehindIndex() == target)
            ahead = behind;
        else if (!(ahead = OpenEntry(target, /*fromPreview=*/false, nullptr)))
            return;
        cache.SetReadAhead(target, ahead);
        if (cache.GetAhead() != ahead)
        {
            if (ahead != behind)
                delete ahead;
            return;
        }
    }
    // A picture the loader decodes is its thread's until it ends.
    if (loader.GetLoadingImage() == ahead || PageDecoded(ahead) || ahead->IsDecoding())
        return;
    RECT room{};
    pictureHost->GetClientRect(&room);
    // Decoded no larger than the area while fitting; at the zoom in force
    // with zoom lock; at full size for actual size.
    viewer::DecodeSizeRequest size;
    size.mode = zoomMode;
    size.userZoomed = userZoomed;
    size.area = SIZE{room.right, room.bottom};
    size.picture = SIZE{ahead->GetWidth(-1), ahead->GetHeight(-1)};
    size.zoom = picture ? picture->GetZoom() : 1.0;
    const SIZE box = viewer::DecodeBoundingSize(size);
    ImageLoadOptions options;
    options.maxWidth = box.cx;
    options.maxHeight = box.cy;
    options.alphaMatte = kPictureBackground;
    loader.StartLoader(ahead, options);
}

void CViewerFrame::OnDecodeEnded(bool complete)
{
    Image* image = picture ? picture->GetImage() : nullptr;
    // A page of a document counts once it is decoded: the others wait for the page commands.
    if (image && (complete ? PageDecoded(image, 0) : HasDocumentPages(image) && PageDecoded(image)))
    {
        OnImageComplete();
        return;
    }
    if (image && PageDecoded(image, 0))
        return; // a damaged picture shows what could be read
    // A decode stopped or started again (a new picture, a new size) ends
    // without the decoder's failure (at most "no decode session"): only a
    // refused or failed one counts.
    if (image && (image->IsDecoding() || image->GetLastResult() >= 0 || image->GetLastResult() == kNoSession))
        return;
    if (decodingPreview)
    {
        OpenPicture(/*fromPreview=*/false); // no preview: the file itself
        return;
    }
    // Nothing to show: the area names it, with the decoder's reason.
    std::u16string text = LoadAppString(kTextCannotBeShown).GetString();
    if (image)
    {
        WCHAR reason[kMostReasonChars] = {};
        if (image->GetErrorText(nullptr, reason, kMostReasonChars) == 0 && reason[0])
            text += u"\n" + std::u16string(reason);
    }
    if (picture)
    {
        picture->StopRenderThread();
        if (HWND window = picture->GetWindow())
            ::ShowWindow(window, SW_HIDE);
    }
    static_cast<CPictureArea*>(pictureHost.get())->SetFailure(text);
    // The user is told; the list and the position stay.
    MessageBoxW(viewer.GetSafeHwnd(), LoadAppString(kTextCannotBeOpened).GetString(),
                LoadAppString(kTextProductName).GetString(), MB_OK);
}

void CViewerFrame::OnLoadFinished(bool complete)
{
    // A read-ahead picture that does not decode is not kept.
    Image* ahead = cache.GetAhead();
    if (!complete && ahead && ahead != cache.GetCurrent() && !loader.GetLoadingImage() && !ahead->IsDecoding() &&
        !ahead->IsPageDecoded(-1))
        if (const int result = ahead->GetLastResult(); result < 0 && result != kNoSession)
            cache.ReleaseAhead();
    // A flip that came due meanwhile runs now.
    if (flipWaiting && slideShowRunning && !loader.GetLoadingImage())
        Flip();
}

// The picture's zoom for a new picture or a new size of its area: a fit
// mode fits it (unless the user chose a zoom), actual size shows it at 100 %,
// zoom lock keeps the zoom; then it is centred in the area.
void CViewerFrame::FitPicture()
{
    Image* image = picture ? picture->GetImage() : nullptr;
    if (!image || !pictureHost->GetSafeHwnd())
        return;
    if (viewer::IsFitMode(zoomMode))
    {
        if (!userZoomed)
            ApplyZoomMode();
    }
    else if (zoomMode == viewer::ZoomMode::ActualSize && !userZoomed)
        SetZoom(1.0);
    else
        SetZoom(picture->GetZoom());
    picture->UpdateChildPosition();
    ApplyPanPosition();
}

void CViewerFrame::ApplyZoomMode()
{
    Image* image = picture ? picture->GetImage() : nullptr;
    if (!image || !pictureHost->GetSafeHwnd())
        return;
    RECT room{};
    pictureHost->GetClientRect(&room);
    viewer::FitRequest fit;
    fit.mode = zoomMode;
    // The view's zoom is of the file's full picture, also for a picture
    // decoded smaller (a camera raw developed quickly).
    fit.picture = SIZE{image->GetOriginalWidth(-1), image->GetOriginalHeight(-1)};
    fit.area = SIZE{room.right, room.bottom};
    fit.present = picture->GetZoom();
    fit.autoShrink = autoShrink;
    fit.autoZoom = autoZoom;
    if (const double f = viewer::FitFactor(fit); f > 0)
        SetZoom(f);
}

void CViewerFrame::SetZoom(double factor)
{
    if (!picture || !(factor > 0))
        return;
    lastZoom = factor;
    picture->SetZoom(factor, /*force=*/true);
    picture->UpdateChildPosition();
}

void CViewerFrame::SetZoomKeepingCentre(double zoom)
{
    if (!picture || !(zoom > 0))
        return;
    const double before = picture->GetZoom();
    RECT client{};
    ::GetClientRect(GetPictureWindow(), &client);
    const POINT scroll = picture->GetScrollPosition();
    const double px = (scroll.x + client.right / 2.0) / before, py = (scroll.y + client.bottom / 2.0) / before;
    SetZoom(zoom);
    ::GetClientRect(GetPictureWindow(), &client);
    ScrollPictureTo(int(px * zoom - client.right / 2.0), int(py * zoom - client.bottom / 2.0));
}

void CViewerFrame::SetMouseTool(int tool)
{
    mouseTool = std::clamp(tool, kToolScroll, kToolZoom);
    if (picture)
    {
        if (mouseTool == kToolZoom)
            picture->SetZoomMode();
        else if (mouseTool == kToolSelect)
            picture->SetSelectMode();
        else
            picture->SetScrollMode();
        picture->SetSelectionEnabled(mouseTool != kToolScroll);
        if (mouseTool != kToolSelect)
            picture->CancelSelection();
    }
    if (COptions* options = viewer.GetOptions())
        options->GetViewerOptions().Lock()->viewTool = mouseTool;
}

void CViewerFrame::ScrollPictureTo(int x, int y)
{
    if (HWND window = GetPictureWindow())
    {
        int position[2] = {x, y};
        SendMessageW(window, ImageView::kMsgSetScrollPos, 0, reinterpret_cast<LPARAM>(position));
    }
}

void CViewerFrame::ZoomToSelection()
{
    if (!picture || !picture->GetImage() || !pictureHost->GetSafeHwnd())
        return;
    const RECT s = picture->GetSelectionRect(/*mode=*/1); // picture pixels
    const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
    if (IsRectEmpty(&s) || w <= 0 || h <= 0)
        return;
    RECT room{};
    pictureHost->GetClientRect(&room);
    const double fit = std::min({double(room.right) / w, double(room.bottom) / h, kMostSelectionZoom});
    const double zoom = std::floor(fit * 100.0) / 100.0;
    if (!(zoom > 0))
        return;
    NeedFullResolution(zoom);
    userZoomed = true;
    SetZoom(zoom);
    RECT client{};
    ::GetClientRect(GetPictureWindow(), &client);
    const int cx = int(double((s.left + s.right) / 2) * zoom), cy = int(double((s.top + s.bottom) / 2) * zoom);
    ScrollPictureTo(std::max(0, cx - client.right / 2), std::max(0, cy - client.bottom / 2));
    picture->CancelSelection();
    InvalidateRect(GetPictureWindow(), nullptr, TRUE);
}

bool CViewerFrame::HasDocumentPages(Image* image) const
{
    const ImageView::ImageLock held(picture);
    if (!image || image->GetPageCount() < 2)
        return false;
    WCHAR format[64] = {};
    image->GetFormatName(format, 64);
    const std::u16string name(format);
    return name.rfind(u"TIF", 0) == 0 || name.rfind(u"tif", 0) == 0;
}

int CViewerFrame::GetShownPage() const
{
    Image* image = cache.GetCurrent();
    return image ? image->GetCurrentPage() : -1;
}

bool CViewerFrame::ShowPage(int page)
{
    Image* image = cache.GetCurrent();
    if (!picture || !image || current < 0 || !HasDocumentPages(image) || page < 0 ||
        page >= image->GetPageCount() || page == image->GetCurrentPage())
        return false;
    picture->StopRenderThread();
    picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
    background.Stop();
    image->FreePagePixels(image->GetCurrentPage());
    if (image->SetCurrentPage(page) < 0)
        return false;
    shownComplete = false;
    ScrollPictureTo(0, 0);
    PresentCurrent();
    ScrollPictureTo(0, 0);
    RefreshPageView();
    UpdateStatusText();
    return true;
}

void CViewerFrame::ZoomTo()
{
    if (!picture || !picture->GetImage() || modalDialogUp)
        return;
    CZoomToDlg dialog(CWnd::FromHandle(viewer.GetSafeHwnd()));
    char percent[32] = {};
    std::snprintf(percent, sizeof percent, "%.0f", picture->GetZoom() * 100.0);
    dialog.text = std::u16string(percent, percent + std::strlen(percent));
    dialog.choice = CZoomToDlg::kChoiceCustom;
    dialog.lock = zoomMode == viewer::ZoomMode::Lock ? 1 : 0;
    modalDialogUp = true;
    const INT_PTR answer = dialog.DoModal();
    modalDialogUp = false;
    if (answer != IDOK)
        return;
    if (dialog.choice == CZoomToDlg::kChoiceCustom)
    {
        std::string narrow(dialog.text.begin(), dialog.text.end());
        const double zoom = std::strtod(narrow.c_str(), nullptr) / 100.0;
        // Locked, the next pictures keep it; otherwise they fit again.
        zoomMode = dialog.lock ? viewer::ZoomMode::Lock : viewer::ZoomMode::FitWhole;
        if (zoom > 0)
        {
            NeedFullResolution(zoom);
            userZoomed = true;
            SetZoomKeepingCentre(zoom);
        }
        return;
    }
    SetZoomMode(viewer::ZoomMode(dialog.choice));
    if (dialog.lock)
    {
        zoomMode = viewer::ZoomMode::Lock;
        userZoomed = true;
    }
}

void CViewerFrame::ZoomInAtPoint(int x, int y)
{
    if (!picture || !picture->GetImage())
        return;
    const POINT scroll = picture->GetScrollPosition();
    const double before = picture->GetZoom();
    const double px = (scroll.x + x) / before, py = (scroll.y + y) / before;
    StepZoom(/*in=*/true);
    const double after = picture->GetZoom();
    RECT client{};
    ::GetClientRect(GetPictureWindow(), &client);
    ScrollPictureTo(int(px * after) - client.right / 2, int(py * after) - client.bottom / 2);
    InvalidateRect(GetPictureWindow(), nullptr, TRUE);
}

void CViewerFrame::StepZoom(bool in)
{
    if (!picture || !picture->GetImage())
        return;
    const double zoom = viewer::ZoomStepPercent(picture->GetZoom(), in) / 100.0;
    NeedFullResolution(zoom);
    userZoomed = true;
    SetZoomKeepingCentre(zoom);
}

void CViewerFrame::SetZoomMode(viewer::ZoomMode mode)
{
    zoomMode = mode;
    userZoomed = mode == viewer::ZoomMode::Lock;
    if (mode == viewer::ZoomMode::ActualSize)
    {
        NeedFullResolution(1.0);
        SetZoomKeepingCentre(1.0);
    }
    else if (viewer::IsFitMode(mode))
        ApplyZoomMode();
}

bool CViewerFrame::OnArrowKey(WPARAM key, bool down)
{
    bool* held = nullptr;
    bool forward = false;
    switch (key)
    {
    case VK_LEFT:
    case VK_NUMPAD4: held = &keyScrollLeft; break;
    case VK_UP:
    case VK_NUMPAD8: held = &keyScrollUp; break;
    case VK_RIGHT:
    case VK_NUMPAD6: held = &keyScrollRight, forward = true; break;
    case VK_DOWN:
    case VK_NUMPAD2: held = &keyScrollDown, forward = true; break;
    default: return false;
    }
    if (!down)
    {
        // A release goes on to the window as well.
        *held = false;
        return false;
    }
    // The arrows page while the picture fits its area; while it is larger
    // they are held, and the idle time scrolls it.
    const SIZE range = picture ? picture->GetScrollRange() : SIZE{0, 0};
    if (range.cx == 0 && range.cy == 0)
        return OnCommand(forward ? kNextImage : kPreviousImage);
    *held = true;
    return true;
}

void CViewerFrame::ClearScrollKeys()
{
    keyScrollLeft = keyScrollUp = keyScrollRight = keyScrollDown = false;
}

bool CViewerFrame::IsScrollKeyHeld(int vk) const
{
    switch (vk)
    {
    case VK_LEFT: return keyScrollLeft;
    case VK_UP: return keyScrollUp;
    case VK_RIGHT: return keyScrollRight;
    case VK_DOWN: return keyScrollDown;
    default: return false;
    }
}

bool CViewerFrame::OnIdle()
{
    if (!IsWindowVisible(viewer.GetSafeHwnd()))
        return false;
    if (picture && picture->GetImage())
        ScrollStep(GetTickCount());
    return keyScrollLeft || keyScrollUp || keyScrollRight || keyScrollDown;
}

void CViewerFrame::ScrollStep(DWORD now)
{
    const int dx = int(keyScrollRight) - int(keyScrollLeft), dy = int(keyScrollDown) - int(keyScrollUp);
    if (dx == 0 && dy == 0)
    {
        scrollLastTick = 0;
        scrollTickAverage = 0;
        return;
    }
    scrollTickAverage = scrollLastTick ? (scrollTickAverage * 7 + int(now - scrollLastTick)) / 8 : kFirstScrollInterval;
    scrollLastTick = now ? now : 1; // 0 means "nothing held"
    // A tenth of the window per kScrollStepPeriod, a sixteenth of that with
    // Shift, four times as much with Ctrl; at least 1 and at most 1000 pixels.
    RECT client{};
    GetClientRect(viewer.GetSafeHwnd(), &client);
    int stepX = client.right / 10 + 1, stepY = client.bottom / 10 + 1;
    if (GetKeyState(VK_SHIFT) < 0)
        stepX /= 16, stepY /= 16;
    if (GetKeyState(VK_CONTROL) < 0)
        stepX *= 4, stepY *= 4;
    const int pixelsX = std::clamp(int(std::int64_t(stepX) * scrollTickAverage / kScrollStepPeriod), kLeastScrollStep,
                                   kMostScrollStep);
    const int pixelsY = std::clamp(int(std::int64_t(stepY) * scrollTickAverage / kScrollStepPeriod), kLeastScrollStep,
                                   kMostScrollStep);
    if (!picture)
        return;
    picture->ScrollBy(pixelsX * dx, pixelsY * dy);
    RecordPanPosition(/*force=*/false);
}

bool CViewerFrame::IsFullScreen() const
{
    return (GetWindowLongW(viewer.GetSafeHwnd(), GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
}

void CViewerFrame::SetFullScreen(bool on)
{
    const HWND frame = viewer.GetSafeHwnd();
    if (fullScreenSwitching || on == IsFullScreen())
        return;
    fullScreenSwitching = true;
    LONG style = GetWindowLongW(frame, GWL_STYLE);
    if (on)
    {
        placement.length = sizeof(placement);
        havePlacement = GetWindowPlacement(frame, &placement) != FALSE;
        SetWindowLongW(frame, GWL_STYLE, style & ~LONG(WS_CAPTION | WS_THICKFRAME));
        // The strip goes; the picture covers the whole monitor the frame is on.
        if (pane)
            pane->ShowWindow(SW_HIDE);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(frame, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    }
    else
    {
        SetWindowLongW(frame, GWL_STYLE, style | LONG(WS_CAPTION | WS_THICKFRAME));
        SetWindowPos(frame, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        if (havePlacement)
            SetWindowPlacement(frame, &placement);
        if (pane)
            pane->ShowWindow(SW_SHOW);
    }
    if (COptions* options = viewer.GetOptions())
        options->GetViewerOptions().Lock()->fullScreenMode = on ? 1 : 0;
    RECT client{};
    GetClientRect(frame, &client);
    MoveTo(client);
    if (viewer::IsFitMode(zoomMode))
        ApplyZoomMode();
    fullScreenSwitching = false;
    // The first full screen of the process says how to leave it, for a while.
    static bool firstFullScreen = true;
    if (!on)
        HideFullScreenHint();
    else if (firstFullScreen)
    {
        firstFullScreen = false;
        ShowFullScreenHint();
    }
}

void CViewerFrame::ShowFullScreenHint()
{
    HideFullScreenHint();
    HWND host = pictureHost->GetSafeHwnd();
    if (!host)
        return;
    RECT room{};
    ::GetClientRect(host, &room);
    const CString text = LoadAppString(kTextFullScreenHint);
    constexpr int kWidth = 480, kHeight = 40;
    fullScreenHint = CreateWindowExW(0, u"Static", text.GetString(), WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER,
                                     (room.right - kWidth) / 2, (room.bottom - kHeight) / 2, kWidth, kHeight, host,
                                     nullptr, nullptr, nullptr);
    if (fullScreenHint)
    {
        SendMessageW(fullScreenHint, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
        ::SetWindowPos(fullScreenHint, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetTimer(host, kFullScreenHintTimer, kFullScreenHintMs, nullptr);
    }
}

void CViewerFrame::HideFullScreenHint()
{
    if (!fullScreenHint)
        return;
    KillTimer(pictureHost->GetSafeHwnd(), kFullScreenHintTimer);
    DestroyWindow(fullScreenHint);
    fullScreenHint = nullptr;
}

void CViewerFrame::FollowInStrip()
{
    if (!pane || !pane->GetStrip() || current < 0)
        return;
    // The viewer's own selection: the strip does not send it back.
    CRawProcessFileList* strip = pane->GetStrip();
    const BOOL follow = strip->GetFollow();
    strip->SetFollow(FALSE);
    pane->SelectEntryQuietly(entries.GetAt(current), /*quiet=*/TRUE, /*hide=*/FALSE);
    strip->SetFollow(follow);
}

void CViewerFrame::MoveTo(const RECT& newArea)
{
    area = newArea;
    LayOut();
}

void CViewerFrame::LayOut()
{
    if (area.right - area.left <= 0 || area.bottom - area.top <= 0)
        return;
    // The menu bar above, the status bar below, the panes at the right.
    const RECT room = LayOutPanes(LayOutBars());
    const int width = room.right - room.left, height = room.bottom - room.top;
    if (width <= 0 || height <= 0)
        return;
    int paneHeight = 0;
    if (pane && !IsFullScreen())
    {
        // The width first: the pane's height depends on it.
        pane->SetWindowPos(nullptr, room.left, room.bottom - CViewerThumbnailListWrapper::kCollapsedHeight, width,
                           CViewerThumbnailListWrapper::kCollapsedHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        paneHeight = std::min(height, expanded ? int(pane->GetPreferredSize().cy) : kCollapsedPaneHeight);
        pane->SetWindowPos(nullptr, room.left, room.bottom - paneHeight, width, paneHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        if (CRawProcessFileList* strip = pane->GetStrip(); strip && strip->GetListCtrl())
            strip->GetListCtrl()->ShowWindow(expanded ? SW_SHOW : SW_HIDE);
    }
    if (editMode)
    {
        LayOutEditMode(RECT{room.left, room.top, room.right, room.bottom - paneHeight});
        return;
    }
    if (pictureHost->GetSafeHwnd())
    {
        pictureHost->SetWindowPos(nullptr, room.left, room.top, width, height - paneHeight,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        FitPicture();
    }
    // The plug-in's view over the picture's place.
    if (plugInShown && plugInView && plugInView->GetSafeHwnd())
        plugInView->SetWindowPos(nullptr, room.left, room.top, width, height - paneHeight,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
}

int CViewerFrame::NavigateIndex(viewer::Direction direction, bool wrap)
{
    viewer::NavigationState state;
    state.count = entries.GetCount();
    state.current = std::max(0, current);
    state.seed = [] { return unsigned(GetTickCount()); };
    return viewer::ComputeNavigationIndex(state, randomOrder, int(direction), wrap);
}

bool CViewerFrame::OnCommand(UINT id)
{
    const bool taken = DoCommand(id);
    if (taken)
    {
        UpdateStatusText();
        UpdateToolbar();
    }
    return taken;
}

bool CViewerFrame::DoCommand(UINT id)
{
    if (EditPaneCommand(id))
        return true;
    if (PrintCommand(id))
        return true;
    if (id >= CDevelopPresetMenu::kFirstPresetCommand && id <= CDevelopPresetMenu::kLastPresetCommand)
    {
        RunDevelopSettingsCommand(id);
        return true;
    }
    switch (id)
    {
    case kViewStatusBar: ToggleStatusBar(); return true;
    case kViewToolbar: ToggleToolbar(); return true;
    case kShowCaptions: ToggleCaptions(); return true;
    case kCaptionSettings: {
        modalDialogUp = true;
        CWnd* owner = CWnd::FromHandle(viewer.GetSafeHwnd());
        CTextOverlaysDlg dialog(CaptionSettings::kViewer, owner, data);
        const INT_PTR answer = dialog.DoModal();
        modalDialogUp = false;
        if (answer == IDOK)
            ReloadCaptions();
        return true;
    }
    case kPanLock: TogglePanLock(); return true;
    case kAudioPlay: PlayAudio(kAudioModePlay); return true;
    case kAudioStop: PlayAudio(kAudioModeStop); return true;
    case kAudioToggle: PlayAudio(kAudioModeToggle); return true;
    case kAudio:
        if (HasAudioAnnotation(GetCurrentEntry()) || IsAudioPlaying())
            PlayAudio(kAudioModePlay);
        return true;
    case kAudioDelete: DeleteAudio(); return true;
    case kViewHistogram:
    case kViewMagnifier:
    case kViewSurvey: TogglePane(id); return true;
    case kViewPageView: TogglePageView(); return true;
    case CMagnifyBar::kZoomIn:
        if (magnifyBar)
            magnifyBar->ZoomIn();
        return true;
    case CMagnifyBar::kZoomOut:
        if (magnifyBar)
            magnifyBar->ZoomOut();
        return true;
    case kNextImage: {
        StopSlideShow();
        // At the last entry the picture expected next is the one before it.
        const int target = NavigateIndex(viewer::Direction::Next);
        sequenceKind = target == entries.GetCount() - 1 ? kBackward : kForward;
        ShowItem(target);
        return true;
    }
    case kPreviousImage: {
        StopSlideShow();
        const int target = NavigateIndex(viewer::Direction::Previous);
        sequenceKind = target == 0 ? kForward : kBackward;
        ShowItem(target);
        return true;
    }
    case kStopResume: ToggleSlideShow(); return true;
    case kSyncToFolder: SyncToFolder(); return true;
    case kPasteDevelopSettings:
    case kResetDevelopSettings:
    case kRestoreOriginal:
    case kRestoreOriginalAgain: RunDevelopSettingsCommand(id); return true;
    case kEditModeCommand:
        if (developMode)
            SwitchDevelopToEdit();
        else
            SwitchToEditFromTab();
        return true;
    case kExitEditMode:
        if (editMode)
        {
            leaveTarget = kLeaveToView;
            LeaveEditMode();
        }
        return true;
    case kEditOrDevelop:
        if (!editMode)
            SwitchToEditOrDevelop();
        return true;
    case kDevelopCommand:
        if (IsFeatureAvailable(viewer::frame::kDevelopFeature) && !GetCurrentEntry().IsNull() && !developMode)
        {
            if (editMode)
                GetHost().SwitchToDevelop();
            else
                SwitchToDevelopFromTab();
        }
        return true;
    case kCopyDevelopSettingsCommand:
        if (IsFeatureAvailable(viewer::frame::kDevelopFeature))
            CopyEntryDevelopSettings(GetCurrentEntry());
        return true;
    case viewer::kRawProcessingOptionsCommand: {
        // The engine's settings while developing, else the stored ones.
        const DirEntryRefCountPtr entry = GetCurrentEntry();
        std::u16string settings = developMode ? GetEditEngine().GetDevelopSettingsText() : std::u16string();
        if (!developMode && !entry.IsNull())
            if (const CWideString stored = GetEntryDevelopSettingsText(entry); stored.GetText())
                settings = stored.GetText();
        GetHost().OpenRawProcessingOptions(settings.c_str());
        return true;
    }
    case kImageFlipper: {
        COptions* options = viewer.GetOptions();
        if (!options)
            return true;
        modalDialogUp = true;
        CImageFlipperDlg dialog(options->GetViewerOptions(), CWnd::FromHandle(viewer.GetSafeHwnd()));
        const INT_PTR answer = dialog.DoModal();
        modalDialogUp = false;
        if (answer == IDOK)
        {
            StopSlideShow();
            StartSlideShow();
        }
        return true;
    }
    case kScreenCapture: {
        const std::u16string path = PathOf(GetCurrentEntry());
        const size_t slash = path.find_last_of(u'/');
        modalDialogUp = true;
        RunScreenCaptureCommand(viewer.GetSafeHwnd(),
                                slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash));
        modalDialogUp = false;
        return true;
    }
    case kSlideShowPlayer:
    case kSlideShowPlayerSettings: StartSlideShowPlayer(/*withSettings=*/id == kSlideShowPlayerSettings); return true;
    case kSlideShowNext: StepSlideShow(/*forward=*/true); return true;
    case kSlideShowPrevious: StepSlideShow(/*forward=*/false); return true;
    case kSlideShowPause: slideShowPaused = true; return true;
    case kSlideShowPlay: slideShowPaused = false; return true;
    case kViewFirst: StopSlideShow(); sequenceKind = kForward; ShowItem(NavigateIndex(viewer::Direction::First)); return true;
    case kViewLast: StopSlideShow(); sequenceKind = kBackward; ShowItem(NavigateIndex(viewer::Direction::Last)); return true;
    case kFileClose: RemoveCurrentItem(); return true;
    case kZoomIn: StepZoom(true); return true;
    case kZoomOut: StepZoom(false); return true;
    case kZoomActualSize: SetZoomMode(viewer::ZoomMode::ActualSize); return true;
    case kZoomFit: SetZoomMode(viewer::ZoomMode::FitWhole); return true;
    case kZoomWidth: SetZoomMode(viewer::ZoomMode::FitWidth); return true;
    case kZoomHeight: SetZoomMode(viewer::ZoomMode::FitHeight); return true;
    case kZoomLock: SetZoomMode(viewer::ZoomMode::Lock); return true;
    case kFullScreen: SetFullScreen(!IsFullScreen()); return true;
    case kFileBrowser:
    case kQuitViewing: LeaveToBrowser(); return true;
    case kFileOpen: OpenFromDialog(); return true;
    case kZoomToSelection: ZoomToSelection(); return true;
    case kZoomTo: ZoomTo(); return true;
    case kPageFirst: ShowPage(0); return true;
    case kPageNext: ShowPage(GetShownPage() + 1); return true;
    case kPagePrevious: ShowPage(GetShownPage() - 1); return true;
    case kPageLast: {
        Image* image = cache.GetCurrent();
        ShowPage(image ? image->GetPageCount() - 1 : -1);
        return true;
    }
    case kReload: ReloadImage(/*refit=*/false, /*keepZoom=*/true); return true;
    case kScrollTool: SetMouseTool(kToolScroll); return true;
    case kSelectTool: SetMouseTool(kToolSelect); return true;
    case kZoomTool: SetMouseTool(kToolZoom); return true;
    case kEditPaste: Paste(); return true;
    case kEditDelete: DeleteCurrentEntry(); return true;
    case kRotateLeft: RotateCurrent(270); return true;
    case kRotateRight: RotateCurrent(90); return true;
    case kEditUndo:
        // A painting group's strokes are undone by the engine first.
        if (PaintingStrokes(/*redo=*/false))
            engine->OnUndo();
        else
            Undo(/*all=*/false);
        return true;
    case kUndoAll: Undo(/*all=*/true); return true;
    case kEditRedo:
        if (PaintingStrokes(/*redo=*/true))
            engine->OnRedo();
        else
            Redo();
        return true;
    case kFileSaveAs:
    case kFileSave:
        // Develop mode saves what it developed: Save over the file, Save As
        // under the name the save dialog asks.
        if (developMode && engine)
        {
            if (!saving)
            {
                if (id == kFileSaveAs)
                    engine->SaveImageAs();
                else
                    engine->SaveDevelopedImage();
            }
            return true;
        }
        SavePicture(/*silent=*/id == kFileSave && savedOnce);
        return true;
    case kAutoRotate: background.Stop(); AutoRotate(/*ask=*/true); return true;
    case kNegative:
    case kSepia:
    case kEdgeDetect:
    case kSobel:
    case kCrosshatch:
    case kPencil:
    case kCrayon: RunOneStep(id); return true;
    case kEditCut: CutCurrentEntry(); return true;
    case kEditRename: RenameCurrentEntry(); return true;
    case kEditCopyTo: CopyOrMoveCurrentEntry(/*move=*/false); return true;
    case kEditMoveTo: CopyOrMoveCurrentEntry(/*move=*/true); return true;
    case kEditCopy: CopyCurrentPicture(); return true;
    case kEditSelectNone:
        if (picture && viewer.GetEditState() == Viewer::NotEditing)
        {
            picture->CancelSelection();
            InvalidateRect(picture->GetWindow(), nullptr, TRUE);
        }
        else if (viewer.GetEditState() == Viewer::Editing)
            DropEditViewSelection();
        return true;
    case kShellOpen:
    case kShellEdit:
        if (viewer.GetEditState() == Viewer::NotEditing)
            if (const std::u16string path = PathOf(GetCurrentEntry()); !path.empty())
                OpenFileWithDefault(viewer.GetSafeHwnd(), path.c_str(), nullptr, id == kShellOpen ? u"Open" : u"Edit");
        return true;
    default:
        if ((id >= kFirstCategory && id <= kLastCategory) || id == kRemoveCategories)
        {
            ApplyCategoryCommand(id);
            return true;
        }
        if (id >= kRatingZero && id <= kRatingFive)
        {
            RateCurrentEntry(int(id - kRatingZero));
            return true;
        }
        if (std::find(std::begin(viewer::kFileToolCommands), std::end(viewer::kFileToolCommands), id) !=
            std::end(viewer::kFileToolCommands))
        {
            RunFileTool(id);
            return true;
        }
        return false;
    }
}

void CViewerFrame::LeaveToBrowser()
{
    folderSync.Stop();
    if (picture)
        picture->StopRenderThread();
    SendMessageW(viewer.GetSafeHwnd(), WM_MODE_ORGANISE, 0, 0);
}

bool CViewerFrame::TranslateKeys(MSG* msg)
{
    if (!msg || !IsWindowVisible(viewer.GetSafeHwnd()))
        return false;
    // A plug-in's own view sees the keys first (its mouse messages on the
    // loop's walk up from its window).
    if (plugInShown && plugInView && plugInView->OfferToPlugIn(msg))
        return true;
    // The page strip's number box takes its keys (digits, Backspace, Enter) itself.
    if (pageView && pageView->NumberBoxHasFocus())
        return false;
    // So does any edit box with the keyboard (an edit panel's number, a name):
    // Backspace, Delete, Home, End, Space, the arrows, minus and the digits
    // edit its text instead of turning pages, deleting the file or zooming.
    // Escape, the function keys and keys with Ctrl or Alt keep their shortcuts.
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
    {
        WCHAR focusClass[8] = {};
        const HWND focus = GetFocus();
        const UINT key = UINT(msg->wParam);
        if (focus && GetClassNameW(focus, focusClass, 8) && _wcsicmp(focusClass, u"Edit") == 0 &&
            GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0 && key != VK_ESCAPE &&
            !(key >= VK_F1 && key <= VK_F1 + 23)) // F1 ... F24
            return false;
    }
    switch (msg->message)
    {
    case WM_KEYUP: OnArrowKey(msg->wParam, /*down=*/false); break;
    case WM_KEYDOWN: {
        if (OnArrowKey(msg->wParam, /*down=*/true))
            return true;
        switch (msg->wParam)
        {
        case 'L':
            // Pan lock, once per press (not again while the key repeats).
            if (!(msg->lParam & kRepeatedKey) && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0)
                return OnCommand(kPanLock);
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_KEYUP &&
        msg->message != WM_SYSKEYUP)
        return false;
    if (!accelerators)
        accelerators = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAccelerators));
    return accelerators && TranslateAcceleratorW(viewer.GetSafeHwnd(), accelerators, msg) != 0;
}

bool CViewerFrame::OnMouseWheel(WPARAM wParam)
{
    return OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), UINT(LOWORD(wParam)));
}

bool CViewerFrame::OnWheel(int delta, UINT keys)
{
    if (delta == 0)
        return true;
    // With Ctrl the wheel zooms; without, it pages (towards the user: the next picture).
    if (keys & MK_CONTROL)
        return OnCommand(delta < 0 ? kZoomOut : kZoomIn);
    // With Shift it pages through the pages of a picture of several.
    if (keys & MK_SHIFT)
        return OnCommand(delta < 0 ? kPageNext : kPagePrevious);
    return OnCommand(delta < 0 ? kNextImage : kPreviousImage);
}

// ---- what the strip asks of the viewer ---------------------------------------------------------

HWND CViewerFrame::GetViewerWindow() { return viewer.GetSafeHwnd(); }

DirEntryRefCountPtr CViewerFrame::GetCurrentEntry()
{
    return current >= 0 && current < entries.GetCount() ? entries.GetAt(current) : DirEntryRefCountPtr();
}

int CViewerFrame::IndexOfEntry(const DirEntryRefCountPtr& entry)
{
    const std::u16string path = PathOf(entry);
    for (int i = 0; i < entries.GetCount() && !path.empty(); ++i)
        if (PathOf(entries.GetAt(i)) == path)
            return i;
    return -1;
}

BOOL CViewerFrame::ShowListIndex(int index, BOOL flag)
{
    (void)flag;
    return ShowItem(index) ? TRUE : FALSE;
}

BOOL CViewerFrame::ShowFilteredIndex(int index, BOOL notAtEnd)
{
    (void)notAtEnd;
    CRawProcessFileList* strip = pane ? pane->GetStrip() : nullptr;
    if (!strip)
        return FALSE;
    int passed = 0;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        DirEntryRefCountPtr shown;
        if (!strip->PassesFilter(entries.GetAt(i), strip->GetFilterMode(), shown))
            continue;
        if (passed++ == index)
            return ShowItem(i) ? TRUE : FALSE;
    }
    return FALSE;
}

void CViewerFrame::SetStripExpanded(BOOL on)
{
    expanded = on;
    if (pane)
        pane->SetExpanded(on);
    LayOut();
}

BOOL CViewerFrame::ApplyDevelopParams(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                                     const CWideString& name)
{
    (void)name;
    const DirEntryRefCountPtr shown = GetCurrentEntry();
    if (shown.IsNull() || !MergeDevelopSettings(shown, params, flags, GetDevelopStoreValue()))
        return FALSE;
    // In develop mode the develop page takes them; else the picture shows again.
    if (developMode)
        OnDevelopSettingsStored(shown);
    else
        OpenPicture();
    return TRUE;
}

void CViewerFrame::NoteEntryChanged(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return;
    if (pane)
        pane->RefreshItemById(entry->GetUniqueID());
    if (developMode)
        OnDevelopSettingsStored(entry);
    else if (IndexOfEntry(entry) == current)
        OpenPicture();
}

void CViewerFrame::ResetDevelopPage() { OpenPicture(); }

void CViewerFrame::EntriesChanged(const CDirRefTable& entries)
{
    if (pane && pane->GetStrip() && entries.GetCount() > 0)
        pane->GetStrip()->RebuildThumbnails(entries);
}

// ---- the develop settings ------------------------------------------------------------------------

CWideString CViewerFrame::StoredSettings(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    // A picture the encoders write back keeps its settings beside its kept
    // original (its own row holds none); other files with themselves or
    // their companion.
    CAsset* asset = entry->GetAsset();
    if (asset && asset->IsWritableFormat())
    {
        CWideString kept;
        return asset->GetOriginalDevelopSettings(kept) ? kept : CWideString();
    }
    return entry->GetDevelopSettings();
}

void CViewerFrame::GetGlobalPresets(std::vector<CPreset>& out) { out = presetMenu.GetPresets(); }

BOOL CViewerFrame::CanPasteDevelopSettings() { return ::CanPasteDevelopSettings(); }

BOOL CViewerFrame::PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags)
{
    return ::PasteDevelopSettings(params, flags, viewer.GetSafeHwnd());
}

BOOL CViewerFrame::DevelopParamsFromXMLSelective(const CWideString& text, CDevelopParams& params,
                                                CDevelopSettingsFlags& flags)
{
    return text.GetText() && ::DevelopParamsFromXMLSelective(text.GetText(), params, flags) ? TRUE : FALSE;
}

BOOL CViewerFrame::IsMovieOrAudio(const DirEntryRefCountPtr& entry)
{
    const CWideString mime = GetMimeTypeForName(PathOf(entry).c_str());
    const std::u16string type = mime.GetText() ? mime.GetText() : u"";
    return type.rfind(u"video/", 0) == 0 || type.rfind(u"audio/", 0) == 0;
}

int CViewerFrame::GetCatalogKind(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && entry->GetAsset() && !entry->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) ? 1 : 0;
}

int CViewerFrame::GetDevelopSupport(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && entry->IsImage() ? 1 : 0;
}

BOOL CViewerFrame::HasDevelopState(const DirEntryRefCountPtr& entry)
{
    return StoredSettings(entry).GetLength() > 0 || (!entry.IsNull() && entry->HasDevelopedImage());
}

BOOL CViewerFrame::ClearDevelopSettings(const DirEntryRefCountPtr& entry, int storeValue)
{
    (void)storeValue;
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    return asset && asset->SetDevelopSettings({.text = u"", .entry = entry}) ? TRUE : FALSE;
}

BOOL CViewerFrame::MergeDevelopSettings(const DirEntryRefCountPtr& entry, const CDevelopParams& params,
                                       const CDevelopSettingsFlags& flags, int storeValue)
{
    (void)storeValue;
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    if (!asset)
        return FALSE;
    // The stored settings (defaults where there are none), the chosen groups
    // copied over them, written whole.
    auto merged = std::make_unique<CDevelopParams>();
    const CWideString stored = StoredSettings(entry);
    if (stored.GetLength() > 0)
        DevelopParamsFromXML(stored.GetText(), *merged);
    ::CopyDevelopSettings(params, *merged, flags);
    CWideString text;
    DevelopParamsToXML(*merged, text);
    // A picture developed in place keeps its original first (its settings go
    // with it), as when develop mode stores them.
    return StoreSettingsWithEntry(entry, text.GetText() ? text.GetText() : u"") ? TRUE : FALSE;
}
