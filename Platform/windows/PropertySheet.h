// Property sheets: pages made from dialog templates in a tab control, with
// OK, Cancel and, when asked, Apply and Help buttons below, run modally.
//
//     PROPSHEETPAGEW page{};
//     page.dwSize = sizeof page;
//     page.dwFlags = PSP_DLGINDIRECT;
//     page.pResource = &loadedTemplate;      // or pszTemplate with hInstance
//     page.pfnDlgProc = PageProc;
//     page.lParam = reinterpret_cast<LPARAM>(&pageData);
//     PROPSHEETHEADERW sheet{};
//     sheet.dwSize = sizeof sheet;
//     sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
//     sheet.hwndParent = owner;
//     sheet.pszCaption = u"Settings";
//     sheet.nPages = 1;
//     sheet.ppsp = &page;
//     INT_PTR result = PropertySheetW(&sheet); // 1 after OK, 0 after Cancel, -1 when it cannot be made
//
// A page is made (as a child dialog of the sheet, WM_INITDIALOG's lParam
// pointing at the sheet's copy of its PROPSHEETPAGEW) the first time it is
// shown; the page's tab text is its template's caption (or pszTitle with
// PSP_USETITLE). Pages hear, as WM_NOTIFY with a PSHNOTIFY (the sheet's
// window as hwndFrom, DWLP_MSGRESULT their answer): PSN_SETACTIVE when shown,
// PSN_KILLACTIVE before another tab is chosen or OK applies (TRUE keeps the
// page), PSN_APPLY on OK (or Apply) to every page made so far (PSNRET_INVALID
// keeps the sheet open on that page), PSN_RESET on Cancel and PSN_HELP from
// the Help button. Enter and Escape are the sheet's OK and Cancel. The sheet
// is a dialog of class "#32770" owned by hwndParent, sized
// around the largest page, and is the pages' parent (GetParent of a page).
//
// With PSH_WIZARD97 (or PSH_WIZARD) the sheet is a wizard instead: no tabs,
// a header band above the pages (the page's header title and subtitle and
// the sheet's header bitmap; a page with PSP_HIDEHEADER takes the band's
// room and shows the watermark at its left), and the buttons Back (12323),
// Next (12324), Finish (12325, in Next's place), Cancel (2) and, with
// PSH_HASHELP, Help (9). Next and Back tell the shown page PSN_WIZNEXT or
// PSN_WIZBACK: its answer 0 moves one page on or back, -1 stays, any other
// value is the template number of the page to go to; the page left then
// hears PSN_KILLACTIVE (TRUE stays). A page that answers PSN_SETACTIVE with
// -1 is passed over in the same direction. Finish tells PSN_WIZFINISH
// (nonzero keeps the sheet) and ends it with ID_WIZFINISH; Cancel and Escape
// tell PSN_QUERYCANCEL (nonzero keeps the sheet), then PSN_RESET to every
// page made, and end it with 0. Enter presses Next or Finish, whichever
// shows, when it is enabled. PSM_SETWIZBUTTONS (lParam PSWIZB_*) enables
// Back and Next, or shows Finish (enabled or not) in Next's place;
// PSM_SETFINISHTEXT shows Finish with that text and hides Back and Next
// from then on.
// A modal wizard returns what ended it: ID_WIZFINISH, 0 after Cancel, or
// the value a page gave EndDialog for the sheet.
// A wizard also holds a hidden tab control (IDC_PROPSHEET_TAB, what
// PSM_GETTABCONTROL answers), the line under its header band
// (IDC_PROPSHEET_HEADER_LINE, shown with the band) and the divider above
// its buttons (IDC_PROPSHEET_DIVIDER).
//
// With PSH_MODELESS (below) a wizard too is made and shown at once, its
// window returned; the caller runs the messages. Its buttons and Escape end
// it by destroying it (PSM_GETRESULT, asked as it goes, answers what a modal
// sheet would have returned); EndDialog ends it without: PSM_GETCURRENTPAGEHWND
// then answers NULL and PSM_GETRESULT the value, and the caller destroys it.
#pragma once

#include "Platform/windows/Dialog.h"

#define PSP_DEFAULT 0x0000
#define PSP_DLGINDIRECT 0x0001
#define PSP_USETITLE 0x0008
#define PSP_HASHELP 0x0020
#define PSP_USECALLBACK 0x0080
#define PSP_HIDEHEADER 0x0800
#define PSP_USEHEADERTITLE 0x1000
#define PSP_USEHEADERSUBTITLE 0x2000

// A page's callback (PSP_USECALLBACK) hears PSPCB_CREATE just before its
// window is made.
#define PSPCB_CREATE 2
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);

