// viewer::CModeTabBar: the viewer's mode tab bar in its least form, the
// frame's main pane in edit and develop mode: a row of tabs (manage, view,
// edit) over the engine's view. A click on a tab posts the frame the tab's
// request (0x6BC manage, 0x6BD view, 0x6BE edit; wParam 0); the tab of the
// mode in force shows selected. The edit subsystem's tab manager takes its
// place.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Wnd.h"

#include <array>

namespace viewer
{
class CModeTabBar : public CWnd
{
public:
    // The window's name and control id while it is made; the frame then
    // gives it the main pane's id.
    static constexpr const WCHAR* kWindowName = u"ViewTabManager";
    static constexpr UINT kCreateId = 9456;
    static constexpr UINT kMainPaneId = 0xE900;
    // The tabs, in order, with their requests and captions.
    static constexpr int kTabCount = 3;
    static constexpr int kManageTab = 0, kViewTab = 1, kEditTab = 2;
    static constexpr UINT kTabRequests[kTabCount] = {0x6BC, 0x6BD, 0x6BE};
    static constexpr UINT kTabTexts[kTabCount] = {21751, 21752, 22113};
    static constexpr int kTabHeight = 24, kTabWidth = 90;

    CModeTabBar() = default;
    // A child of `frame` at (0, 0, 10, 10) with id kCreateId, posting to `frame`.
    BOOL Create(HWND frame);
    void SelectTab(int tab, int keep);
    int GetCurrentTab() const { return current; }
    // The area under the tabs, in the bar's client co-ordinates, and the
    // window there that the engine's view is a child of.
    RECT GetViewArea() const;
    HWND GetViewHost() const { return viewHost.GetSafeHwnd(); }
    // A tab's rectangle in the bar's client co-ordinates.
    RECT GetTabRect(int tab) const;
    // The picture the navigator shows (kept for the panes).
    void SetNavigationPicture(CDIBPtr picture) { navigation = picture; }
    CDIBPtr GetNavigationPicture() const { return navigation; }
    // The undo tool tip: the top of the history's text, develop mode or not.
    void SetUndoToolTip(const std::u16string& text, bool develop)
    {
        undoText = text;
        developFlag = develop;
    }
    const std::u16string& GetUndoToolTip() const { return undoText; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    // The engine's view's parent, painted in the viewer's background.
    class CViewHost : public CWnd
    {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    HWND target = nullptr;
    CViewHost viewHost;
    int current = kViewTab;
    CDIBPtr navigation;
    std::u16string undoText;
    bool developFlag = false;
};
} // namespace viewer
