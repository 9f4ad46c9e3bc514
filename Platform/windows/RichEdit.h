// The rich edit control ("RichEdit20W"): editable text whose runs may be in
// italics or bold, set as RTF and read back as plain UTF-16.
//
// EM_SETTEXTEX takes a document "{\rtf1 ... }" (in the ANSI code page, here
// UTF-8, or in code page 1200 as UTF-16); of its control words it reads \i
// and \i0 (italics on and off), \b and \b0 (bold), \uN? (UTF-16 unit N,
// its fallback character skipped) and the escapes \\ \{ \}; other control
// words and inner group braces are dropped. Text that does not begin with "{\rtf" is taken as it
// is. EM_GETTEXTEX and WM_GETTEXT answer the plain text (code page 1200).
// The user's typing (characters, Backspace, Delete, the arrows, Home, End,
// Shift to extend, Ctrl+A) replaces the selection in the upright font;
// every change, the program's included, is told to the parent as EN_CHANGE
// while the event mask (EM_SETEVENTMASK) holds ENM_CHANGE (none at first).
// The text wraps at the client width; EM_SETBKGNDCOLOR and EM_SETCHARFORMAT
// (its colour) set the colours it paints with. EM_SETPARAFORMAT aligns the
// paragraphs the selection touches (left, right or centred; a paragraph
// ends at a line break); EM_GETCHARFORMAT with SCF_SELECTION answers whether
// the selection is bold or in italics (CFM_BOLD, CFM_ITALIC cleared from
// the mask where it is mixed). With ES_READONLY (or EM_SETREADONLY) the
// user's typing changes nothing.
#pragma once

#include "Platform/windows/Controls.h"

#include <string>
#include <vector>

#define RICHEDIT_CLASSW u"RichEdit20W"

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETPARAFORMAT (WM_USER + 61)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_GETTEXTEX (WM_USER + 94)
#define EM_GETTEXTLENGTHEX (WM_USER + 95)
#define EM_SETTEXTEX (WM_USER + 97)

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001

#define ST_DEFAULT 0
#define ST_KEEPUNDO 1
#define ST_SELECTION 2
#define GT_DEFAULT 0
#define GTL_DEFAULT 0
#define CP_UNICODE_1200 1200

#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_ALL 0x0004
#define CFM_COLOR 0x40000000
#define CFE_AUTOCOLOR 0x40000000
#define CFM_BOLD 0x00000001
#define CFE_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFE_ITALIC 0x00000002

#define PFM_ALIGNMENT 0x00000008
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3

struct CHARRANGE
{
    LONG cpMin;
    LONG cpMax;
};
struct SETTEXTEX
{
    DWORD flags;
    UINT codepage;
};
struct GETTEXTEX
{
    DWORD cb; // the buffer's size in bytes
    DWORD flags;
    UINT codepage;
    const char* lpDefaultChar;
    BOOL* lpUsedDefChar;
};
struct GETTEXTLENGTHEX
{
    DWORD flags;
    UINT codepage;
};
struct CHARFORMAT2W
{
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[32];
};

struct PARAFORMAT2
{
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wEffects;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
};

namespace win
{
// The document's text and, per code unit, whether it is in italics or bold
// (what EM_SETTEXTEX shows; exposed for tests and for the control's callers).
struct RichText
{
    std::u16string text;
    std::vector<bool> italic;
    std::vector<bool> bold;
};
RichText ParseRtf(const std::u16string& document);
// Whether the control shows the unit at `index` in italics.
bool RichEditIsItalic(HWND hwnd, int index);
bool RichEditIsBold(HWND hwnd, int index);
// The alignment (PFA_) of the paragraph holding the unit at `index`.
int RichEditAlignmentAt(HWND hwnd, int index);
} // namespace win
