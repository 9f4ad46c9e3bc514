/*
 * Outlines each point's box on a device context with a one-pixel pen whose colour tells whether
 * the point is selected, an end point or neither.
 */
#include "Common/foundation/CurveInterpolator.h"

#include "Platform/windows/Gdi.h"

void CCurvePointList::Draw(HDC dc) const
{
    if (!dc)
        return;
    HPEN selectedPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HPEN endPen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
    HPEN plainPen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    POINT oldPosition{};
    MoveToEx(dc, 0, 0, &oldPosition);
    HGDIOBJ oldPen = SelectObject(dc, plainPen);
    for (const CCurvePoint& p : points)
    {
        SelectObject(dc, p.selected ? selectedPen : p.endPoint ? endPen : plainPen);
        MoveToEx(dc, p.left, p.top, nullptr);
        LineTo(dc, p.right, p.top);
        LineTo(dc, p.right, p.bottom);
        LineTo(dc, p.left, p.bottom);
        LineTo(dc, p.left, p.top);
    }
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldPen);
    MoveToEx(dc, oldPosition.x, oldPosition.y, nullptr);
    DeleteObject(selectedPen);
    DeleteObject(endPen);
    DeleteObject(plainPen);
}
