/*
 * Hosts the view's magnifier in a docking pane, above a strip with a power slider and two check
 * boxes. The pane makes its contents once, on first show: it has the view create the magnifier
 * inside the pane, then builds the strip and gives it the magnifier's window. From then on the
 * strip drives the magnifier by window messages and stores the user's choices through an
 * IMagnifierValues adapter, which the pane owns and the strip merely points to. The options must
 * therefore be set before the contents are made. Sizing flows from the pane to the magnifier and
 * the strip, and the strip places its own controls.
 */
#include "Products/Lumio/viewer/MagnifyBar.h"

#include "PaneSupport.h"

#include "Common/imaging/ImageView.h"
#include "Common/imaging/SurveyWindows.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <algorithm>

namespace magnify_bar
{
constexpr int kFloatingSize = 300;
constexpr int kShapeRectangular = 0;
constexpr LPARAM kSmoothOn = kMagnifierBicubic, kSmoothOff = 0;
// The check box and this parameter run opposite ways: a checked box, stored as 1, sends 0.
constexpr LPARAM kPowerOfPicturePixels = 0, kPowerOfShownPixels = 1;
// The viewer's options: "MagnifyingGlassPower", "...Smoothing", "...Fixed".
class ViewerMagnifierValues : public IMagnifierValues
{
public:
    explicit ViewerMagnifierValues(COptions* store) : options(store) {}
    int GetPower() override { return options->GetViewerOptions().Lock()->magnifyingGlassPower; }
    void SetPower(int tenths) override { options->GetViewerOptions().Lock()->magnifyingGlassPower = tenths; }
    int GetSmoothing() override { return options->GetViewerOptions().Lock()->magnifyingGlassSmoothing; }
    void SetSmoothing(int on) override { options->GetViewerOptions().Lock()->magnifyingGlassSmoothing = on; }
    int GetFixed() override { return options->GetViewerOptions().Lock()->magnifyingGlassFixed; }
    void SetFixed(int inPicturePixels) override
    {
        options->GetViewerOptions().Lock()->magnifyingGlassFixed = inPicturePixels;
    }

private:
    COptions* options;
};
} // namespace magnify_bar

using namespace magnify_bar;

// ---- the strip ---------------------------------------------------------------------------------------------

CMagnifySettingsWnd::CMagnifySettingsWnd() = default;

CMagnifySettingsWnd::~CMagnifySettingsWnd()
{
    if (brush)
        DeleteObject(brush);
}

