/*
 * Shows a picture's histogram in a docking pane, above a strip of four check boxes that choose the
 * channels. The pane creates the plot first and hands it to the strip, which holds a bare pointer
 * to it. A click on a box goes from the strip straight to the plot and into the viewer options,
 * and the pane reads those options again whenever it is shown. Creation can wait until the first
 * show or the first picture, so the pane's methods must cope with contents that do not exist yet.
 */
#include "Products/Lumio/viewer/HistogramBar.h"

#include "PaneSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <algorithm>

namespace histogram_bar
{
constexpr UINT kBoxTexts[4] = {12072, 12073, 12074, 12075}; // red, green, blue, luminance
constexpr RECT kPlotMargins{5, 5, 5, 2};

// The entries follow the order of kBoxTexts. The same index also picks the box, its control id
// counted from kRedBox, and its tick, so a change of order has to be made in all of them.
int32_t CViewerOptions::*const kBoxValues[4] = {&CViewerOptions::histRed, &CViewerOptions::histGreen,
                                                 &CViewerOptions::histBlue, &CViewerOptions::histGrey};
} // namespace histogram_bar

using namespace histogram_bar;

// ---- the strip ---------------------------------------------------------------------------------------------

CHistogramSettingsWnd::CHistogramSettingsWnd() = default;

CHistogramSettingsWnd::~CHistogramSettingsWnd()
{
    if (brush)
        DeleteObject(brush);
}

// A colour gets its own channel only when it is ticked alone. Red with green, all three colours or
// no tick at all give luminance, and a ticked luminance box wins over any colour.
int CHistogramSettingsWnd::ChannelOf(bool red, bool green, bool blue, bool luminance)
{
    if (luminance)
        return kHistogramLuminance;
    if (red && !green && !blue)
        return kHistogramRed;
    if (green && !red && !blue)
        return kHistogramGreen;
    if (blue && !red && !green)
        return kHistogramBlue;
    return kHistogramLuminance;
}

// Grows with the width beyond kLeftRoom, never below 0 and at most kMostMargin.
int CHistogramSettingsWnd::LeftMargin(int cx) { return std::clamp(cx - kLeftRoom, 0, kMostMargin); }

// The view pointer is kept without ownership. A result of 0 means a box could not be created;
// those made before it stay, and the methods below skip the empty places. Without options all
// boxes start unticked.
int CHistogramSettingsWnd::CreateControls(HWND viewHandle, HistogramDisplay* histogram, COptions* store)
{
    viewWindow = viewHandle;
    view = histogram;
    options = store;
    for (int i = 0; i < 4; ++i)
    {
        auto box = std::make_unique<CButton>();
        if (!box->Create(LoadAppString(kBoxTexts[i]).GetString(), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                         RECT{0, 0, kBoxWidth, kHeight}, this, kRedBox + UINT(i)))
            return 0;
        box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
        boxes[size_t(i)] = std::move(box);
    }
    if (options)
    {
        auto v = options->GetViewerOptions().Lock();
        for (int i = 0; i < 4; ++i)
            boxes[size_t(i)]->SetCheck(v.operator->()->*kBoxValues[i] ? BST_CHECKED : BST_UNCHECKED);
    }
    // A size message that came before the boxes existed moved nothing, so they are placed now.
    RECT client{};
    GetClientRect(&client);
    LayOut(client.right);
    return 1;
}

void CHistogramSettingsWnd::LayOut(int cx)
{
    int x = LeftMargin(cx);
    for (int i = 0; i < 4; ++i)
    {
        if (!boxes[size_t(i)] || !boxes[size_t(i)]->m_hWnd)
            continue;
        // The last box takes all the width that is left, which is 0 in a strip too narrow for it.
        const int width = i < 3 ? kBoxWidth : std::max(cx - x, 0);
        boxes[size_t(i)]->MoveWindow(x, 0, width, kHeight);
        x += width;
    }
}

// The id is used as an index without a check, so it must lie between kRedBox and kLuminanceBox, as
// WindowProc ensures. The plot is set from all four ticks, but only the clicked one is stored.
void CHistogramSettingsWnd::OnBoxChanged(UINT id)
{
    bool ticked[4] = {};
    for (int i = 0; i < 4; ++i)
        ticked[i] = boxes[size_t(i)] && boxes[size_t(i)]->GetCheck() == BST_CHECKED;
    if (view)
        view->SetDisplay(ChannelOf(ticked[0], ticked[1], ticked[2], ticked[3]), ticked[0], ticked[1], ticked[2],
                         ticked[3], /*levels=*/nullptr, /*extraValue=*/1);
    if (options)
    {
        auto v = options->GetViewerOptions().Lock();
        v.operator->()->*kBoxValues[id - kRedBox] = ticked[id - kRedBox] ? 1 : 0;
    }
}

