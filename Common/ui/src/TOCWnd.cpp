// The table-of-contents pop-up, its owner-drawn list and its arrow buttons.

#include "Common/ui/TOCWnd.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/MemDC.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>

namespace
{
// A window that lists entries in two lines each, with arrow buttons at top and bottom when they do
// not all fit. The window creates and places the list and the buttons; a hovered button posts
// scroll messages to the list, which in turn tells the buttons whether there is more to see. The
// owner window is asked by message for the texts and told by message of a chosen entry and of the
// mouse leaving. List, buttons and colours can be used only after the window has been created.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr int kFirstLineIndent = 10;
constexpr int kSecondLineIndent = 30;
constexpr int kEmptyTextTop = 5;
constexpr double kHotBlend = 0.3;
constexpr int kBoldWeight = 700;
const WCHAR kClassName[] = u"TableOfContents";

// The brush every list answers its colour message with, made again in the
// colour asked for.
HBRUSH sharedBackBrush = nullptr;
COLORREF sharedBackColor = CLR_INVALID;

// The brush stays owned here. A caller must neither delete it nor keep it, since the next request
// in another colour deletes it.
HBRUSH BackBrush(COLORREF c)
{
    if (!sharedBackBrush || sharedBackColor != c)
    {
        if (sharedBackBrush)
            DeleteObject(sharedBackBrush);
        sharedBackBrush = CreateSolidBrush(c);
        sharedBackColor = c;
    }
    return sharedBackBrush;
}

// Names that are paths are shortened in their middle, others at their end.
UINT EllipsisFor(const CString& text)
{
    return text.Find(u'\\') >= 0 || text.Find(u'/') >= 0 ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
}

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF c)
{
    RECT r{left, top, right, bottom};
    FillSolidRectDC(dc, &r, c);
}

void Gradient(HDC dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to)
{
    RECT r{left, top, right, bottom};
    // Parts without height are passed over.
    if (bottom > top)
        DrawGradientRect(dc, &r, from, to, /*horizontal=*/false, /*mirrored=*/false);
}

// The pop-up under a list or a button, for the leave test.
CTOCWnd* PopupOf(HWND child)
{
    // Only a window that already has a permanent object of this class is found; with another kind
    // of parent the result is null.
    return dynamic_cast<CTOCWnd*>(CWnd::FromHandlePermanent(::GetParent(child)));
}
} // namespace

// ---- CTOCListBox ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTOCListBox, CListBox)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_VSCROLL()
ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CTOCListBox::CTOCListBox(HWND owner_)
    : owner(owner_), backColor(GetSysColor(COLOR_WINDOW)), textColor(GetSysColor(COLOR_WINDOWTEXT)),
      hotColor(GetSysColor(COLOR_HOTLIGHT)), bandColor(GetSysColor(COLOR_HIGHLIGHT))
{
}

// The window goes first, as its painting selects the fonts deleted below.
CTOCListBox::~CTOCListBox()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    for (HFONT f : {hotFont, boldFont, normalFont})
        if (f)
            DeleteObject(f);
}

int CTOCListBox::OnCreate(LPCREATESTRUCTW)
{
    // Resizing repaints only what is new.
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE,
                       static_cast<LONG_PTR>(::GetClassLongPtrW(m_hWnd, GCL_STYLE) & ~(CS_HREDRAW | CS_VREDRAW)));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The same LOGFONT is altered step by step, so each font builds on the one before: normal,
    // then bold, then bold and underlined for the hot entry.
    LOGFONTW lf = metrics.lfMenuFont;
    lf.lfCharSet = DEFAULT_CHARSET;
    normalFont = CreateFontIndirectW(&lf);
    lf.lfWeight = kBoldWeight;
    boldFont = CreateFontIndirectW(&lf);
    lf.lfUnderline = TRUE;
    hotFont = CreateFontIndirectW(&lf);
    return static_cast<int>(Default());
}

void CTOCListBox::SetItemCapacity(int n)
{
    // The entries' array grows as they come; the count is only a hint here.
    (void)n;
}

