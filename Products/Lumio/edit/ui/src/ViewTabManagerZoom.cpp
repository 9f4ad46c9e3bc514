// The viewer pane's zoom: percent of the full-size picture against the view
// ratio, setting and fitting, the sliders, actual size, the main picture's
// image scale, the deferred render while zooming (timer 25) and the
// navigator popup.

#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/ViewHost.h"

#include "Common/imaging/SurveyWindows.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/SystemMetrics.h"

#include <cmath>

namespace
{
// Pixels held back from the pane's width and height before a fit is worked out. A side of 5 pixels
// or less is left as it is, so the subtraction cannot bring it to zero or below.
constexpr int kFitMargin = 5;
} // namespace

// Compares numerator and denominator separately, not the value of the ratio: 1/2 and 50/100 count
// as different zooms. Without a current view the answer is false.
bool CViewTabManager::ZoomIs(double num, int den) const
{
    if (!currentView)
        return false;
    int n = 0, d = 0;
    currentView->GetZoom(&n, &d);
    return static_cast<double>(n) == num && d == den;
}

// Gives 100 while the slider window does not exist, so callers need no check of their own.
int CViewTabManager::SliderPercent() const
{
    return zoomSlider.m_hWnd ? const_cast<CZoomSlider&>(zoomSlider).GetZoom() : 100;
}

void CViewTabManager::MoveSliderToPercent(int percent)
{
    if (!zoomSlider.m_hWnd)
        return;
    // The slider's position is not the percent itself, so the slider converts it. SetPos is
    // skipped when the position would not change.
    const int position = zoomSlider.PositionFromZoom(percent);
    if (position != zoomSlider.GetPos())
        zoomSlider.SetPos(position);
}

// Takes the ratio against the picture the view holds, so callers divide by imageScale first. The
// owner's message is posted, not sent, so it is handled after the current call has unwound.
void CViewTabManager::SetViewZoom(int num, int den, BOOL resizeCursor)
{
    if (!currentView)
        return;
    currentView->SetZoomRatio(num, den, resizeCursor);
    if (ownerWnd)
        ::PostMessageW(ownerWnd, kPaneZoomChanged, 0, 0);
}

void CViewTabManager::PreviewRefresh()
{
    // On the preview view, or on the main view standing in for it while a
    // deferred render waits (each further move restarts the wait).
    if (currentView != &previewView && !(currentView == &mainView && previewDeferred))
        return;
    IEditEngine* engine = currentView->GetEditMgr();
    if (!engine)
        return;
    // Only a zoom the user made is worth deferring; a fit has cleared the flag by this point and
    // renders at once.
    if (!host || !host->IsUserZoomed() || engine->HasSelectionInfoFlag())
    {
        engine->RequestRender(TRUE, TRUE, TRUE, FALSE);
        return;
    }
    engine->SuspendPreview(TRUE);
    if (currentView == &previewView)
    {
        // The preview's own picture is held here across the tab switch and put back afterwards. It
        // must be taken before ReplaceImage, which puts the main picture in its place.
        CDIBPtr aside = previewView.GetImage();
        previewView.ReplaceImage(mainView.GetImage(), true);
        previewView.SetImage(CDIBPtr(), 0, 0, 0);
        SelectTab(MainTabIndex(), TRUE);
        previewView.ReplaceImage(aside, false);
    }
    // Lets the next move through the check at the top although the main view is now current.
    // Setting a timer under the same id replaces the pending one, which is what restarts the wait.
    previewDeferred = true;
    SetTimer(kDeferredRenderTimer, kDeferredRenderMs, nullptr);
}

void CViewTabManager::RefreshSliderAndNavigator(double percent)
{
    MoveSliderToPercent(static_cast<int>(percent + 0.5));
    if (navigatorButton.m_hWnd)
        navigatorButton.ShowWindow(currentView && currentView->CanScroll() && zoomEnabled ? SW_SHOW : SW_HIDE);
}

