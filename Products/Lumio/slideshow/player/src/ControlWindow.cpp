/*
 * Draws and runs the slide show's floating control bar: a layered window with a delay slider, a
 * close text, a counter and six picture buttons. OnCreate lays out the rectangles that painting
 * and mouse hit tests share, and OnPaint fills in the thumb and the close text, whose places
 * depend on the slider and on measured text. Mouse handlers turn clicks and drags into calls on
 * the presenter, which Show() looks up afresh from the window's parent or owner. The presenter in
 * turn can push its state in through ShowPlaying, ShowPaused, SetCounter and SyncFromShow. Three
 * timers drive visibility: fade in, a check whether the cursor has left, and fade out, all working
 * on one alpha value.
 */
#include "Products/Lumio/slideshow/player/ControlWindow.h"

#include "Products/Lumio/slideshow/player/D3DSlideShow.h"

#include "AnimationSupport.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>

#ifndef LR_DEFAULTSIZE
#define LR_DEFAULTSIZE 0x0040
#endif

namespace
{
// The button pictures, by state: normal, hover, pressed.
constexpr UINT kPicturesPlay[3] = {32008, 32007, 32006};  // paused: the play symbol
// Each set is indexed by a button's state, so the order inside the braces matters even where the
// ids do not run in sequence.
constexpr UINT kPicturesPause[3] = {32005, 32004, 32003}; // playing: the pause symbol
constexpr UINT kPicturesPrevious[3] = {32011, 32010, 32009};
constexpr UINT kPicturesNext[3] = {32002, 32001, 32000};
constexpr UINT kPicturesMuteOff[3] = {32015, 32013, 32016};
constexpr UINT kPicturesMuteOn[3] = {32014, 32018, 32017};
constexpr UINT kPicturesRepeatOff[3] = {32019, 32021, 32020};
constexpr UINT kPicturesRepeatOn[3] = {32022, 32024, 32023};
constexpr UINT kPicturesRandomOff[3] = {32025, 32027, 32026};
constexpr UINT kPicturesRandomOn[3] = {32028, 32030, 32029};
// The first and last id bound the range OnCreate loads, and m_pictures is indexed by id minus
// kFirstPicture: 32008 sits at index 8. A picture outside the range would need both the bounds and
// the array to grow.
constexpr UINT kFirstPicture = 32000;
constexpr UINT kLastPicture = 32030;

constexpr COLORREF kFill = RGB(150, 150, 150);
constexpr COLORREF kLightText = RGB(240, 240, 240);
constexpr COLORREF kCloseHover = RGB(10, 10, 10);
constexpr COLORREF kClosePressed = RGB(70, 70, 70);
constexpr COLORREF kThumb = RGB(75, 75, 75);
// The full width of the corner ellipse, so the corners have a radius of 25. The window region and
// the painted border both use it and must agree.
constexpr int kCornerEllipse = 50;
constexpr int kTrackLength = 130;
constexpr int kButtonGap = 10;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A rounded rectangle as four 90° arcs of a `corner` ellipse, closed.
void RoundedPath(Gdiplus::GraphicsPath& path, const RECT& r, int corner)
{
    // `corner` is the ellipse's diameter. The arcs run clockwise from the top left, and GDI+ joins
    // their ends with straight lines. With the track's height of 10 and a corner of 10, each end
    // becomes a half circle.
    const int x = r.left, y = r.top, w = Width(r), h = Height(r);
    path.AddArc(x, y, corner, corner, 180, 90);
    path.AddArc(x + w - corner, y, corner, corner, 270, 90);
    path.AddArc(x + w - corner, y + h - corner, corner, corner, 0, 90);
    path.AddArc(x, y + h - corner, corner, corner, 90, 90);
    path.CloseFigure();
}
} // namespace

int CSlideshowControlWnd::SecondsOfOffset(int offset)
{
    // Maps -kSliderHalf..kSliderHalf linearly to 0..kSliderMostSeconds and drops the fraction. The
    // left end would give 0 seconds, so the result is raised to 1; offset 0 gives half of
    // kSliderMostSeconds.
    return std::max(1, static_cast<int>((offset + kSliderHalf) / static_cast<double>(2 * kSliderHalf) *
                                        kSliderMostSeconds));
}