// The items array runs parallel to the list box's strings. Inserting at the index that AddString
// returned keeps both in step, also if the string was not put at the end; when AddString fails,
// nothing is added to the array.
int CTOCListBox::AddItem(const TOCItem_Tag& item, LPCWSTR text)
{
    int index = AddString(text);
    if (index >= 0)
        items.InsertAt(index, item);
    return index;
}

// Strings and items must be emptied together. The hot entry is forgotten too, as its index no
// longer stands for anything.
void CTOCListBox::ResetContent()
{
    CListBox::ResetContent();
    items.RemoveAll();
    hotItem = -1;
}

// Moves the marked band, given by its first and last entry and a quarter code within each. An
// unchanged range returns early and so causes no repainting.
void CTOCListBox::SetRange(int start, int startQ, int end, int endQ)
{
    if (start == rangeStart && startQ == startQuarter && end == rangeEnd && endQ == endQuarter)
        return;
    rangeStart = start;
    startQuarter = startQ;
    rangeEnd = end;
    endQuarter = endQ;
    // The arrows depend only on the scroll position, so they are left alone unless the list moved.
    if (EnsureRangeVisible())
        UpdateArrows();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Scrolls as little as needed to show the range and tells whether the list really moved.
BOOL CTOCListBox::EnsureRangeVisible()
{
    const int top = GetTopIndex();
    if (rangeStart < top)
    {
        // A negative start falls under this branch as well and scrolls to the first entry.
        SetTopIndex(std::max(rangeStart, 0));
        return GetTopIndex() != top;
    }
    CRect client;
    GetClientRect(&client);
    // The last entry that is wholly visible. With top 2 and five whole rows it is 6; a range
    // ending at 8 then moves the top to 4, which shows 4 .. 8.
    const int last = top + client.Height() / kItemHeight - 1;
    if (last >= rangeStart && last >= rangeEnd)
        return FALSE;
    SetTopIndex(top + (rangeEnd - last));
    // Compared again because a list box limits the top index near its end, so the call may have
    // moved nothing.
    return GetTopIndex() != top;
}

void CTOCListBox::UpdateArrows()
{
    const int count = GetCount();
    if (count < 1)
        return;
    CRect client, first, last;
    GetClientRect(&client);
    // Rectangles of entries scrolled out of view lie outside the client area, which is what tells
    // whether there is more above or below.
    GetItemRect(0, &first);
    GetItemRect(count - 1, &last);
    if (upButton)
        upButton->SetActive(first.top < client.top);
    if (downButton)
        downButton->SetActive(last.bottom > client.bottom);
}

void CTOCListBox::SetBackColor(COLORREF c)
{
    backColor = c;
    Invalidate();
}

void CTOCListBox::SetTextColor(COLORREF c)
{
    textColor = c;
    Invalidate();
}

void CTOCListBox::SetHotColor(COLORREF c)
{
    hotColor = c;
    Invalidate();
}

void CTOCListBox::SetBandColor(COLORREF c)
{
    bandColor = c;
    Invalidate();
}

void CTOCListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = kItemHeight; }

