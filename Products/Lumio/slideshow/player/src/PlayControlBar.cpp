/*
 * Draws and runs the strip of playback controls on a slide show window: owner-drawn icon buttons,
 * a volume slider and a shaded background. WindowProc receives the messages, builds the controls
 * on WM_CREATE and sends button clicks through OnCommand to the action methods, which call the
 * show and then switch the buttons to match. The bar keeps no pointer to the show; Show() finds it
 * through the parent window at each use and may return null. Auto-hide is a loop between
 * RestartAutoHide, which shows the bar and starts a timer, Moved, which restarts it on pointer
 * movement, and the WM_TIMER case, which hides the bar.
 */
#include "Products/Lumio/slideshow/player/PlayControlBar.h"

#include "AnimationSupport.h"

#include "Products/Lumio/slideshow/player/OldSlideShow.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Icons and tooltips of the controls.
constexpr UINT kIconPlay = 32142, kIconPause = 32143, kIconStop = 32144, kIconPrevious = 32141, kIconGoTo = 32102,
               kIconNext = 32145;
constexpr UINT kTipPlay = 32118, kTipStop = 32119, kTipPause = 32120, kTipNext = 32121, kTipPrevious = 32122,
               kTipGoTo = 32123, kTipVolume = 32124, kTipClose = 32125;
constexpr UINT kTextVolumeLow = 32117, kTextVolumeHigh = 32116;
constexpr POINT kBackgroundStrip{700, 5}; // where a button takes the bar's background from
constexpr int kLabelGap = 4;

// GoToMenu sets this before it opens the menu and clears it after resuming, so a show that was
// already paused stays paused.
bool s_bPausedForMenu = false; // the go-to menu paused the show (process-wide)

BYTE Channel(COLORREF c, int shift) { return static_cast<BYTE>((c >> shift) & 0xFF); }
} // namespace

// ---- the buttons ---------------------------------------------------------------------------------------------

CCustomDrawButton::~CCustomDrawButton() = default;

// Clears the old pixels first, so any failure leaves m_icon empty and DrawItem then paints only
// the background. On success m_icon holds exactly kIconSize * kIconSize pixels, which DrawItem
// relies on when it copies them.
void CCustomDrawButton::LoadIcon(UINT id)
{
    m_icon.clear();
    HBITMAP picture = win::LoadIconImage(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), kIconSize, kIconSize, nullptr);
    if (!picture)
        return;
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; another kind of bitmap gives a
    // smaller size and is skipped. The copy reads the bits as 32-bit pixels, kIconSize to a row.
    if (GetObjectW(picture, sizeof section, &section) == sizeof section && section.dsBm.bmBits)
    {
        // Bottom-up rows of the section, kept top-down.
        const auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
        m_icon.resize(kIconSize * kIconSize);
        // Row 0 of m_icon comes from the last stored row, kIconSize - 1, and the last row of
        // m_icon from stored row 0.
        for (int y = 0; y < kIconSize; ++y)
            std::copy(bits + (kIconSize - 1 - y) * kIconSize, bits + (kIconSize - y) * kIconSize,
                      m_icon.begin() + y * kIconSize);
    }
    DeleteObject(picture);
}

// Turns straight-alpha pixels into the premultiplied form that AlphaBlend needs with AC_SRC_ALPHA,
// leaving the icon itself untouched. An empty icon gives an empty result.
std::vector<std::uint32_t> CCustomDrawButton::Prepared(const std::vector<std::uint32_t>& icon, bool grey)
{
    std::vector<std::uint32_t> out(icon.size());
    for (size_t i = 0; i < icon.size(); ++i)
    {
        int b = static_cast<int>(icon[i] & 0xFF), g = static_cast<int>((icon[i] >> 8) & 0xFF),
            r = static_cast<int>((icon[i] >> 16) & 0xFF);
        const int a = static_cast<int>(icon[i] >> 24);
        // Grey is the weighted brightness passed through a square root, which lifts the mid-tones:
        // a pixel with all channels at 64 becomes 255 * sqrt(64 / 255), cut to 127. The right side
        // is worked out before any channel is overwritten.
        if (grey)
            b = g = r = static_cast<int>(255 * std::sqrt((0.587 * g + 0.299 * r + 0.114 * b) / 255));
        // Scaling by alpha comes after the greying, so the grey is based on the full colours. A
        // channel of 100 at alpha 128 becomes 50.
        b = MulDiv(b, a, 255);
        g = MulDiv(g, a, 255);
        r = MulDiv(r, a, 255);
        out[i] = static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
                 static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    }
    return out;
}

