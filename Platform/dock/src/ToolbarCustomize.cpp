#include "Platform/dock/ToolbarCustomize.h"

#include "Platform/dock/ToolBar.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Window.h"

namespace
{
constexpr DWORD kSheetStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr SIZE kSheetSize{360, 300};
constexpr int kMargin = 8;
constexpr int kTabStrip = 24;
constexpr SIZE kButton{80, 24};
constexpr int kTicked = 2; // the state image of a ticked row
} // namespace

CBCGPToolbarCustomize::CBCGPToolbarCustomize(CWnd* frame) : m_frameWindow(frame ? frame->m_hWnd : nullptr) {}

CBCGPToolbarCustomize::~CBCGPToolbarCustomize()
{
    if (m_hWnd)
        DestroyWindow();
}

const UINT BCGM_CUSTOMIZETOOLBAR = RegisterWindowMessageW(u"BCGTOOLBAR_CUSTOMIZE");

BOOL CBCGPToolbarCustomize::Create()
{
    if (!m_frameWindow || !::IsWindow(m_frameWindow))
        return FALSE;
    RECT frame{};
    ::GetWindowRect(m_frameWindow, &frame);
    const int x = frame.left + ((frame.right - frame.left) - kSheetSize.cx) / 2;
    const int y = frame.top + ((frame.bottom - frame.top) - kSheetSize.cy) / 2;
    if (!CreateEx(0, nullptr, u"Customize", kSheetStyle, x, y, kSheetSize.cx, kSheetSize.cy, m_frameWindow,
                  nullptr))
        return FALSE;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - 2 * kMargin;
    const int buttonsTop = client.bottom - kMargin - kButton.cy;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!m_tabs.CreateEx(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, kMargin, kMargin, width,
                         buttonsTop - 2 * kMargin, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTabs))))
        return FALSE;
    TCITEMW page{};
    page.mask = TCIF_TEXT;
    WCHAR toolbars[] = u"Toolbars";
    page.pszText = toolbars;
    m_tabs.SendMessage(TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&page));
    const RECT listRect{2 * kMargin, kMargin + kTabStrip + kMargin, 2 * kMargin + width - 2 * kMargin - kButton.cx - kMargin,
                        buttonsTop - 2 * kMargin};
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                           LVS_SHOWSELALWAYS,
                       listRect, this, kToolbarList))
        return FALSE;
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    m_list.InsertColumn(0, u"", LVCFMT_LEFT, listRect.right - listRect.left - 4);
    m_list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    if (!m_resetButton.CreateEx(0, u"Button", u"&Reset", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, listRect.right + kMargin,
                                listRect.top, kButton.cx, kButton.cy, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kReset))) ||
        !m_closeButton.CreateEx(0, u"Button", u"Close", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                client.right - kMargin - kButton.cx, buttonsTop, kButton.cx, kButton.cy, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kClose))))
        return FALSE;
    m_resetButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    m_closeButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    ::SetWindowPos(m_tabs.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FillList();
    CBCGPVisualManager::SetCustomizeMode(TRUE);
    // Its window, kept: the frame's object may be a passing one.
    m_toldFrame = m_frameWindow;
    if (m_toldFrame)
        ::SendMessageW(m_toldFrame, BCGM_CUSTOMIZETOOLBAR, TRUE, 0);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CBCGPToolbarCustomize::FillList()
{
    m_filling = true;
    m_bars.clear();
    m_list.DeleteAllItems();
    for (CBCGPToolBar* bar : CBCGPToolBar::GetFrameToolBars(m_frameWindow))
    {
        if (!bar->AllowShowOnList())
            continue;
        WCHAR name[256] = {};
        ::GetWindowTextW(bar->m_hWnd, name, 255);
        const int row = m_list.InsertItem(m_list.GetItemCount(), name);
        m_list.SetCheck(row, ::IsWindowVisible(bar->m_hWnd));
        m_bars.push_back(bar);
    }
    m_filling = false;
    SelectBar(m_bars.empty() ? -1 : 0);
}

void CBCGPToolbarCustomize::SelectBar(int index)
{
    if (index >= 0 && index < static_cast<int>(m_bars.size()))
        m_list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    else if (int selected = m_list.GetNextItem(-1, LVNI_SELECTED); selected >= 0)
        m_list.SetItemState(selected, 0, LVIS_SELECTED);
    m_resetButton.EnableWindow(index >= 0 && index < static_cast<int>(m_bars.size()));
}

void CBCGPToolbarCustomize::ShowBar(int index, BOOL show)
{
    if (index < 0 || index >= static_cast<int>(m_bars.size()))
        return;
    if (m_list.GetCheck(index) != show)
        m_list.SetCheck(index, show); // the tick's notice shows the bar
    CBCGPToolBar* bar = m_bars[static_cast<size_t>(index)];
    if ((::IsWindowVisible(bar->m_hWnd) != FALSE) == (show != FALSE))
        return;
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The frame lays its bars out again.
    RECT client{};
    ::GetClientRect(m_frameWindow, &client);
    ::SendMessageW(m_frameWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    OnAfterChangeTool(bar);
}

void CBCGPToolbarCustomize::ResetSelectedBar()
{
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0 || selected >= static_cast<int>(m_bars.size()))
        return;
    m_bars[static_cast<size_t>(selected)]->RestoreOriginalState();
    OnAfterChangeTool(m_bars[static_cast<size_t>(selected)]);
}

LRESULT CBCGPToolbarCustomize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == kReset && HIWORD(wParam) == BN_CLICKED)
        {
            ResetSelectedBar();
            return 0;
        }
        if (LOWORD(wParam) == kClose)
        {
            DestroyWindow();
            return 0;
        }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kToolbarList && header->code == LVN_ITEMCHANGED && !m_filling)
        {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)
                ShowBar(change->iItem, ((change->uNewState & LVIS_STATEIMAGEMASK) >> 12) == kTicked);
            if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)
                m_resetButton.EnableWindow(m_list.GetNextItem(-1, LVNI_SELECTED) >= 0);
            return 0;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
        {
            DestroyWindow();
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_DESTROY:
        CBCGPVisualManager::SetCustomizeMode(FALSE);
        if (m_toldFrame && ::IsWindow(m_toldFrame))
            ::SendMessageW(m_toldFrame, BCGM_CUSTOMIZETOOLBAR, FALSE, 0);
        m_toldFrame = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CBCGPToolbarCustomize::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    delete this;
}
