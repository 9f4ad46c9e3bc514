// The colour-by-hue group.
#include "Products/Lumio/edit/developmode/DevelopHSLGroup.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include "Common/imaging/HSLConversion.h"
#include "Common/imaging/HueBands.h"
#include "Common/ui/CurveControl.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Platform/win32/Guid.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr GUID kDragToolKind{0x8917C64A, 0xC3F6, 0x46A5, {0xBB, 0xC2, 0x5E, 0x86, 0x2A, 0x85, 0x5B, 0xF3}};
constexpr ToolInfoRecord kPickerHint{26133, 0, 27383};
// The tab texts: saturation, brightness, hue.
constexpr UINT kTabTexts[3] = {27449, 27450, 27451};
// The sliders' looks: the saturation bands', the other channels', the vertical sliders'.
constexpr int kSaturationLook = 10, kOtherLook = 19, kVerticalLooks[3] = {27, 28, 29};
// Indexed by channel, like the tables above. The channel number is also the tab index, so the
// tables and the tabs must keep one order.
constexpr CurveBackground kBackgrounds[3] = {kCurveHueSaturation, kCurveHueLightness, kCurveHueShifted};

} // namespace

// Turns a stored value into a slider position, for loading settings; SliderValue is used for the
// way back when positions are read.
int CDevelopHSLColorGroup::SliderPosition(int value) { return HueBandSliderPosition(value); }

// Combines the eight band sliders of a channel with its 256 free-form samples into the one curve
// that is shown as reference and stored in the settings.
void CDevelopHSLColorGroup::ChannelCurve(const int sliders[8], const int freeForm[256], float out[256])
{
    HueBandCurve(sliders, freeForm, out);
}

BOOL CDevelopHSLColorGroup::OnInitDialog()
{
    CDevelopGroup::OnInitDialog();
    RegisterCurveControlClass(AfxGetInstanceHandle());
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int i = 0; i < 3; ++i)
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        CString text = DevelopText(kTabTexts[i]);
        // The structure wants a writable pointer although inserting only reads the text. The
        // string lives until the end of this pass, so the pointer is valid during the call.
        item.pszText = const_cast<LPWSTR>(text.GetString());
        m_tabs.InsertItem(i, &item);
    }
    m_tabs.SetCurSel(0);
    m_curve = ::GetDlgItem(m_hWnd, kCurve);
    RECT curve{};
    if (m_curve)
    {
        ::GetWindowRect(m_curve, &curve);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&curve), 2);
        // Square: as high as it is wide.
        const int width = curve.right - curve.left;
        ::SetWindowPos(m_curve, nullptr, 0, 0, width, width, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        curve.bottom = curve.top + width;
        RECT client{};
        ::GetClientRect(m_curve, &client);
        // Measured after the control was made square. Curve nodes are in pixels of this area, and
        // the size converts them to fractions in ControlsToParams and back in ParamsToControls.
        m_curveSize = SIZE{client.right, client.bottom};
    }
    const UINT firsts[3] = {kFirstSaturation, kFirstBrightness, kFirstHue};
    for (int c = 0; c < 3; ++c)
    {
        m_vertical[c].SubclassDlgItem(kVerticalSaturation + c, this);
        InitFancySlider(m_vertical[c], -100, 100, 0, kVerticalLooks[c]);
        for (int n = 0; n < 8; ++n)
        {
            // The control ids of a channel's bands must be consecutive, and so must the looks:
            // band 3 gets look 13 for saturation and 22 for the other two channels.
            m_colors[c][n].SubclassDlgItem(firsts[c] + n, this);
            InitFancySlider(m_colors[c][n], -100, 100, 0, c == kSaturation ? kSaturationLook + n : kOtherLook + n);
        }
    }
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveShowHistogram, 0, 0);
        ::SendMessageW(m_curve, kCurveSetMode, 0, 1);
        ::SendMessageW(m_curve, kCurveShowMarker, 0, 1);
        ::SendMessageW(m_curve, kCurveShowReference, 1, 0);
    }
    SetInteractive(FALSE);
    // ResetCurves has to run before ShowChannel, because it fetches the default nodes that
    // ShowChannel hands to the curve control.
    ResetCurves();
    ShowChannel(kSaturation);
    SetInteractive(TRUE);
    // FALSE tells the dialog manager not to set the default keyboard focus.
    return FALSE;
}