int CSlideshowControlWnd::OffsetOfDelay(unsigned delayMs)
{
    // Works in whole seconds: 2900 ms counts as 2, and anything under 1000 ms lands at the left
    // end, -kSliderHalf. The offset is relative to the middle of the track, so it does not depend
    // on the layout.
    const int seconds = static_cast<int>(delayMs / 1000);
    return static_cast<int>(seconds * 2 * kSliderHalf / static_cast<double>(kSliderMostSeconds)) - kSliderHalf;
}

CD3DSlideShow* CSlideshowControlWnd::Show() const
{
    if (!m_hWnd)
        return nullptr;
    // A window without a parent falls back to its owner, so the bar can be either a child or an
    // owned window.
    const HWND parent = ::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (!parent || !::IsWindow(parent))
        return nullptr;
    // The cast yields null when the parent is some other kind of window, so callers must test the
    // result.
    return dynamic_cast<CD3DSlideShow*>(CWnd::FromHandle(parent));
}

const CDIBPtr& CSlideshowControlWnd::Picture(int b) const
{
    // Returned by reference for buttons without a picture, such as the close text, so it has to
    // outlive the call.
    static const CDIBPtr none;
    const UINT* set = nullptr;
    switch (b)
    {
    case kPlayPause: set = m_paused ? kPicturesPlay : kPicturesPause; break;
    case kPrevious: set = kPicturesPrevious; break;
    case kNext: set = kPicturesNext; break;
    case kMute: set = m_muted ? kPicturesMuteOn : kPicturesMuteOff; break;
    case kRepeat: set = m_repeat ? kPicturesRepeatOn : kPicturesRepeatOff; break;
    case kRandom: set = m_random ? kPicturesRandomOn : kPicturesRandomOff; break;
    default: return none;
    }
    // The clamp keeps the index inside the three-entry sets whatever the state holds.
    const int state = std::clamp(m_states[b], 0, 2);
    return m_pictures[set[state] - kFirstPicture];
}

// ---- operations of the presenter -------------------------------------------------------------------------

void CSlideshowControlWnd::ShowPlaying()
{
    // The flag and the symbol change even when no presenter is found.
    if (CD3DSlideShow* show = Show())
        show->Play(1);
    m_paused = 0;
    InvalidateButton(kPlayPause);
}

void CSlideshowControlWnd::ShowPaused()
{
    if (CD3DSlideShow* show = Show())
        show->Pause(1);
    m_paused = 1;
    InvalidateButton(kPlayPause);
}

void CSlideshowControlWnd::SetCounter(int current, int count)
{
    // The numbers are kept even without a window, so the first paint shows the latest ones.
    m_current = current;
    m_count = count;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, &m_counter, FALSE);
}

void CSlideshowControlWnd::SyncFromShow()
{
    CD3DSlideShow* show = Show();
    if (!show)
        return;
    // Takes over the delay, order and repeat setting. The paused and muted flags are not read from
    // the show here; the bar keeps those itself.
    m_sliderOffset = OffsetOfDelay(show->GetCurrentDelay());
    m_random = show->GetDirection() == kPlayRandom;
    m_repeat = show->IsRepeat();
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSlideshowControlWnd::FadeIn()
{
    if (!m_hWnd)
        return;
    // All three timers are stopped first so that the two fades never pull the alpha in opposite
    // directions. The fade starts from the current alpha, so reversing a half-finished fade does
    // not jump.
    KillTimer(kTimerHideCheck);
    KillTimer(kTimerFadeOut);
    KillTimer(kTimerFadeIn);
    SetTimer(kTimerFadeIn, kFadePeriodMs, nullptr);
}

void CSlideshowControlWnd::FadeOut()
{
    if (!m_hWnd)
        return;
    // The hide check is stopped as well; a later mouse move or a finished fade-in starts it again.
    KillTimer(kTimerHideCheck);
    KillTimer(kTimerFadeIn);
    KillTimer(kTimerFadeOut);
    SetTimer(kTimerFadeOut, kFadePeriodMs, nullptr);
}

void CSlideshowControlWnd::ReleaseBitmaps()
{
    // The rectangles stay as they are. OnPaint skips a button whose picture is null, so painting
    // after this leaves the pictures out.
    for (CDIBPtr& p : m_pictures)
        p.Release();
}

void CSlideshowControlWnd::InvalidateButton(int b)
{
    // OnPaint redraws everything off screen, but only the invalidated area reaches the window.
    // Anything drawn outside the button's rectangle therefore needs a wider invalidation.
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, &m_rects[static_cast<size_t>(b)], FALSE);
}

