// The Detail tab's groups.
#include "Products/Lumio/edit/developmode/DevelopDetailGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/ui/PanelColorSet.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/tools/PreviewLocationTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/win32/Guid.h"

#include <algorithm>
#include <memory>

namespace
{
// Links the noise reduction, sharpening and preview controls with the develop parameters and the
// current tool. In the two slider groups a move clears the as-shot mark and goes on through
// OnSliderChanged; ControlsToParams reads the positions, and ParamsToControls writes them with the
// interactive mode off. The preview group keeps the centre of the shown piece as two fractions of
// the output size. A drag in the picture view moves the location tool's centre, and kNotifyCentre
// stores a new centre and asks for a new preview.
constexpr GUID kPreviewToolKind{0xFC698DAA, 0x7E52, 0x4725, {0xAD, 0x27, 0xE9, 0xC2, 0x38, 0x3E, 0xC3, 0x4B}};
constexpr ToolInfoRecord kPreviewToolHint{26649, 0, 27396};

// The int cast cuts towards zero, so half is added away from zero first: 0.29 * 100 is just under
// 29 in binary and would otherwise give 28.
int DetailNearest(double x) { return int(x < 0 ? x - 0.5 : x + 0.5); }
} // namespace

// ---- noise reduction ----

BOOL CDevelopNoiseReductionGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    auto defaults = std::make_unique<CDevelopParams>();
    m_luma.SubclassDlgItem(kSliderLuma, this);
    m_color.SubclassDlgItem(kSliderColor, this);
    InitFancySlider(m_luma, 0, 100, DetailNearest(defaults->noiseReductionLuma * 100.0), kSliderLook);
    InitFancySlider(m_color, 0, 100, DetailNearest(defaults->noiseReductionColor * 100.0), kSliderLook);
    OnSettingsLoaded();
    return FALSE;
}

// The colour slider is greyed for a greyscale picture. With no callback the picture counts as
// coloured, and before the dialog exists the call does nothing.
void CDevelopNoiseReductionGroup::OnSettingsLoaded()
{
    if (m_color.m_hWnd)
        m_color.EnableWindow(m_pCallback && m_pCallback->IsGreyscaleImage() ? FALSE : TRUE);
}

void CDevelopNoiseReductionGroup::ControlsToParams(CDevelopParams* out)
{
    out->noiseReductionActive = m_bActive ? 1 : 0;
    out->noiseReductionLuma = m_luma.GetPos() / 100.0;
    out->noiseReductionColor = m_color.GetPos() / 100.0;
    out->noiseReductionAsShot = m_asShot;
}

// Null flags mean that everything is taken over; flags without noiseReduction leave the group as
// it is.
void CDevelopNoiseReductionGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->noiseReduction)
        return;
    // Positions and active state change while the interactive mode is off. A return added before
    // it is switched on again would leave the group in that mode.
    SetInteractive(FALSE);
    m_luma.SetPos(DetailNearest(p->noiseReductionLuma * 100.0));
    m_color.SetPos(DetailNearest(p->noiseReductionColor * 100.0));
    m_asShot = p->noiseReductionAsShot;
    CDevelopGroup::SetActive(p->noiseReductionActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopNoiseReductionGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.noiseReduction = 1;
}

void CDevelopNoiseReductionGroup::Reset()
{
    CDevelopGroup::Reset();
    // Set after the base reset, because a slider message handled during that reset would clear the
    // mark again.
    m_asShot = 1;
}

LRESULT CDevelopNoiseReductionGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        // Cleared before OnSliderChanged, so that parameters collected from there on already say
        // that the value is no longer as shot.
        m_asShot = 0;
        OnSliderChanged();
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- sharpening ----

CFancySlider& CDevelopSharpeningGroup::GetSlider(UINT id)
{
    return id == kSliderRadius ? m_radius : id == kSliderThreshold ? m_threshold : m_amount;
}

