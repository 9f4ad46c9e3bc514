// The channel mixer page.
#include "Products/Lumio/batch/pages/BatchChannelMixerPage.h"

#include "PageSupport.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Resample.h"
#include "Platform/mfc/Dc.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/panels/GradientBars.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

using batchpages::SetUpSlider;

namespace
{
constexpr int kWeightMin = 0, kWeightMax = 100, kBrightnessMin = -100, kBrightnessMax = 100;
constexpr int kFullWeight = 100;
} // namespace

// Fits a picture of the given size into the label's area, less the margins, and returns a
// rectangle centred across the label with its lower edge kThumbBottom above the label's bottom. It
// works on plain numbers and touches no window.
RECT CDialogBatchChannelMixer::ThumbnailRect(int width, int height, const RECT& label)
{
    const int w = (label.right - label.left) - kThumbMarginWidth;
    const int h = (label.bottom - label.top) - kThumbMarginHeight;
    // Covers a missing picture size and a label smaller than its margins; it also keeps a zero
    // height out of the division below.
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return RECT{0, 0, 0, 0};
    const double d = static_cast<double>(width) / height;
    int thumbWidth = 0, thumbHeight = 0;
    if (d > 1)
    {
        thumbWidth = w;
        thumbHeight = static_cast<int>(w / d);
        // A wide picture takes the full width first and is cut back if that makes it too tall.
        // With w 200 and h 100, a 400 x 300 picture gives 200 x 150, which becomes 133 x 100.
        if (thumbHeight > h)
        {
            thumbWidth = static_cast<int>(thumbWidth * static_cast<double>(h) / thumbHeight);
            thumbHeight = h;
        }
    }
    else
    {
        thumbHeight = h;
        // The integer division rounds the width down to an even number: 300 x 400 with h 100 gives
        // 75, then 74.
        thumbWidth = static_cast<int>(d * h) / 2 * 2;
    }
    const int half = thumbWidth / 2;
    const int centre = (label.left + label.right) / 2;
    const int bottom = label.bottom - kThumbBottom;
    // The right edge is counted from the left one, so an odd width survives the halving: 133 runs
    // from centre - 66 to centre + 67.
    return RECT{centre - half, bottom - thumbHeight, centre - half + thumbWidth, bottom};
}

// Runs the channel mixer on one picture with the three weights and the brightness offset. The
// mixed strip and the hover thumbnails both come from here; a null picture gives a null result.
CDIBPtr CDialogBatchChannelMixer::Mix(const CDIBPtr& picture, int r, int g, int b, int offset)
{
    if (picture.IsNull())
        return CDIBPtr();
    CChannelMixer mixer;
    CChannelMixerParams params;
    params.red = r;
    params.green = g;
    params.blue = b;
    params.brightness = offset;
    return mixer.Run(picture, params);
}

BEGIN_MESSAGE_MAP(CDialogBatchChannelMixer, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kFancySliderHover, OnSliderHover)
ON_MESSAGE(CDialogBatchChannelMixer::kPreviewPictureMessage, OnPreviewPicture)
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_WM_PAINT()
ON_BN_CLICKED(CDialogBatchChannelMixer::kReset, OnReset)
END_MESSAGE_MAP()

CDialogBatchChannelMixer::CDialogBatchChannelMixer() : CTabFilterPageEx(kTemplate, kTitle) {}

CDialogBatchChannelMixer::~CDialogBatchChannelMixer()
{
    // The view windows go while their C++ objects still exist. A view that was never made, or
    // whose window is already gone, is skipped.
    if (rampView && rampView->GetSafeHwnd())
        rampView->DestroyWindow();
    if (mixedView && mixedView->GetSafeHwnd())
        mixedView->DestroyWindow();
}

// Any number other than the three colour sliders' falls through to brightness.
CFancySlider& CDialogBatchChannelMixer::Slider(int control)
{
    switch (control)
    {
    case kRedSlider: return red;
    case kGreenSlider: return green;
    case kBlueSlider: return blue;
    default: return brightness;
    }
}

// Channel numbers start one above the array index. A number outside red to blue gives a null
// picture, which makes OnPaint draw nothing.
CDIBPtr CDialogBatchChannelMixer::GetThumbnail(int channel) const
{
    return channel >= kRed && channel <= kBlue ? thumbs[channel - 1] : CDIBPtr();
}

