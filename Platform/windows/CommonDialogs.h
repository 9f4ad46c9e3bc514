// Common dialogs: choosing files to open or a name to save under, a folder,
// and a colour. They are Qt's dialogs on screen; tests install an answerer
// that stands in for the user (as for message boxes).
//
//     WCHAR file[MAX_PATH] = u"";
//     OPENFILENAMEW ofn{sizeof ofn};
//     ofn.hwndOwner = hwnd;
//     ofn.lpstrFilter = u"Pictures\0*.jpg;*.png\0All files\0*.*\0";
//     ofn.lpstrFile = file;
//     ofn.nMaxFile = MAX_PATH;
//     if (GetOpenFileNameW(&ofn)) Open(file);
#pragma once

#include "Platform/windows/Window.h"

#include <functional>
#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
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
DWORD CommDlgExtendedError();

namespace win
{
// The shell's folder browser by path: `path` (MAX_PATH characters) holds the
// start folder and gets the chosen one. FALSE when cancelled.
BOOL BrowseForFolderPathW(HWND owner, LPCWSTR title, UINT flags, LPWSTR path);

enum class CommonDialogKind
{
    Open,
    Save,
    Folder,
    Color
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
};
struct CommonDialogAnswer
{
    std::vector<std::u16string> paths; // full paths: one, or several with multi-select
    int filterIndex = -1;              // 0-based; -1 keeps the request's
    COLORREF color = 0;
};
// Answers common dialogs in tests: true for OK (with the answer filled in),
// false for Cancel. Returns the previous answerer.
using CommonDialogAnswerer = std::function<bool(const CommonDialogRequest&, CommonDialogAnswer&)>;
CommonDialogAnswerer SetCommonDialogAnswerer(CommonDialogAnswerer answerer);
} // namespace win
