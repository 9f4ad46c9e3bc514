// The batch preview tab bar.

#include "Products/Lumio/edit/ui/BatchViewTabManager.h"

#include "Products/Lumio/edit/ui/src/PaneTexts.h"

#include "Common/imaging/SurveyWindows.h"
#include "Common/ui/AlphaBitmap.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <limits>

namespace
{
// Runs a pane that shows one of three picture views at a time, with a tab strip above and, when
// set up with one, a zoom bar below. Tab choices, by mouse, key or code, end in SwitchTo, which
// carries zoom and scroll position from the old view to the new one. The zoom controls set
// zoomMode and go through ApplyZoom, which posts the message that refreshes the percent label.
// CreateChildren has to run once after Create; until then there is no current view and Layout does
// nothing. The three indexes here are shared by every instance of the pane.
int tab0 = 0, tab1 = 1, tab2 = 2;

constexpr int kShadeStyle = 7;
constexpr BYTE kShadeGranularity = 8;
constexpr BYTE kShadeHighlight = 10;
constexpr int kTabStrip = 30;
constexpr UINT kSliderMovedBatch = WM_USER + 50; // 1074 from the zoom slider

// Expands just %d and %% by hand, so a text from the resources can't make a formatting call read
// arguments that aren't there. With "%d%%" and 50 the result is "50%"; any other character after a
// percent sign is copied as it stands, and so is a percent sign at the very end.
std::u16string FormatPercent(UINT formatId, int percent)
{
    std::u16string format = PaneText(formatId);
    if (format.empty())
        format = u"%d%%";
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] == u'%' && i + 1 < format.size())
        {
            if (format[i + 1] == u'd')
            {
                for (char c : std::to_string(percent))
                    out += static_cast<char16_t>(c);
                // Skips the letter after the percent sign; the loop's own increment then moves
                // past the pair.
                ++i;
                continue;
            }
            if (format[i + 1] == u'%')
            {
                out += u'%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
} // namespace

int CBatchViewTabManager::Tab0() { return tab0; }
int CBatchViewTabManager::Tab1() { return tab1; }
int CBatchViewTabManager::Tab2() { return tab2; }

// The number is handed out by Windows at run time, the same for every caller that registers this
// name in the session. It is therefore no constant, and WindowProc has to compare it with an if
// instead of a case label.
UINT CBatchViewTabManager::ZoomStaticUpdateMessage()
{
    static const UINT message = RegisterWindowMessageW(u"ZoomStaticUpdate");
    return message;
}

// Press and release each call HoldSwitch once, so the other picture shows for as long as the
// button is held. The switch comes before the button's own handling, and without an owner this is
// a plain shaded button.
LRESULT CPushButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) && owner)
        owner->HoldSwitch();
    return CShadeButtonST::WindowProc(message, wParam, lParam);
}

CBatchViewTabManager::CBatchViewTabManager() = default;

