// The column of develop groups.
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/PanelColorSet.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopGroup.h"

#include <algorithm>

namespace
{
// The scheme's colours used here: panel background, group, active group, text.
constexpr int kColourPanel = 2, kColourGroup = 3, kColourActiveGroup = 4, kColourText = 1;

COLORREF Colour(int n) { return GetEditColors().Color(n); }

// FillRect leaves out the right and bottom edges, so rectangles that share an edge do not overlap.
// The brush lives only for this call; without DeleteObject each repaint would leak a GDI handle
// for every shape filled.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
} // namespace

// WS_CLIPCHILDREN keeps Paint from drawing over the group windows, and WS_EX_CONTROLPARENT lets a
// dialog's Tab navigation reach the controls inside them.
BOOL CDevelopGroupContainerCtrl::Create(CWnd* parent)
{
    return CreateEx(WS_EX_CONTROLPARENT, nullptr, u"Group Container", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                    2000, 2000, parent ? parent->m_hWnd : nullptr, nullptr);
}

// Compares pointers and gives -1 for a group that is not in the column, so the result has to be
// tested before it indexes entries.
int CDevelopGroupContainerCtrl::IndexOf(const CDevelopGroup* group) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].group == group)
            return int(i);
    return -1;
}

CDevelopGroup* CDevelopGroupContainerCtrl::GetGroup(int index) const
{
    return index >= 0 && index < GetGroupCount() ? entries[size_t(index)].group : nullptr;
}

// The group's window must already exist, because its client size is measured here, before Layout
// can change it. The group starts collapsed and keeps the measured height for when it is opened.
int CDevelopGroupContainerCtrl::AddGroup(CDevelopGroup* group)
{
    if (!group || !group->m_hWnd)
        return 0;
    RECT client{};
    ::GetClientRect(group->m_hWnd, &client);
    // The column fits the widest group plus 16 pixels and never shrinks here: after a group 280
    // wide it is at least 296, and a later one 250 wide leaves it alone.
    groupWidth = std::max(groupWidth, int(client.right) + 16);
    ::SetParent(group->m_hWnd, m_hWnd);
    entries.push_back({group, TRUE, int(client.bottom)});
    Layout();
    return GetGroupCount() - 1;
}

// The windows are hidden but not destroyed, and they stay children of the container. Hiding must
// come before the clear, since entries holds the pointers.
void CDevelopGroupContainerCtrl::RemoveAllGroups()
{
    for (const Entry& e : entries)
        if (e.group && e.group->m_hWnd)
            ::ShowWindow(e.group->m_hWnd, SW_HIDE);
    entries.clear();
    scroll = 0;
}

void CDevelopGroupContainerCtrl::SetActiveGroup(CDevelopGroup* group)
{
    // Selecting the same group again does not repeat OnActivate; ActivateActiveGroup is the way to
    // run it once more.
    if (group == active)
        return;
    if (active)
        InvalidateGroup(active);
    // Invalidating only queues a repaint, so both captions are drawn later, when Paint compares
    // them with the new value. A null group leaves no caption highlighted.
    active = group;
    if (active)
    {
        active->OnActivate();
        InvalidateGroup(active);
    }
}

BOOL CDevelopGroupContainerCtrl::ActivateActiveGroup()
{
    if (!active)
        return FALSE;
    active->OnActivate();
    return TRUE;
}

