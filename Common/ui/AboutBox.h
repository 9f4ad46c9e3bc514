// The About box (template 6501) and the credits window it hides (template
// 6502).
//
// The caller fills an AboutBoxParams record (InitAboutBoxParams first) and
// calls ShowAboutBox, modal or modeless. The box shows the product's picture,
// icon, name, version and dated line, an optional extra text or embedded
// window and up to two links opened through the desktop. A notification with
// code 1 from a control of the box (the picture's double click) arms a hidden
// edit; typing the record's access word into it runs the credits window
// modally: a title band, then the record's fixed texts and the shuffled names
// animated over a gradient until a click, Enter or Escape.
//
// The record's texts are used in place, not copied: they must live as long
// as the box. Everything runs on the user-interface thread.
#pragma once

#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"

#include <vector>

// Control and resource numbers of the box.
inline constexpr UINT IDD_ABOUTBOX = 6501;
inline constexpr UINT IDD_CREDITS = 6502;
inline constexpr UINT IDC_ABOUT_PICTURE = 6600;
inline constexpr UINT IDC_ABOUT_ICON = 6601;
inline constexpr UINT IDC_ABOUT_PRODUCT = 6602;
inline constexpr UINT IDC_ABOUT_VERSION = 6603;
inline constexpr UINT IDC_ABOUT_DATED = 6604;
inline constexpr UINT IDC_ABOUT_LINK = 6610;
inline constexpr UINT IDC_ABOUT_HIDDEN_EDIT = 6615;
inline constexpr UINT IDC_ABOUT_EXTRA = 6616;
inline constexpr UINT IDC_ABOUT_SECOND_LINK = 6617;
inline constexpr UINT IDS_ABOUT_DATED = 6500;   // a format with one number: the year
inline constexpr UINT IDS_CREDITS_TITLE = 6505; // after the product name in the credits title
inline constexpr UINT IDS_ABOUT_BUILD = 6507;   // the word before the build number

struct AboutBoxParams
{
    DWORD size;                // set by InitAboutBoxParams
    HWND owner;
    HINSTANCE versionModule;   // whose version record gives the version line
    HINSTANCE resourceModule;  // templates, bitmap, icon and texts; null: versionModule
    BOOL modeless;
    void (*onClose)();         // after a modeless box is destroyed
    int year;                  // for the dated line
    LPCWSTR productName;       // after the caption and in control 6602
    UINT bitmapId;             // control 6600
    UINT iconId;               // control 6601, and the credits window's corner
    LPCWSTR linkTarget;        // opened by 6610; empty: 6610 hidden
    LPCWSTR accessWord;        // opens the credits; null: never
    LPCWSTR creditsFontFace;   // at most 31 characters; empty or null: the system's
    LPCWSTR namesList;         // comma-separated
    LPCWSTR firstCreditsText;  // null: none
    LPCWSTR secondCreditsText; // null: none
    LPCWSTR thirdCreditsText;  // null: none
    LPCWSTR extraText;         // control 6616; null: hidden
    HWND embeddedWindow;       // placed over 6616; null or not a window: none
    COLORREF creditsTextColor; // default white
    COLORREF bandColor;        // default RGB(4, 138, 84)
    COLORREF gradientTopColor; // default RGB(6, 206, 126)
    COLORREF gradientBottomColor; // default RGB(160, 252, 216)
    int titleSize;             // points; default 20
    int firstTextSize;         // default 40
    int secondTextSize;        // default 40
    int thirdTextSize;         // default 40
    int namesSize;             // default 20, also the end of the growing animation
    BOOL secondLinkShown;      // 6617 shown
    LPCWSTR secondLinkCaption;
    LPCWSTR secondLinkTarget;
};

// Zeroes the record, sets its size and the credits' default colours and sizes.
void InitAboutBoxParams(AboutBoxParams* params);
// The dialog window of a modeless box; null for a modal one (after it closed).
HWND ShowAboutBox(const AboutBoxParams* params);

// The number of About boxes open now (they share the link font while any is).
int GetOpenAboutBoxCount();

// ---- the credits window -------------------------------------------------------------

// The state of one open credits window, in the window's user data.
struct CreditsWindow
{
    HWND window = nullptr;
    const AboutBoxParams* about = nullptr;
    std::vector<LPWSTR> names; // owned copies, in shuffled order
    WCHAR title[80] = {};
    HBITMAP background = nullptr;
    HDC backgroundDC = nullptr;
    HBITMAP buffer = nullptr;
    HDC bufferDC = nullptr;
    HGDIOBJ oldBackground = nullptr;
    HGDIOBJ oldBuffer = nullptr;
    HFONT font = nullptr;
    bool repaint = false;
    BYTE alpha = 0;
    LPCWSTR text = nullptr;
    int centreX = 0;
    int centreY = 0;
    int width = 0;
    int height = 0;
    int stage = 0;
    int phase = 0;
    int kind = 0;
    int nextName = 0;
    int hold = 0;
    int step = 0;
    int growSize = 0;
    int ticks = 0;
    double speed = 0;
    double baseSpeed = 0;
    double exactX = 0;
};

// The dialog procedure of template 6502; the creation parameter is the About
// box's record.
INT_PTR CreditsDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Draws text into a rectangle of a DC blended over what is there at `alpha`
// (0 nothing, 255 plain text).
void DrawTextBlended(HDC dc, HFONT font, LPCWSTR text, RECT* rect, UINT format, BYTE alpha);

// Tests: every name animation takes this kind (1 to 7; 0 the random choice).
void SetCreditsKindForTests(int kind);
