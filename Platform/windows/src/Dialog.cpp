// Dialog windows from templates and the dialog manager.

#include "Platform/windows/Dialog.h"

#include "ControlSupport.h"
#include "WindowSystem.h"

#include "Platform/win32/CaseMap.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include <cmath>

namespace win
{
namespace
{
// Builds windows from dialog templates and runs them as the Windows dialog manager does.
// CreateFromTemplate turns dialog units into pixels, makes the window and its controls, and sends
// WM_INITDIALOG; RunModal then adds a message loop for the modal calls. That loop feeds
// IsDialogMessageW, which turns keys into focus moves and WM_COMMAND messages, while the window's
// messages reach DefDlgProcW, which asks the dialog procedure first. A DialogState per window
// links these: EndDialog only marks it, the loop sees the mark, and WM_NCDESTROY drops it. The DPI
// here affects only fonts made after it is set.
std::atomic<UINT> dialogDpi{96};

// Computes value * numerator / denominator, rounding halves away from zero, with a 64-bit product
// so the multiplication cannot overflow. Scale(7, 6, 4) is (42 + 2) / 4 = 11 for 10.5, and -7
// gives -11, because the sign is taken off before rounding. A zero denominator yields -1.
int Scale(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long v = static_cast<long long>(value) * numerator;
    return static_cast<int>(v >= 0 ? (v + denominator / 2) / denominator : -((-v + denominator / 2) / denominator));
}

// Kept for a dialog window from just after its creation until WM_NCDESTROY; messages sent while
// CreateWindowExW runs find no state, so the dialog procedure does not see them.
struct DialogState
{
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ownFont = false;
    int baseX = 0, baseY = 0; // pixels per 4 horizontal / 8 vertical dialog units
    // Zero means the dialog has no default button. Focus moves change which button looks default,
    // not this id.
    int defId = 0;
    bool ended = false;
    INT_PTR result = 0;
    HWND focus = nullptr; // the control to give the focus back to
};

// Average character width and height of a font, the dialog base units.
void BaseUnits(HFONT font, int& x, int& y)
{
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    static const WCHAR letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32W(hdc, letters, 52, &size);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    // The width of 52 letters is halved with rounding: 338 pixels give 338 / 26 = 13, then (13 +
    // 1) / 2 = 7 for an average of 6.5.
    x = (size.cx / 26 + 1) / 2;
    y = tm.tmHeight;
}

HFONT MakeFont(const DialogTemplate& t)
{
    int points = t.fontPoints ? t.fontPoints : 8;
    std::u16string face = t.fontFace.empty() ? u"MS Shell Dlg" : t.fontFace;
    // A negative height asks for character height rather than cell height. Eight points at 96 DPI
    // is 768 / 72, rounded to 11, so the height is -11. The caller owns the returned font.
    int height = -Scale(points, static_cast<int>(dialogDpi.load()), 72);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
}

bool IsPushButton(HWND hwnd)
{
    LRESULT code = SendMessageW(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Gives the default-button look to `id`'s button and takes it from the others.
void ShowDefault(HWND dialog, HWND button)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    {
        LRESULT code = SendMessageW(c, WM_GETDLGCODE, 0, 0);
        if (c != button && (code & DLGC_DEFPUSHBUTTON))
            SendMessageW(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    // Only a plain push button is changed, so another button kind that answers
    // DLGC_UNDEFPUSHBUTTON keeps its style.
    if (button && (SendMessageW(button, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) &&
        (controls::StyleOf(button) & BS_TYPEMASK) == BS_PUSHBUTTON)
        SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Moves the focus as the dialog manager does: an edit box gets its text
// selected, and a push button with the focus is the one Enter presses.
void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    SetFocus(control);
    if (code & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    if (s)
    {
        s->focus = control;
        // Focus on something else gives the default look back to defId's button, so the look
        // agrees with what Enter presses.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            ShowDefault(dialog, control);
        else
            ShowDefault(dialog, s->defId ? GetDlgItem(dialog, s->defId) : nullptr);
    }
}

// The dialog manager looks at the styles, so it works before the dialog is shown.
bool Usable(HWND hwnd)
{
    DWORD style = controls::StyleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Answers that a dialog procedure gives as its return value, not through DWLP_MSGRESULT.
bool DirectAnswer(UINT msg)
{
    switch (msg)
    {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = WC_DIALOG;
        RegisterClassW(&wc);
    });
}

// Returns null if the window or, without DS_NOFAILCREATE, a control cannot be made, and also when
// the dialog procedure destroys the dialog during WM_INITDIALOG. The font is made first because
// its base units size everything else.
HWND CreateFromTemplate(const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param)
{
    RegisterStandardControls();
    RegisterDialogClass();
    HFONT font = MakeFont(t);
    int bx = 0, by = 0;
    BaseUnits(font, bx, by);

    // The window stays hidden while it is filled and initialised; the template's own WS_VISIBLE is
    // looked at again at the end.
    DWORD style = t.style & ~WS_VISIBLE;
    if (!(style & (WS_CHILD | WS_POPUP)) && !(t.style & DS_CONTROL))
        style |= WS_POPUP;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTROL)
    {
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The template's size is that of the client area, so the frame is added after scaling. With
    // base units of 6 by 13, a height of 14 units is (14 * 13 + 4) / 8 = 23 pixels.
    RECT r{0, 0, Scale(t.cx, bx, 4), Scale(t.cy, by, 8)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = Scale(t.x, bx, 4), y = Scale(t.y, by, 8);
    if (!(style & WS_CHILD))
    {
        // A template that does not place the dialog (DS_CENTER, or at 0, 0
        // without DS_ABSALIGN) has it centred on its owner or the screen;
        // otherwise it is placed from the owner's client area. Showing it
        // keeps it on the work area.
        const bool unplaced = (t.style & DS_CENTER) || (t.x == 0 && t.y == 0 && !(t.style & DS_ABSALIGN));
        if (unplaced)
        {
            const POINT at = CentredOn(parent ? GetAncestor(parent, GA_ROOT) : nullptr, SIZE{w, h});
            x = at.x;
            y = at.y;
        }
        else if (parent && !(t.style & DS_ABSALIGN))
        {
            POINT p{x, y};
            ClientToScreen(parent, &p);
            x = p.x;
            y = p.y;
        }
    }
    HWND dialog = CreateWindowExW(exStyle, WC_DIALOG, t.caption.c_str(), style, x, y, w, h, parent, nullptr,
                                  nullptr, nullptr);
    if (!dialog)
    {
        // No DialogState owns the font yet, so it is freed here; after Make, destroying the window
        // frees it.
        DeleteObject(font);
        return nullptr;
    }
    // The dialog manager places a dialog wholly on the work area; where its
    // code moves it afterwards is the code's.
    if (!(style & WS_CHILD))
        KeepWholeOnWorkArea(dialog);
    auto* s = controls::StatesOf<DialogState>().Make(dialog);
    s->proc = proc;
    s->font = font;
    s->ownFont = true;
    s->baseX = bx;
    s->baseY = by;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const auto& item : t.items)
    {
        DWORD cs = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                                       item.text.c_str(), cs, Scale(item.x, bx, 4), Scale(item.y, by, 8),
                                       Scale(item.cx, bx, 4), Scale(item.cy, by, 8), dialog,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
        if (!control)
        {
            if (t.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        // Controls keep the template's order, which is the tab order.
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The last default button in the template wins: an earlier one is turned back into a plain
        // button so only one has the look.
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
        {
            if (s->defId)
                if (HWND old = GetDlgItem(dialog, s->defId))
                    SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
            s->defId = static_cast<int>(item.id);
        }
    }

    // Children are composed opaquely in z-order, so group boxes go beneath
    // the controls they frame; the dialog manager skips them.
    std::vector<HWND> boxes;
    // The boxes are gathered before any is moved, since sending one to the bottom during the walk
    // would make the walk meet it again.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)
        {
            WCHAR cls[16];
            GetClassNameW(c, cls, 16);
            if (std::u16string(cls) == u"Button")
                boxes.push_back(c);
        }
    for (HWND box : boxes)
        SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A hidden control dialog (a page made before it is shown) leaves the
    // focus where it is; a top-level or shown one takes it.
    const bool takesFocus = !(t.style & DS_CONTROL) || (t.style & WS_VISIBLE);
    // A nonzero answer asks for the focus to be set here; zero means the procedure has dealt with
    // the focus itself. The procedure may also have destroyed the dialog, hence IsWindow.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog) && takesFocus)
    {
        // Looked up again because WM_INITDIALOG may have hidden, disabled or removed the control
        // found before.
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (first)
            FocusControl(dialog, first);
    }
    if (!IsWindow(dialog))
        return nullptr;
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Returns the value given to EndDialog, IDCANCEL if the loop stopped before that, or -1 if the
// dialog has no state or was destroyed from elsewhere. An owner that was already disabled stays
// so.
INT_PTR RunModal(HWND dialog, HWND owner)
{
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    if (!s)
        return -1;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    // EndDialog may have been called already in WM_INITDIALOG; then neither this show nor the loop
    // takes place.
    if (!s->ended)
        ShowWindow(dialog, SW_SHOWNORMAL);
    MSG msg{};
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(dialog) && !controls::StatesOf<DialogState>().Find(dialog)->ended)
    {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
        {
            // WM_QUIT is taken off the queue here, so it is remembered and posted again at the end
            // for the outer message loop to see.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0)
            break;
        // The thread's message filters see the message first (MSGF_DIALOGBOX);
        // one that takes it swallows it.
        if (CallMsgFilterW(&msg, MSGF_DIALOGBOX))
            continue;
        if (!IsDialogMessageW(dialog, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = -1;
    if (auto* st = controls::StatesOf<DialogState>().Find(dialog))
        result = st->ended ? st->result : IDCANCEL;
    // The owner is enabled before the dialog goes away; a disabled owner could not take the
    // activation, and it would pass to another window.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

HWND OwnerOf(HWND parent)
{
    // A modal dialog's owner is the top-level window of the given parent.
    return parent ? GetAncestor(parent, GA_ROOT) : nullptr;
}
bool HasMnemonicText(HWND control)
{
    LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC)
    {
        DWORD style = controls::StyleOf(control);
        WCHAR cls[16];
        GetClassNameW(control, cls, 16);
        // Labels with SS_NOPREFIX show their ampersands; pictures and frames have no text.
        if (std::u16string(cls) == u"Static" &&
            ((style & SS_NOPREFIX) || ((style & SS_TYPEMASK) > SS_RIGHT && (style & SS_TYPEMASK) != SS_SIMPLE &&
                                       (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP)))
            return false;
        return true;
    }
    return (code & DLGC_BUTTON) != 0;
}

// Alt+letter (or a letter where the focus takes no characters): the control
// whose text marks the letter, searched from the one after the focus. A
// label or group box passes the focus to the next control it stands for; a
// push button is clicked; a check box or radio button gets the focus and is
// clicked. FALSE when no control has the letter.
bool Mnemonic(HWND dialog, WCHAR ch)
{
    WCHAR key = win32::ToUpper16(ch);
    if (!key)
        return false;
    std::vector<HWND> order;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        order.push_back(c);
    HWND focus = GetFocus();
    while (focus && GetParent(focus) != dialog && GetParent(focus))
        focus = GetParent(focus);
    std::size_t n = order.size(), start = 0;
    // A focus outside the dialog matches nothing and leaves start at 0. Otherwise the focused
    // control comes last: with n = 4 and the focus at 1, the order is 2, 3, 0, 1.
    for (std::size_t i = 0; i < n; ++i)
        if (order[i] == focus)
            start = i + 1;
    for (std::size_t k = 0; k < n; ++k)
    {
        HWND c = order[(start + k) % n];
        if (!Usable(c) || !HasMnemonicText(c) || controls::MnemonicOf(controls::TextOf(c)) != key)
            continue;
        LRESULT code = SendMessageW(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC)
        {
            // The next control that can take the focus, without wrapping past the end.
            for (std::size_t j = (start + k) % n + 1; j < n; ++j)
            {
                HWND next = order[j];
                if (Usable(next) && !(SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
                {
                    FocusControl(dialog, next);
                    return true;
                }
            }
            // The letter was found, so it is used up even when nothing after the label can take
            // the focus.
            return true;
        }
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        {
            SendMessageW(c, BM_CLICK, 0, 0);
            return true;
        }
        FocusControl(dialog, c);
        SendMessageW(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}
} // namespace

// Zero selects 96. A dialog that already exists keeps the base units it was made with.
void SetDialogDpi(UINT dpi) { dialogDpi = dpi ? dpi : 96; }
UINT GetDialogDpi() { return dialogDpi; }
} // namespace win

using namespace win;

// Makes a modeless dialog: the caller runs the message loop, passes messages to IsDialogMessageW
// for the keyboard handling, and ends the dialog with DestroyWindow. EndDialog would only mark and
// hide it.
HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialog, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!dialog)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateFromTemplate(*dialog, parent, proc, param);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!LoadDialogTemplate(instance, name, t))
        return nullptr;
    return CreateFromTemplate(t, parent, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialog, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!dialog)
        return -1;
    HWND owner = OwnerOf(parent);
    DialogTemplate t = *dialog;
    t.style &= ~WS_CHILD;
    HWND hwnd = CreateFromTemplate(t, owner, proc, param);
    return hwnd ? RunModal(hwnd, owner) : -1;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!LoadDialogTemplate(instance, name, t))
        return -1;
    return DialogBoxIndirectParamW(instance, &t, parent, proc, param);
}

// *result is written only when the answer is true. Once the window is destroyed its state is gone
// and the answer is false.
bool win::IsDialogEnded(HWND dialog, INT_PTR* result)
{
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    if (!s || !s->ended)
        return false;
    if (result)
        *result = s->result;
    return true;
}

// Does not destroy the window: it records the result, hides the dialog and leaves destruction to
// RunModal, so a dialog procedure can go on using the handle after the call.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    if (!s)
        return FALSE;
    s->ended = true;
    s->result = result;
    ShowWindow(dialog, SW_HIDE);
    PostMessageW(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

// Runs the dialog procedure first and falls back to the default handling when it returns zero. A
// nonzero return means handled, and the message's result is then the DWLP_MSGRESULT slot, or the
// return value itself for the messages DirectAnswer names.
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    if (s && s->proc)
    {
        // Cleared so a procedure that sets no result answers 0, not a value left by an earlier
        // message.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = s->proc(dialog, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, which would leave the old pointer dangling.
        s = controls::StatesOf<DialogState>().Find(dialog);
        if (handled)
        {
            if (DirectAnswer(msg))
                return handled;
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
        if (msg == WM_INITDIALOG)
            return FALSE;
    }
    switch (msg)
    {
    case WM_NCDESTROY:
        if (s && s->ownFont)
        {
            HFONT font = s->font;
            controls::StatesOf<DialogState>().Drop(dialog);
            DeleteObject(font);
        }
        else
            controls::StatesOf<DialogState>().Drop(dialog);
        return DefWindowProcW(dialog, msg, wParam, lParam);
    case WM_ERASEBKGND:
    {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself, so its procedure can return a brush of its own; the system face
        // colour is used if none comes back.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(hdc, &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_SETFONT:
        if (s)
            s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case DM_GETDEFID:
        if (s && s->defId)
            return MAKELONG(s->defId, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (s)
        {
            s->defId = static_cast<int>(wParam);
            ShowDefault(dialog, s->defId ? GetDlgItem(dialog, s->defId) : nullptr);
        }
        return TRUE;
    case WM_NEXTDLGCTL:
    {
        HWND to = nullptr;
        // A nonzero low word of lParam means wParam is the control itself; otherwise wParam says
        // whether to go backwards, as Shift+Tab does.
        if (LOWORD(lParam))
            to = reinterpret_cast<HWND>(wParam);
        else
            to = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        FocusControl(dialog, to);
        return 0;
    }
    case WM_ACTIVATE:
        // Losing the activation, the dialog keeps the control that had the
        // focus, whichever way it got it, to give it back on return.
        if (s && LOWORD(wParam) == WA_INACTIVE)
            if (HWND had = GetFocus(); had && IsChild(dialog, had))
                s->focus = had;
        return DefWindowProcW(dialog, msg, wParam, lParam);
    case WM_SETFOCUS:
        // The dialog itself should not keep the focus. Plain SetFocus is used for the remembered
        // control, so an edit box keeps its selection, which FocusControl would replace.
        if (s && s->focus && IsWindow(s->focus) && IsChild(dialog, s->focus))
            SetFocus(s->focus);
        else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
            FocusControl(dialog, first);
        return 0;
    case WM_CLOSE:
    {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Closing is turned into a Cancel command, so the procedure decides whether the dialog
        // ends. A disabled Cancel button blocks it; a missing one does not, and lParam is then
        // null.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return DefWindowProcW(dialog, msg, wParam, lParam);
    default: return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

// Walks the direct children in z-order, wrapping at the ends. Without a control it starts at the
// first child, or at the last when going back. If no other child qualifies, the control itself
// comes back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    // A control's own child (a drop-down box's edit) stands for the control.
    while (control && GetParent(control) != dialog && IsChild(dialog, control))
        control = GetParent(control);
    HWND first = GetWindow(dialog, GW_CHILD);
    if (!first)
        return nullptr;
    std::vector<HWND> order;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT))
        order.push_back(c);
    int n = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[static_cast<std::size_t>(i)] == control)
            at = i;
    for (int k = 1; k <= n; ++k)
    {
        int i;
        // The second % n makes a negative index positive: from 0 backwards in 5 controls, (-1 % 5
        // + 5) % 5 = 4. At k = n the walk is back at the control itself.
        if (at < 0)
            i = previous ? n - k : k - 1;
        else
            i = ((previous ? at - k : at + k) % n + n) % n;
        HWND c = order[static_cast<std::size_t>(i)];
        if ((controls::StyleOf(c) & WS_TABSTOP) && Usable(c))
            return c;
    }
    return control;
}

// Finds where an arrow key goes, wrapping inside the control's group. The control itself is
// returned if no other member is usable; one that is not a direct child gives the dialog's first
// tab stop.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!control || GetParent(control) != dialog)
        return GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    HWND start = control;
    while (!(controls::StyleOf(start) & WS_GROUP))
    {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    std::vector<HWND> group{start};
    for (HWND c = GetWindow(start, GW_HWNDNEXT); c && !(controls::StyleOf(c) & WS_GROUP); c = GetWindow(c, GW_HWNDNEXT))
        group.push_back(c);
    int n = static_cast<int>(group.size());
    int at = static_cast<int>(std::find(group.begin(), group.end(), control) - group.begin());
    for (int k = 1; k < n; ++k)
    {
        HWND c = group[static_cast<std::size_t>(((previous ? at - k : at + k) % n + n) % n)];
        if (Usable(c) && !(SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
            return c;
    }
    return control;
}

// Returns TRUE when the message has been dealt with, which includes plain dispatching at the end,
// so the caller must not dispatch it again. FALSE is only for messages of other windows or null
// arguments.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN)
    {
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & (DLGC_WANTMESSAGE)))
        {
            HWND focus = GetFocus();
            switch (msg->wParam)
            {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB))
                {
                    SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (!(code & DLGC_WANTARROWS))
                {
                    HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    if (next && next != focus)
                    {
                        FocusControl(dialog, next);
                        LRESULT nextCode = SendMessageW(next, WM_GETDLGCODE, 0, 0);
                        if ((nextCode & DLGC_RADIOBUTTON) &&
                            (controls::StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                            SendMessageW(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                break;
            case VK_ESCAPE:
            {
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                if (!cancel || IsWindowEnabled(cancel))
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            case VK_RETURN:
            {
                int id = IDOK;
                HWND button = nullptr;
                // Enter presses the focused push button, else the default id, and with neither
                // IDOK. The command goes out even when no such button exists, but a disabled one
                // stops it.
                if (focus && IsChild(dialog, focus) && IsPushButton(focus))
                {
                    button = focus;
                    id = GetDlgCtrlID(focus);
                }
                else
                {
                    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID)
                    {
                        id = LOWORD(def);
                        button = GetDlgItem(dialog, id);
                    }
                    else
                        button = GetDlgItem(dialog, IDOK);
                }
                if (!button || IsWindowEnabled(button))
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            default: break;
            }
        }
    }
    // TranslateMessage below makes WM_SYSCHAR and WM_CHAR from key presses, so the letters arrive
    // here as later messages.
    if (msg->message == WM_SYSCHAR && Mnemonic(dialog, static_cast<WCHAR>(msg->wParam)))
        return TRUE;
    // Space and control characters are left out, so Space still reaches a focused button as its
    // own key.
    if (msg->message == WM_CHAR && msg->wParam > u' ')
    {
        // A letter typed where the focus takes no characters works as with Alt.
        LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) && Mnemonic(dialog, static_cast<WCHAR>(msg->wParam)))
            return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Each edge is rounded on its own, so a width can differ from a scaled width. With a base width of
// 6, left 1 and right 4 become 2 and 6, which is 4 apart, while 3 units alone scale to 5.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    auto* s = controls::StatesOf<DialogState>().Find(dialog);
    if (!s || !rect)
        return FALSE;
    rect->left = Scale(rect->left, s->baseX, 4);
    rect->right = Scale(rect->right, s->baseX, 4);
    rect->top = Scale(rect->top, s->baseY, 8);
    rect->bottom = Scale(rect->bottom, s->baseY, 8);
    return TRUE;
}

SIZE win::GetTemplateBaseUnits()
{
    HFONT font = MakeFont(DialogTemplate{});
    int x = 0, y = 0;
    BaseUnits(font, x, y);
    DeleteObject(font);
    return SIZE{x, y};
}

// Width goes in the low word and height in the high word. The stock font belongs to the system and
// is not deleted.
LONG GetDialogBaseUnits()
{
    int x = 0, y = 0;
    BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), x, y);
    return MAKELONG(x, y);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount)
{
    // Ends the buffer first, so a missing control leaves an empty string and not old contents.
    if (text && maxCount > 0)
        text[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(GetWindowTextW(c, text, maxCount)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

// Accepts blanks, an optional sign when isSigned, digits and trailing blanks; anything else gives
// 0 with *translated FALSE. Since a real 0 also returns 0, only *translated tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    WCHAR buffer[64] = {};
    if (!GetDlgItemTextW(dialog, id, buffer, 64))
        return 0;
    const WCHAR* p = buffer;
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool negative = false;
    if (isSigned && (*p == u'-' || *p == u'+'))
        negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9')
        return 0;
    unsigned long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
    {
        value = value * 10 + static_cast<unsigned>(*p - u'0');
        // Checked after each digit, so value stays far below the 64-bit limit. The signed bound is
        // 2147483648 because -2147483648 is valid; without a minus it is refused further down.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    while (*p == u' ' || *p == u'\t')
        ++p;
    if (*p)
        return 0;
    if (isSigned && !negative && value > 0x7FFFFFFFull)
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

// The same bits print by sign: 0xFFFFFFFF becomes "-1" when isSigned and "4294967295" otherwise.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Clears every button from first to last except check. Ids without a control are skipped, and a
// check outside the range leaves all of them cleared.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
