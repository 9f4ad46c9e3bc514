// The viewer pane: its children, tabs, labels, mode button, strip, layout,
// tooltips, colours and painting. Zoom and the navigator are in
// ViewTabManagerZoom.cpp.

#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/src/PaneTexts.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

namespace
{
// The tab indexes every pane shares.
int compareIndex = 0;
// With the compare tab present the indexes are 0, 1 and 2; ShowCompareTab sets them to -1, 0 and 1
// when it takes that tab away. Use these variables for a tab number, not constants.
int mainIndex = 1;
int previewIndex = 2;

constexpr int kBottomBar = 24;
constexpr int kStripHeight = 27;
constexpr int kButtonSide = 20;
// The mode button's width beyond its text: 10 and the button's own border
// and text margins, so that its text stays on one line.
constexpr int kModeButtonPadding = 24;
// The order counts: the list shows the texts in this order, and the index of the chosen entry goes
// to the host as the blend mode.
constexpr UINT kBlendModeTexts[16] = {26994, 26077, 26078, 26079, 26080, 26081, 26082, 26083,
                                      26084, 26085, 26086, 26795, 26796, 26933, 26087, 26088};
constexpr COLORREF kStripColours[8] = {0, 0, 0, 0, 0, 0, 0, 0};


// Measures on the screen's device context, so it works before the child windows exist. The font
// has to be the one the children get, or the widths taken from here would not fit their text.
int TextWidth(const std::u16string& text)
{
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return size.cx;
}

// The scheme's eight colours a flat combo and the zoom slider's edit take.
void StripColours(COLORREF out[8])
{
    const int entries[8] = {18, 19, 20, 21, 22, 23, 24, 25}; // colours of scheme entries 152, 154, 153, 155, 0, 156, 157, 255
    for (int i = 0; i < 8; ++i)
        out[i] = EditColour(entries[i]);
}

// Returns an object even when the window could not be made, so callers test m_hWnd and not just
// the pointer. The caller owns it; the pane's destructor deletes its four. The slider starts
// hidden, as WS_VISIBLE is not set.
CFancySlider* MakeSlider(CWnd& parent, UINT id, const std::u16string& caption, int minimum, int maximum, int value,
                         int option)
{
    auto* slider = new CFancySlider();
    HWND h = CreateWindowExW(0, u"CFancySlider", caption.c_str(), WS_CHILD, 0, 0, 160, 22, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!h)
        return slider;
    slider->SubclassWindow(h);
    InitFancySlider(*slider, minimum, maximum, value, option);
    return slider;
}
} // namespace

int CViewTabManager::CompareTabIndex() { return compareIndex; }
int CViewTabManager::MainTabIndex() { return mainIndex; }
int CViewTabManager::PreviewTabIndex() { return previewIndex; }

CViewTabManager::CViewTabManager() = default;

CViewTabManager::~CViewTabManager()
{
    delete opacitySlider;
    delete opacitySliderNarrow;
    delete featherSlider;
    delete featherSliderNarrow;
    if (toolIcon)
        DestroyIcon(toolIcon);
    // The navigator may have been destroyed already, so the handle is checked before use.
    if (navigatorWnd && ::IsWindow(navigatorWnd))
        ::DestroyWindow(navigatorWnd);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CViewTabManager::PreCreateWindow(CREATESTRUCTW& cs)
{
    // OnPaint fills the whole client area; clipping the children keeps that fill from painting
    // over them and flickering.
    cs.style |= WS_CLIPCHILDREN;
    cs.lpszClass = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr);
    return TRUE;
}

