// Common dialogs: choosing files to open or a name to save under, a folder,
// a colour and a font (ChooseFontW: the face, size, weight and italic of a
// LOGFONTW, and with CF_EFFECTS the text colour the answer gives; Qt's font
// dialog on screen keeps the colour). They are Qt's dialogs on screen; tests install an answerer
// that stands in for the user (as for message boxes).
//
//     WCHAR file[MAX_PATH] = u"";
//     OPENFILENAMEW ofn{sizeof ofn};
//     ofn.hwndOwner = hwnd;
//     ofn.lpstrFilter = u"Pictures\0*.jpg;*.png\0All files\0*.*\0";
//     ofn.lpstrFile = file;
//     ofn.nMaxFile = MAX_PATH;
//     if (GetOpenFileNameW(&ofn)) Open(file);
//
// The explorer form with a template and a hook (OFN_EXPLORER with
// OFN_ENABLETEMPLATE and OFN_ENABLEHOOK) is a dialog of this layer: the
// standard controls (folder 1137, file name 1152, type 1136, OK 1, Cancel 2,
// and without OFN_HIDEREADONLY the read-only check box 1040, which starts
// as OFN_READONLY says and leaves its state there on OK)
// on top and the caller's template as a child dialog below them, run by the
// hook. The hook gets WM_INITDIALOG with the OPENFILENAMEW, then WM_NOTIFY
// with an OFNOTIFYW (CDN_INITDONE, CDN_SELCHANGE when the file name
// changes, CDN_TYPECHANGE, CDN_FILEOK: a nonzero
// DWLP_MSGRESULT keeps the dialog open), and may ask the dialog (the hook
// window's parent) with the CDM_ messages. No test answerer stands in for
// it: tests drive it as any dialog.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <functional>
#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000

// CommDlgExtendedError
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // pairs of description and patterns ("*.jpg;*.png"), ended by an empty string
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; 0 is the first
    LPWSTR lpstrFile;   // in: the initial name; out: the path (or folder and names with multi-select)
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

// The hook of the explorer form: the child dialog's procedure.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Notifications to the hook (WM_NOTIFY, the dialog as sender).
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
struct OFNOTIFYW
{
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
};
using LPOFNOTIFYW = OFNOTIFYW*;

// Questions to the dialog: text answers copy at most wParam characters into
// lParam and return the length with its NUL (negative when there is none).
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)       // the text of the file-name box
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)   // the path it makes with the folder
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002) // the folder
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004) // wParam: control id, lParam: text
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)   // wParam: control id

// The standard controls of the explorer form.
#define cmb1 0x0470 // 1136: the file type
#define cmb2 0x0471 // 1137: the folder
#define edt1 0x0480 // 1152: the file name
#define chx1 0x0410 // 1040: "Open as read-only" (without OFN_HIDEREADONLY; its state is OFN_READONLY)
#define stc2 0x0441 // the type's label
#define stc3 0x0442 // the name's label
#define stc4 0x0443 // the folder's label

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLORW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;

#define CF_SCREENFONTS 0x00000001
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_SCRIPTSONLY 0x00000400

struct CHOOSEFONTW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONTW lpLogFont;
    INT iPointSize; // tenths of a point, set on OK
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void* lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
};
using LPCHOOSEFONTW = CHOOSEFONTW*;

// Folder browser flags
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_BROWSEINCLUDEFILES 0x00004000

// FALSE when cancelled or refused (CommDlgExtendedError says which: 0 for a
// cancel, FNERR_BUFFERTOOSMALL with the needed size in the first two
// characters of lpstrFile, CDERR_STRUCTSIZE).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
BOOL ChooseColorW(LPCHOOSECOLORW cc);
// The font of lpLogFont (with CF_INITTOLOGFONTSTRUCT; else the GUI font) and
// the colour rgbColors offered; OK writes the chosen ones back.
BOOL ChooseFontW(LPCHOOSEFONTW cf);
DWORD CommDlgExtendedError();

namespace win
{
// A file dialog hook that leaves the dialog as it is: given with OFN_EXPLORER
// and OFN_ENABLEHOOK, the layer's own dialog asks, which a user (and a test
// driving the program) types into, rather than the desktop's.
UINT_PTR QuietFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The shell's folder browser by path: `path` (MAX_PATH characters) holds the
// start folder and gets the chosen one. FALSE when cancelled.
BOOL BrowseForFolderPathW(HWND owner, LPCWSTR title, UINT flags, LPWSTR path);

enum class CommonDialogKind
{
    Open,
    Save,
    Folder,
    Color,
    Font
};
struct CommonDialogRequest
{
    CommonDialogKind kind;
    HWND owner;
    std::u16string title;
    std::u16string initialFolder;
    std::u16string initialName;                                     // file dialogs; the start folder for Folder
    std::vector<std::pair<std::u16string, std::u16string>> filters; // description, patterns
    int filterIndex;                                                // 0-based
    DWORD flags;
    COLORREF color;
    LOGFONTW font{}; // Font: the font offered
};
struct CommonDialogAnswer
{
    std::vector<std::u16string> paths; // full paths: one, or several with multi-select
    int filterIndex = -1;              // 0-based; -1 keeps the request's
    COLORREF color = 0;
    LOGFONTW font{}; // Font: the font chosen
};
// Answers common dialogs in tests: true for OK (with the answer filled in),
// false for Cancel. Returns the previous answerer.
using CommonDialogAnswerer = std::function<bool(const CommonDialogRequest&, CommonDialogAnswer&)>;
CommonDialogAnswerer SetCommonDialogAnswerer(CommonDialogAnswerer answerer);
} // namespace win
