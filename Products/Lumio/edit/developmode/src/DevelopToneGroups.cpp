// The Tune tab's tone and colour groups.
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/imaging/CastAnalysis.h"
#include "Common/ui/CurveControl.h"
#include "Common/ui/HistogramDisplay.h"
#include "Common/ui/PanelColorSet.h"
#include "Platform/icm/Icm.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/win32/Guid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr GUID kPickerToolKind{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};
constexpr ToolInfoRecord kPickerToolHint{26118, 26104, 0};
constexpr int kSliderLookTemperature = 31, kSliderLookTint = 32, kSliderLookStrength = 33;

// Rounds half away from zero: the cast to int drops the fraction, so 2.4 gives 2, 2.5 gives 3 and
// -2.5 gives -3. TemperatureToSlider uses it to land on a whole slider step.
int ToneNearest(double x) { return int(x < 0 ? x - 0.5 : x + 0.5); }

// The temperature and tint of a camera's channel multipliers, taken relative
// to green (the decoders' as-shot values and the searches' targets alike).
void FromCameraMultipliers(const CColorTemperature& model, const double values[4], const DecoderRawInfo& record,
                           int* temperature, int* tint)
{
    // A green of zero or less is replaced by 1.0, so the two divisions below cannot divide by
    // zero.
    const double green = values[1] > 0 ? values[1] : 1.0;
    // Dividing by green makes the scale of the multipliers irrelevant: {4, 2, 3} and {2, 1, 1.5}
    // both become {2, 1, 1.5, 1}. The fourth entry is fixed at 1 and values[3] is not read.
    const double target[4] = {values[0] / green, 1.0, values[2] / green, 1.0};
    model.FindTemperatureAndTintForCamera(target, record.matrix, 3, temperature, tint);
}

CString IntText(int v)
{
    CString t;
    t.Format(u"%d", v);
    return t;
}

// Two decimals without padding: the width of 5 makes 1.0 come out as " 1.00", and removing the
// spaces leaves "1.00". WriteEdits compares this text with the edit's, so both must be formatted
// the same way.
CString GammaText(double g)
{
    CString t;
    t.Format(u"%5.2f", g);
    t.Remove(u' ');
    return t;
}

// The number an edit holds (a comma read as a point).
double EditNumber(HWND edit)
{
    WCHAR buffer[64] = {};
    if (edit)
        GetWindowTextW(edit, buffer, 64);
    // The text is narrowed by hand for atof. A comma becomes a point, so "1,25" reads as 1.25, and
    // a character outside ASCII becomes a space, which ends the number there.
    std::string narrow;
    for (WCHAR* c = buffer; *c; ++c)
        narrow += *c == u',' ? '.' : char(*c < 128 ? *c : ' ');
    // atof gives 0 when the text does not begin with a number, so an empty edit or a null window
    // reads as 0. Callers apply their own range checks.
    return std::atof(narrow.c_str());
}
} // namespace

// ---- histogram ----

CDevelopHistogramGroup::CDevelopHistogramGroup() = default;

// The display is let go through Release and not delete. It is null if OnInitDialog never ran.
CDevelopHistogramGroup::~CDevelopHistogramGroup()
{
    if (m_display)
        m_display->Release();
}

// The display is a child window created here in code, at the place of a placeholder control that
// is then hidden. Returning FALSE tells the dialog manager not to set the focus itself.
BOOL CDevelopHistogramGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    SetDlgItemTextW(m_hWnd, kTextShadows, u"");
    SetDlgItemTextW(m_hWnd, kTextHighlights, u"");
    ::ShowWindow(::GetDlgItem(m_hWnd, kIconShadows), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kIconHighlights), SW_HIDE);
    HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholder);
    // Used when the dialog has no placeholder. Otherwise the placeholder's screen rectangle
    // replaces it, converted to this dialog's client coordinates by treating the RECT as two
    // points.
    RECT r{0, 0, 100, 60};
    if (placeholder)
    {
        ::GetWindowRect(placeholder, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::ShowWindow(placeholder, SW_HIDE);
    }
    m_display = new HistogramDisplay;
    m_display->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, this, kHistogramWindow);
    m_display->EnableSelection(false);
    m_display->SetBackColors(RGB(0, 0, 0), RGB(32, 32, 32));
    SetChannels();
    return FALSE;
}

// A greyscale image shows the last of the four channels alone, other images show the first three.
// It runs again when settings are loaded, because the next image may be of the other kind.
void CDevelopHistogramGroup::SetChannels()
{
    if (!m_display)
        return;
    if (m_pCallback && m_pCallback->IsGreyscaleImage())
        m_display->SetChannels(0, 0, 0, 1);
    else
        m_display->SetChannels(1, 1, 1, 0);
}

void CDevelopHistogramGroup::OnSettingsLoaded() { SetChannels(); }

void CDevelopHistogramGroup::ShowHistogram(const CImageHistogram* histogram)
{
    if (!m_display)
        return;
    // A null histogram clears the display by showing m_empty, which is a member and so outlives
    // this call.
    m_display->SetHistogramData(histogram ? histogram : &m_empty);
    m_display->Invalidate(FALSE);
}

// Turns a fraction into a percentage: 0.0123 gives " 1.23%", padded to five characters before the
// sign. A positive value below 0.0001 would print as 0.00% or 0.01%, so it reads "< 0.01%"
// instead, and zero or less gives an empty text.
CString CDevelopHistogramGroup::ClipText(double f)
{
    CString text;
    if (f > 0 && f >= 0.0001)
        text.Format(u"%5.2lf%%", f * 100.0);
    else if (f > 0)
        text = u"< 0.01%";
    return text;
}

// The icons follow the sign of the fractions and not the text, so even a share shown as "< 0.01%"
// lights its warning.
void CDevelopHistogramGroup::ShowClipFractions(double shadow, double highlight)
{
    SetDlgItemTextW(m_hWnd, kTextShadows, ClipText(shadow).GetString());
    SetDlgItemTextW(m_hWnd, kTextHighlights, ClipText(highlight).GetString());
    ::ShowWindow(::GetDlgItem(m_hWnd, kIconShadows), shadow > 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kIconHighlights), highlight > 0 ? SW_SHOW : SW_HIDE);
}

CString CDevelopHistogramGroup::GetShadowText()
{
    WCHAR t[64] = {};
    GetDlgItemTextW(m_hWnd, kTextShadows, t, 64);
    return t;
}

CString CDevelopHistogramGroup::GetHighlightText()
{
    WCHAR t[64] = {};
    GetDlgItemTextW(m_hWnd, kTextHighlights, t, 64);
    return t;
}

// Reads the state back from the icon window. IsWindowVisible also needs the parent windows to be
// visible, so this is false while the dialog is hidden, whatever ShowClipFractions last set.
BOOL CDevelopHistogramGroup::IsShadowWarningShown() const
{
    return ::IsWindowVisible(::GetDlgItem(m_hWnd, kIconShadows));
}

BOOL CDevelopHistogramGroup::IsHighlightWarningShown() const
{
    return ::IsWindowVisible(::GetDlgItem(m_hWnd, kIconHighlights));
}

// ---- curves ----

CDevelopCurvesGroup::CDevelopCurvesGroup()
{
    // The window class must exist before the dialog is created, since OnInitDialog expects to find
    // the curve control already there as a dialog item.
    RegisterCurveControlClass(AfxGetInstanceHandle());
    auto defaults = std::make_unique<CDevelopParams>();
    CopyCurves(*defaults, FALSE, m_tone);
    CopyCurves(*defaults, TRUE, m_camera);
    CopyCurves(*defaults, TRUE, m_defaultCamera);
}