// The window is resized even when the group is not in the column; only a listed group has its
// height stored. Layout gives an open group the caption's width, so cx does not last for it.
void CDevelopGroupContainerCtrl::ResizeGroup(CDevelopGroup* group, int cx, int cy)
{
    const int index = IndexOf(group);
    if (group && group->m_hWnd)
        ::SetWindowPos(group->m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (index < 0)
        return;
    // The new height must be stored before AutoCollapse, which adds up the stored heights to see
    // whether the column still fits.
    entries[size_t(index)].height = cy;
    if (autoCollapse)
        AutoCollapse(group, 0);
    // Still needed after AutoCollapse, which returns without a layout while the container is not
    // visible.
    Layout();
}

void CDevelopGroupContainerCtrl::InvalidateGroup(CDevelopGroup* group)
{
    if (!m_hWnd)
        return;
    // For a group not in the column this is an empty rectangle, so nothing of the container is
    // invalidated.
    const RECT caption = GetCaptionRect(group);
    ::InvalidateRect(m_hWnd, &caption, TRUE);
    if (group && group->m_hWnd)
        ::InvalidateRect(group->m_hWnd, nullptr, TRUE);
}

// An unknown group counts as collapsed, so callers treat it as having nothing on screen.
BOOL CDevelopGroupContainerCtrl::IsGroupCollapsed(CDevelopGroup* group) const
{
    const int index = IndexOf(group);
    return index < 0 || entries[size_t(index)].collapsed;
}

void CDevelopGroupContainerCtrl::CollapseGroup(CDevelopGroup* group, BOOL collapse)
{
    const int index = IndexOf(group);
    if (index < 0)
        return;
    entries[size_t(index)].collapsed = collapse ? TRUE : FALSE;
    Layout();
}

void CDevelopGroupContainerCtrl::PrepareForImage()
{
    for (const Entry& e : entries)
        e.group->PrepareForImage();
}

void CDevelopGroupContainerCtrl::OnSettingsLoaded()
{
    for (const Entry& e : entries)
        e.group->OnSettingsLoaded();
}

void CDevelopGroupContainerCtrl::CollapseAll()
{
    for (Entry& e : entries)
        e.collapsed = TRUE;
    Layout();
}

void CDevelopGroupContainerCtrl::ExpandAll()
{
    for (Entry& e : entries)
        e.collapsed = FALSE;
    Layout();
}

// The sum for each group must match the step in GetCaptionRect, or scrolling would end at the
// wrong place. With a caption of 20 and a spacing of 2, say, an open group 100 high takes 20 + 100
// + 4 + 1 = 125 and a collapsed one 25.
int CDevelopGroupContainerCtrl::GetContentHeight() const
{
    int height = 0;
    for (const Entry& e : entries)
        height += kCaptionHeight + (e.collapsed ? 0 : e.height) + 2 * kGroupSpacing + 1;
    return height;
}

// Closes open groups from the bottom up until the column fits the window, sparing the kept group.
// The extra height stands for a group about to be opened, which GetContentHeight does not count
// yet. With a client height of 500, a content of 450 and 200 extra, 650 is needed; closing a last
// group 180 high gives 470 and the loop stops.
void CDevelopGroupContainerCtrl::AutoCollapse(CDevelopGroup* kept, int extraHeight)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int needed = extraHeight + GetContentHeight();
    for (int i = GetGroupCount() - 1; i >= 0 && needed > client.bottom; --i)
    {
        Entry& e = entries[size_t(i)];
        if (e.group == kept || e.collapsed)
            continue;
        e.collapsed = TRUE;
        // The caption stays visible, so only the body's height is won back. If the kept group
        // alone is too high, the loop runs out and the column has to scroll.
        needed -= e.height;
    }
    Layout();
}

void CDevelopGroupContainerCtrl::EnableAutoCollapse(BOOL on, BOOL applyNow)
{
    autoCollapse = on ? TRUE : FALSE;
    // No group is spared here, so even the active one may be closed.
    if (autoCollapse && applyNow)
        AutoCollapse(nullptr, 0);
}

