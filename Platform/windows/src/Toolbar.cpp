// The toolbar ("ToolbarWindow32"): buttons laid out left to right from a
// two-pixel margin, hidden buttons taking no room; the pressed button holds
// the capture until the release, which clicks it only over the button. The
// hot button follows the pointer on flat bars; the parent may draw the bar
// and each button itself (NM_CUSTOMDRAW).

#include "Platform/windows/Toolbar.h"

#include "Platform/windows/ImageList.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include "ControlSupport.h"

#include <algorithm>
#include <utility>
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
    int cx = 0; // its own width (TB_SETBUTTONINFOW); 0: the bar's
};

constexpr SIZE kDefaultPadding{7, 7};

struct ToolbarState
{
    std::vector<ToolButton> buttons;
    HIMAGELIST images = nullptr;
    SIZE bitmap{16, 15};
    SIZE button{0, 0}; // 0: from the bitmap size
    HFONT font = nullptr;
    int pressed = -1; // the button under a held left button
    int hot = -1;     // the hot button, -1 for none
    bool leaveTracked = false;
    SIZE padding = kDefaultPadding;
    DWORD exStyle = 0;
    std::vector<std::u16string> strings; // the string pool
    HWND tips = nullptr;                  // with TBSTYLE_TOOLTIPS
    bool tipsStale = true;                // the tips' tools no longer match the buttons
};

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

bool ShowsImage(const ToolButton& b) { return b.image != I_IMAGENONE; }

// Mixed buttons show only the texts of BTNS_SHOWTEXT buttons.
bool ShowsText(const ToolbarState& s, const ToolButton& b)
{
    return !b.text.empty() && (!(s.exStyle & TBSTYLE_EX_MIXEDBUTTONS) || (b.style & BTNS_SHOWTEXT));
}

bool AnyText(const ToolbarState& s)
{
    return std::any_of(s.buttons.begin(), s.buttons.end(), [&](const ToolButton& b) { return ShowsText(s, b); });
}

// The size every button gets: the set size, else the image plus the padding,
// and room for the widest text (beside the image with TBSTYLE_LIST, below it otherwise).
SIZE ButtonSize(HWND hwnd, const ToolbarState& s)
{
    if (s.button.cx > 0 && s.button.cy > 0)
        return s.button;
    SIZE image = ImageSize(s);
    SIZE size{image.cx + s.padding.cx, image.cy + s.padding.cy};
    if (AnyText(s))
    {
        int widest = 0;
        for (const auto& b : s.buttons)
            if (ShowsText(s, b))
                widest = std::max(widest, TextWidth(hwnd, s, b.text));
        int textH = TextHeight(hwnd, s);
        if (StyleOf(hwnd) & TBSTYLE_LIST)
        {
            size.cx += widest + 6;
            size.cy = std::max(size.cy, static_cast<LONG>(textH + s.padding.cy));
        }
        else
        {
            size.cx = std::max(size.cx, static_cast<LONG>(widest + 8));
            size.cy += textH + 2;
        }
    }
    return size;
}

