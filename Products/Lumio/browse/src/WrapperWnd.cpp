#include "Products/Lumio/browse/WrapperWnd.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/ui/BasePane.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/dock/Workspace.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "Products/Lumio/browse/PreviewCtrl.h"
#include "Products/Lumio/browse/ThumbSizeCtrl.h"
#include "Products/Lumio/browse/TocPane.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr const WCHAR* kWrapperClass = u"LumioFileListWrapper";
constexpr const WCHAR* kWrapperPaneClass = u"LumioViewPane2";
constexpr const WCHAR* kCaptionClass = u"LumioFilterCaptionBar";
constexpr int kCaptionTextInset = 4;

void RegisterPlainClass(LPCWSTR name, UINT style = 0)
{
    WNDCLASSW wc{};
    if (::GetClassInfoW(AfxGetInstanceHandle(), name, &wc))
        return;
    wc.style = style;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    ::RegisterClassW(&wc);
}

UINT ToolBarMenuMessage()
{
    static const UINT message = ::RegisterWindowMessageW(BCGM_TOOLBARMENU_NAME);
    return message;
}

// Shows the first sub-menu of `menu` through the kit's context-menu manager
// (the plain menu loop without one) with `owner` as its command target.
void TrackMenu(HMENU menu, int x, int y, HWND owner)
{
    HMENU popup = ::GetSubMenu(menu, 0);
    if (!popup)
        return;
    if (CBCGPContextMenuManager* manager = GetContextMenuManager())
        manager->TrackPopupMenu(popup, x, y, owner);
    else
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
}

bool IsWindowOf(const CWnd* w) { return w && w->GetSafeHwnd() && ::IsWindow(w->GetSafeHwnd()); }

HMENU IdOf(UINT id) { return reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)); }

// The styles whose cells have no thumbnail to size: details, list, icons.
bool HidesSizeStrip(int style)
{
    return style == CFileListControllerBase::kStyleDetails || style == CFileListControllerBase::kStyleList ||
           style == CFileListControllerBase::kStyleIcons;
}
} // namespace

// ---- the caption bar -------------------------------------------------------------------------------

BOOL CFilterCaptionBar::Create(CWnd* parent, UINT id)
{
    RegisterPlainClass(kCaptionClass);
    return CreateEx(0, kCaptionClass, u"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 100, kBarHeight,
                    parent ? parent->GetSafeHwnd() : nullptr, IdOf(id));
}

void CFilterCaptionBar::SetText(const CString& value)
{
    text = value;
    if (m_hWnd)
        Invalidate();
}

LRESULT CFilterCaptionBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND: return 1; // painted whole in WM_PAINT
    case WM_PAINT: Paint(); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFilterCaptionBar::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A gradient between one colour: a solid fill.
    DrawGradientRect(dc.m_hDC, &client, GetSchemeColor<207>(), GetSchemeColor<207>(), /*horizontal=*/true, false);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSchemeColor<208>());
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    CRect textArea = client;
    textArea.left += kCaptionTextInset;
    ::DrawTextW(dc.m_hDC, text, -1, &textArea, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc.m_hDC, oldFont);
}

// ---- the list's tool bar ---------------------------------------------------------------------------

void CFileListToolBar::ShowBar(BOOL show)
{
    if (!m_hWnd)
        return;
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (CWnd* parent = GetParent())
        parent->PostMessage(kShownMessage, show ? 1 : 0, 0);
}

// ---- the view pane ---------------------------------------------------------------------------------

CViewPane2::CViewPane2(const ViewPaneOptions& o) : options(o) {}

