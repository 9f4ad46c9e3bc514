// Dialog templates as the tests write them in memory.
#pragma once

#include "Platform/windows/Resource.h"

namespace mfctest
{
// A shown control of a dialog template: its class, id, text, style and place
// in dialog units.
inline win::DialogItemTemplate Item(const char16_t* cls, UINT id, const char16_t* text, DWORD style, short x, short y,
                                    short cx, short cy)
{
    win::DialogItemTemplate item;
    item.className = cls;
    item.id = id;
    item.text = text;
    item.style = style | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}
} // namespace mfctest
