// The colour button's and its palette's window procedures.

#include "Common/ui/ColorPicker.h"

#include "Common/imaging/HSLConversion.h"
#include "Common/ui/VisualStyles.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kPickerFocusInset = 2;
constexpr int kSwatchInset = 3;
constexpr int kSwatchRightGap = 13;
constexpr int kArrowCentre = 6;

struct PickerData
{
    BOOL enabled = TRUE;
    BOOL pressed = FALSE;
    COLORREF colour = 0;
    COLORREF previous = 0;
    COLORREF saved = 0;
    HWND self = nullptr;
    HWND palette = nullptr;
};

// The user's custom colours, kept for the life of the process.
COLORREF g_customColors[16] = {};

PickerData* PickerOf(HWND hwnd)
{
    return reinterpret_cast<PickerData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

COLORREF PaletteColour(int x, int y, int width, int height)
{
    BYTE r = 0, g = 0, b = 0;
    IP_HSLToRGB(static_cast<double>(y) / height, 1.0, static_cast<double>(x) / width, &r, &g, &b);
    return RGB(r, g, b);
}

void Repaint(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The system colour dialog at the current colour; the choice, or false.
bool AskColour(HWND owner, COLORREF start, COLORREF* customs, COLORREF& chosen)
{
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = start;
    cc.lpCustColors = customs;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColorW(&cc))
        return false;
    chosen = cc.rgbResult;
    return true;
}

void OpenPalette(PickerData& data)
{
    data.saved = data.colour;
    RECT button{};
    GetWindowRect(data.self, &button);
    const int screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int left = button.left;
    if (left + kColorPaletteWidth > screenRight)
        left = screenRight - kColorPaletteWidth;
    left = std::max(left, screenLeft);
    data.palette = CreateWindowExW(0, kColorPaletteClass, u"Palette", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, left,
                                   button.bottom, kColorPaletteWidth, kColorPaletteHeight, data.self, nullptr,
                                   nullptr, data.self);
    if (data.palette)
        SetFocus(data.palette);
}

void PaintPicker(HWND hwnd, PickerData& data)
{
    if (data.enabled && data.colour != data.previous)
        SendMessageW(GetParent(hwnd), kColorPickerChanged, 0, static_cast<LPARAM>(data.colour));

    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    const bool down = data.enabled && data.pressed;
    CThemeData theme(hwnd, u"BUTTON");
    if (!theme.IsNull() && UxTheme_IsAppThemed())
        theme.DrawThemeBackground(dc, BP_PUSHBUTTON, down ? PBS_PRESSED : PBS_NORMAL, &rc, nullptr);
    else
        DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));

    if (GetFocus() == hwnd)
    {
        RECT focus = rc;
        InflateRect(&focus, -kPickerFocusInset, -kPickerFocusInset);
        DrawFocusRect(dc, &focus);
    }
    if (data.enabled)
    {
        HBRUSH fill = CreateSolidBrush(data.colour);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, rc.left + kSwatchInset, rc.top + kSwatchInset, rc.right - kSwatchRightGap,
                  rc.bottom - kSwatchInset);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
    }

    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    MoveToEx(dc, rc.right - 11, rc.top + 3, nullptr);
    LineTo(dc, rc.right - 11, rc.bottom - 3);
    SelectObject(dc, light);
    MoveToEx(dc, rc.right - 10, rc.top + 3, nullptr);
    LineTo(dc, rc.right - 10, rc.bottom - 3);
    SelectObject(dc, oldPen);
    DeleteObject(light);
    DeleteObject(shadow);

    HBRUSH arrow = GetSysColorBrush(data.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const int cx = rc.right - kArrowCentre;
    const int cy = rc.bottom / 2;
    for (int row = 0; row < 3; ++row)
    {
        const int half = 2 - row; // 5, 3 and 1 pixels wide
        RECT line{cx - half, cy - 1 + row, cx + half + 1, cy + row};
        FillRect(dc, &line, arrow);
    }
    EndPaint(hwnd, &ps);
}

