// Message boxes, formatted strings and combo-box items from the string
// resources of a module (for the main program, its language library), and
// the system's text for error codes.
//
// Every routine takes the module to load from (null: the default language
// library). A missing string loads as an empty text.
#pragma once

#include "Platform/windows/MessageBox.h"

// The string shown by ShowErrorWithResource when the last error after loading
// its caption is ERROR_INVALID_NAME.
#define IDS_ERROR_INVALID_NAME 3002

#ifndef STRSAFE_E_INSUFFICIENT_BUFFER
#define STRSAFE_E_INSUFFICIENT_BUFFER (static_cast<HRESULT>(0x8007007Au))
#endif

// Text number (at most 256 characters), caption number (at most 80).
int ResourceMessageBox(HINSTANCE module, HWND owner, UINT textId, UINT captionId, UINT style);
// The given text, caption number (at most 256 characters).
int MessageBoxWithResourceCaption(HINSTANCE module, HWND owner, LPCWSTR text, UINT captionId, UINT style);
// Text number (at most 256 characters), the given caption.
int ResourceMessageBoxText(HINSTANCE module, HWND owner, UINT textId, LPCWSTR caption, UINT style);

// The system's message for the low 16 bits of the code, with the default
// caption and no owner; "An unknown error occurred" when there is none.
int ShowSystemErrorMessage(DWORD errorCode, UINT style);
// As ShowSystemErrorMessage with MB_OK and the caption from the string.
int ShowSystemErrorWithResourceCaption(HINSTANCE module, UINT captionId, DWORD errorCode);
// The system's message for the thread's last error with the information
// icon; false, and no box, when the system has no text for it.
bool ShowLastErrorMessage(HWND owner, LPCWSTR caption);
// Loads the string as a caption. Unless the last error is then
// ERROR_INVALID_NAME, shows the last error's message under it
// (ShowLastErrorMessage); otherwise shows string 3002 under it with the
// information icon. True when a box was shown.
bool ShowErrorWithResource(HINSTANCE module, HWND owner, UINT textId);

// Writes the system's message for the thread's last error into output (at
// most size - 1 characters and the terminator; empty when there is none) and
// returns the code.
DWORD GetLastErrorText(LPWSTR output, int size);

// Loads the string (at most 256 characters) as a printf-style format and
// writes the result into output, which must be large enough; nothing is
// written when the string is missing.
void LoadAndFormatString(LPWSTR output, HINSTANCE module, UINT stringId, ...);
// The same, bounded by outputSize characters: 0, E_INVALIDARG when the string
// is missing or the output is unusable, STRSAFE_E_INSUFFICIENT_BUFFER when the
// result was cut to fit.
HRESULT LoadAndFormatStringN(LPWSTR output, size_t outputSize, HINSTANCE module, UINT stringId, ...);

// Appends the listed strings (at most 256 characters each) of the module the
// combo box belongs to, in order, up to the number -1. Returns -1.
int FillComboFromStringIds(HWND combo, ...);
// Appends one string: the new item's index, or 0 when the string is missing.
int AddStringResourceToCombo(HWND combo, UINT stringId, HINSTANCE module);

// Installs the window layer's LoadStringW as the loader of the string
// resources the foundation library reads (SetStringResourceLoader).
void UseLanguageLibraryStrings();
