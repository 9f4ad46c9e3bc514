// Message boxes.
//
// MessageBoxW shows a modal box owned by `owner` (disabled meanwhile) and
// returns the button pressed. Tests install an answerer that sees the text,
// caption and flags and returns the button instead of showing anything.
#pragma once

#include "Platform/windows/Window.h"

#include <functional>
#include <string>

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// 0 (ERROR_INVALID_PARAMETER) for an unknown MB_TYPEMASK value.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL MessageBeep(UINT type);

namespace win
{
struct MessageBoxRequest
{
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
    bool ownerDisabled; // whether the owner was disabled while the box was up
};
// Answers message boxes without showing them; returns the previous answerer.
// An answer that is not one of the box's buttons makes MessageBoxW return its
// default button instead.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// How many times MessageBeep sounded in this process (tests listen for it).
int MessageBeepCount();
// The kind of the last one (MB_ICONWARNING ...).
UINT LastMessageBeepType();
// The buttons of a type, in order ({IDOK, IDCANCEL} for MB_OKCANCEL ...).
std::u16string MessageBoxButtonText(int id);
} // namespace win