// Makes the bare pane. The children come from CreateChildren, which needs this window to exist.
BOOL CViewTabManager::Create(CWnd* parent, const RECT& rect, UINT id)
{
    return CWnd::Create(nullptr, u"ViewTabManager", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Builds the children once; the tab control's window marks that it has been done. Until that
// window exists Layout returns at once, so a size message that comes early does no harm. The last
// step, UpdateModeButton, gives the first real layout and therefore has to follow the views and
// the tabs.
void CViewTabManager::CreateChildren()
{
    if (!m_hWnd || tabs.m_hWnd)
        return;
    EnableToolTips(TRUE);
    HFONT gui = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto font = [&](CWnd& w) { w.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE); };

    metrics.labelWidth = TextWidth(PaneText(26147) + u":");
    // The button's caption changes between these two texts in ShowStripOptions without a new size,
    // so the wider one sets the width.
    metrics.selectionsWidth =
        std::max(TextWidth(PaneText(26146) + u":"), TextWidth(PaneText(26145) + u":"));

    // A check-style push button, so that it can look pressed.
    modeButton.Create(u"", WS_CHILD | BS_PUSHLIKE | BS_CHECKBOX, RECT{0, 0, 100, 20}, this, kPaneModeButton);
    font(modeButton);
    InitPanelToggleButton(modeButton, kModeButtonClicked, 26722);
    // The style is BS_CHECKBOX, which does not switch by itself; SelectTab sets the pressed state
    // from the tab shown.
    modeButton.SetCheck(0, FALSE);

    fullScreenButton.Create(u"", WS_CHILD, RECT{0, 0, kButtonSide, kButtonSide}, this, kPaneFullScreen);
    InitToolButton(fullScreenButton, kPaneFullScreen, 26126, TRUE, 16, 16);

    toolInfo.Create(WS_CHILD | WS_VISIBLE | 0x81, RECT{0, 0, 200, 16}, this, kPaneToolInfo);
    font(toolInfo);

    // Layout gives this control no place. The pane uses it for the tab count, the labels and the
    // current index.
    tabs.Create(WS_CHILD | TCS_BUTTONS | TCS_BOTTOM, RECT{0, 0, 10, 10}, this, kPaneTabs);

    histogramButton.Create(u"", WS_CHILD | BS_PUSHLIKE | BS_AUTOCHECKBOX, RECT{0, 0, kButtonSide, kButtonSide}, this,
                           kPaneHistogram);
    InitPanelIconButton(histogramButton, 27426, 27427, 0, 16, 16, 16, 16);
    if (histogramButtonVisible)
        histogramButton.ShowWindow(SW_SHOW);

    zoomSlider.EnableZoomCombo(TRUE);
    zoomSlider.SetLogarithmic(TRUE);
    zoomSlider.SetRange(2, 10000, 100);
    zoomSlider.Create(this, RECT{0, 0, 170, 21}, kPaneZoomSlider);
    zoomSlider.SetWindowText(u"ThumbSizeCtrl");
    zoomSlider.ShowWindow(SW_SHOW);

    struct Button
    {
        CVorButtonST* button;
        UINT id;
        UINT icon;
        bool visible;
        DWORD style;
    };
    // Buttons with BS_AUTOCHECKBOX switch their own state on a click, so OnCommand can read the
    // new state with GetCheck.
    const Button buttons[] = {
        {&navigatorButton, kPaneNavigator, 26105, false, 0},
        {&actualSizeButton, kPaneActualSize, 26133, true, 0},
        {&fitButton, kPaneFit, 26112, true, 0},
        {&useSelectionButton, kPaneUseSelection, 27270, false, BS_PUSHLIKE | BS_AUTOCHECKBOX},
        {&invertSelectionButton, kPaneInvertSelection, 27434, false, 0},
        {&selectionOutlineButton, kPaneSelectionOutline, 27271, false, BS_PUSHLIKE | BS_AUTOCHECKBOX},
    };
    for (const Button& b : buttons)
    {
        b.button->Create(u"", WS_CHILD | b.style | (b.visible ? WS_VISIBLE : 0), RECT{0, 0, kButtonSide, kButtonSide},
                         this, b.id);
        InitToolButton(*b.button, b.icon, 0, TRUE, 16, 16);
    }
    font(navigatorButton);
    font(actualSizeButton);
    font(fitButton);
    selectionsButton.Create(PaneText(26145).c_str(), WS_CHILD | BS_PUSHLIKE,
                            RECT{0, 0, std::max(metrics.selectionsWidth, 1), 20}, this, kPaneSelections);
    font(selectionsButton);
    InitPanelToggleButton(selectionsButton, 0, 26144);

    // Opacity and feather each have a wide and a narrow slider with the same range and start
    // value. Layout picks the pair that fits, so at most one of each is shown.
    opacitySlider = MakeSlider(*this, kPaneOpacity, PaneText(26906), 1, 100, 100, 33);
    opacitySliderNarrow = MakeSlider(*this, kPaneOpacityNarrow, PaneText(26906), 1, 100, 100, 34);
    featherSlider = MakeSlider(*this, kPaneFeather, PaneText(26957), 0, 500, 0, 33);
    featherSliderNarrow = MakeSlider(*this, kPaneFeatherNarrow, PaneText(26957), 0, 500, 0, 34);

    blendModeList.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{0, 0, 100, 200}, this,
                         kPaneBlendMode);
    font(blendModeList);
    int widest = 0;
    for (UINT id : kBlendModeTexts)
    {
        const std::u16string text = PaneText(id);
        blendModeList.AddString(text.c_str());
        widest = std::max(widest, TextWidth(text));
    }
    blendModeList.SetCurSel(0);
    // The list is made wide enough for its longest entry, and 40 more: a longest text of 90 gives
    // 130.
    metrics.blendListWidth = widest + 40;

    // Inserted in rising order, so that each index is the next free place at the time.
    tabs.InsertItem(compareIndex, PaneText(26710).c_str());
    tabs.InsertItem(mainIndex, PaneText(26711).c_str());
    tabs.InsertItem(previewIndex, PaneText(26603).c_str());
    // Set directly and not through SelectTab, so the host gets no tab notifications while the pane
    // is being built.
    currentView = &previewView;
    tabs.SetCurSel(previewIndex);

    struct View
    {
        CEditDIBView* view;
        UINT caption;
    };
    // The three views share one place and start visible; the layout at the end hides the two that
    // are not current.
    for (const View v : {View{&previewView, 26712}, View{&mainView, 26711}, View{&compareView, 26710}})
    {
        v.view->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 10, 10}, this, kViewTabManagerId);
        // Takes off the sunken edge and leaves the thin WS_BORDER line.
        v.view->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
        v.view->SetCaption(PaneText(v.caption).c_str());
    }
    useSelectionButton.SetCheck(1, FALSE);
    selectionOutlineButton.SetCheck(1, FALSE);
    selectionsButton.ShowWindow(SW_HIDE);
    ApplyColours();
    UpdateModeButton(); // its text and size, then the first layout
}