// Copies the four channels of one set, the camera's or the tone curves, out of the parameters. The
// group edits its own copies, and ControlsToParams writes them back.
void CDevelopCurvesGroup::CopyCurves(const CDevelopParams& from, BOOL camera, CDevelopCurveChannel out[4])
{
    const CDevelopCurveChannel* source = camera ? from.cameraCurves : from.toneCurves;
    for (int i = 0; i < 4; ++i)
        out[i] = source[i];
}

// The camera set counts as shown only while its list is visible with the second entry selected.
// Where the list is hidden, as for images that are not raw, Shown therefore falls back to the tone
// set. A hidden parent window has the same effect.
BOOL CDevelopCurvesGroup::IsCameraSetShown() const
{
    return m_setList.m_hWnd && m_setList.IsWindowVisible() && m_setList.GetCurSel() == 1;
}

CDevelopCurveChannel* CDevelopCurvesGroup::ShownSet() { return IsCameraSetShown() ? m_camera : m_tone; }

// Gives a reference into m_tone or m_camera, chosen by the two lists at the moment of the call, so
// change the lists first and fetch the channel afterwards. The index is the list position, which
// is not the same number as m_channelCode; kChannelCodes maps one to the other.
CDevelopCurveChannel& CDevelopCurvesGroup::Shown()
{
    // No selection is CB_ERR, which is negative, so it becomes the first channel.
    const int position = m_channelList.m_hWnd ? std::max(0, m_channelList.GetCurSel()) : 0;
    return ShownSet()[std::min(position, 3)];
}

const CDevelopCurveChannel& CDevelopCurvesGroup::ShownChannel() const
{
    return const_cast<CDevelopCurvesGroup*>(this)->Shown();
}

// Order matters here: the controls are attached and the lists filled and selected before Refresh,
// which reads the shown channel through those lists.
BOOL CDevelopCurvesGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_curve = ::GetDlgItem(m_hWnd, kCurve);
    m_channelList.SubclassDlgItem(kListChannel, this);
    m_setList.SubclassDlgItem(kListSet, this);
    m_black.SubclassDlgItem(kEditBlack, this);
    m_white.SubclassDlgItem(kEditWhite, this);
    m_gamma.SubclassDlgItem(kEditGamma, this);
    m_spinBlack.SubclassDlgItem(kSpinBlack, this);
    m_spinWhite.SubclassDlgItem(kSpinWhite, this);
    m_spinGamma.SubclassDlgItem(kSpinGamma, this);
    m_btnAutomatic.SubclassDlgItem(kBtnAutomatic, this);
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveReset, 0, 0);
        RECT r{};
        ::GetClientRect(m_curve, &r);
        // The size is kept for converting between node fractions and control pixels in LoadNodes,
        // MoveBlackPoint and MoveWhitePoint.
        m_curveWidth = r.right, m_curveHeight = r.bottom;
        const double gamma = 1.0;
        ::SendMessageW(m_curve, kCurveSetGamma, 0, reinterpret_cast<LPARAM>(&gamma));
    }
    if (CWnd* placeholder = GetDlgItem(kMarkerPlaceholder))
        m_marker.CreateInPlaceOf(placeholder, kMarker);
    // The lists are filled only if they are empty, so entries that are already there are not
    // doubled.
    if (m_setList.GetCount() == 0)
        for (UINT text : {27455u, 27456u})
            m_setList.AddString(DevelopText(text));
    if (m_channelList.GetCount() == 0)
        for (UINT text : {27457u, 27458u, 27459u, 27460u})
            m_channelList.AddString(DevelopText(text));
    m_channelList.SetCurSel(0);
    m_setList.SetCurSel(0);
    m_spinBlack.SetRange32(0, 255);
    m_spinWhite.SetRange32(0, 255);
    m_spinGamma.SetRange32(0, 10);
    m_black.SetMaxWholeDigits(3);
    m_black.SetMaxDecimalPlaces(0);
    m_white.SetMaxWholeDigits(3);
    m_white.SetMaxDecimalPlaces(0);
    m_gamma.SetMaxWholeDigits(2);
    m_gamma.SetMaxDecimalPlaces(2);
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveSetChannel, 0, m_channelCode);
        // A histogram may have arrived before the dialog existed. ShowCurvesHistogram kept a copy,
        // which is handed to the control now.
        if (m_hasHistogram)
            ::SendMessageW(m_curve, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&m_histogram));
        ::SendMessageW(m_curve, kCurveShowHistogram, 0, 1);
    }
    Refresh();
    return FALSE;
}

// Sends the shown channel's nodes to the curve control. A channel without nodes sends nothing, so
// callers that switch channels reset the control first, or the previous curve would stay.
void CDevelopCurvesGroup::LoadNodes()
{
    const CDevelopCurveChannel& c = Shown();
    if (c.nodeCount <= 0 || !m_curve)
        return;
    std::vector<POINT> points(size_t(std::min(c.nodeCount, 256)));
    // Nodes are fractions with y upwards, while control pixels count y downwards. In a 200 by 100
    // control the node (0.25, 0.75) goes to pixel (50, 25), and ReadNodes turns that pixel back
    // into (0.25, 0.75).
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = POINT{LONG(c.nodesX[i] * m_curveWidth + 0.5), LONG((1.0 - c.nodesY[i]) * m_curveHeight + 0.5)};
    ::SendMessageW(m_curve, kCurveSetPoints, points.size(), reinterpret_cast<LPARAM>(points.data()));
    ::SendMessageW(m_curve, kCurveSetGamma, 0, reinterpret_cast<LPARAM>(&c.gamma));
}

