// The colour group's pages: HSL, colour cast, auto colour and channel mixer.
#include "Products/Lumio/edit/panels2/ColorPages.h"
#include "Products/Lumio/edit/panels2/AdvancedHSLPage.h"
#include "Products/Lumio/edit/panels2/ColorTemperaturePage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels/GradientBars.h"
#include "Products/Lumio/edit/panels/LevelsPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/Adjustments.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Platform/mfc/Dc.h"

#include <algorithm>

using panels2::AddBuiltInPreset;
using panels2::XmlOf;

// Turns slider positions, picked colours and presets into parameters for the imaging filters, one
// dialog page per adjustment. A slider message, reset or loaded preset asks for a new preview, and
// RenderFilteredImage then reads the current sliders, fills a parameter object and runs the filter
// on the source. The HSL and mixer pages also run their filter on a small hue strip to show before
// and after side by side. OnInitDialog must attach the sliders before their positions mean
// anything. The group at the end picks its pages by pixel format and requested tab, and a
// registered maker function creates it.
int HslTableValue(int slider)
{
    // Scales -100..100 to -128..128. The cast drops the fraction on both sides of zero, so 30
    // gives 38.4 and then 38, while -20 gives -25.6 and then -25.
    return int(slider * 1.28); // toward zero
}

// Fits a picture of the given size into the frame without changing its aspect, keeping a margin
// for the border and caption. A width or height of zero or less gives an empty rectangle, which
// also avoids the division by zero below.
RECT ChannelPreviewRect(const RECT& frame, int width, int height)
{
    RECT r{};
    if (width <= 0 || height <= 0)
        return r;
    // A frame of 0,0,210,125 leaves 200 by 100 pixels for the picture.
    const int availableWidth = (frame.right - frame.left) - 10;
    const int availableHeight = (frame.bottom - frame.top) - 25;
    const double aspect = double(width) / double(height);
    int w = 0, h = 0;
    // Wide pictures take the full width first. In that 200 by 100 space a 400x100 picture has
    // aspect 4 and becomes 200x50, centred on (105, 70), so it lands at 5,45,205,95.
    if (aspect > 1.0)
    {
        w = availableWidth;
        h = int(availableWidth / aspect);
        // A picture only slightly wider than tall can still be too high. At 300x200 the height
        // would be 133, so it is cut to 100 and the width is worked out again as 150.
        if (h > availableHeight)
        {
            h = availableHeight;
            w = int(availableHeight * aspect);
        }
        const int centreX = (frame.left + frame.right) / 2;
        const int centreY = frame.top + availableHeight / 2 + 20;
        // The right and bottom edges are built from left + w and top + h, not centre + half, so an
        // odd size doesn't lose a pixel to integer division.
        r = RECT{centreX - w / 2, centreY - h / 2, centreX - w / 2 + w, centreY - h / 2 + h};
    }
    else
    {
        // Square and tall pictures start from the height, and their bottom edge sits 5 pixels
        // above the frame's. In the same frame a 100x200 picture becomes 50x100 at 80,20,130,120.
        h = availableHeight;
        w = int(aspect * availableHeight);
        const int centreX = (frame.left + frame.right) / 2;
        r = RECT{centreX - w / 2, frame.bottom - 5 - h, centreX - w / 2 + w, frame.bottom - 5};
    }
    return r;
}

// Both arrays are in blue, green, red order; the swatch drawing relies on this when it rebuilds a
// COLORREF from the result.
void CastResultColour(const BYTE picked[3], int strength, BYTE result[3])
{
    IP_NeutralizeColorCast(result, strength, picked);
}

// ---- the shared base ------------------------------------------------------------------------------

void CColourPageBase::InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value, UINT captionText,
                                 int option)
{
    // Attaching happens only once, because a window that is already subclassed must not be
    // subclassed again. A repeated call just sets the caption and range anew.
    if (!slider.m_hWnd)
        slider.SubclassDlgItem(int(id), this);
    // A template without this control leaves the slider unattached, and the rest of the setup is
    // skipped.
    if (!slider.m_hWnd)
        return;
    // A caption id of 0 means no caption; the colour cast and auto colour pages pass it for their
    // strength slider.
    const std::u16string caption = captionText ? panelcolors::LoadPanelText(captionText) : std::u16string();
    slider.SetWindowText(caption.c_str());
    InitFancySlider(slider, minimum, maximum, value, option);
}

// Relies on DoDataExchange having bound the button, which it does only when the template contains
// one. Call it after the base OnInitDialog, where that exchange runs.
void CColourPageBase::PrepareResetButton()
{
    if (!resetButton.m_hWnd)
        return;
    resetButton.SetIconById(kColourResetIcon, 16, 16, 0, 0, 0);
    resetButton.SetTooltipTextById(kTextColourResetTip, TRUE);
    ApplyPanelButtonColors(resetButton);
}

