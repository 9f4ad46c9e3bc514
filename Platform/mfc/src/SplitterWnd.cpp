/*
 * Divides a window into a fixed grid of panes with bars between them that the user can drag. Rows
 * and columns are lists of tracks with an ideal, a minimum and a current size. RecalcLayout has
 * Share turn ideals into current sizes and then moves the pane windows; it runs on WM_SIZE and
 * during a drag. The mouse handling finds a bar with BarAt, and DragTo changes the ideal of the
 * track before it. CreateStatic must come first, because it sizes the lists that the other methods
 * check their indexes against.
 */
#include "Platform/mfc/SplitterWnd.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <algorithm>

namespace
{
// One int names either kind of bar: 1 is the bar below row 1, 101 the one to the right of column
// 1. This works as long as row bars stay below 100.
constexpr int kColumnBarBase = 100; // BarAt: 100 + column for a column's bar
constexpr int kNoBar = -1;
} // namespace

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id)
{
    if (rows < 1 || columns < 1 || rows > kMostRows || columns > kMostColumns || !parent)
        return FALSE;
    // The lists are filled before the window exists, since creating it can already bring a
    // WM_SIZE.
    rowSizes.assign(size_t(rows), Track{});
    columnSizes.assign(size_t(columns), Track{});
    views.assign(size_t(rows) * size_t(columns), nullptr);
    // WS_CLIPCHILDREN keeps the background fill off the panes. The window starts empty and gets
    // its size later.
    return CreateEx(0, nullptr, u"", style | WS_CHILD | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, parent, id);
}

// Only stores the pointer, without ownership; the view is placed at the next RecalcLayout.
BOOL CSplitterWnd::SetView(int row, int column, CWnd* view)
{
    if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return FALSE;
    // Cells are stored row by row: with 3 columns, row 1, column 2 is at 1 * 3 + 2 = 5.
    views[size_t(row) * columnSizes.size() + size_t(column)] = view;
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const
{
    if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount())
        return nullptr;
    return views[size_t(row) * columnSizes.size() + size_t(column)];
}

// Negative sizes become 0. The current size does not change until RecalcLayout runs.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= GetRowCount())
        return;
    rowSizes[size_t(row)].ideal = std::max(ideal, 0);
    rowSizes[size_t(row)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    current = minimum = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    current = rowSizes[size_t(row)].current;
    minimum = rowSizes[size_t(row)].minimum;
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    columnSizes[size_t(column)].ideal = std::max(ideal, 0);
    columnSizes[size_t(column)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const
{
    current = minimum = 0;
    if (column < 0 || column >= GetColumnCount())
        return;
    current = columnSizes[size_t(column)].current;
    minimum = columnSizes[size_t(column)].minimum;
}

// Every track but the last at its ideal size while the room lasts (a track
// that no longer fits gets what is left), the last one the rest.
void CSplitterWnd::Share(std::vector<Track>& tracks, int room)
{
    // The bars are taken off first. If 300 pixels then remain and the ideals are 200, 150 and any
    // third value, the tracks get 200, 100 and 0. Minimums play no part here; DragTo applies them.
    // The list must not be empty, because back() is used.
    int left = std::max(room - kBarSize * int(tracks.size() - 1), 0);
    for (size_t i = 0; i + 1 < tracks.size(); ++i)
    {
        tracks[i].current = std::min(tracks[i].ideal, left);
        left -= tracks[i].current;
    }
    tracks.back().current = left;
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || views.empty())
        return;
    RECT client{};
    GetClientRect(&client);
    Share(rowSizes, client.bottom);
    Share(columnSizes, client.right);
    int y = 0;
    for (int r = 0; r < GetRowCount(); ++r)
    {
        int x = 0;
        for (int c = 0; c < GetColumnCount(); ++c)
        {
            CWnd* view = GetPane(r, c);
            if (view && view->m_hWnd)
                view->MoveWindow(x, y, columnSizes[size_t(c)].current, rowSizes[size_t(r)].current, TRUE);
            // Moves on even when a cell has no view or window, so the other panes keep their
            // places.
            x += columnSizes[size_t(c)].current + kBarSize;
        }
        y += rowSizes[size_t(r)].current + kBarSize;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CSplitterWnd::BarAt(POINT point) const
{
    int y = 0;
    // The last row has no bar after it, hence r + 1. Rows are tested before columns, so where two
    // bars cross the row's bar is taken.
    for (int r = 0; r + 1 < GetRowCount(); ++r)
    {
        y += rowSizes[size_t(r)].current;
        if (point.y >= y && point.y < y + kBarSize)
            return r;
        y += kBarSize;
    }
    int x = 0;
    for (int c = 0; c + 1 < GetColumnCount(); ++c)
    {
        x += columnSizes[size_t(c)].current;
        if (point.x >= x && point.x < x + kBarSize)
            return kColumnBarBase + c;
        x += kBarSize;
    }
    return kNoBar;
}

void CSplitterWnd::DragTo(POINT point)
{
    const bool column = dragging >= kColumnBarBase;
    std::vector<Track>& tracks = column ? columnSizes : rowSizes;
    const int index = column ? dragging - kColumnBarBase : dragging;
    int start = 0; // where the dragged track begins
    for (int i = 0; i < index; ++i)
        start += tracks[size_t(i)].current + kBarSize;
    // The size that puts the bar back under the pointer. For column 0, start is 0: with the bar
    // held 2 pixels in and the pointer at 152, the column should become 150 wide.
    const int wanted = (column ? point.x : point.y) - dragOffset - start;
    // Only the ideal changes, raised to the minimum if needed: 150 with a minimum of 160 gives
    // 160. Share may still give the track less if the room is short.
    tracks[size_t(index)].ideal = std::max(wanted, tracks[size_t(index)].minimum);
    RecalcLayout();
}

LRESULT CSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: RecalcLayout(); return 0;
    case WM_SETCURSOR: {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        // During a drag the dragged bar decides the cursor, even when the pointer has run ahead of
        // it or left the window.
        const int bar = dragging != kNoBar ? dragging : BarAt(at);
        if (bar == kNoBar)
            break;
        ::SetCursor(::LoadCursorW(nullptr, bar >= kColumnBarBase ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        // The casts keep the sign. With the mouse captured the pointer can be left of or above the
        // window, and -10 would otherwise read as 65526.
        const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        dragging = BarAt(at);
        if (dragging == kNoBar)
            break;
        // Where in the bar it was taken, so the bar does not jump.
        int start = 0;
        const bool column = dragging >= kColumnBarBase;
        const std::vector<Track>& tracks = column ? columnSizes : rowSizes;
        const int index = column ? dragging - kColumnBarBase : dragging;
        // Adds up to the near edge of the bar: every track through index, plus the bars between
        // them. The difference from the pointer, 0 to kBarSize - 1, is what DragTo subtracts.
        for (int i = 0; i <= index; ++i)
            start += tracks[size_t(i)].current + (i < index ? kBarSize : 0);
        dragOffset = (column ? at.x : at.y) - start;
        ::SetCapture(m_hWnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging != kNoBar && ::GetCapture() == m_hWnd)
        {
            DragTo(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (dragging != kNoBar)
        {
            DragTo(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
            // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED to this window.
            dragging = kNoBar;
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
            return 0;
        }
        break;
    // If another window takes the capture, the drag ends and the tracks keep the size they last
    // had.
    case WM_CAPTURECHANGED: dragging = kNoBar; break;
    // Fills what the panes do not cover, which is how the bars get their colour. Returning 1 says
    // the background has been erased.
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
