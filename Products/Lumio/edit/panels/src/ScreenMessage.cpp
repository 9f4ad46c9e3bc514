/*
 * Shows one short text at a time in a rounded, translucent popup over a parent window, fading it
 * in and out. Show closes any earlier message, draws the new one once into a memory bitmap and
 * hands it to Current, the single owner that the window procedure and the query functions consult.
 * Timer and animation messages then drive MessageProc, which presents the bitmap at each new
 * opacity and closes the window when it reaches 0. Dismiss starts the same fade early or skips it.
 */
#include "Products/Lumio/edit/panels/ScreenMessage.h"

#include "Common/foundation/AnimationTimer.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include <cmath>
#include <memory>

namespace
{
constexpr const char16_t* kMessageClass = u"LumioScreenMessage";
// Timer 0 ends the display time; the fade's steps arrive as this message (lParam the opacity).
constexpr UINT_PTR kDisplayTimer = 0;
constexpr UINT kFadeStepMessage = WM_USER + 0x51;
constexpr BYTE kOpaque = 255;
constexpr Gdiplus::ARGB kOutline = 0x80C8C8C8;
// The string format's flags: display format controls, measure trailing spaces.
constexpr INT kTextFlags = 0x820;

// Owns everything one message needs: window, bitmap, font and animation. The box is in screen
// coordinates, and alpha is the opacity last set for the whole window.
struct Message
{
    HWND window = nullptr;
    HWND parent = nullptr;
    int id = 0;
    std::u16string text;
    int alpha = 0;
    bool fading = false;
    RECT box{};
    HDC memoryDC = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    CFont font;
    CAnimationTimer animator;

    ~Message()
    {
        // The animation stops first, since it posts its steps to the window destroyed below.
        animator.Stop();
        if (memoryDC)
        {
            // A bitmap cannot be deleted while selected into a DC, so the old one goes back in
            // first.
            SelectObject(memoryDC, oldBitmap);
            DeleteDC(memoryDC);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (window && IsWindow(window))
            DestroyWindow(window);
    }
    // The constant alpha scales the alpha already in each pixel, so a fade step only passes a new
    // number and never redraws the bitmap.
    void Present()
    {
        POINT at{box.left, box.top}, origin{0, 0};
        SIZE size{box.right - box.left, box.bottom - box.top};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::clamp(alpha, 0, 255)), AC_SRC_ALPHA};
        UpdateLayeredWindow(window, nullptr, &at, &size, memoryDC, &origin, 0, &blend, ULW_ALPHA);
    }
};

// Empty when no message is up. A message is placed here only once its window has been created and
// painted.
std::unique_ptr<Message>& Current()
{
    static std::unique_ptr<Message> shown;
    return shown;
}

// The window goes, its parent repainted at once.
void Close()
{
    // Current is emptied before the window is destroyed, so messages sent during destruction find
    // no Message in MessageProc. The object dies when this function returns; a caller's pointer or
    // reference to it must not be used afterwards.
    std::unique_ptr<Message> gone = std::move(Current());
    if (!gone)
        return;
    // Hidden before the parent is updated, so that the uncovered area is there to repaint.
    if (gone->window)
        ShowWindow(gone->window, SW_HIDE);
    if (gone->parent && IsWindow(gone->parent))
        UpdateWindow(gone->parent);
}

// Starts from the present alpha, so a message dismissed halfway through its fade-in does not jump
// to full opacity. A quick fade uses one step as long as the whole duration instead of 60 steps a
// second. If the animation cannot start, the message closes at once, and m is then gone.
void StartFade(Message& m, bool quick)
{
    m.fading = true;
    KillTimer(m.window, kDisplayTimer);
    const double duration = CScreenMessageThingee::kFadeMs / 1000.0;
    const double step = quick ? duration : 1.0 / 60.0;
    if (!m.animator.Start(duration, step, m.alpha, 0, m.window, kFadeStepMessage))
        Close();
}

