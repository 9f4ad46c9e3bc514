// The credits dialog: twelve lines scrolling up in a loop.
#include "Products/Lumio/edit/ui/Credits.h"

#include <algorithm>

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

// Scrolls the credit lines up an off-screen canvas, one pixel per timer tick. Tick shifts the
// canvas, picks the next line when the current one is fully out, and invalidates the dialog; the
// dialog's next WM_PAINT has Paint draw the newly exposed part at the bottom, and the subclassed
// control then copies the canvas to the screen. Tick and Paint share scrolled, tickCount,
// lineHeight and dirty. The last character of each line is a code, not text: it picks the style or
// marks the rest as a bitmap resource name.
const char16_t* const kCreditLines[kCreditLineCount] = {
    u"Lumio\n",
    u"Edit mode\t",
    u"The edit engine and its views\r",
    u"the viewer's team",
    u"The filter panels\r",
    u"the panels' team",
    u"Presets and groups\r",
    u"the framework's team",
    u"Pictures\t",
    u"goexif's camera samples",
    u" ",
    u"Vor Systems\t",
};

// The height serves twice: as the font height and, through lineHeight, as the number of ticks a
// line stays current. A 17-pixel heading therefore gets 17 ticks, one per pixel row.
CCredits::Style CCredits::StyleOf(char16_t last)
{
    switch (last)
    {
    case kCreditHeading: return Style{17, FW_BOLD, FALSE, RGB(0, 255, 255)};
    case kCreditTitle: return Style{21, FW_BOLD, TRUE, RGB(255, 0, 0)};
    case kCreditSubheading: return Style{19, FW_BOLD, FALSE, RGB(255, 255, 0)};
    default: return Style{15, FW_THIN, FALSE, RGB(255, 255, 255)};
    }
}

LRESULT CCreditsDisplay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Claiming the erase is done avoids a flash of background before the canvas is copied over it.
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (canvas)
            BitBlt(dc, 0, 0, client.right, client.bottom, canvas, 0, 0, SRCCOPY);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CCredits::CCredits(CWnd* parent) : CDialog(kCreditsTemplate, parent) {}

CCredits::~CCredits()
{
    // The control paints from the canvas, so it is detached before the canvas goes.
    if (displayWindow.m_hWnd)
        displayWindow.UnsubclassWindow();
    if (canvas)
    {
        // A bitmap can't be deleted while selected into a DC, so the original one goes back first.
        SelectObject(canvas, canvasFirst);
        DeleteDC(canvas);
    }
    if (canvasBitmap)
        DeleteObject(canvasBitmap);
    if (memory)
    {
        if (firstBitmap)
            SelectObject(memory, firstBitmap);
        DeleteDC(memory);
    }
    if (bitmap)
        DeleteObject(bitmap);
}

RECT CCredits::DisplayRect() const
{
    // Stays all zero when the control is missing.
    RECT r{};
    if (HWND control = ::GetDlgItem(m_hWnd, kCreditsDisplay))
        ::GetClientRect(control, &r);
    return r;
}