// Paints in two layers: a copy of the bar's background, then the icon blended over it. Without the
// first layer, the transparent parts of the icon would show whatever was drawn there before.
void CCustomDrawButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    const RECT r = item->rcItem;
    // The bar's background under the button: its strip at (700, 5).
    if (HWND bar = ::GetParent(m_hWnd))
    {
        // The pixels come from the bar as it is on screen now, so the bar has to be painted before
        // its buttons. The shading varies only from top to bottom, so the column does not matter,
        // while row 5 matches the top of buttons placed at y = 5.
        HDC from = ::GetDC(bar);
        BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, from, kBackgroundStrip.x,
               kBackgroundStrip.y, SRCCOPY);
        ::ReleaseDC(bar, from);
    }
    if (m_icon.empty())
        return;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    // Centres the icon in the button; while pressed it moves one pixel right and down.
    const int x = (r.left + r.right) / 2 - kIconSize / 2 + (pressed ? 1 : 0);
    const int y = (r.top + r.bottom) / 2 - kIconSize / 2 + (pressed ? 1 : 0);
    const std::vector<std::uint32_t> pixels = Prepared(m_icon, disabled);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kIconSize;
    // A negative height makes the section top-down, matching the row order LoadIcon stored.
    info.bmiHeader.biHeight = -kIconSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return;
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    HDC dc = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(dc, section);
    // The constant alpha of 255 leaves the transparency to each pixel's own alpha.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(item->hDC, x, y, kIconSize, kIconSize, dc, 0, 0, kIconSize, kIconSize, blend);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back in first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
}

// ---- the bar ---------------------------------------------------------------------------------------------------

CPlayControlBar::CPlayControlBar()
    : m_cxClose(GetSystemMetrics(SM_CXSIZE) - GetSystemMetrics(SM_CXFRAME)),
      m_cyClose(GetSystemMetrics(SM_CYSIZE) - GetSystemMetrics(SM_CYFRAME))
{
}

// The bar is created hidden, without WS_VISIBLE; RestartAutoHide shows it later. WS_CLIPCHILDREN
// keeps the shading painted by OnPaint from running over the buttons.
BOOL CPlayControlBar::CreateBar(CWnd* show, const RECT& rect)
{
    return CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_CLIPCHILDREN, rect, show, 0);
}

// Gives null before the window exists, without a parent, or when the parent is not a
// COldSlideShow, because the dynamic_cast then fails. Callers must test the result.
COldSlideShow* CPlayControlBar::Show() const
{
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent || !::IsWindow(parent))
        return nullptr;
    return dynamic_cast<COldSlideShow*>(CWnd::FromHandle(parent));
}

// Runs once from WM_CREATE. The tooltip window is made first because each control registers with
// it as soon as it is created.
void CPlayControlBar::OnCreateControls()
{
    m_tooltip.Create(this, TTS_ALWAYSTIP);
    struct Control
    {
        CCustomDrawButton* button;
        UINT command;
        RECT rect;
        bool visible;
        UINT icon, tip;
    };
    // Play and pause share one rectangle, so only one of them may be visible at a time; the action
    // methods swap them.
    const Control controls[] = {
        {&m_btnPlay, kCommandBarPlay, {5, 5, 29, 29}, true, kIconPlay, kTipPlay},
        {&m_btnPause, kCommandBarPause, {5, 5, 29, 29}, false, kIconPause, kTipPause},
        {&m_btnStop, kCommandBarStop, {30, 5, 54, 29}, true, kIconStop, kTipStop},
        {&m_btnPrevious, kCommandBarPrevious, {75, 5, 99, 29}, true, kIconPrevious, kTipPrevious},
        {&m_btnGoTo, kCommandBarGoTo, {100, 5, 124, 29}, true, kIconGoTo, kTipGoTo},
        {&m_btnNext, kCommandBarNext, {125, 5, 149, 29}, true, kIconNext, kTipNext},
    };
    for (const Control& c : controls)
    {
        c.button->Create(u"", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW | (c.visible ? WS_VISIBLE : 0), c.rect, this,
                         c.command);
        c.button->LoadIcon(c.icon);
        m_tooltip.AddTool(c.button, c.tip);
    }
    // There is nothing to stop yet; ResumeAction enables this button and StopAction disables it
    // again.
    m_btnStop.EnableWindow(FALSE);
    // This position is provisional: OnSize moves the button to the right end once the bar's width
    // is known.
    m_btnClose.Create(u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                      RECT{175, 5, 175 + m_cxClose, 5 + m_cyClose}, this, kCommandBarClose);
    m_tooltip.AddTool(&m_btnClose, kTipClose);
    // The slider follows m_bShowSlider, so a ShowSlider call made before creation still takes
    // effect here.
    m_slider.Create(WS_CHILD | WS_TABSTOP | (m_bShowSlider ? WS_VISIBLE : 0), RECT{335, 5, 460, 29}, this,
                    kCommandBarVolume);
    m_slider.SetRange(0, 100);
    m_tooltip.AddTool(&m_slider, kTipVolume);
}