BOOL CDevelopSharpeningGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    auto defaults = std::make_unique<CDevelopParams>();
    m_amount.SubclassDlgItem(kSliderAmount, this);
    m_radius.SubclassDlgItem(kSliderRadius, this);
    m_threshold.SubclassDlgItem(kSliderThreshold, this);
    // The amount is scaled from 300 to 100 and rounded to nearest: 150 shows as 50, and 100 shows
    // as 33, which ControlsToParams turns into 99.
    InitFancySlider(m_amount, 0, 100, MulDiv(defaults->sharpeningAmount, 100, 300), kSliderLook);
    InitFancySlider(m_radius, 1, 20, defaults->sharpeningRadius, kSliderLook);
    InitFancySlider(m_threshold, 0, 20, defaults->sharpeningThreshold, kSliderLook);
    return FALSE;
}

void CDevelopSharpeningGroup::ControlsToParams(CDevelopParams* out)
{
    out->sharpeningActive = m_bActive ? 1 : 0;
    out->sharpeningAmount = MulDiv(m_amount.GetPos(), 300, 100);
    out->sharpeningRadius = std::max(1, m_radius.GetPos());
    out->sharpeningThreshold = m_threshold.GetPos();
    out->sharpeningAsShot = m_asShot;
}

void CDevelopSharpeningGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->sharpening)
        return;
    SetInteractive(FALSE);
    m_amount.SetPos(MulDiv(p->sharpeningAmount, 100, 300));
    // Held to the range given to InitFancySlider, so a stored 0 shows as 1 and 35 as 20.
    m_radius.SetPos(std::clamp(p->sharpeningRadius, 1, 20));
    m_threshold.SetPos(p->sharpeningThreshold);
    m_asShot = p->sharpeningAsShot;
    CDevelopGroup::SetActive(p->sharpeningActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopSharpeningGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.sharpening = 1;
}

void CDevelopSharpeningGroup::Reset()
{
    CDevelopGroup::Reset();
    m_asShot = 1;
}

