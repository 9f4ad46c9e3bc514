// The extent of a line of text with tab stops.

#include "Platform/windows/Gdi.h"

#include <algorithm>

DWORD GetTabbedTextExtentW(HDC hdc, LPCWSTR text, int count, int tabPositions, const INT* tabStops)
{
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    if (!text)
        count = 0;
    else if (count < 0)
        count = static_cast<int>(std::char_traits<char16_t>::length(text));
    SIZE space{};
    GetTextExtentPoint32W(hdc, u" ", 1, &space);
    const int every = tabPositions == 1 && tabStops ? std::max(1, tabStops[0])
                                                   : std::max(1, static_cast<int>(tm.tmAveCharWidth) * 8);
    int x = 0;
    int start = 0;
    for (int i = 0; i <= count; ++i)
    {
        if (i < count && text[i] != u'\t')
            continue;
        SIZE part{};
        if (i > start)
            GetTextExtentPoint32W(hdc, text + start, i - start, &part);
        x += part.cx;
        if (i < count)
        {
            if (tabPositions > 1 && tabStops)
            {
                const INT* next = std::upper_bound(tabStops, tabStops + tabPositions, x);
                x = next != tabStops + tabPositions ? *next : x + space.cx;
            }
            else
                x = (x / every + 1) * every;
        }
        start = i + 1;
    }
    return static_cast<DWORD>(std::min(x, 0xFFFF)) | (static_cast<DWORD>(tm.tmHeight & 0xFFFF) << 16);
}