// ---- colours and painting ---------------------------------------------------------------------------------

void CViewTabManager::ApplyColours()
{
    zoomSlider.SetBkColor(EditColour(14));
    zoomSlider.SetEditBkColor(EditColour(17));
    zoomSlider.SetEditTextColor(EditColour(7));
    zoomSlider.SetTrackFrameColor(BlendColor(EditColour(1), RGB(255, 255, 255), 0.5));
    zoomSlider.SetTrackFillColor(EditColour(16));
    // The zoom control's combo and the blend list get the same eight colours, so that they look
    // alike.
    COLORREF eight[8];
    StripColours(eight);
    zoomSlider.SetComboColors(eight);
    if (blendModeList.m_hWnd)
        blendModeList.SetColors(eight);
    ApplyPanelButtonColorsLight(modeButton);
    ApplyPanelButtonColorsLight(selectionsButton);
}

// Fills the background, then draws the bottom line and, with the strip shown, its top line and
// label. Nothing else clears the pane, since WM_ERASEBKGND is answered without drawing, so the
// fill has to cover the whole client area.
void CViewTabManager::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    HBRUSH face = CreateSolidBrush(EditColour(14));
    FillRect(dc, &client, face);
    DeleteObject(face);
    HPEN pen = CreatePen(PS_SOLID, 1, EditColour(6));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, client.bottom - 1, nullptr);
    LineTo(dc, client.right, client.bottom - 1);
    if (toolStripVisible)
    {
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, client.right, 0);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, EditColour(7));
        SetBkMode(dc, TRANSPARENT);
        const std::u16string label = PaneText(26147);
        RECT box{2, 0, metrics.labelWidth + 2, kStripHeight - 1};
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    EndPaint(m_hWnd, &ps);
}

// ---- tabs ----------------------------------------------------------------------------------------------------

CEditDIBView* CViewTabManager::ViewOfTab(int tab, int* kind)
{
    // A removed compare tab has index -1, which is also what GetCurSel returns without a
    // selection. The second test keeps such a -1 from finding the compare view.
    if (tab == compareIndex && compareIndex >= 0)
    {
        *kind = kViewKindCompare;
        return &compareView;
    }
    if (tab == mainIndex)
    {
        *kind = kViewKindMain;
        return &mainView;
    }
    if (tab == previewIndex)
    {
        *kind = kViewKindPreview;
        return &previewView;
    }
    *kind = kViewKindNone;
    return nullptr;
}

// Switches to a tab and carries zoom and scroll position over, so that the same part of the
// picture stays in sight. The host hears twice: before the change with the old and new index, and
// at the end with the kind of view, when that view is already visible.
void CViewTabManager::SelectTab(int tab, BOOL force)
{
    // In edit mode each tab but the preview presses the button, otherwise just the compare tab
    // does. The main tab therefore shows it pressed in edit mode and released outside it.
    const bool pressed = editModeActive ? tab != previewIndex : tab == compareIndex;
    if (modeButton.m_hWnd)
        modeButton.SetCheck(pressed ? 1 : 0, TRUE);
    int kind = kViewKindNone;
    CEditDIBView* target = ViewOfTab(tab, &kind);
    // Without force, a tab whose view is already current ends here, and the host is not told. The
    // button's state has been set by then.
    if (!force && target && target == currentView)
        return;
    int num = 1, den = 1;
    POINT scroll{0, 0};
    if (currentView)
    {
        // Read before currentView changes, while it still names the view being left.
        currentView->GetZoom(&num, &den);
        scroll = currentView->GetScrollPosition();
    }
    if (tabs.m_hWnd)
        tabs.SetCurSel(tab);
    if (host)
        host->OnTabChanging(currentTab, tab);
    currentTab = tab;
    // A tab without a view leaves the former view in place, though currentTab and the host still
    // get the new number.
    if (target)
        currentView = target;
    if (currentView)
    {
        // Zoom goes first, because the scroll position is measured at the zoomed size. ScrollBy
        // takes a distance: to reach (300, 200) from (120, 200) it gets (180, 0).
        currentView->SetZoom(num, den, false);
        const POINT now = currentView->GetScrollPosition();
        if (now.x != scroll.x || now.y != scroll.y)
            currentView->ScrollBy(scroll.x - now.x, scroll.y - now.y, FALSE);
        for (CEditDIBView* v : {&previewView, &compareView, &mainView})
            if (v->m_hWnd)
                v->ShowWindow(v == currentView ? SW_SHOW : SW_HIDE);
    }
    if (host)
        host->OnTabShown(kind);
}