// The reverse of LoadNodes: takes the points from the control into the shown channel. With
// writeEdits the black and white edits follow as well; the Move methods pass FALSE because their
// callers handle the edits.
void CDevelopCurvesGroup::ReadNodes(BOOL writeEdits)
{
    if (!m_curve)
        return;
    int count = 0;
    POINT points[256] = {};
    ::SendMessageW(m_curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
    RECT r{};
    ::GetClientRect(m_curve, &r);
    // At least 1, so a control without area cannot cause a division by zero.
    const int w = std::max<int>(1, r.right), h = std::max<int>(1, r.bottom);
    count = std::clamp(count, 0, 256);
    CDevelopCurveChannel& c = Shown();
    // For channel code 3 the end nodes also define the black and white points. In a 200 pixel wide
    // control, a first node at x = 50 gives int(63.75 + 0.5) = 64. This overwrites both stored
    // values, which is why callers that know the exact level assign it again afterwards.
    if (count >= 2 && m_channelCode == 3)
    {
        c.blackPoint = int(double(points[0].x) / w * 255.0 + 0.5);
        c.whitePoint = int(double(points[count - 1].x) / w * 255.0 + 0.5);
        if (writeEdits)
        {
            // While m_updating is above zero, WindowProc ignores EN_CHANGE, so text written by the
            // code is not taken for typing. It is a counter and not a flag because such sections
            // nest, as in OnSetChanged around WriteEdits.
            ++m_updating;
            m_black.SetWindowText(IntText(c.blackPoint));
            m_white.SetWindowText(IntText(c.whitePoint));
            --m_updating;
        }
    }
    c.nodeCount = count;
    for (int i = 0; i < count; ++i)
    {
        c.nodesX[i] = double(points[i].x) / w;
        c.nodesY[i] = 1.0 - double(points[i].y) / h;
    }
}

// Takes points in control pixels and then sends the group the control's own change message, so the
// new curve goes through the same steps as one drawn by hand. Fewer than two points are ignored.
void CDevelopCurvesGroup::SetCurvePoints(const std::vector<POINT>& points)
{
    if (!m_curve || points.size() < 2)
        return;
    ::SendMessageW(m_curve, kCurveSetPoints, points.size(), reinterpret_cast<LPARAM>(points.data()));
    ::SendMessageW(m_hWnd, kCurveChanged, 0, 0);
}

// Moves the first node to level v and reads the nodes back. With a 200 pixel wide control, v = 100
// goes to pixel 78, which ReadNodes would turn back into level 99 for channel code 3. Callers
// therefore store v again after this call.
void CDevelopCurvesGroup::MoveBlackPoint(int v)
{
    if (!m_curve)
        return;
    int count = 0;
    POINT points[256] = {};
    ::SendMessageW(m_curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
    if (count < 2)
        return;
    // Level 255 would land on m_curveWidth, one past the last pixel, so it is held at m_curveWidth
    // - 1.
    points[0].x = std::min<LONG>(LONG(v / 255.0 * m_curveWidth + 0.5), m_curveWidth - 1);
    // The second node is pushed one pixel to the right when the first reaches it, so the two do
    // not share an x.
    if (points[0].x >= points[1].x)
        points[1].x = points[0].x + 1;
    ::SendMessageW(m_curve, kCurveSetPoints, WPARAM(count), reinterpret_cast<LPARAM>(points));
    ReadNodes(FALSE);
}

// The counterpart of MoveBlackPoint for the last node, with the same rounding through pixels. Here
// the moved node gives way and the others stay: it stops one pixel to the right of the node before
// it.
void CDevelopCurvesGroup::MoveWhitePoint(int v)
{
    if (!m_curve)
        return;
    int count = 0;
    POINT points[256] = {};
    ::SendMessageW(m_curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
    if (count < 2)
        return;
    points[count - 1].x = std::max<LONG>(LONG(v / 255.0 * m_curveWidth + 0.5), points[count - 2].x + 1);
    ::SendMessageW(m_curve, kCurveSetPoints, WPARAM(count), reinterpret_cast<LPARAM>(points));
    ReadNodes(FALSE);
}

// Puts the shown channel's levels and gamma into the edits and spins. Text that is already right
// is left alone, and m_updating keeps the writes from coming back as typed input.
void CDevelopCurvesGroup::WriteEdits()
{
    const CDevelopCurveChannel& c = Shown();
    ++m_updating;
    const CString b = IntText(c.blackPoint), w = IntText(c.whitePoint), g = GammaText(c.gamma);
    if (GetEditText(kEditBlack) != b)
        m_black.SetWindowText(b);
    if (GetEditText(kEditWhite) != w)
        m_white.SetWindowText(w);
    if (GetEditText(kEditGamma) != g)
        m_gamma.SetWindowText(g);
    // BlackLostFocus and WhiteLostFocus take their limits from these spin positions, so they must
    // follow the stored levels.
    m_spinBlack.SetPos32(c.blackPoint);
    m_spinWhite.SetPos32(c.whitePoint);
    --m_updating;
}

CString CDevelopCurvesGroup::GetEditText(UINT id)
{
    WCHAR t[64] = {};
    GetDlgItemTextW(m_hWnd, int(id), t, 64);
    return t;
}

void CDevelopCurvesGroup::UpdateMarker()
{
    if (!m_marker.m_hWnd)
        return;
    const CDevelopCurveChannel& c = Shown();
    m_marker.SetMarkers(c.blackPoint, c.whitePoint, c.gamma);
    m_marker.Invalidate(FALSE);
}

// Brings the controls in line with the set now selected in the list. With notify a render is
// forced; loading settings passes FALSE, since nothing was edited.
void CDevelopCurvesGroup::OnSetChanged(BOOL notify)
{
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveSetChannel, 0, m_channelCode);
        ::SendMessageW(m_curve, kCurveReset, 0, 0);
    }
    LoadNodes();
    ++m_updating;
    WriteEdits();
    --m_updating;
    UpdateMarker();
    const BOOL camera = IsCameraSetShown();
    const int show = camera ? SW_HIDE : SW_SHOW;
    // The level controls act on the tone curves, so they are hidden while the camera's set is
    // shown.
    for (UINT id : {UINT(kEditBlack), UINT(kEditWhite), UINT(kEditGamma), UINT(kSpinBlack), UINT(kSpinWhite),
                    UINT(kSpinGamma), UINT(kBtnAutomatic), UINT(kMarker), 26980u, 26981u, 26982u})
        ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), show);
    if (m_curve)
        ::EnableWindow(m_curve, camera ? FALSE : TRUE); // the camera's curves are shown, not edited
    if (m_pCallback)
        m_pCallback->SetCameraCurveMode(camera);
    if (notify)
        NotifyChange(kChangeForceRender);
}

void CDevelopCurvesGroup::SelectSet(int set)
{
    m_setList.SetCurSel(set);
    OnSetChanged(TRUE);
}

void CDevelopCurvesGroup::OnChannelChanged()
{
    // The automatic levels follow the chosen channel too. No selection (CB_ERR) is clamped to the
    // first entry.
    m_channelCode = m_autoChannelCode = kChannelCodes[std::clamp(m_channelList.GetCurSel(), 0, 3)];
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveSetChannel, 0, m_channelCode);
        ::SendMessageW(m_curve, kCurveReset, 0, 0);
    }
    LoadNodes();
    WriteEdits();
    UpdateMarker();
}

void CDevelopCurvesGroup::SelectChannel(int position)
{
    m_channelList.SetCurSel(position);
    OnChannelChanged();
}

// Redraws the controls from the stored curves without it counting as an edit. The earlier
// interactive state is put back at the end instead of being set to TRUE, so a caller that had
// turned it off keeps it off.
void CDevelopCurvesGroup::Refresh()
{
    const BOOL interactive = m_bInteractive;
    SetInteractive(FALSE);
    UpdateMarker();
    LoadNodes();
    // Looks up the list position that belongs to the current channel code; a code without a match
    // selects the first entry.
    int position = 0;
    for (int i = 0; i < 4; ++i)
        if (kChannelCodes[i] == m_channelCode)
            position = i;
    if (m_channelList.m_hWnd)
        m_channelList.SetCurSel(position);
    WriteEdits();
    SetInteractive(interactive);
}

// The group becomes active only through a change made while it is interactive, so filling in the
// controls from code does not switch it on. The change is notified in either case.
void CDevelopCurvesGroup::Edited()
{
    if (m_bInteractive)
        CDevelopGroup::SetActive(TRUE);
    NotifyChange(kChangeOrdinary);
}

// Black must stay at least two levels below white: with white at 200, 198 is taken and 199
// refused. A refused value changes nothing, so a half-typed number leaves the curve as it was.
BOOL CDevelopCurvesGroup::TypeBlack(int v)
{
    CDevelopCurveChannel& c = Shown();
    if (v < 0 || v > c.whitePoint - 2)
        return FALSE;
    c.blackPoint = v;
    MoveBlackPoint(v);
    // MoveBlackPoint reads the level back from a pixel position and may be off by one, so the
    // typed value is stored again.
    c.blackPoint = v;
    UpdateMarker();
    Edited();
    return TRUE;
}

// The mirror of TypeBlack: white runs from two above black up to 255, and is stored again after
// the move for the same reason.
BOOL CDevelopCurvesGroup::TypeWhite(int v)
{
    CDevelopCurveChannel& c = Shown();
    if (v < c.blackPoint + 2 || v >= 256)
        return FALSE;
    c.whitePoint = v;
    MoveWhitePoint(v);
    c.whitePoint = v;
    UpdateMarker();
    Edited();
    return TRUE;
}

