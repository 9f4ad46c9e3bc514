#include "Products/Glance/GlanceOptions.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/WindowRoutines.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Glance/Language.h"
#include "Products/Glance/ThemeColors.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
const WCHAR kOptionsProductKey[] = u"SOFTWARE\\Vor Systems\\Lumio\\120";
const WCHAR kOptionsHelpFile[] = u"Lumio12.chm";
const WCHAR kLastGammaText[] = u"Lumio.Glance.LastGammaText";
constexpr DWORD kOptionsHelpTopic = 11880;
constexpr double kLowestGamma = 0.1;
constexpr double kHighestGamma = 3.0;
constexpr int kLowestSpin = 10;
constexpr int kHighestSpin = 300;
constexpr int kGammaTextChars = 39;
constexpr int kListTextChars = 159;
constexpr int kEightBitScreen = 8;
constexpr int kSixteenBitScreen = 16;

// Control -> help topic, ended by a pair of zeros.
const DWORD kHelpPairs[] = {4312, 11882, 4309, 11883, 4304, 11884, 1002, 11885, 1003, 11886, 4313, 11881,
                            4305, 11891, 4314, 11889, 1004, 11887, 1005, 11892, 1006, 11888, 4311, 11883,
                            0,    0};

bool g_dialogOpen = false; // guarded by the options lock

// A value read into a field only when it has the field's very size.
template <class T> bool ReadExact(HKEY key, LPCWSTR name, T& out)
{
    BYTE buffer[sizeof(T) + 8];
    DWORD size = sizeof buffer;
    if (RegQueryValueExW(key, name, nullptr, nullptr, buffer, &size) != ERROR_SUCCESS || size != sizeof(T))
        return false;
    std::memcpy(&out, buffer, sizeof(T));
    return true;
}

template <class T> void ReadField(HKEY key, LPCWSTR name, T& field)
{
    T value;
    if (ReadExact(key, name, value))
        field = value;
}

template <class T> void ReadField(HKEY key, LPCWSTR name, std::atomic<T>& field)
{
    T value;
    if (ReadExact(key, name, value))
        field = value;
}

template <class T> void WriteBinary(HKEY key, LPCWSTR name, const T& value)
{
    RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof(T));
}

template <class T> void WriteBinary(HKEY key, LPCWSTR name, const std::atomic<T>& field)
{
    const T value = field.load();
    RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof(T));
}

