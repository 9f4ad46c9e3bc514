#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "ProgramText.h"

#include <algorithm>

namespace
{
constexpr UINT_PTR kBarToolId = 1;
constexpr int kButtonPadding = 10;
constexpr int kNoIcon = -1;

using browse_text::LoadText;

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
} // namespace

CViewFilterCtrl::CViewFilterCtrl(const ViewFilterCtrlOptions& options)
    : options(options), tipBuffer(kTipBufferSize, 0)
{
}

CViewFilterCtrl::~CViewFilterCtrl()
{
    if (tip && tip->GetSafeHwnd())
        tip->DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
    if (childBrush)
        DeleteObject(childBrush);
}

BOOL CViewFilterCtrl::Create(CWnd* parent)
{
    return CreateEx(0, nullptr, u"ViewFilter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100,
                    parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kBarId)));
}

int CViewFilterCtrl::OnCreate()
{
    bool showSearch = false;
    if (options.browser)
        if (COptions* store = options.browser->GetOptions())
        {
            auto browserOptions = store->GetBrowserOptions();
            showSearch = browserOptions.Lock()->showSimpleSearch != 0;
        }
    if (showSearch)
    {
        quickSearch = std::make_unique<CQuickSearch>(QuickSearchOptions{
            .host = options.browser,
            .runQuickSearch = options.runQuickSearch,
            .showQuickSearchOptions = options.showQuickSearchOptions,
        });
        if (!quickSearch->Create(this, kQuickSearchId))
            quickSearch.reset();
    }
    pathBox = std::make_unique<CPathBox>(PathBoxOptions{
        .host = options.browser,
        .shownFolderCount = [this] {
            if (!options.viewFilter)
                return 1;
            const int flags = options.viewFilter->GetModeFlags();
            if ((flags & IViewFilterSource::kModeMask) != IViewFilterSource::kFolderMode)
                return 0;
            return options.viewFilter->GetFolders().GetCount();
        },
        .dataManager = options.dataManager,
    });
    if (!pathBox->Create(this, kPathBoxId))
        pathBox.reset();
    if (pathBox && quickSearch)
    {
        quickSearch->SetItemHeight(-1, pathBox->GetItemHeight(-1));
        quickSearch->SetItemHeight(0, pathBox->GetItemHeight(0));
    }

    const CString caption = LoadText(kButtonText);
    if (!button.Create(caption.GetString(), WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 0, 0}, this, kButtonId))
        return -1;
    button.SetRoundedBorder(FALSE, FALSE);
    button.SetShadingMode(0, TRUE);
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, GuiFont());
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &extent);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    buttonWidth = extent.cx + kButtonPadding;

    tip = std::make_unique<CToolTipCtrl>();
    if (tip->Create(this, TTS_NOPREFIX | TTS_ALWAYSTIP))
    {
        ::SetWindowPos(tip->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        tool.uId = kBarToolId;
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        tip->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ColourButton();
    return 0;
}

void CViewFilterCtrl::ColourButton()
{
    if (button.GetSafeHwnd())
        button.SetButtonColors(GetSchemeColor<135>(), GetSchemeColor<123>(), GetSchemeColor<134>(),
                               GetSchemeColor<130>(), TRUE);
}

bool CViewFilterCtrl::FilterActive()
{
    return options.viewFilter && (options.viewFilter->GetModeFlags() & IViewFilterSource::kFilterActive) != 0;
}

void CViewFilterCtrl::SplitWidth(int width, bool withQuickSearch, int& pathWidth, int& searchWidth)
{
    searchWidth = 0;
    pathWidth = width - 2 * kMargin;
    if (!withQuickSearch)
        return;
    if (width >= kWideBarLeast)
    {
        pathWidth = width - kQuickSearchWidth - 3 * kMargin;
        searchWidth = kQuickSearchWidth;
    }
    else if (width - 3 * kMargin > kWidePathBox)
    {
        pathWidth = kWidePathBox;
        searchWidth = width - kWidePathBox - 3 * kMargin;
    }
}

void CViewFilterCtrl::Layout(int width)
{
    if (!pathBox || !pathBox->GetSafeHwnd())
        return;
    RECT own{};
    pathBox->GetWindowRect(&own);
    const int height = own.bottom - own.top;
    int pathWidth = 0, searchWidth = 0;
    const bool withSearch = quickSearch && quickSearch->GetSafeHwnd();
    SplitWidth(width, withSearch, pathWidth, searchWidth);
    if (fullScreen && button.GetSafeHwnd())
    {
        button.SetWindowPos(nullptr, width - buttonWidth - 2 * kMargin, kMargin, buttonWidth, height,
                            SWP_NOZORDER | SWP_NOACTIVATE);
        pathWidth -= buttonWidth + 2 * kMargin;
    }
    pathBox->SetWindowPos(nullptr, kMargin, kMargin, std::max(pathWidth, 0), height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (withSearch)
        quickSearch->SetWindowPos(nullptr, pathWidth + 2 * kMargin, kMargin, searchWidth, height,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CViewFilterCtrl::ShowFullScreenButton(BOOL show)
{
    fullScreen = show != FALSE;
    if (button.GetSafeHwnd())
        button.ShowWindow(fullScreen ? SW_SHOW : SW_HIDE);
    RECT client{};
    GetClientRect(&client);
    Layout(client.right - client.left);
    return TRUE;
}

int CViewFilterCtrl::GetBarHeight()
{
    if (!pathBox || !pathBox->GetSafeHwnd())
        return 2 * kMargin;
    RECT r{};
    pathBox->GetWindowRect(&r);
    return (r.bottom - r.top) + 2 * kMargin;
}

BOOL CViewFilterCtrl::HasFocusWithin()
{
    const HWND focus = ::GetFocus();
    if (!focus)
        return FALSE;
    for (CWnd* box : {static_cast<CWnd*>(pathBox.get()), static_cast<CWnd*>(quickSearch.get())})
        if (box && box->GetSafeHwnd() && (focus == box->GetSafeHwnd() || ::IsChild(box->GetSafeHwnd(), focus)))
            return TRUE;
    return FALSE;
}

void CViewFilterCtrl::UpdateFromViewFilter()
{
    if (!pathBox || !pathBox->GetSafeHwnd())
        return;
    if (FilterActive())
    {
        pathBox->ShowWindow(SW_HIDE);
        int icon = kNoIcon;
        description = options.viewFilter->GetDescription(&icon);
        Invalidate();
        return;
    }
    description.Empty();
    pathBox->ShowWindow(SW_SHOW);
    if (!options.viewFilter)
        return;
    int icon = kNoIcon;
    const CString text = options.viewFilter->GetDescription(&icon);
    const int mode = options.viewFilter->GetModeFlags() & IViewFilterSource::kModeMask;
    LPITEMIDLIST location = nullptr;
    if (mode == IViewFilterSource::kFolderMode)
    {
        CDirRefTable folders = options.viewFilter->GetFolders();
        if (folders.GetCount() == 1)
        {
            ItemIDListHolder held;
            if (folders.GetAt(0)->CopyItemIDList(held) && !held.IsEmpty())
                location = CopyPidl(reinterpret_cast<LPCITEMIDLIST>(held.data));
            held.Clear();
        }
    }
    pathBox->SetPath(text, mode, icon, location);
    ShellFree(location);
}

void CViewFilterCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    DrawGradientRect(dc, &client, GetSchemeColor<138>(), GetSchemeColor<139>(), /*horizontal=*/false,
                     /*mirrored=*/false);
    const COLORREF oldColour = SetTextColor(dc, GetSchemeColor<123>());
    if (FilterActive())
    {
        RECT text = client;
        text.left += kTextIndent;
        LOGFONTW face{};
        GetObjectW(GuiFont(), sizeof(face), &face);
        face.lfWeight = FW_BOLD;
        HFONT bold = CreateFontIndirectW(&face);
        HGDIOBJ oldFont = SelectObject(dc, bold);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, description.GetString(), description.GetLength(), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        DeleteObject(bold);
    }
    SetTextColor(dc, oldColour);
    EndPaint(m_hWnd, &ps);
}

void CViewFilterCtrl::OnMouseMove()
{
    if (!tracking && tip && tip->GetSafeHwnd())
    {
        tip->SendMessage(TTM_POP);
        RECT area{0, 0, 0, 0};
        if (FilterActive())
            GetClientRect(&area);
        tip->SetToolRect(this, kBarToolId, &area);
        tracking = true;
    }
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
}

LRESULT CViewFilterCtrl::OnToolTipText(NMHDR* header)
{
    if (!tip || header->hwndFrom != tip->GetSafeHwnd())
        return 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const int length = std::min(description.GetLength(), kTipBufferSize - 1);
    std::copy_n(description.GetString(), length, tipBuffer.begin());
    tipBuffer[static_cast<std::size_t>(length)] = 0;
    info->lpszText = tipBuffer.data();
    info->hinst = nullptr;
    return 0;
}

LRESULT CViewFilterCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        return result == -1 ? -1 : OnCreate();
    }
    case WM_SIZE: Layout(LOWORD(lParam)); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (options.browser)
            if (HWND browser = options.browser->GetHostWindow())
                ::SetFocus(browser);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return result;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
        {
            if (options.browser)
                if (HWND browser = options.browser->GetHostWindow())
                    ::SendMessageW(browser, WM_COMMAND, kFullScreenCommand, 0);
            return 0;
        }
        break;
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXTW)
            return OnToolTipText(header);
        break;
    }
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_MOUSELEAVE: tracking = false; return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        Invalidate();
        return result;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    {
        if (childBrush)
            DeleteObject(childBrush);
        childBrush = CreateSolidBrush(GetSchemeColor<126>());
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSchemeColor<126>());
        SetTextColor(dc, GetSchemeColor<123>());
        return reinterpret_cast<LRESULT>(childBrush);
    }
    case WM_SYSCOLORCHANGE: ColourButton(); break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the snapshot ----------------------------------------------------------------------------

