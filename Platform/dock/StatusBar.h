// CBCGPStatusBar: the window kit's status bar, as far as the program uses
// it: a row of panes (id, style, width, text, a 16-pixel image, a progress
// bar) laid out from the left, a stretching pane taking the room that is
// left, and a size grip at the right. The bar paints itself; a derived class
// replaces the drawing of a pane in OnDrawPane. SB_GETTEXTW and
// SB_GETTEXTLENGTHW answer a pane's text as the common status bar does.
//
//     static const UINT panes[] = {ID_TEXT, ID_INFO, ID_TASKS};
//     bar.Create(frame, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, AFX_IDW_STATUS_BAR);
//     bar.SetIndicators(panes, 3);
//     bar.SetPaneStyle(0, SBPS_STRETCH);
//     bar.SetPaneWidth(1, 200);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/StatusBar.h"

#include <vector>

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

struct CBCGStatusBarPaneInfo
{
    UINT nID = 0;
    UINT nStyle = SBPS_NORMAL;
    int cxText = 0; // the pane's width, borders excluded
    CString strText;
    HBITMAP hImage = nullptr; // 16 x 16, not owned; 32 bits: blended by its alpha
    RECT rect{};              // in client coordinates, set by the layout
    long nProgressCurr = 0;
    long nProgressTotal = -1; // -1: no progress bar; 0: an indeterminate one
    COLORREF clrProgressBar = static_cast<COLORREF>(-1);
};

class CBCGPStatusBar : public CWnd
{
public:
    static constexpr int kHeight = 22;
    static constexpr int kGripWidth = 16;
    static constexpr int kImageSize = 16;

    CBCGPStatusBar();
    ~CBCGPStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style, UINT id);

    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    CBCGStatusBarPaneInfo* GetPane(int index);
    void SetPaneWidth(int index, int width);
    void SetPaneStyle(int index, UINT style);
    void SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void SetPaneImage(int index, HBITMAP image);
    void EnablePaneProgressBar(int index, long total, COLORREF barColor = static_cast<COLORREF>(-1));
    void SetPaneProgress(int index, long current);
    // The pane's rectangle in client coordinates (empty for a missing pane).
    void GetItemRect(int index, LPRECT rect) const;

    DWORD GetBarStyle() const { return m_style; }
    void SetBarStyle(DWORD style);
    // Lays the panes out again from the bar's width.
    void RecalcLayout();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Draws one pane: border, image, then the progress bar or the text.
    virtual void OnDrawPane(CDC* dc, CBCGStatusBarPaneInfo* pane);
    // The bar's background (the visual manager's status-bar fill), and the
    // colour of a pane's text.
    virtual COLORREF GetFaceColor() const;
    virtual COLORREF GetPaneTextColor(const CBCGStatusBarPaneInfo& pane) const;
    void DrawPaneBorder(CDC* dc, const RECT& rect);

    std::vector<CBCGStatusBarPaneInfo> m_panes;
    DWORD m_style = 0;

private:
    void Paint();
};
