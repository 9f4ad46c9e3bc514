/*
 * Puts the picture view's survey window into a docking pane, above a strip with a zoom slider and
 * its percentage. The view and the zoom callback have to be set before the pane is first shown,
 * since the contents are built then and the callback is handed to the strip. Zoom travels both
 * ways: a drag on the slider goes out through the callback as a factor, while a zoom made
 * elsewhere comes in through SetZoom as a percentage and only moves the slider. One slider step is
 * a tenth, so position 15 reads 150% and is sent as 1.5.
 */
#include "Products/Lumio/viewer/SurveyBar.h"

#include "PaneSupport.h"

#include "Common/imaging/ImageView.h"
#include "Common/imaging/SurveyWindows.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <algorithm>

// ---- the strip ---------------------------------------------------------------------------------------------

CSurveyWindowControls::CSurveyWindowControls() = default;

// The strip owns the brush it uses to answer WM_CTLCOLORSTATIC, so it is freed here and not after
// each message.
CSurveyWindowControls::~CSurveyWindowControls()
{
    if (brush)
        DeleteObject(brush);
}

// Gives 0 as soon as a control can't be made and 1 when both stand. They start with empty
// rectangles and get their places from the WM_SIZE that follows when the pane lays out the strip.
int CSurveyWindowControls::CreateControls(HWND ownerWindow, std::function<void(double)> zoom)
{
    owner = ownerWindow;
    zoomTo = std::move(zoom);
    slider = std::make_unique<CSliderCtrl>();
    if (!slider->Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, RECT{0, 0, 0, 0}, this, kSlider))
        return 0;
    percent = std::make_unique<CStatic>();
    if (!percent->Create(u"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, RECT{0, 0, 0, 0}, this, kPercent))
        return 0;
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    slider->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    percent->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    slider->SetRange(kLeast, kMost, FALSE);
    ShowPercent();
    return 1;
}

int CSurveyWindowControls::GetPosition() const { return slider ? slider->GetPos() : 0; }

std::u16string CSurveyWindowControls::GetPercentText() const
{
    return viewer::panes::WindowText(percent ? percent->m_hWnd : nullptr);
}

void CSurveyWindowControls::ShowPercent()
{
    if (!slider || !percent)
        return;
    percent->SetWindowText(win32::Format(u"%d%%", slider->GetPos() * 10).c_str());
}

// Rounds down to a whole step and clamps: 157 becomes position 15 and shows 150%, as long as 15
// lies between kLeast and kMost. SetPos sends no WM_HSCROLL, so zoomTo isn't called back from
// here.
void CSurveyWindowControls::SetPercent(int value)
{
    if (!slider)
        return;
    slider->SetPos(std::clamp(value / 10, kLeast, kMost));
    ShowPercent();
}

LRESULT CSurveyWindowControls::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: {
        const int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // WM_SIZE can arrive while the strip itself is being created, before CreateControls has
        // made the controls.
        if (slider && slider->m_hWnd)
            slider->MoveWindow(0, cy - kHeight, std::max(cx - kPercentWidth, 0), kHeight);
        if (percent && percent->m_hWnd)
            percent->MoveWindow(cx - kPercentWidth, cy - kHeight, kPercentWidth, kHeight);
        return 0;
    }
    case WM_ERASEBKGND: return viewer::panes::FillClient(m_hWnd, reinterpret_cast<HDC>(wParam), GetSchemeColor<186>());
    case WM_CTLCOLORSTATIC:
        return viewer::panes::ControlColour(reinterpret_cast<HDC>(wParam), brush, GetSchemeColor<186>(),
                                            GetSchemeColor<187>());
    case WM_HSCROLL:
        ShowPercent();
        if (zoomTo && slider)
            zoomTo(slider->GetPos() / 10.0);
        return 0;
    case WM_MOUSEWHEEL:
        // On to the pane, which passes it to the frame.
        return ::SendMessageW(::GetParent(m_hWnd), message, wParam, lParam);
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pane ----------------------------------------------------------------------------------------------

CSurveyBar::CSurveyBar() = default;
CSurveyBar::~CSurveyBar() = default;

void CSurveyBar::SetImageView(ImageView* pictureView, std::function<void(double)> zoom)
{
    view = pictureView;
    zoomTo = std::move(zoom);
}

void CSurveyBar::CreateContents()
{
    if (view)
        view->SetSurveyHost(m_hWnd);
    strip = std::make_unique<CSurveyWindowControls>();
    if (strip->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                        RECT{0, 0, 0, CSurveyWindowControls::kHeight}, this, kStripId))
        strip->CreateControls(owner, zoomTo);
    // LayOut, UpdateSurvey and SetZoom do nothing until this is set, and OnFirstShow uses it to
    // build the contents only once.
    initialised = 1;
}

void CSurveyBar::OnFirstShow()
{
    if (!initialised)
        CreateContents();
}

void CSurveyBar::UpdateSurvey()
{
    if (!initialised || !view || !view->GetImage())
        return;
    view->ShowSurvey(/*bottomMargin=*/0);
    // Asked for after ShowSurvey, and still allowed to be null; the gradient is sent so that the
    // survey window matches the pane's own background.
    if (HWND survey = view->GetSurveyWindow())
        SendMessageW(survey, kSurveyGradient, GetSchemeColor<184>(), GetSchemeColor<185>());
    RECT client{};
    GetClientRect(&client);
    LayOut(client.right, client.bottom);
}

int CSurveyBar::SetZoom(int percent)
{
    if (initialised && strip)
        strip->SetPercent(percent);
    return 0;
}

// The survey gets everything above the bottom h pixels and the strip gets those. In a pane lower
// than h the survey's height becomes 0 and the strip starts at the top edge, never above it.
void CSurveyBar::LayOut(int cx, int cy)
{
    if (!initialised)
        return;
    const int h = CSurveyWindowControls::kHeight;
    if (view)
        if (HWND survey = view->GetSurveyWindow())
            ::MoveWindow(survey, 0, 0, cx, std::max(cy - h, 0), TRUE);
    if (strip && strip->m_hWnd)
        strip->MoveWindow(0, std::max(cy - h, 0), cx, h);
}

LRESULT CSurveyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        // The strip fills its own background, so the gradient ends where LayOut puts the strip's
        // top.
        client.bottom = std::max<LONG>(client.bottom - CSurveyWindowControls::kHeight, 0);
        DrawGradientRect(reinterpret_cast<HDC>(wParam), &client, GetSchemeColor<184>(), GetSchemeColor<185>(),
                         /*horizontal=*/false, /*mirrored=*/false);
        return 1;
    }
    case WM_SYSCOLORCHANGE:
        if (view && view->GetSurveyWindow())
            SendMessageW(view->GetSurveyWindow(), kSurveyGradient, GetSchemeColor<184>(), GetSchemeColor<185>());
        break;
    case WM_LBUTTONUP:
        if (owner)
            ::SetFocus(owner);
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