// Gives another tab's view the current zoom and scroll position without showing it. Nothing
// happens without a current view, or when the tab has none.
void CViewTabManager::CopyViewPosition(int tab)
{
    if (!currentView)
        return;
    int num = 1, den = 1;
    currentView->GetZoom(&num, &den);
    const POINT scroll = currentView->GetScrollPosition();
    int kind = kViewKindNone;
    CEditDIBView* target = ViewOfTab(tab, &kind);
    if (!target)
        return;
    target->SetZoom(num, den, false);
    const POINT now = target->GetScrollPosition();
    if (now.x != scroll.x || now.y != scroll.y)
        target->ScrollBy(scroll.x - now.x, scroll.y - now.y, FALSE);
}

// Changes the visible view between main and preview and keeps the position. Tab, mode button and
// host are left alone, so currentTab may afterwards name another view than currentView.
void CViewTabManager::SwapNavigationView(BOOL toMain)
{
    CEditDIBView* from = toMain ? &previewView : &mainView;
    CEditDIBView* to = toMain ? &mainView : &previewView;
    int num = 1, den = 1;
    from->GetZoom(&num, &den);
    const POINT scroll = from->GetScrollPosition();
    to->SetZoom(num, den, false);
    const POINT now = to->GetScrollPosition();
    if (now.x != scroll.x || now.y != scroll.y)
        to->ScrollBy(scroll.x - now.x, scroll.y - now.y, FALSE);
    currentView = to;
    for (CEditDIBView* v : {&previewView, &compareView, &mainView})
        if (v->m_hWnd)
            v->ShowWindow(v == to ? SW_SHOW : SW_HIDE);
}

// Renames a tab by deleting it and inserting it anew at the same index. An index below zero, as
// the compare tab has while removed, is ignored.
void CViewTabManager::ReplaceTab(int index, const std::u16string& label)
{
    if (!tabs.m_hWnd || index < 0)
        return;
    const int selected = tabs.GetCurSel();
    tabs.DeleteItem(index);
    tabs.InsertItem(index, label.c_str());
    // Deleting the selected tab loses the selection, so it is put back. SetCurSel sends no
    // TCN_SELCHANGE, and so SelectTab does not run for a mere change of label.
    if (selected >= 0)
        tabs.SetCurSel(selected);
    RECT client{};
    GetClientRect(&client);
    Layout(client);
}

void CViewTabManager::SetCompareTabLabel(const WCHAR* detail)
{
    std::u16string label = PaneText(26710);
    // Null leaves the bare label; a detail is added in brackets after a further text.
    if (detail)
        label += u" (" + PaneText(26713) + u" " + std::u16string(detail) + u")";
    ReplaceTab(compareIndex, label);
}

void CViewTabManager::SetMainTabLabel(const WCHAR* detail, BOOL alternate)
{
    std::u16string label;
    // The alternate label stands alone and ignores the detail.
    if (alternate)
        label = PaneText(27070);
    else
    {
        label = PaneText(26711);
        if (detail && *detail)
            label += u" (" + PaneText(26713) + u": " + std::u16string(detail) + u")";
    }
    ReplaceTab(mainIndex, label);
}

void CViewTabManager::SetPreviewTabLabel(const WCHAR* detail)
{
    std::u16string label = PaneText(26603);
    if (detail)
        label += u": " + std::u16string(detail);
    ReplaceTab(previewIndex, label);
}

void CViewTabManager::ShowPreviewTab(BOOL on)
{
    if (tabs.m_hWnd)
    {
        if (on)
        {
            // The preview tab is the last one, so the count tells whether it is there: with index
            // 2, two tabs mean it is gone and three that it is present.
            if (tabs.GetItemCount() <= previewIndex)
                tabs.InsertItem(previewIndex, PaneText(26603).c_str());
        }
        else if (tabs.GetItemCount() > previewIndex)
            tabs.DeleteItem(previewIndex);
    }
    // The button's caption depends on the number of tabs.
    UpdateModeButton();
}

void CViewTabManager::ShowCompareTab(BOOL on)
{
    if (on)
    {
        RestoreTabs();
        return;
    }
    if (compareTabRemoved)
        return;
    // The delete needs the old index, so it comes before the renumbering.
    if (tabs.m_hWnd)
        tabs.DeleteItem(compareIndex);
    compareTabRemoved = 1;
    compareIndex = -1;
    mainIndex = 0;
    previewIndex = 1;
    UpdateModeButton();
}

// Rebuilds the three tabs with their plain labels: details added to a label are lost, a hidden
// preview tab comes back, and the selection is not restored here. It does nothing unless the
// compare tab had been removed.
void CViewTabManager::RestoreTabs()
{
    if (!compareTabRemoved)
        return;
    compareIndex = 0;
    mainIndex = 1;
    previewIndex = 2;
    if (tabs.m_hWnd)
    {
        tabs.DeleteAllItems();
        tabs.InsertItem(compareIndex, PaneText(26710).c_str());
        tabs.InsertItem(mainIndex, PaneText(26711).c_str());
        tabs.InsertItem(previewIndex, PaneText(26603).c_str());
    }
    compareTabRemoved = 0;
    UpdateModeButton();
}