// Puts all three channels back to the start. The single curve control is reset once, and its
// default nodes are read back and copied to each channel. Without the control the count stays 0
// and the node lists are empty.
void CDevelopHSLColorGroup::ResetCurves()
{
    if (m_curve)
        ::SendMessageW(m_curve, kCurveReset, 0, 0);
    int count = 0;
    POINT points[256] = {};
    if (m_curve)
        ::SendMessageW(m_curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
    for (int c = 0; c < 3; ++c)
    {
        m_nodes[c].assign(points, points + std::clamp(count, 0, 256));
        for (int n = 0; n < 8; ++n)
            m_colors[c][n].SetPos(0);
        m_vertical[c].SetPos(0);
        // 128 is the middle of the table, a level free-form curve.
        std::fill(m_samples[c], m_samples[c] + kSamples, 128);
    }
    for (int c = 0; c < 3; ++c)
    {
        int sliders[8] = {};
        ChannelCurve(sliders, m_samples[c], m_curves[c]);
    }
}

// Recomputes a channel's combined curve from its free-form samples and sliders. The control holds
// only the curve of the shown channel, so samples and nodes are read from it for that channel
// alone; the others use what was stored when they were last loaded or shown.
void CDevelopHSLColorGroup::Rebuild(int c)
{
    if (m_curve && c == m_tab)
    {
        ::SendMessageW(m_curve, kCurveGetTable, kSamples, reinterpret_cast<LPARAM>(m_samples[c]));
        int count = 0;
        POINT points[256] = {};
        ::SendMessageW(m_curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
        m_nodes[c].assign(points, points + std::clamp(count, 0, 256));
    }
    int sliders[8];
    for (int n = 0; n < 8; ++n)
        sliders[n] = SliderValue(m_colors[c][n].GetPos());
    ChannelCurve(sliders, m_samples[c], m_curves[c]);
    if (m_curve && c == m_tab)
    {
        int overlay[kSamples];
        // Adding 0.5 before the cut rounds to the nearest whole number: 127.6 becomes 128.
        for (int t = 0; t < kSamples; ++t)
            overlay[t] = int(m_curves[c][t] + 0.5f);
        ::SendMessageW(m_curve, kCurveSetReference, 0, reinterpret_cast<LPARAM>(overlay));
    }
}

// Makes a channel the shown one by loading its nodes into the shared curve control and swapping
// the sliders. The control's contents and m_tab have to change together, since Rebuild stores
// whatever the control holds under m_tab.
void CDevelopHSLColorGroup::ShowChannel(int c)
{
    m_tab = std::clamp(c, 0, 2);
    // Setting the selection from code sends no TCN_SELCHANGE, so this does not lead back into
    // SelectChannel.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != m_tab)
        m_tabs.SetCurSel(m_tab);
    if (m_curve && m_nodes[m_tab].size() >= 2)
        ::SendMessageW(m_curve, kCurveSetPoints, m_nodes[m_tab].size(),
                       reinterpret_cast<LPARAM>(m_nodes[m_tab].data()));
    if (m_curve)
    {
        ::SendMessageW(m_curve, kCurveSetBackground, 0, kBackgrounds[m_tab]);
        ::SendMessageW(m_curve, kCurveSetChannel, 0, m_tab);
        ::SendMessageW(m_curve, kCurveSetOffset, 0, SliderValue(m_vertical[m_tab].GetPos()));
    }
    for (int other = 0; other < 3; ++other)
    {
        const int show = other == m_tab ? SW_SHOW : SW_HIDE;
        m_vertical[other].ShowWindow(show);
        for (int n = 0; n < 8; ++n)
            m_colors[other][n].ShowWindow(show);
    }
    // Comes last because it reads the nodes back from the control; run before they were loaded, it
    // would overwrite this channel with the previous one's curve.
    Rebuild(m_tab);
}

// Drawing is held back while 27 sliders are shown or hidden, then the group is painted once.
void CDevelopHSLColorGroup::SelectChannel(int c)
{
    SetRedraw(FALSE);
    ShowChannel(c);
    SetRedraw(TRUE);
    Invalidate(TRUE);
}

void CDevelopHSLColorGroup::MoveColorSlider(int channel, int band, int position)
{
    // The channel must be shown first, because the handler of the message sent below checks only
    // the sliders of the shown channel. Sending that message takes the move along the same path as
    // a slider's own change notice.
    if (channel != m_tab)
        ShowChannel(channel);
    m_colors[channel][band].SetPos(position);
    ::SendMessageW(m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(m_colors[channel][band].m_hWnd), 0);
}

void CDevelopHSLColorGroup::ControlsToParams(CDevelopParams* p)
{
    p->advancedHSLActive = m_bActive ? 1 : 0;
    int* curves[3] = {p->advancedHSLSaturationCurve, p->advancedHSLBrightnessCurve, p->advancedHSLHueCurve};
    int* sliders[3] = {p->advancedHSLSaturationSliders, p->advancedHSLBrightnessSliders, p->advancedHSLHueSliders};
    int* counts[3] = {&p->advancedHSLNumSaturationNodes, &p->advancedHSLNumBrightnessNodes,
                      &p->advancedHSLNumHueNodes};
    double* xs[3] = {p->advancedHSLSaturationNodesX, p->advancedHSLBrightnessNodesX, p->advancedHSLHueNodesX};
    double* ys[3] = {p->advancedHSLSaturationNodesY, p->advancedHSLBrightnessNodesY, p->advancedHSLHueNodesY};
    int* verticals[3] = {&p->advancedHSLVerticalSaturation, &p->advancedHSLVerticalBrightness,
                         &p->advancedHSLVerticalHue};
    // The lower bound of 1 avoids dividing by zero if the curve control was not found and the size
    // stayed empty.
    const double w = std::max<LONG>(1, m_curveSize.cx), h = std::max<LONG>(1, m_curveSize.cy);
    for (int c = 0; c < 3; ++c)
    {
        // The settings hold the distance from the middle line, with smaller table values counting
        // as positive: 128 is stored as 0 and 100 as 28.
        for (int t = 0; t < kSamples; ++t)
            curves[c][t] = int(128.0f - m_curves[c][t] + 0.5f);
        for (int n = 0; n < 8; ++n)
            sliders[c][n] = SliderValue(m_colors[c][n].GetPos());
        *counts[c] = int(m_nodes[c].size());
        for (size_t i = 0; i < m_nodes[c].size() && i < 256; ++i)
        {
            // Fractions make the nodes independent of the control's size: x 64 in a width of 256
            // is stored as 0.25.
            xs[c][i] = m_nodes[c][i].x / w;
            ys[c][i] = m_nodes[c][i].y / h;
        }
        *verticals[c] = SliderValue(m_vertical[c].GetPos());
    }
}

// Loads all three channels through the one curve control, in two passes: first nodes and samples,
// then sliders and combined curves. Null flags mean that the settings apply; flags without this
// group's bit leave the controls untouched.
void CDevelopHSLColorGroup::ParamsToControls(const CDevelopParams* p, const CDevelopSettingsFlags* flags)
{
    if (flags && !flags->advancedHSL)
        return;
    SetInteractive(FALSE);
    // Turning redraw back on also marks a window as visible in Windows, so a collapsed group,
    // whose window is hidden, is left out.
    const BOOL redraw = m_pContainer && !m_pContainer->IsGroupCollapsed(this);
    if (redraw)
        SetRedraw(FALSE);
    // Gives every channel default nodes first; a channel whose stored count is outside 2 to 256
    // keeps them.
    ResetCurves();
    const int verticals[3] = {p->advancedHSLVerticalSaturation, p->advancedHSLVerticalBrightness,
                              p->advancedHSLVerticalHue};
    const int counts[3] = {p->advancedHSLNumSaturationNodes, p->advancedHSLNumBrightnessNodes,
                           p->advancedHSLNumHueNodes};
    const double* xs[3] = {p->advancedHSLSaturationNodesX, p->advancedHSLBrightnessNodesX, p->advancedHSLHueNodesX};
    const double* ys[3] = {p->advancedHSLSaturationNodesY, p->advancedHSLBrightnessNodesY, p->advancedHSLHueNodesY};
    const int* sliders[3] = {p->advancedHSLSaturationSliders, p->advancedHSLBrightnessSliders,
                             p->advancedHSLHueSliders};
    for (int c = 0; c < 3; ++c)
    {
        m_vertical[c].SetPos(SliderPosition(verticals[c]));
        if (counts[c] >= 2 && counts[c] <= 256)
        {
            m_nodes[c].resize(size_t(counts[c]));
            for (int i = 0; i < counts[c]; ++i)
                m_nodes[c][size_t(i)] = POINT{LONG(m_curveSize.cx * xs[c][i]), LONG(m_curveSize.cy * ys[c][i])};
        }
        // The control serves as calculator here: it gets each channel's nodes in turn and returns
        // the 256 samples, which Rebuild could later read only for the shown channel.
        if (m_curve && m_nodes[c].size() >= 2)
        {
            ::SendMessageW(m_curve, kCurveSetPoints, m_nodes[c].size(), reinterpret_cast<LPARAM>(m_nodes[c].data()));
            ::SendMessageW(m_curve, kCurveGetTable, kSamples, reinterpret_cast<LPARAM>(m_samples[c]));
        }
    }
    // Saturation comes last so that it is the channel left showing.
    for (int c : {kHue, kBrightness, kSaturation})
    {
        m_tab = c;
        ShowChannel(c);
        for (int n = 0; n < 8; ++n)
            m_colors[c][n].SetPos(SliderPosition(sliders[c][n]));
        // ShowChannel already rebuilt the curve, but with the sliders still at zero; this second
        // call takes in the positions just set.
        Rebuild(c);
    }
    OnSliderChanged();
    // The qualified name calls the base version directly, past any override in this class.
    CDevelopGroup::SetActive(p->advancedHSLActive ? TRUE : FALSE);
    SetInteractive(TRUE);
    if (redraw)
    {
        SetRedraw(TRUE);
        Invalidate(TRUE);
    }
}

void CDevelopHSLColorGroup::GetSettingsFlags(CDevelopSettingsFlags& out)
{
    out.SetAll(0);
    out.advancedHSL = 1;
}

void CDevelopHSLColorGroup::Reset()
{
    // Remembered because ParamsToControls leaves the saturation tab showing, should the reset load
    // settings through it.
    const int tab = m_tab;
    CDevelopGroup::Reset();
    // Unlike setting the selection, this message makes an ordinary tab control send TCN_SELCHANGE,
    // so WindowProc brings the channel back through SelectChannel.
    if (m_tabs.m_hWnd)
        m_tabs.SendMessage(TCM_SETCURFOCUS, WPARAM(tab), 0);
}

CEditViewTool* CDevelopHSLColorGroup::ActivateTool(BOOL on)
{
    if (!m_pCallback)
        return nullptr;
    CEditViewTool* current = m_pCallback->GetCurrentTool();
    // Nothing to do when a drag tool is present exactly as asked. Switching off while some other
    // kind of tool is current therefore leaves that tool alone.
    if ((dynamic_cast<CDragTool*>(current) != nullptr) == (on != FALSE))
        return current;
    if (!on)
    {
        m_pCallback->DestroyTool();
        return nullptr;
    }
    CEditViewTool* tool = m_pCallback->CreateTool(kDragToolKind, kPickerHint);
    if (auto* drag = dynamic_cast<CDragTool*>(tool))
    {
        drag->Attach(this);
        // OnNotify accepts events only while the current tool carries this tag.
        drag->ownerTag = kToolTag;
    }
    m_pCallback->OnToolChanged();
    return tool;
}

// Stores the two bands nearest the hue, their weights and their positions at the press, from which
// DragBands works out each later move.
void CDevelopHSLColorGroup::ChooseBands(float h)
{
    const HueBandPick pick = NearestHueBands(h);
    m_nearest = pick.first;
    m_second = pick.second;
    m_weights[0] = pick.weights[0];
    m_weights[1] = pick.weights[1];
    m_pressPositions[0] = m_colors[m_tab][m_nearest].GetPos();
    m_pressPositions[1] = m_colors[m_tab][m_second].GetPos();
}

void CDevelopHSLColorGroup::DragBands(int dy)
{
    if (m_nearest < 0 || m_second < 0)
        return;
    // Each move starts from the position at the press, so rounding does not build up: position 10,
    // weight 0.75 and a drag of 20 give 25.
    m_colors[m_tab][m_nearest].SetPos(int(m_pressPositions[0] + dy * m_weights[0]));
    // When both picks are the same band, a second write would replace the first.
    if (m_second != m_nearest)
        m_colors[m_tab][m_second].SetPos(int(m_pressPositions[1] + dy * m_weights[1]));
    Rebuild(m_tab);
    OnSliderChanged();
}

void CDevelopHSLColorGroup::OnNotify(int code, void* data)
{
    if (code != kDragToolNotify || !data || !m_pCallback)
        return;
    CEditViewTool* tool = m_pCallback->GetCurrentTool();
    if (!tool || tool->ownerTag != kToolTag)
        return;
    const auto* e = static_cast<const DragToolEvent*>(data);
    // Points outside the picture are ignored, so a drag pauses there and goes on when the pointer
    // returns.
    if (e->u < 0.0 || e->u > 1.0 || e->v < 0.0 || e->v > 1.0)
        return;
    CDIBPtr image;
    m_pCallback->GetSecondViewImage(image);
    // Stays -1 when there is no 24-bit image to read a colour from.
    float hue = -1.0f;
    if (!image.IsNull() && image->GetBitCount() == 24)
    {
        // The limit matters at the far edge: u = 1.0 in a width of 100 gives 100, which is cut to
        // the last column, 99.
        const int x = std::min(image->GetWidth() - 1, int(image->GetWidth() * e->u + 0.5));
        const int y = std::min(image->GetHeight() - 1, int(image->GetHeight() * e->v + 0.5));
        const BYTE* px = image->GetScanLine(image->GetHeight() - 1 - y) + size_t(x) * 3;
        float s = 0, l = 0;
        RGBToHSL(px[2], px[1], px[0], &hue, &s, &l);
    }
    switch (e->kind)
    {
    case kDragStart: ChooseBands(hue); break;
    // Dragging up makes the difference positive and raises the sliders.
    case kDragMove: DragBands(e->pressY - e->y); break;
    case kDragHover:
        if (m_curve)
            ::SendMessageW(m_curve, kCurveSetMarker, 0, reinterpret_cast<LPARAM>(&hue));
        break;
    default: break;
    }
}

LRESULT CDevelopHSLColorGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // The user edited the curve itself, so Rebuild fetches the new samples and nodes before the
    // change is reported.
    case kCurveChanged:
        Rebuild(m_tab);
        OnSliderChanged();
        return 0;
    case kFancySliderChanged:
    {
        const HWND slider = reinterpret_cast<HWND>(wParam);
        if (slider == m_vertical[m_tab].m_hWnd && m_curve)
        {
            ::SendMessageW(m_curve, kCurveMoveOffset, 0, SliderValue(m_vertical[m_tab].GetPos()));
            // Runs after the control has moved its curve, so the shifted samples are the ones read
            // back.
            Rebuild(m_tab);
        }
        for (int n = 0; n < 8; ++n)
            if (slider == m_colors[m_tab][n].m_hWnd)
                Rebuild(m_tab);
        OnSliderChanged();
        return 0;
    }
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTabs && header->code == TCN_SELCHANGE)
        {
            SelectChannel(m_tabs.GetCurSel());
            return 0;
        }
        break;
    }
    default: break;
    }
    return CDevelopGroup::WindowProc(message, wParam, lParam);
}