// The band over entry `index`: a fade in from the background where it starts,
// solid in its middle and a fade out (or, when it spans several entries, solid
// colour) where the first entry's part of it ends.
void CTOCListBox::DrawBand(HDC dc, int index, const RECT& r)
{
    // The last quarter runs to r.bottom and so takes the remainder: an entry 42 pixels high has
    // quarters of 10, 10, 10 and 12.
    const int q = (r.bottom - r.top) / 4;
    const int q0 = r.top, q1 = r.top + q, q2 = r.top + 2 * q, q3 = r.top + 3 * q;
    auto fadeIn = [&](int top, int bottom) { Gradient(dc, r.left, top, r.right, bottom, backColor, bandColor); };
    auto fadeOut = [&](int top, int bottom) { Gradient(dc, r.left, top, r.right, bottom, bandColor, backColor); };
    auto solid = [&](int top, int bottom) { FillSolid(dc, r.left, top, r.right, bottom, bandColor); };
    // Ends the first entry's part: it fades out if the range ends in this entry, and stays solid
    // if the band goes on below.
    auto tail = [&](int top, int bottom) {
        if (rangeStart == rangeEnd)
            fadeOut(top, bottom);
        else
            solid(top, bottom);
    };
    if (index == rangeStart)
    {
        // The code selects a part of the entry: 1 its upper half, 2 its lower half, 3 the middle
        // half, and other values all of it.
        switch (startQuarter)
        {
        case 1:
            fadeIn(q0, q1);
            tail(q1, q2);
            break;
        case 2:
            fadeIn(q2, q3);
            tail(q3, r.bottom);
            break;
        case 3:
            fadeIn(q1, q2);
            tail(q2, q3);
            break;
        default:
            fadeIn(q0, q1);
            solid(q1, q3);
            tail(q3, r.bottom);
            break;
        }
    }
    else if (index == rangeEnd)
    {
        // In the last entry the band comes in solid from above and fades out at half height for 1,
        // at three quarters for 3 and at the bottom for 2 and 4. Other codes draw nothing here.
        switch (endQuarter)
        {
        case 1:
            solid(q0, q1);
            fadeOut(q1, q2);
            break;
        case 3:
            solid(q0, q2);
            fadeOut(q2, q3);
            break;
        case 2:
        case 4:
            solid(q0, q3);
            fadeOut(q3, r.bottom);
            break;
        default: break;
        }
    }
    else
        solid(r.top, r.bottom);
}

void CTOCListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int index = static_cast<int>(dis->itemID);
    // For an empty list the item id is -1, which has no entry to draw.
    if (index < 0 || index >= items.GetSize())
        return;
    CDC* target = CDC::FromHandle(dis->hDC);
    const CRect r(dis->rcItem);
    CBufferMemDC dc(target, r, backColor);
    // The band must be drawn before the text, which is then written over it with a transparent
    // background.
    if (rangeStart <= index && index <= rangeEnd)
        DrawBand(dc.m_hDC, index, r);

    dc.SetBkMode(TRANSPARENT);
    CString text;
    GetText(index, text);
    const bool hot = index == hotItem;
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, hot ? hotFont : boldFont);
    dc.SetTextColor(hot ? hotColor : textColor);
    CRect first(r.left + kFirstLineIndent, r.top, r.right, r.top + r.Height() / 2);
    dc.DrawText(text, &first, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | EllipsisFor(text));

    // The owner fills both strings during the SendMessage call, so pointers to locals will do. If
    // it leaves them empty, the second line is blank.
    CString plural, singular;
    ::SendMessageW(owner, WM_TOC_GETCOUNTFORMATS, reinterpret_cast<WPARAM>(&plural),
                   reinterpret_cast<LPARAM>(&singular));
    const int count = items[index].count;
    CString line;
    // The count is the only argument passed, so the owner's formats may contain one integer
    // placeholder and no other.
    line.Format(count == 1 ? singular.GetString() : plural.GetString(), count);
    ::SelectObject(dc.m_hDC, normalFont);
    dc.SetTextColor(textColor);
    CRect second(r.left + kSecondLineIndent, r.top + r.Height() / 2, r.right, r.bottom);
    dc.DrawText(line, &second, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | EllipsisFor(line));
    ::SelectObject(dc.m_hDC, oldFont);
}

// Fills just the ground below the last entry, because the entries paint their own background and
// erasing it first would flicker.
BOOL CTOCListBox::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const int shown = GetCount() - GetTopIndex();
    // When the entries reach the bottom, the top is held there and the rectangle becomes empty, so
    // nothing is filled.
    if (shown > 0)
        client.top = std::min<LONG>(client.bottom, shown * kItemHeight);
    if (!client.IsRectEmpty())
        dc->FillSolidRect(&client, backColor);
    return TRUE;
}

HBRUSH CTOCListBox::CtlColor(CDC*, UINT) { return BackBrush(backColor); }

