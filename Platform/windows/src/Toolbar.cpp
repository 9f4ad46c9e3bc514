// The toolbar ("ToolbarWindow32"): buttons laid out left to right from a
// two-pixel margin, hidden buttons taking no room; the pressed button holds
// the capture until the release, which clicks it only over the button.

#include "Platform/windows/Toolbar.h"

#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"

#include "ControlSupport.h"

#include <algorithm>
#include <vector>

namespace win::controls
{
namespace
{
struct ToolButton
{
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    std::u16string text;
};

struct ToolbarState
{
    std::vector<ToolButton> buttons;
    HIMAGELIST images = nullptr;
    SIZE bitmap{16, 15};
    SIZE button{0, 0}; // 0: from the bitmap size
    HFONT font = nullptr;
    int pressed = -1; // the button under a held left button
};

StateTable<ToolbarState>& States()
{
    static StateTable<ToolbarState> table;
    return table;
}

constexpr int kMargin = 2;
constexpr int kSeparatorWidth = 8;

SIZE ImageSize(const ToolbarState& s)
{
    int cx = 0, cy = 0;
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy))
        return SIZE{cx, cy};
    return s.bitmap;
}

int TextWidth(HWND hwnd, const ToolbarState& s, const std::u16string& text)
{
    return text.empty() ? 0 : FontTextWidth(hwnd, s.font, text);
}

int TextHeight(HWND hwnd, const ToolbarState& s)
{
    return FontLineHeight(hwnd, s.font);
}

bool AnyText(const ToolbarState& s)
{
    return std::any_of(s.buttons.begin(), s.buttons.end(), [](const ToolButton& b) { return !b.text.empty(); });
}

// The size every button gets: the set size, else the image plus the frame,
// and room for the widest text (beside the image with TBSTYLE_LIST, below it otherwise).
SIZE ButtonSize(HWND hwnd, const ToolbarState& s)
{
    if (s.button.cx > 0 && s.button.cy > 0)
        return s.button;
    SIZE image = ImageSize(s);
    SIZE size{image.cx + 7, image.cy + 7};
    if (AnyText(s))
    {
        int widest = 0;
        for (const auto& b : s.buttons)
            widest = std::max(widest, TextWidth(hwnd, s, b.text));
        int textH = TextHeight(hwnd, s);
        if (StyleOf(hwnd) & TBSTYLE_LIST)
        {
            size.cx += widest + 6;
            size.cy = std::max(size.cy, static_cast<LONG>(textH + 7));
        }
        else
        {
            size.cx = std::max(size.cx, static_cast<LONG>(widest + 8));
            size.cy += textH + 2;
        }
    }
    return size;
}

std::vector<RECT> ButtonRects(HWND hwnd, const ToolbarState& s)
{
    SIZE size = ButtonSize(hwnd, s);
    std::vector<RECT> rects;
    int x = kMargin;
    for (const auto& b : s.buttons)
    {
        if (b.state & TBSTATE_HIDDEN)
        {
            rects.push_back(RECT{x, kMargin, x, kMargin});
            continue;
        }
        int w = (b.style & BTNS_SEP) ? (b.image > 0 ? b.image : kSeparatorWidth) : size.cx;
        rects.push_back(RECT{x, kMargin, x + w, kMargin + size.cy});
        x += w;
    }
    return rects;
}

int IndexOf(const ToolbarState& s, int command)
{
    for (std::size_t i = 0; i < s.buttons.size(); ++i)
        if (s.buttons[i].command == command && !(s.buttons[i].style & BTNS_SEP))
            return static_cast<int>(i);
    return -1;
}

int HitTest(HWND hwnd, const ToolbarState& s, POINT p)
{
    auto rects = ButtonRects(hwnd, s);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p) && !(s.buttons[i].state & TBSTATE_HIDDEN))
            return static_cast<int>(i);
    return -1;
}

