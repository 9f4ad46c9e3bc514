/*
 * Shifts a rectangle of a window's client area inside its backing image, and carries along the
 * parts still waiting to be repainted. What the shift leaves bare is gathered in one region in
 * client coordinates. That region then feeds the caller's update region and rectangle, the
 * optional invalidation and the return code.
 */
#include "Platform/windows/Scrolling.h"

#include "GdiObjects.h"
#include "WindowSystem.h"

using namespace win;

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags)
{
    auto w = CheckWindow(hwnd);
    if (!w || w->special)
        return ERROR;
    QRect client(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
    QRect area = scroll ? QRect(scroll->left, scroll->top, scroll->right - scroll->left, scroll->bottom - scroll->top)
                              .intersected(client)
                        : client;
    if (clip)
        area &= QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    QRegion uncovered;
    if (!area.isEmpty())
    {
        // Pixels pushed past the area are dropped. With an area of 100x50 and dy = -10, moved is
        // rows 0-39 and uncovered is rows 40-49.
        QRect moved = area.translated(dx, dy).intersected(area);
        uncovered = QRegion(area).subtracted(moved);
        QPoint o(w->client.left, w->client.top);
        if (w->backing)
        {
            QImage pixels = w->backing->Read(area.translated(o));
            w->backing->Write(area.topLeft() + o + QPoint(dx, dy), pixels, QRegion(moved.translated(o)));
        }
        // Pending invalid parts move with the pixels.
        QRegion pending = w->update.intersected(area);
        w->update = w->update.subtracted(area).united(pending.translated(dx, dy).intersected(area));
        if (w->backing)
            Present(*w, area.translated(o));
    }
    // Moving a child can run window procedures, so the loop walks a copy of the list and looks
    // each child up again.
    if (flags & SW_SCROLLCHILDREN)
        for (HWND c : std::vector<HWND>(w->children))
            if (auto cw = FindWindowPtr(c))
                SetWindowPos(c, nullptr, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if (update)
        if (QRegion* target = RegionData(update))
            *target = uncovered;
    if (updateRect)
    {
        // QRect's right() and bottom() are inclusive while RECT's are exclusive: rows 40-49 give
        // bottom() 49 and a RECT bottom of 50.
        QRect b = uncovered.boundingRect();
        *updateRect = uncovered.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
    // Checked again because moving the children may have destroyed the window.
    if ((flags & SW_INVALIDATE) && !uncovered.isEmpty() && IsWindow(hwnd))
    {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        *RegionData(r) = uncovered;
        InvalidateRgn(hwnd, r, (flags & SW_ERASE) ? TRUE : FALSE);
        DeleteObject(r);
    }
    if (uncovered.isEmpty())
        return NULLREGION;
    return uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