void CTOCListBox::OnSelChange()
{
    const int selected = GetCurSel();
    // Sends the entry's own value, not its index. The message is posted, so the owner acts on it
    // after the list has finished handling the selection.
    if (selected >= 0 && selected < items.GetSize())
        ::PostMessageW(owner, WM_TOC_ITEMCHOSEN, static_cast<WPARAM>(items[selected].value), 0);
}

// Takes -1 for "no entry", so callers can pass the old and the new hot entry unchecked.
void CTOCListBox::RedrawItem(int index)
{
    CRect r;
    if (index >= 0 && GetItemRect(index, &r) != LB_ERR)
        InvalidateRect(&r, FALSE);
}

void CTOCListBox::OnMouseMove(UINT flags, CPoint point)
{
    // A leave request lasts for one WM_MOUSELEAVE and must then be made again; OnMouseLeave clears
    // the flag for that. If the request fails, the flag stays FALSE and the next move tries again.
    if (!tracking)
    {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        tracking = ::TrackMouseEvent(&tme);
    }
    BOOL outside = TRUE;
    UINT at = ItemFromPoint(point, outside);
    // Below the last entry ItemFromPoint still names an entry, so being inside the window is not
    // enough. An empty list is caught by the count.
    const int hot = outside || static_cast<int>(at) >= GetCount() ? -1 : static_cast<int>(at);
    if (hot != hotItem)
    {
        // Called before and after the change, so that just the entry losing the highlight and the
        // one gaining it are repainted.
        RedrawItem(hotItem);
        hotItem = hot;
        RedrawItem(hotItem);
        UpdateWindow();
    }
    CListBox::OnMouseMove(flags, point);
}

void CTOCListBox::OnMouseLeave()
{
    tracking = FALSE;
    RedrawItem(hotItem);
    hotItem = -1;
    // The mouse may merely have gone on to an arrow button; the pop-up decides whether it has left
    // altogether.
    if (CTOCWnd* popup = PopupOf(m_hWnd))
        popup->LeaveTest();
}

void CTOCListBox::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The list must scroll first, since the arrows are judged by the new position.
    CListBox::OnVScroll(code, pos, bar);
    UpdateArrows();
}

// ---- CTOCButton ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTOCButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CTOCButton::CTOCButton(bool up, HWND list_, HWND owner_)
    : direction(up ? 1 : 0), list(list_), owner(owner_), backgroundBrush(CreateSolidBrush(GetSysColor(COLOR_WINDOW))),
      arrowColor(GetSysColor(COLOR_BTNTEXT)), faceColor(GetSysColor(COLOR_BTNFACE)),
      inactiveColor(GetSysColor(COLOR_GRAYTEXT)),
      hotArrowColor(BlendColor(arrowColor, GetSysColor(COLOR_HOTLIGHT), kHotBlend)),
      hotFrameColor(BlendColor(faceColor, GetSysColor(COLOR_HOTLIGHT), kHotBlend))
{
}

CTOCButton::~CTOCButton()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    DeleteObject(backgroundBrush);
}

// Changes only how the arrow is drawn. An inactive button under the mouse goes on posting scroll
// messages, which do not move a list that is already at its end.
void CTOCButton::SetActive(bool value)
{
    if (value == active)
        return;
    active = value;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CTOCButton::SetColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow, COLORREF hotFrame,
                           COLORREF background)
{
    arrowColor = arrow;
    faceColor = face;
    inactiveColor = inactive;
    hotArrowColor = hotArrow;
    hotFrameColor = hotFrame;
    // The button owns this brush and also hands it out in CtlColor, so the old one is deleted when
    // it is replaced.
    DeleteObject(backgroundBrush);
    backgroundBrush = CreateSolidBrush(background);
    if (m_hWnd)
        Invalidate(FALSE);
}

HBRUSH CTOCButton::CtlColor(CDC*, UINT) { return backgroundBrush; }