// Builds the controls, then loads the stored values into them and sends those to the magnifier.
// Returns 0 as soon as one control cannot be created, and the steps after it are skipped. The
// magnifier, the store and the owner may each be null.
int CMagnifySettingsWnd::CreateControls(HWND magnifierWindow, IMagnifierValues* store, HWND ownerWindow)
{
    magnifier = magnifierWindow;
    values = store;
    owner = ownerWindow;
    const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    slider = std::make_unique<CSliderCtrl>();
    if (!slider->Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, RECT{0, 0, 0, 0}, this, kSlider))
        return 0;
    caption = std::make_unique<CStatic>();
    if (!caption->Create(LoadAppString(kTextCaption).GetString(), WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE,
                         RECT{0, 0, 0, 0}, this, kCaption))
        return 0;
    value = std::make_unique<CStatic>();
    if (!value->Create(u"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, RECT{0, 0, 0, 0}, this, kValue))
        return 0;
    smoothing = std::make_unique<CButton>();
    if (!smoothing->Create(LoadAppString(kTextSmoothing).GetString(), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                           RECT{0, 0, 0, 0}, this, kSmoothing))
        return 0;
    fixed = std::make_unique<CButton>();
    if (!fixed->Create(LoadAppString(kTextFixed).GetString(), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                       RECT{0, 0, 0, 0}, this, kFixed))
        return 0;
    // Starting values for a strip without a store. The power is in tenths, as on the slider.
    int power = 4, smooth = 1, inPicturePixels = 1;
    if (values)
    {
        power = values->GetPower();
        smooth = values->GetSmoothing();
        inPicturePixels = values->GetFixed();
    }
    slider->SetRange(kLeastPower, kMostPower, FALSE);
    // A stored power outside the range comes back as its nearest end.
    slider->SetPos(std::clamp(power, kLeastPower, kMostPower));
    // Needs the slider's position and the value label, so it comes after both are in place. It
    // also gives the magnifier its first power.
    ShowPower();
    for (CWnd* control : {static_cast<CWnd*>(caption.get()), static_cast<CWnd*>(value.get()),
                          static_cast<CWnd*>(smoothing.get()), static_cast<CWnd*>(fixed.get())})
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    smoothing->SetCheck(smooth ? BST_CHECKED : BST_UNCHECKED);
    if (magnifier)
    {
        SendMessageW(magnifier, kMagnifierQuality, 0, smooth ? kSmoothOn : kSmoothOff);
        ::RedrawWindow(magnifier, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    fixed->SetCheck(inPicturePixels ? BST_CHECKED : BST_UNCHECKED);
    if (magnifier)
        SendMessageW(magnifier, kMagnifierRelative, 0, inPicturePixels ? kPowerOfPicturePixels : kPowerOfShownPixels);
    // The WM_SIZE sent while the strip's window was being created found no controls to place, so
    // they are laid out here.
    RECT client{};
    GetClientRect(&client);
    LayOut(client.right, client.bottom);
    return 1;
}

int CMagnifySettingsWnd::GetPosition() const { return slider ? slider->GetPos() : 0; }

std::u16string CMagnifySettingsWnd::GetValueText() const
{
    return viewer::panes::WindowText(value ? value->m_hWnd : nullptr);
}

// Takes the power from the slider, sends it to the magnifier and writes it beside the slider.
// Position 25 becomes 2.5.
void CMagnifySettingsWnd::ShowPower()
{
    if (!slider)
        return;
    double power = slider->GetPos() / 10.0;
    if (magnifier)
    {
        // The message carries the address of a local variable. That works because SendMessageW
        // returns after the magnifier has handled it; a posted message would arrive too late.
        SendMessageW(magnifier, kMagnifierMagnification, 0, reinterpret_cast<LPARAM>(&power));
        ::RedrawWindow(magnifier, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    if (value)
        value->SetWindowText(win32::Format(LoadAppString(kTextPowerFormat).GetString(), power).c_str());
}

// Reads the check box, so it can also be called when the box has not changed. It then sends and
// stores the same state again and redraws the magnifier.
void CMagnifySettingsWnd::OnSmoothing()
{
    const bool on = smoothing->GetCheck() == BST_CHECKED;
    if (magnifier)
    {
        SendMessageW(magnifier, kMagnifierQuality, 0, on ? kSmoothOn : kSmoothOff);
        ::RedrawWindow(magnifier, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    if (values)
        values->SetSmoothing(on ? 1 : 0);
}

// Moves the slider one step, a tenth. Setting the position from code sends no WM_HSCROLL, so
// ShowPower has to be called here.
void CMagnifySettingsWnd::ZoomIn()
{
    if (slider && slider->GetPos() != kMostPower)
    {
        slider->SetPos(slider->GetPos() + 1);
        ShowPower();
    }
}

void CMagnifySettingsWnd::ZoomOut()
{
    if (slider && slider->GetPos() > kLeastPower)
    {
        slider->SetPos(slider->GetPos() - 1);
        ShowPower();
    }
}

// Puts the caption and the fixed box at the top and the other controls along the bottom. At 300 by
// 60 the slider gets 175 units of width from the left, the value 50 from x 175, and the smoothing
// box 75 from x 225. The std::max calls keep widths from going negative in a narrow strip.
void CMagnifySettingsWnd::LayOut(int cx, int cy)
{
    // WM_SIZE can arrive before CreateControls has made every control.
    if (!slider || !fixed || !smoothing || !value || !caption)
        return;
    caption->MoveWindow(7, 0, std::max(cx - 7, 0), 20);
    fixed->MoveWindow(cx - 75, 0, 75, 30);
    slider->MoveWindow(0, cy - 30, std::max(cx - 125, 0), 30);
    value->MoveWindow(cx - 125, cy - 30, 50, 30);
    smoothing->MoveWindow(cx - 75, cy - 26, 75, 30);
}

LRESULT CMagnifySettingsWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: LayOut(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_ERASEBKGND: return viewer::panes::FillClient(m_hWnd, reinterpret_cast<HDC>(wParam), GetSchemeColor<182>());
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return viewer::panes::ControlColour(reinterpret_cast<HDC>(wParam), brush, GetSchemeColor<182>(),
                                            GetSchemeColor<183>());
    case WM_HSCROLL:
        ShowPower();
        if (values && slider)
            values->SetPower(slider->GetPos());
        // Using the slider or a check box takes the keyboard focus, so it is handed to the owner
        // window afterwards.
        if (owner)
            ::SetFocus(owner);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kSmoothing || LOWORD(wParam) == kFixed))
        {
            // This branch sends the new mode without a redraw. The OnSmoothing call below serves
            // both boxes and brings that redraw.
            if (LOWORD(wParam) == kFixed)
            {
                const bool inPicturePixels = fixed->GetCheck() == BST_CHECKED;
                if (magnifier)
                    SendMessageW(magnifier, kMagnifierRelative, 0,
                                 inPicturePixels ? kPowerOfPicturePixels : kPowerOfShownPixels);
                if (values)
                    values->SetFixed(inPicturePixels ? 1 : 0);
            }
            OnSmoothing();
            if (owner)
                ::SetFocus(owner);
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pane ----------------------------------------------------------------------------------------------

CMagnifyBar::CMagnifyBar() = default;

// Call this before CreateContents, because the strip keeps the raw pointer it gets there. A null
// store leaves the strip without stored values.
void CMagnifyBar::SetViewerOptions(COptions* store)
{
    values = store ? std::make_unique<ViewerMagnifierValues>(store) : nullptr;
}

// The parent check leaves alone a magnifier that sits in some other window.
CMagnifyBar::~CMagnifyBar()
{
    // The magnifier belongs to the view; it goes with its window here.
    if (view && view->GetMagnifierWindow() && ::GetParent(view->GetMagnifierWindow()) == m_hWnd)
        view->EnableMagnifier(false);
}

// The order matters: host and settings are given to the view before the magnifier is enabled, and
// the strip comes last because it needs the magnifier's window. Power and smoothing set here are
// just starting values, as CreateControls sends its own right after.
void CMagnifyBar::CreateContents()
{
    if (view)
    {
        view->SetMagnifierHost(m_hWnd);
        MagnifierSettings settings;
        settings.elliptic = kShapeRectangular;
        settings.smooth = 1;
        settings.anchored = 1; // docked: it stays where the pane holds it
        settings.magnification = 1.0;
        settings.size = kFloatingSize;
        view->SetMagnifierSettings(settings);
        view->EnableMagnifier(true);
    }
    strip = std::make_unique<CMagnifySettingsWnd>();
    if (strip->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, kStripHeight}, this,
                        kStripId))
        strip->CreateControls(view ? view->GetMagnifierWindow() : nullptr, values.get(), owner);
    // Set even if there is no view or the strip could not be created, so OnFirstShow does not try
    // again.
    initialised = 1;
}

void CMagnifyBar::OnFirstShow()
{
    if (!initialised)
        CreateContents();
}

void CMagnifyBar::RedrawMagnifier()
{
    if (view && view->GetMagnifierWindow())
        ::RedrawWindow(view->GetMagnifierWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMagnifyBar::ZoomIn()
{
    if (strip && strip->m_hWnd)
        strip->ZoomIn();
}

void CMagnifyBar::ZoomOut()
{
    if (strip && strip->m_hWnd)
        strip->ZoomOut();
}

// Gives the strip its fixed height at the bottom and the magnifier the rest. In a pane lower than
// the strip, the magnifier gets height 0 and the strip starts at the top.
void CMagnifyBar::LayOut(int cx, int cy)
{
    if (!initialised)
        return;
    const int h = kStripHeight;
    if (view)
        if (HWND magnifier = view->GetMagnifierWindow())
        {
            // The size travels by address, which is fine for a sent message since the array lives
            // until the call returns.
            int size[2] = {cx, std::max(cy - h, 0)};
            SendMessageW(magnifier, kMagnifierSize, 0, reinterpret_cast<LPARAM>(size));
            SendMessageW(magnifier, kMagnifierElliptic, 0, kShapeRectangular);
            SendMessageW(magnifier, kMagnifierGradient, GetSchemeColor<179>(), GetSchemeColor<180>());
            SendMessageW(magnifier, kMagnifierFrameColour, GetSchemeColor<181>(), 0);
            ::MoveWindow(magnifier, 0, 0, size[0], size[1], TRUE);
        }
    if (strip && strip->m_hWnd)
        strip->MoveWindow(0, std::max(cy - h, 0), cx, h);
}

LRESULT CMagnifyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayOut(LOWORD(lParam), HIWORD(lParam));
        return 0;
    // A WM_SIZE that came before the contents existed was ignored by LayOut, so the pane sends
    // itself one with its present size.
    case WM_SHOWWINDOW: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        RECT client{};
        GetClientRect(&client);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        return result;
    }
    // The magnifier holds the colours it was sent and needs them again. The strip asks for its
    // scheme colours each time it paints.
    case WM_SYSCOLORCHANGE:
        if (view)
            if (HWND magnifier = view->GetMagnifierWindow())
            {
                SendMessageW(magnifier, kMagnifierGradient, GetSchemeColor<179>(), GetSchemeColor<180>());
                SendMessageW(magnifier, kMagnifierFrameColour, GetSchemeColor<181>(), 0);
            }
        break;
    case WM_KEYUP:
    // When the helper returns false, the message carries on to the base class.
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