// ---- creation ----------------------------------------------------------------------------------------------

int CSlideshowControlWnd::OnCreate()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int Wc = Width(client), Hc = Height(client), cy = Hc / 2;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
    // Safe before the layout below, because the slider offset is independent of the track's
    // position.
    SyncFromShow();
    for (UINT id = kFirstPicture; id <= kLastPicture; ++id)
    {
        auto* bitmap = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                                       LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
        // A missing picture leaves its slot null; the button then gets no size from it and is not
        // painted.
        if (!bitmap)
            continue;
        // The bitmap handle is deleted here only if building the CDIB throws; otherwise it is left
        // to the CDIB.
        try
        {
            m_pictures[id - kFirstPicture] = CDIBPtr(new CDIB(bitmap));
        }
        catch (const std::exception&)
        {
            ::DeleteObject(bitmap);
        }
    }
    // A missing picture counts as 0 by 0, which gives an empty rectangle that no mouse position
    // can hit.
    auto size = [this](UINT id) {
        const CDIBPtr& p = m_pictures[id - kFirstPicture];
        return p.IsNull() ? SIZE{0, 0} : SIZE{p->GetWidth(), p->GetHeight()};
    };
    // Play/pause is centred, and the other two sit beside it with the gap between. In a bar 600
    // wide with pictures 40 wide, play covers 280..320, previous ends at 270 and next starts at
    // 330. The sizes come from the normal-state pictures.
    RECT& play = m_rects[kPlayPause];
    const SIZE sp = size(32008);
    play.left = Wc / 2 - sp.cx / 2;
    play.right = play.left + sp.cx;
    play.bottom = Hc - 20;
    play.top = play.bottom - sp.cy;
    RECT& previous = m_rects[kPrevious];
    const SIZE sv = size(32011);
    previous.right = play.left - kButtonGap;
    previous.left = previous.right - sv.cx;
    previous.bottom = play.bottom;
    previous.top = previous.bottom - sv.cy;
    RECT& next = m_rects[kNext];
    const SIZE sn = size(32002);
    next.left = play.right + kButtonGap;
    next.right = next.left + sn.cx;
    // Next takes its vertical extent from previous, not from its own picture.
    next.top = previous.top;
    next.bottom = previous.bottom;
    RECT& repeat = m_rects[kRepeat];
    const SIZE sr = size(32022);
    // The three toggles run repeat, random, mute from 65% of the width. Each takes its width and
    // height from the button before it, starting with next, so a change to next's size carries
    // through all of them. Their own pictures only set the vertical centring.
    repeat.left = static_cast<int>(Wc * 0.65);
    repeat.right = repeat.left + Width(next);
    repeat.top = Hc / 2 - sr.cy / 2;
    repeat.bottom = repeat.top + Height(next);
    RECT& random = m_rects[kRandom];
    const SIZE sd = size(32028);
    random.left = repeat.right + kButtonGap;
    random.right = random.left + Width(repeat);
    random.top = Hc / 2 - sd.cy / 2;
    random.bottom = random.top + Height(repeat);
    RECT& mute = m_rects[kMute];
    const SIZE sm = size(32015);
    mute.left = random.right + kButtonGap;
    mute.right = mute.left + Width(random);
    mute.top = Hc / 2 - sm.cy / 2;
    mute.bottom = mute.top + Height(random);
    // An empty rectangle marks the close text as not yet measured. OnPaint fills it in, and until
    // then it cannot be clicked.
    m_rects[kCloseText] = RECT{};
    m_counter = RECT{20, cy - 15, 110, cy + 20};
    m_track.left = static_cast<int>(Wc * 0.15);
    m_track.top = cy;
    m_track.right = m_track.left + kTrackLength;
    m_track.bottom = cy + 10;
    ::SetWindowRgn(m_hWnd, CreateRoundRectRgn(0, 0, Wc, Hc, kCornerEllipse, kCornerEllipse), TRUE);
    // Without this request the first WM_MOUSELEAVE and WM_MOUSEHOVER would not arrive, since
    // Windows sends them only when asked.
    TrackMouse();
    return 0;
}