// Gamma is kept between 0.1 and 10.0, both included. It moves no nodes, so the control is sent
// just the new value.
BOOL CDevelopCurvesGroup::TypeGamma(double g)
{
    if (g < 0.1 || g > 10.0)
        return FALSE;
    Shown().gamma = g;
    UpdateMarker();
    Edited();
    if (m_curve)
        ::SendMessageW(m_curve, kCurveSetGamma, 0, reinterpret_cast<LPARAM>(&Shown().gamma));
    return TRUE;
}

// Brings the text into range when the edit loses the focus, as TypeBlack refuses values outside it
// without touching the text. With the white spin at 200, a typed 230 becomes 198 and a negative
// number becomes 0.
void CDevelopCurvesGroup::BlackLostFocus()
{
    int v = int(EditNumber(m_black.m_hWnd));
    const int limit = m_spinWhite.GetPos32() - 2;
    v = v > limit ? limit : v < 0 ? 0 : v;
    ++m_updating;
    m_black.SetWindowText(IntText(v));
    --m_updating;
}

// The same for white: 300 becomes 255, and with the black spin at 50 a typed 20 becomes 52.
void CDevelopCurvesGroup::WhiteLostFocus()
{
    int v = int(EditNumber(m_white.m_hWnd));
    const int floor = m_spinBlack.GetPos32() + 2;
    v = v >= 256 ? 255 : v < floor ? floor : v;
    ++m_updating;
    m_white.SetWindowText(IntText(v));
    --m_updating;
}

// Sets black and white where the histogram really begins and ends, passing over a 0.01% tail at
// each side so that a few stray pixels do not decide the level. Does nothing until
// ShowCurvesHistogram has supplied a valid histogram.
void CDevelopCurvesGroup::AutomaticLevels(BOOL black, BOOL white)
{
    if (!m_hasHistogram || !m_histogram.IsValid())
        return;
    const bool colour = !(m_pCallback && m_pCallback->IsGreyscaleImage());
    auto levelFrom = [&](int code, bool dark) {
        // The codes run red, blue, green here, so 1 is blue and 2 is green. Other codes use the
        // luminance counts.
        const DWORD* counts = code == 0   ? m_histogram.GetRedCounts()
                              : code == 1 ? m_histogram.GetBlueCounts()
                              : code == 2 ? m_histogram.GetGreenCounts()
                                          : m_histogram.GetLuminanceCounts();
        const int bins = m_histogram.GetBinCount();
        double total = 0;
        for (int i = 0; i < bins; ++i)
            total += counts[i];
        // With 1,000,000 counted pixels the target is 100, and the scan stops at the first bin
        // where the running sum goes beyond it.
        const double target = total * 0.0001;
        double sum = 0;
        for (int k = 0; k < bins; ++k)
        {
            const int i = dark ? k : bins - 1 - k;
            sum += counts[i];
            // Bins are scaled to 256 levels: with 1024 bins, bin 40 gives level 10 and bin 1023
            // gives 255.
            if (sum > target)
                return i * 256 / std::max(1, bins);
        }
        // Reached when the sum does not pass the target, as with an empty histogram; the full
        // range is kept.
        return dark ? 0 : 255;
    };
    CDevelopCurveChannel& c = Shown();
    if (black)
    {
        // For code 3 on a colour image, the darkest start of the three channels counts, and
        // further down the brightest end, so that no single channel is cut more than its tail. A
        // greyscale image uses the luminance counts.
        int level = m_autoChannelCode == 3 && colour
                        ? std::min({levelFrom(0, true), levelFrom(1, true), levelFrom(2, true)})
                        : levelFrom(m_autoChannelCode, true);
        // Keeps the gap of two levels that TypeBlack also demands.
        level = std::min(level, c.whitePoint - 2);
        ++m_updating;
        m_black.SetWindowText(IntText(level));
        --m_updating;
        c.blackPoint = level;
        MoveBlackPoint(level);
        c.blackPoint = level;
    }
    if (white)
    {
        int level = m_autoChannelCode == 3 && colour
                        ? std::max({levelFrom(0, false), levelFrom(1, false), levelFrom(2, false)})
                        : levelFrom(m_autoChannelCode, false);
        // Uses the black point as just set above, so black has to be handled before white.
        level = std::max(level, c.blackPoint + 2);
        ++m_updating;
        m_white.SetWindowText(IntText(level));
        --m_updating;
        c.whitePoint = level;
        MoveWhitePoint(level);
        c.whitePoint = level;
    }
    UpdateMarker();
    Edited();
}

void CDevelopCurvesGroup::ControlsToParams(CDevelopParams* out)
{
    for (int i = 0; i < 4; ++i)
    {
        out->toneCurves[i] = m_tone[i];
        out->cameraCurves[i] = m_camera[i];
    }
    // One active state covers both sets, and both flags are written from it. ParamsToControls
    // therefore treats the group as active if either flag is set.
    out->toneCurvesActive = m_bActive ? 1 : 0;
    out->cameraCurvesActive = m_bActive ? 1 : 0;
}

// Loads both sets without raising an edit. Null flags mean that everything applies; otherwise the
// group is skipped when neither of its two flags is set.
void CDevelopCurvesGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->toneCurves && !flags->cameraCurves)
        return;
    SetInteractive(FALSE);
    CopyCurves(*p, FALSE, m_tone);
    bool cameraHasNodes = true;
    for (int i = 0; i < 4; ++i)
        cameraHasNodes = cameraHasNodes && p->cameraCurves[i].nodeCount > 0;
    // The stored camera curves are used only for a raw image, when they are active and each of the
    // four channels has nodes. Failing one of these, the defaults are taken and the list leaves
    // the camera entry.
    if (IsRawImage() && p->cameraCurvesActive && cameraHasNodes)
        CopyCurves(*p, TRUE, m_camera);
    else
    {
        for (int i = 0; i < 4; ++i)
            m_camera[i] = m_defaultCamera[i];
        if (m_setList.m_hWnd && m_setList.GetCurSel() == 1)
            m_setList.SetCurSel(0);
    }
    OnSetChanged(FALSE);
    Refresh();
    CDevelopGroup::SetActive(p->toneCurvesActive || p->cameraCurvesActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

// Clears the whole set and then raises just the flags this group owns, so the result names exactly
// its settings. The other groups here do the same.
void CDevelopCurvesGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.toneCurves = out.cameraCurves = 1;
}

void CDevelopCurvesGroup::PrepareForImage()
{
    auto defaults = std::make_unique<CDevelopParams>();
    CopyCurves(*defaults, TRUE, m_defaultCamera);
    if (m_setList.m_hWnd)
    {
        m_setList.ShowWindow(IsRawImage() ? SW_SHOW : SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, kLabelSet), IsRawImage() ? SW_SHOW : SW_HIDE);
    }
}

void CDevelopCurvesGroup::OnSettingsLoaded()
{
    RefreshCurves();
    if (!IsRawImage() && m_setList.m_hWnd)
    {
        // An image that is not raw has no camera set to show, so the list goes back to the tone
        // curves. Interaction is off meanwhile, so this does not activate the group.
        m_setList.SetCurSel(0);
        SetInteractive(FALSE);
        OnSetChanged(FALSE);
        SetInteractive(TRUE);
    }
    if (m_setList.m_hWnd)
    {
        m_setList.ShowWindow(IsRawImage() ? SW_SHOW : SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, kLabelSet), IsRawImage() ? SW_SHOW : SW_HIDE);
    }
    if (m_pCallback && m_pCallback->IsGreyscaleImage() && m_channelList.m_hWnd)
    {
        m_channelList.ShowWindow(SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, kLabelChannel), SW_HIDE);
        m_channelCode = 3;
        Refresh();
    }
}

