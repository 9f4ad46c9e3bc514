#include "Products/Lumio/browse/TreeCtrlSelector.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/browse/BaseTreeCtrl.h"

#include <algorithm>

namespace
{
// The strip's own window class: tests of the program find it by that.
constexpr const WCHAR* kSelectorClass = u"LumioTreeSelector";

void RegisterSelectorClass()
{
    WNDCLASSW wc{};
    if (::GetClassInfoW(AfxGetInstanceHandle(), kSelectorClass, &wc))
        return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kSelectorClass;
    ::RegisterClassW(&wc);
}

// The image list's colour depth follows the screen's.
constexpr int kDepth32 = 25;
constexpr int kDepth24 = 24;

UINT ImageListFlags()
{
    HDC screen = GetDC(nullptr);
    const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen)
        ReleaseDC(nullptr, screen);
    return bits >= kDepth32 ? (ILC_COLOR32 | ILC_MASK) : bits == kDepth24 ? ILC_COLOR24 : ILC_COLOR16;
}
} // namespace

CTreeCtrlSelector::~CTreeCtrlSelector()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (images)
        ImageList_Destroy(images);
}

BOOL CTreeCtrlSelector::Create(CWnd* parent, UINT id, bool visible)
{
    RegisterSelectorClass();
    if (!CreateEx(0, kSelectorClass, u"", WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    OnCreated();
    return TRUE;
}

void CTreeCtrlSelector::OnCreated()
{
    tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, m_hWnd, nullptr, AfxGetResourceHandle(), nullptr);
    tool = TTTOOLINFOW{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = 0;
    tool.hinst = AfxGetResourceHandle();
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    if (tip)
        ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    images = ImageList_Create(kMarkSize, kMarkSize, ImageListFlags(), 2, 1);
    for (UINT icon : {kIconNotSelected, kIconSelected})
        if (HICON loaded = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)))
        {
            ImageList_AddIcon(images, loaded);
            ::DestroyIcon(loaded);
        }
}

void CTreeCtrlSelector::Attach(CBaseTreeCtrl* served)
{
    tree = served;
    ReadRowHeight();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CTreeCtrlSelector::ReadRowHeight()
{
    if (tree && tree->GetSafeHwnd())
        rowHeight = std::max(1, int(tree->GetItemHeight()));
}

POINT CTreeCtrlSelector::MarkOrigin(int row) const
{
    RECT client{};
    if (GetSafeHwnd())
        ::GetClientRect(m_hWnd, &client);
    return POINT{(client.right - kMarkSize) / 2, row * rowHeight + rowHeight / 2 - kMarkSize / 2};
}

void CTreeCtrlSelector::Paint()
{
    PAINTSTRUCT ps;
    HDC target = BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = std::max<int>(1, client.right), height = std::max<int>(1, client.bottom);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ old = SelectObject(dc, canvas);
    DrawGradientRect(dc, &client, GetSchemeColor<kGradientFrom>(), GetSchemeColor<kGradientTo>(), /*horizontal=*/true,
                     /*mirrored=*/false);
    if (tree && tree->GetSafeHwnd() && images)
    {
        const int x = (client.right - kMarkSize) / 2;
        int y = rowHeight / 2 - kMarkSize / 2;
        for (HTREEITEM item = tree->GetFirstVisibleItem(); item && y < client.bottom;
             item = tree->GetNextVisibleItem(item))
        {
            if (tree->IsSelectableItem(item))
                ImageList_Draw(images, tree->IsItemSelected(item) ? 1 : 0, dc, x, y, ILD_TRANSPARENT);
            y += tree->IsMultiRowItem(item) ? rowHeight * tree->GetMultiRowCount() : rowHeight;
        }
    }
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    EndPaint(m_hWnd, &ps);
}

void CTreeCtrlSelector::OnMouseMove(int y)
{
    if (!tree || !tree->GetSafeHwnd() || rowHeight <= 0)
        return;
    const int row = y / rowHeight;
    HTREEITEM item = tree->ItemAtRow(row);
    // The rows a multi-row item covers: from its first row to its last.
    int first = 0;
    for (HTREEITEM i = tree->GetFirstVisibleItem(); i && i != item; i = tree->GetNextVisibleItem(i))
        first += tree->IsMultiRowItem(i) ? tree->GetMultiRowCount() : 1;
    const int rows = item && tree->IsMultiRowItem(item) ? tree->GetMultiRowCount() : 1;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    rowRect = RECT{0, first * rowHeight, client.right, (first + rows) * rowHeight};
    if (item && tree->IsSelectableItem(item) && showTip && tip)
    {
        tool.rect = rowRect;
        ::SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

LRESULT CTreeCtrlSelector::OnNeedText(NMTTDISPINFOW* info)
{
    if (!info || info->hdr.hwndFrom != tip || !showTip)
        return 0;
    const int length = std::min(tipText.GetLength(), kMaxTipText);
    std::copy_n(tipText.GetString(), length, info->szText);
    info->szText[length] = 0;
    info->lpszText = info->szText;
    return 1;
}

LRESULT CTreeCtrlSelector::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN:
        if (tree && tree->GetSafeHwnd() && rowHeight > 0)
            tree->ClickRow(static_cast<short>(HIWORD(lParam)) / rowHeight, /*toggle=*/TRUE);
        Invalidate(FALSE);
        break;
    case WM_SETFOCUS:
        if (tree && tree->GetSafeHwnd())
        {
            tree->SetFocus();
            return 0;
        }
        break;
    case WM_SETTINGCHANGE:
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        ReadRowHeight();
        Invalidate(FALSE);
        return r;
    }
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        Invalidate(message == WM_SYSCOLORCHANGE);
        return r;
    }
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXTW)
            return OnNeedText(reinterpret_cast<NMTTDISPINFOW*>(lParam));
        break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<short>(HIWORD(lParam))); break;
    case WM_DESTROY:
        if (tip)
            ::DestroyWindow(tip);
        tip = nullptr;
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
