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
#pragma once

#include "Platform/windows/Dialog.h"

#define PSP_DEFAULT 0x0000
#define PSP_DLGINDIRECT 0x0001
#define PSP_USETITLE 0x0008
#define PSP_HASHELP 0x0020

#define PSH_DEFAULT 0x0000
#define PSH_PROPSHEETPAGE 0x0008
#define PSH_NOAPPLYNOW 0x0080
#define PSH_HASHELP 0x0200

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
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSBTN_OK 1
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