// Swaps a placeholder control from the template for an image view with the same position and id.
// The caller owns the view. The result is null if the placeholder is missing or the view can't be
// created, and in the second case the placeholder is already gone.
std::unique_ptr<CEditDIBView> CColourPageBase::MakeView(UINT placeholder)
{
    CWnd* place = GetDlgItem(int(placeholder));
    if (!place)
        return nullptr;
    CRect rect;
    place->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, but a child window is created in its parent's
    // client coordinates.
    ScreenToClient(&rect);
    // The rectangle has to be read before this point. Destroying the placeholder first also keeps
    // two children from sharing one id.
    place->DestroyWindow();
    auto view = std::make_unique<CEditDIBView>();
    if (!view->Create(WS_CHILD | WS_VISIBLE, rect, this, placeholder))
        return nullptr;
    return view;
}

// The button's colours were applied once during setup, so they must be applied again when the
// system palette changes.
void CColourPageBase::OnSysColorChange()
{
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

namespace
{
// Accepts a null view, since MakeView can fail. The zoom is set to 1:1 after the image is replaced
// because the strips are made at exactly the view's client size.
void ShowIn(CEditDIBView* view, const CDIBPtr& picture)
{
    if (!view)
        return;
    view->ReplaceImage(picture, true);
    view->SetZoomRatio(1, 1, FALSE);
}

SIZE ClientSize(CWnd* window)
{
    CRect client;
    window->GetClientRect(&client);
    return SIZE{client.Width(), client.Height()};
}

RGBQUAD QuadOf(const BYTE bgr[3])
{
    RGBQUAD q{};
    q.rgbBlue = bgr[0];
    q.rgbGreen = bgr[1];
    q.rgbRed = bgr[2];
    return q;
}
} // namespace

// ---- HSL ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorHSLDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

namespace
{
// Ties a slider's control id to its caption and to the name its value has in preset XML.
struct HslSliderRow
{
    UINT id;
    UINT caption;
    const char16_t* name;
};
// The row order must match the slider indices such as kSaturation and kHue, because the same index
// addresses both this table and the sliders array. The names are the keys of stored presets: after
// a rename, older presets would read as 0 for that slider.
constexpr HslSliderRow kHslRows[CColorHSLDlg::kSliderCount] = {
    {kHslVibranceSlider, kTextVibranceCaption, u"Vibrance"},
    {kHslHueSlider, kTextHueCaption, u"Hue"},
    {kHslSaturationSlider, kTextSaturationCaption, u"Saturation"},
    {kHslLightnessSlider, kTextLightnessCaption, u"Lightness"},
    {kColourRedSlider, kTextRedShiftCaption, u"Red"},
    {kColourGreenSlider, kTextGreenShiftCaption, u"Green"},
    {kColourBlueSlider, kTextBlueShiftCaption, u"Blue"},
};
constexpr int kHslRange = 100;
constexpr int kVibranceCount = 10;
} // namespace

CColorHSLDlg::CColorHSLDlg() : CColourPageBase(kHslTemplate) {}

CColorHSLDlg::~CColorHSLDlg() = default;

void CColorHSLDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    // DDX_Control fails on a control that doesn't exist, so the binding is tried only when the
    // template has the button.
    if (::GetDlgItem(m_hWnd, int(kColourResetButton)))
        DDX_Control(pDX, kColourResetButton, resetButton);
}

BOOL CColorHSLDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kHslFlags;
    info->renderFlags = kColourRenderFlags;
    SetTitle(info, kTextHslTitle);
    return TRUE;
}

int CColorHSLDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextHslTitle, buffer); }

void CColorHSLDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextHslPresets, buffer); }

BOOL CColorHSLDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    vibrance = std::make_unique<CVibranceParams>();
    vibrance->tableLength = 256;
    vibrance->panelValue = kVibranceCount;
    // The sliders need their windows and ranges before RefreshAfterStrip below, which reads their
    // positions.
    for (int i = 0; i < kSliderCount; ++i)
        InitSlider(sliders[size_t(i)], kHslRows[i].id, -kHslRange, kHslRange, 0, kHslRows[i].caption,
                   panels2::kSliderStyle);
    UpdatePreview(FALSE);
    // Both views must exist before the strips are made, since the strip size comes from the view's
    // client area.
    beforeView = MakeView(kSpectrumBeforeView);
    afterView = MakeView(kSpectrumAfterView);
    // Without this view no source strip is made; Apply then gets a null picture and the after
    // strip stays empty.
    if (beforeView)
    {
        const SIZE size = ClientSize(beforeView.get());
        before = MakeHueStrip(size.cx, size.cy);
        ShowIn(beforeView.get(), before);
    }
    RefreshAfterStrip();
    PrepareResetButton();
    return TRUE;
}

void CColorHSLDlg::SetSlider(int which, int value)
{
    if (which >= 0 && which < kSliderCount)
        sliders[size_t(which)].SetPos(value);
}

