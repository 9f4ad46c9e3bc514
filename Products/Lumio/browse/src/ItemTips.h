// The information tip of the item under the pointer: the tip window holds
// one tool, the item's cell, numbered after the item (so that moving on to
// another item shows that item's tip); its text is asked for when shown.
#pragma once

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Message.h"

namespace browse_tips
{
// Makes `index` (-1: none) the tip's item; `current` is the item it had.
inline void MoveItemTip(HWND tip, HWND owner, int& current, int index, const RECT& cell)
{
    if (!tip || index == current)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    if (current >= 0)
    {
        tool.uId = UINT_PTR(current) + 1;
        ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    current = index;
    if (index < 0)
        return;
    tool.uId = UINT_PTR(index) + 1;
    tool.rect = cell;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}
} // namespace browse_tips
