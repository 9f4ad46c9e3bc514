// System colours and metrics.

#include "GdiObjects.h"

#include "Platform/windows/SystemMetrics.h"

#include <mutex>

namespace
{
// The Windows 7 standard scheme; SetSysColors changes it.
COLORREF sysColors[] = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(0, 0, 0),       // COLOR_BACKGROUND
    RGB(153, 180, 209), // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(51, 153, 255),  // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(67, 78, 84),    // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),  // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};
constexpr int kSysColorCount = sizeof(sysColors) / sizeof(sysColors[0]);

std::mutex colorLock; // the scheme and the brushes' colours

std::shared_ptr<win::Brush>* SysBrushes()
{
    static std::shared_ptr<win::Brush> brushes[kSysColorCount];
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       for (int i = 0; i < kSysColorCount; ++i)
                       {
                           brushes[i] = std::make_shared<win::Brush>();
                           brushes[i]->color = sysColors[i];
                           brushes[i]->stock = true;
                       }
                   });
    return brushes;
}
} // namespace

DWORD GetSysColor(int index)
{
    std::lock_guard guard(colorLock);
    return index >= 0 && index < kSysColorCount ? sysColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    static HBRUSH handles[kSysColorCount] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        auto* brushes = SysBrushes();
        for (int i = 0; i < kSysColorCount; ++i)
            handles[i] = static_cast<HBRUSH>(win::AddGdiObject(brushes[i]));
    });
    return index >= 0 && index < kSysColorCount ? handles[index] : nullptr;
}

namespace win
{
void SetSysColorValues(int count, const INT* elements, const COLORREF* values)
{
    auto* brushes = SysBrushes();
    std::lock_guard guard(colorLock);
    for (int i = 0; i < count; ++i)
        if (elements[i] >= 0 && elements[i] < kSysColorCount)
        {
            sysColors[elements[i]] = values[i] & 0x00FFFFFF;
            brushes[elements[i]]->color = sysColors[elements[i]];
        }
}
} // namespace win

int GetSystemMetrics(int index)
{
    RECT desktop{0, 0, 1024, 768};
    GetWindowRect(GetDesktopWindow(), &desktop);
    int cx = desktop.right - desktop.left, cy = desktop.bottom - desktop.top;
    switch (index)
    {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED: return cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED: return cy;
    case SM_CYFULLSCREEN: return cy - 22;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CYSMCAPTION: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return 22;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMAXTRACK: return cx + 16;
    case SM_CYMAXTRACK: return cy + 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    default: return 0;
    }
}