void WriteDword(HKEY key, LPCWSTR name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::u16string GammaText(int p)
{
    WCHAR text[64];
    swprintf_s(text, 64, u"%0d%s%02d", p / 100, GetUserDecimalSeparator().c_str(), p % 100);
    return text;
}

int SpinPosition(HWND dialog)
{
    return static_cast<int>(static_cast<short>(LOWORD(SendDlgItemMessageW(dialog, IDC_OPT_GAMMA_SPIN, UDM_GETPOS, 0, 0))));
}

void SetSpin(HWND dialog, int position)
{
    SendDlgItemMessageW(dialog, IDC_OPT_GAMMA_SPIN, UDM_SETPOS, 0, MAKELPARAM(position, 0));
}

// The last valid gamma text, kept with the dialog window.
std::u16string* LastGammaText(HWND dialog)
{
    return static_cast<std::u16string*>(GetPropW(dialog, kLastGammaText));
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void AddListText(HWND dialog, int list, UINT textId)
{
    const std::u16string text = LoadGlanceString(textId, kListTextChars);
    SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void InitDialog(HWND dialog, CGlanceOptions& o)
{
    CenterWindowOver(dialog, nullptr);
    Check(dialog, IDC_OPT_FIT_CHECK, o.AutoFitWindow != 0);
    Check(dialog, IDC_OPT_FIT, o.AutoFitWindow != 0);
    Check(dialog, IDC_OPT_ACTUAL, o.AutoFitWindow == 0);
    Check(dialog, IDC_OPT_DEFAULT_COLOUR, o.DefaultBkClr != 0);
    Check(dialog, IDC_OPT_CUSTOM_COLOUR, o.DefaultBkClr == 0);
    Check(dialog, IDC_OPT_EXTRA_DISPLAY, o.ExtraDisplayFlag != 0);
    Check(dialog, IDC_OPT_NO_ANIMATION, o.DisableAnim != 0);
    Check(dialog, IDC_OPT_FULL_SCREEN, o.FullScreen != 0);
    Check(dialog, IDC_OPT_WINDOW_FLAG, o.WindowFlag != 0);
    Check(dialog, IDC_OPT_TOOLBARS, o.ShowToolbar != 0);
    Check(dialog, IDC_OPT_STATUS_BAR, o.ShowStatus != 0);
    Check(dialog, IDC_OPT_GAMMA, o.GammaEnable != 0);
    Check(dialog, IDC_OPT_USE_GLANCE, o.UseGlance != 0);
    Check(dialog, IDC_OPT_ON_TOP, o.AlwaysOnTop != 0);
    Check(dialog, IDC_OPT_HIDE_CURSOR, o.HideCursorInFullScreen != 0);
    if (o.FullScreen)
        for (int id : {IDC_OPT_WINDOW_FLAG, IDC_OPT_TOOLBARS, IDC_OPT_STATUS_BAR})
            Enable(dialog, id, false);

    const int p = static_cast<int>(o.GammaFactor.load() * 100); // truncated toward zero
    SendDlgItemMessageW(dialog, IDC_OPT_GAMMA_SPIN, UDM_SETRANGE, 0, MAKELPARAM(kHighestSpin, kLowestSpin));
    SetSpin(dialog, p);
    const std::u16string text = GammaText(p);
    SetPropW(dialog, kLastGammaText, new std::u16string(text));
    SetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, text.c_str());
    Enable(dialog, IDC_OPT_GAMMA_TEXT, o.GammaEnable != 0);

    switch (GetScreenBitDepth())
    {
    case kEightBitScreen:
        for (int list : {IDC_OPT_DITHER2, IDC_OPT_DITHER})
        {
            AddListText(dialog, list, 4132);
            AddListText(dialog, list, 4133);
        }
        AddListText(dialog, IDC_OPT_DITHER, 4134);
        SendDlgItemMessageW(dialog, IDC_OPT_DITHER2, CB_SETCURSEL, o.SecondListValue8 == 2 ? 1 : 0, 0);
        SendDlgItemMessageW(dialog, IDC_OPT_DITHER, CB_SETCURSEL,
                            o.DitherMode8 >= 1 && o.DitherMode8 <= 3 ? o.DitherMode8 - 1 : 0, 0);
        break;
    case kSixteenBitScreen:
        for (int list : {IDC_OPT_DITHER, IDC_OPT_DITHER2})
        {
            AddListText(dialog, list, 4131);
            AddListText(dialog, list, 4132);
        }
        SendDlgItemMessageW(dialog, IDC_OPT_DITHER, CB_SETCURSEL, o.DitherMode16, 0);
        SendDlgItemMessageW(dialog, IDC_OPT_DITHER2, CB_SETCURSEL, o.SecondListValue16, 0);
        break;
    default:
        Enable(dialog, IDC_OPT_DITHER, false);
        Enable(dialog, IDC_OPT_DITHER2, false);
        break;
    }
}

void GammaTextChanged(HWND dialog)
{
    WCHAR text[kGammaTextChars + 1] = {};
    GetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, text, kGammaTextChars + 1);
    std::u16string* last = LastGammaText(dialog);
    double value = 0;
    if (!text[0] || ParseLocaleNumber(text, &value))
    {
        if (last)
            *last = text;
        SetSpin(dialog, std::clamp(static_cast<int>(value * 100), kLowestSpin, kHighestSpin));
    }
    else if (last && *last != text)
        SetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, last->c_str()); // the keystroke is undone
}

void SpinMoved(HWND dialog)
{
    const int p = SpinPosition(dialog);
    SetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, GammaText(p).c_str());
    SendDlgItemMessageW(dialog, IDC_OPT_GAMMA_TEXT, EM_SETSEL, 0, -1);
    SetSpin(dialog, p);
}