// States are stored under the group titles, so groups with equal titles would share one value.
// Expanded is 1 and collapsed 0, the reverse of the collapsed flag.
void CDevelopGroupContainerCtrl::SaveExpandStates()
{
    CSettingsKey key(HKEY_CURRENT_USER, kExpandStatesKey);
    for (const Entry& e : entries)
    {
        CString title;
        e.group->GetTitle(title);
        key.SetDWORD(title.GetString(), e.collapsed ? 0 : 1);
    }
    // The active group's title goes under the null name, where LoadExpandStates looks for it.
    // Without an active group the earlier value is left as it was.
    if (active)
    {
        CString title;
        active->GetTitle(title);
        key.SetString(nullptr, title.GetString());
    }
}

void CDevelopGroupContainerCtrl::LoadExpandStates()
{
    CSettingsKey key(HKEY_CURRENT_USER, kExpandStatesKey);
    WCHAR saved[256] = {};
    // One character is held back, 510 of the 512 bytes, so the zeroed buffer still ends in a null
    // when the stored string has none.
    DWORD size = sizeof saved - sizeof(WCHAR);
    if (key.QueryValue(nullptr, saved, &size) != ERROR_SUCCESS)
        saved[0] = 0;
    for (Entry& e : entries)
    {
        CString title;
        e.group->GetTitle(title);
        e.collapsed = key.GetDWORD(title.GetString(), 1) == 0 ? TRUE : FALSE;
        if (saved[0] && title.CompareNoCase(saved) == 0 && active != e.group)
            SetActiveGroup(e.group);
    }
    // With no group active by now, the first expanded one is taken; if all are collapsed, none
    // becomes active.
    if (!active)
        for (const Entry& e : entries)
            if (!e.collapsed)
            {
                SetActiveGroup(e.group);
                break;
            }
    Layout();
}

