#include "Products/Lumio/browse/TocPane.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/SelectiveBrowsingInfoPane.h"
#include "Products/Lumio/browse/WrapperWnd.h"

#include <algorithm>

namespace
{
constexpr const WCHAR* kPaneClass = u"LumioTocPane";
} // namespace

CAFLTOCPane::CAFLTOCPane(CWnd* frame, CWrapperWnd* owner, HWND listWindow)
    : CBasePane(frame, owner), wrapper(owner), list(listWindow)
{
}

CAFLTOCPane::~CAFLTOCPane()
{
    if (slidingPane == this)
        slidingPane = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

BOOL CAFLTOCPane::Create(CWnd* parent, UINT id)
{
    WNDCLASSW wc{};
    if (!::GetClassInfoW(AfxGetInstanceHandle(), kPaneClass, &wc))
    {
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPaneClass;
        ::RegisterClassW(&wc);
    }
    return CreateEx(0, kPaneClass, u"AFLTOCPane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                    CBasePane::kCollapsedWidth, 100, parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CAFLTOCPane::OnCreatePane()
{
    CSettingsKey settings(HKEY_CURRENT_USER, kProductKeyPath);
    const DWORD width = settings.GetDWORD(kWidthValue, static_cast<DWORD>(CDpiHelper::ScaleX(kDefaultWidth)));
    SetWidth(static_cast<int>(std::min<DWORD>(width, 0x7FFF))); // at least the collapsed strip
    m_autoHide = settings.GetDWORD(kAutoHideValue, 0) != 0 ? 1 : 0;
    infoPane = std::make_unique<CSelectiveBrowsingInfoPane>(SelectiveBrowsingInfoPaneOptions{
        .isAutoHide = [this] { return IsAutoHide() != FALSE; },
        .togglePin = [this] { ToggleAutoHide(); },
        .tableOfContents = 1});
    if (infoPane->Create(this))
    {
        WCHAR title[128] = {};
        LoadStringW(AfxGetResourceHandle(), kHeaderTitle, title, 128);
        infoPane->SetTitle(title);
        infoPane->ShowWindow(SW_SHOW);
    }
    else
        infoPane.reset();
    toc = std::make_unique<CTOCWnd>(list);
    if (!toc->CreateChild(this, kTocId, CRect(0, 0, 10, 10)))
        toc.reset();
    ApplyColours();
    return 0;
}

void CAFLTOCPane::OnDestroyPane()
{
    CSettingsKey settings(HKEY_CURRENT_USER, kProductKeyPath);
    settings.SetDWORD(kWidthValue, static_cast<DWORD>(GetWidth()));
    settings.SetDWORD(kAutoHideValue, IsAutoHide() ? 1 : 0);
    if (slidingPane == this)
        slidingPane = nullptr;
    if (toc && toc->GetSafeHwnd())
        toc->DestroyWindow();
    toc.reset();
    infoPane.reset();
}

void CAFLTOCPane::UpdateInfoPane()
{
    if (infoPane && infoPane->GetSafeHwnd())
        infoPane->UpdateInfoPane();
}

void CAFLTOCPane::ToggleAutoHide()
{
    SetPaneState(IsAutoHide() ? 0 : 1);
    UpdateInfoPane();
}

void CAFLTOCPane::ApplyColours()
{
    if (infoPane && infoPane->GetSafeHwnd())
        infoPane->SendMessage(WM_SYSCOLORCHANGE);
    if (!toc || !toc->GetSafeHwnd())
        return;
    toc->SetBackColor(GetSchemeColor<74>());
    toc->SetTextColor(GetSchemeColor<75>());
    toc->SetHotColor(GetSchemeColor<76>());
    toc->SetBandColor(GetSchemeColor<77>());
    toc->SetButtonColors(GetSchemeColor<79>(), GetSchemeColor<80>(), GetSchemeColor<81>(), GetSchemeColor<82>(),
                         GetSchemeColor<83>(), GetSchemeColor<84>());
    toc->Invalidate();
}

void CAFLTOCPane::LayoutChildren(int width, int height)
{
    // The right-most strip is the base's grip; the header and the table
    // below it take the rest.
    const int tableWidth = std::max(width - CBasePane::kCollapsedWidth, 0);
    SetGripRect(CRect(tableWidth, 0, width, height));
    const int header = infoPane && infoPane->GetSafeHwnd() ? std::min(CDpiHelper::ScaleY(kHeaderHeight), height) : 0;
    if (header > 0)
        infoPane->MoveWindow(0, 0, tableWidth, header);
    if (toc && toc->GetSafeHwnd())
        toc->MoveWindow(0, header, tableWidth, height - header);
}

void CAFLTOCPane::SetGroups(const std::vector<Group>& groups)
{
    if (!toc || !toc->GetList())
        return;
    CTOCListBox* entries = toc->GetList();
    entries->ResetContent();
    entries->SetItemCapacity(static_cast<int>(groups.size()));
    for (const Group& g : groups)
        entries->AddItem(TOCItem_Tag{g.firstRow, g.items}, g.name);
    RelayoutTOC();
    entries->UpdateArrows();
    hasGroups = true;
}

void CAFLTOCPane::SetVisibleGroups(int first, int firstQuarter, int last, int lastQuarter)
{
    if (!toc || !toc->GetList())
        return;
    toc->GetList()->SetRange(first, firstQuarter, last, lastQuarter);
    toc->GetList()->UpdateArrows();
}

void CAFLTOCPane::Reset()
{
    if (toc && toc->GetList())
        toc->GetList()->ResetContent();
    hasGroups = false;
}

void CAFLTOCPane::RelayoutTOC()
{
    if (!toc || !toc->GetSafeHwnd())
        return;
    CRect client;
    toc->GetClientRect(&client);
    toc->Layout(client.Width(), client.Height());
}

void CAFLTOCPane::SetPaneState(int state)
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

int CAFLTOCPane::GetDragMinOffset() { return wrapper ? wrapper->GetSelectiveBrowsingPaneWidth() : 0; }

// ---- sliding -------------------------------------------------------------------------------------

bool CAFLTOCPane::CursorInside()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return window.PtInRect(cursor) != FALSE;
}

void CAFLTOCPane::StartSliding(UINT_PTR timer, UINT ms)
{
    slidingPane = this;
    sliding = true;
    SetTimer(timer, ms, nullptr);
}

void CAFLTOCPane::StopSliding()
{
    if (slidingPane == this)
        slidingPane = nullptr;
    sliding = false;
}

int CAFLTOCPane::CurrentWidth()
{
    CRect window, area;
    GetWindowRect(&window);
    if (wrapper && wrapper->GetSafeHwnd())
    {
        wrapper->GetListArea(area);
        wrapper->ClientToScreen(&area);
        return window.right - area.left;
    }
    return window.Width();
}

void CAFLTOCPane::MoveRightEdge(int width)
{
    CRect window;
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    CRect area(window);
    if (wrapper && wrapper->GetSafeHwnd())
        wrapper->GetListArea(area);
    // The left edge stays at the list area's left.
    window.left = area.left;
    window.right = window.left + width;
    MoveWindow(&window, TRUE);
}

void CAFLTOCPane::OnSlideTimer(UINT_PTR id)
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

LRESULT CAFLTOCPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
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