std::unique_ptr<CEditDIBView> CDialogBatchChannelMixer::MakeView(int control)
{
    // The template's placeholder gives the place; the view takes its number.
    CWnd* placeholder = GetDlgItem(control);
    if (!placeholder)
        return nullptr;
    // The place must be read before the placeholder is destroyed, and turned into client
    // coordinates because a child window is created in its parent's.
    CRect place;
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
    auto view = std::make_unique<CEditDIBView>();
    if (!view->Create(WS_CHILD | WS_VISIBLE, place, this, static_cast<UINT>(control)))
        return nullptr;
    return view;
}

BOOL CDialogBatchChannelMixer::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // Holds OnSliderChanged back until all sliders have their starting values, so that a
    // half-filled set is not written to the settings.
    ready = 0;
    // Without a host, or with an operation of another type, this is null and the page runs on the
    // defaults.
    settings = batchHost ? dynamic_cast<CBatchChannelMixer*>(batchHost->GetOperationSettings(kBatchChannelMixer))
                         : nullptr;
    const int r = settings ? settings->GetRed() : CBatchChannelMixer::kDefaultRed;
    const int g = settings ? settings->GetGreen() : CBatchChannelMixer::kDefaultGreen;
    const int b = settings ? settings->GetBlue() : CBatchChannelMixer::kDefaultBlue;
    const int l = settings ? settings->GetBrightness() : CBatchChannelMixer::kDefaultBrightness;
    SetUpSlider(red, this, kRedSlider, kTextRed, kWeightMin, kWeightMax, r, kRedStyle);
    SetUpSlider(green, this, kGreenSlider, kTextGreen, kWeightMin, kWeightMax, g, kGreenStyle);
    SetUpSlider(blue, this, kBlueSlider, kTextBlue, kWeightMin, kWeightMax, b, kBlueStyle);
    SetUpSlider(brightness, this, kBrightnessSlider, kTextBrightness, kBrightnessMin, kBrightnessMax, l,
                kBrightnessStyle);
    red.SetHoverNotify(TRUE, kRed);
    green.SetHoverNotify(TRUE, kGreen);
    blue.SetHoverNotify(TRUE, kBlue);
    if (CWnd* label = GetDlgItem(kChannelLabel))
    {
        // The label's full area is kept before the label shrinks to a caption strip, since
        // ThumbnailRect needs the full one. The strip's height is exactly what a thumbnail of the
        // greatest fitting height leaves free above it, so caption and picture do not overlap.
        label->GetWindowRect(&labelArea);
        ScreenToClient(&labelArea);
        label->SetWindowPos(nullptr, 0, 0, labelArea.Width(), kThumbMarginHeight - kThumbBottom,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    rampView = MakeView(kRampView);
    mixedView = MakeView(kMixedView);
    if (rampView)
    {
        CRect client;
        rampView->GetClientRect(&client);
        // The strip is made as large as the view's client area, so that it fills the view at the
        // 1:1 zoom set below.
        rampImage = MakeHueStrip(client.Width(), client.Height());
        rampView->ReplaceImage(rampImage, true);
        rampView->SetZoomRatio(1, 1, FALSE);
    }
    RefreshMixedView();
    if (host)
        host->RefreshPreview(0);
    ready = 1;
    return TRUE;
}

void CDialogBatchChannelMixer::RefreshMixedView()
{
    // Each mix starts from the untouched strip, so slider moves do not add up on an already mixed
    // picture.
    mixedImage = Mix(rampImage, red.GetPos(), green.GetPos(), blue.GetPos(), brightness.GetPos());
    if (mixedView)
    {
        mixedView->ReplaceImage(mixedImage, true);
        mixedView->SetZoomRatio(1, 1, FALSE);
    }
}

void CDialogBatchChannelMixer::SetSliders(int r, int g, int b, int l)
{
    red.SetPos(r);
    green.SetPos(g);
    blue.SetPos(b);
    brightness.SetPos(l);
}

void CDialogBatchChannelMixer::LoadSettings(CBatchPlusOperation* from, BOOL noPreview)
{
    auto* mix = dynamic_cast<CBatchChannelMixer*>(from);
    if (!mix || !m_hWnd)
        return;
    // The four sliders move one after another; while ready is 0, change messages from them are
    // ignored and the settings never see a mixture of old and new values.
    ready = 0;
    SetSliders(mix->GetRed(), mix->GetGreen(), mix->GetBlue(), mix->GetBrightness());
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

void CDialogBatchChannelMixer::StoreSettings(CBatchPlusOperation* to)
{
    CTabFilterPageEx::StoreSettings(to);
    auto* mix = dynamic_cast<CBatchChannelMixer*>(to);
    // Without a window there are no slider positions to read, so the operation keeps its values.
    if (!mix || !m_hWnd)
        return;
    mix->SetRed(red.GetPos());
    mix->SetGreen(green.GetPos());
    mix->SetBlue(blue.GetPos());
    mix->SetBrightness(brightness.GetPos());
}

LRESULT CDialogBatchChannelMixer::OnSliderChanged(WPARAM, LPARAM)
{
    if (ready != 1)
        return 0;
    // The new values go into the operation before the host is asked for a new preview.
    if (settings)
    {
        settings->SetRed(red.GetPos());
        settings->SetGreen(green.GetPos());
        settings->SetBlue(blue.GetPos());
        settings->SetBrightness(brightness.GetPos());
    }
    if (host)
        host->RefreshPreview(0);
    RefreshMixedView();
    return 0;
}

void CDialogBatchChannelMixer::OnReset()
{
    ready = 0;
    SetSliders(CBatchChannelMixer::kDefaultRed, CBatchChannelMixer::kDefaultGreen, CBatchChannelMixer::kDefaultBlue,
               CBatchChannelMixer::kDefaultBrightness);
    if (host)
        host->RefreshPreview(0);
    ready = 1;
}

LRESULT CDialogBatchChannelMixer::OnSliderHover(WPARAM, LPARAM lParam)
{
    const int id = static_cast<int>(lParam);
    // There is nothing to show before the first preview picture has arrived, and a repeated
    // message for the same channel would only cause flicker.
    if (thumbs[0].IsNull() || id == shownChannel)
        return 0;
    // Must be set before the redraw: RDW_UPDATENOW paints inside the call, and OnPaint picks the
    // thumbnail by this field.
    hoverChannel = id;
    RedrawWindow(&thumbRect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const UINT text = id == kRed ? kTextRedChannel : id == kGreen ? kTextGreenChannel : id == kBlue ? kTextBlueChannel : 0;
    SetDlgItemText(kChannelLabel, text ? batchwizard::WizardText(text).GetString() : u"");
    shownChannel = hoverChannel;
    return 0;
}

LRESULT CDialogBatchChannelMixer::OnPreviewPicture(WPARAM wParam, LPARAM)
{
    // The message carries a pointer to the sender's picture handle, so that handle has to stay
    // valid until this method returns.
    const auto* picture = reinterpret_cast<const CDIBPtr*>(wParam);
    CWnd* label = GetDlgItem(kChannelLabel);
    if (!label || !picture || picture->IsNull())
        return 0;
    const RECT previous = thumbRect;
    thumbRect = ThumbnailRect((*picture)->GetWidth(), (*picture)->GetHeight(), labelArea);
    CResample resample;
    CResampleParams params;
    // An empty rectangle would ask for a size of 0; the resampler gets at least 1 x 1.
    params.newWidth = std::max<int>(1, thumbRect.right - thumbRect.left);
    params.newHeight = std::max<int>(1, thumbRect.bottom - thumbRect.top);
    CDIBPtr small = resample.Run(*picture, params);
    if (small.IsNull())
        return 0;
    // One thumbnail per channel, each with that channel at 100 and the other two at 0. They are
    // mixed from the reduced picture, which keeps the work small, and are ready before the pointer
    // reaches a slider.
    thumbs[0] = Mix(small, kFullWeight, 0, 0, 0);
    thumbs[1] = Mix(small, 0, kFullWeight, 0, 0);
    thumbs[2] = Mix(small, 0, 0, kFullWeight, 0);
    CRect both;
    // Old and new areas are repainted together, so a larger earlier thumbnail leaves no edges
    // behind. An empty earlier rectangle does not widen the union.
    both.UnionRect(&previous, &thumbRect);
    RedrawWindow(&both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

void CDialogBatchChannelMixer::OnPaint()
{
    // Needed even when no thumbnail is drawn, because it validates the update region; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    // The thumbnail of the channel the pointer rests on, stretched smoothly.
    CDIBPtr shown = GetThumbnail(hoverChannel);
    if (!shown.IsNull())
        IP_StretchDrawDIB(shown, dc.GetSafeHdc(), thumbRect, HALFTONE);
}

// Reports the help request as handled, so it goes no further.
LRESULT CDialogBatchChannelMixer::OnHelpMessage(WPARAM, LPARAM) { return TRUE; }