void FilterBarSnapshot::Reset()
{
    searchHistory.clear();
    searchIndex = kNoSearchIndex;
    pathState = PathBoxState{};
    empty = true;
    captured = false;
}

BOOL FilterBarSnapshot::Capture(CViewFilterCtrl& bar)
{
    CQuickSearch* search = bar.GetQuickSearch();
    bool searchSaved = false;
    if (search && search->GetSafeHwnd())
    {
        search->GetState(searchHistory, searchIndex);
        searchSaved = true;
    }
    captured = searchSaved;
    CPathBox* path = bar.GetPathBox();
    if (path && path->GetSafeHwnd())
    {
        path->GetState(pathState);
        // A bar without a quick-search box keeps its path state too.
        captured = searchSaved || !search;
    }
    empty = searchHistory.empty() && searchIndex == kNoSearchIndex && pathState.IsEmpty();
    return empty ? TRUE : FALSE;
}

void FilterBarSnapshot::Restore(CViewFilterCtrl& bar)
{
    if (!captured)
        return;
    if (CQuickSearch* search = bar.GetQuickSearch(); search && search->GetSafeHwnd())
        search->SetState(searchHistory, searchIndex);
    if (CPathBox* path = bar.GetPathBox(); path && path->GetSafeHwnd())
        path->ApplyState(pathState);
}

namespace
{
ViewFilterSourceLookup& InstalledSourceLookup()
{
    static ViewFilterSourceLookup lookup = nullptr;
    return lookup;
}
} // namespace

void SetViewFilterSourceLookup(ViewFilterSourceLookup lookup) { InstalledSourceLookup() = lookup; }

IViewFilterSource* FindViewFilterSource(IBrowser* browser)
{
    const ViewFilterSourceLookup lookup = InstalledSourceLookup();
    return lookup && browser ? lookup(browser) : nullptr;
}
