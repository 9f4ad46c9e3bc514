// CWrapperWnd: the window that holds the browser's file list together with
// everything around it, laid out on every size change: the view-filter bar
// at the top, the file-list tool bar and the caption bar that names an
// active rating or category view, the bottom tool bar with the thumbnail
// size strip at its right end, the selective-browsing pane and the table of
// contents at the left, and, in filmstrip mode, the view pane above the
// strip. The browser's controller creates and owns every part and hands
// them over with SetParts; the wrapper owns none of them.
//
//     CWrapperWnd wrapper(WrapperWndOptions{.options = store, .frame = frame});
//     wrapper.Create(parent, area);
//     ... create the parts as its children ...
//     wrapper.SetParts(parts);  // lays them out
//
// CFilterCaptionBar is the 20-pixel caption bar, CFileListToolBar the tool
// bar above the list (hiding it turns "ShowFilelistToolbar" off through
// message 0x428 to the wrapper), CViewPane2 the view pane.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/app/LumioToolBar.h"

#include <functional>
#include <memory>

class CAdvancedFileListCtrl;
class CAFLTOCPane;
class CBasePane;
class CBaseThumbSizeCtrl;
class COptions;
class CPreviewCtrl;
class CViewFilterCtrl;
class IViewFilterSource;

// The one-line bar that tells which filter the list shows.
class CFilterCaptionBar : public CWnd
{
public:
    static constexpr UINT kControlId = 115;
    static constexpr int kBarHeight = 20;

    BOOL Create(CWnd* parent, UINT id = kControlId);
    int GetBarHeight() const { return kBarHeight; }
    void SetText(const CString& text);
    const CString& GetText() const { return text; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    CString text;
};

// The tool bar above the list.
class CFileListToolBar : public CLumioToolBar
{
public:
    static constexpr UINT kShownMessage = WM_USER + 40; // 0x428, wParam the show flag

    // Shows or hides the bar, then posts 0x428 to its parent.
    void ShowBar(BOOL show);
};

struct ViewPaneOptions
{
    // The browser frame: the pane's commands and its menu's go there.
    HWND frame = nullptr;
    // The browser options ("PreviewMode", "PreviewDelay").
    COptions* options = nullptr;
};

// The pane above the strip in filmstrip mode: the preview of the list's
// focused item ("PreviewCtrl2", id 102) with a small tool bar (59397, the
// buttons of tool-bar resource 11015) centred below it, both made on the
// pane's first show. Its context menu is the preview's (menu 404) without
// the docking pane's items; its commands go to the frame.
class CViewPane2 : public CWnd
{
public:
    static constexpr UINT kControlId = 111;
    static constexpr UINT kPreviewId = 102;
    static constexpr UINT kToolBarId = 59397;
    static constexpr UINT kToolBarButtons = 11015;
    static constexpr UINT kContextMenu = 404;
    // The sizes' items of menu 404 by "PreviewMode" 0 to 4.
    static constexpr UINT kModeCommands[] = {2121, 2122, 2123, 2124, 2120};
    // The docking pane's own items: positions 9 down to 6 of the menu.
    static constexpr int kFirstPaneItem = 6, kLastPaneItem = 9;
    // Without the information feature these go (each with its sub-menu).
    static constexpr int kInfoFeature = 29;
    static constexpr UINT kInfoCommands[] = {10731, 10660, 21994};