#define PSH_DEFAULT 0x0000
#define PSH_PROPSHEETPAGE 0x0008
#define PSH_NOAPPLYNOW 0x0080
#define PSH_WIZARD 0x0020
#define PSH_USECALLBACK 0x0100
#define PSH_HASHELP 0x0200
#define PSH_WIZARDHASFINISH 0x0010
#define PSH_WATERMARK 0x8000
#define PSH_USEHBMWATERMARK 0x00010000
#define PSH_HEADER 0x00080000
#define PSH_USEHBMHEADER 0x00100000
#define PSH_WIZARD97 0x01000000
// PropertySheetW makes the sheet and answers its window at once (as an
// INT_PTR; 0 when it cannot be made); the sheet lives until it is destroyed.
// Given WS_CHILD through PSCB_PRECREATE, the sheet is a control inside its
// parent (hwndParent): tabs and pages only, no buttons, no caption; the
// parent's own buttons end what it belongs to.
#define PSH_MODELESS 0x0400

// The sheet's callback (PSH_USECALLBACK) hears PSCB_INITIALIZED once the
// sheet's window exists, before its first page is made.
#define PSCB_INITIALIZED 1
// Before the sheet's window is made the callback hears PSCB_PRECREATE with
// lParam the sheet frame's template (a win::DialogTemplate*), whose style and
// extended style it may change.
#define PSCB_PRECREATE 2
using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

// The wizard's buttons.
#define ID_WIZBACK 12323
#define ID_WIZNEXT 12324
#define ID_WIZFINISH 12325
#define ID_WIZCANCEL 12326 // the divider's number: a wizard's Cancel is IDCANCEL

struct PROPSHEETPAGEW
{
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;      // the template's module (NULL: the default resource module)
    LPCWSTR pszTemplate;      // without PSP_DLGINDIRECT: the template's name or number
    LPCDLGTEMPLATEW pResource; // with PSP_DLGINDIRECT: the template in memory
    LPCWSTR pszTitle;         // with PSP_USETITLE
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback; // with PSP_USECALLBACK
    LPCWSTR pszHeaderTitle;       // with PSP_USEHEADERTITLE
    LPCWSTR pszHeaderSubTitle;    // with PSP_USEHEADERSUBTITLE
};
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

struct PROPSHEETHEADERW
{
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
    LPCPROPSHEETPAGEW ppsp; // nPages records (PSH_PROPSHEETPAGE)
    PFNPROPSHEETCALLBACK pfnCallback; // with PSH_USECALLBACK
    HBITMAP hbmWatermark;             // with PSH_USEHBMWATERMARK: beside the pages without a header
    HBITMAP hbmHeader;                // with PSH_USEHBMHEADER: at the right of the header band
};
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

// The sheet's controls; the pages are its children with the ids from
// IDC_PROPSHEET_FIRST_PAGE in page order.
#define IDC_PROPSHEET_FIRST_PAGE 0x3100
#define IDC_PROPSHEET_TAB 0x3020
#define IDC_PROPSHEET_APPLY 0x3021
#define IDC_PROPSHEET_HELP 9

#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1

struct PSHNOTIFY
{
    NMHDR hdr;
    LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)          // wParam: the page's index
#define PSM_PRESSBUTTON (WM_USER + 111)        // wParam: PSBTN_*
#define PSM_SETWIZBUTTONS (WM_USER + 112)      // lParam: PSWIZB_*
#define PSM_SETFINISHTEXTW (WM_USER + 121)     // lParam: the text
#define PSM_SETFINISHTEXT PSM_SETFINISHTEXTW
#define PSM_SETHEADERTITLEW (WM_USER + 125)    // wParam: the page's index, lParam: the text
#define PSM_SETHEADERSUBTITLEW (WM_USER + 127) // wParam: the page's index, lParam: the text
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_GETRESULT (WM_USER + 135) // a modeless sheet's result once it ended
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define PSWIZB_BACK 0x1
#define PSWIZB_NEXT 0x2
#define PSWIZB_FINISH 0x4
#define PSWIZB_DISABLEDFINISH 0x8

// The wizard's header band's parts, children of the sheet.
#define IDC_PROPSHEET_HEADER_TITLE 0x3030
#define IDC_PROPSHEET_HEADER_SUBTITLE 0x3031
#define IDC_PROPSHEET_HEADER_BITMAP 0x3032
#define IDC_PROPSHEET_WATERMARK 0x3033
#define IDC_PROPSHEET_DIVIDER 0x3026     // 12326: the line above a wizard's buttons
#define IDC_PROPSHEET_HEADER_LINE 0x3027 // 12327: the line under a wizard's header band
