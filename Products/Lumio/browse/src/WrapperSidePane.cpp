#include "Products/Lumio/browse/WrapperSidePane.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/SelectiveBrowsingInfoPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <algorithm>

CWrapperSidePane::CWrapperSidePane(const WrapperSidePaneOptions& o)
    : CBasePane(o.frame, o.wrapper), wrapper(o.wrapper), options(o)
{
}

CWrapperSidePane::~CWrapperSidePane()
{
    if (slidingPane == this)
        slidingPane = nullptr;
}

BOOL CWrapperSidePane::Create(CWnd* parent, UINT id)
{
    WNDCLASSW wc{};
    if (!::GetClassInfoW(AfxGetInstanceHandle(), options.className, &wc))
    {
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = options.className;
        ::RegisterClassW(&wc);
    }
    return CreateEx(0, options.className, options.windowName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                    CBasePane::kCollapsedWidth, 100, parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CWrapperSidePane::OnCreatePane()
{
    CSettingsKey settings(HKEY_CURRENT_USER, kProductKeyPath);
    const DWORD width = settings.GetDWORD(options.widthValue, static_cast<DWORD>(CDpiHelper::ScaleX(kDefaultWidth)));
    SetWidth(static_cast<int>(std::min<DWORD>(width, 0x7FFF))); // at least the collapsed strip
    m_autoHide = settings.GetDWORD(options.autoHideValue, 0) != 0 ? 1 : 0;
    infoPane = std::make_unique<CSelectiveBrowsingInfoPane>(SelectiveBrowsingInfoPaneOptions{
        .isAutoHide = [this] { return IsAutoHide() != FALSE; },
        .togglePin = [this] { ToggleAutoHide(); },
        .tableOfContents = options.tableOfContents});
    if (infoPane->Create(this))
    {
        WCHAR title[128] = {};
        LoadStringW(AfxGetResourceHandle(), options.headerTitle, title, 128);
        infoPane->SetTitle(title);
        infoPane->ShowWindow(SW_SHOW);
    }
    else
        infoPane.reset();
    CreateBody();
    ApplyColours();
    return 0;
}

void CWrapperSidePane::OnDestroyPane()
{
    CSettingsKey settings(HKEY_CURRENT_USER, kProductKeyPath);
    settings.SetDWORD(options.widthValue, static_cast<DWORD>(GetWidth()));
    settings.SetDWORD(options.autoHideValue, IsAutoHide() ? 1 : 0);
    if (slidingPane == this)
        slidingPane = nullptr;
    DestroyBody();
    infoPane.reset();
}

void CWrapperSidePane::UpdateInfoPane()
{
    if (infoPane && infoPane->GetSafeHwnd())
        infoPane->UpdateInfoPane();
}

void CWrapperSidePane::ToggleAutoHide()
{
    SetPaneState(IsAutoHide() ? 0 : 1);
    UpdateInfoPane();
}

void CWrapperSidePane::ApplyColours()
{
    if (infoPane && infoPane->GetSafeHwnd())
        infoPane->SendMessage(WM_SYSCOLORCHANGE);
    ApplyBodyColours();
}

void CWrapperSidePane::LayoutChildren(int width, int height)
{
    // The right-most strip is the base's grip; the header and the contents
    // below it take the rest.
    const int bodyWidth = std::max(width - CBasePane::kCollapsedWidth, 0);
    SetGripRect(CRect(bodyWidth, 0, width, height));
    const int header = infoPane && infoPane->GetSafeHwnd() ? std::min(CDpiHelper::ScaleY(kHeaderHeight), height) : 0;
    if (header > 0)
        infoPane->MoveWindow(0, 0, bodyWidth, header);
    if (const HWND body = GetBody(); body && ::IsWindow(body))
        ::MoveWindow(body, 0, header, bodyWidth, height - header, TRUE);
}

void CWrapperSidePane::SetPaneState(int state)
{
    SetAutoHide(state != 0);
    // The base has started the closing steps.
    if (state != 0 && m_hWnd && !sliding)
    {
        slidingPane = this;
        sliding = true;
    }
    else if (state == 0 && sliding)
    {
        KillTimer(kCollapseTimer);
        StopSliding();
        m_collapsing = 0;
    }
}

// ---- sliding -------------------------------------------------------------------------------------

bool CWrapperSidePane::CursorInside()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return window.PtInRect(cursor) != FALSE;
}

void CWrapperSidePane::StartSliding(UINT_PTR timer, UINT ms)
{
    slidingPane = this;
    sliding = true;
    SetTimer(timer, ms, nullptr);
}

void CWrapperSidePane::StopSliding()
{
    if (slidingPane == this)
        slidingPane = nullptr;
    sliding = false;
}

void CWrapperSidePane::GetSlideArea(CRect& area)
{
    if (wrapper && wrapper->GetSafeHwnd())
        wrapper->GetClientRect(&area);
}

int CWrapperSidePane::CurrentWidth()
{
    CRect window, area;
    GetWindowRect(&window);
    if (wrapper && wrapper->GetSafeHwnd())
    {
        GetSlideArea(area);
        wrapper->ClientToScreen(&area);
        return window.right - area.left;
    }
    return window.Width();
}

void CWrapperSidePane::MoveRightEdge(int width)
{
    CRect window;
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    CRect area(window);
    if (wrapper && wrapper->GetSafeHwnd())
        GetSlideArea(area);
    // The left edge stays at the slide area's left.
    window.left = area.left;
    window.right = window.left + width;
    MoveWindow(&window, TRUE);
    OnSlid();
}

void CWrapperSidePane::OnSlideTimer(UINT_PTR id)
{
    switch (id)
    {
    case kHoverTimer:
        if (AnyPaneSliding() || !CursorInside())
            return;
        KillTimer(kHoverTimer);
        m_hoverTimerSet = 0;
        if (IsAutoHide())
        {
            m_collapsed = 0;
            m_slideOpenPending = 1;
            StartSliding(kOpenTimer, kOpenStepMs);
        }
        return;
    case kOpenTimer:
        if (const int now = CurrentWidth(); now < GetWidth())
        {
            MoveRightEdge(now + std::min(kSlideStep, GetWidth() - now));
            return;
        }
        KillTimer(kOpenTimer);
        StopSliding();
        m_slideOpenPending = 0;
        m_open = 1;
        m_openDone = 1;
        SetTimer(kCheckTimer, kLeaveWatchMs, nullptr);
        return;
    case kCheckTimer:
        if (AnyPaneSliding() || CursorInside() || IsDragging())
            return;
        KillTimer(kCheckTimer);
        if (IsAutoHide())
        {
            m_open = 0;
            m_collapsing = 1;
            StartSliding(kCollapseTimer, kCloseStepMs);
        }
        return;
    case kCollapseTimer:
    {
        // The base starts this one too (auto-hide switched on).
        if (!sliding)
            StartSliding(kCollapseTimer, kCloseStepMs);
        const int now = CurrentWidth();
        if (now > CBasePane::kCollapsedWidth)
        {
            MoveRightEdge(now - std::min(kSlideStep, now - CBasePane::kCollapsedWidth));
            return;
        }
        KillTimer(kCollapseTimer);
        StopSliding();
        m_collapsing = 0;
        m_collapsed = 1;
        m_open = 0;
        if (layoutAfterSlide && wrapper)
        {
            layoutAfterSlide = false;
            wrapper->Layout(FALSE);
        }
        return;
    }
    default: return;
    }
}

LRESULT CWrapperSidePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        if (CBasePane::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreatePane();
    case WM_SIZE:
    {
        const LRESULT result = CBasePane::WindowProc(message, wParam, lParam);
        LayoutChildren(LOWORD(lParam), HIWORD(lParam));
        return result;
    }
    case WM_DESTROY: OnDestroyPane(); break;
    case WM_SYSCOLORCHANGE: ApplyColours(); break;
    case WM_TIMER:
        if (wParam >= kHoverTimer && wParam <= kCollapseTimer)
        {
            OnSlideTimer(wParam);
            return 0;
        }
        break;
    default: break;
    }
    return CBasePane::WindowProc(message, wParam, lParam);
}
