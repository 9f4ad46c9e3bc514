#include "Products/Lumio/browse/ThemedComboBox.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemParameters.h"

COLORREF CCustomColors::GetBackgroundColor() { return GetSchemeColor<152>(); }
COLORREF CCustomColors::GetTextColor() { return GetSchemeColor<153>(); }
COLORREF CCustomColors::GetHotFrameColor() { return GetSchemeColor<121>(); }
COLORREF CCustomColors::GetFrameColor() { return GetSchemeColor<154>(); }

CMyComboBoxEx::CMyComboBoxEx() : colors(std::make_unique<CCustomColors>()) {}

CMyComboBoxEx::~CMyComboBoxEx()
{
    if (brush)
        DeleteObject(brush);
}

void CMyComboBoxEx::SetCustomColors(CCustomColors* provider)
{
    if (!provider || provider == colors.get())
        return;
    colors.reset(provider);
    if (m_hWnd)
        Invalidate();
}

void CMyComboBoxEx::SetIcon(HIMAGELIST list, int index)
{
    images = list;
    iconIndex = index;
    PlaceEdit();
    if (m_hWnd)
        Invalidate();
}

BOOL CMyComboBoxEx::IsFocusWithin(HWND window)
{
    HWND focus = ::GetFocus();
    return focus && window && (focus == window || ::IsChild(window, focus)) ? TRUE : FALSE;
}

BOOL CMyComboBoxEx::CreateDropDown(CWnd* parent, UINT id, int width, int dropHeight)
{
    return Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWN | CBS_AUTOHSCROLL, RECT{0, 0, width, dropHeight},
                  parent, id);
}

void CMyComboBoxEx::FitWidth(int width)
{
    if (!m_hWnd)
        return;
    RECT field;
    GetWindowRect(&field);
    SetWindowPos(nullptr, 0, 0, width, field.bottom - field.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMyComboBoxEx::UseMessageFont(CFont& font, CWnd* owner)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) ||
        !font.CreateFontIndirect(&metrics.lfMessageFont))
        return;
    if (owner)
        owner->SetFont(&font, FALSE);
    SetFont(&font, FALSE);
}

COLORREF CMyComboBoxEx::FlatTextColor() { return colors->GetTextColor(); }

// The edit field starts right of the icon when there is one.
void CMyComboBoxEx::PlaceEdit()
{
    if (!m_hWnd)
        return;
    HWND edit = ::GetDlgItem(m_hWnd, IDC_COMBOEDIT);
    if (!edit)
        return;
    RECT client, field;
    GetClientRect(&client);
    ::GetWindowRect(edit, &field);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&field), 2);
    const int left = iconIndex >= 0 && images ? kIconLeft + kIconSize + 2 : 3;
    ::SetWindowPos(edit, nullptr, left, field.top, client.right - 3 - kButtonWidth - 1 - left, field.bottom - field.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMyComboBoxEx::PaintFlat(HDC dc)
{
    RECT client;
    GetClientRect(&client);
    HBRUSH back = CreateSolidBrush(colors->GetBackgroundColor());
    FillRect(dc, &client, back);
    DeleteObject(back);
    HBRUSH frame = CreateSolidBrush(hot ? colors->GetHotFrameColor() : colors->GetFrameColor());
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    if (images && iconIndex >= 0)
        ImageList_Draw(images, iconIndex, dc, kIconLeft, (client.bottom - 15) / 2, ILD_TRANSPARENT);
    // The drop-down arrow in the text colour.
    const int cx = client.right - 1 - kButtonWidth / 2, cy = (client.top + client.bottom) / 2;
    const POINT arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HBRUSH ink = CreateSolidBrush(FlatTextColor());
    HGDIOBJ oldBrush = SelectObject(dc, ink);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(ink);
}

LRESULT CMyComboBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        if (!IsFocusWithin(m_hWnd))
        {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hWnd, &ps);
            PaintFlat(dc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        if (!IsFocusWithin(m_hWnd))
            return 1;
        break;
    case WM_SIZE:
    {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        PlaceEdit();
        return result;
    }
    case WM_CTLCOLOREDIT:
        if (!IsFocusWithin(m_hWnd))
        {
            const COLORREF back = colors->GetBackgroundColor();
            if (brush)
                DeleteObject(brush);
            brush = CreateSolidBrush(back);
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, FlatTextColor());
            ::SetBkColor(dc, back);
            return reinterpret_cast<LRESULT>(brush);
        }
        break;
    case WM_COMMAND:
        // The edit field gaining or losing the focus changes the look.
        if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)
            Invalidate();
        break;
    case WM_MOUSEMOVE:
        if (!hot)
        {
            hot = true;
            Invalidate();
            SetTimer(kHotTimer, kHotTimerMs, nullptr);
        }
        break;
    case WM_TIMER:
        if (wParam == kHotTimer)
        {
            POINT cursor{};
            GetCursorPos(&cursor);
            RECT window;
            GetWindowRect(&window);
            if (!PtInRect(&window, cursor))
            {
                hot = false;
                KillTimer(kHotTimer);
                Invalidate();
            }
            return 0;
        }
        break;
    default: break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
