// The "Static" class: text, icons, bitmaps, rectangles, frames and etched
// lines; SS_NOTIFY makes it report clicks to its parent.

#include "ControlSupport.h"

namespace win::controls
{
namespace
{
struct StaticState
{
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

void PaintStatic(HWND hwnd, HDC hdc, StaticState* s)
{
    DWORD style = StyleOf(hwnd);
    UINT type = style & SS_TYPEMASK;
    RECT r;
    GetClientRect(hwnd, &r);
    // Children are composed opaquely here, so frames and etched lines show
    // the parent's background inside them rather than nothing.
    if ((type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME))
        if (HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORSTATIC))
            FillRect(hdc, &r, brush);
    switch (type)
    {
    case SS_BLACKRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_3DHIGHLIGHT)); return;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DHIGHLIGHT)); return;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_OWNERDRAW:
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(ControlId(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = r;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    default: break;
    }
    HBRUSH brush = ParentBrush(hwnd, hdc, WM_CTLCOLORSTATIC);
    if (brush)
        FillRect(hdc, &r, brush);
    if (type == SS_ICON || type == SS_BITMAP)
    {
        if (s && s->image)
        {
            if (type == SS_ICON)
                DrawIconEx(hdc, 0, 0, static_cast<HICON>(s->image), 0, 0, 0, nullptr, DI_NORMAL);
            else
            {
                BITMAP bm{};
                GetObjectW(s->image, sizeof bm, &bm);
                HDC mem = CreateCompatibleDC(hdc);
                HGDIOBJ old = SelectObject(mem, s->image);
                int x = 0, y = 0;
                if (style & SS_CENTERIMAGE)
                {
                    x = (r.right - bm.bmWidth) / 2;
                    y = (r.bottom - bm.bmHeight) / 2;
                }
                BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        }
    }
    else
    {
        std::u16string text = TextOf(hwnd);
        HGDIOBJ oldFont = SelectObject(hdc, FontOr(s ? s->font : nullptr));
        UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS)
            format |= DT_END_ELLIPSIS | DT_SINGLELINE;
        else if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
            format |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
        else if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS)
            format |= DT_WORD_ELLIPSIS | DT_SINGLELINE;
        if (style & SS_CENTERIMAGE)
            format |= DT_VCENTER | DT_SINGLELINE;
        SetBkMode(hdc, TRANSPARENT);
        if (!IsWindowEnabled(hwnd))
            SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SelectObject(hdc, oldFont);
    }
    if (style & SS_SUNKEN)
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
}

LRESULT StaticMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, StaticState* s)
{
    switch (msg)
    {
    case WM_NCHITTEST:
        return (StyleOf(hwnd) & SS_NOTIFY) ? DefWindowProcW(hwnd, msg, wParam, lParam) : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
    {
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_LBUTTONDOWN:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (StyleOf(hwnd) & SS_NOTIFY)
            NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE:
    {
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterStatic()
{
    RegisterControlClass(u"Static", ControlWindowProc<StatesOf<StaticState>, PaintStatic, StaticMessage>,
                         CS_DBLCLKS | CS_PARENTDC);
}
} // namespace win::controls
