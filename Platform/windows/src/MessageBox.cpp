// Message boxes: a modal window of the layer's own, or the test answerer.

#include "Platform/windows/MessageBox.h"

#include "GdiObjects.h"

#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"
#include "WindowSystem.h"

#include <atomic>
#include <vector>

namespace win
{
namespace
{
MessageBoxAnswerer answerer;

std::vector<int> ButtonsOf(UINT type)
{
    std::vector<int> b;
    switch (type & MB_TYPEMASK)
    {
    case MB_OK: b = {IDOK}; break;
    case MB_OKCANCEL: b = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: b = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: b = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: b = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: b = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: b = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: break;
    }
    if (!b.empty() && (type & MB_HELP))
        b.push_back(IDHELP);
    return b;
}

int DefaultButton(UINT type, const std::vector<int>& buttons)
{
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

// The answer Escape and the close box give, or 0 when the box has no way out but its buttons.
int CancelAnswer(UINT type, const std::vector<int>& buttons)
{
    for (int b : buttons)
        if (b == IDCANCEL)
            return IDCANCEL;
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

struct BoxState
{
    std::u16string text;
    std::vector<int> buttons;
    std::vector<RECT> buttonRects;
    int focus = 0;
    int result = 0;
    int cancel = 0;
    HWND owner = nullptr;
};

const int ButtonWidth = 75, ButtonHeight = 23, Margin = 12;
// The narrowest client area a box has, and the widest its text may make it: the
// share of the work area's width a line of text may take before it wraps.
const int MinimumClientWidth = 294;
const int TextWidthShareNumerator = 1, TextWidthShareDenominator = 2;
// How the text is laid out, measured and drawn alike: wrapped at blanks, a word
// longer than the line (a long path) broken at the line's edge as an edit
// control breaks it, rather than cut off at the box's right edge.
const UINT TextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;

// The client area a box needs for its text, wrapped at a width kept to a share of
// the work area, and its row of buttons; never taller than the work area takes.
SIZE BoxClientSize(HWND owner, const std::u16string& text, std::size_t buttonCount, DWORD style, DWORD exStyle)
{
    const RECT work = win::WorkAreaOf(owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                                                : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const int buttonsWidth = static_cast<int>(buttonCount) * (ButtonWidth + 8) - 8 + 2 * Margin;
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const int widest = std::max(MinimumClientWidth, buttonsWidth);
    const int textCap = std::max(widest - 2 * Margin,
                                 std::min(workWidth - frameWidth, workWidth * TextWidthShareNumerator /
                                                                      TextWidthShareDenominator) -
                                     2 * Margin);
    HDC hdc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    RECT measured{0, 0, textCap, 0};
    DrawTextW(hdc, text.c_str(), -1, &measured, TextFormat | DT_CALCRECT);
    SelectObject(hdc, oldFont);
    ReleaseDC(nullptr, hdc);
    const int textWidth = std::min<int>(textCap, measured.right - measured.left);
    const int textHeight = measured.bottom - measured.top;
    const int width = std::max(widest, textWidth + 2 * Margin);
    const int height = std::min(std::max(textHeight, ButtonHeight) + ButtonHeight + 3 * Margin, workHeight - frameHeight);
    return SIZE{width, height};
}

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg)
    {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(hdc, TRANSPARENT);
        RECT text{Margin, Margin, client.right - Margin, client.bottom - ButtonHeight - 2 * Margin};
        DrawTextW(hdc, box->text.c_str(), -1, &text, TextFormat);
        for (std::size_t i = 0; i < box->buttons.size(); ++i)
        {
            RECT r = box->buttonRects[i];
            FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
            std::u16string label = MessageBoxButtonText(box->buttons[i]);
            DrawTextW(hdc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            if (static_cast<int>(i) == box->focus)
            {
                RECT f = r;
                InflateRect(&f, -4, -4);
                DrawFocusRect(hdc, &f);
            }
        }
        SelectObject(hdc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
    {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (std::size_t i = 0; i < box->buttons.size(); ++i)
            if (PtInRect(&box->buttonRects[i], pt) && box->buttons[i] != IDHELP)
                box->result = box->buttons[i];
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_SPACE)
            box->result = box->buttons[static_cast<std::size_t>(box->focus)];
        else if (wParam == VK_ESCAPE && box->cancel)
            box->result = box->cancel;
        else if (wParam == VK_TAB || wParam == VK_RIGHT || wParam == VK_LEFT)
        {
            int n = static_cast<int>(box->buttons.size());
            box->focus = (box->focus + ((wParam == VK_LEFT || GetKeyState(VK_SHIFT) < 0) ? n - 1 : 1)) % n;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_CLOSE:
        if (box->cancel)
            box->result = box->cancel;
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int ShowBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type,
            const std::vector<int>& buttons)
{
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BoxProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = u"LumioMessageBox";
        return RegisterClassW(&wc);
    }();
    BoxState box;
    box.text = text;
    box.buttons = buttons;
    box.cancel = CancelAnswer(type, buttons);
    int def = DefaultButton(type, buttons);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == def)
            box.focus = static_cast<int>(i);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST * ((type & MB_TOPMOST) != 0);
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    const SIZE client = BoxClientSize(root, text, buttons.size(), style, exStyle);
    RECT outer{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        int x = client.cx - Margin - static_cast<int>(buttons.size() - i) * (ButtonWidth + 8) + 8;
        box.buttonRects.push_back(RECT{x, client.cy - Margin - ButtonHeight, x + ButtonWidth, client.cy - Margin});
    }
    // Centred on the owner when it shows, else on the work area; showing it keeps it there.
    const POINT at = win::CentredOn(root, SIZE{width, height});
    const int x = at.x, y = at.y;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    HWND hwnd = CreateWindowExW(exStyle, MAKEINTATOM(atom), caption.c_str(), style, x, y, width, height, owner,
                                nullptr, nullptr, &box);
    win::KeepWholeOnWorkArea(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    // The modal loop: ends with an answer or WM_QUIT (which is posted again for the outer loop).
    MSG msg;
    while (!box.result)
    {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    DestroyWindow(hwnd);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    return box.result ? box.result : (box.cancel ? box.cancel : DefaultButton(type, buttons));
}
} // namespace

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer a) { return std::exchange(answerer, std::move(a)); }

std::u16string MessageBoxButtonText(int id)
{
    switch (id)
    {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDCLOSE: return u"&Close";
    case IDHELP: return u"Help";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    default: return u"";
    }
}
} // namespace win

using namespace win;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    auto buttons = ButtonsOf(type);
    if (buttons.empty() || (owner && !IsWindow(owner)))
    {
        SetLastError(buttons.empty() ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::u16string t = text ? text : u"";
    std::u16string c = caption ? caption : u"Error";
    if (answerer)
    {
        bool ownerWasEnabled = owner && IsWindowEnabled(owner);
        if (ownerWasEnabled)
            EnableWindow(owner, FALSE);
        MessageBoxRequest request{owner, t, c, type, owner && !IsWindowEnabled(owner)};
        int answer = answerer(request);
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end() || answer == IDHELP)
            answer = DefaultButton(type, buttons);
        return answer;
    }
    return ShowBox(owner, t, c, type, buttons);
}

namespace
{
std::atomic<int> beeps{0};
std::atomic<UINT> lastBeep{0};
}

// No sound is played here; the count and the kind are what tests hear.
BOOL MessageBeep(UINT type)
{
    lastBeep = type;
    ++beeps;
    return TRUE;
}

int win::MessageBeepCount() { return beeps.load(); }
UINT win::LastMessageBeepType() { return lastBeep.load(); }