LRESULT CHistogramSettingsWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: LayOut(LOWORD(lParam)); return 0;
    case WM_ERASEBKGND: return viewer::panes::FillClient(m_hWnd, reinterpret_cast<HDC>(wParam), GetSchemeColor<177>());
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return viewer::panes::ControlColour(reinterpret_cast<HDC>(wParam), brush, GetSchemeColor<177>(),
                                            GetSchemeColor<178>());
    case WM_COMMAND:
        if (LOWORD(wParam) >= kRedBox && LOWORD(wParam) <= kLuminanceBox && HIWORD(wParam) == BN_CLICKED)
        {
            OnBoxChanged(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pane ----------------------------------------------------------------------------------------------

CHistogramBar::CHistogramBar(int initialise) : initialiseAtCreation(initialise) {}

CHistogramBar::~CHistogramBar()
{
    // The strip points to the plot and has to go first. As a member it would otherwise be
    // destroyed only after this body, when the plot has already been released.
    strip.reset();
    if (view)
        view->Release();
}

// Can be called again: objects and windows that exist are kept, and only the missing ones are
// made. The plot's window comes before the strip, which is given its handle.
void CHistogramBar::CreateContents()
{
    if (!view)
        view = new HistogramDisplay;
    if (!view->m_hWnd)
        view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, kViewId);
    view->EnableSelection(false);
    view->SetMargins(kPlotMargins);
    view->SetBackColors(GetSchemeColor<174>(), GetSchemeColor<175>());
    view->SetTextColor(GetSchemeColor<176>());
    if (!strip)
        strip = std::make_unique<CHistogramSettingsWnd>();
    if (!strip->m_hWnd && strip->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                          RECT{0, 0, 0, CHistogramSettingsWnd::kHeight}, this, kStripId))
        strip->CreateControls(view->m_hWnd, view, options);
    initialised = 1;
}

void CHistogramBar::OnFirstShow()
{
    if (!initialised)
        CreateContents();
}

bool CHistogramBar::SetImage(CDIBPtr picture)
{
    // A picture may arrive before the pane was ever shown, so the contents are made on demand.
    if (!view || !strip)
        CreateContents();
    return view->SetImage(picture);
}

CImageHistogram* CHistogramBar::GetHistogram() { return view ? view->GetHistogram() : nullptr; }

void CHistogramBar::RedrawHistogram()
{
    if (view && view->m_hWnd)
        view->InvalidateRect(nullptr, TRUE);
}

void CHistogramBar::LayOut(int cx, int cy)
{
    if (!initialised)
        return;
    // The strip keeps its full height at the bottom and the plot gets the rest. In a pane lower
    // than the strip, the plot shrinks to nothing and the strip starts at 0, cut off below.
    const int stripHeight = CHistogramSettingsWnd::kHeight;
    if (view && view->m_hWnd)
        view->MoveWindow(0, 0, cx, std::max(cy - stripHeight, 0));
    if (strip && strip->m_hWnd)
        strip->MoveWindow(0, std::max(cy - stripHeight, 0), cx, stripHeight);
}

LRESULT CHistogramBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        // With the flag off, creation is left to OnFirstShow or SetImage, which saves the work for
        // a pane that stays closed.
        if (result != -1 && initialiseAtCreation)
            CreateContents();
        return result;
    }
    case WM_SIZE:
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SHOWWINDOW: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        // Until the contents exist, the owner is not told and no layout is done.
        if (!initialised)
            return result;
        if (view && view->m_hWnd)
            view->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
        if (owner)
            SendMessageW(owner, kShownMessage, wParam ? 1 : 0, 0);
        if (wParam && view)
        {
            // Shown again: luminance or mixed, whatever a single box said before.
            int ticked[4] = {1, 1, 1, 1};
            if (options)
            {
                auto v = options->GetViewerOptions().Lock();
                for (int i = 0; i < 4; ++i)
                    ticked[i] = v.operator->()->*kBoxValues[i] != 0;
            }
            view->SetDisplay(kHistogramLuminance, ticked[0], ticked[1], ticked[2], ticked[3], nullptr, 1);
        }
        // Lays the contents out again for the present size, as LayOut does nothing for sizes that
        // came before they were created.
        RECT client{};
        GetClientRect(&client);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        return result;
    }
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        // The same two colours as the plot's background, so that pane and plot match.
        DrawGradientRect(reinterpret_cast<HDC>(wParam), &client, GetSchemeColor<174>(), GetSchemeColor<175>(),
                         /*horizontal=*/false, /*mirrored=*/false);
        return 1;
    }
    case WM_SYSCOLORCHANGE:
        if (view)
        {
            // The plot was given its colours at creation and does not follow the scheme by itself,
            // so they are set again before the repaint.
            view->SetBackColors(GetSchemeColor<174>(), GetSchemeColor<175>());
            view->SetTextColor(GetSchemeColor<176>());
        }
        InvalidateRect(nullptr, TRUE);
        break;
    case WM_KEYUP:
    case WM_MOUSEWHEEL:
        // F1 opens the help; the wheel over the pane pages as over the picture.
        if (LRESULT taken = 0;
            viewer::panes::HelpKeyOrWheel(m_hWnd, message, wParam, lParam, helpFile, kHelpTopic, owner, taken))
            return taken;
        break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