// Takes num/den against the full-size picture and converts it for the view. With imageScale 0.25,
// 50/100 becomes 200/100 on the view while the slider still shows 50. If the view already has that
// ratio, nothing happens, not even a slider update. The force flag lets a fit work while zooming
// is disabled.
void CViewTabManager::SetZoom(int num, int den, BOOL resizeCursor, BOOL rerender, BOOL force)
{
    if (!zoomEnabled && !force)
        return;
    const double target = num / imageScale;
    if (ZoomIs(target, den))
        return;
    SetViewZoom(static_cast<int>(target), den, resizeCursor);
    if (rerender)
        PreviewRefresh();
    RefreshSliderAndNavigator(static_cast<double>(num) / den * 100.0);
}

void CViewTabManager::OnActualSize()
{
    // Done before the test, so the slider returns to 100 even when the zoom is disabled or already
    // right.
    MoveSliderToPercent(100);
    if (zoomEnabled && !ZoomIs(100 / imageScale, 100))
    {
        SetViewZoom(static_cast<int>(100 / imageScale), 100, TRUE);
        PreviewRefresh();
        RefreshSliderAndNavigator(100);
    }
}

void CViewTabManager::FitZoom(int kind, BOOL allowEnlarge)
{
    if (!currentView || !currentView->m_hWnd)
        return;
    RECT client{};
    currentView->GetClientRect(&client);
    int availW = client.right, availH = client.bottom;
    if (availW > kFitMargin)
        availW -= kFitMargin;
    if (availH > kFitMargin)
        availH -= kFitMargin;
    const DWORD style = currentView->GetStyle();
    const int vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
    // The client area leaves out visible scroll bars, so their thickness is added back and the fit
    // starts from the pane without bars.
    if (style & WS_VSCROLL)
        availW += vbar;
    if (style & WS_HSCROLL)
        availH += hbar;
    const int w = currentView->GetImageWidth(), h = currentView->GetImageHeight();
    if (w == 0 || h == 0)
        return;
    // These factors are against the picture in the view; multiplying by imageScale makes them
    // relative to full size. A client width of 1005 and a 2000-pixel picture at scale 0.5 give
    // 1000 / 2000 * 0.5 = 0.25, which SetZoom turns back into 0.5 for the view.
    const double fx = static_cast<double>(availW) / w, fy = static_cast<double>(availH) / h;
    double z = 0;
    switch (kind)
    {
    case kFitWidth: z = fx * imageScale; break;
    case kFitHeight: z = fy * imageScale; break;
    case kFitWhole: z = std::min(fx, fy) * imageScale; break;
    case 0: z = std::min(w, h) * imageScale; break;
    default: z = fx; break;
    }
    // Without enlarging, a picture that would pass full size in both directions stops at 100
    // percent.
    if (!allowEnlarge && fx * imageScale > 1 && fy * imageScale > 1)
        z = 1;
    else if (kind == kFitWidth && h * z > availH)
    {
        // A vertical scroll bar takes its width from the pane, so the zoom is worked out again
        // from what remains.
        availW -= vbar;
        z = imageScale * availW / w;
    }
    else if (kind == kFitHeight && w * z > availW)
    {
        availH -= hbar;
        z = imageScale * availH / h;
    }
    // SetZoom leaves the slider alone when the ratio already matches, so it is moved here first.
    MoveSliderToPercent(static_cast<int>(z * 100));
    ViewOptions options;
    currentView->GetViewOptions(&options);
    // Must come before SetZoom, whose refresh reads this flag to choose between rendering now and
    // deferring.
    if (host)
        host->SetUserZoomed(FALSE);
    // A denominator of 10000 keeps hundredths of a percent: 0.33337 becomes 3333/10000.
    SetZoom(static_cast<int>(z * 10000), 10000, options.showBrushCursor, TRUE, TRUE);
}

// Percent against the picture in the view, without imageScale, so it can differ from the slider's
// figure.
int CViewTabManager::GetZoomPercent() const
{
    if (!currentView)
        return 100;
    return static_cast<int>(currentView->GetZoomFactor() * 100 + 0.5);
}