void CSlideshowControlWnd::TrackMouse()
{
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = m_hWnd;
    // Half the hide delay, so a resting mouse reports a hover before the hide check is due. With a
    // delay of 3000 ms the hover comes after 1500 ms and restarts the full 3000.
    tme.dwHoverTime = static_cast<DWORD>(m_hideDelay / 2);
    TrackMouseEvent(&tme);
    // Keeps OnMouseMove from asking again on every move; OnMouseLeave clears it, because Windows
    // ends the tracking with that message.
    m_tracking = 1;
}

// ---- painting -------------------------------------------------------------------------------------------------

void CSlideshowControlWnd::DrawLabel(void* graphicsPointer, const std::u16string& text, const RECT& rect,
                                     COLORREF colour)
{
    // Measured in the rectangle, then drawn in the measured box centred on
    // the rectangle's middle height.
    auto& graphics = *static_cast<Gdiplus::Graphics*>(graphicsPointer);
    LOGFONTW lf{};
    // A negative height asks for characters 14 pixels high rather than a line cell of 14.
    lf.lfHeight = -14;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    const std::u16string face = u"MS Shell Dlg 2";
    // No terminator is copied; the zeroed LOGFONTW supplies it, which holds while the name is
    // shorter than lfFaceName.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HDC dc = ::GetDC(m_hWnd);
    Gdiplus::Font font(dc, &lf);
    ::ReleaseDC(m_hWnd, dc);
    Gdiplus::StringFormat format(0x5820);
    // An ampersand in a text is drawn as it is instead of underlining the next letter.
    format.SetHotkeyPrefix(Gdiplus::HotkeyPrefixNone);
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    // A line taller than the rectangle still measures (as with no line limit).
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                                static_cast<Gdiplus::REAL>(Width(rect)),
                                static_cast<Gdiplus::REAL>(std::max(Height(rect), 200)));
    Gdiplus::RectF box;
    graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, layout, &format, &box);
    // Centres the measured box on the rectangle: for a rectangle from 0 to 30 and a box 20 high, Y
    // is 5.
    box.Y = (rect.top + rect.bottom) / 2.0f - box.Height / 2;
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &brush);
}

void CSlideshowControlWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC window = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int Wc = Width(client), Hc = Height(client);
    // Everything is composed in a memory bitmap and copied once at the end, which avoids flicker.
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, Wc, Hc);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    {
        // The scope ends the Graphics object before the copy, so its drawing is finished and it no
        // longer uses the DC when the bitmap is taken out.
        Gdiplus::Graphics graphics(dc);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        HBRUSH fill = CreateSolidBrush(kFill);
        FillRect(dc, &client, fill);
        DeleteObject(fill);
        {
            Gdiplus::GraphicsPath border;
            RoundedPath(border, RECT{1, 1, Wc - 3, Hc - 3}, kCornerEllipse);
            Gdiplus::SolidBrush clear(Gdiplus::Color(0, 0, 0, 0));
            graphics.FillPath(&clear, &border);
            Gdiplus::Pen pen(Gdiplus::Color(0x80FFFFFF), 3);
            graphics.DrawPath(&pen, &border);
        }
        SetBkMode(dc, TRANSPARENT);
        CD3DSlideShow* show = Show();
        if (m_sliderEnabled)
        {
            Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 1);
            Gdiplus::GraphicsPath track;
            RoundedPath(track, m_track, 10);
            Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
            graphics.FillPath(&black, &track);
            graphics.DrawPath(&white, &track);
            // The thumb is 12 wide and centred on the track's middle plus the offset. For a track
            // from 90 to 220 and offset 0 it covers 149..161. OnLButtonDown hit-tests this stored
            // rectangle, so it reflects the last paint.
            m_thumb.left = m_track.left + Width(m_track) / 2 - 6 + m_sliderOffset;
            m_thumb.right = m_thumb.left + 12;
            m_thumb.bottom = m_track.top + Height(m_track) / 2 + 12;
            m_thumb.top = m_thumb.bottom - 25;
            Gdiplus::GraphicsPath thumb;
            RoundedPath(thumb, m_thumb, 10);
            Gdiplus::SolidBrush grey(Gdiplus::Color(255, GetRValue(kThumb), GetGValue(kThumb), GetBValue(kThumb)));
            graphics.FillPath(&grey, &thumb);
            graphics.DrawPath(&white, &thumb);
            m_sliderCaption = RECT{m_track.left, m_track.top - 27, m_track.right, m_track.top - 7};
            const std::u16string caption =
                win32::Format(u"%s = %d", slideshow::PlayerText(kTextDelayCaption).c_str(),
                              show ? static_cast<int>(show->GetCurrentDelay() / 1000) : 1);
            DrawLabel(&graphics, caption, m_sliderCaption, kLightText);
        }
        // The close text, measured at the first paint.
        const std::u16string close = slideshow::PlayerText(kTextCloseShow);
        RECT& closeRect = m_rects[kCloseText];
        // Measured once and kept; the text ends 25 pixels from the right edge. A text 60 wide in a
        // bar of 600 covers 515..575.
        if (IsRectEmpty(&closeRect))
        {
            RECT measured{};
            DrawTextW(dc, close.c_str(), static_cast<int>(close.size()), &measured,
                      DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
            OffsetRect(&measured, Wc - measured.right - 25, 0);
            const int middle = (client.top + client.bottom) / 2;
            measured.top = middle - 15;
            measured.bottom = middle + 15;
            closeRect = measured;
        }
        const int closeState = m_states[kCloseText];
        DrawLabel(&graphics, close, closeRect,
                  closeState == kHover ? kCloseHover : closeState == kPressed ? kClosePressed : kLightText);
        // The counter.
        const std::u16string counter = win32::Format(u"%d/%d", m_current, m_count);
        // Only the width is measured, so the counter starts at the left edge of its area; the
        // height is put back to the full area for centring.
        RECT measured{m_counter.left, m_counter.top, m_counter.left, m_counter.bottom};
        DrawTextW(dc, counter.c_str(), static_cast<int>(counter.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        measured.top = m_counter.top;
        measured.bottom = m_counter.bottom;
        DrawLabel(&graphics, counter, measured, kLightText);
        // The hover label of a toggle, above the buttons (drawn first: it
        // lies clear of their pictures).
        for (int b : {kMute, kRepeat, kRandom})
        {
            // The label names the toggle's current setting, not what a click would do.
            if (m_states[static_cast<size_t>(b)] != kHover)
                continue;
            const UINT id = b == kMute     ? (m_muted ? kTextMuteOn : kTextMuteOff)
                            : b == kRepeat ? (m_repeat ? kTextRepeatOn : kTextRepeatOff)
                                           : (m_random ? kTextRandomOn : kTextRandomOff);
            const std::u16string text = slideshow::PlayerText(id);
            RECT box{0, 5, 1, 35};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
            const int width = Width(box);
            // All three labels are centred over the random button, the middle one of the toggles.
            const int centre = (m_rects[kRandom].left + m_rects[kRandom].right) / 2;
            box = RECT{centre - width / 2, 5, centre - width / 2 + width, 5 + Height(box)};
            DrawLabel(&graphics, text, box, kLightText);
        }
        // The six buttons' pictures for their states.
        for (int b : {kPlayPause, kPrevious, kNext, kMute, kRepeat, kRandom})
        {
            const CDIBPtr& picture = Picture(b);
            const RECT& r = m_rects[static_cast<size_t>(b)];
            if (!picture.IsNull())
                SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(picture->GetWidth()),
                                  static_cast<DWORD>(picture->GetHeight()), 0, 0, 0,
                                  static_cast<UINT>(picture->GetHeight()), picture->GetBits(),
                                  reinterpret_cast<BITMAPINFO*>(picture->GetInfoHeader()), DIB_RGB_COLORS);
        }
    }
    BitBlt(window, 0, 0, Wc, Hc, dc, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ::EndPaint(m_hWnd, &ps);
}

// ---- the slider and the mouse ---------------------------------------------------------------------------

void CSlideshowControlWnd::MoveThumb(int x)
{
    if (!m_sliderEnabled)
        return;
    // A click beyond the track pins the thumb to its end. With a track from 90 to 220 the middle
    // is 155, so x = 150 gives -5. The presenter gets whole seconds in milliseconds, at least
    // 1000.
    m_sliderOffset = std::clamp(x - (m_track.left + Width(m_track) / 2), -kSliderHalf, kSliderHalf);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (CD3DSlideShow* show = Show())
        show->SetSpeed(static_cast<unsigned>(SecondsOfOffset(m_sliderOffset)) * 1000);
}

void CSlideshowControlWnd::OnMouseMove(POINT p)
{
    // Setting a timer with the same id restarts it, so each move postpones the hide check by the
    // full delay.
    SetTimer(kTimerHideCheck, static_cast<UINT>(m_hideDelay), nullptr);
    if (m_dragging)
    {
        // While the slider is dragged, the buttons keep their states even if the cursor crosses
        // them.
        MoveThumb(p.x);
        return;
    }
    // A copy of the states before the update, compared below to find toggles whose label appears
    // or disappears.
    const auto before = m_states;
    for (int b = 0; b < kButtonCount; ++b)
    {
        const bool inside = PtInRect(&m_rects[static_cast<size_t>(b)], p);
        int& state = m_states[static_cast<size_t>(b)];
        if (b == kCloseText)
            state = inside ? kHover : kNormal;
        else if (b == kPlayPause)
        {
            // Dragging off play/pause cancels the press, and coming back only hovers. The other
            // picture buttons stay pressed, so a release back inside them still counts as a click.
            if (state != kPressed)
                state = inside ? kHover : kNormal;
            else if (!inside)
                state = kNormal;
        }
        else if (state != kPressed)
            state = inside ? kHover : kNormal; // a pressed button stays pressed
        InvalidateButton(b);
    }
    // A toggle's label is written above the buttons, outside their rectangles.
    for (int b : {kMute, kRepeat, kRandom})
        if ((before[static_cast<size_t>(b)] == kHover) != (m_states[static_cast<size_t>(b)] == kHover))
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (!m_tracking)
        TrackMouse();
}

void CSlideshowControlWnd::OnLButtonDown(POINT p)
{
    // The thumb is taller than the track, so both are tested. A press on the track moves the thumb
    // there at once and begins a drag.
    if (m_sliderEnabled && (PtInRect(&m_track, p) || PtInRect(&m_thumb, p)))
    {
        MoveThumb(p.x);
        m_dragging = 1;
    }
    for (int b = 0; b < kButtonCount; ++b)
        if (PtInRect(&m_rects[static_cast<size_t>(b)], p))
        {
            m_states[static_cast<size_t>(b)] = kPressed;
            InvalidateButton(b);
        }
}

void CSlideshowControlWnd::OnLButtonUp(POINT p)
{
    CD3DSlideShow* show = Show();
    // The close text acts on any release over it, whatever its state. The method returns at once,
    // so no member is used after Close.
    if (PtInRect(&m_rects[kCloseText], p))
    {
        if (show)
            show->Close();
        return;
    }
    for (int b : {kPlayPause, kPrevious, kNext, kMute, kRepeat, kRandom})
    {
        int& state = m_states[static_cast<size_t>(b)];
        if (state != kPressed)
            continue;
        // A release outside the pressed button drops the press without acting.
        if (!PtInRect(&m_rects[static_cast<size_t>(b)], p))
        {
            state = kNormal;
            InvalidateButton(b);
            continue;
        }
        // The state is settled and repainted before the action, because the action may end the
        // show and this window with it.
        state = kHover;
        InvalidateButton(b);
        // Looked up again for each button, since a pointer taken earlier may no longer be good
        // after a presenter call.
        show = Show();
        switch (b)
        {
        case kPlayPause:
            if (show)
            {
                if (m_paused)
                    show->Play(1);
                else
                    show->Pause(1);
            }
            m_paused = !m_paused;
            break;
        case kPrevious:
            if (show)
                show->Previous();
            break;
        case kNext:
            if (show)
                show->Next();
            break;
        case kMute:
            // The presenter gets the new value before the flag flips here, while repeat and random
            // flip first and then pass the flag; in each case it receives the new setting.
            if (show)
                show->SetMute(m_muted ? 0 : 1);
            m_muted = !m_muted;
            break;
        case kRepeat:
            m_repeat = !m_repeat;
            if (show)
                show->SetRepeat(m_repeat);
            break;
        case kRandom:
            m_random = !m_random;
            if (show)
                show->SetRandom(m_random);
            break;
        default: break;
        }
        if (!m_hWnd)
            return; // the show closed meanwhile
    }
    if (m_sliderEnabled)
        m_dragging = 0;
}

void CSlideshowControlWnd::OnMouseLeave()
{
    // Also drops a pending press, so a button released after the mouse has left the bar does
    // nothing.
    m_states.fill(kNormal);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    m_tracking = 0;
}

void CSlideshowControlWnd::OnTimer(UINT_PTR id)
{
    switch (id)
    {
    case kTimerFadeIn:
        m_alpha += kAlphaStep;
        // Once fully shown, the fade hands over to the hide check, which waits a full delay before
        // it looks at the cursor.
        if (m_alpha > kAlphaMost)
        {
            m_alpha = kAlphaMost;
            KillTimer(kTimerFadeIn);
            SetTimer(kTimerHideCheck, static_cast<UINT>(m_hideDelay), nullptr);
        }
        else
            ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
        break;
    case kTimerFadeOut:
        // Stops exactly at 0 even when the step does not divide the alpha. The window is made
        // transparent, not hidden or destroyed.
        m_alpha = std::max(0, m_alpha - kAlphaStep);
        if (m_alpha == 0)
            KillTimer(kTimerFadeOut);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
        break;
    case kTimerHideCheck:
    {
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // With auto-hide off or the cursor over the bar, the timer keeps running and the test
        // repeats after each delay.
        if (m_autoHide && !PtInRect(&window, cursor))
        {
            KillTimer(kTimerHideCheck);
            FadeOut();
        }
        break;
    }
    default: break;
    }
}

void CSlideshowControlWnd::OnCommand(UINT id)
{
    CD3DSlideShow* show = Show();
    if (!show)
        return;
    switch (id)
    {
    // Repeat and random are toggled from the presenter's own state, whereas mute is toggled from
    // the bar's flag.
    case kCommandToggleRepeat: show->SetRepeat(show->IsRepeat() ? 0 : 1); break;
    case kCommandToggleRandom: show->SetRandom(show->GetDirection() == kPlayRandom ? 0 : 1); break;
    case kCommandToggleMute:
        m_muted = !m_muted;
        show->SetMute(m_muted);
        break;
    case kCommandSlowSpeed: show->SetSlowSpeed(); break;
    case kCommandMediumSpeed: show->SetMediumSpeed(); break;
    case kCommandFastSpeed: show->SetFastSpeed(); break;
    default: break;
    }
}

LRESULT CSlideshowControlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for the mouse messages that carry client coordinates; the other cases ignore
    // it. The macros keep the sign, so positions left of or above the window stay negative.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_CREATE:
        // Returning -1 makes Windows abandon the creation, so the layout runs only when the base
        // class has accepted the window.
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate();
    case WM_PAINT: OnPaint(); return 0;
    // Reports the background as erased, because OnPaint covers the whole client area and an erase
    // beforehand would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(p); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(p); return 0;
    case WM_LBUTTONUP: OnLButtonUp(p); return 0;
    case WM_MOUSEHOVER:
        // A mouse resting on the bar sends no moves, so the hover restarts the hide check in their
        // place. Windows reports a hover once per request, hence the new TrackMouse.
        SetTimer(kTimerHideCheck, static_cast<UINT>(m_hideDelay), nullptr);
        TrackMouse();
        return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    // Characters, keys and the wheel go on to the presenter, so its keyboard and wheel control
    // still works when the bar receives the input.
    case WM_CHAR:
        if (CD3DSlideShow* show = Show())
            show->OnChar(static_cast<UINT>(wParam));
        return 0;
    case WM_KEYDOWN:
        if (CD3DSlideShow* show = Show())
            show->OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (CD3DSlideShow* show = Show())
            show->OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