LRESULT PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        auto data = std::make_unique<PickerData>();
        data->self = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data.release()));
        return 0;
    }
    PickerData* data = PickerOf(hwnd);
    if (!data)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        if (data->palette && IsWindow(data->palette))
            DestroyWindow(data->palette);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT:
        PaintPicker(hwnd, *data);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Repaint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        data->pressed = TRUE;
        Repaint(hwnd);
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd)
        {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const BOOL inside = PtInRect(&rc, p);
            if (inside != data->pressed)
            {
                data->pressed = inside;
                Repaint(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    {
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (data->palette)
        {
            DestroyWindow(data->palette); // the colour it showed stays
            data->palette = nullptr;
        }
        else if (data->enabled && data->pressed)
        {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            if (GET_X_LPARAM(lParam) > rc.right - kColorPickerArrowWidth)
                OpenPalette(*data);
            else
            {
                COLORREF chosen = 0;
                if (AskColour(hwnd, data->colour, g_customColors, chosen))
                    data->colour = chosen;
            }
        }
        data->pressed = FALSE;
        Repaint(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
        {
            COLORREF ownCustoms[16] = {};
            COLORREF chosen = 0;
            if (AskColour(hwnd, data->colour, ownCustoms, chosen))
            {
                data->previous = data->colour;
                data->colour = chosen;
                Repaint(hwnd);
            }
        }
        return 0;
    case kColorPickerSetColor:
        data->previous = wParam ? data->colour : static_cast<COLORREF>(lParam);
        data->colour = static_cast<COLORREF>(lParam);
        Repaint(hwnd);
        return 0;
    case kColorPickerGetColor:
        return static_cast<LRESULT>(data->colour);
    case kColorPickerEnable:
    {
        data->enabled = lParam != 0;
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        SetWindowLongPtrW(hwnd, GWL_STYLE, data->enabled ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
        Repaint(hwnd);
        return 0;
    }
    case kColorPickerRestore:
        data->previous = data->colour;
        data->colour = data->saved;
        Repaint(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT PaletteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto button = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message)
    {
    case WM_CREATE:
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    case WM_DESTROY:
        if (PickerData* data = button ? PickerOf(button) : nullptr; data && data->palette == hwnd)
            data->palette = nullptr;
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        const int w = rc.right, h = rc.bottom;
        if (w > 0 && h > 0)
        {
            std::vector<DWORD> pixels(static_cast<std::size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const COLORREF c = PaletteColour(x, y, w, h);
                    pixels[static_cast<std::size_t>(y) * w + x] =
                        0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                }
            BITMAPINFO bi{};
            bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                              pixels.data(), &bi, DIB_RGB_COLORS);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&rc, p))
            SendMessageW(button, kColorPickerSetColor, 1,
                         static_cast<LPARAM>(PaletteColour(p.x, p.y, rc.right, rc.bottom)));
        else
            SendMessageW(button, kColorPickerRestore, 0, 0);
        return 0;
    }
    case WM_LBUTTONUP:
        DestroyWindow(hwnd); // the button forgets it on WM_DESTROY
        return 0;
    case WM_RBUTTONUP:
        SendMessageW(button, kColorPickerRestore, 0, 0);
        DestroyWindow(hwnd); // the button forgets it on WM_DESTROY
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
        {
            SendMessageW(button, kColorPickerRestore, 0, 0);
            DestroyWindow(hwnd); // the button forgets it on WM_DESTROY
        }
        return 0;
    case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != button)
        {
            POINT cursor{};
            GetCursorPos(&cursor);
            RECT area{};
            GetWindowRect(hwnd, &area);
            if (!PtInRect(&area, cursor))
                SendMessageW(button, kColorPickerRestore, 0, 0);
            DestroyWindow(hwnd); // the button forgets it on WM_DESTROY
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

BOOL RegisterOne(HINSTANCE instance, LPCWSTR name, WNDPROC proc, HBRUSH background)
{
    WNDCLASSW existing{};
    if (GetClassInfoW(instance, name, &existing))
        return TRUE;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}
} // namespace

BOOL RegisterColorPickerClasses(HINSTANCE instance)
{
    return RegisterOne(instance, kColorPickerClass, PickerProc, nullptr) &&
           RegisterOne(instance, kColorPaletteClass, PaletteProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

HWND GetColorPickerPalette(HWND picker)
{
    const PickerData* data = IsWindow(picker) ? PickerOf(picker) : nullptr;
    return data ? data->palette : nullptr;
}
