// The status bar ("msctls_statusbar32"), registered with the standard
// controls: parts with texts along the bottom of the parent (CCS_BOTTOM, the
// default) or its top (CCS_TOP), placed again whenever the parent passes on
// its WM_SIZE, and a size grip with SBARS_SIZEGRIP. A part may show a small
// icon before its text (SB_SETICON).
//
//     HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
//                                0, 0, 0, 0, frame, nullptr, nullptr, nullptr);
//     int edges[] = {100, 300, -1};           // right edges; -1 reaches the end
//     SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
//     SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"ready"));
//     // in the frame's WM_SIZE:
//     SendMessageW(bar, WM_SIZE, 0, 0);
#pragma once

#include "Platform/windows/Controls.h"

#define STATUSCLASSNAMEW u"msctls_statusbar32"

#define SBARS_SIZEGRIP 0x0100
#define CCS_BOTTOM 0x00000003

#define SB_SETTEXTW (WM_USER + 11)
#define SB_GETTEXTW (WM_USER + 13)
#define SB_GETTEXTLENGTHW (WM_USER + 12)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SB_SIMPLE (WM_USER + 9)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETICON (WM_USER + 15) // wParam the part, lParam the HICON (kept, not owned; null: none)
#define SB_GETICON (WM_USER + 20)
#define SB_SIMPLEID 0x00FF

// Kinds of SB_SETTEXTW's text (the high byte of wParam's low word).
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
