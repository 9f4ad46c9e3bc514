// The toolbar ("ToolbarWindow32"): one row of buttons and separators, each
// button with a command, an image from the toolbar's image list, an optional
// text and a state (enabled, checked, pressed, hidden, indeterminate). A
// click on an enabled button sends WM_COMMAND with its command to the parent;
// check buttons toggle first, and a check group keeps one button checked.
//
//     SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
//     TBBUTTON buttons[] = {{0, ID_OPEN, TBSTATE_ENABLED, BTNS_BUTTON},
//                           {0, 0, 0, BTNS_SEP},
//                           {1, ID_GRID, TBSTATE_ENABLED, BTNS_CHECK}};
//     SendMessageW(tb, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
//
// Texts come from the button's iString: a text pointer, or the index of a
// text of the toolbar's string pool (TB_ADDSTRINGW). A button with the image
// I_IMAGENONE takes no room for one. With TBSTYLE_EX_MIXEDBUTTONS only
// buttons styled BTNS_SHOWTEXT show their texts (the others' texts serve as
// tips). BTNS_AUTOSIZE buttons are as wide as their content; the rest share
// one size. A press on a BTNS_DROPDOWN button sends TBN_DROPDOWN instead of
// clicking. The hot item follows the pointer (TBN_HOTITEMCHANGE may refuse a
// change) or TB_SETHOTITEM; NM_CUSTOMDRAW lets the parent draw the bar and
// each button. With TBSTYLE_TOOLTIPS the bar keeps a tooltip whose tools
// are its buttons; it asks the parent for their texts (TTN_GETDISPINFOW,
// idFrom the command).
//
// Not done here: wrapping into several rows, drop-down arrows, customising.
#pragma once

#include "Platform/windows/CommonControls.h"

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"

// Styles of the control.
#define CCS_TOP 0x00000001
#define CCS_NORESIZE 0x00000004
#define CCS_NOPARENTALIGN 0x00000008
#define CCS_NODIVIDER 0x00000040
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000

// Extended styles (TB_SETEXTENDEDSTYLE).
#define TBSTYLE_EX_DRAWDDARROWS 0x00000001
#define TBSTYLE_EX_MIXEDBUTTONS 0x00000008

// Styles of a button.
#define BTNS_BUTTON 0x00
#define BTNS_SEP 0x01
#define BTNS_CHECK 0x02
#define BTNS_GROUP 0x04
#define BTNS_CHECKGROUP (BTNS_GROUP | BTNS_CHECK)
#define BTNS_DROPDOWN 0x08
#define BTNS_AUTOSIZE 0x10
#define BTNS_NOPREFIX 0x20
#define BTNS_SHOWTEXT 0x40
#define BTNS_WHOLEDROPDOWN 0x80
#define TBSTYLE_BUTTON BTNS_BUTTON
#define TBSTYLE_SEP BTNS_SEP
#define TBSTYLE_CHECK BTNS_CHECK
#define TBSTYLE_GROUP BTNS_GROUP
#define TBSTYLE_CHECKGROUP BTNS_CHECKGROUP

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10

// The image of a button that shows none.
#define I_IMAGENONE (-2)

struct TBBUTTON
{
    int iBitmap; // image index; for a separator its width (0: the usual)
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString; // a text pointer, or 0
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_INDETERMINATE (WM_USER + 5)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_INSERTBUTTONW (WM_USER + 67)
#define TB_ADDBUTTONSW (WM_USER + 68)
#define TB_HITTEST (WM_USER + 69)
#define TB_ADDSTRINGW (WM_USER + 77)
#define TB_MAPACCELERATORW (WM_USER + 90)
#define TB_GETBUTTONTEXTW (WM_USER + 75)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_SETHOTITEM (WM_USER + 72)
#define TB_GETMAXSIZE (WM_USER + 83)
#define TB_SETEXTENDEDSTYLE (WM_USER + 84)
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)
#define TB_GETPADDING (WM_USER + 86)
#define TB_SETPADDING (WM_USER + 87)
#define TB_ADDSTRING TB_ADDSTRINGW
#define TB_GETBUTTONTEXT TB_GETBUTTONTEXTW
#define TB_MAPACCELERATOR TB_MAPACCELERATORW

// Notifications (WM_NOTIFY to the parent).
#define TBN_FIRST (0U - 700U)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)

// Why the hot item changes (NMTBHOTITEM's dwFlags).
#define HICF_OTHER 0x00000000
#define HICF_MOUSE 0x00000001
#define HICF_ARROWKEYS 0x00000002
#define HICF_ACCELERATOR 0x00000004
#define HICF_DUPACCEL 0x00000008
#define HICF_ENTERING 0x00000010
#define HICF_LEAVING 0x00000020
#define HICF_RESELECT 0x00000040
#define HICF_LMOUSE 0x00000080
#define HICF_TOGGLEDROPDOWN 0x00000100

// TBN_HOTITEMCHANGE: the commands of the old and the new hot button (0 for
// none); a nonzero answer refuses the change.
struct NMTBHOTITEM
{
    NMHDR hdr;
    int idOld;
    int idNew;
    DWORD dwFlags;
};
using LPNMTBHOTITEM = NMTBHOTITEM*;

// TBN_DROPDOWN: iItem is the button's command.
struct NMTOOLBARW
{
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPWSTR pszText;
    RECT rcButton;
};
using LPNMTOOLBARW = NMTOOLBARW*;
#define TBDDRET_DEFAULT 0
#define TBDDRET_NODEFAULT 1

// NM_CUSTOMDRAW of the toolbar: for an item, dwItemSpec is its command and
// lItemlParam its data.
struct NMTBCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    HBRUSH hbrMonoDither;
    HBRUSH hbrLines;
    HPEN hpenLines;
    COLORREF clrText;
    COLORREF clrMark;
    COLORREF clrTextHighlight;
    COLORREF clrBtnFace;
    COLORREF clrBtnHighlight;
    COLORREF clrHighlightHotTrack;
    RECT rcText;
    int nStringBkMode;
    int nHLStringBkMode;
    int iListGap;
};
using LPNMTBCUSTOMDRAW = NMTBCUSTOMDRAW*;