// The navigator is destroyed here because CloseNavigator may not have run. The pane's own window
// goes in this body too, while the members still live and messages sent during destruction still
// reach this class's WindowProc.
CBatchViewTabManager::~CBatchViewTabManager()
{
    for (HICON& icon : icons)
        if (icon)
            DestroyIcon(icon);
    if (navigatorWnd && ::IsWindow(navigatorWnd))
        ::DestroyWindow(navigatorWnd);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBatchViewTabManager::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CWnd::Create(nullptr, u"BatchViewTabManager", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

void CBatchViewTabManager::CreateChildren(const BatchBarSetup& setup)
{
    // Needs the pane's window, and the tab control's handle tells whether the children were
    // already made, so a second call changes nothing.
    if (!m_hWnd || tabs.m_hWnd)
        return;
    hasZoomBar = setup.withZoomBar;
    EnableToolTips(TRUE);
    HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto font = [&](CWnd& w) { w.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE); };
    tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, this, kBatchTabs);
    if (hasZoomBar)
    {
        zoomLabel.Create(FormatPercent(27087, 0).c_str(), WS_CHILD | WS_VISIBLE, RECT{0, 0, 74, 17}, this,
                         kBatchZoomLabel);
        font(zoomLabel);
        zoomSlider.EnableZoomCombo(FALSE);
        zoomSlider.SetLogarithmic(TRUE);
        zoomSlider.SetRange(setup.sliderMin, setup.sliderMax, setup.sliderValue);
        zoomSlider.Create(this, RECT{0, 0, 101, 21}, kBatchZoomSlider);
        zoomSlider.SetWindowText(u"ThumbSizeCtrl");
        zoomSlider.SetBkColor(GetSysColor(COLOR_BTNFACE));
        struct Button
        {
            CShadeButtonST* button;
            UINT id;
            UINT icon;
        };
        const Button buttons[] = {{&navigatorButton, kBatchNavigator, 26105}, {&button27089, kBatchButton27089, 27093},
                                  {&button27088, kBatchButton27088, 27094}, {&actualSizeButton, kBatchActualSize, 26133},
                                  {&fitButton, kBatchFit, 26112},           {&holdButton, kBatchHold, 26108}};
        // Counts along with the table: each row's icon goes into the slot of the same number,
        // where the destructor finds it to destroy it.
        int i = 0;
        for (const Button& b : buttons)
        {
            b.button->Create(u"", WS_CHILD | WS_VISIBLE | BS_ICON | (b.id == kBatchHold ? WS_CLIPCHILDREN : 0),
                             RECT{0, 0, 20, 20}, this, b.id);
            icons[i] = LoadSizedIcon(AfxGetResourceHandle(), b.icon, 16, 16);
            b.button->SetIcons(icons[i], nullptr);
            b.button->SetShade(kShadeStyle, kShadeGranularity, kShadeHighlight, 0, GetSysColor(COLOR_BTNFACE));
            ++i;
        }
        // The navigator button starts hidden and the next two start disabled; their windows exist
        // all the same, so Layout can place them.
        navigatorButton.ShowWindow(SW_HIDE);
        button27089.EnableWindow(FALSE);
        button27088.EnableWindow(FALSE);
        // From here on the hold button's presses reach HoldSwitch.
        holdButton.owner = this;
        font(navigatorButton);
        font(actualSizeButton);
        font(fitButton);
        font(holdButton);
        COLORREF eight[8];
        const int entries[8] = {18, 19, 20, 21, 22, 23, 24, 25};
        for (int k = 0; k < 8; ++k)
            eight[k] = EditColour(entries[k]);
        zoomSlider.SetEditBkColor(EditColour(17));
        zoomSlider.SetTrackFillColor(EditColour(16));
        zoomSlider.SetComboColors(eight);
    }
    font(tabs);
    tabs.InsertItem(tab0, PaneText(26981).c_str());
    tabs.InsertItem(tab1, PaneText(26713).c_str());
    tabs.InsertItem(tab2, PaneText(26982).c_str());
    // Selecting a tab by code sends no TCN_SELCHANGE, so the view and the index are set by hand to
    // match the control. Layout below also needs currentView, as it returns at once without one.
    currentView = &previewView;
    tabs.SetCurSel(tab2);
    currentTab = tab2;
    struct View
    {
        CEditDIBView* view;
        UINT caption;
    };
    for (const View v : {View{&previewView, 26712}, View{&afterView, 26711}, View{&beforeView, 26710}})
    {
        v.view->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 10, 10}, this, kViewTabManagerIdOfBatch);
        v.view->SetCaption(PaneText(v.caption).c_str());
    }
    RECT client{};
    GetClientRect(&client);
    Layout(client.right, client.bottom);
}

// Reads zoom and scroll position from the old view before currentView changes, then applies them
// to the new one. An index that matches none of the three keeps the present view.
void CBatchViewTabManager::SwitchTo(int tab)
{
    int num = 1, den = 1;
    POINT scroll{0, 0};
    if (currentView)
    {
        currentView->GetZoom(&num, &den);
        scroll = currentView->GetScrollPosition();
    }
    tabs.SetCurSel(tab);
    currentTab = tab;
    if (tab == tab0)
        currentView = &beforeView;
    else if (tab == tab1)
        currentView = &afterView;
    else if (tab == tab2)
        currentView = &previewView;
    for (CEditDIBView* v : {&previewView, &beforeView, &afterView})
        if (v->m_hWnd)
            v->ShowWindow(SW_HIDE);
    // Fit and actual size are worked out anew for the view now current, since FitPercent measures
    // currentView's window. Otherwise the old view's ratio is copied, and only if it differs.
    if (zoomMode == kBatchZoomFit)
        OnFit();
    else if (zoomMode == kBatchZoomActual)
        OnActualSize();
    else
    {
        int n = 0, d = 0;
        currentView->GetZoom(&n, &d);
        if (n != num || d != den)
            currentView->SetZoom(num, den, false);
    }
    // Scrolling follows the zoom, because the zoom decides how far a view can scroll. ScrollBy
    // takes a distance: from 40 to a wanted 100 it gets 60.
    const POINT now = currentView->GetScrollPosition();
    currentView->ScrollBy(scroll.x - now.x, scroll.y - now.y, FALSE);
    currentView->ShowWindow(SW_SHOW);
}