void CTOCButton::OnMouseMove(UINT flags, CPoint point)
{
    // Runs once for each visit of the mouse. Hovering alone starts the scrolling; no click is
    // needed.
    if (!hovered)
    {
        hovered = true;
        SetTimer(kRepeatTimer, repeatInterval, nullptr);
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    CButton::OnMouseMove(flags, point);
}

void CTOCButton::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer)
    {
        CButton::OnTimer(id);
        return;
    }
    ::PostMessageW(list, WM_VSCROLL, direction == 1 ? SB_LINEUP : SB_LINEDOWN, 0);
    // Each line comes 2 ms sooner, down to one line every 10 ms.
    repeatInterval = std::max(kFastestInterval, repeatInterval - 2);
    // Setting a timer with the same id replaces the running one, so the shorter interval takes
    // effect at once.
    SetTimer(kRepeatTimer, repeatInterval, nullptr);
}

void CTOCButton::OnMouseLeave()
{
    hovered = false;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    KillTimer(kRepeatTimer);
    // The next visit starts slowly again.
    repeatInterval = kRestInterval;
    if (CTOCWnd* popup = PopupOf(m_hWnd))
        popup->LeaveTest();
}

void CTOCButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    const RECT& r = dis->rcItem;
    FillRect(dc, &r, backgroundBrush);
    COLORREF colour = active ? arrowColor : inactiveColor;
    if (hovered)
    {
        HPEN frame = CreatePen(PS_SOLID, 1, hotFrameColor);
        HGDIOBJ oldPen = SelectObject(dc, frame);
        // The empty brush keeps RoundRect from painting over the background filled above.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, r.left + 1, r.top + 2, r.right - 1, r.bottom - 2, 6, 6);
        // A pen must be out of the device context before it is deleted, so the old objects are put
        // back first.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(frame);
        // An inactive button gets the hover frame but keeps its grey arrow.
        if (active)
            colour = hotArrowColor;
    }
    // The arrow is placed around the middle. In a button of 20 by 14 the up arrow runs from (6,9)
    // over (10,5) to (14,9), with a dot at (10,4) to sharpen the tip.
    const int cx = (r.right - r.left) / 2, cy = (r.bottom - r.top) / 2;
    const int left = cx - 4, right = cx + 4, top = cy - 3, bottom = cy + 2;
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (direction == 1)
    {
        MoveToEx(dc, left, bottom, nullptr);
        LineTo(dc, left + 4, bottom - 4);
        LineTo(dc, right, bottom);
        SetPixel(dc, left + 4, top, colour);
    }
    else
    {
        MoveToEx(dc, left, top, nullptr);
        LineTo(dc, left + 4, top + 4);
        LineTo(dc, right, top);
        SetPixel(dc, left + 4, bottom, colour);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// ---- CTOCWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTOCWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTOCWnd::CTOCWnd(HWND owner_) : owner(owner_) {}

CTOCWnd::~CTOCWnd()
{
    // The child windows go with it while the list and button objects still exist to receive their
    // last messages.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

namespace
{
void RegisterTocClass(LPCWSTR name)
{
    WNDCLASSW wc{};
    // The class is registered once; later windows find it and return here.
    if (::GetClassInfoW(AfxGetInstanceHandle(), name, &wc))
        return;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // DefWindowProc is enough, as MFC puts its own window procedure in place during CreateEx.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    // Creating a window can therefore throw as well as return FALSE.
    if (!::RegisterClassW(&wc))
        AfxThrowResourceException();
}
} // namespace

BOOL CTOCWnd::Create(CWnd* parent)
{
    RegisterTocClass(kClassName);
    // Created without WS_VISIBLE and with a provisional size; the caller has to place and show it.
    return CreateEx(0, kClassName, u"", WS_POPUP | WS_BORDER, 0, 0, 1000, 1000, parent ? parent->m_hWnd : nullptr,
                    nullptr);
}

BOOL CTOCWnd::CreateChild(CWnd* parent, UINT id, const RECT& rect)
{
    RegisterTocClass(kClassName);
    return CreateEx(0, kClassName, u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CTOCWnd::OnCreate(LPCREATESTRUCTW)
{
    // The list comes first because the buttons are given its window handle. Returning -1 makes the
    // creation of the whole window fail.
    list = std::make_unique<CTOCListBox>(owner);
    if (!list->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                      CRect(0, 0, 10, 10), this, CTOCListBox::kControlId))
        return -1;
    upButton = std::make_unique<CTOCButton>(true, list->m_hWnd, owner);
    downButton = std::make_unique<CTOCButton>(false, list->m_hWnd, owner);
    if (!upButton->Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 10, 10), this, CTOCButton::kUpId) ||
        !downButton->Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 10, 10), this,
                            CTOCButton::kDownId))
        return -1;
    // The list gets plain pointers for UpdateArrows, while this window keeps ownership. Until now
    // they were not needed, as UpdateArrows tests each before use.
    list->upButton = upButton.get();
    list->downButton = downButton.get();
    return 0;
}

