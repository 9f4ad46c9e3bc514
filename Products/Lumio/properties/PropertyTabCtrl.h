// CPropertyTabCtrl: the strip of trapezoid tabs along the bottom of the
// properties pane (and of the import pane), window class "LumioTabCtrl".
// Each tab carries a value its owner gives it; a click on another tab, or
// SelectAndNotify/SelectNext/SelectPrevious, makes it current and sends
// WM_NOTIFY TCN_SELCHANGE (sent, not posted) to the parent with the strip's
// control id. The strip has no keyboard interface.
//
// Tabs hang from the top edge: tab i spans x .. x + textWidth + h + 4 and
// the next starts h/2 + textWidth + 4 further on, so neighbours overlap by
// half a tab height; the current tab is drawn last, over its neighbours.
//
//     strip.Create(pane, 3913);
//     strip.AddTab(u"Catalog", 2); strip.AddTab(u"File", 4);
//     strip.SelectByValue(4);              // silent
//     int h = strip.GetStripHeight();      // the owner places it
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CPropertyTabCtrlBtn
{
public:
    CPropertyTabCtrlBtn(const CString& label, int value, int height);
    virtual ~CPropertyTabCtrlBtn();
    CPropertyTabCtrlBtn(const CPropertyTabCtrlBtn&) = delete;
    CPropertyTabCtrlBtn& operator=(const CPropertyTabCtrlBtn&) = delete;

    // The rectangle and its outline (left, top), (left + h/2, top + h),
    // (right - h/2, top + h), (right, top) as the tab's region.
    void Layout(int left, int top, int right, int bottom);

    CString label;
    int value = 0;
    HRGN region = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
    int textWidth = -1; // measured at the first paint
    int height = 0;
};

class CPropertyTabCtrl : public CWnd
{
public:
    static constexpr const char16_t* kClassName = u"LumioTabCtrl";
    static constexpr int kStripExtra = 3; // strip height = tab height + 3

    CPropertyTabCtrl() = default;
    ~CPropertyTabCtrl() override;

    // The child window of class "LumioTabCtrl" (WS_CHILD | WS_VISIBLE, empty
    // rectangle) with that control id.
    BOOL Create(CWnd* parent, UINT id);

    int AddTab(const CString& label, int value); // the new tab count
    void RemoveAllTabs();
    BOOL SelectByValue(int value); // silent; -1 and FALSE when none has it
    BOOL SetSelectedIndex(int index) { current = index; return TRUE; }
    int GetSelectedIndex() const { return current; }
    // The current tab's value; an invalid index throws std::out_of_range.
    int GetSelectedValue() const;
    void GetSelectedLabel(CString& out) const;
    void SelectAndNotify(int value);
    void SelectNext();
    void SelectPrevious();
    int GetStripHeight() const { return tabHeight + kStripExtra; }
    int GetTabHeight() const { return tabHeight; }
    int GetTabCount() const { return int(tabs.size()); }
    int GetTabValue(int index) const { return tabs.at(size_t(index))->value; }
    CString GetTabLabel(int index) const { return tabs.at(size_t(index))->label; }
    // The tab's rectangle of the last paint (empty before it).
    RECT GetTabRect(int index) const;

    // The tab height a font of that tmHeight gives: + 3 when even, + 4 when odd.
    static int TabHeightFor(int tmHeight) { return tmHeight + ((tmHeight % 2) == 0 ? 3 : 4); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void DrawTab(HDC dc, CPropertyTabCtrlBtn& tab, bool isCurrent);
    bool OnLButtonDown(POINT at);
    void NotifyParent();

    std::vector<std::unique_ptr<CPropertyTabCtrlBtn>> tabs;
    int current = -1;
    int tabHeight = 0;
};