// Repaints the bar, then the buttons, and moves the close button to the right end. Its centre lies
// on y = 17, the middle of the other buttons (5 to 29), with the same gap at the right as above.
// With width 800 and a 30 by 20 button, left is 763 and top is 7, so the right edge at 793 also
// leaves 7.
void CPlayControlBar::OnSize(int width)
{
    // The controls may not exist yet when a size arrives.
    if (!m_btnPause.m_hWnd)
        return;
    // The bar comes first in the list and RDW_UPDATENOW paints at once, so the buttons copy a
    // fresh background rather than the one from the old size.
    for (CWnd* w : {static_cast<CWnd*>(this), static_cast<CWnd*>(&m_btnPause), static_cast<CWnd*>(&m_btnStop),
                    static_cast<CWnd*>(&m_btnGoTo), static_cast<CWnd*>(&m_btnNext), static_cast<CWnd*>(&m_btnPrevious)})
        ::RedrawWindow(w->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    ::MoveWindow(m_btnClose.m_hWnd, width - m_cxClose - 17 + m_cyClose / 2, 17 - m_cyClose / 2, m_cxClose, m_cyClose,
                 TRUE);
}

// Fills the whole client area line by line, then adds the edge and the volume labels.
// WM_ERASEBKGND erases nothing, so an area left out here would keep its old pixels.
void CPlayControlBar::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const COLORREF top = GetSysColor(COLOR_WINDOW), bottom = GetSysColor(COLOR_3DDKSHADOW);
    const int h = std::max<int>(1, client.bottom - client.top);
    for (int y = 0; y < h; ++y)
    {
        // t runs from 0 at the top to just under 1 at the last row. Halfway down, a channel that
        // goes from 255 to 105 gets 180.
        const double t = static_cast<double>(y) / h;
        auto mix = [&](int shift) {
            return static_cast<BYTE>(Channel(top, shift) * (1 - t) + Channel(bottom, shift) * t);
        };
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(mix(0), mix(8), mix(16)));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, client.left, client.top + y, nullptr);
        LineTo(dc, client.right, client.top + y);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, face);
    // Covers the first two rows of the shading with the button face colour, as an upper edge.
    for (int y = 0; y < 2; ++y)
    {
        MoveToEx(dc, client.left, client.top + y, nullptr);
        LineTo(dc, client.right, client.top + y);
    }
    SelectObject(dc, old);
    DeleteObject(face);
    // The labels belong to the slider and are placed from its current rectangle, so they disappear
    // with it.
    if (m_bShowSlider && m_slider.m_hWnd)
    {
        RECT slider{};
        ::GetWindowRect(m_slider.m_hWnd, &slider);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&slider), 2);
        HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(dc, TRANSPARENT);
        const std::u16string low = slideshow::PlayerText(kTextVolumeLow), high = slideshow::PlayerText(kTextVolumeHigh);
        // Each label is aligned towards the slider, kLabelGap pixels away. With the slider at 335
        // to 460, the low text ends at 331 and the high text begins at 464.
        RECT left{client.left, client.top, slider.left - kLabelGap, client.bottom};
        DrawTextW(dc, low.c_str(), static_cast<int>(low.size()), &left, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        RECT right{slider.right + kLabelGap, client.top, client.right, client.bottom};
        DrawTextW(dc, high.c_str(), static_cast<int>(high.size()), &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, font);
    }
    ::EndPaint(m_hWnd, &ps);
}

// ---- actions --------------------------------------------------------------------------------------------------

void CPlayControlBar::ResumeAction(bool restartAutoHide)
{
    // Play(1) is sent before the buttons change; without a show the buttons still switch.
    if (COldSlideShow* show = Show())
        show->Play(1);
    m_btnPlay.ShowWindow(SW_HIDE);
    m_btnPause.ShowWindow(SW_SHOWNORMAL);
    m_btnStop.EnableWindow(TRUE);
    // The click gave the focus to the button; handing it back lets key presses reach the show
    // again.
    if (COldSlideShow* show = Show())
        show->SetFocus();
    if (restartAutoHide)
        RestartAutoHide();
}

