/*
 * Remembers the bitmap, brush, font and pen selected in a device context and later puts back those
 * that have changed; Restore does nothing without a Save before it.
 */
#include "Common/ui/DCObjectSaver.h"

void CDCObjectSaver::Save(HDC hdc)
{
    dc = hdc;
    bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    brush = GetCurrentObject(hdc, OBJ_BRUSH);
    font = GetCurrentObject(hdc, OBJ_FONT);
    pen = GetCurrentObject(hdc, OBJ_PEN);
    saved = true;
}

void CDCObjectSaver::Restore()
{
    if (!saved)
        return;
    const struct
    {
        UINT type;
        HGDIOBJ object;
    } remembered[] = {{OBJ_BITMAP, bitmap}, {OBJ_BRUSH, brush}, {OBJ_FONT, font}, {OBJ_PEN, pen}};
    for (const auto& r : remembered)
        if (r.object && GetCurrentObject(dc, r.type) != r.object)
            SelectObject(dc, r.object);
    // Forgetting the handles makes a second Restore do nothing.
    dc = nullptr;
    bitmap = pen = brush = font = nullptr;
    saved = false;
}
