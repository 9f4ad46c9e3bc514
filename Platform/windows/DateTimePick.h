// The date and time picker control ("SysDateTimePick32"): one date and time
// (or none with DTS_SHOWNONE) shown in a picture of the letters d, M, y, h,
// H, m, s and t (quoted text copied), or in the user's short date when no
// picture is set. The up and down arrow keys move the day; with
// DTS_SHOWNONE, Space takes the time away and gives it back; every change
// the user makes is told to the parent with DTN_DATETIMECHANGE.
#pragma once

#include "Platform/windows/CommonControls.h"
#include "Platform/win32/Time.h"

#define DATETIMEPICK_CLASSW u"SysDateTimePick32"

// Styles.
#define DTS_SHOWNONE 0x0002

// Messages.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1) // lParam: SYSTEMTIME*; answers a GDT_ value
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2) // wParam: GDT_VALID or GDT_NONE; lParam: SYSTEMTIME*
#define DTM_SETFORMATW (DTM_FIRST + 50)   // lParam: the picture, null for the short date

// What DTM_GETSYSTEMTIME answers and DTM_SETSYSTEMTIME takes.
#define GDT_ERROR -1
#define GDT_VALID 0
#define GDT_NONE 1

// Notification (WM_NOTIFY) of a change.
#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
struct NMDATETIMECHANGE
{
    NMHDR nmhdr;
    DWORD dwFlags; // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};