LRESULT CDevelopSharpeningGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFancySliderChanged)
    {
        m_asShot = 0;
        OnSliderChanged();
        return 0;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- the picture view ----

void CDevelopDIBView::Paint(HDC dc)
{
    // Both branches cover the whole client area, since WM_ERASEBKGND leaves the background to this
    // method. The picture keeps its own size: one 300 wide in a view 200 wide starts at x = -50.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    EditColors& colors = GetEditColors();
    const COLORREF back = colors.Color(2), border = colors.Color(4), text = colors.Color(1);
    RECT frame = client;
    HRGN rest = CreateRectRgnIndirect(&client);
    if (!m_image.IsNull())
    {
        const int w = m_image->GetWidth(), h = m_image->GetHeight();
        const int x = (client.right - w) / 2, y = (client.bottom - h) / 2;
        SetStretchBltMode(dc, HALFTONE);
        StretchDIBits(dc, x, y, w, h, 0, 0, w, h, m_image->GetBits(),
                      reinterpret_cast<const BITMAPINFO*>(m_image->GetInfoHeader()), DIB_RGB_COLORS, SRCCOPY);
        // The frame lies one pixel outside the picture, so the border hides nothing of it. A
        // picture of 198 x 98 fills a view of 200 x 100 exactly, hence the 2 taken off in the
        // preview sizes.
        frame = RECT{x - 1, y - 1, x + w + 1, y + h + 1};
        HRGN picture = CreateRectRgn(x, y, x + w, y + h);
        CombineRgn(rest, rest, picture, RGN_DIFF);
        DeleteObject(picture);
        HRGN inner = CreateRectRgnIndirect(&frame);
        HRGN outside = CreateRectRgnIndirect(&client);
        // Only the area outside the frame is filled, so a repaint does not wipe the picture first
        // and make it flicker.
        CombineRgn(outside, outside, inner, RGN_DIFF);
        HBRUSH fill = CreateSolidBrush(back);
        FillRgn(dc, outside, fill);
        DeleteObject(fill);
        DeleteObject(inner);
        DeleteObject(outside);
        HBRUSH pen = CreateSolidBrush(border);
        FrameRect(dc, &frame, pen);
        DeleteObject(pen);
    }
    else
    {
        HBRUSH fill = CreateSolidBrush(back);
        FillRect(dc, &frame, fill);
        DeleteObject(fill);
        HBRUSH pen = CreateSolidBrush(border);
        FrameRect(dc, &frame, pen);
        DeleteObject(pen);
        SetBkColor(dc, back);
        SetTextColor(dc, RGB((GetRValue(text) + GetRValue(back)) / 2, (GetGValue(text) + GetGValue(back)) / 2,
                             (GetBValue(text) + GetBValue(back)) / 2));
        const CString message = DevelopText(kTextNoPreview);
        RECT r = client;
        DrawTextW(dc, message.GetString(), message.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    DeleteObject(rest);
}

LRESULT CDevelopDIBView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // A drag starts only on a picture. The capture keeps the moves and the button release coming
    // when the pointer leaves the view.
    case WM_LBUTTONDOWN:
        if (!m_image.IsNull())
        {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            m_dragging = TRUE;
            Notify(kNotifyPressed, &p);
            ::SetCapture(m_hWnd);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragging)
        {
            // With the mouse captured the coordinates can be negative, so they are read with the
            // signed macros; LOWORD would turn -5 into 65531.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Notify(kNotifyDragged, &p);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging)
        {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            Notify(kNotifyReleased, &p);
            m_dragging = FALSE;
            ReleaseCapture();
        }
        return 0;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

// ---- the preview group ----

BOOL CDevelopPreviewGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_view.SubclassDlgItem(kView, this);
    // Presses and drags in the view now arrive in OnNotify. CSubject is named because the window
    // class has an Attach of its own.
    m_view.CSubject::Attach(this);
    return FALSE;
}

CSetPreviewLocationTool* CDevelopPreviewGroup::Tool()
{
    // Looked up on each call and not kept, as the current tool can change. Null also stands for a
    // tool of another kind.
    return m_pCallback ? dynamic_cast<CSetPreviewLocationTool*>(m_pCallback->GetCurrentTool()) : nullptr;
}

CEditViewTool* CDevelopPreviewGroup::ActivateTool(BOOL on)
{
    if (!m_pCallback)
        return nullptr;
    // A hidden group cannot hold the tool: a request to switch on then becomes one to switch off.
    if (!m_hWnd || !IsWindowVisible())
        on = FALSE;
    // Nothing changes if the wanted state is there already. When switching off, the tool returned
    // may be one of another kind, which stays untouched.
    if ((Tool() != nullptr) == (on != FALSE))
        return m_pCallback->GetCurrentTool();
    if (!on)
    {
        m_pCallback->DestroyTool();
        return nullptr;
    }
    m_pCallback->CreateTool(kPreviewToolKind, kPreviewToolHint);
    if (CSetPreviewLocationTool* tool = Tool())
    {
        RECT client{};
        ::GetClientRect(m_view.m_hWnd, &client);
        // One pixel on each side goes to the frame that Paint draws.
        tool->SetPreviewSize(client.right - 2, client.bottom - 2);
        SIZE size{};
        m_pCallback->GetOutputSize(size);
        tool->fullWidth = int(size.cx), tool->fullHeight = int(size.cy);
        // m_centre outlives the tool, so a tool created again starts at the place last chosen.
        tool->SetCentre(m_centre[0], m_centre[1]);
    }
    m_pCallback->UpdateDetailPreview();
    return m_pCallback->GetCurrentTool();
}

void CDevelopPreviewGroup::PrepareForImage()
{
    if (CSetPreviewLocationTool* tool = Tool())
    {
        tool->ResetCentre();
        ActivateTool(FALSE);
    }
    m_last = CDIBPtr();
    m_view.SetImage(CDIBPtr());
    m_centre[0] = m_centre[1] = 0.5;
}

void CDevelopPreviewGroup::OnSettingsLoaded()
{
    if (CSetPreviewLocationTool* tool = Tool())
        tool->ResetCentre();
    // The tool and m_centre each hold the centre, so they are reset together; 0.5, 0.5 is the
    // middle.
    m_centre[0] = m_centre[1] = 0.5;
}

void CDevelopPreviewGroup::AfterRender()
{
    ActivateTool(TRUE);
    if (CSetPreviewLocationTool* tool = Tool(); tool && m_pCallback)
    {
        // ActivateTool returns early for a tool that is already there, so the output size, which a
        // render may have changed, is handed over here as well.
        SIZE size{};
        m_pCallback->GetOutputSize(size);
        tool->fullWidth = int(size.cx), tool->fullHeight = int(size.cy);
    }
}

void CDevelopPreviewGroup::SetPreviewImage(const CDIBPtr& image)
{
    m_last = image;
    m_view.SetImage(image);
    if (m_view.m_hWnd)
        m_view.UpdateWindow();
}

RECT CDevelopPreviewGroup::PreviewRectAt(double cx, double cy)
{
    SIZE size{};
    if (m_pCallback)
        m_pCallback->GetOutputSize(size);
    RECT client{};
    if (m_view.m_hWnd)
        ::GetClientRect(m_view.m_hWnd, &client);
    const int W = int(size.cx), H = int(size.cy);
    // The piece is as large as the view inside its frame, but no larger than the output. For 4000
    // x 3000, a view of 202 x 152 and the centre at 0.5, 0.5 it runs from 1900, 1425 to 2100,
    // 1575.
    const int w = std::min(int(client.right) - 2, W), h = std::min(int(client.bottom) - 2, H);
    RECT r{};
    r.left = DetailNearest(W * cx - w / 2.0);
    r.top = DetailNearest(H * cy - h / 2.0);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

BOOL CDevelopPreviewGroup::GetPreviewRect(RECT& out)
{
    if (!Tool())
        return FALSE;
    out = PreviewRectAt(m_centre[0], m_centre[1]);
    return TRUE;
}

void CDevelopPreviewGroup::ResetPreviewLocation()
{
    if (CSetPreviewLocationTool* tool = Tool())
        tool->ResetCentre();
    m_centre[0] = m_centre[1] = 0.5;
}

void CDevelopPreviewGroup::OnNotify(int code, void* data)
{
    switch (code)
    {
    case kNotifyCentre:
        if (data)
        {
            const double* c = static_cast<const double*>(data);
            m_centre[0] = c[0], m_centre[1] = c[1];
            if (m_pCallback)
                m_pCallback->UpdateDetailPreview();
        }
        break;
    case CDevelopDIBView::kNotifyPressed:
        if (data)
        {
            // Point and rectangle are kept from the start of the drag and each move is measured
            // from them, so rounding does not add up.
            m_press = *static_cast<const POINT*>(data);
            m_dragRect = PreviewRectAt(m_centre[0], m_centre[1]);
        }
        break;
    case CDevelopDIBView::kNotifyDragged:
        if (data)
        {
            const POINT now = *static_cast<const POINT*>(data);
            RECT r = m_dragRect;
            // The picture follows the mouse, so the piece moves the other way: a press at 100
            // dragged to 130 shifts it by -30. m_centre itself changes only when kNotifyCentre
            // arrives.
            OffsetRect(&r, m_press.x - now.x, m_press.y - now.y);
            if (CSetPreviewLocationTool* tool = Tool())
                tool->SetCentreAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        break;
    default: break;
    }
}

LRESULT CDevelopPreviewGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && m_view.m_hWnd)
    {
        // The view keeps 4 pixels free on each side and its frame takes 1 more: a group 300 wide
        // gives a view of 292 and a preview of 290.
        const int cx = LOWORD(lParam), cy = HIWORD(lParam);
        ::MoveWindow(m_view.m_hWnd, 4, 4, std::max(0, cx - 8), std::max(0, cy - 8), TRUE);
        if (CSetPreviewLocationTool* tool = Tool())
            tool->SetPreviewSize(std::max(0, cx - 10), std::max(0, cy - 10));
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
