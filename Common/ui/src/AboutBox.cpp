// The About box: its record, its dialog procedure and the hidden edit that
// opens the credits window.

#include "Common/ui/AboutBox.h"

#include "Common/ui/HyperLinks.h"
#include "OpenLink.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Version.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"

#include <memory>

namespace
{
constexpr int kAccessWordChars = 31;
constexpr UINT kArmingCode = 1; // STN_DBLCLK of a notifying static, or any control's code 1
constexpr int kHiddenEditPlace = -40;
constexpr int kHiddenEditSide = 10;
constexpr int kTextChars = 260;
constexpr WPARAM kIconBig = 1; // ICON_BIG

int openBoxes = 0;

struct AboutBoxState
{
    AboutBoxParams params;
    HWND dialog = nullptr;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    bool armed = false;
    bool closing = false;
};

AboutBoxState* StateOf(HWND hwnd) { return reinterpret_cast<AboutBoxState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

std::u16string LoadText(HINSTANCE module, UINT id)
{
    WCHAR buffer[kTextChars] = {};
    LoadStringW(module, id, buffer, kTextChars);
    return buffer;
}

using win::WindowText;

// Major, minor and build (the third part) of the product version; zeros
// without a version record.
void ProductVersion(HINSTANCE module, int& major, int& minor, int& build)
{
    major = minor = build = 0;
    WCHAR path[1024] = {};
    if (!GetModuleFileNameW(module, path, 1024))
        return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (!size)
        return;
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path, 0, size, block.data()) ||
        !VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || !fixed)
        return;
    major = HIWORD(fixed->dwProductVersionMS);
    minor = LOWORD(fixed->dwProductVersionMS);
    build = HIWORD(fixed->dwProductVersionLS);
}

