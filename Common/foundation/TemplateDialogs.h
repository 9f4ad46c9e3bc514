// Dialogs from resource templates with their font adjusted to the system's
// dialog font: templates on "MS Shell Dlg" show in the system's user-interface
// font where the system uses double-byte character sets.
#pragma once

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Resource.h"

// The template `name` of `instance` with its font adjusted; false when the
// instance is missing or has no such template. (Templates in memory are
// template objects on this platform, so the caller gets the object rather
// than a memory block.)
bool LoadDialogTemplateWithSystemFont(HINSTANCE instance, LPCWSTR name, win::DialogTemplate& dialog);
// Runs the adjusted template modally; the EndDialog value, or -1 when the
// template cannot be loaded (nothing is shown then).
INT_PTR RunDialogFromTemplate(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);

// The font adjustment alone: a template on "MS Shell Dlg" gets the system
// font when `doubleByteSystem` (size 8 becomes the font's own size); one
// without a font gets the system font at its own size; others keep theirs.
void AdjustTemplateFont(win::DialogTemplate& dialog, bool doubleByteSystem);
// Whether the system's ANSI code page is a double-byte one.
bool SystemUsesDoubleByteCharsets();