LRESULT MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive during creation, before Show stores the object, or during destruction
    // get a null m and are ignored or passed on.
    Message* m = Current() && Current()->window == hwnd ? Current().get() : nullptr;
    switch (message)
    {
    case WM_TIMER:
        // KillTimer does not remove a WM_TIMER already in the queue; the fading test stops such a
        // late one from restarting the fade.
        if (m && wParam == kDisplayTimer && !m->fading)
            StartFade(*m, false);
        return 0;
    case kFadeStepMessage:
        if (m)
        {
            m->alpha = int(lParam);
            if (m->alpha <= 0)
                Close();
            else
                m->Present();
        }
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterMessageClass()
{
    // The static initialiser runs once, so later messages reuse the registered class.
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MessageProc;
        wc.lpszClassName = kMessageClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

// The box: the text measured in the parent's font, centred at 0.9 of the
// parent's client height, in screen coordinates.
RECT PlaceBox(Message& m)
{
    // Stands in for the client area when there is no parent; the box is then placed directly in
    // screen coordinates.
    RECT client{0, 0, 400, 300};
    if (m.parent)
        GetClientRect(m.parent, &client);
    RECT measured = client;
    HDC dc = GetDC(m.parent);
    HGDIOBJ old = SelectObject(dc, m.font.GetSafeHandle());
    DrawTextW(dc, m.text.c_str(), int(m.text.size()), &measured, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(m.parent, dc);
    // Half sizes plus a margin of 8 above and below and 16 at each side. In an 800 by 600 client,
    // text of 200 by 20 gives halves of 116 and 18 around (400, 540): a box from (284, 522) to
    // (516, 558).
    const int halfHeight = (measured.bottom - measured.top) / 2 + 8;
    const int halfWidth = (measured.right - measured.left) / 2 + 16;
    const double middleY = CScreenMessageThingee::kVerticalPlace * client.bottom;
    const double middleX = (client.left + client.right) / 2.0;
    RECT box{LONG(middleX - halfWidth), LONG(middleY - halfHeight), LONG(middleX + halfWidth),
             LONG(middleY + halfHeight)};
    POINT corner{box.left, box.top};
    if (m.parent)
        ClientToScreen(m.parent, &corner);
    // Shifts the box by the parent's client origin and keeps its size; without a parent the shift
    // is zero.
    OffsetRect(&box, corner.x - box.left, corner.y - box.top);
    return box;
}

// Draws the box once into a 32-bit bitmap that stays selected in memoryDC for Present. On failure
// it returns false, and the destructor frees whatever was created. GDI+ must already be started.
bool Paint(Message& m)
{
    const int w = m.box.right - m.box.left, h = m.box.bottom - m.box.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // Negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m.memoryDC = CreateCompatibleDC(nullptr);
    m.bitmap = CreateDIBSection(m.memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m.memoryDC || !m.bitmap)
        return false;
    m.oldBitmap = SelectObject(m.memoryDC, m.bitmap);
    using namespace Gdiplus;
    Graphics g(m.memoryDC);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    // Everything starts fully transparent, which leaves the area outside the rounded corners
    // invisible.
    g.Clear(Color(0, 0, 0, 0));
    // This is the arcs' diameter, so the corner radius is half of it. The path joins the four arcs
    // with straight lines, clockwise from the top left.
    const REAL arc = REAL(h) / CScreenMessageThingee::kCornerDivisor;
    const REAL right = REAL(w - 1), bottom = REAL(h - 1);
    GraphicsPath path;
    path.AddArc(0.0f, 0.0f, arc, arc, 180.0f, 90.0f);
    path.AddArc(right - arc, 0.0f, arc, arc, 270.0f, 90.0f);
    path.AddArc(right - arc, bottom - arc, arc, arc, 0.0f, 90.0f);
    path.AddArc(0.0f, bottom - arc, arc, arc, 90.0f, 90.0f);
    path.CloseFigure();
    SolidBrush black(Color(255, 0, 0, 0));
    g.FillPath(&black, &path);
    Pen outline(Color(kOutline), 0.5f);
    g.DrawPath(&outline, &path);
    Font font(m.memoryDC, HFONT(m.font.GetSafeHandle()));
    StringFormat format(kTextFlags);
    format.SetHotkeyPrefix(HotkeyPrefixNone);
    RectF measured;
    g.MeasureString(m.text.c_str(), INT(m.text.size()), &font, RectF(0, 0, REAL(w), REAL(h)), &format, &measured);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush white(Color(255, 255, 255, 255));
    const PointF origin((REAL(w) - measured.Width) / 2, (REAL(h) - measured.Height) / 2);
    g.DrawString(m.text.c_str(), INT(m.text.size()), &font, origin, &format, &white);
    return true;
}
} // namespace

void CScreenMessageThingee::Show(const MessageRecord& record)
{
    Close();
    RegisterMessageClass();
    auto m = std::make_unique<Message>();
    m->id = record.id;
    m->parent = record.parent;
    m->text = record.text;
    CreateDialogFont(m->font, kFontPoints, FALSE);
    m->box = PlaceBox(*m);
    m->window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMessageClass, m->text.c_str(),
                                WS_POPUP, m->box.left, m->box.top, m->box.right - m->box.left,
                                m->box.bottom - m->box.top, record.parent, nullptr, nullptr, nullptr);
    // On failure the unique_ptr destroys the half-built message. The earlier message has been
    // closed already, so nothing is shown.
    if (!m->window || !Paint(*m))
        return;
    m->alpha = record.noFadeIn ? kOpaque : 0;
    // A layered window has no content until it is first presented, so this comes before
    // ShowWindow.
    m->Present();
    ShowWindow(m->window, SW_SHOWNOACTIVATE);
    // With no positive time there is no timer, and the message stays until it is dismissed or
    // replaced.
    if (record.seconds > 0)
        SetTimer(m->window, kDisplayTimer, UINT(record.seconds * 1000), nullptr);
    // Moving the unique_ptr transfers ownership but not the object, so this reference stays valid.
    Message& shown = *m;
    Current() = std::move(m);
    // The fade-in starts at 1, not 0: a value of 0 ends the window.
    if (!record.noFadeIn)
        shown.animator.Start(kFadeMs / 1000.0, 1.0 / 60.0, 1, kOpaque, shown.window, kFadeStepMessage);
}

void CScreenMessageThingee::Show(int messageId, HWND owner, const std::u16string& text, int mode)
{
    Show(MessageRecord{.id = messageId, .parent = owner, .text = text, .noFadeIn = mode ? TRUE : FALSE});
}

// The result does not tell whether anything was dismissed: asking for 7 while 5 is up returns 7
// and leaves 5 alone. Only with no message up is it 0. A message already fading keeps its pace
// unless immediate closing is asked for.
int CScreenMessageThingee::Dismiss(int id, BOOL immediately, BOOL quickFade)
{
    Message* m = Current().get();
    if (!m)
        return 0;
    if (id != kAnyMessage && id != m->id)
        return id;
    if (immediately)
        Close();
    else if (!m->fading)
        StartFade(*m, quickFade != FALSE);
    return id;
}

int CScreenMessageThingee::CurrentId() { return Current() ? Current()->id : 0; }
HWND CScreenMessageThingee::CurrentWindow() { return Current() ? Current()->window : nullptr; }
std::u16string CScreenMessageThingee::CurrentText() { return Current() ? Current()->text : std::u16string(); }
RECT CScreenMessageThingee::CurrentRect() { return Current() ? Current()->box : RECT{}; }
int CScreenMessageThingee::CurrentAlpha() { return Current() ? Current()->alpha : 0; }
bool CScreenMessageThingee::IsFading() { return Current() && Current()->fading; }

void ShowScreenMessage(int id, HWND parent, UINT textId, double seconds, BOOL noFadeIn)
{
    WCHAR buffer[512] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), textId, buffer, 512);
    // A string that fails to load has length 0 and gives an empty text.
    CScreenMessageThingee::Show({.id = id, .parent = parent, .text = std::u16string(buffer, size_t(std::max(n, 0))),
                                 .seconds = seconds, .noFadeIn = noFadeIn});
}

// Still true during the fade-out, since the message stays in Current until Close.
BOOL IsScreenMessageShown(int id)
{
    return Current() && (id == CScreenMessageThingee::kAnyMessage || id == Current()->id) ? TRUE : FALSE;
}