// Finds the caption by adding up the groups above it, in client coordinates that already include
// the scroll offset, so the top can be negative. Layout, HitTest and Paint all use it, which keeps
// windows, clicks and drawing aligned.
RECT CDevelopGroupContainerCtrl::GetCaptionRect(CDevelopGroup* group) const
{
    RECT client{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    const int width = std::min<int>(groupWidth, std::max<int>(client.right, 1));
    // Centres the column: a client 400 wide and a column of 296 give a left edge of 52. In a
    // narrower window the column shrinks to fit and starts at 0.
    const int left = std::max(0, int(client.right - width) / 2);
    int y = kGroupSpacing - scroll;
    for (const Entry& e : entries)
    {
        if (e.group == group)
            return RECT{left, y, left + width, y + kCaptionHeight};
        y += kCaptionHeight + (e.collapsed ? 0 : e.height) + 2 * kGroupSpacing + 1;
    }
    return RECT{0, 0, 0, 0};
}

// Puts every group window under its caption according to the collapsed flags, heights and scroll
// offset. Code that changes one of these calls it afterwards, since the windows do not move by
// themselves.
void CDevelopGroupContainerCtrl::Layout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Must come before the captions are measured, because they depend on scroll. When content
    // shrinks from 900 to 600 in a client 500 high, an offset of 400 is pulled back to 100. The
    // inner max keeps the upper bound from falling below 0, as std::clamp requires.
    scroll = std::clamp(scroll, 0, std::max(0, GetContentHeight() - int(client.bottom)));
    for (const Entry& e : entries)
    {
        if (!e.group->m_hWnd)
            continue;
        const RECT caption = GetCaptionRect(e.group);
        if (e.collapsed)
            ::ShowWindow(e.group->m_hWnd, SW_HIDE);
        else
        {
            ::SetWindowPos(e.group->m_hWnd, nullptr, caption.left, caption.bottom, caption.right - caption.left,
                           e.height, SWP_NOZORDER | SWP_NOACTIVATE);
            ::ShowWindow(e.group->m_hWnd, SW_SHOWNA);
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

CDevelopGroup* CDevelopGroupContainerCtrl::HitTest(POINT point, int* part) const
{
    if (part)
        *part = kHitNone;
    for (const Entry& e : entries)
    {
        const RECT r = GetCaptionRect(e.group);
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
            continue;
        // The button zones are fixed distances from the caption's edges and surround the shapes
        // Paint draws: the switch spans 17 to 7 pixels from the right, its zone 20 to 4. Moving a
        // shape means moving its zone too. Points outside the zones count as plain caption.
        int hit = kHitCaption;
        CDevelopGroup* g = e.group;
        if (g->HasExpandButton() && point.x >= r.left + 1 && point.x < r.left + 17)
            hit = kHitArrow;
        else if (g->HasEnableButton() && point.x >= r.right - 20 && point.x < r.right - 4)
            hit = kHitEnable;
        else if (g->HasPresetButton() && point.x >= r.right - 40 && point.x < r.right - 24)
            hit = kHitPreset;
        else if (g->HasResetButton() && point.x >= r.right - 60 && point.x < r.right - 42)
            hit = kHitReset;
        if (part)
            *part = hit;
        return g;
    }
    return nullptr;
}

// The index must be valid; it is not checked here.
void CDevelopGroupContainerCtrl::Toggle(int index, BOOL autoCollapseApplies)
{
    Entry& e = entries[size_t(index)];
    // Room is made while the group still counts as collapsed, which is why its height is passed as
    // extra. Flipping the flag first would count that height twice.
    if (e.collapsed && autoCollapseApplies)
        AutoCollapse(e.group, e.height);
    e.collapsed = e.collapsed ? FALSE : TRUE;
    Layout();
}

void CDevelopGroupContainerCtrl::ClickAt(POINT point, BOOL shift)
{
    int part = kHitNone;
    CDevelopGroup* group = HitTest(point, &part);
    if (!group)
        return;
    const int index = IndexOf(group);
    // Shift inverts the auto-collapse option for this click.
    const BOOL applies = (autoCollapse ? TRUE : FALSE) != (shift ? TRUE : FALSE);
    switch (part)
    {
    // This switches the group's own effect state; it neither selects the group in the column nor
    // opens it.
    case kHitEnable: group->SetActive(group->IsActive() ? FALSE : TRUE); return;
    case kHitPreset:
    {
        const RECT r = GetCaptionRect(group);
        POINT centre{r.right - 32, (r.top + r.bottom) / 2};
        ::ClientToScreen(m_hWnd, &centre);
        group->ShowPresetMenu(centre);
        return;
    }
    case kHitReset: group->Reset(); return;
    case kHitArrow:
        // Opening by the arrow also selects the group, while closing leaves the selection alone.
        // The test must precede Toggle, which flips the flag.
        if (entries[size_t(index)].collapsed)
            SetActiveGroup(group);
        Toggle(index, entries[size_t(index)].collapsed && applies);
        return;
    default:
        // A collapsed group opens, and an open one closes only if it was already active; a click
        // on another open group merely selects it. SetActiveGroup therefore comes after this test.
        if (entries[size_t(index)].collapsed || group == active)
            Toggle(index, entries[size_t(index)].collapsed && applies);
        SetActiveGroup(group);
        return;
    }
}

void CDevelopGroupContainerCtrl::Scroll(int delta)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int most = std::max(0, GetContentHeight() - int(client.bottom));
    // Only the sign of delta counts: each message moves the column by a sixth of kWheelDelta, and
    // a positive delta moves towards the top.
    const int next = std::clamp(scroll - (delta > 0 ? 1 : -1) * kWheelDelta / 6, 0, most);
    if (next == scroll)
        return;
    scroll = next;
    Layout();
}

void CDevelopGroupContainerCtrl::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The whole client area is filled here because WM_ERASEBKGND paints nothing.
    Fill(dc, client, Colour(kColourPanel));
    SetBkMode(dc, TRANSPARENT);
    for (const Entry& e : entries)
    {
        RECT r = GetCaptionRect(e.group);
        const bool isActive = e.group == active;
        Fill(dc, r, Colour(isActive ? kColourActiveGroup : kColourGroup));
        SetTextColor(dc, Colour(kColourText));
        const int mid = (r.top + r.bottom) / 2;
        if (e.group->HasExpandButton())
        {
            // The arrow: pointing right when collapsed, down when expanded.
            POINT arrow[3];
            if (e.collapsed)
                arrow[0] = {r.left + 6, mid - 4}, arrow[1] = {r.left + 10, mid}, arrow[2] = {r.left + 6, mid + 4};
            else
                arrow[0] = {r.left + 4, mid - 2}, arrow[1] = {r.left + 12, mid - 2}, arrow[2] = {r.left + 8, mid + 2};
            HBRUSH brush = CreateSolidBrush(Colour(kColourText));
            HGDIOBJ old = SelectObject(dc, brush);
            Polygon(dc, arrow, 3);
            // The old brush goes back first, since a brush still selected into a device context
            // cannot be deleted.
            SelectObject(dc, old);
            DeleteObject(brush);
        }
        if (e.group->HasEnableButton())
        {
            // The switch: a filled square when on, an outline when off.
            RECT box{r.right - 17, mid - 5, r.right - 7, mid + 5};
            Fill(dc, box, Colour(kColourText));
            if (!e.group->IsActive())
            {
                // Refilling the middle with the caption's own colour leaves a frame 2 pixels
                // thick: 6 by 6 inside 10 by 10.
                RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
                Fill(dc, inner, Colour(isActive ? kColourActiveGroup : kColourGroup));
            }
        }
        if (e.group->HasPresetButton())
        {
            // The menu button (three lines) and the reset button (a dot, hollow at the defaults).
            for (int i = 0; i < 3; ++i)
            {
                RECT line{r.right - 38, mid - 4 + 3 * i, r.right - 26, mid - 3 + 3 * i};
                Fill(dc, line, Colour(kColourText));
            }
            RECT dot{r.right - 56, mid - 4, r.right - 48, mid + 4};
            Fill(dc, dot, Colour(kColourText));
            if (e.group->IsAtDefaults())
            {
                RECT inner{dot.left + 2, dot.top + 2, dot.right - 2, dot.bottom - 2};
                Fill(dc, inner, Colour(isActive ? kColourActiveGroup : kColourGroup));
            }
        }
        CString title;
        e.group->GetTitle(title);
        // Keeps the title clear of the buttons shown. With all of them the text runs from 20
        // pixels after the left edge to 61 before the right one, just short of the dot that starts
        // at 56.
        RECT text{r.left + 4 + (e.group->HasExpandButton() ? 16 : 0), r.top,
                  r.right - 7 - (e.group->HasPresetButton() ? 36 : 0) - (e.group->HasEnableButton() ? 18 : 0), r.bottom};
        DrawTextW(dc, title.GetString(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

LRESULT CDevelopGroupContainerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(); break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    {
        // The casts through short keep negative coordinates negative.
        const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
        int part = kHitNone;
        // A double click on a shown button is not a second click.
        if (message == WM_LBUTTONDBLCLK && HitTest(point, &part) && part != kHitCaption && part != kHitArrow)
            return 0;
        ClickAt(point, (wParam & MK_SHIFT) ? TRUE : FALSE);
        return 0;
    }
    case WM_MOUSEWHEEL:
    {
        // A dropped-down list of a group keeps its wheel.
        WCHAR cls[32] = {};
        HWND focus = ::GetFocus();
        if (focus && ::GetParent(focus) && GetClassNameW(focus, cls, 32) &&
            (std::u16string(cls) == u"ComboBox" || std::u16string(cls) == u"COMBOBOX" ||
             std::u16string(cls) == u"COMBOBOXEX") &&
            ::SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0))
            return 0;
        // The high word is signed: 0xFF88 has to be read as -120, or turning the wheel back would
        // scroll the wrong way.
        Scroll(short(HIWORD(wParam)));
        return 0;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
