// A frame's skinned button: the pointer, the cursor and the pictures it shows.

#include "Products/Vitrine/Button.h"

#include "Products/Vitrine/FrameWnd.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"

namespace
{
// An empty picture handle counts as 0 wide, so a button without a picture gets a window of no size
// instead of a null dereference.
int Width(const CDIBPtr& p)
{
    return p.IsNull() ? 0 : p->GetWidth();
}
int Height(const CDIBPtr& p)
{
    return p.IsNull() ? 0 : p->GetHeight();
}
} // namespace

CTButton::~CTButton()
{
    Destroy();
    normal = hover = down = current = CDIBPtr();
}

// The pictures are set before the window is made because the normal one gives its size. The window
// class is registered by the first button and found again by later ones.
bool CTButton::Create(CTFrameWnd& frame, HWND parent, const BUTTONRES& pictures, POINT at)
{
    WNDCLASSW known{};
    if (!GetClassInfoW(nullptr, BUTTON_WINDOW_CLASS, &known))
    {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CTButton::WindowProc;
        wc.lpszClassName = BUTTON_WINDOW_CLASS;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        if (!RegisterClassW(&wc))
            return false;
    }
    owner = &frame;
    position = at;
    SetPictures(pictures);
    hwnd = CreateWindowExW(0, BUTTON_WINDOW_CLASS, BUTTON_WINDOW_TITLE, WS_CHILD, at.x, at.y, Width(normal),
                           Height(normal), parent, nullptr, nullptr, this);
    return hwnd != nullptr;
}

// May be called repeatedly: without a window it returns at once. The handle is copied and cleared
// before DestroyWindow, which sends its messages back into WindowProc while it runs.
void CTButton::Destroy()
{
    if (!hwnd)
        return;
    const HWND old = hwnd;
    hwnd = nullptr;
    DestroyWindow(old);
}

void CTButton::SetPictures(const BUTTONRES& pictures)
{
    normal = pictures.normal;
    hover = pictures.hover;
    down = pictures.down;
    current = normal;
}

// The position is kept even without a window. An existing window keeps its size and is moved
// without a repaint, so the caller must render the frame, as MoveTo does.
void CTButton::Place(POINT at)
{
    position = at;
    if (!hwnd)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    MoveWindow(hwnd, at.x, at.y, r.right - r.left, r.bottom - r.top, FALSE);
}

void CTButton::MoveTo(POINT at)
{
    Place(at);
    if (owner)
        owner->Render(kOpaquePercent);
}

bool CTButton::IsVisible() const
{
    // Tests the button's own style bit, so a shown button counts as visible even while its parent
    // is hidden.
    return hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CTButton::Show(const CDIBPtr& picture)
{
    current = picture;
    if (owner)
        owner->Render(kOpaquePercent);
}

LRESULT CTButton::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CTButton*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || (self->hwnd && self->hwnd != hwnd))
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Messages arrive before CreateWindowExW has returned, so the handle is taken from the first
    // one that finds the object; OnMessage relies on it.
    if (!self->hwnd)
        self->hwnd = hwnd;
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CTButton::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_MOUSEMOVE:
        // The first move over the button is its hover; the leave is tracked.
        if (!leaveTracked)
        {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            // If tracking fails the flag stays false, and the next move tries again.
            leaveTracked = TrackMouseEvent(&track) != FALSE;
            Show(hover);
        }
        return 0;
    case WM_MOUSELEAVE:
        // Leave tracking ends with this message, so clearing the flag lets the next move arm it
        // anew.
        leaveTracked = false;
        if (replacedCursor)
            SetCursor(replacedCursor);
        replacedCursor = nullptr;
        Show(normal);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Show(down);
        return 0;
    case WM_LBUTTONUP:
    {
        Show(normal);
        // The frame acts on the release (it may close, and this button with it).
        const HWND frame = GetParent(hwnd);
        // The button's handle in wParam tells the frame which button was released. Nothing may
        // touch this object after the call.
        SendMessageW(frame, WM_LBUTTONUP, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    }
    case WM_SETCURSOR:
    {
        const HCURSOR replaced = SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // Only the first cursor is kept; later messages would return the hand itself.
        if (!replacedCursor)
            replacedCursor = replaced;
        return TRUE;
    }
    case WM_PAINT:
    {
        // The frame draws the button into its own pixels.
        PAINTSTRUCT ps;
        // The empty paint validates the window; otherwise WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCDESTROY:
        // Detaches the object, so any later message gets default handling.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd = nullptr;
        leaveTracked = false;
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