BOOL CCredits::OnInitDialog()
{
    CDialog::OnInitDialog();
    HDC screen = ::GetDC(m_hWnd);
    memory = CreateCompatibleDC(screen);
    ::ReleaseDC(m_hWnd, screen);
    line.clear();
    lineIndex = 0;
    // Starts at 1 because 0 modulo any height is 0, which would fetch a line at once; with
    // lineHeight 15 the first line comes on the 15th tick.
    tickCount = 1;
    firstPaint = TRUE;
    scrolled = 0;
    lineHeight = 15;
    showingBitmap = FALSE;
    display = DisplayRect();
    canvas = CreateCompatibleDC(memory);
    HDC screenDc = ::GetDC(nullptr);
    // Made from the screen DC, since a bitmap compatible with a fresh memory DC would be
    // monochrome. The minimum of 1 covers an empty display rectangle.
    canvasBitmap = CreateCompatibleBitmap(screenDc, std::max(1, int(display.right)), std::max(1, int(display.bottom)));
    ::ReleaseDC(nullptr, screenDc);
    canvasFirst = SelectObject(canvas, canvasBitmap);
    ::FillRect(canvas, &display, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (HWND control = ::GetDlgItem(m_hWnd, kCreditsDisplay))
    {
        displayWindow.SubclassWindow(control);
        displayWindow.canvas = canvas;
    }
    SetTimer(kCreditsTimer, kCreditsTickMs, nullptr);
    return TRUE;
}

void CCredits::Tick()
{
    // A bitmap holds the line sequence still until Paint has scrolled all of it in.
    if (!showingBitmap)
    {
        if (tickCount % lineHeight == 0)
        {
            tickCount = 1;
            line = kCreditLines[lineIndex];
            // Wraps from the last line to the first, which makes the loop endless.
            lineIndex = (lineIndex + 1) % kCreditLineCount;
            scrolled = 0;
        }
        else
            ++tickCount;
    }
    HWND control = ::GetDlgItem(m_hWnd, kCreditsDisplay);
    // The contents one pixel up.
    if (canvas)
        BitBlt(canvas, 0, 0, display.right, display.bottom - 1, canvas, 0, 1, SRCCOPY);
    // Counts the rows of the current item now visible: 1 on the tick that fetches a line, 17 on
    // the last tick of a 17-pixel one.
    ++scrolled;
    if (control)
    {
        // The area is invalidated in the dialog, not the control, because the dialog's WM_PAINT is
        // what calls Paint; hence the mapping to dialog coordinates.
        RECT inDialog = display;
        ::MapWindowPoints(control, m_hWnd, reinterpret_cast<POINT*>(&inDialog), 2);
        ::InvalidateRect(m_hWnd, &inDialog, FALSE);
    }
    dirty = true;
}

void CCredits::Paint()
{
    HWND control = ::GetDlgItem(m_hWnd, kCreditsDisplay);
    if (!control || !canvas)
        return;
    HDC dc = canvas;
    if (!line.empty())
    {
        const char16_t last = line.back();
        if (last == kCreditBitmap && !showingBitmap)
        {
            const std::u16string name = line.substr(0, line.size() - 1);
            bitmap = LoadBitmapW(AfxGetResourceHandle(), name.c_str());
            if (!bitmap)
            {
                // The message box runs its own message loop, so a live timer would go on ticking
                // behind it. The timer isn't restarted here, so the scrolling ends.
                KillTimer(kCreditsTimer);
                const std::u16string text = u"Could not find bitmap resource \"" + name +
                                            u"\".\r\nBe sure to assign the bitmap a QUOTED resource name";
                MessageBoxW(m_hWnd, text.c_str(), nullptr, MB_OK);
                line.clear();
                return;
            }
            BITMAP info{};
            ::GetObjectW(bitmap, sizeof info, &info);
            bitmapWidth = info.bmWidth;
            bitmapHeight = info.bmHeight;
            // Centres the bitmap: a display 300 wide and a bitmap 100 wide give 150 - 50 = 100.
            bitmapLeft = (display.left + display.right) / 2 - bitmapWidth / 2;
            firstBitmap = SelectObject(memory, bitmap);
            showingBitmap = TRUE;
        }
        else if (last != kCreditBitmap)
            lineHeight = StyleOf(last).height;
    }
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (firstPaint)
        ::FillRect(dc, &display, black);
    else
    {
        // The shift in Tick leaves the old bottom row in place, so that row is blacked before new
        // content is drawn on it.
        const RECT bottom{display.left, display.bottom - 1, display.right, display.bottom};
        ::FillRect(dc, &bottom, black);
    }
    firstPaint = FALSE;
    if (showingBitmap)
    {
        BitBlt(dc, bitmapLeft, display.bottom - scrolled, bitmapWidth, scrolled, memory, 0, 0, SRCCOPY);
        // A bitmap 40 rows high ends when scrolled reaches 41. Clearing the line and resetting
        // tickCount leaves a gap of lineHeight ticks before the next line.
        if (bitmapHeight < scrolled)
        {
            SelectObject(memory, firstBitmap);
            DeleteObject(bitmap);
            bitmap = nullptr;
            showingBitmap = FALSE;
            scrolled = 0;
            line.clear();
            tickCount = 1;
        }
    }
    else if (!line.empty())
    {
        const Style style = StyleOf(line.back());
        LOGFONTW lf{};
        // A positive height asks for the cell height, leading included, so the text fits the rows
        // its line scrolls through.
        lf.lfHeight = style.height;
        lf.lfWeight = style.weight;
        lf.lfUnderline = BYTE(style.underline);
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfQuality = PROOF_QUALITY;
        wcscpy_s(lf.lfFaceName, LF_FACESIZE, u"Arial");
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, style.colour);
        SetBkMode(dc, TRANSPARENT);
        // The strip's top rises one pixel per tick along with the shifted canvas, so the text is
        // redrawn over itself and DrawTextW clips what hasn't scrolled in yet.
        RECT strip{display.left, display.bottom - scrolled, display.right, display.bottom};
        const std::u16string text = line.substr(0, line.size() - 1);
        DrawTextW(dc, text.c_str(), int(text.size()), &strip, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ::InvalidateRect(control, nullptr, FALSE);
}

void CCredits::OnOK()
{
    KillTimer(kCreditsTimer);
    CDialog::OnOK();
}

LRESULT CCredits::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER: {
        if (wParam == kCreditsTimer)
            Tick();
        return CDialog::WindowProc(message, wParam, lParam);
    }
    case WM_PAINT: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // Only a tick sets dirty, so repaints with other causes don't draw on the canvas again.
        if (dirty)
            Paint();
        dirty = false;
        return result;
    }
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}