// The colour setters, here and for the buttons, need the children made in OnCreate and must not be
// called before the window is created.
void CTOCWnd::SetBackColor(COLORREF c) { list->SetBackColor(c); }
void CTOCWnd::SetTextColor(COLORREF c) { list->SetTextColor(c); }
void CTOCWnd::SetHotColor(COLORREF c) { list->SetHotColor(c); }
void CTOCWnd::SetBandColor(COLORREF c) { list->SetBandColor(c); }

void CTOCWnd::SetButtonColors(COLORREF arrow, COLORREF face, COLORREF inactive, COLORREF hotArrow, COLORREF hotFrame,
                              COLORREF background)
{
    upButton->SetColors(arrow, face, inactive, hotArrow, hotFrame, background);
    downButton->SetColors(arrow, face, inactive, hotArrow, hotFrame, background);
}

// Called when the mouse leaves the list or a button. Crossing from one to the other also produces
// a leave message, so the owner is told only if the cursor is now outside the client area.
void CTOCWnd::LeaveTest()
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(cursor))
        ::PostMessageW(owner, WM_TOC_MOUSELEFT, 0, 0);
}

void CTOCWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

// Shows the arrows only if the entries need more than the full height: ten entries 30 pixels high
// get them at a height of 299 but not at 300. The count is read at the time of the call, so
// entries added later change nothing until the next layout.
void CTOCWnd::Layout(int width, int height)
{
    if (!list)
        return;
    if (list->GetCount() * CTOCListBox::kItemHeight > height)
    {
        upButton->MoveWindow(0, 0, width, arrowHeight);
        downButton->MoveWindow(0, height - arrowHeight, width, arrowHeight);
        upButton->ShowWindow(SW_SHOW);
        downButton->ShowWindow(SW_SHOW);
        // The list gives up one arrow height at each end, so it does not lie under the buttons.
        list->MoveWindow(0, arrowHeight, width, height - 2 * arrowHeight);
    }
    else
    {
        upButton->ShowWindow(SW_HIDE);
        downButton->ShowWindow(SW_HIDE);
        list->MoveWindow(0, 0, width, height);
    }
    // The new height may have hidden or uncovered entries, so the arrows' state is worked out
    // last.
    list->UpdateArrows();
}

// The children cover the window when there are entries, and OnPaint fills it when there are none.
BOOL CTOCWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTOCWnd::OnPaint()
{
    CPaintDC dc(this);
    // Painting also switches between the list and the text for an empty one: the list is shown or
    // hidden here according to its count.
    if (list->GetCount() > 0)
    {
        list->ShowWindow(SW_SHOW);
        return;
    }
    list->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, list->GetBackColor());
    // The owner writes its text into this string before SendMessage returns.
    CString empty;
    ::SendMessageW(owner, WM_TOC_GETEMPTYTEXT, reinterpret_cast<WPARAM>(&empty), 0);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, list->GetNormalFont());
    dc.SetTextColor(list->GetTextColor());
    dc.SetBkMode(TRANSPARENT);
    CRect text(client.left, client.top + kEmptyTextTop, client.right, client.bottom);
    dc.DrawText(empty, &text, DT_CENTER | DT_WORDBREAK);
    ::SelectObject(dc.m_hDC, oldFont);
}