// Rebuilds the parameters from the sliders on every call, creating the object first if
// OnInitDialog hasn't run. The returned reference is to shared state that the next call
// overwrites.
const CVibranceParams& CColorHSLDlg::VibranceParams()
{
    if (!vibrance)
    {
        vibrance = std::make_unique<CVibranceParams>();
        vibrance->tableLength = 256;
        vibrance->panelValue = kVibranceCount;
    }
    // Every entry of a table gets the same value, so the shift is uniform over the whole table. A
    // saturation slider at 30 fills its table with 38.
    saturationTable.fill(HslTableValue(GetSlider(kSaturation)));
    hueTable.fill(HslTableValue(GetSlider(kHue)));
    lightnessTable.fill(HslTableValue(GetSlider(kLightness)));
    // These pointers lead into this dialog's own arrays. Copies of the parameters share them, so a
    // copy must not outlive the page or be expected to keep old values after the next call.
    vibrance->saturationTable = saturationTable.data();
    vibrance->hueTable = hueTable.data();
    vibrance->lightnessTable = lightnessTable.data();
    vibrance->vibranceStrength = HslTableValue(GetSlider(kVibrance));
    return *vibrance;
}

// Unlike the HSL values, the red, green and blue shifts are passed as raw slider positions, -100
// to 100, without the 1.28 scaling.
CRGBParams CColorHSLDlg::RgbParams()
{
    CRGBParams rgb;
    rgb.red = GetSlider(kRed);
    rgb.green = GetSlider(kGreen);
    rgb.blue = GetSlider(kBlue);
    return rgb;
}

// Runs two filters in a row: vibrance with the HSL tables, then the red, green and blue shift on
// that result. The caller supplies the first filter so that the picture and the strip each keep
// their own cache. A null source or a failed first step gives a null picture.
CDIBPtr CColorHSLDlg::Apply(const CDIBPtr& source, CVibrance& filter, IP_ProgressCallback progress, void* context)
{
    if (source.IsNull())
        return CDIBPtr();
    // Works on a copy, so the progress callback and its context don't remain in the shared
    // parameters after this run.
    CVibranceParams params = VibranceParams();
    params.progress = progress;
    params.progressData = context;
    CDIBPtr shifted = filter.Run(source, params);
    if (shifted.IsNull())
        return CDIBPtr();
    CRGBParams rgb = RgbParams();
    rgb.progress = progress;
    rgb.progressData = context;
    CRGB channels;
    return channels.Run(shifted, rgb);
}

BOOL CColorHSLDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                       int scaleDen, IP_ProgressCallback progress, void* context,
                                       const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    const int format = source->GetPixelFormat();
    // Cached data is reused only when scale, region and pixel format equal those of the last
    // successful render. Dragging a slider at a fixed view meets that condition; zooming or
    // scrolling doesn't.
    pictureFilter.EnableCaching(IsSameRenderKey(scaleNum, scaleDen, region, format) ? 1 : 0);
    *destination = Apply(source, pictureFilter, progress, context);
    if (destination->IsNull())
        return FALSE;
    // Remembered only after success, so a failed or cancelled render can't make the next one look
    // like a match.
    RememberRenderKey(scaleNum, scaleDen, region, format);
    return TRUE;
}

// The view is emptied first, so if the filter fails it doesn't go on showing a strip that no
// longer matches the sliders.
void CColorHSLDlg::RefreshAfterStrip()
{
    if (afterView)
        ShowIn(afterView.get(), CDIBPtr());
    // Caching can stay on here because the source strip is made once in OnInitDialog and doesn't
    // change afterwards.
    stripFilter.EnableCaching(1);
    CDIBPtr result = Apply(before, stripFilter, nullptr, nullptr);
    if (result.IsNull())
        return;
    after = result;
    ShowIn(afterView.get(), after);
}

LRESULT CColorHSLDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    RefreshAfterStrip();
    return 0;
}

// Puts all sliders at 0, the neutral setting of this page. The reset button uses the same path.
void CColorHSLDlg::OnUndoRedo()
{
    for (CFancySlider& slider : sliders)
        slider.SetPos(0);
    RefreshAfterStrip();
    UpdatePreview(FALSE);
}

BOOL CColorHSLDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kColourResetButton)
    {
        OnUndoRedo();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// With every slider at 0 there is nothing to apply; one non-zero position is enough to allow it.
BOOL CColorHSLDlg::CanApply(int)
{
    for (CFancySlider& slider : sliders)
        if (slider.GetPos() != 0)
            return TRUE;
    return FALSE;
}

// An entry that can't be parsed leaves the sliders as they are. In one that parses, a missing
// value counts as 0, so nothing from the previous setting survives.
void CColorHSLDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    for (int i = 0; i < kSliderCount; ++i)
    {
        int value = 0;
        if (!doc.GetInt(kHslRows[i].name, &value))
            value = 0;
        sliders[size_t(i)].SetPos(value);
    }
    RefreshAfterStrip();
    UpdatePreview(FALSE);
}

