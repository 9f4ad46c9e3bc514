// The status bar ("msctls_statusbar32"): a row of parts along the bottom of
// its parent, each with a text, and an optional size grip. It places itself
// at the bottom of the parent's client area (or the top with CCS_TOP) when it
// is created and whenever it is sent WM_SIZE, as parents do from their own
// WM_SIZE; CCS_NOPARENTALIGN leaves it where it was put.

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/StatusBar.h"
#include "Platform/windows/Toolbar.h"

#include "ControlSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace win::controls
{
namespace
{
constexpr int kMostParts = 256;
constexpr int kBorder = 2;       // between parts and around the text
constexpr int kGripSide = 14;
constexpr int kIconSide = 16;

struct StatusState
{
    std::vector<int> rights{-1};   // right edges; -1 reaches the end
    std::vector<std::u16string> texts{u""};
    std::vector<UINT> kinds{0};
    std::vector<HICON> icons{nullptr};
    bool simple = false;
    std::u16string simpleText;
    HFONT font = nullptr;
};

int BarHeight(HWND hwnd, const StatusState& s)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, s.font ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return std::max<int>(metrics.tmHeight + 3 * kBorder, kGripSide + kBorder);
}

RECT PartRect(HWND hwnd, const StatusState& s, int part)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    if (part < 0 || part >= int(s.rights.size()))
        return RECT{0, 0, 0, 0};
    const int left = part == 0 ? 0 : std::min<int>(s.rights[size_t(part - 1)] < 0 ? client.right : s.rights[size_t(part - 1)], client.right);
    const int right = s.rights[size_t(part)] < 0 ? client.right : std::min<int>(s.rights[size_t(part)], client.right);
    return RECT{left, kBorder, std::max(left, right), client.bottom};
}

// Along the parent's client edge, at the bar's own height.
void PlaceInParent(HWND hwnd, const StatusState& s)
{
    const DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    if (!parent || (style & CCS_NOPARENTALIGN))
        return;
    RECT client{};
    GetClientRect(parent, &client);
    const int height = BarHeight(hwnd, s);
    const int top = (style & CCS_BOTTOM) == CCS_TOP ? 0 : client.bottom - height;
    MoveWindow(hwnd, 0, top, client.right, height, TRUE);
}

void PaintStatusBar(HWND hwnd, HDC hdc, StatusState* s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    FillRect(hdc, &client, face);
    DeleteObject(face);
    HGDIOBJ oldFont = SelectObject(hdc, s->font ? s->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    auto drawText = [&](RECT r, const std::u16string& text, UINT kind, HICON icon) {
        if (!(kind & SBT_NOBORDERS))
            DrawEdge(hdc, &r, (kind & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&r, -kBorder, 0);
        if (icon)
        {
            DrawIconEx(hdc, r.left, r.top + (r.bottom - r.top - kIconSide) / 2, icon, kIconSide, kIconSide, 0,
                       nullptr, DI_NORMAL);
            r.left += kIconSide + kBorder;
        }
        DrawTextW(hdc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    if (s->simple)
        drawText(RECT{0, kBorder, client.right, client.bottom}, s->simpleText, 0, nullptr);
    else
        for (int i = 0; i < int(s->rights.size()); ++i)
        {
            RECT r = PartRect(hwnd, *s, i);
            if (r.right > r.left)
                drawText(r, s->texts[size_t(i)], s->kinds[size_t(i)], s->icons[size_t(i)]);
        }
    if (StyleOf(hwnd) & SBARS_SIZEGRIP)
    {
        // Three diagonal ridges in the corner.
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        for (int i = 0; i < 3; ++i)
        {
            const int d = 4 * i + 3;
            HGDIOBJ old = SelectObject(hdc, dark);
            MoveToEx(hdc, client.right - d, client.bottom - 1, nullptr);
            LineTo(hdc, client.right, client.bottom - 1 - d);
            SelectObject(hdc, light);
            MoveToEx(hdc, client.right - d - 1, client.bottom - 1, nullptr);
            LineTo(hdc, client.right, client.bottom - 2 - d);
            SelectObject(hdc, old);
        }
        DeleteObject(light);
        DeleteObject(dark);
    }
    SelectObject(hdc, oldFont);
}

LRESULT StatusMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, StatusState* s)
{
    switch (msg)
    {
    case WM_CREATE:
        PlaceInParent(hwnd, *s);
        return 0;
    case WM_SIZE:
        // The parent changed size: the bar follows its edge.
        if (!(StyleOf(hwnd) & CCS_NORESIZE))
        {
            static thread_local bool placing = false;
            if (!placing)
            {
                placing = true;
                PlaceInParent(hwnd, *s);
                placing = false;
            }
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_NCHITTEST:
    {
        if (StyleOf(hwnd) & SBARS_SIZEGRIP)
        {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            RECT client{};
            GetClientRect(hwnd, &client);
            if (p.x >= client.right - kGripSide && p.y >= client.bottom - kGripSide)
                return HTBOTTOMRIGHT;
        }
        return HTCLIENT;
    }
    case SB_SETPARTS:
    {
        const int count = int(wParam);
        if (count <= 0 || count > kMostParts || !lParam)
            return FALSE;
        const int* edges = reinterpret_cast<const int*>(lParam);
        s->rights.assign(edges, edges + count);
        s->texts.resize(size_t(count));
        s->kinds.resize(size_t(count), 0);
        s->icons.resize(size_t(count), nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS:
    {
        const int count = int(s->rights.size());
        if (lParam)
            for (int i = 0; i < std::min(count, int(wParam)); ++i)
                reinterpret_cast<int*>(lParam)[i] = s->rights[size_t(i)];
        return count;
    }
    case SB_SETTEXTW:
    {
        const int part = int(wParam & 0xFF);
        const UINT kind = UINT(wParam & 0xFF00);
        const std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        if (part == SB_SIMPLEID)
        {
            s->simpleText = text;
        }
        else
        {
            if (part >= int(s->texts.size()))
                return FALSE;
            s->texts[size_t(part)] = text;
            s->kinds[size_t(part)] = kind;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTW:
    {
        const int part = int(wParam & 0xFF);
        if (part >= int(s->texts.size()))
            return 0;
        const std::u16string& text = s->texts[size_t(part)];
        if (msg == SB_GETTEXTW && lParam)
        {
            std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lParam));
            reinterpret_cast<LPWSTR>(lParam)[text.size()] = 0;
        }
        return MAKELONG(WORD(text.size()), WORD(s->kinds[size_t(part)]));
    }
    case SB_GETRECT:
    {
        if (!lParam || int(wParam) >= int(s->rights.size()))
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, *s, int(wParam));
        return TRUE;
    }
    case SB_SETICON:
    {
        if (int(wParam) < 0 || int(wParam) >= int(s->icons.size()))
            return FALSE;
        s->icons[size_t(wParam)] = reinterpret_cast<HICON>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETICON:
        return int(wParam) >= 0 && int(wParam) < int(s->icons.size()) ? reinterpret_cast<LRESULT>(s->icons[size_t(wParam)])
                                                                       : 0;
    case SB_SIMPLE:
        s->simple = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SB_ISSIMPLE: return s->simple ? TRUE : FALSE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterStatusBar()
{
    RegisterControlClass(STATUSCLASSNAMEW, ControlWindowProc<StatesOf<StatusState>, PaintStatusBar, StatusMessage>, CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