void Paint(HWND hwnd, HDC hdc, ToolbarState* s)
{
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(hdc, &c, GetSysColorBrush(COLOR_3DFACE));
    DWORD style = StyleOf(hwnd);
    if (!(style & CCS_NODIVIDER))
    {
        RECT top{c.left, c.top, c.right, c.top + 2};
        DrawEdge(hdc, &top, EDGE_ETCHED, BF_TOP);
    }
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    SetBkMode(hdc, TRANSPARENT);
    bool flat = (style & TBSTYLE_FLAT) != 0;
    bool list = (style & TBSTYLE_LIST) != 0;
    SIZE image = ImageSize(*s);
    auto rects = ButtonRects(hwnd, *s);
    for (std::size_t i = 0; i < s->buttons.size(); ++i)
    {
        const auto& b = s->buttons[i];
        RECT r = rects[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        if (b.style & BTNS_SEP)
        {
            if (flat)
            {
                RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
                DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
            }
            continue;
        }
        bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        bool checked = (b.state & TBSTATE_CHECKED) != 0;
        bool down = (b.state & TBSTATE_PRESSED) || checked;
        if (checked && !(b.state & TBSTATE_PRESSED))
        {
            // A checked button shows a lighter face, as on Windows.
            RECT inner = r;
            InflateRect(&inner, -1, -1);
            FillRect(hdc, &inner, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        }
        if (down)
        {
            RECT e = r;
            DrawEdge(hdc, &e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        }
        else if (!flat)
        {
            RECT e = r;
            DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
        }
        int shift = down ? 1 : 0;
        int ix = list ? r.left + 4 : r.left + (r.right - r.left - image.cx) / 2;
        int iy = r.top + 3;
        if (s->images && b.image >= 0)
            ImageList_Draw(s->images, b.image, hdc, ix + shift, iy + shift, enabled ? ILD_NORMAL : ILD_BLEND50);
        if (!b.text.empty())
        {
            RECT t = list ? RECT{ix + image.cx + 3, r.top, r.right - 2, r.bottom}
                          : RECT{r.left + 2, iy + image.cy + 1, r.right - 2, r.bottom - 2};
            OffsetRect(&t, shift, shift);
            SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            DrawTextW(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &t,
                      (list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP) | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    SelectObject(hdc, oldFont);
}

ToolButton FromStruct(const TBBUTTON& in)
{
    ToolButton b;
    b.image = in.iBitmap;
    b.command = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    // Small values index the string pool, which this toolbar does not keep.
    if (in.iString > 0xFFFF)
        b.text = reinterpret_cast<LPCWSTR>(in.iString);
    return b;
}

// Sets or clears state bits of the button with the command; FALSE when there is none.
LRESULT ChangeState(HWND hwnd, ToolbarState& s, WPARAM command, BYTE bits, bool on)
{
    int i = IndexOf(s, static_cast<int>(command));
    if (i < 0)
        return FALSE;
    auto& st = s.buttons[static_cast<std::size_t>(i)].state;
    st = on ? static_cast<BYTE>(st | bits) : static_cast<BYTE>(st & ~bits);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// The click of a button: a check button toggles (a group's button checks and
// unchecks the rest of its run of group buttons), then the parent gets the command.
void Click(HWND hwnd, ToolbarState& s, int index)
{
    auto& b = s.buttons[static_cast<std::size_t>(index)];
    if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
    {
        int first = index, last = index;
        while (first > 0 && (s.buttons[static_cast<std::size_t>(first - 1)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
            --first;
        while (last + 1 < static_cast<int>(s.buttons.size()) &&
               (s.buttons[static_cast<std::size_t>(last + 1)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
            ++last;
        for (int i = first; i <= last; ++i)
            s.buttons[static_cast<std::size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
        b.state |= TBSTATE_CHECKED;
    }
    else if (b.style & BTNS_CHECK)
        b.state ^= TBSTATE_CHECKED;
    InvalidateRect(hwnd, nullptr, TRUE);
    int command = b.command;
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

int ButtonCount(const ToolbarState& s) { return static_cast<int>(s.buttons.size()); }

ToolButton* ButtonAt(ToolbarState& s, int index)
{
    return index >= 0 && index < ButtonCount(s) ? &s.buttons[static_cast<std::size_t>(index)] : nullptr;
}

ToolButton* ButtonOf(ToolbarState& s, WPARAM command)
{
    return ButtonAt(s, IndexOf(s, static_cast<int>(command)));
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT Redraw(HWND hwnd, LRESULT result)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

// --- The mouse ---------------------------------------------------------------

// A press on an enabled button holds it (a quick second click is one more click).
LRESULT OnButtonDown(HWND hwnd, ToolbarState& s, POINT p)
{
    int hit = HitTest(hwnd, s, p);
    ToolButton* b = ButtonAt(s, hit);
    if (!b || (b->style & BTNS_SEP) || !(b->state & TBSTATE_ENABLED))
        return 0;
    s.pressed = hit;
    b->state |= TBSTATE_PRESSED;
    SetCapture(hwnd);
    return Redraw(hwnd, 0);
}

// The held button shows pressed only while the pointer is over it.
LRESULT OnMouseMove(HWND hwnd, ToolbarState& s, POINT p)
{
    ToolButton* b = ButtonAt(s, s.pressed);
    if (!b)
        return 0;
    bool over = HitTest(hwnd, s, p) == s.pressed;
    BYTE now =
        over ? static_cast<BYTE>(b->state | TBSTATE_PRESSED) : static_cast<BYTE>(b->state & ~TBSTATE_PRESSED);
    if (now != b->state)
    {
        b->state = now;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// The release clicks the held button when over it; a lost capture only lets go.
LRESULT OnRelease(HWND hwnd, ToolbarState& s, UINT msg, POINT p)
{
    int pressed = s.pressed;
    s.pressed = -1;
    ToolButton* b = ButtonAt(s, pressed);
    if (!b)
        return 0;
    b->state &= static_cast<BYTE>(~TBSTATE_PRESSED);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (msg == WM_CAPTURECHANGED)
        return 0;
    bool over = HitTest(hwnd, s, p) == pressed;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    auto* again = States().Find(hwnd);
    if (over && again && ButtonAt(*again, pressed))
        Click(hwnd, *again, pressed);
    return 0;
}

// --- Buttons -----------------------------------------------------------------

// TB_ADDBUTTONSW appends wParam buttons; TB_INSERTBUTTONW inserts one before
// index wParam (past the end: appends).
LRESULT OnAddButtons(HWND hwnd, ToolbarState& s, UINT msg, WPARAM wParam, const TBBUTTON* in)
{
    if (!in)
        return FALSE;
    if (msg == TB_ADDBUTTONSW)
        for (WPARAM i = 0; i < wParam; ++i)
            s.buttons.push_back(FromStruct(in[i]));
    else
    {
        int count = ButtonCount(s);
        int at = static_cast<int>(wParam);
        at = at < 0 || at > count ? count : at;
        s.buttons.insert(s.buttons.begin() + at, FromStruct(*in));
    }
    return Redraw(hwnd, TRUE);
}

LRESULT OnDeleteButton(HWND hwnd, ToolbarState& s, int at)
{
    if (!ButtonAt(s, at))
        return FALSE;
    s.buttons.erase(s.buttons.begin() + at);
    IndexAfterErase(s.pressed, at);
    return Redraw(hwnd, TRUE);
}

LRESULT OnGetButton(ToolbarState& s, int at, TBBUTTON* out)
{
    const ToolButton* b = ButtonAt(s, at);
    if (!out || !b)
        return FALSE;
    *out = TBBUTTON{};
    out->iBitmap = b->image;
    out->idCommand = b->command;
    out->fsState = b->state;
    out->fsStyle = b->style;
    out->dwData = b->data;
    out->iString = b->text.empty() ? 0 : reinterpret_cast<INT_PTR>(b->text.c_str());
    return TRUE;
}

// --- States by command -------------------------------------------------------

// TB_ISBUTTONENABLED & co.: the state bit each asks for; -1 for no such button.
LRESULT OnIsButton(ToolbarState& s, UINT msg, WPARAM command)
{
    const ToolButton* b = ButtonOf(s, command);
    if (!b)
        return -1;
    BYTE bit = msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
               : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
               : msg == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                           : TBSTATE_HIDDEN;
    return (b->state & bit) ? TRUE : FALSE;
}

LRESULT OnGetState(ToolbarState& s, WPARAM command)
{
    const ToolButton* b = ButtonOf(s, command);
    return b ? b->state : -1;
}

LRESULT OnSetState(HWND hwnd, ToolbarState& s, WPARAM command, BYTE state)
{
    ToolButton* b = ButtonOf(s, command);
    if (!b)
        return FALSE;
    b->state = state;
    return Redraw(hwnd, TRUE);
}

// --- Geometry ----------------------------------------------------------------

// TB_GETITEMRECT names the button by index, TB_GETRECT by command.
LRESULT OnGetRect(HWND hwnd, ToolbarState& s, UINT msg, WPARAM which, RECT* r)
{
    int i = msg == TB_GETRECT ? IndexOf(s, static_cast<int>(which)) : static_cast<int>(which);
    if (!r || !ButtonAt(s, i))
        return FALSE;
    *r = ButtonRects(hwnd, s)[static_cast<std::size_t>(i)];
    return TRUE;
}

// A separator answers with its index negated, as on Windows.
LRESULT OnHitTest(HWND hwnd, ToolbarState& s, const POINT* p)
{
    if (!p)
        return -1;
    int hit = HitTest(hwnd, s, *p);
    const ToolButton* b = ButtonAt(s, hit);
    if (!b)
        return -1;
    return (b->style & BTNS_SEP) ? -hit - 1 : hit;
}

LRESULT OnGetButtonSize(HWND hwnd, const ToolbarState& s)
{
    SIZE size = ButtonSize(hwnd, s);
    return MAKELONG(size.cx, size.cy);
}

LRESULT OnSetSize(HWND hwnd, SIZE& field, LPARAM size)
{
    field = SIZE{LOWORD(size), HIWORD(size)};
    return Redraw(hwnd, TRUE);
}

// Across the top of the parent, as high as a button and the margins.
LRESULT OnAutoSize(HWND hwnd, const ToolbarState& s)
{
    if (StyleOf(hwnd) & CCS_NORESIZE)
        return 0;
    HWND parent = GetParent(hwnd);
    RECT pc{};
    if (parent)
        GetClientRect(parent, &pc);
    SIZE size = ButtonSize(hwnd, s);
    SetWindowPos(hwnd, nullptr, 0, 0, pc.right - pc.left, size.cy + 2 * kMargin,
                 SWP_NOZORDER | SWP_NOACTIVATE | ((StyleOf(hwnd) & CCS_NOPARENTALIGN) ? SWP_NOMOVE : 0));
    return 0;
}

LRESULT ToolbarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ToolbarState* s)
{
    bool on = LOWORD(lParam) != 0; // for the state-setting messages
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, *s, PointOf(lParam));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, PointOf(lParam));
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: return OnRelease(hwnd, *s, msg, PointOf(lParam));
    case TB_BUTTONSTRUCTSIZE: return 0; // one layout of TBBUTTON here
    case TB_ADDBUTTONSW:
    case TB_INSERTBUTTONW:
        return OnAddButtons(hwnd, *s, msg, wParam, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_DELETEBUTTON: return OnDeleteButton(hwnd, *s, static_cast<int>(wParam));
    case TB_GETBUTTON: return OnGetButton(*s, static_cast<int>(wParam), reinterpret_cast<TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT: return ButtonCount(*s);
    case TB_COMMANDTOINDEX: return IndexOf(*s, static_cast<int>(wParam));
    case TB_ENABLEBUTTON: return ChangeState(hwnd, *s, wParam, TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return ChangeState(hwnd, *s, wParam, TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON: return ChangeState(hwnd, *s, wParam, TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON: return ChangeState(hwnd, *s, wParam, TBSTATE_HIDDEN, on);
    case TB_INDETERMINATE: return ChangeState(hwnd, *s, wParam, TBSTATE_INDETERMINATE, on);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN: return OnIsButton(*s, msg, wParam);
    case TB_GETSTATE: return OnGetState(*s, wParam);
    case TB_SETSTATE: return OnSetState(hwnd, *s, wParam, static_cast<BYTE>(LOWORD(lParam)));
    case TB_GETITEMRECT:
    case TB_GETRECT: return OnGetRect(hwnd, *s, msg, wParam, reinterpret_cast<RECT*>(lParam));
    case TB_HITTEST: return OnHitTest(hwnd, *s, reinterpret_cast<const POINT*>(lParam));
    case TB_SETBUTTONSIZE: return OnSetSize(hwnd, s->button, lParam);
    case TB_GETBUTTONSIZE: return OnGetButtonSize(hwnd, *s);
    case TB_SETBITMAPSIZE: return OnSetSize(hwnd, s->bitmap, lParam);
    case TB_SETIMAGELIST: return Redraw(hwnd, Exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TB_AUTOSIZE: return OnAutoSize(hwnd, *s);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterToolbar()
{
    RegisterControlClass(TOOLBARCLASSNAMEW, ControlWindowProc<States, Paint, ToolbarMessage>, CS_DBLCLKS);
}
} // namespace win::controls