void CBatchViewTabManager::SelectTab(int tab, BOOL force)
{
    // Both the control's selection and currentTab must match before the call is skipped: after a
    // click the control has already moved on while currentTab still names the old tab.
    if (tab == tabs.GetCurSel() && tab == currentTab && !force)
        return;
    SwitchTo(tab);
}

// Toggles between the first two tabs. Held down on tab 1, the button shows tab 0, and the release,
// being the second call, brings tab 1 back.
void CBatchViewTabManager::HoldSwitch()
{
    if (!m_hWnd)
        return;
    const int target = tabs.GetCurSel() == tab0 ? tab1 : tab0;
    if (target != tabs.GetCurSel())
        SwitchTo(target);
}

void CBatchViewTabManager::SetBeforeImage(CDIBPtr picture)
{
    beforeView.ReplaceImage(picture, true);
    // The size is kept for OnFit, which fits by this picture whichever view is shown. A null
    // picture leaves the last size in place.
    if (!picture.IsNull())
    {
        beforeWidth = picture->GetWidth();
        beforeHeight = picture->GetHeight();
    }
}

void CBatchViewTabManager::SetAfterImage(CDIBPtr picture) { afterView.ReplaceImage(picture, true); }

void CBatchViewTabManager::SetTabLabel(int index, UINT base, const WCHAR* detail, BOOL detailOnly)
{
    // A tab that has been removed is passed over, so a label set while it is gone is not
    // remembered; ShowTab2 inserts it again with its base text.
    if (!tabs.m_hWnd || index < 0 || index >= tabs.GetItemCount())
        return;
    std::u16string label = detailOnly ? std::u16string() : PaneText(base);
    if (detail && *detail)
        label += u" " + std::u16string(detail);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure wants a writable pointer, but setting an item only reads the text.
    item.pszText = const_cast<LPWSTR>(label.c_str());
    tabs.SetItem(index, &item);
}

void CBatchViewTabManager::SetTab0Label(const WCHAR* detail, BOOL detailOnly) { SetTabLabel(tab0, 26981, detail, detailOnly); }
void CBatchViewTabManager::SetTab1Label(const WCHAR* detail, BOOL detailOnly) { SetTabLabel(tab1, 26713, detail, detailOnly); }
void CBatchViewTabManager::SetTab2Label(const WCHAR* detail, BOOL detailOnly) { SetTabLabel(tab2, 26982, detail, detailOnly); }

// The item count tells whether the tab is there. With tab2 at 2, a count of 2 means it is missing
// and gets inserted, and a count of 3 means it is present and can be deleted. Repeated calls
// change nothing.
void CBatchViewTabManager::ShowTab2(BOOL on)
{
    if (!tabs.m_hWnd)
        return;
    if (on)
    {
        if (tabs.GetItemCount() <= tab2)
            tabs.InsertItem(tab2, PaneText(26982).c_str());
    }
    else if (tabs.GetItemCount() > tab2)
        tabs.DeleteItem(tab2);
}

void CBatchViewTabManager::ShowOneTab()
{
    if (!tabs.m_hWnd || tabs.GetItemCount() == 1)
        return;
    tab0 = 0;
    tab1 = 1;
    tab2 = 2;
    tabs.DeleteItem(1);
    SetTab0Label(nullptr, FALSE);
    tabs.SetCurSel(0);
    SelectTab(tabs.GetCurSel(), TRUE);
}