// A BTNS_AUTOSIZE button's width: its own image and text and the padding.
int AutoWidth(HWND hwnd, const ToolbarState& s, const ToolButton& b)
{
    const int image = ShowsImage(b) ? ImageSize(s).cx : 0;
    const int text = ShowsText(s, b) ? TextWidth(hwnd, s, b.text) : 0;
    if (StyleOf(hwnd) & TBSTYLE_LIST)
        return image + text + s.padding.cx + (image && text ? 6 : 0) + (!image && text ? 6 : 0);
    return std::max(image ? image + s.padding.cx : 0, text ? text + 8 : 0);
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
        int w = (b.style & BTNS_SEP)         ? (b.image > 0 ? b.image : kSeparatorWidth)
                : b.cx > 0                  ? b.cx
                : (b.style & BTNS_AUTOSIZE) ? AutoWidth(hwnd, s, b)
                                             : size.cx;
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

UINT ItemState(const ToolbarState& s, std::size_t i)
{
    const ToolButton& b = s.buttons[i];
    UINT state = 0;
    if (b.state & TBSTATE_PRESSED)
        state |= CDIS_SELECTED;
    if (b.state & TBSTATE_CHECKED)
        state |= CDIS_CHECKED;
    if (!(b.state & TBSTATE_ENABLED))
        state |= CDIS_DISABLED;
    if (b.state & TBSTATE_INDETERMINATE)
        state |= CDIS_INDETERMINATE;
    if (static_cast<int>(i) == s.hot)
        state |= CDIS_HOT;
    return state;
}

// NM_CUSTOMDRAW to the parent: its answer (CDRF_DODEFAULT without a parent).
LRESULT CustomDraw(HWND hwnd, HDC hdc, DWORD stage, const RECT& r, const ToolButton* b, UINT state)
{
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdr = NotifyHeader(hwnd, NM_CUSTOMDRAW);
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = r;
    cd.nmcd.dwItemSpec = b ? static_cast<DWORD_PTR>(b->command) : 0;
    cd.nmcd.uItemState = state;
    cd.nmcd.lItemlParam = b ? static_cast<LPARAM>(b->data) : 0;
    cd.clrText = GetSysColor(COLOR_BTNTEXT);
    cd.clrBtnFace = GetSysColor(COLOR_3DFACE);
    cd.clrBtnHighlight = GetSysColor(COLOR_3DHIGHLIGHT);
    cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
    cd.nStringBkMode = TRANSPARENT;
    cd.nHLStringBkMode = OPAQUE;
    return SendNotify(hwnd, cd.nmcd.hdr);
}

void PaintBackground(HWND hwnd, HDC hdc, const RECT& c)
{
    FillRect(hdc, &c, GetSysColorBrush(COLOR_3DFACE));
    if (!(StyleOf(hwnd) & CCS_NODIVIDER))
    {
        RECT top{c.left, c.top, c.right, c.top + 2};
        DrawEdge(hdc, &top, EDGE_ETCHED, BF_TOP);
    }
}

void PaintSeparator(HDC hdc, const RECT& r, bool flat)
{
    if (!flat)
        return;
    RECT line{(r.left + r.right) / 2 - 1, r.top, (r.left + r.right) / 2 + 1, r.bottom};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
}

void PaintButton(HWND hwnd, HDC hdc, const ToolbarState& s, const ToolButton& b, RECT r, bool hot)
{
    DWORD style = StyleOf(hwnd);
    bool flat = (style & TBSTYLE_FLAT) != 0;
    bool list = (style & TBSTYLE_LIST) != 0;
    SIZE image = ImageSize(s);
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
    RECT e = r;
    if (down)
        DrawEdge(hdc, &e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    else if (!flat)
        DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    else if (hot && enabled)
        DrawEdge(hdc, &e, BDR_RAISEDINNER, BF_RECT);
    int shift = down ? 1 : 0;
    bool withImage = ShowsImage(b);
    int ix = list ? r.left + 4 : r.left + (r.right - r.left - image.cx) / 2;
    int iy = r.top + 3;
    if (s.images && withImage && b.image >= 0)
        ImageList_Draw(s.images, b.image, hdc, ix + shift, iy + shift, enabled ? ILD_NORMAL : ILD_BLEND50);
    if (!ShowsText(s, b))
        return;
    RECT t = !withImage ? RECT{r.left + 2, r.top, r.right - 2, r.bottom}
             : list     ? RECT{ix + image.cx + 3, r.top, r.right - 2, r.bottom}
                        : RECT{r.left + 2, iy + image.cy + 1, r.right - 2, r.bottom - 2};
    OffsetRect(&t, shift, shift);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT format = !withImage ? DT_CENTER | DT_VCENTER : list ? DT_LEFT | DT_VCENTER : DT_CENTER | DT_TOP;
    DrawTextW(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &t,
              format | DT_SINGLELINE | ((b.style & BTNS_NOPREFIX) ? DT_NOPREFIX : 0));
}

// The bar and its buttons; the parent may take over each stage. The parent's
// handler may change or destroy the bar, so a copy of the state is drawn.
void PaintToolbar(HWND hwnd, HDC hdc, ToolbarState* state)
{
    RECT c;
    GetClientRect(hwnd, &c);
    PaintBackground(hwnd, hdc, c);
    const ToolbarState s = *state;
    const auto rects = ButtonRects(hwnd, s);
    const LRESULT pre = CustomDraw(hwnd, hdc, CDDS_PREPAINT, c, nullptr, 0);
    if (pre & CDRF_SKIPDEFAULT)
        return;
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s.font));
    SetBkMode(hdc, TRANSPARENT);
    bool flat = (StyleOf(hwnd) & TBSTYLE_FLAT) != 0;
    for (std::size_t i = 0; i < s.buttons.size(); ++i)
    {
        const auto& b = s.buttons[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        if (b.style & BTNS_SEP)
        {
            PaintSeparator(hdc, rects[i], flat);
            continue;
        }
        LRESULT answer = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW)
        {
            int saved = SaveDC(hdc);
            answer = CustomDraw(hwnd, hdc, CDDS_ITEMPREPAINT, rects[i], &b, ItemState(s, i));
            RestoreDC(hdc, saved);
            if (answer & CDRF_SKIPDEFAULT)
                continue;
        }
        PaintButton(hwnd, hdc, s, b, rects[i], static_cast<int>(i) == s.hot);
        if (answer & CDRF_NOTIFYPOSTPAINT)
        {
            // The parent draws over the finished button.
            int saved = SaveDC(hdc);
            CustomDraw(hwnd, hdc, CDDS_ITEMPOSTPAINT, rects[i], &b, ItemState(s, i));
            RestoreDC(hdc, saved);
        }
    }
    SelectObject(hdc, oldFont);
    if (pre & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(hwnd, hdc, CDDS_POSTPAINT, c, nullptr, 0);
}

ToolButton FromStruct(const ToolbarState& s, const TBBUTTON& in)
{
    ToolButton b;
    b.image = in.iBitmap;
    b.command = in.idCommand;
    b.state = in.fsState;
    b.style = in.fsStyle;
    b.data = in.dwData;
    // Small values index the string pool.
    if (in.iString > 0xFFFF)
        b.text = reinterpret_cast<LPCWSTR>(in.iString);
    else if (in.iString >= 0 && static_cast<std::size_t>(in.iString) < s.strings.size())
        b.text = s.strings[static_cast<std::size_t>(in.iString)];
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

LRESULT RedrawToolbar(HWND hwnd, LRESULT result)
{
    if (auto* s = StatesOf<ToolbarState>().Find(hwnd))
        s->tipsStale = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return result;
}

// --- The hot button --------------------------------------------------------------

int CommandAt(const ToolbarState& s, int index)
{
    return index >= 0 && index < ButtonCount(s) ? s.buttons[static_cast<std::size_t>(index)].command : 0;
}

// Makes `index` the hot button after asking the parent (TBN_HOTITEMCHANGE);
// false when the parent refused or the bar went meanwhile.
bool ChangeHot(HWND hwnd, ToolbarState& s, int index, DWORD flags)
{
    if (index == s.hot)
        return true;
    NMTBHOTITEM nm{};
    nm.hdr = NotifyHeader(hwnd, TBN_HOTITEMCHANGE);
    nm.idOld = CommandAt(s, s.hot);
    nm.idNew = CommandAt(s, index);
    nm.dwFlags = flags | (s.hot < 0 ? HICF_ENTERING : 0) | (index < 0 ? HICF_LEAVING : 0);
    const LRESULT refused = SendNotify(hwnd, nm.hdr);
    auto* again = StatesOf<ToolbarState>().Find(hwnd);
    if (refused || !again)
        return false;
    again->hot = index < ButtonCount(*again) ? index : -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// TB_SETHOTITEM: answers the previous hot button.
LRESULT OnSetHotItem(HWND hwnd, ToolbarState& s, int index)
{
    const int old = s.hot;
    const ToolButton* b = ButtonAt(s, index);
    if (!b || (b->style & BTNS_SEP))
        index = -1;
    ChangeHot(hwnd, s, index, HICF_OTHER);
    return old;
}

// The pointer over a flat bar makes the enabled button under it hot.
void TrackHot(HWND hwnd, ToolbarState& s, POINT p)
{
    if (!(StyleOf(hwnd) & TBSTYLE_FLAT))
        return;
    int hit = HitTest(hwnd, s, p);
    const ToolButton* b = ButtonAt(s, hit);
    if (!b || (b->style & BTNS_SEP) || !(b->state & TBSTATE_ENABLED))
        hit = -1;
    if (hit >= 0 && !s.leaveTracked)
    {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        s.leaveTracked = TrackMouseEvent(&tme) != FALSE;
    }
    if (hit != s.hot && hit >= 0)
        ChangeHot(hwnd, s, hit, HICF_MOUSE);
}

LRESULT OnMouseLeave(HWND hwnd, ToolbarState& s)
{
    s.leaveTracked = false;
    if (s.hot >= 0 && s.pressed < 0)
        ChangeHot(hwnd, s, -1, HICF_MOUSE);
    return 0;
}

// --- Tips --------------------------------------------------------------------------

// One tool per visible button, its command as the id and its text asked for.
void SyncTips(HWND hwnd, ToolbarState& s)
{
    if (!s.tips || !s.tipsStale)
        return;
    s.tipsStale = false;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    while (SendMessageW(s.tips, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&ti)))
    {
        SendMessageW(s.tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        ti = TTTOOLINFOW{};
        ti.cbSize = sizeof ti;
    }
    const auto rects = ButtonRects(hwnd, s);
    for (std::size_t i = 0; i < s.buttons.size(); ++i)
    {
        const ToolButton& b = s.buttons[i];
        if ((b.style & BTNS_SEP) || (b.state & TBSTATE_HIDDEN))
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = hwnd;
        tool.uId = static_cast<UINT_PTR>(b.command);
        tool.rect = rects[i];
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(s.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void RelayToTips(HWND hwnd, ToolbarState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!s.tips)
        return;
    SyncTips(hwnd, s);
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    SendMessageW(s.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT OnCreate(HWND hwnd, ToolbarState& s)
{
    if (StyleOf(hwnd) & TBSTYLE_TOOLTIPS)
        s.tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    return 0;
}

// What the bar's tips, its other children and the menus it shows send it
// (notifications, commands, owner drawing) goes on to the parent, which
// knows the commands.
LRESULT ToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
}

// --- The mouse ---------------------------------------------------------------

// TBN_DROPDOWN for a drop-down button; it shows pressed while the parent answers.
LRESULT DropDown(HWND hwnd, ToolbarState& s, int index)
{
    ToolButton& b = s.buttons[static_cast<std::size_t>(index)];
    b.state |= TBSTATE_PRESSED;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMTOOLBARW nm{};
    nm.hdr = NotifyHeader(hwnd, TBN_DROPDOWN);
    nm.iItem = b.command;
    nm.tbButton.iBitmap = b.image;
    nm.tbButton.idCommand = b.command;
    nm.tbButton.fsState = b.state;
    nm.tbButton.fsStyle = b.style;
    nm.tbButton.dwData = b.data;
    nm.rcButton = ButtonRects(hwnd, s)[static_cast<std::size_t>(index)];
    const int command = b.command;
    SendNotify(hwnd, nm.hdr);
    if (auto* again = StatesOf<ToolbarState>().Find(hwnd))
        if (ToolButton* same = ButtonOf(*again, static_cast<WPARAM>(command)))
            same->state &= static_cast<BYTE>(~TBSTATE_PRESSED);
    return RedrawToolbar(hwnd, 0);
}

// A press on an enabled button holds it (a quick second click is one more click).
LRESULT OnButtonDown(HWND hwnd, ToolbarState& s, POINT p)
{
    int hit = HitTest(hwnd, s, p);
    ToolButton* b = ButtonAt(s, hit);
    if (!b || (b->style & BTNS_SEP) || !(b->state & TBSTATE_ENABLED))
        return 0;
    if (b->style & BTNS_DROPDOWN)
        return DropDown(hwnd, s, hit);
    s.pressed = hit;
    b->state |= TBSTATE_PRESSED;
    SetCapture(hwnd);
    return RedrawToolbar(hwnd, 0);
}

// The held button shows pressed only while the pointer is over it; with
// none held, the pointer moves the hot button.
LRESULT OnMouseMove(HWND hwnd, ToolbarState& s, POINT p)
{
    ToolButton* b = ButtonAt(s, s.pressed);
    if (!b)
    {
        TrackHot(hwnd, s, p);
        return 0;
    }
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
    auto* again = StatesOf<ToolbarState>().Find(hwnd);
    if (over && again && ButtonAt(*again, pressed))
        Click(hwnd, *again, pressed);
    return 0;
}

// --- Texts -------------------------------------------------------------------

// TB_ADDSTRINGW: a list of texts, each ended by a zero and the list by an
// empty text (a list that starts empty adds one empty text), or with a
// module the string resource lParam. Answers the first new text's index.
LRESULT OnAddString(ToolbarState& s, WPARAM module, LPARAM lParam)
{
    const int first = static_cast<int>(s.strings.size());
    if (module)
    {
        WCHAR buffer[520] = {};
        int n = LoadStringW(reinterpret_cast<HINSTANCE>(module), static_cast<UINT>(lParam), buffer, 520);
        if (n <= 0)
            return -1;
        s.strings.emplace_back(buffer, static_cast<std::size_t>(n));
        return first;
    }
    const auto* p = reinterpret_cast<LPCWSTR>(lParam);
    if (!p)
        return -1;
    do
    {
        std::u16string text(p);
        p += text.size() + 1;
        s.strings.push_back(std::move(text));
    } while (*p);
    return first;
}

// TB_GETBUTTONTEXTW: the text's length (copied with its zero when lParam is
// a buffer), -1 for no such button.
LRESULT OnGetButtonText(ToolbarState& s, WPARAM command, LPWSTR out)
{
    const ToolButton* b = ButtonOf(s, command);
    if (!b)
        return -1;
    if (out)
        std::copy(b->text.c_str(), b->text.c_str() + b->text.size() + 1, out);
    return static_cast<LRESULT>(b->text.size());
}

// TB_MAPACCELERATORW: the command of the first button whose text's mnemonic is the character.
LRESULT OnMapAccelerator(ToolbarState& s, WPARAM ch, UINT* command)
{
    const WCHAR key = win32::ToUpper16(static_cast<WCHAR>(ch));
    for (const ToolButton& b : s.buttons)
        if (!(b.style & BTNS_SEP) && !(b.state & TBSTATE_HIDDEN) && (b.state & TBSTATE_ENABLED) && key &&
            MnemonicOf(b.text) == key)
        {
            if (command)
                *command = static_cast<UINT>(b.command);
            return TRUE;
        }
    return FALSE;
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
            s.buttons.push_back(FromStruct(s, in[i]));
    else
    {
        int count = ButtonCount(s);
        int at = static_cast<int>(wParam);
        at = at < 0 || at > count ? count : at;
        s.buttons.insert(s.buttons.begin() + at, FromStruct(s, *in));
    }
    return RedrawToolbar(hwnd, TRUE);
}

LRESULT OnDeleteButton(HWND hwnd, ToolbarState& s, int at)
{
    if (!ButtonAt(s, at))
        return FALSE;
    s.buttons.erase(s.buttons.begin() + at);
    IndexAfterErase(s.pressed, at);
    IndexAfterErase(s.hot, at);
    return RedrawToolbar(hwnd, TRUE);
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

// TB_GETBUTTONINFOW / TB_SETBUTTONINFOW: the button by command (by index
// with TBIF_BYINDEX); the get answers its index, the set TRUE; -1 / FALSE
// without such a button.
LRESULT OnButtonInfo(HWND hwnd, ToolbarState& s, UINT msg, WPARAM which, TBBUTTONINFOW* info)
{
    if (!info)
        return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
    const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(which) : IndexOf(s, static_cast<int>(which));
    ToolButton* b = ButtonAt(s, index);
    if (!b)
        return msg == TB_GETBUTTONINFOW ? -1 : FALSE;
    const DWORD mask = info->dwMask;
    if (msg == TB_GETBUTTONINFOW)
    {
        if (mask & TBIF_COMMAND)
            info->idCommand = b->command;
        if (mask & TBIF_IMAGE)
            info->iImage = b->image;
        if (mask & TBIF_STATE)
            info->fsState = b->state;
        if (mask & TBIF_STYLE)
            info->fsStyle = b->style;
        if (mask & TBIF_LPARAM)
            info->lParam = b->data;
        if (mask & TBIF_SIZE)
            info->cx = static_cast<WORD>(b->cx);
        if ((mask & TBIF_TEXT) && info->pszText && info->cchText > 0)
            CopyTextOut(b->text, info->pszText, info->cchText);
        return index;
    }
    if (mask & TBIF_COMMAND)
        b->command = info->idCommand;
    if (mask & TBIF_IMAGE)
        b->image = info->iImage;
    if (mask & TBIF_STATE)
        b->state = info->fsState;
    if (mask & TBIF_STYLE)
        b->style = info->fsStyle;
    if (mask & TBIF_LPARAM)
        b->data = info->lParam;
    if (mask & TBIF_SIZE)
        b->cx = info->cx;
    if (mask & TBIF_TEXT)
        b->text = info->pszText ? std::u16string(info->pszText) : std::u16string();
    return RedrawToolbar(hwnd, TRUE);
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
    return RedrawToolbar(hwnd, TRUE);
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
    return RedrawToolbar(hwnd, TRUE);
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

// TB_GETMAXSIZE: the room all visible buttons take.
LRESULT OnGetMaxSize(HWND hwnd, const ToolbarState& s, SIZE* out)
{
    if (!out)
        return FALSE;
    const auto rects = ButtonRects(hwnd, s);
    LONG right = 0;
    for (const RECT& r : rects)
        right = std::max(right, r.right);
    *out = SIZE{right, s.buttons.empty() ? 0 : ButtonSize(hwnd, s).cy};
    return TRUE;
}

LRESULT OnSetPadding(HWND hwnd, ToolbarState& s, LPARAM lParam)
{
    const LRESULT old = MAKELONG(s.padding.cx, s.padding.cy);
    s.padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
    return RedrawToolbar(hwnd, old);
}

LRESULT ToolbarMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, ToolbarState* s)
{
    bool on = LOWORD(lParam) != 0; // for the state-setting messages
    switch (msg)
    {
    case WM_SETFONT: return SetControlFont(hwnd, s->font, wParam, lParam != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        RelayToTips(hwnd, *s, msg, wParam, lParam);
        // A double click beside the buttons of an adjustable bar customises it.
        if (msg == WM_LBUTTONDBLCLK && (StyleOf(hwnd) & CCS_ADJUSTABLE) && HitTest(hwnd, *s, PointOf(lParam)) < 0)
        {
            RunToolbarCustomize(hwnd);
            return 0;
        }
        return OnButtonDown(hwnd, *s, PointOf(lParam));
    case WM_MOUSEMOVE:
        RelayToTips(hwnd, *s, msg, wParam, lParam);
        return OnMouseMove(hwnd, *s, PointOf(lParam));
    case WM_MOUSELEAVE: return OnMouseLeave(hwnd, *s);
    case WM_LBUTTONUP: RelayToTips(hwnd, *s, msg, wParam, lParam); return OnRelease(hwnd, *s, msg, PointOf(lParam));
    case WM_CAPTURECHANGED: return OnRelease(hwnd, *s, msg, PointOf(lParam));
    case WM_CREATE: return OnCreate(hwnd, *s);
    case WM_DESTROY:
        if (HWND tips = std::exchange(s->tips, nullptr))
            DestroyWindow(tips);
        return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: return ToParent(hwnd, msg, wParam, lParam);
    case TB_ADDSTRINGW: return OnAddString(*s, wParam, lParam);
    case TB_GETBUTTONTEXTW: return OnGetButtonText(*s, wParam, reinterpret_cast<LPWSTR>(lParam));
    case TB_MAPACCELERATORW: return OnMapAccelerator(*s, wParam, reinterpret_cast<UINT*>(lParam));
    case TB_GETHOTITEM: return s->hot;
    case TB_SETHOTITEM: return OnSetHotItem(hwnd, *s, static_cast<int>(wParam));
    case TB_GETMAXSIZE: return OnGetMaxSize(hwnd, *s, reinterpret_cast<SIZE*>(lParam));
    case TB_SETPADDING: return OnSetPadding(hwnd, *s, lParam);
    case TB_GETPADDING: return MAKELONG(s->padding.cx, s->padding.cy);
    case TB_SETEXTENDEDSTYLE: return RedrawToolbar(hwnd, Exchange(s->exStyle, static_cast<DWORD>(lParam)));
    case TB_GETEXTENDEDSTYLE: return s->exStyle;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tips);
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
    case TB_SETIMAGELIST: return RedrawToolbar(hwnd, Exchange(s->images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TB_AUTOSIZE: return OnAutoSize(hwnd, *s);
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW:
        return OnButtonInfo(hwnd, *s, msg, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam));
    case TB_CUSTOMIZE: RunToolbarCustomize(hwnd); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterToolbar()
{
    RegisterControlClass(TOOLBARCLASSNAMEW, ControlWindowProc<StatesOf<ToolbarState>, PaintToolbar, ToolbarMessage>, CS_DBLCLKS);
}
} // namespace win::controls