// Writes the names from kHslRows that SetParameters reads, so a saved setting loads back into the
// same sliders.
void CColorHSLDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Hue");
    for (int i = 0; i < kSliderCount; ++i)
        doc.SetInt(kHslRows[i].name, sliders[size_t(i)].GetPos());
    out = XmlOf(doc);
}

BOOL CColorHSLDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    struct Built
    {
        UINT name;
        int slider;
        int value;
    };
    // Each built-in preset moves a single slider. The others are written out as 0, so the XML has
    // the same form as a saved setting.
    for (const Built& b : {Built{kTextHslPresetSaturate, kSaturation, 30}, Built{kTextHslPresetDesaturate, kSaturation, -20},
                           Built{kTextHslPresetHue, kHue, 50}})
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"Hue");
        for (int i = 0; i < kSliderCount; ++i)
            doc.SetInt(kHslRows[i].name, i == b.slider ? b.value : 0);
        AddBuiltInPreset(list, b.name, XmlOf(doc));
    }
    return TRUE;
}

// ---- colour cast ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorCastDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace
{
constexpr int kCastStrengthMax = 100, kCastStrengthStart = 100;
// Auto colour counts in hundredths: ParamsFor divides by 100, so the slider covers 0 to 4.0 and
// starts at 0.2.
constexpr int kAutoStrengthMax = 400, kAutoStrengthStart = 20;
constexpr int kColourPickMode = 3;
constexpr COLORREF kWhite = RGB(255, 255, 255);
} // namespace

CColorCastDlg::CColorCastDlg() : CColourPageBase(kColorCastTemplate) {}

void CColorCastDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    if (::GetDlgItem(m_hWnd, int(kColourResetButton)))
        DDX_Control(pDX, kColourResetButton, resetButton);
}

BOOL CColorCastDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // The host is needed later by ActivateTool and OnNotify to reach the colour picking tool.
    host = filterHost;
    info->infoFlags = kColourPageFlags;
    info->renderFlags = kColourRenderFlags;
    SetTitle(info, kTextColorCastTitle);
    return TRUE;
}

int CColorCastDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextColorCastTitle, buffer); }

BOOL CColorCastDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(strength, kColourStrengthSlider, 0, kCastStrengthMax, kCastStrengthStart, 0, panels2::kSliderStyle);
    UpdatePreview(FALSE);
    PrepareResetButton();
    return TRUE;
}

// Stores the colour in blue, green, red order, so RGB(10, 20, 30) is kept as 30, 20, 10. It also
// works before the dialog window exists, when there is no swatch to redraw. It doesn't request a
// preview; callers do that themselves.
void CColorCastDlg::SetPickedColour(COLORREF colour)
{
    picked[0] = GetBValue(colour);
    picked[1] = GetGValue(colour);
    picked[2] = GetRValue(colour);
    if (HWND swatch = m_hWnd ? ::GetDlgItem(m_hWnd, int(kCastSwatch)) : nullptr)
        ::InvalidateRect(swatch, nullptr, TRUE);
}

void CColorCastDlg::Reset()
{
    strength.SetPos(kCastStrengthStart);
    SetPickedColour(kWhite);
    UpdatePreview(FALSE);
}

// The tool has to be created before GetTool is asked for it. Without a host, or if no tool
// results, the page simply goes without picking.
void CColorCastDlg::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kColorSelectToolId, nullptr);
    if (CEditViewTool* tool = host->GetTool())
    {
        tool->Attach(this);
        tool->SetPickMode(kColourPickMode);
    }
}

// Handles both hovering and picking. Either one updates the values the tool displays, but only a
// pick changes the stored colour and the preview. The data must point to three bytes in blue,
// green, red order; null is ignored.
void CColorCastDlg::OnNotify(int code, void* data)
{
    if ((code != kColourPicked && code != kColourHovered) || !data)
        return;
    const BYTE* bgr = static_cast<const BYTE*>(data);
    // The active tool may be of another kind by now, so its type is checked before its values are
    // set.
    if (auto* tool = host ? dynamic_cast<CColorSelectTool*>(host->GetTool()) : nullptr)
        tool->ShowValues(bgr[2], bgr[1], bgr[0]);
    if (code != kColourPicked)
        return;
    SetPickedColour(RGB(bgr[2], bgr[1], bgr[0]));
    UpdatePreview(FALSE);
}

LRESULT CColorCastDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    // Half of the swatch shows the colour after correction, which depends on the strength, so it
    // must be redrawn along with the preview.
    if (HWND swatch = ::GetDlgItem(m_hWnd, int(kCastSwatch)))
        ::InvalidateRect(swatch, nullptr, TRUE);
    return 0;
}