// Takes the camera's default curves from the callback once they are available. The working set is
// filled only if its first channel has no nodes, so curves already loaded are kept, and the change
// is notified without a render.
void CDevelopCurvesGroup::RefreshCurves()
{
    const CDevelopParams* defaults = m_pCallback ? m_pCallback->GetCameraCurveDefaults() : nullptr;
    if (!defaults)
        return;
    CopyCurves(*defaults, TRUE, m_defaultCamera);
    if (m_camera[0].nodeCount == 0)
    {
        CopyCurves(*defaults, TRUE, m_camera);
        SetInteractive(FALSE);
        NotifyChange(kChangeNoRender);
        SetInteractive(TRUE);
    }
}

void CDevelopCurvesGroup::ShowCurvesHistogram(const CImageHistogram* histogram)
{
    // An unchanged histogram is dropped early, which saves the copy and the repaint.
    if (!histogram || (m_hasHistogram && m_histogram.Equals(*histogram)))
        return;
    // The group keeps its own copy: the control is given the address of this member, and
    // AutomaticLevels counts from it later.
    m_histogram.CopyFrom(*histogram);
    m_hasHistogram = TRUE;
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&m_histogram));
        ::SendMessageW(m_curve, kCurveShowHistogram, 0, 1);
        ::InvalidateRect(m_curve, nullptr, FALSE);
    }
}

// Edits, marker, curve and spin all end here. Each path updates the stored channel first and then
// the other controls, with m_updating or the interactive state stopping the echoes.
LRESULT CDevelopCurvesGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kCurveChanged:
        ReadNodes(TRUE);
        UpdateMarker();
        Edited();
        return 0;
    case WM_MARKER_MOVED:
    {
        // The low word names the handle and the high word holds its position, cast to short so
        // that a negative value keeps its sign.
        const int handle = LOWORD(lParam), position = short(HIWORD(lParam));
        CDevelopCurveChannel& c = Shown();
        ++m_updating;
        if (handle == CHistogramMarker::kBlack)
        {
            m_black.SetWindowText(IntText(position));
            c.blackPoint = position;
            MoveBlackPoint(position);
            // Stored again because MoveBlackPoint may have rounded it through a pixel position.
            c.blackPoint = position;
        }
        else if (handle == CHistogramMarker::kWhite)
        {
            m_white.SetWindowText(IntText(position));
            c.whitePoint = position;
            MoveWhitePoint(position);
            c.whitePoint = position;
        }
        else if (handle == CHistogramMarker::kMiddle)
        {
            // The marker's gamma is rounded to the two decimals that GammaText shows, so a dragged
            // 1.2345 is stored as 1.23 and the edit and the curve agree.
            c.gamma = EditNumber(nullptr) + std::round(m_marker.GetGamma() * 100.0) / 100.0;
            m_gamma.SetWindowText(GammaText(c.gamma));
            if (m_curve)
                ::SendMessageW(m_curve, kCurveSetGamma, 0, reinterpret_cast<LPARAM>(&c.gamma));
        }
        --m_updating;
        Edited();
        return 0;
    }
    case WM_COMMAND:
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == CBN_SELCHANGE && id == kListSet)
        {
            OnSetChanged(TRUE);
            return 0;
        }
        if (code == CBN_SELCHANGE && id == kListChannel)
        {
            OnChannelChanged();
            return 0;
        }
        if (code == BN_CLICKED && id == kBtnAutomatic)
        {
            AutomaticLevels(TRUE, TRUE);
            return 0;
        }
        // Handles typing only; text set by the code arrives with m_updating raised and is skipped.
        if (code == EN_CHANGE && !m_updating)
        {
            if (id == kEditBlack)
                TypeBlack(int(EditNumber(m_black.m_hWnd)));
            else if (id == kEditWhite)
                TypeWhite(int(EditNumber(m_white.m_hWnd)));
            else if (id == kEditGamma)
                TypeGamma(EditNumber(m_gamma.m_hWnd));
        }
        if (code == EN_KILLFOCUS)
        {
            if (id == kEditBlack)
                BlackLostFocus();
            else if (id == kEditWhite)
                WhiteLostFocus();
            else if (id == kEditGamma)
            {
                const double g = std::clamp(EditNumber(m_gamma.m_hWnd), 0.1, 10.0);
                // Written without raising m_updating, so the EN_CHANGE that follows reaches
                // TypeGamma and the corrected value is applied.
                m_gamma.SetWindowText(GammaText(g));
            }
        }
        break;
    }
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kSpinGamma && header->code == UDN_DELTAPOS)
        {
            const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Gamma has fractions, which the spin's whole-number position cannot hold, so a step
            // of 1 is turned into 0.01 and added to the edit's text. The text change then runs
            // through TypeGamma.
            const double g = EditNumber(m_gamma.m_hWnd) + delta->iDelta / 100.0;
            if (g >= 0.1 && g <= 10.0)
                m_gamma.SetWindowText(GammaText(g));
            // A nonzero answer to UDN_DELTAPOS stops the spin from moving its own position.
            return 1;
        }
        break;
    }
    default: break;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- white balance ----

int CDevelopColorGroup::SliderToTemperature(int p)
{
    // The slider's 201 positions are split into ten segments of 20 steps between neighbouring
    // anchors. Within a segment the fraction is squared, giving finer steps near its lower anchor.
    // Position 30 is q = 130, so s = 6 and f = 0.5, a quarter of the way from anchor 6 to anchor
    // 7.
    const int q = std::clamp(p, -100, 100) + 100;
    int s = q / 20;
    double f = (q - 20.0 * s) / 20.0;
    if (s >= 10)
        s = 10, f = 1.0;
    const int next = kAnchors[std::min(s + 1, 10)];
    if (s == 10)
        return kAnchors[10];
    return kAnchors[s] + int(f * f * (next - kAnchors[s]) + 0.5);
}

// The inverse of SliderToTemperature: finds the segment and takes the square root of the fraction.
// A quarter of the way from anchor 6 to 7 gives 20 * 6.5 = 130, which is position 30. Positions
// are whole, so a temperature may not survive the round trip exactly.
int CDevelopColorGroup::TemperatureToSlider(int kelvin)
{
    // Clamping keeps the square root's argument between 0 and 1 and the segment index inside the
    // table.
    const int k = std::clamp(kelvin, kAnchors[0], kAnchors[10]);
    int j = 1;
    while (j < 10 && kAnchors[j] < k)
        ++j;
    const int i = j - 1;
    const double x = 20.0 * (i + std::sqrt(double(k - kAnchors[i]) / (kAnchors[i + 1] - kAnchors[i])));
    return ToneNearest(x) - 100;
}

CFancySlider& CDevelopColorGroup::GetSlider(UINT id)
{
    return id == kSliderTint ? m_tint : id == kSliderStrength ? m_strength : m_temperature;
}

BOOL CDevelopColorGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    m_temperature.SubclassDlgItem(kSliderTemperature, this);
    m_tint.SubclassDlgItem(kSliderTint, this);
    m_strength.SubclassDlgItem(kSliderStrength, this);
    m_swatch.SubclassDlgItem(kSwatch, this);
    FillWhiteBalanceList();
    InitFancySlider(m_temperature, -100, 100, 0, kSliderLookTemperature);
    InitFancySlider(m_tint, -100, 100, 0, kSliderLookTint);
    InitFancySlider(m_strength, 0, 100, 100, kSliderLookStrength);
    m_swatch.ShowWindow(SW_HIDE);
    UpdateTemperatureCaption();
    return FALSE;
}