void ChooseColour(HWND dialog, CGlanceOptions& o)
{
    COLORREF custom[16] = {}; // not kept between uses
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialog;
    cc.lpCustColors = custom;
    cc.Flags = CC_SOLIDCOLOR; // starts at black, not at the colour in use
    if (ChooseColorW(&cc))
    {
        o.CustomColor = cc.rgbResult;
        Check(dialog, IDC_OPT_CUSTOM_COLOUR, true);
        Check(dialog, IDC_OPT_DEFAULT_COLOUR, false);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

void Ok(HWND dialog, CGlanceOptions& o)
{
    o.ExtraDisplayFlag = Checked(dialog, IDC_OPT_EXTRA_DISPLAY);
    o.DisableAnim = Checked(dialog, IDC_OPT_NO_ANIMATION);
    o.GammaEnable = Checked(dialog, IDC_OPT_GAMMA);
    o.FullScreen = Checked(dialog, IDC_OPT_FULL_SCREEN);
    o.WindowFlag = Checked(dialog, IDC_OPT_WINDOW_FLAG);
    o.UseGlance = Checked(dialog, IDC_OPT_USE_GLANCE);
    o.AutoFitWindow = Checked(dialog, IDC_OPT_FIT);
    o.ActualSize = Checked(dialog, IDC_OPT_ACTUAL);
    o.HideCursorInFullScreen = Checked(dialog, IDC_OPT_HIDE_CURSOR);
    o.AlwaysOnTop = Checked(dialog, IDC_OPT_ON_TOP);
    o.DefaultBkClr = Checked(dialog, IDC_OPT_DEFAULT_COLOUR);
    if (o.GammaEnable)
    {
        WCHAR text[kGammaTextChars + 1] = {};
        GetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, text, kGammaTextChars + 1);
        double value = 0;
        if (!ParseLocaleNumber(text, &value))
            return; // stays open
        const std::u16string separator = GetUserDecimalSeparator();
        if (value < kLowestGamma)
        {
            SetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, (u"0" + separator + u"10").c_str());
            SetSpin(dialog, kLowestSpin);
            return;
        }
        if (value > kHighestGamma)
        {
            SetDlgItemTextW(dialog, IDC_OPT_GAMMA_TEXT, (u"3" + separator + u"00").c_str());
            SetSpin(dialog, kHighestSpin);
            return;
        }
        o.GammaFactor = value;
    }
    switch (GetScreenBitDepth())
    {
    case kEightBitScreen:
        o.DitherMode8 = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_OPT_DITHER, CB_GETCURSEL, 0, 0) + 1);
        o.SecondListValue8 = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_OPT_DITHER2, CB_GETCURSEL, 0, 0) + 1);
        break;
    case kSixteenBitScreen:
        o.DitherMode16 = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_OPT_DITHER, CB_GETCURSEL, 0, 0));
        o.SecondListValue16 = static_cast<uint32_t>(SendDlgItemMessageW(dialog, IDC_OPT_DITHER2, CB_GETCURSEL, 0, 0));
        break;
    default:
        break;
    }
    PostMessageW(o.GetDialogOwner(), GLM_APPLYOPTIONS, 0, 0);
    EndDialog(dialog, IDOK);
}
} // namespace

CGlanceOptions::CGlanceOptions() { InitializeCriticalSection(&lock); }

CGlanceOptions::~CGlanceOptions() { DeleteCriticalSection(&lock); }

CGlanceOptions& GetGlanceOptions()
{
    static CGlanceOptions options;
    return options;
}

void CGlanceOptions::SetDefaults()
{
    AutoFitWindow = 1;
    ActualSize = 0;
    DitherMode8 = 1;
    DitherMode16 = 1;
    SecondListValue8 = 3;
    SecondListValue16 = 1;
    GammaEnable = 0;
    GammaFactor = 1.2;
    ExtraDisplayFlag = 0;
    DisableAnim = 0;
    FullScreen = 0;
    WindowFlag = 0;
    ShowToolbar = 1;
    ShowStatus = 1;
    VerifyFileAssocs = 1;
    UseGlance = 1;
    HideCursorInFullScreen = 1;
    UseEmbeddedJPEGInRAW = 1;
    ReadAheadEnabled = 1;
    AlwaysOnTop = 0;
    PViewWndPos = 3;
    ViewWndPosX = 0;
    ViewWndPosY = 0;
    ViewWndWidth = 640;
    ViewWndHeight = 480;
    DefaultBkClr = 1;
    CustomColor = 0;
}