// Chooses the caption, fits the button to it and lays out the pane again, as the neighbours in the
// bottom row are placed from the button's width. A text 60 wide gives a button of 84. The button
// also ends up released, whichever tab is shown, until SelectTab sets it.
void CViewTabManager::UpdateModeButton()
{
    if (!modeButton.m_hWnd)
        return;
    // The variant wins; otherwise fewer than three tabs select a caption of their own.
    const UINT id = modeButtonVariant ? 27414 : (tabs.m_hWnd && tabs.GetItemCount() < 3 ? 27413 : 27415);
    const std::u16string text = PaneText(id);
    modeButton.SetWindowPos(nullptr, 0, 0, TextWidth(text) + kModeButtonPadding, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    modeButton.SetWindowText(text.c_str());
    modeButton.SetCheck(0, FALSE);
    RECT client{};
    GetClientRect(&client);
    Layout(client);
    modeButton.RedrawWindow();
}

void CViewTabManager::SetModeButtonVariant(BOOL on)
{
    modeButtonVariant = on ? 1 : 0;
    // The histogram button is shown just when the variant is off. Setting the flag is enough,
    // since the layout that follows applies it.
    histogramButtonVisible = on ? 0 : 1;
    UpdateModeButton();
}

// ---- pictures ------------------------------------------------------------------------------------------------

void CViewTabManager::SetCompareImage(CDIBPtr picture)
{
    compareView.ReplaceImage(picture, true);
    if (picture.IsNull())
        compareView.SetImage(CDIBPtr(), 0, 0, 0);
    // The host gets the picture even when it is null, so that its histogram follows the view.
    if (host)
        host->SetHistogramImage(picture, kViewKindCompare);
}

void CViewTabManager::SetPreviewImage(CDIBPtr picture)
{
    previewView.ReplaceImage(picture, true);
    if (picture.IsNull())
        previewView.SetImage(CDIBPtr(), 0, 0, 0);
}

// ---- the strip -------------------------------------------------------------------------------------------------

void CViewTabManager::ShowToolStrip(BOOL on)
{
    // Set first, because the layout started below reads it to reserve the strip's height.
    toolStripVisible = on ? 1 : 0;
    const int show = on ? SW_SHOW : SW_HIDE;
    CFancySlider* opacity = metrics.wide ? opacitySlider : opacitySliderNarrow;
    if (opacity && opacity->m_hWnd)
        opacity->ShowWindow(show);
    if (blendModeList.m_hWnd)
        blendModeList.ShowWindow(show);
    if (selectionsButton.m_hWnd)
        selectionsButton.ShowWindow(show);
    RECT client{};
    GetClientRect(&client);
    // Goes through OnSize and not just Layout: the strip changes the height of the views, so the
    // host has to refit the picture too.
    OnSize(client.right, client.bottom);
    if (on)
        UpdateWindow();
}

void CViewTabManager::ShowStripOptions(BOOL on)
{
    const int show = on ? SW_SHOW : SW_HIDE;
    useSelectionButton.ShowWindow(show);
    // Shown before the layout, which finds out from the sliders' visibility whether the feather
    // group takes part. The width chosen by the last layout decides which of the two appears.
    if (featherSlider && featherSlider->m_hWnd)
        featherSlider->ShowWindow(on && metrics.wide ? SW_SHOW : SW_HIDE);
    if (featherSliderNarrow && featherSliderNarrow->m_hWnd)
        featherSliderNarrow->ShowWindow(on && !metrics.wide ? SW_SHOW : SW_HIDE);
    invertSelectionButton.ShowWindow(show);
    selectionsButton.SetWindowText(PaneText(on ? 26146 : 26145).c_str());
    // The shown options take their places in the strip at once.
    RECT client{};
    GetClientRect(&client);
    Layout(client);
}

void CViewTabManager::ResetToolStrip()
{
    blendModeList.SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so the host is told directly.
    if (host)
        host->SetBlendMode(0);
    // Both sliders get the value, so that a later change between wide and narrow still shows 100.
    if (opacitySlider)
        opacitySlider->SetPos(100);
    if (opacitySliderNarrow)
        opacitySliderNarrow->SetPos(100);
}

void CViewTabManager::ShowOutlineButton(BOOL on) { selectionOutlineButton.ShowWindow(on ? SW_SHOW : SW_HIDE); }
BOOL CViewTabManager::IsOutlineButtonChecked() const { return selectionOutlineButton.GetCheck() != 0; }
void CViewTabManager::ShowSelectionsButton(BOOL on) { selectionsButton.ShowWindow(on ? SW_SHOW : SW_HIDE); }

void CViewTabManager::ClearSelections()
{
    for (CEditDIBView* v : {&mainView, &previewView})
    {
        ViewOptions o;
        // Read, changed and written back, so that the other options keep their values. The compare
        // view is not touched.
        v->GetViewOptions(&o);
        o.showSelection = 0;
        v->SetViewOptions(&o);
        v->ReplaceSelection(nullptr);
        v->StopAntsTimer();
    }
}

void CViewTabManager::ResetViewCaches()
{
    for (CEditDIBView* v : {&mainView, &previewView})
    {
        // Empties the mask in place and keeps it attached, unlike ClearSelections, which replaces
        // it with null.
        if (CSelectionMask* s = v->GetSelection())
            s->Clear();
        v->Invalidate(FALSE);
    }
    ShowOutlineButton(FALSE);
}

// ---- tool information -------------------------------------------------------------------------------------

void CViewTabManager::SetToolInfo(const ToolInfoRecord* record)
{
    if (record)
    {
        // Kept as a copy, so that ShowDefaultToolInfo can bring it back later. Passing null
        // forgets the copy but leaves the text on display.
        savedToolInfo = *record;
        hasSavedToolInfo = 1;
        ShowToolInfo(*record);
    }
    else
        hasSavedToolInfo = 0;
}

void CViewTabManager::ShowDefaultToolInfo(BOOL builtIn)
{
    if (builtIn)
        ShowToolInfo(kBuiltInToolInfo);
    else if (hasSavedToolInfo)
        ShowToolInfo(savedToolInfo);
}

void CViewTabManager::ShowToolInfo(const ToolInfoRecord& record)
{
    // The pane owns the icon: each call destroys the one before, and the destructor the last.
    // Clearing the handle next keeps a record without an icon from showing a destroyed one.
    if (toolIcon)
        DestroyIcon(toolIcon);
    toolIcon = nullptr;
    if (record.iconId)
        toolIcon = LoadSizedIcon(AfxGetResourceHandle(), record.iconId, 16, 16);
    const std::u16string title = record.titleId ? PaneText(record.titleId) : std::u16string();
    const std::u16string text = record.textId ? PaneText(record.textId) : std::u16string();
    toolInfo.SetInfo(toolIcon, title, text);
}

// ---- layout -----------------------------------------------------------------------------------------------------

void CViewTabManager::Layout(const RECT& rect)
{
    // Without the tabs there are no finished children to place.
    if (!tabs.m_hWnd)
        return;
    const int R = rect.right;
    IEditEngine* engine = currentView ? currentView->GetEditMgr() : nullptr;
    // In the effects browser the bottom bar has no height. The views then reach the lower edge,
    // and the row of buttons falls just below it, out of sight.
    const int bottomBar = engine && engine->IsEffectsBrowser() ? 0 : kBottomBar;
    const int strip = toolStripVisible ? kStripHeight : 0;
    // A pane 600 high with the strip leaves 600 - 24 - 27 = 549 for the views and puts the bottom
    // row at 27 + 549 + 1 = 577.
    const int viewHeight = (rect.bottom - rect.top) - bottomBar - strip;
    const int rowY = strip + viewHeight + 1;
    auto place = [&](CWnd& w, int x, int y, int cx, int cy, UINT flags) {
        if (w.m_hWnd)
            ::SetWindowPos(w.m_hWnd, nullptr, x, y, cx, cy, flags | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    constexpr UINT kMoveOnly = SWP_NOSIZE;
    place(modeButton, 3, rowY + 1, 0, 0, kMoveOnly | (modeButtonEnabled ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    RECT mode{};
    int m = 3;
    if (modeButton.m_hWnd && modeButtonEnabled)
    {
        // The button's real width is used, as UpdateModeButton fits it to the text. A width of 84
        // gives m = 87, the full-screen button at 89 and the histogram button at 112; with the
        // mode button off, the others move left.
        modeButton.GetWindowRect(&mode);
        m = 3 + (mode.right - mode.left);
    }
    // The hidden views get the same rectangle, so a later change of tab needs no new layout. The
    // height is kept from going negative in a very small pane.
    for (CEditDIBView* v : {&previewView, &compareView, &mainView})
        place(*v, 0, strip, rect.right - rect.left, std::max(0, viewHeight),
              v == currentView ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    place(fullScreenButton, m + 2, rowY + 1, 0, 0, kMoveOnly | SWP_SHOWWINDOW);
    int x0 = m + 25;
    if (histogramButtonVisible)
    {
        place(histogramButton, m + 25, rowY + 1, 0, 0, kMoveOnly | SWP_SHOWWINDOW);
        x0 = m + 25 + kButtonSide;
    }
    // The right half is placed from the right edge inwards. With R = 800 and a slider 170 wide:
    // fit at 775, actual size at 752, slider at 579, navigator at 556, outline button at 533.
    place(fitButton, R - 25, rowY + 1, 0, 0, kMoveOnly);
    place(actualSizeButton, R - 48, rowY + 1, 0, 0, kMoveOnly);
    const CSize sliderSize = zoomSlider.m_hWnd ? zoomSlider.GetIdealSize() : CSize(170, 21);
    const int xs = R - 51 - sliderSize.cx;
    place(zoomSlider, xs, rowY, sliderSize.cx, sliderSize.cy, 0);
    // The navigator button shows when the current view can scroll and zooming is enabled.
    const bool canScroll = currentView && currentView->CanScroll();
    place(navigatorButton, xs - 23, rowY + 1, 0, 0,
          kMoveOnly | (canScroll && zoomEnabled ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // Takes what is left between the two groups, less 25 for the outline button. From 132 to the
    // navigator at 556 that is 399; a narrow pane gives zero.
    place(toolInfo, x0, rowY + 2, std::max(0, (xs - 23) - x0 - 25), 16, 0);
    place(selectionOutlineButton, xs - 46, rowY + 1, 0, 0, kMoveOnly);

    // The strip: wide sliders while they fit, else the narrow ones.
    auto visible = [](CFancySlider* s) { return s && s->m_hWnd && s->IsWindowVisible(); };
    const bool opacityShown = visible(opacitySlider) || visible(opacitySliderNarrow) || toolStripVisible;
    // Read before the sliders are shown or hidden below. Either width counts, so the state
    // survives a change from one to the other.
    const bool featherShown = visible(featherSlider) || visible(featherSliderNarrow);
    // Stores the widths of one slider pair and the space left over. The feather group is counted
    // even while hidden, so showing it does not by itself change the choice between wide and
    // narrow.
    auto measure = [&](bool wide) {
        CFancySlider* o = wide ? opacitySlider : opacitySliderNarrow;
        CFancySlider* f = wide ? featherSlider : featherSliderNarrow;
        metrics.opacityWidth = o ? o->GetTotalSize().cx : 0;
        metrics.featherWidth = f ? f->GetTotalSize().cx : 0;
        metrics.slack = R - rect.left -
                        (metrics.leftMargin + metrics.labelWidth + metrics.blendListWidth + metrics.opacityWidth +
                         metrics.selectionsWidth + metrics.featherWidth + metrics.useSelectionWidth +
                         metrics.invertWidth + 9 * metrics.gap);
    };
    measure(true);
    // At least one pixel must be left for the wide pair. Otherwise the widths are measured again,
    // since the positions below are built from them.
    if (metrics.slack >= 1)
        metrics.wide = 1;
    else
    {
        metrics.wide = 0;
        measure(false);
    }
    CFancySlider* opacityWide = opacitySlider;
    CFancySlider* opacityNarrow = opacitySliderNarrow;
    CFancySlider* featherWide = featherSlider;
    CFancySlider* featherNarrow = featherSliderNarrow;
    auto showIf = [&](CFancySlider* s, bool on) {
        if (s && s->m_hWnd)
            s->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    showIf(opacityWide, metrics.wide && opacityShown && toolStripVisible);
    showIf(opacityNarrow, !metrics.wide && opacityShown && toolStripVisible);
    showIf(featherWide, metrics.wide && featherShown);
    showIf(featherNarrow, !metrics.wide && featherShown);
    int x = metrics.leftMargin + metrics.labelWidth + 2 * metrics.gap;
    // For a drop-down list the height includes the opened list, hence 200 in a strip of 27.
    place(blendModeList, x, 3, metrics.blendListWidth, 200, 0);
    x += metrics.blendListWidth + metrics.gap;
    CFancySlider* opacity = metrics.wide ? opacityWide : opacityNarrow;
    if (opacity && opacity->m_hWnd)
    {
        const CSize s = opacity->GetTotalSize();
        ::SetWindowPos(opacity->m_hWnd, nullptr, x, 2, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The spare space goes in here, which moves the selections button and what follows towards the
    // right edge. A negative rest counts as zero, so the items do not overlap.
    x += std::max(0, metrics.slack) + metrics.opacityWidth + 2 * metrics.gap;
    place(selectionsButton, x, 4, 0, 0, kMoveOnly);
    x += metrics.selectionsWidth + metrics.gap;
    if (featherShown)
    {
        CFancySlider* feather = metrics.wide ? featherWide : featherNarrow;
        if (feather && feather->m_hWnd)
        {
            const CSize s = feather->GetTotalSize();
            ::SetWindowPos(feather->m_hWnd, nullptr, x, 2, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        x += metrics.featherWidth + metrics.gap;
        place(useSelectionButton, x, 4, 0, 0, kMoveOnly);
        x += 20 + metrics.gap;
        place(invertSelectionButton, x, 4, 0, 0, kMoveOnly);
    }
    // The histogram button was placed above only if visible; this step also hides it when the flag
    // is off.
    place(histogramButton, 0, 0, 0, 0,
          SWP_NOMOVE | SWP_NOSIZE | (histogramButtonVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    ::InvalidateRect(m_hWnd, &rect, TRUE);
    // Paints at once, without waiting for the message queue.
    UpdateWindow();
}

void CViewTabManager::OnSize(int cx, int cy)
{
    // Laid out first, so that the host refits the picture to the views' new size.
    Layout(RECT{0, 0, cx, cy});
    if (host)
        host->RefitAfterResize();
    IEditEngine* engine = currentView ? currentView->GetEditMgr() : nullptr;
    if (engine && engine->IsEffectsBrowser())
        engine->RefreshPreview(TRUE);
}

// ---- commands and notifications ------------------------------------------------------------------------------

BOOL CViewTabManager::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id)
    {
    // Zoom commands are handled by the pane itself and work without a host; the other commands
    // need one and go to the base class if there is none.
    case kPaneActualSize: OnActualSize(); return TRUE;
    case kPaneFit: FitZoom(kFitWhole, FALSE); return TRUE;
    default: break;
    }
    if (!host)
        return CWnd::OnCommand(wParam, lParam);
    switch (id)
    {
    case kPaneHistogram:
        // When the toggle returns true, the host gets the compare and main pictures before the
        // repaint, so that it draws current data.
        if (host->ToggleHistogram())
        {
            host->SetHistogramImage(compareView.GetImage(), kViewKindCompare);
            host->SetHistogramImage(mainView.GetImage(), kViewKindMain);
            host->RepaintHistogram();
        }
        return TRUE;
    case kPaneUseSelection: host->SetUseSelection(useSelectionButton.GetCheck() != 0); return TRUE;
    case kPaneSelectionOutline: host->ShowSelectionOutline(selectionOutlineButton.GetCheck() != 0); return TRUE;
    case kPaneBlendMode:
        // A combo box sends several notifications under this id; just a new choice counts.
        if (code == CBN_SELCHANGE)
            host->SetBlendMode(blendModeList.GetCurSel());
        return TRUE;
    case kPaneNextImage: host->ShowNextImage(); return TRUE;
    case kPanePreviousImage: host->ShowPreviousImage(); return TRUE;
    case kPaneFullScreen: host->ShowFullScreenPreview(); return TRUE;
    case kPaneInvertSelection: host->InvertSelection(); return TRUE;
    case kPaneSelections: host->OpenSelections(); return TRUE;
    default: break;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CViewTabManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (header->idFrom == kPaneTabs && header->code == TCN_SELCHANGE)
    {
        // Forced, because SwapNavigationView may have made the target current already; the host
        // must hear of the change all the same.
        SelectTab(tabs.GetCurSel(), TRUE);
        return TRUE;
    }
    if (header->idFrom == kPaneTabs && header->code == TCN_KEYDOWN)
    {
        const auto* key = reinterpret_cast<const NMTCKEYDOWN*>(lParam);
        // Arrow keys move one tab and stop at the ends: with three tabs, right on index 2 stays at
        // 2 and left on 0 stays at 0. Other keys change nothing.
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
        // With this flag idFrom holds the tool's window handle, from which the control id is taken
        // below; without it the id could not be found that way.
        if (!(info->uFlags & TTF_IDISHWND))
            return FALSE;
        ::SendMessageW(header->hwndFrom, TTM_SETMAXTIPWIDTH, 0, 800);
        ::SendMessageW(header->hwndFrom, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
        std::u16string text;
        switch (id)
        {
        case kPaneNavigator: text = PaneText(26973); break;
        case kPaneActualSize: text = PaneText(26972); break;
        case kPaneFit: text = PaneText(26974); break;
        case kPaneHistogram: text = PaneText(27063); break;
        case kPaneUseSelection: text = PaneText(26075); break;
        // The tip names what a click would do, so it depends on the button's state.
        case kPaneSelectionOutline: text = PaneText(selectionOutlineButton.GetCheck() ? 26163 : 26076); break;
        case kPaneInvertSelection: text = PaneText(26149); break;
        case kPaneToolInfo:
            // Without a title there is no tip.
            if (!toolInfo.GetTitleOrNull())
                return FALSE;
            text = toolInfo.GetTitleOrNull();
            break;
        default: break;
        }
        // szText holds 80 characters, so the text is cut at 79 to leave room for the terminator.
        // It is copied there because the local string is gone when the control reads it.
        const size_t n = std::min<size_t>(text.size(), 79);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), info->szText);
        info->szText[n] = 0;
        info->lpszText = info->szText;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

LRESULT CViewTabManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        CWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    // Reported as done without drawing, since OnPaint fills everything; a separate erase would
    // flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: OnPaint(); return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    // Goes on to the base class after the colours have been taken over.
    case WM_SYSCOLORCHANGE:
        ApplyColours();
        toolInfo.Render();
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, EditColour(12));
        SetTextColor(dc, EditColour(13));
        // The returned brush belongs to the colour set. Windows uses it after this call and does
        // not delete it, so a brush made here would leak.
        return reinterpret_cast<LRESULT>(GetEditColors().BrushOf(12));
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, EditColour(14));
        SetTextColor(dc, EditColour(7));
        return reinterpret_cast<LRESULT>(GetEditColors().BrushOf(14));
    }
    case kSliderMoved: return OnSliderMoved(reinterpret_cast<HWND>(wParam));
    case kNavigatorOpen: OpenNavigator(); return 0;
    case kNavigatorClose: CloseNavigator(); return 0;
    case kModeButtonClicked:
        if (wParam == kPaneModeButton && host)
        {
            // The button sends its wish and the host changes the tab; a non-zero value asks for
            // compare. Without a host the click has no effect here.
            if (lParam)
                host->SelectCompareTab();
            else
                host->SelectViewTab();
        }
        return 0;
    case 1046: // the navigator steers: scroll the current view there
        if (currentView && lParam)
        {
            const POINT* to = reinterpret_cast<const POINT*>(lParam);
            // The message brings the wanted position, but ScrollBy takes a distance, so the
            // current position is subtracted.
            const POINT now = currentView->GetScrollPosition();
            currentView->ScrollBy(to->x - now.x, to->y - now.y, TRUE);
        }
        return 0;
    case 1050: // the navigator asks where the view is
        if (currentView && lParam)
            *reinterpret_cast<POINT*>(lParam) = currentView->GetScrollPosition();
        return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
