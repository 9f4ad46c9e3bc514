// The HTML message box: a modal box whose header, message and expandable
// details are markup of the HTML-subset renderer, with fills and captioned
// separators, custom button labels, up to four caller-named buttons, a
// "Do not show again" check box whose answer the registry keeps, Help and
// Report buttons, and countdowns that keep the buttons disabled or close the
// box by itself.
//
//     MessageBoxParams params;
//     InitMessageBoxParams(&params);
//     params.customButtons = u"Replace\nKeep both\nSkip";
//     int chosen = PPMessageBox(owner, u"<b>photo.jpg</b> exists.", u"Copy", MB_ICONQUESTION, &params);
//     // 23, 24 or 25
//
// User-interface thread.
#pragma once

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <map>

// Style bits.
#define PPMB_OK 0x00000000L
#define PPMB_OKCANCEL 0x00000001L
#define PPMB_ABORTRETRYIGNORE 0x00000002L
#define PPMB_YESNOCANCEL 0x00000003L
#define PPMB_YESNO 0x00000004L
#define PPMB_RETRYCANCEL 0x00000005L
#define PPMB_CANCELTRYCONTINUE 0x00000006L
#define PPMB_CONTINUEABORT 0x00000007L
#define PPMB_SKIPSKIPALLCANCEL 0x00000008L
#define PPMB_IGNOREIGNOREALLCANCEL 0x00000009L
#define PPMB_BUTTONSET_MASK 0x0000000FL
#define PPMB_ICONSTOP 0x00000010L
#define PPMB_ICONQUESTION 0x00000020L
#define PPMB_ICONEXCLAMATION 0x00000030L
#define PPMB_ICONINFORMATION 0x00000040L
#define PPMB_USERICON 0x00000080L
#define PPMB_ICON_MASK 0x000000F0L
#define PPMB_DEFBUTTON_MASK 0x00000F00L
#define PPMB_HELP 0x00004000L
#define PPMB_SETFOREGROUND 0x00010000L
#define PPMB_TOPMOST 0x00040000L
#define PPMB_RIGHT 0x00080000L
#define PPMB_CHECKBOX 0x01000000L
#define PPMB_CHECKBOXCHECKED 0x02000000L
#define PPMB_CHECKBOXUNDERBUTTONS 0x04000000L
#define PPMB_YESTOALL 0x08000000L
#define PPMB_NOTOALL 0x10000000L
#define PPMB_NORESOURCE 0x20000000L
#define PPMB_NOSOUND 0x40000000L

// Button identifiers beyond the system's.
#define IDTRYAGAIN_PP 10
#define IDCONTINUE_PP 11
#define IDSKIP 14
#define IDSKIPALL 15
#define IDIGNOREALL 16
#define IDYESTOALL 19
#define IDNOTOALL 20
#define IDREPORT 21
#define IDCUSTOM1 23
#define IDCUSTOM2 24
#define IDCUSTOM3 25
#define IDCUSTOM4 26
#define IDMOREEXPANDED 30
#define IDMORE 31
// The control id of the do-not-show-again box (PPMB_CHECKBOX).
#define IDCHECKBOX 40
// Label keys of the check box and the caption countdown in the label map.
#define PPMB_LABEL_CHECKBOX 0x01000000
#define PPMB_LABEL_COUNTDOWN 0x80000000

// Separator styles.
#define PPMB_SEPARATOR_NONE 0
#define PPMB_SEPARATOR_ETCHED 1
#define PPMB_SEPARATOR_BLACK 2
#define PPMB_SEPARATOR_WHITE 3

// A text argument is a wide string or a string number (up to 0xFFFF, as
// MAKEINTRESOURCEW makes it) loaded from the string module.
struct MessageBoxParams
{
    HWND owner = nullptr;
    HINSTANCE stringModule = nullptr;
    HINSTANCE iconModule = nullptr;
    LPCWSTR caption = nullptr;
    LPCWSTR moduleName = nullptr;  // first part of the stored answer's value name
    LPCWSTR companyName = nullptr; // registry key part
    int lineNumber = 0;            // second part of the value name
    UINT reportMessage = 0;        // sent to the owner by Report; 0: no Report button
    int messageSeparatorStyle = 0; // not used
    int messageSeparatorAlign = 0; // not used
    LPCWSTR messageSeparatorText = nullptr; // not used
    int messageFillKind = -1;      // the whole background; -1 plain button face
    COLORREF messageFill[3]{};
    int headerHeight = 0; // minimum; 0 no header
    LPCWSTR headerText = nullptr;
    int headerSeparatorStyle = 0;
    int headerSeparatorAlign = 0; // 0 left, 1 right, 2 centre
    LPCWSTR headerSeparatorText = nullptr;
    int headerFillKind = -1;
    COLORREF headerFill[3]{};
    LPCWSTR message = nullptr;
    int buttonAlign = 2; // 0 left, 1 right, other centred
    DWORD style = PPMB_ICONEXCLAMATION;
    int controlsSeparatorStyle = 0;
    int controlsSeparatorAlign = 0;
    LPCWSTR controlsSeparatorText = nullptr;
    int controlsFillKind = -1;
    COLORREF controlsFill[3]{};
    LPCWSTR details = nullptr; // non-empty adds the More button
    int detailsSeparatorStyle = 0;
    int detailsSeparatorAlign = 0;
    LPCWSTR detailsSeparatorText = nullptr;
    int detailsFillKind = -1;
    COLORREF detailsFill[3]{};
    int autoCloseSeconds = 0;
    int disableSeconds = 0;
    int countdownInCaption = 0;
    DWORD helpContext = 0;
    LPCWSTR userIcon = nullptr;
    LPCWSTR customButtons = nullptr; // one label per line
    LPCWSTR checkBoxText = nullptr;
    const std::map<UINT, LPCWSTR>* buttonLabels = nullptr; // identifier (or label key) to text argument
};

// The defaults, with the colours read from the system.
void InitMessageBoxParams(MessageBoxParams* params);

// The identifier of the button that closed the box (with PPMB_CHECKBOXCHECKED
// added when the check box was checked), 2 for Esc or the close box, a stored
// answer, or -1 when the dialog could not be made.
int PPMessageBox(HWND owner, LPCWSTR message, LPCWSTR caption = nullptr, DWORD style = PPMB_OK | PPMB_ICONEXCLAMATION,
                 const MessageBoxParams* params = nullptr);