// The rows as listed, top to bottom. Row numbers are not list positions, because some rows are
// left out for some images.
std::vector<int> CDevelopColorGroup::GetListRows()
{
    std::vector<int> rows;
    for (int i = 0; i < m_list.GetCount(); ++i)
        rows.push_back(int(m_list.GetItemData(i)));
    return rows;
}

int CDevelopColorGroup::PositionOfRow(int row)
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (int(m_list.GetItemData(i)) == row)
            return i;
    return CB_ERR;
}

// An empty selection counts as the custom row.
int CDevelopColorGroup::GetSelectedRow()
{
    const int position = m_list.GetCurSel();
    return position == CB_ERR ? kRowCustom : int(m_list.GetItemData(position));
}

// Selects without applying the row's values, which is the work of OnListChanged. A row that is not
// listed becomes the custom one, and m_presetRow takes the row really selected. The strength
// slider is disabled for the as-shot row.
void CDevelopColorGroup::SelectRow(int row)
{
    int position = PositionOfRow(row);
    if (position == CB_ERR)
        position = PositionOfRow(kRowCustom);
    m_list.SetCurSel(position);
    m_presetRow = GetSelectedRow();
    m_strength.EnableWindow(m_presetRow != kRowAsShot);
}

void CDevelopColorGroup::FillWhiteBalanceList()
{
    // Each item carries its row, so that a list without the as-shot row
    // (no file information) still names the rows it shows.
    CImageFileInfo record;
    const BOOL info = m_pCallback ? (m_pCallback->GetImageFileInfo(&record) != 0) : FALSE;
    const BOOL raw = IsRawImage();
    m_list.ResetContent();
    auto add = [&](int row) {
        CString text = DevelopText(kRows[row].text);
        if (row == kRowAsShot && info && record.lightSource >= 1 && record.lightSource <= 7)
        {
            // Indexed by the record's light source, which the test above limits to 1 to 7; entry 0
            // is a filler.
            static constexpr UINT kLightTexts[8] = {0, 26985, 27017, 27019, 26992, 26951, 27020, 27064};
            CString more;
            more.Format(u" (%s)", DevelopText(kLightTexts[record.lightSource]).GetString());
            text += more;
        }
        const int i = m_list.AddString(text);
        m_list.SetItemData(i, DWORD_PTR(row));
    };
    if (info || raw)
        add(kRowAsShot);
    add(kRowAutomatic);
    if (raw)
        for (int row = 2; row <= 7; ++row)
            add(row);
    // The custom row is added for each kind of image, since SelectRow falls back on it.
    add(kRowCustom);
    // ResetContent dropped the selection, so the remembered row is chosen again, or the custom one
    // if the new list lacks it.
    SelectRow(m_presetRow);
}

// Kelvin are shown just for raw images. The figure is computed from the slider position, so it is
// the value that ControlsToParams will store.
void CDevelopColorGroup::UpdateTemperatureCaption()
{
    m_caption = DevelopText(kTextTemperature);
    if (IsRawImage())
    {
        CString k;
        k.Format(u" = %d K", SliderToTemperature(m_temperature.GetPos()));
        m_caption += k;
    }
    if (m_temperature.m_hWnd)
    {
        m_temperature.SetLabel(m_caption.GetString());
        m_temperature.Invalidate(FALSE);
    }
}

void CDevelopColorGroup::SetSliders(int temperature, int tint)
{
    m_temperature.SetPos(TemperatureToSlider(temperature));
    m_tint.SetPos(tint);
    UpdateTemperatureCaption();
}

// A fixed row is recognised only if temperature and tint both match exactly. The parameters do not
// record that a balance was automatic, so one of those comes back under whichever row this finds.
int CDevelopColorGroup::FindWhiteBalancePreset(const CDevelopParams& p)
{
    if (p.whiteBalanceAsShot)
        return kRowAsShot;
    if (!IsRawImage())
        return kRowCustom;
    for (int row = 2; row <= 7; ++row)
        if (kRows[row].temperature == p.whiteBalanceTemperature && kRows[row].tint == p.whiteBalanceTint)
            return row;
    return kRowCustom;
}

void CDevelopColorGroup::ControlsToParams(CDevelopParams* out)
{
    out->whiteBalanceActive = m_bActive ? 1 : 0;
    out->whiteBalanceAsShot = GetSelectedRow() == kRowAsShot ? 1 : 0;
    out->whiteBalanceTemperature = SliderToTemperature(m_temperature.GetPos());
    out->whiteBalanceTint = m_tint.GetPos();
    out->whiteBalanceStrength = m_strength.GetPos();
}

// Loads the settings as a non-edit: with interaction off, slider messages cannot switch the row to
// custom. As-shot settings use the camera's values held here and not the stored temperature and
// tint.
void CDevelopColorGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->whiteBalance)
        return;
    SetInteractive(FALSE);
    m_picked = m_customPicked = FALSE;
    if (p->whiteBalanceAsShot)
        SetSliders(m_asShotTemperature, m_asShotTint);
    else
        SetSliders(p->whiteBalanceTemperature, p->whiteBalanceTint);
    m_strength.SetPos(p->whiteBalanceStrength);
    SelectRow(FindWhiteBalancePreset(*p));
    if (m_swatch.m_hWnd)
        m_swatch.ShowWindow(m_picked ? SW_SHOW : SW_HIDE);
    CDevelopGroup::SetActive(p->whiteBalanceActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopColorGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.whiteBalance = 1;
}

void CDevelopColorGroup::PrepareForImage()
{
    // -1 marks the automatic balance as not yet computed, so that a new image does not reuse the
    // last one's result.
    m_autoTemperature = m_autoTint = -1;
    m_customTemperature = 4990, m_customTint = 0;
    m_customPicked = FALSE;
    m_customPickedColor = 0;
    m_asShotTemperature = 4990, m_asShotTint = 0;
    m_picked = FALSE;
}

void CDevelopColorGroup::OnSettingsLoaded()
{
    FillWhiteBalanceList();
    UpdateTemperatureCaption();
    const DecoderRawInfo* record = m_pCallback ? m_pCallback->GetRawDecodeData() : nullptr;
    double camera[4] = {};
    if (!record || !m_pCallback->GetCameraWhiteBalance(camera))
        return;
    // These starting values stand in if the search leaves them unchanged; the results are then
    // clamped to what the sliders can show.
    int temperature = 4990, tint = 0;
    FromCameraMultipliers(m_model, camera, *record, &temperature, &tint);
    m_asShotTemperature = std::clamp(temperature, kAnchors[0], kAnchors[10]);
    m_asShotTint = std::clamp(tint, -100, 100);
    // If the as-shot row is already selected, its sliders still hold the values from before this
    // calculation and must be moved.
    if (GetSelectedRow() == kRowAsShot)
    {
        SetInteractive(FALSE);
        SetSliders(m_asShotTemperature, m_asShotTint);
        SetInteractive(TRUE);
    }
}