void InitDialog(HWND hwnd, AboutBoxState& s)
{
    const AboutBoxParams& p = s.params;
    s.dialog = hwnd;
    s.armed = false;
    // Template controls are made visible; the hidden edit waits for arming.
    ShowWindow(GetDlgItem(hwnd, IDC_ABOUT_HIDDEN_EDIT), SW_HIDE);
    const LPCWSTR product = p.productName ? p.productName : u"";
    SetWindowTextW(hwnd, (WindowText(hwnd) + product).c_str());

    if (p.bitmapId)
        s.bitmap = LoadBitmapW(p.resourceModule, MAKEINTRESOURCEW(p.bitmapId));
    if (s.bitmap)
        SendDlgItemMessageW(hwnd, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(s.bitmap));
    if (p.iconId)
        s.icon = LoadIconW(p.resourceModule, MAKEINTRESOURCEW(p.iconId));
    if (s.icon)
    {
        SendDlgItemMessageW(hwnd, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(s.icon), 0);
        if (p.modeless && !p.owner)
            SendMessageW(hwnd, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(s.icon));
    }
    SetDlgItemTextW(hwnd, IDC_ABOUT_PRODUCT, product);

    int major = 0, minor = 0, build = 0;
    ProductVersion(p.versionModule, major, minor, build);
    const std::u16string version = win32::Format(u"%d.%d (", major, minor) +
                                   LoadText(p.resourceModule, IDS_ABOUT_BUILD) + win32::Format(u" %d)", build);
    const std::u16string versionFormat = WindowText(GetDlgItem(hwnd, IDC_ABOUT_VERSION));
    SetDlgItemTextW(hwnd, IDC_ABOUT_VERSION, win32::Format(versionFormat.c_str(), version.c_str()).c_str());

    const std::u16string dated = LoadText(p.resourceModule, IDS_ABOUT_DATED);
    SetDlgItemTextW(hwnd, IDC_ABOUT_DATED, win32::Format(dated.c_str(), p.year).c_str());

    HWND extra = GetDlgItem(hwnd, IDC_ABOUT_EXTRA);
    if (p.extraText)
        SetWindowTextW(extra, p.extraText);
    else
        ShowWindow(extra, SW_HIDE);
    if (p.embeddedWindow && IsWindow(p.embeddedWindow))
    {
        RECT r;
        GetWindowRect(extra, &r);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        SetParent(p.embeddedWindow, hwnd);
        SetWindowPos(p.embeddedWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(p.embeddedWindow, SW_SHOW);
    }

    if (!p.linkTarget || !*p.linkTarget)
        ShowWindow(GetDlgItem(hwnd, IDC_ABOUT_LINK), SW_HIDE);
    HWND second = GetDlgItem(hwnd, IDC_ABOUT_SECOND_LINK);
    if (p.secondLinkShown)
        SetWindowTextW(second, p.secondLinkCaption ? p.secondLinkCaption : u"");
    else
        ShowWindow(second, SW_HIDE);
}

// What a box's end leaves behind: its bitmap, its share of the link font.
void ReleaseBox(AboutBoxState& s)
{
    if (s.bitmap)
        DeleteObject(s.bitmap);
    s.bitmap = nullptr;
    if (--openBoxes == 0)
        FreeHyperLinkFont();
}

// The hidden edit: armed by the first code-1 notification, then every change
// of its text is compared with the access word.
void HiddenCredits(HWND hwnd, AboutBoxState& s, UINT code, UINT id)
{
    if (code == kArmingCode && !s.armed)
    {
        s.armed = true;
        HWND edit = GetDlgItem(hwnd, IDC_ABOUT_HIDDEN_EDIT);
        SetWindowPos(edit, nullptr, kHiddenEditPlace, kHiddenEditPlace, kHiddenEditSide, kHiddenEditSide,
                     SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        ShowWindow(edit, SW_SHOW);
        SetFocus(edit);
        return;
    }
    if (code != EN_UPDATE || id != IDC_ABOUT_HIDDEN_EDIT || !s.params.accessWord)
        return;
    WCHAR typed[kAccessWordChars + 1] = {};
    GetDlgItemTextW(hwnd, IDC_ABOUT_HIDDEN_EDIT, typed, kAccessWordChars + 1);
    if (lstrcmpW(typed, s.params.accessWord) != 0)
        return;
    HWND edit = GetDlgItem(hwnd, IDC_ABOUT_HIDDEN_EDIT);
    DialogBoxParamW(s.params.resourceModule, MAKEINTRESOURCEW(IDD_CREDITS), hwnd, CreditsDialogProc,
                    reinterpret_cast<LPARAM>(&s.params));
    SetWindowTextW(edit, u"");
    // Disabling the box for the modal window took the focus from the edit.
    SetFocus(edit);
}

INT_PTR AboutDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        auto* s = reinterpret_cast<AboutBoxState*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        InitDialog(hwnd, *s);
        return TRUE;
    }
    case WM_COMMAND:
    {
        AboutBoxState* s = StateOf(hwnd);
        if (!s)
            return FALSE;
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id != IDOK && id != IDCANCEL)
            HiddenCredits(hwnd, *s, code, id);
        switch (id)
        {
        case IDC_ABOUT_LINK: uilink::OpenLinkTarget(s->params.linkTarget); return TRUE;
        case IDC_ABOUT_SECOND_LINK: uilink::OpenLinkTarget(s->params.secondLinkTarget); return TRUE;
        case IDOK:
        case IDCANCEL:
            if (s->params.modeless)
            {
                // The window goes first; the owner hears of it after.
                s->closing = true;
                DestroyWindow(hwnd);
                if (s->params.onClose)
                    s->params.onClose();
                delete s;
            }
            else
                EndDialog(hwnd, 0);
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_NCDESTROY:
    {
        // Also reached when the owner takes the box down with it.
        std::unique_ptr<AboutBoxState> s(StateOf(hwnd));
        if (!s)
            return FALSE;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ReleaseBox(*s);
        if (s->closing)
            (void)s.release(); // the command path calls the owner and frees it
        else if (s->params.modeless && s->params.onClose)
            s->params.onClose();
        return FALSE;
    }
    default: return FALSE;
    }
}
} // namespace

void InitAboutBoxParams(AboutBoxParams* params)
{
    *params = AboutBoxParams{};
    params->size = sizeof(AboutBoxParams);
    params->creditsTextColor = RGB(255, 255, 255);
    params->bandColor = RGB(4, 138, 84);
    params->gradientTopColor = RGB(6, 206, 126);
    params->gradientBottomColor = RGB(160, 252, 216);
    params->titleSize = 20;
    params->firstTextSize = 40;
    params->secondTextSize = 40;
    params->thirdTextSize = 40;
    params->namesSize = 20;
}

HWND ShowAboutBox(const AboutBoxParams* params)
{
    auto state = std::make_unique<AboutBoxState>();
    state->params = *params;
    if (!state->params.resourceModule)
        state->params.resourceModule = state->params.versionModule;
    if (openBoxes++ == 0)
        RegisterHyperLinkClass(state->params.resourceModule);
    HINSTANCE module = state->params.resourceModule;
    if (state->params.modeless)
    {
        AboutBoxState* s = state.release();
        HWND box = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_ABOUTBOX), s->params.owner, AboutDialogProc,
                                      reinterpret_cast<LPARAM>(s));
        if (!box)
        {
            // No window: nothing else will release the box's share.
            ReleaseBox(*s);
            delete s;
        }
        return box;
    }
    // The modal box releases its share when its window goes (WM_NCDESTROY).
    if (DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_ABOUTBOX), state->params.owner, AboutDialogProc,
                        reinterpret_cast<LPARAM>(state.get())) == -1)
        ReleaseBox(*state);
    else
        (void)state.release(); // freed by WM_NCDESTROY
    return nullptr;
}

int GetOpenAboutBoxCount() { return openBoxes; }