CViewPane2::~CViewPane2()
{
    // The children go before the pane's window.
    preview.reset();
    toolBar.reset();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CViewPane2::Create(CWnd* parent, UINT id)
{
    RegisterPlainClass(kWrapperPaneClass);
    return CreateEx(0, kWrapperPaneClass, u"ViewPane2", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 100, 100,
                    parent ? parent->GetSafeHwnd() : nullptr, IdOf(id));
}

void CViewPane2::SetCurrentItem(const CString& path)
{
    current = path;
    if (preview)
        preview->SchedulePreview(path, FALSE);
}

void CViewPane2::CreateChildren()
{
    preview = std::make_unique<CPreviewCtrl>(PreviewCtrlOptions{.options = options.options});
    if (!preview->Create(this, u"PreviewCtrl2", kPreviewId))
        preview.reset();
    toolBar = std::make_unique<CLumioToolBar>();
    // A flat bar without a gripper and without a title.
    if (toolBar->Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, kToolBarId))
    {
        toolBar->LoadToolBar(kToolBarButtons);
        toolBar->SetDefaultButtons();
        toolBar->RestoreOriginalState();
        toolBar->SetWindowText(u"");
        stripHeight = HIWORD(toolBar->SendMessage(TB_GETBUTTONSIZE)) + CWrapperWnd::kBarPadding;
    }
    else
    {
        toolBar.reset();
        stripHeight = 0;
    }
    LayoutChildren();
    if (preview)
        preview->SchedulePreview(current, FALSE);
}

void CViewPane2::OnShown(bool show)
{
    if (show && !preview && !toolBar)
        CreateChildren();
    else if (toolBar && toolBar->GetSafeHwnd())
        toolBar->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CViewPane2::LayoutChildren()
{
    CRect client;
    GetClientRect(&client);
    const int strip = std::min(stripHeight, client.Height());
    if (preview && preview->GetSafeHwnd())
        preview->MoveWindow(0, 0, client.Width(), client.Height() - strip);
    if (toolBar && toolBar->GetSafeHwnd())
    {
        // The bar keeps its own width, centred in the strip.
        CSize size;
        toolBar->SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        const int width = std::min(static_cast<int>(size.cx), client.Width());
        toolBar->MoveWindow((client.Width() - width) / 2, client.Height() - strip, width, strip);
    }
}

void CViewPane2::EraseStrip(HDC dc)
{
    CRect client;
    GetClientRect(&client);
    CRect strip = client;
    strip.top = std::max(client.top, client.bottom - stripHeight);
    if (!toolBar)
        strip = client; // before the first show the gradient fills the pane
    if (toolBar && toolBar->UsesStyleColor())
    {
        HBRUSH brush = ::CreateSolidBrush(toolBar->GetBackColor());
        ::FillRect(dc, &strip, brush);
        ::DeleteObject(brush);
    }
    else
        DrawGradientRect(dc, &strip, GetSchemeColor<125>(), GetSchemeColor<126>(), /*horizontal=*/false, false);
}

void CViewPane2::ShowContextMenu(int x, int y)
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
    HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            ::DestroyMenu(menu);
        return;
    }
    int mode = CPreviewCtrl::kFitted;
    if (options.options)
        mode = options.options->GetBrowserOptions().Lock()->previewMode;
    if (mode >= 0 && mode < static_cast<int>(std::size(kModeCommands)))
        ::CheckMenuItem(popup, kModeCommands[mode], MF_BYCOMMAND | MF_CHECKED);
    for (int position = kLastPaneItem; position >= kFirstPaneItem; --position)
        ::DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
    if (!IsFeatureAvailable(kInfoFeature))
    {
        for (const UINT command : kInfoCommands)
            if (RemoveMenuItemById(popup, command))
                ::DeleteMenu(popup, command, MF_BYCOMMAND); // an item of the menu itself
        RemoveDuplicateSeparators(popup);
    }
    TrackMenu(menu, x, y, options.frame ? options.frame : m_hWnd);
    ::DestroyMenu(menu);
}

LRESULT CViewPane2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND: EraseStrip(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_SHOWWINDOW: OnShown(wParam != 0); break;
    case WM_WINDOWPOSCHANGED:
        // The wrapper shows and hides the pane as it places it.
        if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam))
            if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
                OnShown((pos->flags & SWP_SHOWWINDOW) != 0);
        break;
    case WM_SIZE:
        CWnd::WindowProc(message, wParam, lParam);
        LayoutChildren();
        return 0;
    case WM_CONTEXTMENU: ShowContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_COMMAND:
        if (options.frame && ::IsWindow(options.frame))
            return ::SendMessageW(options.frame, WM_COMMAND, wParam, lParam);
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the wrapper -----------------------------------------------------------------------------------