// Computes the automatic balance once per image and keeps it until PrepareForImage clears it. A
// failure stores nothing, so the next call tries again.
BOOL CDevelopColorGroup::ComputeAutoBalance()
{
    // Only the temperature tells whether there is a result, because -1 is a valid tint.
    if (m_autoTemperature != -1)
        return TRUE;
    if (!m_pCallback)
        return FALSE;
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Puts the old cursor back on each way out, including the early returns below.
    struct Restore
    {
        HCURSOR cursor;
        ~Restore() { ::SetCursor(cursor); }
    } restore{before};
    CDIBPtr source;
    m_pCallback->GetSourceImage(source);
    if (source.IsNull())
        return FALSE;
    int temperature = 4990, tint = 0;
    const DecoderRawInfo* record = m_pCallback->GetRawDecodeData();
    // A raw image with 64-bit data is balanced from its camera channels and the decoder's matrix.
    // Anything else is judged by its colour cast.
    if (IsRawImage() && record && source->GetBitCount() == 64)
    {
        double multipliers[4] = {};
        if (!IP_GreyWorldMultipliers(source, record->colorCount == 4 ? 4 : 3, multipliers))
            return FALSE;
        FromCameraMultipliers(m_model, multipliers, *record, &temperature, &tint);
    }
    else
    {
        double factors[3] = {};
        if (!IP_ColorCastFactors(source, factors))
            return FALSE;
        m_model.FindTemperatureAndTint(factors[0], factors[1], factors[2], &temperature, &tint);
    }
    ++m_autoComputations;
    m_autoTemperature = std::clamp(temperature, kAnchors[0], kAnchors[10]);
    m_autoTint = std::clamp(tint, -100, 100);
    return TRUE;
}

// The row is selected before the sliders move, and interaction is off while they do; otherwise
// WindowProc would take their messages for dragging and select the custom row. OnBalanceEdited
// then reports one single change.
BOOL CDevelopColorGroup::SelectAutoBalance()
{
    if (!ComputeAutoBalance())
        return FALSE;
    SelectRow(kRowAutomatic);
    const BOOL interactive = m_bInteractive;
    SetInteractive(FALSE);
    SetSliders(m_autoTemperature, m_autoTint);
    SetInteractive(interactive);
    OnBalanceEdited(FALSE);
    return TRUE;
}

// The common end of each balance change: it records whether the colour was picked, shows or hides
// the swatch, activates the group and notifies.
void CDevelopColorGroup::OnBalanceEdited(BOOL picked)
{
    m_picked = picked;
    if (picked && m_swatch.m_hWnd)
        m_swatch.Invalidate(FALSE);
    // The custom row remembers its values and picked colour, so that choosing it again after
    // trying another row brings them back.
    if (GetSelectedRow() == kRowCustom)
    {
        m_customTemperature = SliderToTemperature(m_temperature.GetPos());
        m_customTint = m_tint.GetPos();
        m_customPicked = m_picked;
        m_customPickedColor = m_pickedColor;
    }
    if (m_swatch.m_hWnd)
        m_swatch.ShowWindow(m_picked ? SW_SHOW : SW_HIDE);
    CDevelopGroup::SetActive(TRUE);
    NotifyChange(kChangeOrdinary);
}

void CDevelopColorGroup::ChooseRow(int row)
{
    const int position = PositionOfRow(row);
    if (position == CB_ERR)
        return;
    m_list.SetCurSel(position);
    OnListChanged();
}

// Applies the values of the chosen row. The sliders are moved with interaction off, so their
// messages do not change the row back to custom.
void CDevelopColorGroup::OnListChanged()
{
    const int row = GetSelectedRow();
    m_presetRow = row;
    m_strength.EnableWindow(row != kRowAsShot);
    const BOOL interactive = m_bInteractive;
    // If the automatic balance cannot be computed, the row stays selected and the sliders are left
    // as they are.
    if (row == kRowAutomatic)
        SelectAutoBalance();
    else if (row == kRowCustom)
    {
        SetInteractive(FALSE);
        SetSliders(m_customTemperature, m_customTint);
        m_picked = m_customPicked;
        m_pickedColor = m_customPickedColor;
        SetInteractive(interactive);
        OnBalanceEdited(m_customPicked);
    }
    else if (row == kRowAsShot)
    {
        SetInteractive(FALSE);
        SetSliders(m_asShotTemperature, m_asShotTint);
        SetInteractive(interactive);
        OnBalanceEdited(FALSE);
    }
    else
    {
        SetInteractive(FALSE);
        SetSliders(kRows[row].temperature, kRows[row].tint);
        SetInteractive(interactive);
        OnBalanceEdited(FALSE);
    }
}

// The colour comes in as blue, green, red, hence the reversed order for RGB. Interaction is left
// on here, so a slider message during SetSliders still selects the custom row, and m_pickedColor
// must be set before that.
void CDevelopColorGroup::PickImageColor(const BYTE bgr[3])
{
    m_pickedColor = RGB(bgr[2], bgr[1], bgr[0]);
    int temperature = 4990, tint = 0;
    m_model.SetFromColorCast(bgr, &temperature, &tint);
    SetSliders(std::clamp(temperature, kAnchors[0], kAnchors[10]), std::clamp(tint, -100, 100));
    OnBalanceEdited(TRUE);
}

// Balances so that the sampled spot becomes neutral: each channel's multiplier is the largest
// value divided by its own. A sample of {1000, 2000, 500} gives {2, 1, 4}.
void CDevelopColorGroup::PickCameraSample(const WORD sample[4])
{
    const DecoderRawInfo* record = m_pCallback ? m_pCallback->GetRawDecodeData() : nullptr;
    if (!record)
        return;
    const int n = record->colorCount == 4 ? 4 : 3;
    double m = 0;
    for (int c = 0; c < n; ++c)
        m = std::max(m, double(sample[c]));
    double multipliers[4] = {1, 1, 1, 1};
    // A channel at zero has no finite multiplier, so the pick is dropped before anything has
    // changed.
    for (int c = 0; c < n; ++c)
        if (sample[c] == 0)
            return;
        else
            multipliers[c] = m / sample[c];
    int temperature = 4990, tint = 0;
    FromCameraMultipliers(m_model, multipliers, *record, &temperature, &tint);
    // The samples are 16 bits wide, and the high byte is enough for the swatch: 0x8000 shows as
    // 0x80.
    m_pickedColor = RGB(sample[0] >> 8, sample[1] >> 8, sample[2] >> 8);
    SetSliders(std::clamp(temperature, kAnchors[0], kAnchors[10]), std::clamp(tint, -100, 100));
    OnBalanceEdited(TRUE);
}

// Switches the picker on or off and returns the tool current afterwards. If nothing needs to
// change, the current tool is returned as it is, so switching off while another tool is active
// gives back that tool.
CEditViewTool* CDevelopColorGroup::ActivateTool(BOOL on)
{
    if (!m_pCallback)
        return nullptr;
    CEditViewTool* current = m_pCallback->GetCurrentTool();
    // typeid asks for the exact class, so a tool derived from CColorSelectTool does not count as
    // this one.
    const bool ours = current && typeid(*current) == typeid(CColorSelectTool);
    if (ours == (on != FALSE))
        return current;
    if (!on)
    {
        m_pCallback->DestroyTool();
        return nullptr;
    }
    auto* tool = dynamic_cast<CColorSelectTool*>(m_pCallback->CreateTool(kPickerToolKind, kPickerToolHint));
    if (!tool)
        return nullptr;
    // Attached so that the tool's clicks can reach OnNotify.
    tool->Attach(this);
    return tool;
}

// On a raw image the click is ignored, since its balance is computed from camera samples, in
// PickCameraSample.
void CDevelopColorGroup::OnNotify(int code, void* data)
{
    // The picker's click (code 1) hands the colour under the pointer, blue,
    // green, red.
    if (code == 1 && data && !IsRawImage())
        PickImageColor(static_cast<const BYTE*>(data));
}

