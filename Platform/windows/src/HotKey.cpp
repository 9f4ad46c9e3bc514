// The hot-key control ("msctls_hotkey32"): a key and its modifiers, set by
// the code (HKM_SETHOTKEY) or typed by the user (the key pressed with the
// modifiers held), shown as "Ctrl + Shift + P". Modifier keys alone change
// only the modifiers; Backspace and Delete without modifiers clear it.

#include "Platform/windows/CommonControls.h"

#include "ControlSupport.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"

#include <string>

namespace win::controls
{
namespace
{
struct HotKeyState
{
    WORD key = 0;       // the virtual key
    WORD modifiers = 0; // HOTKEYF_*
    HFONT font = nullptr;
};

std::u16string KeyName(WORD vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::u16string(1, char16_t(vk));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
    {
        const std::string n = "F" + std::to_string(vk - VK_F1 + 1);
        return std::u16string(n.begin(), n.end());
    }
    switch (vk)
    {
    case VK_SPACE: return u"Space";
    case VK_PRIOR: return u"Page Up";
    case VK_NEXT: return u"Page Down";
    case VK_END: return u"End";
    case VK_HOME: return u"Home";
    case VK_INSERT: return u"Insert";
    case VK_DELETE: return u"Delete";
    case VK_SNAPSHOT: return u"Print Screen";
    default: break;
    }
    const std::string n = "Key " + std::to_string(vk);
    return std::u16string(n.begin(), n.end());
}

std::u16string HotKeyText(const HotKeyState& s)
{
    std::u16string text;
    if (s.modifiers & HOTKEYF_CONTROL)
        text += u"Ctrl + ";
    if (s.modifiers & HOTKEYF_SHIFT)
        text += u"Shift + ";
    if (s.modifiers & HOTKEYF_ALT)
        text += u"Alt + ";
    if (s.key)
        text += KeyName(s.key);
    else if (text.empty())
        text = u"None";
    return text;
}

void PaintHotKey(HWND hwnd, HDC hdc, HotKeyState* s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_3DFACE));
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    SetBkMode(hdc, TRANSPARENT);
    // The dialog's font, as the other controls take it.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(hdc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    r.left += 2;
    const std::u16string text = HotKeyText(*s);
    DrawTextW(hdc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(hdc, old);
}

WORD HeldModifiers()
{
    WORD m = 0;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        m |= HOTKEYF_CONTROL;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        m |= HOTKEYF_SHIFT;
    if (GetKeyState(VK_MENU) & 0x8000)
        m |= HOTKEYF_ALT;
    return m;
}

void Changed(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT HotKeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HotKeyState* s)
{
    switch (msg)
    {
    case HKM_SETHOTKEY:
        s->key = LOBYTE(LOWORD(wParam));
        s->modifiers = HIBYTE(LOWORD(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case HKM_GETHOTKEY: return MAKEWORD(s->key, s->modifiers);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    {
        const WORD vk = WORD(wParam);
        if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        if (vk == VK_CONTROL || vk == VK_SHIFT || vk == VK_MENU)
        {
            s->modifiers = HeldModifiers();
            s->key = 0;
        }
        else if ((vk == VK_BACK || vk == VK_DELETE) && !HeldModifiers())
            s->key = 0, s->modifiers = 0;
        else
            s->key = vk, s->modifiers = HeldModifiers();
        Changed(hwnd);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

void RegisterHotKeyControl()
{
    RegisterControlClass(HOTKEY_CLASSW, ControlWindowProc<StatesOf<HotKeyState>, PaintHotKey, HotKeyMessage>,
                         CS_HREDRAW | CS_VREDRAW);
}
} // namespace win::controls