// The rectangle still free while the parts are placed. The window layer
// has no deferred batch of moves, so each part moves at once.
struct CWrapperWnd::Area
{
    CRect client;
    CRect free;
    void Place(CWnd* w, int x, int y, int cx, int cy, bool show)
    {
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        ::SetWindowPos(w->GetSafeHwnd(), nullptr, x, y, std::max(cx, 0), std::max(cy, 0), flags);
    }
    void Hide(CWnd* w) { ::ShowWindow(w->GetSafeHwnd(), SW_HIDE); }
};

CWrapperWnd::CWrapperWnd(const WrapperWndOptions& given) : options(given) {}

CWrapperWnd::~CWrapperWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWrapperWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    // A plain class without the redraw-on-size styles; the frame is ours.
    RegisterPlainClass(kWrapperClass);
    return CreateEx(0, kWrapperClass, u"Wrapper", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                    IdOf(id));
}

void CWrapperWnd::SetParts(const WrapperParts& given)
{
    parts = given;
    Layout(FALSE);
}

void CWrapperWnd::ReleaseParts()
{
    SaveBarState();
    parts = WrapperParts{};
}

bool CWrapperWnd::IsPaneShown(WrapperSidePane pane) const
{
    if (pane == WrapperSidePane::kSelectiveBrowsing &&
        (!options.viewFilter || !(options.viewFilter->GetModeFlags() & IViewFilterSource::kFilterActive)))
        return false;
    return options.isPaneShown ? options.isPaneShown(pane) : true;
}

int CWrapperWnd::BarHeight(CWnd* bar)
{
    const LRESULT size = ::SendMessageW(bar->GetSafeHwnd(), TB_GETBUTTONSIZE, 0, 0);
    return HIWORD(size) + kBarPadding;
}

int CWrapperWnd::FitPaneWidth(CBasePane* pane, int room)
{
    if (pane->IsAutoHide())
        return CBasePane::kCollapsedWidth;
    if (pane->GetWidth() > room)
        pane->SetWidth(std::max(room, +CBasePane::kCollapsedWidth));
    return pane->GetWidth();
}

void CWrapperWnd::Layout(BOOL refreshList)
{
    if (!m_hWnd)
        return;
    Area area;
    GetClientRect(&area.client);
    area.free = area.client;
    PlaceTopBars(area);
    PlaceBottomBars(area);
    PlaceSidePanes(area);
    PlaceViewPane(area);
    if (IsWindowOf(parts.list))
        area.Place(parts.list, area.free.left, area.free.top, area.free.Width(),
                   area.free.Height(), true);
    if (IsWindowOf(parts.sizeControl))
        parts.sizeControl->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    if (refreshList && IsWindowOf(parts.list))
    {
        CAdvancedFileListCtrl* list = parts.list;
        list->UpdateVisibleRange(0, TRUE);
        list->Invalidate();
        list->UpdateWindow();
    }
}