LRESULT CDevelopColorGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kList && HIWORD(wParam) == CBN_SELCHANGE)
    {
        OnListChanged();
        return 0;
    }
    if (message == kFancySliderChanged)
    {
        const HWND slider = reinterpret_cast<HWND>(wParam);
        if (slider == m_temperature.m_hWnd)
            UpdateTemperatureCaption();
        // Only a user's move turns the row into custom. Moves made by the code have interaction
        // off and just refresh the caption.
        if ((slider == m_temperature.m_hWnd || slider == m_tint.m_hWnd) && m_bInteractive)
        {
            SelectRow(kRowCustom);
            OnBalanceEdited(FALSE);
        }
        else if (slider == m_strength.m_hWnd)
        {
            if (m_swatch.m_hWnd)
                m_swatch.Invalidate(FALSE);
            // Strength does not depend on the row, so the selection stays. The picked state of the
            // custom balance is passed on, which decides whether the swatch remains visible.
            if (m_bInteractive)
                OnBalanceEdited(m_customPicked);
        }
        return 0;
    }
    if (message == WM_DRAWITEM && wParam == kSwatch)
    {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const COLORREF f = m_pickedColor;
        HBRUSH fill = CreateSolidBrush(f);
        FillRect(item->hDC, &item->rcItem, fill);
        DeleteObject(fill);
        const BYTE colour[3] = {GetBValue(f), GetGValue(f), GetRValue(f)};
        BYTE corrected[3] = {};
        // The swatch compares before and after: the whole rectangle has the picked colour, and the
        // lower right triangle has it neutralised at the current strength. Bytes go in and out as
        // blue, green, red.
        IP_NeutralizeColorCast(corrected, m_strength.GetPos(), colour);
        const RECT& r = item->rcItem;
        POINT triangle[3] = {{r.left, r.bottom}, {r.right, r.top}, {r.right, r.bottom}};
        HBRUSH half = CreateSolidBrush(RGB(corrected[2], corrected[1], corrected[0]));
        HGDIOBJ old = SelectObject(item->hDC, half);
        Polygon(item->hDC, triangle, 3);
        // The brush must be out of the device context before it is deleted.
        SelectObject(item->hDC, old);
        DeleteObject(half);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(item->hDC, &r, black);
        DeleteObject(black);
        return TRUE;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}

// ---- colour profile ----

std::vector<std::u16string> CDevelopAdvancedColorGroup::CollectMonitorProfiles(const std::u16string& directory)
{
    // Goes one level deep: the directory first, then its direct sub-folders in sorted order. All
    // .icc files come before the .icm files, and just those whose header marks them as monitor
    // profiles are kept.
    std::vector<std::u16string> out;
    std::vector<std::u16string> folders{directory};
    // The colour directory and its sub-folders, where the packages put their profiles.
    {
        WIN32_FIND_DATAW data{};
        const std::u16string pattern = directory + u"/*";
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find != INVALID_HANDLE_VALUE)
        {
            std::vector<std::u16string> subs;
            do
            {
                const std::u16string name = data.cFileName;
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..")
                    subs.push_back(directory + u"/" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
            std::sort(subs.begin(), subs.end());
            folders.insert(folders.end(), subs.begin(), subs.end());
        }
    }
    for (const WCHAR* extension : {u"*.icc", u"*.icm"})
        for (const std::u16string& folder : folders)
        {
            WIN32_FIND_DATAW data{};
            const std::u16string pattern = folder + u"/" + extension;
            HANDLE find = FindFirstFileW(pattern.c_str(), &data);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do
            {
                // A continue in this loop still runs FindNextFileW in the loop's condition, so
                // skipping an entry moves on to the next.
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                std::u16string path = folder + u"/" + data.cFileName;
                // The size is in bytes and includes the terminator: a path of 10 characters gives
                // 22.
                PROFILE profile{PROFILE_FILENAME, path.data(), DWORD((path.size() + 1) * sizeof(WCHAR))};
                HPROFILE handle = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
                if (!handle)
                    continue;
                PROFILEHEADER header{};
                if (GetColorProfileHeader(handle, &header) && header.phClass == CLASS_MONITOR)
                    out.push_back(path);
                CloseColorProfile(handle);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    return out;
}

CDevelopAdvancedColorGroup::CDevelopAdvancedColorGroup()
{
    // GetColorDirectoryW takes the size in bytes and not in characters. If it fails, m_paths and
    // so the list stay empty.
    WCHAR directory[MAX_PATH] = {};
    DWORD size = sizeof directory;
    if (GetColorDirectoryW(nullptr, directory, &size))
        m_paths = CollectMonitorProfiles(directory);
}

// Lists the file names without their folders. A selection is made only if a name starts with
// "sRGB"; an "Adobe RGB" profile is then preferred to it. The list stays disabled until the check
// box is set.
void CDevelopAdvancedColorGroup::FillList()
{
    m_list.ResetContent();
    CString srgb;
    for (const std::u16string& path : m_paths)
    {
        const size_t slash = path.find_last_of(u'/');
        const CString name(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
        m_list.AddString(name);
        if (name.Left(4) == u"sRGB")
            srgb = name;
    }
    if (!srgb.IsEmpty())
    {
        int item = m_list.FindString(-1, u"Adobe RGB");
        if (item == CB_ERR)
            item = m_list.FindString(-1, srgb);
        m_list.SetCurSel(item == CB_ERR ? 0 : item);
    }
    m_list.EnableWindow(FALSE);
}

BOOL CDevelopAdvancedColorGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    m_check.SubclassDlgItem(kCheck, this);
    m_list.SubclassDlgItem(kList, this);
    FillList();
    return FALSE;
}

void CDevelopAdvancedColorGroup::ControlsToParams(CDevelopParams* out)
{
    out->colorProfileActive = m_bActive ? 1 : 0;
    out->colorProfileUseColorProfile = m_check.GetCheck() == BST_CHECKED ? 1 : 0;
    const int item = m_list.GetCurSel();
    if (item != CB_ERR)
    {
        CString name;
        m_list.GetLBText(item, name);
        // Leaves room for the terminator, which comes from filling the buffer with zeros first. A
        // longer name, or no selection, leaves the name already in the parameters.
        if (name.GetLength() <= kMaxProfileName - 1)
        {
            std::fill(std::begin(out->colorProfileProfileName), std::end(out->colorProfileProfileName), WCHAR(0));
            std::copy(name.GetString(), name.GetString() + name.GetLength(), out->colorProfileProfileName);
        }
    }
}

void CDevelopAdvancedColorGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->colorProfile)
        return;
    SetInteractive(FALSE);
    // FindString matches the beginning of an entry and ignores case. A profile that is not in the
    // list unchecks the box and leaves the list's selection alone.
    const int item = p->colorProfileProfileName[0] ? m_list.FindString(-1, p->colorProfileProfileName) : CB_ERR;
    if (item == CB_ERR)
    {
        m_check.SetCheck(BST_UNCHECKED);
        m_list.EnableWindow(FALSE);
    }
    else
    {
        m_list.SetCurSel(item);
        m_check.SetCheck(p->colorProfileUseColorProfile ? BST_CHECKED : BST_UNCHECKED);
        m_list.EnableWindow(p->colorProfileUseColorProfile ? TRUE : FALSE);
    }
    CDevelopGroup::SetActive(p->colorProfileActive ? TRUE : FALSE);
    SetInteractive(TRUE);
}

void CDevelopAdvancedColorGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.colorProfile = 1;
}

LRESULT CDevelopAdvancedColorGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        if (LOWORD(wParam) == kCheck && HIWORD(wParam) == BN_CLICKED)
        {
            // The list can be used only while the box is checked, the same rule as in
            // ParamsToControls.
            m_list.EnableWindow(m_check.GetCheck() == BST_CHECKED);
            CDevelopGroup::SetActive(TRUE);
            NotifyChange(kChangeOrdinary);
            return 0;
        }
        if (LOWORD(wParam) == kList && HIWORD(wParam) == CBN_SELCHANGE)
        {
            CDevelopGroup::SetActive(TRUE);
            NotifyChange(kChangeOrdinary);
            return 0;
        }
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
