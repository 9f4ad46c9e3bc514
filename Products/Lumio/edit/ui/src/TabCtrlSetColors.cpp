// The coloured tab controls.

#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/PanelColorSet.h"
#include "Products/Lumio/edit/ui/src/PaneTexts.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include <cstring>

namespace
{

// Draws tab controls in the edit-mode colours in place of the system look, together with a flatter
// group bar built on the same class. WindowProc takes over erasing and painting: EraseBody clears
// the area below the tabs, and Paint draws the row, each tab and the frame in layers, later ones
// covering earlier ones. Inserting a tab also looks for the control's scroll arrows, which the
// group bar needs to know about when it lights the tab under the pointer. Colours are fetched by
// number at paint time, apart from the group bar's own background colour.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Longest label drawn, in characters; the buffers in the Paint methods are one larger.
constexpr int kTabTextLimit = 256;
} // namespace

// The two styles are added whatever the caller passes. Paint still asks for TCS_BUTTONS, and
// without it draws real tabs with a body frame.
BOOL CTabCtrlSetColors::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CTabCtrl::Create(style | TCS_OWNERDRAWFIXED | TCS_BUTTONS, rect, parent, id);
}

LONG CTabCtrlSetColors::InsertItem(int item, TCITEMW* tab)
{
    // The tab control makes its scroll arrows when the tabs no longer fit, so the search for them
    // follows each insertion.
    const LONG at = CTabCtrl::InsertItem(item, tab);
    SubclassUpDown();
    return at;
}

LONG CTabCtrlSetColors::InsertItem(int item, LPCWSTR text)
{
    const LONG at = CTabCtrl::InsertItem(item, text);
    SubclassUpDown();
    return at;
}

LONG CTabCtrlSetColors::InsertItem(int item, LPCWSTR text, int image)
{
    const LONG at = CTabCtrl::InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0);
    SubclassUpDown();
    return at;
}

LONG CTabCtrlSetColors::InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM data)
{
    const LONG at = CTabCtrl::InsertItem(mask, item, text, image, data);
    SubclassUpDown();
    return at;
}

// Looks through the child windows for the scroll arrows and attaches upDown to them. It does so
// once: after a success the flag ends further calls early, and until then each new tab tries
// again.
void CTabCtrlSetColors::SubclassUpDown()
{
    if (upDownSubclassed || !m_hWnd)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        WCHAR name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::u16string(name) == u"msctls_updown32")
        {
            upDown.SubclassWindow(child);
            upDownSubclassed = TRUE;
            return;
        }
    }
}

COLORREF CTabCtrlSetColors::GetBackColor() const { return EditColour(2); }

int CTabCtrlSetColors::ItemText(int item, WCHAR* buffer, int size, int* image, LPARAM* data) const
{
    TCITEMW tab{};
    tab.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    tab.pszText = buffer;
    tab.cchTextMax = size;
    // Leaves an empty text if GetItem fails.
    buffer[0] = 0;
    GetItem(item, &tab);
    *image = tab.iImage;
    *data = tab.lParam;
    int n = 0;
    // Bounded by size, so that a label filling the whole buffer without a terminator is not read
    // past its end. The callers pass the count to DrawTextW and need no terminator.
    while (n < size && buffer[n])
        ++n;
    return n;
}

void CTabCtrlSetColors::EraseBody(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    // Leaves out the one-pixel frame, and below also the tab row, which Paint covers itself. A 300
    // x 200 client whose first tab ends at 21 is filled from (1, 22) to (299, 199).
    InflateRect(&client, -1, -1);
    RECT first{};
    if (GetItemCount() > 0 && GetItemRect(0, &first))
        client.top = first.bottom + 1;
    Fill(dc, client, GetBackColor());
}