// The mirror of ResumeAction, except that the stop button keeps its state, since a paused show can
// still be stopped.
void CPlayControlBar::PauseAction(bool restartAutoHide)
{
    if (COldSlideShow* show = Show())
        show->Pause(1);
    m_btnPlay.ShowWindow(SW_SHOWNORMAL);
    m_btnPause.ShowWindow(SW_HIDE);
    if (COldSlideShow* show = Show())
        show->SetFocus();
    if (restartAutoHide)
        RestartAutoHide();
}

// Returns the buttons to the state OnCreateControls gave them: play visible, pause hidden, stop
// disabled. Unlike the other two actions, it restarts the auto-hide without being asked.
void CPlayControlBar::StopAction(bool restartShow)
{
    if (COldSlideShow* show = Show())
        show->Stop(restartShow ? 1 : 0);
    m_btnStop.EnableWindow(FALSE);
    m_btnPlay.ShowWindow(SW_SHOWNORMAL);
    m_btnPause.ShowWindow(SW_HIDE);
    if (COldSlideShow* show = Show())
        show->SetFocus();
    RestartAutoHide();
}

// Remembers the choice even before the slider exists; OnCreateControls and OnPaint read it later.
void CPlayControlBar::ShowSlider(int show)
{
    m_bShowSlider = show;
    if (m_slider.m_hWnd)
        m_slider.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Uses the slider's range of 0 to 100 and does nothing before the slider exists. Setting the
// position from code sends no WM_HSCROLL, so the volume is not set a second time.
void CPlayControlBar::SetVolumePosition(int volume)
{
    if (m_slider.m_hWnd)
        m_slider.SetPos(volume);
}

// Shows the bar and gives it a full new delay. With auto-hide off it does nothing at all, so it
// does not show a hidden bar either.
void CPlayControlBar::RestartAutoHide()
{
    if (!m_bAutoHide || !m_hWnd)
        return;
    KillTimer(kTimerBarHide);
    SetTimer(kTimerBarHide, static_cast<UINT>(m_nHideDelay), nullptr);
    if (COldSlideShow* show = Show())
        show->SetBarVisible(1);
    ShowWindow(SW_SHOW);
}

// Wakes the bar on a real pointer movement. The point (-1, -1) means that no position has been
// seen yet, so the first call always counts as movement.
void CPlayControlBar::Moved(POINT p)
{
    if (m_ptLast.x == -1 && m_ptLast.y == -1)
    {
        m_ptLast = p;
        RestartAutoHide();
        return;
    }
    // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for example after a window
    // is shown or hidden; such repeats must not keep the bar awake.
    if (p.x == m_ptLast.x && p.y == m_ptLast.y)
        return;
    if (std::abs(p.x - m_ptLast.x) > kJitter || std::abs(p.y - m_ptLast.y) > kJitter)
        RestartAutoHide();
    // Updated for small movements too, so each step is measured from the one before and a slow
    // drift within kJitter does not add up to a wake.
    m_ptLast = p;
}

// Expects screen coordinates, because the bar's own WM_MOUSEMOVE converts to them and both share
// m_ptLast.
void CPlayControlBar::PointerMoved(int x, int y) { Moved(POINT{x, y}); }

void CPlayControlBar::GoToMenu()
{
    // The menu runs its own message loop, in which timers still fire; without this the bar could
    // vanish under the open menu.
    KillTimer(kTimerBarHide);
    COldSlideShow* show = Show();
    if (!show)
        return;
    // Pauses only a running show and notes it, so the end of this method knows whether to resume.
    if (!s_bPausedForMenu && show->IsPlaying())
    {
        s_bPausedForMenu = true;
        show->Pause(0);
    }
    std::vector<std::u16string> files;
    show->GetFileList(files);
    HMENU menu = CreatePopupMenu();
    m_lastMenu.clear();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::u16string& path = files[i];
        const size_t slash = path.find_last_of(u'/');
        const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
        const std::u16string text = win32::Format(u"%d %s", static_cast<int>(i + 1), name.c_str());
        // Ids start at 1 because TrackPopupMenuEx returns 0 when nothing is chosen. The first
        // file, "/photos/a.jpg", gets id 1 and the text "1 a.jpg".
        AppendMenuW(menu, MF_STRING, i + 1, text.c_str());
        m_lastMenu.push_back(text);
    }
    RECT r{};
    ::GetWindowRect(m_btnGoTo.m_hWnd, &r);
    // Estimates the menu's height to decide whether it fits above the button. Ten files at 20
    // pixels need 200; with the button's top at 700 that is within 695, so the menu's bottom goes
    // to y = 695. Forty files need 800, so the menu starts at the top of the screen and rcExclude
    // keeps it off the button.
    const int h = GetSystemMetrics(SM_CYMENU) * static_cast<int>(files.size());
    TPMPARAMS params{};
    params.cbSize = sizeof params;
    params.rcExclude = r;
    if (h <= r.top - 5)
    {
        m_lastMenuPoint = POINT{r.left, r.top - 5};
        // TPM_RETURNCMD returns the choice directly instead of posting WM_COMMAND, where ids from
        // 1 up could be taken for the bar's own commands.
        m_lastMenuFlags = TPM_RETURNCMD | TPM_VERTICAL | TPM_BOTTOMALIGN;
    }
    else
    {
        m_lastMenuPoint = POINT{r.left, 0};
        m_lastMenuFlags = TPM_RETURNCMD | TPM_VERTICAL;
    }
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu, m_lastMenuFlags, m_lastMenuPoint.x, m_lastMenuPoint.y, m_hWnd, &params));
    // Messages were handled while the menu was open and the show may have gone, so the earlier
    // pointer is not used again.
    show = Show();
    if (show)
    {
        show->SetFocus();
        // Turns the id back into a zero-based index: 3 goes to slide 2. This comes before Play, so
        // the show resumes from the chosen slide.
        if (chosen)
            show->GoTo(static_cast<int>(chosen) - 1);
        if (s_bPausedForMenu)
        {
            show->Play(1);
            s_bPausedForMenu = false;
        }
    }
    DestroyMenu(menu);
    RestartAutoHide();
}

