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
// TB_SETBUTTONINFOW gives a button its own width (TBIF_SIZE) or text.
// TB_CUSTOMIZE runs the Customize dialog of a CCS_ADJUSTABLE bar: it lists
// the buttons the parent offers (TBN_GETBUTTONINFOW, by index until FALSE)
// beside the bar's own, asks before each insertion and removal
// (TBN_QUERYINSERT, TBN_QUERYDELETE), and tells the parent of every change
// (TBN_TOOLBARCHANGE), of Reset (TBN_RESET) and of its start and end
// (TBN_BEGINADJUST, TBN_INITCUSTOMIZE, TBN_ENDADJUST). A double click beside
// the buttons of such a bar opens it too.
//
// Not done here: wrapping into several rows, drop-down arrows, dragging
// buttons with Shift held.
#pragma once

#include "Platform/windows/CommonControls.h"

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"

// Styles of the control.
#define CCS_TOP 0x00000001
#define CCS_NORESIZE 0x00000004
#define CCS_NOPARENTALIGN 0x00000008
#define CCS_ADJUSTABLE 0x00000020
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
#define TB_CUSTOMIZE (WM_USER + 27)
#define TB_GETBUTTONINFOW (WM_USER + 63)
#define TB_SETBUTTONINFOW (WM_USER + 64)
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
#define TBN_BEGINDRAG (TBN_FIRST - 1)
#define TBN_ENDDRAG (TBN_FIRST - 2)
#define TBN_BEGINADJUST (TBN_FIRST - 3)
#define TBN_ENDADJUST (TBN_FIRST - 4)
#define TBN_RESET (TBN_FIRST - 5)
#define TBN_QUERYINSERT (TBN_FIRST - 6)
#define TBN_QUERYDELETE (TBN_FIRST - 7)
#define TBN_TOOLBARCHANGE (TBN_FIRST - 8)
#define TBN_CUSTHELP (TBN_FIRST - 9)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)
#define TBN_GETBUTTONINFOW (TBN_FIRST - 20)
#define TBN_INITCUSTOMIZE (TBN_FIRST - 23)

// Answers to TBN_INITCUSTOMIZE.
#define TBNRF_HIDEHELP 0x00000001
#define TBNRF_ENDCUSTOMIZE 0x00000002

// TB_GETBUTTONINFOW / TB_SETBUTTONINFOW: which fields count.
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
#define TBIF_BYINDEX 0x80000000 // wParam is the index, not the command

struct TBBUTTONINFOW
{
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx; // the button's own width; 0: the bar's button width
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};
using LPTBBUTTONINFOW = TBBUTTONINFOW*;

// Controls of the Customize dialog, for callers that drive it.
inline constexpr int kToolbarCustomizeAvailable = 201; // list of buttons to add
inline constexpr int kToolbarCustomizeCurrent = 202;   // list of the bar's buttons
inline constexpr int kToolbarCustomizeAdd = 203;
inline constexpr int kToolbarCustomizeRemove = 204;
inline constexpr int kToolbarCustomizeReset = 205;
inline constexpr int kToolbarCustomizeHelp = 206;
inline constexpr int kToolbarCustomizeMoveUp = 207;
inline constexpr int kToolbarCustomizeMoveDown = 208;
inline constexpr int kToolbarCustomizeClose = 2; // IDCANCEL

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

// TBN_DROPDOWN: iItem is the button's command. TBN_GETBUTTONINFOW: iItem is
// the index asked for; the parent fills tbButton and copies the text into
// pszText (cchText units). TBN_QUERYINSERT, TBN_QUERYDELETE: iItem is the
// index, tbButton the button; TRUE allows.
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
