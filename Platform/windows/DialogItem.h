// One shown control of a dialog template written in memory: the layer's own
// dialogs and the tests build their templates from it.
#pragma once

#include "Platform/windows/Resource.h"

namespace win
{
// A visible control: its class, id, text, style and place in dialog units.
inline DialogItemTemplate ShownDialogItem(const char16_t* cls, UINT id, const char16_t* text, DWORD style, short x,
                                          short y, short cx, short cy)
{
    DialogItemTemplate item;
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
} // namespace win