void CBatchViewTabManager::ShowTwoTabs()
{
    if (!tabs.m_hWnd || tabs.GetItemCount() == 2)
        return;
    tab0 = 0;
    tab1 = 1;
    tab2 = 2;
    // Works from any count: from one tab it adds an empty one at index 1, from three it deletes
    // index 2. The labels are set afterwards because SetTabLabel ignores an index that has no item
    // yet.
    while (tabs.GetItemCount() < 2)
        tabs.InsertItem(tabs.GetItemCount(), u"");
    while (tabs.GetItemCount() > 2)
        tabs.DeleteItem(tabs.GetItemCount() - 1);
    SetTab0Label(nullptr, FALSE);
    SetTab1Label(nullptr, FALSE);
    tabs.SetCurSel(1);
    // Forced, because the selection was just set to 1 and currentTab may be 1 already, in which
    // case SelectTab would return early.
    SelectTab(tabs.GetCurSel(), TRUE);
}

void CBatchViewTabManager::ShowTabs(BOOL on)
{
    tabsShown = on ? 1 : 0;
    if (tabs.m_hWnd)
        tabs.ShowWindow(on ? SW_SHOW : SW_HIDE);
    // Layout moves the views up or down, as the strip's 30 pixels count only while the tabs are
    // shown.
    RECT client{};
    GetClientRect(&client);
    Layout(client.right, client.bottom);
}

// Sets the before and after views together, so switching between them compares the same scale. The
// label message is posted, so the label reads the zoom only after the current handler has
// finished.
void CBatchViewTabManager::ApplyZoom(int num, int den, BOOL resizeCursor)
{
    beforeView.SetZoomRatio(num, den, resizeCursor);
    afterView.SetZoomRatio(num, den, resizeCursor);
    if (hasZoomBar && m_hWnd)
        PostMessage(ZoomStaticUpdateMessage(), 0, 0);
}

int CBatchViewTabManager::GetZoomPercent() const
{
    // Rounds to the nearest percent: a factor of 0.667 gives 67. Before the views exist the answer
    // is 100.
    return currentView ? static_cast<int>(currentView->GetZoomFactor() * 100 + 0.5) : 100;
}

// Gives the whole percent at which a picture of this size fits the current view, rounded down so
// that it never comes out larger than the room. A client of 805 by 605 without scroll bars leaves
// 800 by 600; a picture of 1600 by 1000 then gives the smaller of 0.5 and 0.6, so 50. Without a
// zoom bar, a view window or a usable size it returns 100.
int CBatchViewTabManager::FitPercent(int w, int h) const
{
    if (w < 0 || h < 0 || !hasZoomBar || !currentView || !currentView->m_hWnd || w == 0 || h == 0)
        return 100;
    RECT client{};
    currentView->GetClientRect(&client);
    int aw = client.right, ah = client.bottom;
    if (aw > 5)
        aw -= 5;
    if (ah > 5)
        ah -= 5;
    // The client area excludes scroll bars that are showing now, so their thickness is added back;
    // otherwise the result would depend on the zoom before the call.
    if (currentView->GetStyle() & WS_VSCROLL)
        aw += GetSystemMetrics(SM_CXVSCROLL);
    if (currentView->GetStyle() & WS_HSCROLL)
        ah += GetSystemMetrics(SM_CYHSCROLL);
    return static_cast<int>(std::min(static_cast<double>(ah) / h, static_cast<double>(aw) / w) * 100);
}

void CBatchViewTabManager::OnActualSize()
{
    if (!hasZoomBar || !zoomSlider.m_hWnd)
        return;
    // Kept so that SwitchTo applies the same mode to the next view instead of copying a ratio.
    zoomMode = kBatchZoomActual;
    zoomSlider.SetPos(zoomSlider.PositionFromZoom(100));
    ApplyZoom(100, 100, TRUE);
}

void CBatchViewTabManager::OnFit()
{
    // Until a before picture has given its size there is nothing to fit, and the mode stays as it
    // was.
    if (!hasZoomBar || !zoomSlider.m_hWnd || beforeWidth == 0 || beforeHeight == 0)
        return;
    zoomMode = kBatchZoomFit;
    const int p = FitPercent(beforeWidth, beforeHeight);
    zoomSlider.SetPos(zoomSlider.PositionFromZoom(p));
    ApplyZoom(p, 100, TRUE);
}

void CBatchViewTabManager::SetSmoothZoomOut(BOOL on)
{
    for (CEditDIBView* v : {&previewView, &beforeView, &afterView})
        v->SetSmoothZoomOut(on != FALSE);
}