BOOL CColorCastDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kColourResetButton)
    {
        Reset();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// Paints the swatch in two parts: the picked colour over the whole area, then the neutralised
// colour as a triangle in the lower right. Other control ids go to the base class.
void CColorCastDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kCastSwatch) || !item)
    {
        CTabFilterPage::OnDrawItem(id, item);
        return;
    }
    const RECT r = item->rcItem;
    HBRUSH fill = ::CreateSolidBrush(GetPickedColour());
    ::FillRect(item->hDC, &r, fill);
    ::DeleteObject(fill);
    BYTE result[3] = {};
    CastResultColour(picked, strength.GetPos(), result);
    const COLORREF done = RGB(result[2], result[1], result[0]);
    // Brush and pen share one colour so that the triangle's outline doesn't stand out from its
    // fill.
    HBRUSH brush = ::CreateSolidBrush(done);
    HPEN pen = ::CreatePen(PS_SOLID, 1, done);
    // The previous objects are kept and selected back before the new ones are deleted, since GDI
    // objects must not be deleted while selected into a device context.
    HGDIOBJ oldBrush = ::SelectObject(item->hDC, brush);
    HGDIOBJ oldPen = ::SelectObject(item->hDC, pen);
    // The right and bottom of a RECT lie just outside it, hence the -1. A 40x20 swatch at the
    // origin gets the corners (0,19), (39,0) and (39,19).
    const POINT corners[3] = {{r.left, r.bottom - 1}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}};
    ::Polygon(item->hDC, corners, 3);
    ::SelectObject(item->hDC, oldBrush);
    ::SelectObject(item->hDC, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

BOOL CColorCastDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                        IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = IP_NeutraliseCastDIB(source, strength.GetPos(), picked, progress, context);
    return !destination->IsNull();
}

// A missing strength becomes 0, which is not the slider's starting value of 100.
void CColorCastDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int value = 0, colour = 0;
    if (!doc.GetInt(u"Strength", &value))
        value = 0;
    strength.SetPos(value);
    // Without a colour the cast stays as it was picked.
    if (doc.GetInt(u"Color", &colour))
        SetPickedColour(COLORREF(colour) & 0xFFFFFF);
    // Needed even when the preset has no colour, because a new strength alone changes the triangle
    // in the swatch.
    if (HWND swatch = ::GetDlgItem(m_hWnd, int(kCastSwatch)))
        ::InvalidateRect(swatch, nullptr, TRUE);
    UpdatePreview(FALSE);
}

void CColorCastDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorCast");
    doc.SetInt(u"Strength", strength.GetPos());
    // The colour is saved as the plain COLORREF number, with red in the lowest byte. Pure green,
    // RGB(0, 255, 0), is written as 65280.
    doc.SetInt(u"Color", int(GetPickedColour()));
    out = XmlOf(doc);
}

BOOL CColorCastDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorCast");
    doc.SetInt(u"Strength", 90);
    doc.SetInt(u"Color", int(RGB(0, 255, 0)));
    AddBuiltInPreset(list, kTextColorCastPreset, XmlOf(doc));
    return TRUE;
}

// ---- auto colour ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorAutoDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CColorAutoDlg::CColorAutoDlg() : CColourPageBase(kColorAutoTemplate) {}

void CColorAutoDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    if (::GetDlgItem(m_hWnd, int(kColourResetButton)))
        DDX_Control(pDX, kColourResetButton, resetButton);
}

BOOL CColorAutoDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Rendering depends on this pointer for the histogram and returns FALSE as long as it is null.
    host = filterHost;
    info->infoFlags = kColourPageFlags;
    info->renderFlags = kColorAutoRenderFlags;
    SetTitle(info, kTextColorAutoTitle);
    return TRUE;
}

int CColorAutoDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextColorAutoTitle, buffer); }

BOOL CColorAutoDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(strength, kColourStrengthSlider, 0, kAutoStrengthMax, kAutoStrengthStart, 0, panels2::kSliderStyle);
    UpdatePreview(FALSE);
    PrepareResetButton();
    return TRUE;
}

// Uses one slider value for both ends of the tonal range: 80 gives 0.8 for shadows and for
// highlights. The histogram is only pointed to, so it must stay valid until the filter has run.
CAutoColorParams CColorAutoDlg::ParamsFor(int value, const IP_Histogram* histogram)
{
    CAutoColorParams params;
    params.shadowClipPercent = params.highlightClipPercent = value / 100.0;
    params.histogram = histogram;
    return params;
}

BOOL CColorAutoDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                        IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || !host || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    // The histogram must belong to the same picture that is filtered, so it is requested for this
    // source. The destination was cleared just before, so giving up here leaves it null rather
    // than holding an older result.
    const IP_Histogram* histogram = host->GetHistogram(source);
    if (!histogram)
        return FALSE;
    CAutoColorParams params = ParamsFor(strength.GetPos(), histogram);
    params.progress = progress;
    params.progressData = context;
    CAutoColor filter;
    *destination = filter.Run(source, params);
    return !destination->IsNull();
}

LRESULT CColorAutoDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

BOOL CColorAutoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kColourResetButton)
    {
        strength.SetPos(kAutoStrengthStart);
        UpdatePreview(FALSE);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// A preset without a strength sets the slider to 0, not to its starting value of 20.
void CColorAutoDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int value = 0;
    if (!doc.GetInt(u"Strength", &value))
        value = 0;
    strength.SetPos(value);
    UpdatePreview(FALSE);
}

void CColorAutoDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorAuto");
    doc.SetInt(u"Strength", strength.GetPos());
    out = XmlOf(doc);
}

BOOL CColorAutoDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    // The two strengths work out as 0.8 and 0.2; the lighter one equals the slider's starting
    // position.
    for (const auto& [name, value] : {std::pair{kTextColorAutoPresetStrong, 80}, std::pair{kTextColorAutoPresetLight, 20}})
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"ColorAuto");
        doc.SetInt(u"Strength", value);
        AddBuiltInPreset(list, name, XmlOf(doc));
    }
    return TRUE;
}

// ---- channel mixer --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChannelPreviewFrame, CVorGroupBox)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CChannelPreviewFrame::Show(CDIBPtr picture, const RECT& inFrame)
{
    // Picture and rectangle are kept because OnPaint needs them each time the frame is repainted.
    // The rectangle must be in this window's own client coordinates.
    shown = picture;
    place = inFrame;
    // RDW_UPDATENOW paints before the call returns, so the picture follows the pointer without
    // waiting for the next paint message. Before the window exists the values are only stored.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The group box draws itself first and the picture goes on top; in the other order the box could
// cover it. A client DC is used since the base call has already dealt with the paint message.
void CChannelPreviewFrame::OnPaint()
{
    CVorGroupBox::OnPaint();
    if (shown.IsNull())
        return;
    CClientDC dc(this);
    IP_StretchDrawDIB(shown, dc.GetSafeHdc(), place, HALFTONE);
    // Counts only the paints that drew a picture; those that returned early for a null one are
    // left out.
    ++paints;
}

BEGIN_MESSAGE_MAP(CChannelMixerDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kFancySliderHover, OnSliderHover)
END_MESSAGE_MAP()

namespace
{
// The starting weights add up to 100.
constexpr int kMixerRedStart = 30, kMixerGreenStart = 59, kMixerBlueStart = 11;
constexpr int kFullWeight = 100;
constexpr int kRedOption = 36, kGreenOption = 37, kBlueOption = 38, kBrightnessOption = 39;

// Runs the mixer once without progress reports, for the small strip and channel pictures. A null
// picture gives null, so callers needn't check first.
CDIBPtr Mix(const CDIBPtr& picture, int red, int green, int blue, int brightness)
{
    if (picture.IsNull())
        return CDIBPtr();
    CChannelMixer mixer;
    CChannelMixerParams params;
    params.red = red;
    params.green = green;
    params.blue = blue;
    params.brightness = brightness;
    return mixer.Run(picture, params);
}
} // namespace

CChannelMixerDlg::CChannelMixerDlg() : CColourPageBase(kChannelMixerTemplate) {}

CChannelMixerDlg::~CChannelMixerDlg() = default;

void CChannelMixerDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    if (::GetDlgItem(m_hWnd, int(kColourResetButton)))
        DDX_Control(pDX, kColourResetButton, resetButton);
    // The preview frame is optional as well; without it BuildChannelPictures and ShowChannel skip
    // their work on it.
    if (::GetDlgItem(m_hWnd, int(kMixerPreviewFrame)))
        DDX_Control(pDX, kMixerPreviewFrame, previewFrame);
}

BOOL CChannelMixerDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kColourPageFlags;
    info->renderFlags = kColourRenderFlags;
    SetTitle(info, kTextMixerTitle);
    return TRUE;
}

int CChannelMixerDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextMixerTitle, buffer); }

BOOL CChannelMixerDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(red, kColourRedSlider, 0, kFullWeight, kMixerRedStart, kTextMixerRed, kRedOption);
    InitSlider(green, kColourGreenSlider, 0, kFullWeight, kMixerGreenStart, kTextMixerGreen, kGreenOption);
    InitSlider(blue, kColourBlueSlider, 0, kFullWeight, kMixerBlueStart, kTextMixerBlue, kBlueOption);
    InitSlider(brightness, kMixerBrightnessSlider, -kFullWeight, kFullWeight, 0, kTextMixerBrightness,
               kBrightnessOption);
    // The second argument is the channel number that OnSliderHover expects in its message.
    // Brightness belongs to no single channel and has no hover notification here.
    red.SetHoverNotify(TRUE, kRedChannel);
    green.SetHoverNotify(TRUE, kGreenChannel);
    blue.SetHoverNotify(TRUE, kBlueChannel);
    Reset();
    beforeView = MakeView(kSpectrumBeforeView);
    afterView = MakeView(kSpectrumAfterView);
    if (beforeView)
    {
        const SIZE size = ClientSize(beforeView.get());
        before = MakeHueStrip(size.cx, size.cy);
        ShowIn(beforeView.get(), before);
    }
    // Comes after the sliders are set and the views and source strip are made, since it reads all
    // of them.
    RefreshAfterStrip();
    UpdatePreview(FALSE);
    PrepareResetButton();
    return TRUE;
}

