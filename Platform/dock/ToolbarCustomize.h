// CBCGPToolbarCustomize: the kit's customisation sheet, as far as the
// program uses it: its Toolbars page. The page lists the frame's tool bars
// that allow it (`CBCGPToolBar::AllowShowOnList`), each under its window
// text with a tick for whether it shows; ticking shows or hides the bar and
// lays the frame out again (WM_SIZE); Reset puts the selected bar back to its
// default buttons (`RestoreOriginalState`). Close, Escape or the caption's
// close box end the sheet, which destroys itself. While it is open the kit is
// in customisation mode.
//
//     auto* sheet = new CBCGPToolbarCustomize(frame);   // deletes itself
//     sheet->Create();
//
// The frame hears the customisation begin and end: the registered
// "BCGTOOLBAR_CUSTOMIZE" is sent to it with wParam 1 before the sheet shows
// and 0 as it goes. A derived sheet hears its end in WM_DESTROY.
// User-interface thread only.
#pragma once

#include "Platform/mfc/ListCtrl.h"
#include "Platform/mfc/Wnd.h"

#include <vector>

class CBCGPToolBar;

extern const UINT BCGM_CUSTOMIZETOOLBAR;

class CBCGPToolbarCustomize : public CWnd
{
public:
    // Control ids of the sheet.
    static constexpr UINT kTabs = 1001;
    static constexpr UINT kToolbarList = 1002;
    static constexpr UINT kReset = 1003;
    static constexpr UINT kClose = 2; // IDCANCEL

    explicit CBCGPToolbarCustomize(CWnd* frame);
    ~CBCGPToolbarCustomize() override;

    // Makes the sheet, owned by the frame, and shows it.
    virtual BOOL Create();

    // The frame's window object, looked up afresh (the object handed to the
    // constructor may be a temporary one, gone at the next idle time).
    CWnd* GetFrame() const { return m_frameWindow ? CWnd::FromHandle(m_frameWindow) : nullptr; }
    HWND GetFrameWindow() const { return m_frameWindow; }
    // The bars the Toolbars page lists, in its order.
    const std::vector<CBCGPToolBar*>& GetListedBars() const { return m_bars; }
    // Selects a row of the page's list (-1: none).
    void SelectBar(int index);
    // Shows or hides a listed bar as its tick does.
    void ShowBar(int index, BOOL show);
    // Reset of the selected bar (the Reset button).
    void ResetSelectedBar();

    // The kit's per-page hooks: nothing by default.
    virtual BOOL OnAfterChangeTool(CBCGPToolBar* /*bar*/) { return TRUE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void FillList();
    HWND m_frameWindow; // the frame's window, kept by its handle
    HWND m_toldFrame = nullptr; // the frame that heard the beginning
    CWnd m_tabs;
    CListCtrl m_list;
    CWnd m_resetButton;
    CWnd m_closeButton;
    std::vector<CBCGPToolBar*> m_bars;
    bool m_filling = false;
};