// Without a show each command is ignored, and the buttons keep their state.
void CPlayControlBar::OnCommand(UINT id)
{
    COldSlideShow* show = Show();
    if (!show)
        return;
    switch (id)
    {
    case kCommandBarPlay: ResumeAction(true); break;
    case kCommandBarPause: PauseAction(true); break;
    case kCommandBarStop: StopAction(true); break;
    case kCommandBarNext:
    case kCommandBarPrevious:
    {
        // A running show is paused around the step and resumed afterwards; one that was paused
        // stays paused on the new slide.
        const bool wasPlaying = show->IsPlaying() != 0;
        if (wasPlaying)
            show->Pause(0);
        if (id == kCommandBarNext)
            show->Next();
        else
            show->Previous();
        show->SetFocus();
        RestartAutoHide();
        if (wasPlaying)
            show->Play(0);
        break;
    }
    case kCommandBarGoTo: GoToMenu(); break;
    case kCommandBarClose: show->Close(); break;
    default: break;
    }
}

// Mouse messages over a button go to that button, not to the tooltip, so they are relayed here
// before being dispatched.
BOOL CPlayControlBar::PreTranslateMessage(MSG* message)
{
    if (m_tooltip.m_hWnd)
        m_tooltip.RelayEvent(message);
    return CWnd::PreTranslateMessage(message);
}

LRESULT CPlayControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        // The base class goes first, and its -1 is passed on so that window creation fails.
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        OnCreateControls();
        return 0;
    case WM_SIZE:
        CWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam));
        return 0;
    case WM_PAINT: OnPaint(); return 0;
    // Claims the background is erased, which avoids flicker, since OnPaint covers the whole client
    // area.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (wParam == kTimerBarHide)
        {
            POINT cursor{};
            RECT window{};
            GetCursorPos(&cursor);
            ::GetWindowRect(m_hWnd, &window);
            // While the pointer rests on the bar the timer is left running, so the test repeats
            // after each delay until the pointer has left.
            if (!PtInRect(&window, cursor))
            {
                KillTimer(kTimerBarHide);
                if (COldSlideShow* show = Show())
                    show->SetBarVisible(0);
                ShowWindow(SW_HIDE);
            }
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
    {
        // Child coordinates can be negative, hence the signed macros. Screen coordinates keep the
        // position comparable with the points given to PointerMoved.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(m_hWnd, &p);
        Moved(p);
        break;
    }
    case WM_HSCROLL:
        // For a trackbar, lParam carries the control's handle, so scroll messages from elsewhere
        // go on to the base class.
        if (reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd)
            if (COldSlideShow* show = Show())
            {
                const int p = m_slider.GetPos();
                show->SetVolume(static_cast<unsigned>(p));
                // The two volumes are opposites on one slider: position 30 sets the show to 30 and
                // the annotations to 70.
                show->SetAnnotationVolume(static_cast<unsigned>(100 - p));
                show->SetFocus();
            }
        break;
    case WM_CHAR:
        if (wParam == VK_ESCAPE)
            if (COldSlideShow* show = Show())
            {
                show->Close();
                return 0;
            }
        break;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