int CGlanceOptions::Load(LPCWSTR settingsKeyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    ReadField(key, u"AutoFitWindow", AutoFitWindow);
    ReadField(key, u"ActualSize", ActualSize);
    ReadField(key, u"GammaEnable", GammaEnable);
    double gamma = 0;
    if (ReadExact(key, u"GammaFactor", gamma) && std::isfinite(gamma) && gamma >= kLowestGamma && gamma <= kHighestGamma)
        GammaFactor = gamma;
    ReadField(key, u"DisableAnim", DisableAnim);
    ReadField(key, u"FullScreen", FullScreen);
    ReadField(key, u"ShowToolbar", ShowToolbar);
    ReadField(key, u"ShowStatus", ShowStatus);
    ReadField(key, u"UseEmbeddedJPEGInRAW", UseEmbeddedJPEGInRAW);
    ReadField(key, u"PViewWndPos", PViewWndPos);
    ReadField(key, u"ViewWndPosX", ViewWndPosX);
    ReadField(key, u"ViewWndPosY", ViewWndPosY);
    ReadField(key, u"ViewWndWidth", ViewWndWidth);
    ReadField(key, u"ViewWndHeight", ViewWndHeight);
    ReadField(key, u"HideCursorInFullScreen", HideCursorInFullScreen);
    ReadField(key, u"AlwaysOnTop", AlwaysOnTop);
    ReadField(key, u"DefaultBkClr", DefaultBkClr);
    ReadField(key, u"CustomColor", CustomColor);
    RegCloseKey(key);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    ReadField(key, u"UseGlance", UseGlance);
    ReadField(key, u"VerifyFileAssocs", VerifyFileAssocs);
    RegCloseKey(key);
    if ((AutoFitWindow != 0) == (ActualSize != 0))
    {
        AutoFitWindow = 1;
        ActualSize = 0;
    }
    return 1;
}

int CGlanceOptions::Save(LPCWSTR settingsKeyPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    WriteBinary(key, u"AutoFitWindow", AutoFitWindow);
    WriteBinary(key, u"ActualSize", ActualSize);
    WriteBinary(key, u"GammaEnable", GammaEnable);
    WriteBinary(key, u"GammaFactor", GammaFactor);
    WriteBinary(key, u"DisableAnim", DisableAnim);
    WriteBinary(key, u"FullScreen", FullScreen);
    WriteBinary(key, u"ShowToolbar", ShowToolbar);
    WriteBinary(key, u"ShowStatus", ShowStatus);
    WriteBinary(key, u"UseEmbeddedJPEGInRAW", UseEmbeddedJPEGInRAW);
    WriteBinary(key, u"PViewWndPos", PViewWndPos);
    WriteBinary(key, u"ViewWndPosX", ViewWndPosX);
    WriteBinary(key, u"ViewWndPosY", ViewWndPosY);
    WriteBinary(key, u"ViewWndWidth", ViewWndWidth);
    WriteBinary(key, u"ViewWndHeight", ViewWndHeight);
    WriteBinary(key, u"HideCursorInFullScreen", HideCursorInFullScreen);
    WriteBinary(key, u"AlwaysOnTop", AlwaysOnTop);
    WriteBinary(key, u"DefaultBkClr", DefaultBkClr);
    WriteBinary(key, u"CustomColor", CustomColor);
    RegCloseKey(key);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsProductKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return 0;
    WriteDword(key, u"UseGlance", UseGlance);
    WriteDword(key, u"VerifyFileAssocs", VerifyFileAssocs);
    RegCloseKey(key);
    return 1;
}

int CGlanceOptions::LoadConvertOptions(LPCWSTR settingsKeyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    ReadField(key, u"ConvertOptions", Convert);
    RegCloseKey(key);
    return 1;
}

int CGlanceOptions::SaveConvertOptions(LPCWSTR settingsKeyPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 0;
    WriteBinary(key, u"ConvertOptions", Convert);
    RegCloseKey(key);
    return 1;
}

COLORREF CGlanceOptions::GetBackgroundColour() const
{
    return DefaultBkClr ? GetThemeColors()->GetBarColor(0) : CustomColor;
}

bool CGlanceOptions::IsDialogOpen() const
{
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&lock));
    const bool open = g_dialogOpen;
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&lock));
    return open;
}

int CGlanceOptions::ShowOptionsDialog(HWND ownerWindow)
{
    EnterCriticalSection(&lock);
    owner = ownerWindow;
    if (g_dialogOpen)
    {
        LeaveCriticalSection(&lock);
        return 1;
    }
    g_dialogOpen = true;
    LeaveCriticalSection(&lock);
    InitCommonControls();
    DialogBoxParamW(GetLanguageLibrary(), MAKEINTRESOURCEW(IDD_GLANCE_OPTIONS), ownerWindow, OptionsDialogProc,
                    reinterpret_cast<LPARAM>(this));
    EnterCriticalSection(&lock);
    g_dialogOpen = false;
    LeaveCriticalSection(&lock);
    return 1;
}

