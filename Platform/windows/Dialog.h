// Dialog boxes: made from a dialog template (loaded from the language
// resources or built in memory), laid out in dialog units of their font,
// modal or modeless, with the dialog manager's keyboard navigation (Tab,
// arrows in groups, Enter for the default button, Escape for Cancel).
#pragma once

#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

// ---- styles and messages --------------------------------------------------------------
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define WM_NEXTDLGCTL 0x0028
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// Extra bytes of a dialog window: DWLP_MSGRESULT (0), DWLP_DLGPROC, DWLP_USER.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 48

// The class of dialog windows.
#define WC_DIALOG u"#32770"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
// A template built in memory.
using LPCDLGTEMPLATEW = const win::DialogTemplate*;

// ---- creating -------------------------------------------------------------------------
// A modeless dialog from the template `name` of `instance` (NULL: the default
// resource module). The procedure gets WM_INITDIALOG with `param`; the dialog
// is shown afterwards when its template has WS_VISIBLE. NULL when the
// template does not exist or a control cannot be made.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent, DLGPROC proc,
                                LPARAM param);
inline HWND CreateDialogW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc)
{
    return CreateDialogParamW(instance, name, parent, proc, 0);
}
// A modal dialog: the owner is disabled while the dialog runs its own message
// loop; returns the EndDialog result, or -1 when it could not be made.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent, DLGPROC proc,
                                LPARAM param);
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc)
{
    return DialogBoxParamW(instance, name, parent, proc, 0);
}
// Ends a modal dialog's loop with `result` (the dialog is destroyed when the
// loop ends). For a modeless dialog it records the result and hides it.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the dialog manager -----------------------------------------------------------------
// Handles keyboard navigation for a dialog (or any window with controls):
// TRUE when the message was for it and has been handled or dispatched.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Converts dialog units to pixels of the dialog's font.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// Base units of the system font: average width in the low word, height in the high.
LONG GetDialogBaseUnits();

// ---- controls by id ---------------------------------------------------------------------
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

namespace win
{
// The logical resolution dialogs are laid out for (96 unless set): their
// fonts, and with them the dialog units, grow with it.
void SetDialogDpi(UINT dpi);
UINT GetDialogDpi();
// Base units (pixels per 4 horizontal, 8 vertical dialog units) of the
// templates' own font, "MS Shell Dlg" at 8 points, at the dialog resolution:
// what a 150-unit-wide template measures here.
SIZE GetTemplateBaseUnits();
// Whether EndDialog was called for the dialog (a modeless one stays until
// its owner destroys it), and then the result it was given.
bool IsDialogEnded(HWND dialog, INT_PTR* result = nullptr);
} // namespace win