void CWrapperWnd::PlaceTopBars(Area& area)
{
    CRect& r = area.free;
    if (IsWindowOf(parts.viewFilterBar))
    {
        const int h = parts.viewFilterBar->GetBarHeight();
        area.Place(parts.viewFilterBar, r.left, r.top, r.Width(), h, true);
        r.top += h;
    }
    if (!IsWindowOf(parts.listToolBar))
        return;
    int viewByRating = kNoRatingView, categoryId = -1;
    BOOL showBar = TRUE;
    if (options.options)
    {
        auto listOptions = options.options->GetFileListOptions();
        auto held = listOptions.Lock();
        showBar = held->showFilelistToolbar != 0;
        viewByRating = held->viewByRating;
        categoryId = held->viewByCategoryId;
    }
    if (!showBar)
    {
        // The caption goes with the bar rather than stay over the list.
        area.Hide(parts.listToolBar);
        if (IsWindowOf(parts.captionBar))
            area.Hide(parts.captionBar);
        return;
    }
    const int h = BarHeight(parts.listToolBar);
    area.Place(parts.listToolBar, r.left, r.top, r.Width(), h, true);
    r.top += h;
    if (!IsWindowOf(parts.captionBar) || !IsWindowOf(parts.list))
        return;
    CString caption;
    if (viewByRating == kNoRatingView ||
        !parts.list->BuildCaptionText(viewByRating, viewByRating == kCategoryView ? categoryId : -1, caption) ||
        caption.IsEmpty())
    {
        area.Hide(parts.captionBar);
        return;
    }
    parts.captionBar->SetText(caption);
    const int ch = parts.captionBar->GetBarHeight();
    area.Place(parts.captionBar, r.left, r.top, r.Width(), ch, true);
    r.top += ch;
}

void CWrapperWnd::PlaceBottomBars(Area& area)
{
    if (!IsWindowOf(parts.bottomToolBar) || !IsWindowOf(parts.sizeControl))
        return;
    BOOL showBar = TRUE;
    int style = 0;
    if (options.options)
    {
        auto listOptions = options.options->GetFileListOptions();
        auto held = listOptions.Lock();
        showBar = held->showFilelistBottomToolbar != 0;
        style = held->flStyle;
    }
    if (!showBar)
    {
        area.Hide(parts.bottomToolBar);
        area.Hide(parts.sizeControl);
        return;
    }
    CRect& r = area.free;
    const int h = BarHeight(parts.bottomToolBar);
    const bool strip = !HidesSizeStrip(style) && area.client.Width() >= kLeastWidthWithSizeStrip;
    const int stripWidth = strip ? parts.sizeControl->GetPreferredWidth() : 0;
    area.Place(parts.bottomToolBar, r.left, r.bottom - h, r.Width() - stripWidth, h, true);
    if (strip)
        area.Place(parts.sizeControl, std::max(r.right - stripWidth, r.left), r.bottom - h, stripWidth, h, true);
    else
        area.Hide(parts.sizeControl);
    r.bottom -= h;
}

void CWrapperWnd::PlaceSidePanes(Area& area)
{
    CRect& r = area.free;
    if (IsWindowOf(parts.selectiveBrowsingPane))
    {
        CBasePane* pane = parts.selectiveBrowsingPane;
        if (!IsPaneShown(WrapperSidePane::kSelectiveBrowsing))
            ::ShowWindow(pane->GetSafeHwnd(), SW_HIDE);
        else
        {
            const int w = FitPaneWidth(pane, area.client.Width() - kSidePaneSpare);
            // The pane may belong to another window (the browser frame).
            CRect place(r.left, r.top, r.left + w, r.bottom);
            ::MapWindowPoints(m_hWnd, ::GetParent(pane->GetSafeHwnd()), reinterpret_cast<POINT*>(&place), 2);
            ::SetWindowPos(pane->GetSafeHwnd(), nullptr, place.left, place.top, place.Width(), place.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            r.left += w;
        }
    }
    if (!IsWindowOf(parts.tocPane))
        return;
    CAFLTOCPane* toc = parts.tocPane;
    if (!IsPaneShown(WrapperSidePane::kTableOfContents) || !toc->HasGroups())
    {
        area.Hide(toc);
        return;
    }
    const int w = FitPaneWidth(toc, area.client.Width() - (r.left - area.client.left) - CBasePane::kCollapsedWidth);
    if (toc->IsSliding())
        toc->AskLayoutAfterSlide(); // placed again once it is shut
    else
        area.Place(toc, r.left, r.top, w, r.Height(), true);
    r.left += w;
}

void CWrapperWnd::PlaceViewPane(Area& area)
{
    if (!IsWindowOf(parts.viewPane))
        return;
    BOOL filmstrip = FALSE;
    if (options.options)
        filmstrip = options.options->GetFileListOptions().Lock()->filmstripMode != 0;
    if (!filmstrip)
    {
        area.Hide(parts.viewPane);
        return;
    }
    CRect& r = area.free;
    SIZE cell{0, 0};
    if (IsWindowOf(parts.list))
        parts.list->GetThumbCellSize(cell);
    const int h = std::max<int>(kLeastViewPaneHeight, r.Height() - cell.cy - kFilmstripSpare);
    area.Place(parts.viewPane, r.left, r.top, r.Width(), h, true);
    r.top += h;
}

void CWrapperWnd::ShowFileListToolBar(BOOL show)
{
    if (options.options)
        options.options->GetFileListOptions().Lock()->showFilelistToolbar = show ? 1 : 0;
    Layout(FALSE);
}

void CWrapperWnd::ShowBottomToolBar(BOOL show)
{
    if (options.options)
        options.options->GetFileListOptions().Lock()->showFilelistBottomToolbar = show ? 1 : 0;
    Layout(FALSE);
}

void CWrapperWnd::EnableChildren(BOOL enable)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if ((parts.listToolBar && child == parts.listToolBar->GetSafeHwnd()) ||
            (parts.captionBar && child == parts.captionBar->GetSafeHwnd()))
            continue;
        ::EnableWindow(child, enable);
    }
}