void CChannelMixerDlg::SetSliders(int r, int g, int b, int l)
{
    red.SetPos(r);
    green.SetPos(g);
    blue.SetPos(b);
    brightness.SetPos(l);
}

CChannelMixerParams CChannelMixerDlg::Params()
{
    CChannelMixerParams params;
    params.red = red.GetPos();
    params.blue = blue.GetPos();
    params.green = green.GetPos();
    params.brightness = brightness.GetPos();
    return params;
}

// Only moves the sliders. Callers refresh the strip and the preview afterwards.
void CChannelMixerDlg::Reset()
{
    SetSliders(kMixerRedStart, kMixerGreenStart, kMixerBlueStart, 0);
}

// Goes to 0 on all four sliders, unlike Reset, which returns to the weights 30, 59 and 11.
void CChannelMixerDlg::OnUndoRedo()
{
    SetSliders(0, 0, 0, 0);
    UpdatePreview(FALSE);
}

// Channel numbers are one higher than their array index, so kRedChannel reads channels[0]. Any
// number outside red to blue gives a null picture.
CDIBPtr CChannelMixerDlg::GetChannelPicture(int channel) const
{
    return channel >= kRedChannel && channel <= kBlueChannel ? channels[channel - 1] : CDIBPtr();
}

// The channel pictures belong to the old image. Once they are null, the next render builds them
// again from its new source.
void CChannelMixerDlg::OnSourceImageChanged()
{
    for (CDIBPtr& picture : channels)
        picture = CDIBPtr();
}

// Makes three small pictures, each showing one channel on its own. The source is shrunk before
// mixing, so the three mixer runs handle only preview-sized data. Without a frame window or a
// source nothing is built.
void CChannelMixerDlg::BuildChannelPictures(const CDIBPtr& source)
{
    if (!previewFrame.m_hWnd || source.IsNull())
        return;
    CRect frame;
    previewFrame.GetWindowRect(&frame);
    // The frame is converted to the page's client coordinates, so previewRect is in those too;
    // ShowChannel maps it into the frame before drawing.
    ScreenToClient(&frame);
    previewRect = ChannelPreviewRect(frame, source->GetWidth(), source->GetHeight());
    CResample resample;
    CResampleParams params;
    // A very narrow picture can round down to nothing: 1x1000 in 100 pixels of height gives a
    // width of int(0.1), which is 0. The resampler is therefore asked for at least one pixel each
    // way.
    params.newWidth = std::max<int>(1, previewRect.right - previewRect.left);
    params.newHeight = std::max<int>(1, previewRect.bottom - previewRect.top);
    CDIBPtr small = resample.Run(source, params);
    // The channel pictures are made from 24-bit data, so other depths are converted after
    // shrinking, when there are fewer pixels to handle.
    if (!small.IsNull() && small->GetBitCount() != 24)
        small = IP_ConvertDIB(small, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (small.IsNull())
        return;
    // Full weight on one channel and 0 on the other two isolates that channel, with brightness
    // left neutral.
    channels[0] = Mix(small, kFullWeight, 0, 0, 0);
    channels[1] = Mix(small, 0, kFullWeight, 0, 0);
    channels[2] = Mix(small, 0, 0, kFullWeight, 0);
}

BOOL CChannelMixerDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                           IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The channel pictures are built on the first render after they were dropped, because only
    // here is a source at hand. One missing picture is enough to rebuild all three.
    if (channels[0].IsNull() || channels[1].IsNull() || channels[2].IsNull())
        BuildChannelPictures(source);
    CChannelMixer mixer;
    CChannelMixerParams params = Params();
    params.progress = progress;
    params.progressData = context;
    *destination = mixer.Run(source, params);
    return !destination->IsNull();
}

// Clears the view before mixing, so a failed run leaves it empty instead of showing a strip for
// older slider positions.
void CChannelMixerDlg::RefreshAfterStrip()
{
    if (afterView)
        ShowIn(afterView.get(), CDIBPtr());
    after = Mix(before, red.GetPos(), green.GetPos(), blue.GetPos(), brightness.GetPos());
    if (!after.IsNull())
        ShowIn(afterView.get(), after);
}

LRESULT CChannelMixerDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    RefreshAfterStrip();
    return 0;
}

