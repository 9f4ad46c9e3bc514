// CMainFrameWnd: the quick viewer's one top-level window, class
// "GLMainFrame-Lumio120". It owns the picture view (PView) that fills its
// client area, the menu (4401 of the language library) and the folder
// watch; it lays them out, turns commands into view operations, switches
// to and from full screen, keeps its placement in the options, and closes
// the viewer. While the view's discovery or read-ahead is busy it defers
// (DeferredCommand) or re-posts what it was asked.
//
// Everything runs on the window thread that created it.
#pragma once

#include "Products/Glance/Bars.h"
#include "Products/Glance/FolderWatcher.h"
#include "Products/Glance/PView.h"
#include "Products/Glance/Win.h"

#include <memory>
#include <string>

// Frame messages besides the view's.
#define GLM_RELAYOUT 0x8001
#define GLM_SHELLCHANGE 0x800B // wParam the event (SHCNE_*), lParam the drive's root (a std::u16string payload)
// The drive and media events the frame hears of.
#define SHCNE_DRIVEREMOVED 0x00000080
#define SHCNE_MEDIAINSERTED 0x00000020
#define SHCNE_MEDIAREMOVED 0x00000040
#define SHCNE_DRIVEADD 0x00000100
// Frame timers.
#define ID_TIMER_HIDE_CURSOR 102
#define ID_TIMER_ASSOCIATIONS 103
#define ID_TIMER_START_DISCOVERY 105
#define ID_TIMER_FOLDER_CHANGED 106
#define ID_TIMER_FOCUS_FRAME 108
// Menus and texts of the language library.
#define IDR_GLANCE_MENU 4401
#define IDR_GLANCE_CONTEXT_MENU 4402

namespace win32
{
class MountWatch;
}

class CMainFrameWnd : public CWin, public IViewFrame
{
public:
    CMainFrameWnd();
    ~CMainFrameWnd() override;

    HWND Create(HWND parent = nullptr) override;
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnViewCommand(UINT command);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;

    // Opens a picture (a quoted path loses its quotes); a path the viewer
    // does not list is ignored.
    void OpenPath(LPCWSTR path);
    // Replaces the picture view by one for the path.
    void ShowPicture(LPCWSTR path);
    PView* GetView() const { return view.get(); }
    HMENU GetMenu() const { return menu; }
    // The client area the view may take; all 0 when nothing is left.
    RECT GetViewRect();
    void RecalcLayout();
    void SetFullScreen(bool on);
    void SavePlacement();
    void RestorePlacement();
    void StartFolderWatch();
    void ApplyStatusBarOption();
    // Shows or hides both tool bars by the ShowToolbar option.
    void ApplyToolBarOption();
    // Fills the two tool bars' button tables.
    void SetToolbarButtons();
    glance::CToolBar* GetToolBar(int which) { return which == 1 ? &toolBar1 : &toolBar2; }
    CMenuBar* GetMenuBar() { return &menuBar; }
    HWND GetStatusBar() const { return statusBar.GetHwnd(); }
    CStatusBar* GetStatusBarObject() { return &statusBar; }
    // The texts of the status panes the view gave last (0-5).
    const std::u16string& GetPaneText(int pane) const { return panes[pane]; }

    // ---- IViewFrame ----
    HWND GetFrameWindow() override { return GetHwnd(); }
    void StopFolderWatch() override;
    void WatchFolderAgain() override { StartFolderWatch(); }
    void RefreshTitleAndStatus() override;
    void ShowNoPicture() override;
    int GetZoomMode() override { return zoomMode; }
    void SetBusy(bool on) override { busy = on; }
    bool IsBusy() override { return busy; }
    HMENU GetFrameMenu() override { return menu; }
    bool IsFullScreen() override;
    bool IsClosed() const { return closed; }
    void SwitchFullScreen(bool on) override { SetFullScreen(on); }
    void ReapplyOptions() override;
    void ShowTexts(const std::u16string& title, const std::u16string texts[6]) override;
    void SetPictureCommandsDisabled(bool disabled) override;

private:
    void OnShowFrame();
    void OnOpenPathMessage(LPARAM lParam);
    // A drive or medium came or went: a removed one under the shown picture
    // says so (text 198) and asks for another picture.
    void OnShellChange(WPARAM event, LPARAM root);
    bool OnClose();
    void RunOpenDialog();
    void DropView();
    RECT MonitorRect();

    CMenuBar menuBar;
    glance::CToolBar toolBar1;
    glance::CToolBar toolBar2;
    std::vector<ToolButtonDef> toolButtons1;
    std::vector<ToolButtonDef> toolButtons2;
    std::u16string tipText; // the text of the last tip asked for
    std::unique_ptr<PView> view;
    std::unique_ptr<glance::CFolderWatcher> watcher;
    std::unique_ptr<win32::MountWatch> mounts; // drives that come and go, as GLM_SHELLCHANGE
    std::u16string lastShellPath;
    WPARAM lastShellEvent = 0;
    HMENU menu = nullptr;
    CStatusBar statusBar;
    int zoomMode = kZoomFit;
    bool busy = false;
    WORD viewCounter = 0;
    int rememberedShow = 3;
    bool closed = false;
    std::u16string panes[6];
};