void CWrapperWnd::ToggleSelectiveBrowsingPane()
{
    if (!IsWindowOf(parts.selectiveBrowsingPane))
        return;
    parts.selectiveBrowsingPane->SetAutoHide(!parts.selectiveBrowsingPane->IsAutoHide());
    if (options.frame)
        ::SetFocus(options.frame);
}

void CWrapperWnd::ToggleTocPane()
{
    if (!IsWindowOf(parts.tocPane))
        return;
    parts.tocPane->SetAutoHide(!parts.tocPane->IsAutoHide());
    parts.tocPane->UpdateInfoPane();
    if (options.frame)
        ::SetFocus(options.frame);
}

void CWrapperWnd::GetListArea(RECT& out)
{
    CRect client;
    GetClientRect(&client);
    if (IsWindowOf(parts.selectiveBrowsingPane) && IsPaneShown(WrapperSidePane::kSelectiveBrowsing))
        client.left += parts.selectiveBrowsingPane->IsAutoHide() && !parts.selectiveBrowsingPane->m_open
                           ? CBasePane::kCollapsedWidth
                           : parts.selectiveBrowsingPane->GetWidth();
    out = client;
}

int CWrapperWnd::GetSelectiveBrowsingPaneWidth()
{
    CBasePane* pane = parts.selectiveBrowsingPane;
    if (!IsWindowOf(pane) || !IsPaneShown(WrapperSidePane::kSelectiveBrowsing))
        return 0;
    return pane->IsAutoHide() ? CBasePane::kCollapsedWidth : pane->GetWidth();
}

int CWrapperWnd::GetTocPaneWidth()
{
    if (!IsWindowOf(parts.tocPane) || !IsPaneShown(WrapperSidePane::kTableOfContents) || !parts.tocPane->HasGroups())
        return 0;
    return parts.tocPane->GetWidth();
}

void CWrapperWnd::PlaceTocPaneBesideSelectiveBrowsingPane()
{
    if (!GetSelectiveBrowsingPaneWidth() || !GetTocPaneWidth())
        return;
    CRect other, toc;
    ::GetWindowRect(parts.selectiveBrowsingPane->GetSafeHwnd(), &other);
    parts.tocPane->GetWindowRect(&toc);
    ScreenToClient(&other);
    ScreenToClient(&toc);
    parts.tocPane->MoveWindow(other.right, toc.top, toc.Width(), toc.Height());
}

BOOL CWrapperWnd::PlaceTocPane(const RECT& rect)
{
    if (!GetTocPaneWidth())
        return FALSE;
    CAFLTOCPane* toc = parts.tocPane;
    CRect client;
    GetClientRect(&client);
    int w = toc->IsAutoHide() ? CBasePane::kCollapsedWidth : toc->GetWidth();
    if (w > client.Width())
    {
        w = std::max(client.Width() - CBasePane::kCollapsedWidth, +CBasePane::kCollapsedWidth);
        toc->SetWidth(w);
    }
    toc->MoveWindow(rect.left, rect.top, w, rect.bottom - rect.top);
    return toc->IsAutoHide() ? FALSE : TRUE;
}