// Does nothing until the channel pictures exist, or when the channel is already on show, which
// spares a redraw for repeated hover messages.
void CChannelMixerDlg::ShowChannel(int channel)
{
    if (channels[0].IsNull() || channel == lastDrawn)
        return;
    current = channel;
    // A number that is none of the three channels selects text 0; the caption then becomes empty
    // and GetChannelPicture returns null, so no picture is drawn.
    const UINT text = channel == kRedChannel     ? kTextMixerRedChannel
                      : channel == kGreenChannel ? kTextMixerGreenChannel
                      : channel == kBlueChannel  ? kTextMixerBlueChannel
                                                 : 0;
    if (previewFrame.m_hWnd)
    {
        // The loaded string is a temporary that lives until this whole statement ends, so the
        // pointer is valid during SetCaption but must not be kept beyond it.
        previewFrame.SetCaption(text ? panelcolors::LoadPanelText(text).c_str() : u"");
        // The page's rectangle in the frame's own pixels.
        RECT inFrame = previewRect;
        ::MapWindowPoints(m_hWnd, previewFrame.m_hWnd, reinterpret_cast<LPPOINT>(&inFrame), 2);
        previewFrame.Show(GetChannelPicture(current), inFrame);
    }
    // Set only after drawing, so calls that returned early don't mark a channel as shown.
    lastDrawn = current;
}

LRESULT CChannelMixerDlg::OnSliderHover(WPARAM, LPARAM lParam)
{
    ShowChannel(int(lParam));
    return 0;
}

BOOL CChannelMixerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kColourResetButton)
    {
        Reset();
        RefreshAfterStrip();
        UpdatePreview(FALSE);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

void CChannelMixerDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // Values and names are matched by index, in the order SetSliders takes them. A value missing
    // from the preset becomes 0.
    int values[4] = {};
    const char16_t* names[4] = {u"Red", u"Green", u"Blue", u"Brightness"};
    for (int i = 0; i < 4; ++i)
        if (!doc.GetInt(names[i], &values[i]))
            values[i] = 0;
    SetSliders(values[0], values[1], values[2], values[3]);
    RefreshAfterStrip();
    UpdatePreview(FALSE);
}

void CChannelMixerDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ChannelMixer");
    doc.SetInt(u"Red", red.GetPos());
    doc.SetInt(u"Green", green.GetPos());
    doc.SetInt(u"Blue", blue.GetPos());
    doc.SetInt(u"Brightness", brightness.GetPos());
    out = XmlOf(doc);
}

// Offers the same weights the page starts with and Reset restores: 30, 59 and 11 with brightness
// 0.
BOOL CChannelMixerDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColorRGB");
    doc.SetInt(u"Red", kMixerRedStart);
    doc.SetInt(u"Green", kMixerGreenStart);
    doc.SetInt(u"Blue", kMixerBlueStart);
    doc.SetInt(u"Brightness", 0);
    AddBuiltInPreset(list, kTextMixerPreset, XmlOf(doc));
    return TRUE;
}

// ---- the group ------------------------------------------------------------------------------------

CColorGroupDlg::CColorGroupDlg(int pixelFormat, int pageType) : CColorDlg(pixelFormat, pageType)
{
    // The pages work on 24-bit and 48-bit RGB only; with any other pixel format this constructor
    // adds none.
    const bool rgb = pixelFormat == kFormatRgb24 || pixelFormat == kFormatRgb48;
    // A page type of -1 asks for every tab, any other value for one. With 3, for example,
    // wanted(0) is false and wanted(3) true, so the HSL page is left out and auto colour can be
    // added.
    const auto wanted = [pageType](int tab) { return pageType == -1 || pageType == tab; };
    if (rgb && wanted(0))
        AddPage(&hsl);
    if (rgb && wanted(2))
        AddPage(&cast);
    // Auto colour is stricter than its neighbours and isn't offered for 48-bit pictures.
    if (pixelFormat == kFormatRgb24 && wanted(3))
        AddPage(&automatic);
    if (HasColourTemperatureSwitch() && rgb)
    {
        temperature = std::make_unique<CColorTemperatureDlg>();
        AddPage(temperature.get());
    }
    if (rgb && wanted(5))
        AddPage(&mixer);
    if (rgb && wanted(kAdvancedHslTab))
    {
        // Created only when it is wanted. The group keeps ownership and AddPage gets a plain
        // pointer, so the object must stay alive as long as the page list uses it.
        advancedHsl = std::make_unique<CAdvancedHSLDlg>();
        AddPage(advancedHsl.get());
    }
}

// Closes the page windows while the page objects are still whole. Left to the members' own
// destruction, a window would be torn down after the derived part of its page had gone, and its
// handlers could no longer run.
CColorGroupDlg::~CColorGroupDlg()
{
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&hsl, &cast, &automatic, &mixer})
        if (page->m_hWnd)
            page->DestroyWindow();
    // The optional pages may never have been created, so the pointer is tested before the window
    // handle.
    if (temperature && temperature->m_hWnd)
        temperature->DestroyWindow();
    if (advancedHsl && advancedHsl->m_hWnd)
        advancedHsl->DestroyWindow();
}

// Has to run before a colour group is requested by the name COLOR. Each request creates a new
// group with new, and the caller of the maker takes it over.
void RegisterColourPanels()
{
    CEditMgr::SetGroupMaker(u"COLOR", [](const FilterGroupArguments& arguments) -> IFilterBase* {
        return new CColorGroupDlg(arguments.pixelFormat, arguments.page);
    });
}