void CViewTabManager::SetSmoothZoomOut(BOOL on)
{
    for (CEditDIBView* v : {&previewView, &compareView, &mainView})
        v->SetSmoothZoomOut(on != FALSE);
    // Covers a current view that is none of the three above.
    if (currentView)
        currentView->SetSmoothZoomOut(on != FALSE);
}

void CViewTabManager::ShowZoomControls(BOOL on)
{
    // Set even if no control window exists yet, since this flag also gates SetZoom and the slider.
    zoomEnabled = on ? 1 : 0;
    const int show = on ? SW_SHOW : SW_HIDE;
    for (CWnd* w : {static_cast<CWnd*>(&actualSizeButton), static_cast<CWnd*>(&fitButton),
                    static_cast<CWnd*>(&zoomSlider)})
        if (w->m_hWnd)
            w->ShowWindow(show);
    if (navigatorButton.m_hWnd)
        navigatorButton.ShowWindow(on && currentView && currentView->CanScroll() ? SW_SHOW : SW_HIDE);
    if (on)
    {
        for (CWnd* w : {static_cast<CWnd*>(&zoomSlider), static_cast<CWnd*>(&actualSizeButton),
                        static_cast<CWnd*>(&fitButton)})
            if (w->m_hWnd)
                w->RedrawWindow();
    }
    else if (m_hWnd)
        UpdateWindow();
    // The button needs both its own flag and the zoom controls; the flag survives hiding, so
    // turning the controls on again brings the button back.
    if (histogramButton.m_hWnd)
        histogramButton.ShowWindow(histogramButtonVisible && on ? SW_SHOW : SW_HIDE);
}

BOOL CViewTabManager::AreZoomControlsVisible() const
{
    return actualSizeButton.m_hWnd && actualSizeButton.IsWindowVisible() && fitButton.IsWindowVisible() &&
           zoomSlider.IsWindowVisible();
}

BOOL CViewTabManager::IsZoomSliderVisible() const { return zoomSlider.m_hWnd && zoomSlider.IsWindowVisible(); }
BOOL CViewTabManager::ZoomSliderHasFocus() const { return zoomSlider.m_hWnd && zoomSlider.HasFocus(); }