BOOL CWrapperWnd::LoadBarState()
{
    if (options.barProfile.IsEmpty())
        return FALSE;
    BOOL ok = TRUE;
    for (CBCGPToolBar* bar : {static_cast<CBCGPToolBar*>(parts.listToolBar), static_cast<CBCGPToolBar*>(parts.bottomToolBar)})
        if (IsWindowOf(bar))
            ok = bar->LoadState(options.barProfile) && ok;
    return ok;
}

BOOL CWrapperWnd::SaveBarState()
{
    if (options.barProfile.IsEmpty())
        return FALSE;
    BOOL ok = TRUE;
    for (CBCGPToolBar* bar : {static_cast<CBCGPToolBar*>(parts.listToolBar), static_cast<CBCGPToolBar*>(parts.bottomToolBar)})
        if (IsWindowOf(bar))
            ok = bar->SaveState(options.barProfile) && ok;
    return ok;
}

void CWrapperWnd::PaintFrame()
{
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    CBrush frame(GetSchemeColor<73>());
    dc.FrameRect(&window, &frame);
}

LRESULT CWrapperWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
        if (RECT* r = reinterpret_cast<RECT*>(lParam))
            ::InflateRect(r, -1, -1); // a 1-pixel frame on every side
        return 0;
    case WM_NCPAINT: PaintFrame(); return 0;
    case WM_ERASEBKGND: return 1; // the parts cover the client area
    case WM_SIZE:
        CWnd::WindowProc(message, wParam, lParam);
        Layout(FALSE);
        return 0;
    case kShowListToolBarMessage: ShowFileListToolBar(wParam != 0); return 0;
    case WM_SYSCOLORCHANGE:
        if (IsWindowOf(parts.sizeControl) && IsWindowOf(parts.bottomToolBar) &&
            parts.bottomToolBar->UsesStyleColor())
        {
            parts.sizeControl->SetBackgroundColor(parts.bottomToolBar->GetBackColor());
            parts.sizeControl->Invalidate();
        }
        break;
    case WM_COMMAND:
        // Every command goes to the browser frame.
        if (options.frame && ::IsWindow(options.frame))
            return ::SendMessageW(options.frame, WM_COMMAND, wParam, lParam);
        break;
    case WM_DESTROY: SaveBarState(); break;
    default:
        if (message == ToolBarMenuMessage())
        {
            ShowToolBarMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CWrapperWnd::UpdateBars()
{
    if (!options.commandStates)
        return;
    for (CBCGPToolBar* bar : {static_cast<CBCGPToolBar*>(parts.listToolBar),
                              static_cast<CBCGPToolBar*>(parts.bottomToolBar),
                              static_cast<CBCGPToolBar*>(parts.viewPane ? parts.viewPane->GetToolBar() : nullptr)})
        if (IsWindowOf(bar))
            bar->UpdateButtons(options.commandStates);
}

BOOL CWrapperWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    if (code == static_cast<int>(CN_UPDATE_COMMAND_UI) && options.commandStates &&
        options.commandStates->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CWrapperWnd::ShowToolBarMenu(int x, int y)
{
    // The panes of switched-off features: {feature, sub-menu, command}.
    static const FeatureMenuEntry kPaneEntries[] = {{28, 0, 2006}, {33, 0, 1998}, {34, 0, 2008},
                                                    {35, 0, 1999}, {32, 0, 2000}, {36, 0, 2005}};
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kToolBarMenu));
    if (!menu)
        return;
    RemoveUnavailableMenuItems(menu, kPaneEntries, static_cast<int>(std::size(kPaneEntries)));
    TrackMenu(menu, x, y, m_hWnd);
    ::DestroyMenu(menu);
}