    explicit CViewPane2(const ViewPaneOptions& options);
    ~CViewPane2() override;
    BOOL Create(CWnd* parent, UINT id = kControlId);
    // The list's focused item (empty: none); the preview follows it.
    void SetCurrentItem(const CString& path);
    const CString& GetCurrentItem() const { return current; }
    // The preview's menu at the screen point.
    void ShowContextMenu(int x, int y);
    // Null before the first show.
    CPreviewCtrl* GetPreview() const { return preview.get(); }
    CLumioToolBar* GetToolBar() const { return toolBar.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateChildren();
    void OnShown(bool show);
    void LayoutChildren();
    void EraseStrip(HDC dc);

    ViewPaneOptions options;
    CString current;
    std::unique_ptr<CPreviewCtrl> preview;
    std::unique_ptr<CLumioToolBar> toolBar;
    int stripHeight = 0; // the tool bar's height + 3
};

// The parts the controller made; any may be null.
struct WrapperParts
{
    CViewFilterCtrl* viewFilterBar = nullptr;
    CFileListToolBar* listToolBar = nullptr;
    CViewPane2* viewPane = nullptr;
    CBasePane* selectiveBrowsingPane = nullptr;
    CBaseThumbSizeCtrl* sizeControl = nullptr;
    CAdvancedFileListCtrl* list = nullptr;
    CAFLTOCPane* tocPane = nullptr;
    CFilterCaptionBar* captionBar = nullptr;
    CLumioToolBar* bottomToolBar = nullptr;
};

enum class WrapperSidePane
{
    kSelectiveBrowsing,
    kTableOfContents,
};

struct WrapperWndOptions
{
    // The file-list options ("ShowFilelistToolbar", "FLStyle" ...).
    COptions* options = nullptr;
    // The browser frame: commands go there, and the focus after a toggle.
    HWND frame = nullptr;
    // The browser state: whether a side pane shows (null: both show).
    std::function<bool(WrapperSidePane)> isPaneShown;
    // The section the tool bars' customisation is saved under (empty: not saved).
    CString barProfile;
    // Who decides the commands' states (their ON_UPDATE_COMMAND_UI
    // handlers): the buttons of the tool bars and of the view pane, and the
    // items of the bars' menu (null: the buttons stay as they are).
    CCmdTarget* commandStates = nullptr;
    // The browser's view filter: the selective-browsing pane shows only
    // while its mode word has the active-filter bit (0x10); null: never.
    IViewFilterSource* viewFilter = nullptr;
};

class CWrapperWnd : public CWnd
{
public:
    static constexpr UINT kShowListToolBarMessage = CFileListToolBar::kShownMessage;
    // The tool bars are their buttons' height plus this.
    static constexpr int kBarPadding = 3;
    // Narrower than this, the size strip gives the bottom bar its room.
    static constexpr int kLeastWidthWithSizeStrip = 250;
    // In filmstrip mode: the view pane's least height, and what the list
    // keeps below it besides one row of cells.
    static constexpr int kLeastViewPaneHeight = 40;
    static constexpr int kFilmstripSpare = 52;
    // A side pane never takes more than the width less this.
    static constexpr int kSidePaneSpare = 14;
    // The caption bar names the view only while "ViewByRating" is a kind;
    // kind 10 is a category view.
    static constexpr int kNoRatingView = -1;
    static constexpr int kCategoryView = 10;
    static constexpr UINT kToolBarMenu = 551;

    explicit CWrapperWnd(const WrapperWndOptions& options);
    ~CWrapperWnd() override;
    CWrapperWnd(const CWrapperWnd&) = delete;
    CWrapperWnd& operator=(const CWrapperWnd&) = delete;

    // A child of `parent` named "Wrapper" with a 1-pixel frame.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id = 0);
    // Stores the parts and lays them out.
    void SetParts(const WrapperParts& parts);
    const WrapperParts& GetParts() const { return parts; }
    // Before the owner destroys the parts: the tool bars are saved and the
    // wrapper lets go of every part.
    void ReleaseParts();
    // Lays the parts out; with `refreshList` the list takes its visible
    // range again and repaints at once.
    void Layout(BOOL refreshList);
    void ShowFileListToolBar(BOOL show);
    void ShowBottomToolBar(BOOL show);
    // Every child but the list tool bar and the caption bar.
    void EnableChildren(BOOL enable);
    void ToggleSelectiveBrowsingPane();
    void ToggleTocPane();
    // The client area right of the selective-browsing pane.
    void GetListArea(RECT& out);
    // 0 absent or hidden, 7 collapsed, else the pane's width.
    int GetSelectiveBrowsingPaneWidth();
    // 0 absent or hidden, else the pane's width.
    int GetTocPaneWidth();
    void PlaceTocPaneBesideSelectiveBrowsingPane();
    // Gives the table of contents the rectangle's left, top and height; TRUE
    // when the pane is not collapsed.
    BOOL PlaceTocPane(const RECT& rect);
    BOOL LoadBarState();
    BOOL SaveBarState();
    // The bars' menu (menu 551, its switched-off panes taken out) at the
    // screen point; its commands go to the frame. A right click on either
    // tool bar shows it.
    void ShowToolBarMenu(int x, int y);
    // Whether the browser state shows a side pane (the selective-browsing
    // pane only while a filter is active).
    bool IsPaneShown(WrapperSidePane pane) const;
    // The buttons of both tool bars and of the view pane's bar enabled and
    // checked as the command states say (after a command, a selection change).
    void UpdateBars();
    // The menus the wrapper owns ask the command states for their items.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Area;
    void PlaceTopBars(Area& area);
    void PlaceBottomBars(Area& area);
    void PlaceSidePanes(Area& area);
    void PlaceViewPane(Area& area);
    void PaintFrame();
    static int BarHeight(CWnd* bar);
    // A pane's share of the width: 7 collapsed, else its width, cut to fit.
    static int FitPaneWidth(CBasePane* pane, int room);

    WrapperWndOptions options;
    WrapperParts parts;
};