void CTabCtrlSetColors::Paint(HDC dc)
{
    const COLORREF B = GetBackColor();
    RECT client{};
    GetClientRect(&client);
    const bool buttons = (GetStyle() & TCS_BUTTONS) != 0;
    const int count = GetItemCount();
    const int selected = GetCurSel();
    RECT first{0, 0, 0, 0};
    if (count > 0)
        GetItemRect(0, &first);
    // The two styles swap the fills: a selected tab has the body's colour and seems to belong to
    // it, while a selected button stands out from it.
    COLORREF selectedFill = buttons ? EditColour(3) : B;
    COLORREF otherFill = buttons ? B : EditColour(3);
    COLORREF body = B;
    // One tab as wide as the control acts as a title, so tab and body share a single colour.
    const bool single = count == 1 && first.right - first.left >= client.right - client.left;
    if (single)
        selectedFill = body = EditColour(5);
    const COLORREF lines = EditColour(6);
    const COLORREF selectedText = EditColour(7);
    const COLORREF otherText = BlendColor(EditColour(7), EditColour(3), 0.5);

    Fill(dc, RECT{client.left, client.top, client.right, first.bottom}, EditColour(1));
    if (!buttons || single)
        Fill(dc, RECT{client.left, first.bottom, client.right, client.bottom - 2}, body);
    HPEN pen = CreatePen(PS_SOLID, 1, lines);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    // WM_GETFONT gives null when no font was set; selecting null fails, and the stock font takes
    // its place.
    if (!oldFont)
        oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Drawn before the tabs, so that the selected one can cover its part of this line.
    if (!buttons)
    {
        MoveToEx(dc, client.left, first.bottom, nullptr);
        LineTo(dc, client.right, first.bottom);
    }
    SetBkMode(dc, TRANSPARENT);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
    for (int i = 0; i < count; ++i)
    {
        RECT r{};
        GetItemRect(i, &r);
        OffsetRect(&r, -1, 0);
        RECT fill = r;
        // One more row at the bottom wipes out the line under the selected tab, which opens it
        // towards the body.
        if (!buttons && i == selected)
            fill.bottom += 1;
        Fill(dc, fill, i == selected ? selectedFill : otherFill);
        // Goes up the left side, along the top and down the right. LineTo leaves out its end
        // point, so a tab's sides run one further to meet the line below; a button gets a closing
        // bottom edge instead.
        MoveToEx(dc, r.left - 1, buttons ? r.bottom : r.bottom + 1, nullptr);
        LineTo(dc, r.left - 1, r.top);
        LineTo(dc, r.right, r.top);
        LineTo(dc, r.right, buttons ? r.bottom : r.bottom + 1);
        if (buttons)
            LineTo(dc, r.left - 1, r.bottom);
        WCHAR label[kTabTextLimit + 1];
        int image = -1;
        LPARAM data = 0;
        const int n = ItemText(i, label, kTabTextLimit, &image, &data);
        RECT textRect = r;
        if (images && image >= 0)
        {
            int iw = 0, ih = 0;
            ImageList_GetIconSize(images, &iw, &ih);
            // Centres the icon by height: a tab from 2 to 22 and a 16 high icon give 4. The text
            // is then centred in what remains to its right.
            ImageList_Draw(images, image, dc, r.left + 3, (r.top + r.bottom - ih) / 2, ILD_TRANSPARENT);
            textRect.left += 3 + iw;
        }
        COLORREF ink = i == selected ? selectedText : otherText;
        // The item's data is read as a pointer to TabItemColour. Whoever inserts a tab must pass
        // zero or a record that lives as long as the tab; its colour, if flagged, wins even on the
        // selected tab.
        if (data)
        {
            const auto* own = reinterpret_cast<const TabItemColour*>(data);
            if (own->flags & 1)
                ink = own->colour;
        }
        SetTextColor(dc, ink);
        DrawTextW(dc, label, n, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (!buttons)
    {
        // The frame comes last, over the tabs and the body. A single wide tab gets side lines from
        // its top down; otherwise the frame starts below the row and also closes at the bottom.
        Fill(dc, RECT{client.left, client.bottom - 2, client.right, client.bottom}, B);
        if (single)
        {
            MoveToEx(dc, client.left, first.top, nullptr);
            LineTo(dc, client.left, client.bottom - 2);
            MoveToEx(dc, client.right - 1, client.bottom - 3, nullptr);
            LineTo(dc, client.right - 1, first.top);
        }
        else
        {
            MoveToEx(dc, client.left, first.bottom, nullptr);
            LineTo(dc, client.left, client.bottom - 1);
            LineTo(dc, client.right - 1, client.bottom - 1);
            LineTo(dc, client.right - 1, first.bottom);
        }
    }
    // The old objects go back first, since a pen cannot be deleted while selected. The font
    // belongs to the control or the system and is not deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CTabCtrlSetColors::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        if (!GetUseColors())
            break;
        EraseBody(reinterpret_cast<HDC>(wParam));
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        // The group bar is let through even without colours, because its Paint has system colours
        // to fall back on.
        if (GetUseColors() || dynamic_cast<CTabCtrlSetGroupColors*>(this))
            Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    default: break;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}

// ---- the group bar ---------------------------------------------------------------------------------------------

CTabCtrlSetGroupColors::CTabCtrlSetGroupColors() : groupColor(EditColour(4)) {}

// Draws flat tabs that differ by text colour alone: full for the selected one, hot for the one
// under the pointer, dimmed for the rest. Each colour has a system counterpart for when the scheme
// is off.
void CTabCtrlSetGroupColors::Paint(HDC dc)
{
    const bool on = GetUseColors() != FALSE;
    const COLORREF G = on ? groupColor : GetSysColor(COLOR_BTNFACE);
    const COLORREF lines = on ? EditColour(6) : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF selectedText = on ? EditColour(7) : GetSysColor(COLOR_BTNTEXT);
    const COLORREF hotText = on ? EditColour(8) : GetSysColor(COLOR_BTNTEXT);
    const COLORREF dimText = on ? BlendColor(EditColour(7), G, 0.5)
                                : BlendColor(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE), 0.5);
    const COLORREF separator = on ? BlendColor(EditColour(6), dimText, 0.25) : GetSysColor(COLOR_BTNHIGHLIGHT);
    RECT client{};
    GetClientRect(&client);
    const int count = GetItemCount();
    const int selected = GetCurSel();
    RECT first{0, 0, 0, 0};
    if (count > 0)
        GetItemRect(0, &first);
    Fill(dc, RECT{client.left, client.top, client.right, first.bottom}, G);
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    TCHITTESTINFO hit{cursor, 0};
    // The hot tab is worked out from the pointer's place at this moment, so a change shows at the
    // next paint.
    const int hot = HitTest(&hit);
    bool overUpDown = false;
    if (upDownSubclassed && upDown.m_hWnd)
    {
        RECT ur{};
        upDown.GetWindowRect(&ur);
        POINT screen{};
        GetCursorPos(&screen);
        // The scroll arrows lie over the tabs; while the pointer is on them, the tab underneath
        // must not light up. Both values are in screen coordinates.
        overUpDown = PtInRect(&ur, screen) != FALSE;
    }
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < count; ++i)
    {
        RECT r{};
        GetItemRect(i, &r);
        OffsetRect(&r, -1, 0);
        Fill(dc, r, G);
        COLORREF ink = dimText;
        if (i == selected)
            ink = selectedText;
        else if (!overUpDown && i == hot)
            ink = hotText;
        // Each inner border is two lines side by side: this one at the left edge of a tab, and one
        // in the line colour at the right edge of the tab before. The outer edges stay plain.
        if (i > 0)
        {
            HPEN p = CreatePen(PS_SOLID, 1, separator);
            HGDIOBJ o = SelectObject(dc, p);
            MoveToEx(dc, r.left, r.top, nullptr);
            LineTo(dc, r.left, r.bottom);
            SelectObject(dc, o);
            DeleteObject(p);
        }
        if (i < count - 1)
        {
            HPEN p = CreatePen(PS_SOLID, 1, lines);
            HGDIOBJ o = SelectObject(dc, p);
            MoveToEx(dc, r.right - 1, r.top, nullptr);
            LineTo(dc, r.right - 1, r.bottom);
            SelectObject(dc, o);
            DeleteObject(p);
        }
        WCHAR label[kTabTextLimit + 1];
        int image = -1;
        LPARAM data = 0;
        const int n = ItemText(i, label, kTabTextLimit, &image, &data);
        SetTextColor(dc, ink);
        DrawTextW(dc, label, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (!(GetStyle() & TCS_BUTTONS))
        Fill(dc, RECT{client.left, first.bottom, client.right, client.bottom}, G);
    SelectObject(dc, oldFont);
}
