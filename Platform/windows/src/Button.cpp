// The "Button" class: push buttons, default push buttons, check boxes
// (two- and three-state, automatic or not), radio buttons, group boxes and
// owner-drawn buttons.

#include "ControlSupport.h"

#include "Platform/windows/ImageList.h"

#include <algorithm>
#include <cstdlib>

namespace win::controls
{
namespace
{
struct ButtonState
{
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false; // mouse captured after a press inside
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
    BUTTON_IMAGELIST imageList{}; // himl null: none
};

UINT TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

// The highest check state each kind of button takes.
UINT MaxCheck(UINT type)
{
    switch (type)
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return BST_CHECKED;
    case BS_3STATE:
    case BS_AUTO3STATE: return BST_INDETERMINATE;
    default: return BST_UNCHECKED;
    }
}

bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void DrawText(HWND hwnd, HDC hdc, RECT r, UINT format)
{
    std::u16string text = TextOf(hwnd);
    if (text.empty())
        return;
    SetBkMode(hdc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

UINT HorizontalFormat(DWORD style, UINT fallback)
{
    switch (style & BS_CENTER)
    {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return fallback;
    }
}

// The size of BM_SETIMAGE's icon or bitmap.
SIZE ImageSize(const ButtonState& s)
{
    SIZE size{0, 0};
    if (s.imageType == IMAGE_ICON)
    {
        ICONINFO info{};
        if (GetIconInfo(static_cast<HICON>(s.image), &info))
        {
            BITMAP bm{};
            if (GetObjectW(info.hbmMask, sizeof bm, &bm))
                size = {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
            DeleteObject(info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
        }
    }
    else if (s.imageType == IMAGE_BITMAP)
    {
        BITMAP bm{};
        if (GetObjectW(static_cast<HBITMAP>(s.image), sizeof bm, &bm))
            size = {bm.bmWidth, std::abs(bm.bmHeight)};
    }
    return size;
}

// The image of a push button, placed in `area`; `text` becomes what is left
// for the text. False when the image takes the place of the text.
bool DrawPushImage(HWND hwnd, HDC hdc, ButtonState* s, const RECT& area, RECT& text, bool down, bool enabled)
{
    const DWORD style = StyleOf(hwnd);
    const int shift = down ? 1 : 0;
    if (s->imageList.himl)
    {
        const BUTTON_IMAGELIST& il = s->imageList;
        int cx = 0, cy = 0;
        ImageList_GetIconSize(il.himl, &cx, &cy);
        const int count = ImageList_GetImageCount(il.himl);
        if (count <= 0)
            return true;
        // One image for every state, or one per state in PBS_* order.
        int state = !enabled ? 3 : down ? 2 : s->focused && TypeOf(hwnd) == BS_DEFPUSHBUTTON ? 4 : 0;
        int index = count == 1 ? 0 : std::min(state, count - 1);
        RECT inner{area.left + il.margin.left, area.top + il.margin.top, area.right - il.margin.right,
                   area.bottom - il.margin.bottom};
        int x = inner.left + (inner.right - inner.left - cx) / 2;
        int y = inner.top + (inner.bottom - inner.top - cy) / 2;
        switch (il.uAlign)
        {
        case BUTTON_IMAGELIST_ALIGN_LEFT:
            x = inner.left;
            text.left = x + cx + il.margin.right;
            break;
        case BUTTON_IMAGELIST_ALIGN_RIGHT:
            x = inner.right - cx;
            text.right = x - il.margin.left;
            break;
        case BUTTON_IMAGELIST_ALIGN_TOP:
            y = inner.top;
            text.top = y + cy + il.margin.bottom;
            break;
        case BUTTON_IMAGELIST_ALIGN_BOTTOM:
            y = inner.bottom - cy;
            text.bottom = y - il.margin.top;
            break;
        default: break;
        }
        ImageList_Draw(il.himl, index, hdc, x + shift, y + shift, ILD_NORMAL);
        return true;
    }
    if (!s->image || (s->imageType != IMAGE_ICON && s->imageType != IMAGE_BITMAP))
        return true;
    const SIZE size = ImageSize(*s);
    const bool alone = (style & (BS_ICON | BS_BITMAP)) || TextOf(hwnd).empty();
    int x = area.left + (area.right - area.left - size.cx) / 2;
    const int y = area.top + (area.bottom - area.top - size.cy) / 2;
    if (!alone)
    {
        // Image and text side by side, the pair centred.
        HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
        std::u16string t = TextOf(hwnd);
        SIZE extent{};
        GetTextExtentPoint32W(hdc, t.c_str(), static_cast<int>(t.size()), &extent);
        SelectObject(hdc, old);
        const int gap = 4;
        x = area.left + std::max(0, (area.right - area.left - size.cx - gap - extent.cx) / 2);
        text.left = x + size.cx + gap;
    }
    UINT kind = s->imageType == IMAGE_ICON ? DST_ICON : DST_BITMAP;
    DrawStateW(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x + shift, y + shift, size.cx, size.cy,
               kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
    return !alone;
}

void PaintButton(HWND hwnd, HDC hdc, UINT action)
{
    auto* s = StatesOf<ButtonState>().Find(hwnd);
    if (!s)
        return;
    DWORD style = StyleOf(hwnd);
    UINT type = style & BS_TYPEMASK;
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;

    if (type == BS_OWNERDRAW)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(ControlId(hwnd));
        dis.itemID = 0;
        dis.itemAction = action;
        dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                        (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = client;
        HWND parent = GetParent(hwnd);
        // The parent's button brush erases first (a null brush keeps the pixels).
        if (HBRUSH erase = ParentBrush(hwnd, hdc, WM_CTLCOLORBTN))
            FillRect(hdc, &client, erase);
        if (parent)
            SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }

    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
                type == BS_USERBUTTON || (style & BS_PUSHLIKE);
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    HBRUSH brush = ParentBrush(hwnd, hdc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);

    if (push)
    {
        FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
        RECT r = client;
        if (type == BS_DEFPUSHBUTTON)
        {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        bool down = s->pushed || ((style & BS_PUSHLIKE) && s->check == BST_CHECKED);
        DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        RECT text = r;
        RECT content = r; // inside the three-dimensional frame
        InflateRect(&content, -2, -2);
        bool withText = DrawPushImage(hwnd, hdc, s, content, text, down, enabled);
        if (down)
            OffsetRect(&text, 1, 1);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        if (withText)
            DrawText(hwnd, hdc, text, HorizontalFormat(style, DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
        if (s->focused)
        {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(hdc, &f);
        }
    }
    else if (type == BS_GROUPBOX)
    {
        FillRect(hdc, &client, brush);
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        RECT frame = client;
        frame.top += tm.tmHeight / 2;
        DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
        std::u16string text = TextOf(hwnd);
        if (!text.empty())
        {
            SIZE size{};
            GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
            RECT label{8, 0, 8 + size.cx + 4, tm.tmHeight};
            FillRect(hdc, &label, brush);
            OffsetRect(&label, 2, 0);
            DrawText(hwnd, hdc, label, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    }
    else
    {
        FillRect(hdc, &client, brush);
        const int box = 13;
        bool leftText = (style & BS_LEFTTEXT) != 0;
        int top = (client.bottom - client.top - box) / 2;
        RECT mark{leftText ? client.right - box : 0, top, leftText ? client.right : box, top + box};
        UINT state = IsRadio(type) ? DFCS_BUTTONRADIO
                     : (type == BS_3STATE || type == BS_AUTO3STATE) && s->check == BST_INDETERMINATE
                         ? DFCS_BUTTON3STATE
                         : DFCS_BUTTONCHECK;
        if (s->check != BST_UNCHECKED)
            state |= DFCS_CHECKED;
        if (s->pushed)
            state |= DFCS_PUSHED;
        if (!enabled)
            state |= DFCS_INACTIVE;
        DrawFrameControl(hdc, &mark, DFC_BUTTON, state);
        RECT text = client;
        if (leftText)
            text.right -= box + 4;
        else
            text.left += box + 4;
        DrawText(hwnd, hdc, text, HorizontalFormat(style, DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
        if (s->focused)
        {
            std::u16string t = TextOf(hwnd);
            SIZE size{};
            GetTextExtentPoint32W(hdc, t.c_str(), static_cast<int>(t.size()), &size);
            TEXTMETRICW tm{};
            GetTextMetricsW(hdc, &tm);
            int ft = (client.bottom - tm.tmHeight) / 2;
            RECT f{text.left - 1, ft - 1, text.left + size.cx + 1, ft + tm.tmHeight + 1};
            DrawFocusRect(hdc, &f);
        }
    }
    SelectObject(hdc, oldFont);
}

// Redraws at once for a change of state, as the owner expects a WM_DRAWITEM
// for a press or a focus change while it happens.
void Redraw(HWND hwnd, UINT action)
{
    if (!IsWindowVisible(hwnd))
        return;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    PaintButton(hwnd, hdc, action);
    ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed)
{
    if (s->pushed == pushed)
        return;
    s->pushed = pushed;
    if (TypeOf(hwnd) == BS_GROUPBOX)
        return;
    Redraw(hwnd, ODA_SELECT);
    if (StyleOf(hwnd) & BS_NOTIFY)
        NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

void SetCheck(HWND hwnd, ButtonState* s, UINT check)
{
    UINT type = TypeOf(hwnd);
    check = std::min(check, MaxCheck(type));
    if (MaxCheck(type) == BST_UNCHECKED)
        return;
    // A checked radio button is the one the Tab key stops at in its group.
    if (IsRadio(type))
    {
        LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        LONG want = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (want != style)
            SetWindowLongW(hwnd, GWL_STYLE, want);
    }
    if (s->check == check)
        return;
    s->check = check;
    Redraw(hwnd, ODA_DRAWENTIRE);
}

// Unchecks the other automatic radio buttons of the group the button is in.
void UncheckGroup(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // The group starts at the nearest window at or before this one with WS_GROUP.
    HWND first = hwnd;
    while (!(StyleOf(first) & WS_GROUP))
    {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT))
    {
        if (w != first && (StyleOf(w) & WS_GROUP))
            break;
        if (w == hwnd)
            continue;
        WCHAR cls[16];
        GetClassNameW(w, cls, 16);
        if (std::u16string(cls) == u"Button" && TypeOf(w) == BS_AUTORADIOBUTTON)
            SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Click(HWND hwnd, ButtonState* s)
{
    switch (TypeOf(hwnd))
    {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, s, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck(hwnd, s, (s->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        SetCheck(hwnd, s, BST_CHECKED);
        UncheckGroup(hwnd);
        break;
    default: break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

// The dialog manager's view of the button: push buttons (default or not),
// radio buttons, group boxes (which are labels to it) and the rest.
LRESULT OnGetDlgCode(UINT type)
{
    switch (type)
    {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

LRESULT OnSetText(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = DefWindowProcW(hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

LRESULT OnSetFocus(HWND hwnd, ButtonState* s)
{
    s->focused = true;
    Redraw(hwnd, ODA_FOCUS);
    if (StyleOf(hwnd) & BS_NOTIFY)
        NotifyParent(hwnd, BN_SETFOCUS);
    return 0;
}

// Losing the focus lets go of a press by mouse or Space.
LRESULT OnKillFocus(HWND hwnd, ButtonState* s)
{
    s->focused = false;
    if (s->tracking && GetCapture() == hwnd)
        ReleaseCapture();
    s->spaceDown = false;
    SetPushed(hwnd, s, false);
    Redraw(hwnd, ODA_FOCUS);
    if (StyleOf(hwnd) & BS_NOTIFY)
        NotifyParent(hwnd, BN_KILLFOCUS);
    return 0;
}

// A press holds the capture and shows the button pushed; a double click
// counts as a press unless the parent hears of double clicks.
LRESULT OnButtonDown(HWND hwnd, ButtonState* s, UINT msg, UINT type)
{
    if (msg == WM_LBUTTONDBLCLK && ((StyleOf(hwnd) & BS_NOTIFY) || type == BS_OWNERDRAW))
    {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
    }
    if (type == BS_GROUPBOX)
        return 0;
    SetCapture(hwnd);
    s->tracking = true;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    SetPushed(hwnd, s, true);
    return 0;
}

// The held button shows pushed only while the pointer is over it.
LRESULT OnMouseMove(HWND hwnd, ButtonState* s, LPARAM at)
{
    if (s->tracking)
    {
        RECT r;
        GetClientRect(hwnd, &r);
        SetPushed(hwnd, s, PtInRect(&r, POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)}) != FALSE);
    }
    return 0;
}

// Released over the button: a click.
LRESULT OnButtonUp(HWND hwnd, ButtonState* s)
{
    if (!s->tracking)
        return 0;
    s->tracking = false;
    bool inside = s->pushed;
    ReleaseCapture();
    SetPushed(hwnd, s, false);
    if (inside)
        Click(hwnd, s);
    return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, ButtonState* s)
{
    if (s->tracking)
    {
        s->tracking = false;
        SetPushed(hwnd, s, false);
    }
    return 0;
}

// Space pushes the button and its release clicks it.
LRESULT OnSpace(HWND hwnd, ButtonState* s, UINT msg, WPARAM key, LPARAM lParam, UINT type)
{
    if (key == VK_SPACE && msg == WM_KEYDOWN && type != BS_GROUPBOX)
    {
        s->spaceDown = true;
        SetPushed(hwnd, s, true);
        return 0;
    }
    if (key == VK_SPACE && msg == WM_KEYUP && s->spaceDown)
    {
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
        Click(hwnd, s);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, key, lParam);
}

// BM_SETSTYLE replaces the button's own style bits (the low word).
LRESULT OnSetStyle(HWND hwnd, WPARAM style, LPARAM redraw)
{
    constexpr LONG kButtonStyleBits = 0xFFFF;
    LONG now = GetWindowLongW(hwnd, GWL_STYLE);
    now = static_cast<LONG>((now & ~kButtonStyleBits) | (static_cast<LONG>(style) & kButtonStyleBits));
    SetWindowLongW(hwnd, GWL_STYLE, now);
    if (LOWORD(redraw))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnClick(HWND hwnd, ButtonState* s)
{
    if (!IsWindowEnabled(hwnd))
        return 0;
    SetPushed(hwnd, s, true);
    SetPushed(hwnd, s, false);
    Click(hwnd, s);
    return 0;
}

LRESULT OnSetImageList(HWND hwnd, ButtonState* s, const BUTTON_IMAGELIST* il)
{
    if (!il)
        return FALSE;
    s->imageList = *il;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnGetImageList(const ButtonState* s, BUTTON_IMAGELIST* il)
{
    if (!il)
        return FALSE;
    *il = s->imageList;
    return TRUE;
}

LRESULT OnSetImage(HWND hwnd, ButtonState* s, UINT type, HANDLE image)
{
    HANDLE old = s->image;
    s->image = image;
    s->imageType = type;
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT ButtonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ButtonState* s)
{
    UINT type = TypeOf(hwnd);
    switch (msg)
    {
    case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return OnGetDlgCode(type);
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return OnSetText(hwnd, wParam, lParam);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS: return OnSetFocus(hwnd, s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, s);
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN: return OnButtonDown(hwnd, s, msg, type);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP: return OnButtonUp(hwnd, s);
    case WM_CAPTURECHANGED: return OnCaptureChanged(hwnd, s);
    case WM_KEYDOWN:
    case WM_KEYUP: return OnSpace(hwnd, s, msg, wParam, lParam, type);
    case WM_CHAR: return 0;
    case BM_GETCHECK: return MaxCheck(type) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: SetCheck(hwnd, s, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE:
        return (MaxCheck(type) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(hwnd, s, wParam != 0); return 0;
    case BM_SETSTYLE: return OnSetStyle(hwnd, wParam, lParam);
    case BM_CLICK: return OnClick(hwnd, s);
    case BCM_SETIMAGELIST: return OnSetImageList(hwnd, s, reinterpret_cast<const BUTTON_IMAGELIST*>(lParam));
    case BCM_GETIMAGELIST: return OnGetImageList(s, reinterpret_cast<BUTTON_IMAGELIST*>(lParam));
    case BM_GETIMAGE: return wParam == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case BM_SETIMAGE: return OnSetImage(hwnd, s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void PaintWhole(HWND hwnd, HDC hdc, ButtonState*) { PaintButton(hwnd, hdc, ODA_DRAWENTIRE); }
} // namespace

void RegisterButton()
{
    RegisterControlClass(u"Button", ControlWindowProc<StatesOf<ButtonState>, PaintWhole, ButtonMessage>,
                         CS_DBLCLKS | CS_PARENTDC);
}
} // namespace win::controls