void CViewTabManager::ShowHistogramButton(BOOL on)
{
    // Remembered for ShowZoomControls, and kept even when the button has not been created.
    histogramButtonVisible = on ? 1 : 0;
    if (histogramButton.m_hWnd)
        histogramButton.ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CViewTabManager::SetHistogramButtonCheck(BOOL on)
{
    if (!histogramButton.m_hWnd)
        return;
    histogramButton.SetCheck(on ? 1 : 0, TRUE);
    histogramButton.UpdateWindow();
}

// Keeps the apparent size when a picture of another resolution arrives. Going from scale 1 to a
// 1000-pixel picture of a 4000-pixel original gives scale 0.25, so a view at 50/100 moves to
// 200/100. A null picture or a zero fullWidth means scale 1.
void CViewTabManager::SetMainImage(CDIBPtr picture, int fullWidth)
{
    double newScale = 1.0;
    if (fullWidth != 0 && !picture.IsNull())
        newScale = static_cast<double>(picture->GetWidth()) / fullWidth;
    if (newScale != imageScale)
    {
        int num = 1, den = 1;
        if (currentView)
            currentView->GetZoom(&num, &den);
        // Must use the old scale, before it is overwritten. Rounding undoes the truncation from
        // setting the view: 100 at scale 0.3 was stored as 333, and 333 * 0.3 = 99.9 returns to
        // 100.
        const double n = std::round(num * imageScale);
        imageScale = newScale;
        if (zoomEnabled && currentView && !ZoomIs(n / imageScale, den))
        {
            SetViewZoom(static_cast<int>(n / imageScale), den, TRUE);
            PreviewRefresh();
            RefreshSliderAndNavigator(n / den * 100.0);
        }
    }
    mainView.ReplaceImage(picture, true);
    if (picture.IsNull())
        mainView.SetImage(CDIBPtr(), 0, 0, 0);
    if (host)
        host->SetHistogramImage(picture, kViewKindMain);
}

void CViewTabManager::OnTimer(UINT_PTR id)
{
    if (id != kDeferredRenderTimer)
        return;
    // Windows timers repeat, so this one is stopped to fire once per wait.
    KillTimer(kDeferredRenderTimer);
    previewDeferred = false;
    IEditEngine* engine = currentView ? currentView->GetEditMgr() : nullptr;
    if (engine)
    {
        // Lifts the suspension PreviewRefresh set, before asking for the render that was put off.
        engine->SuspendPreview(FALSE);
        engine->RequestRender(TRUE, FALSE, FALSE, TRUE);
    }
}

LRESULT CViewTabManager::OnSliderMoved(HWND sender)
{
    if (!host)
        return 0;
    if (sender == zoomSlider.m_hWnd)
    {
        // Set before PreviewRefresh, so that a drag takes the deferred path instead of rendering
        // at each step.
        host->SetUserZoomed(TRUE);
        const int p = SliderPercent();
        if (zoomEnabled && !ZoomIs(p / imageScale, 100))
        {
            SetViewZoom(static_cast<int>(p / imageScale), 100, TRUE);
            PreviewRefresh();
            RefreshSliderAndNavigator(p);
        }
        return 0;
    }
    // Opacity and feather each have two sliders. The one that moved reports its value to the host
    // and its twin, if present, is set to match; either pointer may be null.
    auto pair = [&](CFancySlider* a, CFancySlider* b, void (IViewHost::*tell)(int)) {
        if (a && sender == a->m_hWnd)
        {
            (host->*tell)(a->GetPos());
            if (b)
                b->SetPos(a->GetPos());
            return true;
        }
        return false;
    };
    // Each pair is tried in both directions, and the chain stops at the first slider that is the
    // sender.
    if (pair(opacitySlider, opacitySliderNarrow, &IViewHost::SetOpacity) ||
        pair(opacitySliderNarrow, opacitySlider, &IViewHost::SetOpacity) ||
        pair(featherSlider, featherSliderNarrow, &IViewHost::SetFeatherRadius) ||
        pair(featherSliderNarrow, featherSlider, &IViewHost::SetFeatherRadius))
        return 0;
    return 0;
}

// ---- the navigator ----------------------------------------------------------------------------------------------

void CViewTabManager::OpenNavigator()
{
    if (!currentView)
        return;
    IEditEngine* engine = currentView->GetEditMgr();
    CDIBPtr picture;
    if (engine && engine->IsDevelopGroupOpen())
    {
        // Undone by CloseNavigator. While the develop group is open the navigator shows the main
        // picture, whichever view is current.
        SwapNavigationView(TRUE);
        picture = mainView.GetImage();
    }
    else
        picture = currentView->GetImage();
    MONITORINFO mi{};
    // GetMonitorInfoW fails unless the size is filled in, and the work area's bottom passed below
    // would stay 0.
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    OpenNavigatorWindow(m_hWnd, *currentView, picture, navigatorWnd, navigatorButton.drag, navigatorButton.m_hWnd,
                        mi.rcWork.bottom);
}

void CViewTabManager::CloseNavigator()
{
    IEditEngine* engine = currentView ? currentView->GetEditMgr() : nullptr;
    if (engine && engine->IsDevelopGroupOpen())
        SwapNavigationView(FALSE);
    // The window may already be gone, so the handle is tested before it is destroyed.
    if (navigatorWnd && ::IsWindow(navigatorWnd))
        ::DestroyWindow(navigatorWnd);
    // The handle is kept in two places, and both are cleared so that neither refers to a destroyed
    // window.
    navigatorWnd = nullptr;
    navigatorButton.drag.navigatorWnd = nullptr;
}