INT_PTR CGlanceOptions::OptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CGlanceOptions& o = GetGlanceOptions();
    switch (msg)
    {
    case WM_INITDIALOG:
        InitDialog(dialog, o);
        return TRUE;
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == IDC_OPT_GAMMA_TEXT && code == EN_CHANGE)
        {
            GammaTextChanged(dialog);
            return TRUE;
        }
        if (code != BN_CLICKED)
            return FALSE;
        switch (id)
        {
        case IDC_OPT_FIT:
            if (Checked(dialog, IDC_OPT_FIT))
                Check(dialog, IDC_OPT_ACTUAL, false);
            return TRUE;
        case IDC_OPT_ACTUAL:
            if (Checked(dialog, IDC_OPT_ACTUAL))
                Check(dialog, IDC_OPT_FIT, false);
            return TRUE;
        case IDC_OPT_DEFAULT_COLOUR:
            if (Checked(dialog, IDC_OPT_DEFAULT_COLOUR))
                Check(dialog, IDC_OPT_CUSTOM_COLOUR, false);
            return TRUE;
        case IDC_OPT_CUSTOM_COLOUR:
            if (Checked(dialog, IDC_OPT_CUSTOM_COLOUR))
                Check(dialog, IDC_OPT_DEFAULT_COLOUR, false);
            return TRUE;
        case IDC_OPT_CHOOSE_COLOUR:
            ChooseColour(dialog, o);
            return TRUE;
        case IDC_OPT_FULL_SCREEN:
        {
            const bool windowed = !Checked(dialog, IDC_OPT_FULL_SCREEN);
            for (int control : {IDC_OPT_WINDOW_FLAG, IDC_OPT_TOOLBARS, IDC_OPT_STATUS_BAR})
                Enable(dialog, control, windowed);
            return TRUE;
        }
        case IDC_OPT_GAMMA:
            Enable(dialog, IDC_OPT_GAMMA_TEXT, Checked(dialog, IDC_OPT_GAMMA));
            Enable(dialog, IDC_OPT_GAMMA_SPIN, Checked(dialog, IDC_OPT_GAMMA));
            return TRUE;
        case IDHELP:
            HtmlHelpW(o.GetDialogOwner(), kOptionsHelpFile, HH_HELP_CONTEXT, kOptionsHelpTopic);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDOK:
            Ok(dialog, o);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_OPT_GAMMA_SPIN))
        {
            SpinMoved(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM:
    {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBRUSH brush = CreateSolidBrush(o.CustomColor);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        FrameRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }
    case WM_HELP:
    {
        auto* info = reinterpret_cast<HELPINFO*>(lParam);
        if (info && info->iContextType == HELPINFO_WINDOW)
            HtmlHelpW(static_cast<HWND>(info->hItemHandle), kOptionsHelpFile, HH_TP_HELP_WM_HELP,
                      reinterpret_cast<DWORD_PTR>(kHelpPairs));
        return TRUE;
    }
    case WM_CONTEXTMENU:
        return TRUE;
    case WM_DESTROY:
        delete static_cast<std::u16string*>(RemovePropW(dialog, kLastGammaText));
        return FALSE;
    default:
        return FALSE;
    }
}

bool IsAllDigits(LPCWSTR characters, int count)
{
    for (int i = 0; i < count; ++i)
        if (characters[i] < u'0' || characters[i] > u'9')
            return false;
    return true;
}

bool ParseLocaleNumber(LPCWSTR text, double* value)
{
    *value = 0;
    if (!text || !*text)
        return false;
    const std::u16string separator = GetUserDecimalSeparator();
    std::u16string copy(text);
    const std::size_t at = separator.empty() ? std::u16string::npos : copy.find(separator);
    if (at != std::u16string::npos)
    {
        copy.replace(at, separator.size(), u".");
        if (copy == u".")
            return true;
        const std::size_t after = at + 1;
        if (!IsAllDigits(copy.c_str(), static_cast<int>(at)) ||
            !IsAllDigits(copy.c_str() + after, static_cast<int>(copy.size() - after)))
            return false;
    }
    else if (!IsAllDigits(copy.c_str(), static_cast<int>(copy.size())))
        return false;
    // Digits and one point only: read without the locale.
    double whole = 0, scale = 1;
    bool fraction = false;
    for (char16_t c : copy)
    {
        if (c == u'.')
        {
            fraction = true;
            continue;
        }
        if (fraction)
        {
            scale /= 10;
            whole += (c - u'0') * scale;
        }
        else
            whole = whole * 10 + (c - u'0');
    }
    *value = whole;
    return true;
}
