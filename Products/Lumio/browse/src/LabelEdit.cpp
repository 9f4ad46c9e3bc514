#include "Products/Lumio/browse/LabelEdit.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/SystemParameters.h"

namespace
{
constexpr WPARAM kKeyA = 0x41;
constexpr WPARAM kKeyC = 0x43;
constexpr WPARAM kKeyV = 0x56;
constexpr WPARAM kKeyX = 0x58;
constexpr WPARAM kKeyZ = 0x5A;

bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
} // namespace

CLabelEdit::CLabelEdit(BOOL selectAll) : selectAll(selectAll) {}

CLabelEdit::~CLabelEdit()
{
    if (m_hWnd)
        DestroyWindow();
}

void CLabelEdit::SetTextAndSelect(const CString& value)
{
    SetWindowText(value.GetString());
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    Resize();
}

void CLabelEdit::Resize()
{
    CWnd* parent = GetParent();
    if (!m_hWnd || !parent)
        return;
    RECT r;
    GetWindowRect(&r);
    ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    int count = lineCount;
    if (multiLine)
    {
        count = GetLineCount();
        if (count != lineCount)
            r.bottom += (count - lineCount) * lineHeight;
    }
    else
    {
        CString current;
        GetWindowText(current);
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, font.GetSafeHandle() ? static_cast<HGDIOBJ>(font.GetSafeHandle())
                                                             : GetStockObject(DEFAULT_GUI_FONT));
        RECT measured{0, 0, 0, 0};
        DrawTextW(dc, current.GetString(), current.GetLength(), &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        r.right = r.left + (measured.right - measured.left) + kGrowthMargin;
    }
    RECT client;
    parent->GetClientRect(&client);
    const bool inside = r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom;
    if (!inside)
        return;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    lineCount = count;
}

BOOL CLabelEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd)
        return CEdit::PreTranslateMessage(msg);
    switch (msg->wParam)
    {
    case VK_RETURN:
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return TRUE;
    case VK_ESCAPE:
        unchanged = TRUE;
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return TRUE;
    case VK_BACK:
    case VK_DELETE:
    {
        int start = 0, end = 0;
        GetSel(start, end);
        if (start == end)
        {
            if (msg->wParam == VK_BACK && start > 0)
                SetSel(start - 1, start);
            else if (msg->wParam == VK_DELETE && start < GetWindowTextLength())
                SetSel(start, start + 1);
        }
        GetSel(start, end);
        if (start != end)
            SendMessage(WM_CLEAR);
        return TRUE;
    }
    default: break;
    }
    if (ControlDown())
        switch (msg->wParam)
        {
        case kKeyA:
            if (selectAll)
                SetSel(0, -1);
            return TRUE;
        case kKeyC: SendMessage(WM_COPY); return TRUE;
        case kKeyV: SendMessage(WM_PASTE); return TRUE;
        case kKeyX: SendMessage(WM_CUT); return TRUE;
        case kKeyZ:
            if (CanUndo())
                Undo();
            return TRUE;
        default: break;
        }
    return CEdit::PreTranslateMessage(msg);
}

BOOL CLabelEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_hWnd)
    {
        if (HIWORD(wParam) == EN_UPDATE)
        {
            Resize();
            return FALSE; // the parent hears of it too
        }
        if (HIWORD(wParam) == EN_CHANGE)
        {
            unchanged = FALSE;
            return FALSE;
        }
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CLabelEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        SetLimitText(kTextLimit);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
            font.CreateFontIndirect(&metrics.lfMessageFont))
            SetFont(&font, FALSE);
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = SelectObject(dc, font.GetSafeHandle() ? static_cast<HGDIOBJ>(font.GetSafeHandle())
                                                             : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        lineHeight = tm.tmHeight;
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        lineCount = 1;
        return result;
    }
    case WM_KILLFOCUS:
    {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        GetWindowText(text);
        if (CWnd* parent = GetParent())
            parent->SendMessage(kEditEndedMessage, static_cast<WPARAM>(m_item), unchanged ? 1 : 0);
        return result;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

LRESULT CListViewEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WINDOWPOSCHANGING && lParam)
    {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        pos->x = target.left + 1;
        pos->y = target.top + 2;
        pos->cx = target.right - target.left;
        pos->cy = target.bottom - target.top + 2;
        pos->flags &= ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