void CBatchViewTabManager::EnableZoomBar(BOOL on)
{
    // Windows that were never made, as in a pane without the zoom bar, are passed over. The hold
    // button and the two parent buttons keep their state.
    for (CWnd* w : {static_cast<CWnd*>(&zoomLabel), static_cast<CWnd*>(&zoomSlider),
                    static_cast<CWnd*>(&actualSizeButton), static_cast<CWnd*>(&fitButton),
                    static_cast<CWnd*>(&navigatorButton)})
        if (w->m_hWnd)
            w->EnableWindow(on);
}

void CBatchViewTabManager::UpdateZoomLabel()
{
    if (zoomLabel.m_hWnd)
        zoomLabel.SetWindowText(FormatPercent(27087, GetZoomPercent()).c_str());
}

void CBatchViewTabManager::Layout(int W, int H)
{
    // WM_SIZE can arrive before CreateChildren has made anything to place.
    if (!currentView)
        return;
    if (tabs.m_hWnd)
    {
        tabs.MoveWindow(0, 0, W, std::max(0, H - 30));
        tabs.ShowWindow(tabsShown ? SW_SHOW : SW_HIDE);
    }
    const int f = tabsShown ? kTabStrip : 0;
    for (CEditDIBView* v : {&previewView, &beforeView, &afterView})
        if (v->m_hWnd)
        {
            // The view keeps 15 pixels free at each side and 40 below. In a pane of 800 by 600
            // with tabs shown it lies at 15, 40 and measures 770 by 520, ending at 560, above the
            // bar's row at 580. The lower bound of 0 keeps a tiny pane from giving negative sizes.
            v->MoveWindow(15, f + 10, std::max(0, W - 30), std::max(0, H - f - 50));
            v->ShowWindow(SW_HIDE);
        }
    currentView->ShowWindow(SW_SHOW);
    if (!hasZoomBar)
        return;
    RECT client{};
    GetClientRect(&client);
    // The bar is one row of 20 pixels at the bottom edge. The hold button and the label have fixed
    // places, and whatever stands right of the slider shifts with its ideal width: at a width of
    // 101, fit lands at 200, actual size at 220 and the navigator at 240.
    const int a = client.bottom - 20;
    holdButton.SetWindowPos(nullptr, 0, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    zoomLabel.MoveWindow(25, client.bottom - 17, 74, 17);
    const CSize s = zoomSlider.GetIdealSize();
    zoomSlider.MoveWindow(99, a, s.cx, s.cy - 1);
    fitButton.SetWindowPos(nullptr, 99 + s.cx, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    actualSizeButton.SetWindowPos(nullptr, 119 + s.cx, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    navigatorButton.SetWindowPos(nullptr, 139 + s.cx, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    button27089.SetWindowPos(nullptr, 164 + s.cx, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    button27088.SetWindowPos(nullptr, 184 + s.cx, a, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CBatchViewTabManager::OpenNavigator()
{
    // The navigator's button exists only with the zoom bar.
    if (!hasZoomBar || !currentView)
        return;
    // No monitor limit here, only the screen's top.
    OpenNavigatorWindow(m_hWnd, *currentView, currentView->GetImage(), navigatorWnd, navigatorButton.drag,
                        navigatorButton.m_hWnd, std::numeric_limits<int>::max());
}

void CBatchViewTabManager::CloseNavigator()
{
    // The handle may be stale if the window has already gone. Both copies are then cleared, the
    // pane's and the one in the button's drag state, so neither refers to a destroyed window.
    if (navigatorWnd && ::IsWindow(navigatorWnd))
        ::DestroyWindow(navigatorWnd);
    navigatorWnd = nullptr;
    navigatorButton.drag.navigatorWnd = nullptr;
    if (CWnd* parent = GetParent())
        parent->SetFocus();
}

BOOL CBatchViewTabManager::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam))
    {
    case kBatchActualSize: OnActualSize(); return TRUE;
    case kBatchFit: OnFit(); return TRUE;
    // This button and the next act on the parent, not on this pane, though they use the same
    // message numbers the pane handles for its own navigator. Posting lets the click finish first.
    case kBatchButton27089:
        if (CWnd* parent = GetParent())
            parent->PostMessage(kNavigatorOpen, 0, 0);
        return TRUE;
    case kBatchButton27088:
        if (CWnd* parent = GetParent())
            parent->PostMessage(kNavigatorClose, 0, 0);
        return TRUE;
    default: break;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CBatchViewTabManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (header->idFrom == kBatchTabs && header->code == NM_CLICK)
    {
        // Forced, since clicking the tab that is already selected should apply its zoom and layout
        // again; the control sends no TCN_SELCHANGE for that.
        SelectTab(tabs.GetCurSel(), TRUE);
        return TRUE;
    }
    if (header->idFrom == kBatchTabs && header->code == TCN_SELCHANGE)
    {
        SelectTab(tabs.GetCurSel(), TRUE);
        return TRUE;
    }
    if (header->idFrom == kBatchTabs && header->code == TCN_KEYDOWN)
    {
        const auto* key = reinterpret_cast<const NMTCKEYDOWN*>(lParam);
        // Steps from the selected tab and stops at the ends: with three tabs, right on index 2
        // stays at 2.
        int index = tabs.GetCurSel();
        if (key->wVKey == VK_LEFT)
            index = std::max(0, index - 1);
        else if (key->wVKey == VK_RIGHT)
            index = std::min(tabs.GetItemCount() - 1, index + 1);
        else
        {
            *result = 0;
            return TRUE;
        }
        SelectTab(index, TRUE);
        *result = 1;
        return TRUE;
    }
    if (header->code == TTN_NEEDTEXTW)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // With this flag idFrom holds the tool's window handle, not an id, which is why the
        // control id is looked up from it below.
        if (!(info->uFlags & TTF_IDISHWND))
            return FALSE;
        std::u16string text;
        switch (static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom))))
        {
        case kBatchHold: text = PaneText(26722); break;
        case kBatchNavigator: text = PaneText(26973); break;
        case kBatchActualSize: text = PaneText(26972); break;
        case kBatchFit: text = PaneText(26974); break;
        case kBatchButton27088: text = PaneText(27091); break;
        case kBatchButton27089: text = PaneText(27090); break;
        default: break;
        }
        // szText holds 80 characters, so at most 79 are copied and the last place is left for the
        // terminator. lpszText must point into the structure, because the local string is gone
        // when this returns.
        const size_t n = std::min<size_t>(text.size(), 79);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), info->szText);
        info->szText[n] = 0;
        info->lpszText = info->szText;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

LRESULT CBatchViewTabManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
    {
        // The base class handles the size first. Then the children are placed from the client
        // width and height packed into lParam.
        CWnd::WindowProc(message, wParam, lParam);
        Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    // The messages below belong to the zoom bar and its navigator; a pane without one passes them
    // to the base class.
    if (hasZoomBar)
    {
        if (message == kSliderMovedBatch)
        {
            // Moving the slider by hand ends fit and actual size, so the next tab switch copies
            // this ratio instead of computing one.
            zoomMode = kBatchZoomFree;
            ApplyZoom(zoomSlider.GetZoom(), 100, TRUE);
            return 0;
        }
        if (message == kNavigatorOpen)
        {
            OpenNavigator();
            return 0;
        }
        if (message == kNavigatorClose)
        {
            CloseNavigator();
            return 0;
        }
        // The navigator asks for an absolute scroll position. ScrollBy wants a distance, so the
        // present position is subtracted.
        if (message == 1046 && currentView && lParam)
        {
            const POINT* to = reinterpret_cast<const POINT*>(lParam);
            const POINT now = currentView->GetScrollPosition();
            currentView->ScrollBy(to->x - now.x, to->y - now.y, TRUE);
            return 0;
        }
        // The answer travels back through the caller's POINT, so this has to be sent, not posted,
        // for the caller to read it.
        if (message == 1050 && currentView && lParam)
        {
            *reinterpret_cast<POINT*>(lParam) = currentView->GetScrollPosition();
            return 0;
        }
        if (message == ZoomStaticUpdateMessage())
        {
            UpdateZoomLabel();
            return 0;
        }
    }
    if (message == WM_PAINT)
    {
        // Only marks these children for repainting; each draws in its own WM_PAINT later. The pane
        // itself is in the list but is skipped.
        for (CWnd* w : {static_cast<CWnd*>(this), static_cast<CWnd*>(&navigatorButton),
                        static_cast<CWnd*>(&actualSizeButton), static_cast<CWnd*>(&fitButton),
                        static_cast<CWnd*>(&zoomLabel), static_cast<CWnd*>(&holdButton)})
            if (w->m_hWnd && w != this)
                w->Invalidate(TRUE);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
