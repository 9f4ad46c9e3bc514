// The advanced HSL page: saturation, brightness and hue by hue, and vibrance.
#include "Products/Lumio/edit/panels2/AdvancedHSLPage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/panels/LightingPages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/DragTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/HSLConversion.h"
#include "Common/ui/CurveControl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cmath>

using panels2::XmlOf;

namespace
{
// Slider looks: the saturation bands', the brightness and hue bands', the masters', the vibrance's.
constexpr int kSaturationBandLook = 10, kOtherBandLook = 19, kMasterLooks[3] = {27, 28, 29}, kVibranceLook = 33;
// Slider travel each way from the neutral 0, so a slider here runs from -100 to 100.
constexpr int kSliderRange = 100;
// The tab texts: saturation, brightness, hue.
constexpr UINT kQuantityTexts[3] = {kTextSaturationCaption, kTextAdvancedHslBrightness, kTextHueCaption};
// The curve control's baseline (background) of each quantity and the settings it starts with.
constexpr int kBaselines[3] = {kCurveHueSaturation, kCurveHueLightness, kCurveHueShifted};
// The vibrance record's flag: the tables are there.
constexpr int kTablesPresent = 1;
// Layout, in page pixels: the master sliders' column, the band sliders' size, the vibrance row.
constexpr int kMasterLeft = 9, kMasterWidth = 24, kBandWidth = 24, kBandHeight = 101, kBandGap = 2;
// The right edge is an upper limit: LayOut moves it left on a narrower page, to leave room for the
// button's 15 pixels and the margin.
constexpr int kVibranceLeft = 36, kVibranceRight = 258, kVibranceHeight = 24, kButtonWidth = 15;
constexpr int kPageMargin = 4;
// Parameter names.
constexpr const char16_t* kCountNames[3] = {u"NumSaturationNodes", u"NumBrightnessNodes", u"NumHueNodes"};
constexpr const char16_t* kMasterNames[3] = {u"Saturation", u"Brightness", u"Hue"};
// GetXMLParameterString writes and SetParameters reads through these same strings, so a respelled
// one would leave its value unread in parameter text already stored.
constexpr const char16_t* kNodeNames[3][2] = {
    {u"SaturationNodesX%d", u"SaturationNodesY%d"}, {u"BlueNodesX%d", u"BlueNodesY%d"}, {u"HueNodesX%d", u"HueNodesY%d"}};
// The order is that of `protection`, of the labels below and of the pop-up's rows: 0 and 1 are
// strengths, 2 and 3 ranges. A change of order must be made in all of them and in VibranceParams.
constexpr const char16_t* kProtectionNames[4] = {u"VibranceSkinAvoidanceStrength", u"VibranceLipAvoidanceStrength",
                                                  u"VibranceSkinAvoidanceRange", u"VibranceLipAvoidanceRage"};
constexpr const char16_t* kProtectionLabels[4] = {u"Skin avoidance strength", u"Lip avoidance strength",
                                                  u"Skin avoidance range", u"Lip avoidance range"};

// Puts the number in place of the first "%d"; a pattern without one comes back unchanged.
// u"HueNodesX%d" with 3 gives "HueNodesX3".
std::u16string Numbered(const char16_t* pattern, int n)
{
    std::u16string out(pattern);
    const size_t at = out.find(u"%d");
    if (at != std::u16string::npos)
        out.replace(at, 2, panels2::IntText(n));
    return out;
}

// The child's rectangle in the parent's client coordinates, which is what SetWindowPos expects for
// a child window; GetWindowRect alone gives screen coordinates.
RECT ChildRect(CWnd& parent, HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Moves and then shows or hides a child. A control without a window is passed over, and a size
// that works out at zero or less on a small page becomes 1.
void Place(CWnd& window, int left, int top, int width, int height, bool shown)
{
    if (!window.m_hWnd)
        return;
    ::SetWindowPos(window.m_hWnd, nullptr, left, top, std::max(1, width), std::max(1, height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    window.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
} // namespace

CAdvancedHSLDlg::CAdvancedHSLDlg() : CColourPageBase(kAdvancedHslTemplate)
{
    // Two nodes at (0, 0) stand in until Reset reads the real ones from the control. A list is
    // never meant to hold fewer than two: LoadNodes refuses such a list and ShowQuantity does not
    // send one.
    for (auto& list : nodes)
        list.resize(2);
    // 128 is the neutral sample: Adjustments turns it into 0, so a render before any change has
    // flat tables.
    for (auto& q : finals)
        q.fill(128.0f);
    // The class has to be registered before the dialog is made, since a template's control can
    // only be created from a known window class.
    RegisterCurveControlClass(AfxGetInstanceHandle());
    cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAdvancedHslCursor));
}

CAdvancedHSLDlg::~CAdvancedHSLDlg()
{
    // The pop-up was made with this page as its parent, so its window goes while the page is still
    // whole.
    if (popup && popup->m_hWnd)
        popup->DestroyWindow();
    if (cursor)
        ::DestroyCursor(cursor);
}

void CAdvancedHSLDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    // DDX_Control needs an existing control, so a template without the tabs or the reset button is
    // allowed for by looking first. The later code tests tabs.m_hWnd for the same reason.
    if (::GetDlgItem(m_hWnd, int(kAdvancedHslTabs)))
        DDX_Control(pDX, kAdvancedHslTabs, tabs);
    if (::GetDlgItem(m_hWnd, int(kAdvancedHslReset)))
        DDX_Control(pDX, kAdvancedHslReset, resetButton);
}

BOOL CAdvancedHSLDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // ActivateTool and OnNotify reach the edit view through this pointer; until it is set, no tool
    // is made and no pixel is read.
    host = filterHost;
    info->infoFlags = kAdvancedHslFlags;
    info->renderFlags = kAdvancedHslRenderFlags;
    SetTitle(info, kTextAdvancedHslTitle);
    return TRUE;
}

int CAdvancedHSLDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextAdvancedHslTitle, buffer); }

// ---- start ----------------------------------------------------------------------------------------

BOOL CAdvancedHSLDlg::OnInitDialog()
{
    // The base runs the data exchange, which attaches `tabs` and the reset button to their
    // windows; the code below depends on that.
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    if (tabs.m_hWnd)
    {
        // Tabs go in by quantity number, so a tab's index is its quantity. SelectQuantity is given
        // the tab index directly and relies on this.
        for (int q = 0; q < kQuantityCount; ++q)
            tabs.InsertItem(q, panelcolors::LoadPanelText(kQuantityTexts[q]).c_str());
        tabs.SetCurSel(kSaturation);
        tabs.groupColor = panelcolors::PageColor();
    }
    curve = ::GetDlgItem(m_hWnd, int(kAdvancedHslCurve));
    for (int q = 0; q < kQuantityCount; ++q)
    {
        // The master controls have consecutive ids in quantity order, and each quantity's bands
        // have consecutive ids from its own first one. The band looks run on in the same way: 10,
        // 11, 12 and so on for saturation, 19, 20, 21 for brightness and hue.
        InitSlider(masters[size_t(q)], kAdvancedHslMasterSaturation + UINT(q), -kSliderRange, kSliderRange, 0, 0,
                   kMasterLooks[q]);
        for (int n = 0; n < kHueBandCount; ++n)
            InitSlider(bands[size_t(q)][size_t(n)], kAdvancedHslFirstBand[q] + UINT(n), -kSliderRange, kSliderRange, 0,
                       0, (q == kSaturation ? kSaturationBandLook : kOtherBandLook) + n);
    }
    InitSlider(vibrance, kAdvancedHslVibrance, -kSliderRange, kSliderRange, 0, kTextVibranceCaption, kVibranceLook);
    if (CWnd* button = GetDlgItem(int(kAdvancedHslProtectionButton)))
        button->ShowWindow(SW_HIDE); // made, never shown
    // The size must be final before Reset, because the nodes Reset reads back are in pixels of the
    // curve control. A later resize would leave the stored nodes off the middle row that CanApply
    // looks for.
    LayOut();
    if (curve)
    {
        ::SendMessageW(curve, kCurveShowHistogram, 0, 0);
        ::SendMessageW(curve, kCurveSetMode, 0, 1);
        ::SendMessageW(curve, kCurveSetChannel, 0, quantity);
        ::SendMessageW(curve, kCurveSetBackground, 0, kBaselines[kSaturation]);
        ::SendMessageW(curve, kCurveShowMarker, 0, 1);
        ::SendMessageW(curve, kCurveShowReference, 1, 1);
    }
    Reset();
    PrepareResetButton();
    return TRUE;
}

void CAdvancedHSLDlg::LayOut()
{
    if (!curve)
        return;
    RECT client{};
    GetClientRect(&client);
    // The curve control square, as wide as the page leaves it.
    // Even, so that its client area (inside a one-pixel border) has a middle row: the flat
    // line through it samples as 128 and changes nothing.
    RECT c = ChildRect(*this, curve);
    // The present width is one of the limits, so a repeated call can shrink the control but not
    // widen it. With a control 240 wide at left 36 in a page 267 wide, the limit is 267 - 4 - 36 =
    // 227, made even as 226.
    const int width = std::max<int>(16, std::min<int>(c.right - c.left, client.right - kPageMargin - c.left)) & ~1;
    ::SetWindowPos(curve, nullptr, c.left, c.top, width, width, SWP_NOZORDER | SWP_NOACTIVATE);
    // Read again after the move: the centre, the bands and the vibrance row are placed from the
    // new edges.
    c = ChildRect(*this, curve);
    const int centre = (c.top + c.bottom) / 2;
    // Masters beside the curve, the eight bands of the tab below it (narrower where the curve is).
    const int bandWidth = std::min(kBandWidth, std::max(8, width / kHueBandCount));
    for (int q = 0; q < kQuantityCount; ++q)
    {
        const bool shown = q == quantity;
        // The master starts 99 pixels above the curve's middle, or at the page's top if that is
        // higher. It is 220 tall unless it would then reach below the bands. For a curve from 60
        // to 286 the middle is 173, the top 74 and the room 286 + 2 + 101 - 74 = 315, so 220
        // stands.
        Place(masters[size_t(q)], kMasterLeft, std::max(0, centre - 99), kMasterWidth,
              std::min(220, int(c.bottom + kBandGap + kBandHeight - std::max(0, centre - 99))), shown);
        for (int n = 0; n < kHueBandCount; ++n)
        {
            // Each band slider is centred under its own eighth of the curve; width / 16 is half an
            // eighth. For a width of 226 and sliders of 24, the first offset is 14.125 - 12,
            // rounded to 2, and the next bands follow at 30, 59 and 87.
            const int left = c.left + int(std::lround(width / 16.0 - bandWidth / 2.0)) +
                             int(std::lround(double(n) * width / kHueBandCount));
            Place(bands[size_t(q)][size_t(n)], left, c.bottom + kBandGap, bandWidth, kBandHeight, shown);
        }
    }
    // The vibrance row between the tabs (below the preset strip) and the curve.
    const int tabsBottom = tabs.m_hWnd ? int(ChildRect(*this, tabs.m_hWnd).bottom) : 0;
    // Centred between the tabs and the curve, but at least 2 pixels below the tabs. Tabs ending at
    // 50 and a curve at 90 give 70 - 12 = 58; a curve at 60 would give 43, so the row is put at
    // 52.
    const int row = std::max(tabsBottom + 2, int((tabsBottom + c.top) / 2 - kVibranceHeight / 2));
    const int right = std::min<int>(kVibranceRight, client.right - kPageMargin - kButtonWidth);
    Place(vibrance, kVibranceLeft, row, right - kVibranceLeft, kVibranceHeight, true);
    if (CWnd* button = GetDlgItem(int(kAdvancedHslProtectionButton)))
        ::SetWindowPos(button->m_hWnd, nullptr, right + 3, row, kButtonWidth, kVibranceHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE CAdvancedHSLDlg::CurveSize() const
{
    // Stays 0 × 0 when there is no curve control. Node coordinates are measured in this client
    // area.
    RECT r{};
    if (curve)
        ::GetClientRect(curve, &r);
    return SIZE{r.right, r.bottom};
}

// ---- the curves -----------------------------------------------------------------------------------

void CAdvancedHSLDlg::Recompute(int q)
{
    // The control holds one quantity's curve at a time, so it is read only for the quantity on
    // show. For another one the stored samples and nodes are used as they are, with the present
    // band sliders.
    if (curve && q == quantity)
    {
        ::SendMessageW(curve, kCurveGetTable, kHueSamples, reinterpret_cast<LPARAM>(samples[size_t(q)].data()));
        int count = 0;
        POINT points[kMaxCurveNodes] = {};
        ::SendMessageW(curve, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(points));
        // The reported count is held to the buffer's size before it is used as a length.
        nodes[size_t(q)].assign(points, points + std::clamp(count, 0, kMaxCurveNodes));
    }
    int values[kHueBandCount];
    for (int n = 0; n < kHueBandCount; ++n)
        values[n] = HueBandSliderValue(bands[size_t(q)][size_t(n)].GetPos());
    // The band values are combined with the curve's samples here; `finals` is what the reference
    // line shows and what the render's tables are made from.
    HueBandCurve(values, samples[size_t(q)].data(), finals[size_t(q)].data());
    if (q == quantity)
        SendFinalCurve(q);
    // Reset and SetParameters call this several times with `loading` set and ask for one preview
    // themselves at the end.
    if (!loading)
        UpdatePreview(TRUE);
}

// Gives the control the combined result, curve and band sliders together, as its reference line,
// rounded to whole samples. The editable curve itself does not include the bands.
void CAdvancedHSLDlg::SendFinalCurve(int q)
{
    if (!curve)
        return;
    int behind[kHueSamples];
    for (int i = 0; i < kHueSamples; ++i)
        behind[i] = int(std::lround(finals[size_t(q)][size_t(i)]));
    ::SendMessageW(curve, kCurveSetReference, 0, reinterpret_cast<LPARAM>(behind));
}

std::array<int, kHueSamples> CAdvancedHSLDlg::Adjustments(int q) const
{
    std::array<int, kHueSamples> out{};
    // Samples under 128 become positive adjustments and those above negative. A final of 100 gives
    // 28.5, cut to 28; 128 gives 0; 156 gives -27.5, cut to -27.
    for (int i = 0; i < kHueSamples; ++i)
        out[size_t(i)] = int(128.0f - finals[size_t(q)][size_t(i)] + 0.5f); // toward zero
    return out;
}

// Fewer than two points are ignored and the old curve stays. The control is told only if the
// quantity is on show, so a caller that goes on to Recompute must call ShowQuantity first, or the
// points it reads back are another quantity's.
void CAdvancedHSLDlg::LoadNodes(int q, const std::vector<POINT>& points)
{
    if (points.size() < 2)
        return;
    nodes[size_t(q)] = points;
    if (curve && q == quantity)
        ::SendMessageW(curve, kCurveSetPoints, points.size(), reinterpret_cast<LPARAM>(nodes[size_t(q)].data()));
}

void CAdvancedHSLDlg::ShowQuantity(int q)
{
    // The clamp also turns the -1 of a tab control without a selection into the first quantity.
    // `quantity` is set before anything is sent, since the messages that may come back are handled
    // for the current one.
    quantity = std::clamp(q, 0, kQuantityCount - 1);
    if (tabs.m_hWnd && tabs.GetCurSel() != quantity)
        tabs.SetCurSel(quantity);
    if (curve)
    {
        if (nodes[size_t(quantity)].size() >= 2)
            ::SendMessageW(curve, kCurveSetPoints, nodes[size_t(quantity)].size(),
                           reinterpret_cast<LPARAM>(nodes[size_t(quantity)].data()));
        ::SendMessageW(curve, kCurveSetBackground, 0, kBaselines[quantity]);
        ::SendMessageW(curve, kCurveSetChannel, 0, quantity);
    }
    for (int other = 0; other < kQuantityCount; ++other)
    {
        const int show = other == quantity ? SW_SHOW : SW_HIDE;
        if (masters[size_t(other)].m_hWnd)
            masters[size_t(other)].ShowWindow(show);
        for (CFancySlider& band : bands[size_t(other)])
            if (band.m_hWnd)
                band.ShowWindow(show);
    }
    // The stored nodes were read back after the master had moved them, so they already contain its
    // shift. This message gives the master's place; OnSliderChanged uses kCurveMoveOffset, which
    // moves the nodes.
    if (curve)
        ::SendMessageW(curve, kCurveSetOffset, 0, HueBandSliderValue(masters[size_t(quantity)].GetPos()));
    SendFinalCurve(quantity);
}

// The user's way to change tabs. Code that loads values calls ShowQuantity directly, which asks
// for no preview.
void CAdvancedHSLDlg::SelectQuantity(int q)
{
    ShowQuantity(q);
    UpdatePreview(FALSE);
}

void CAdvancedHSLDlg::Reset()
{
    // Holds back the preview Recompute would ask for on each quantity; one request follows when
    // everything is neutral.
    loading = true;
    for (auto& q : finals)
        q.fill(128.0f);
    if (curve)
        ::SendMessageW(curve, kCurveReset, 0, 0);
    for (CFancySlider& master : masters)
        master.SetPos(0);
    for (auto& list : bands)
        for (CFancySlider& band : list)
            band.SetPos(0);
    vibrance.SetPos(0);
    // Every quantity from the reset control: its two default nodes and a flat curve.
    const int current = quantity;
    // The control has just been reset, and Recompute reads it only for the current quantity.
    // Making each quantity current in turn, without sending its old nodes, lets all three take the
    // same default nodes and samples.
    for (int q : {kHue, kBrightness, kSaturation})
    {
        quantity = q;
        Recompute(q);
    }
    quantity = current;
    // Brings back the tab the user was on, with its nodes, background and sliders.
    ShowQuantity(current);
    loading = false;
    UpdatePreview(FALSE);
}

// The reset button takes this path too, through OnCommand.
void CAdvancedHSLDlg::OnUndoRedo()
{
    Reset();
    UpdatePreview(FALSE);
}

// True as soon as one setting is off neutral. The masters have no test of their own, because
// moving one shifts the nodes away from the middle row.
BOOL CAdvancedHSLDlg::CanApply(int)
{
    if (vibrance.GetPos() != 0)
        return TRUE;
    const SIZE size = CurveSize();
    for (int q = 0; q < kQuantityCount; ++q)
    {
        const auto& list = nodes[size_t(q)];
        // An untouched curve has exactly two nodes, at the left and right ends of the middle row:
        // (0, 112) and (224, 112) in an area of 224 × 224. Without a control the size is 0 × 0 and
        // the constructor's (0, 0) nodes pass as untouched.
        if (list.size() != 2 || list[0].x != 0 || list[0].y != size.cy / 2 || list[1].x != size.cx ||
            list[1].y != size.cy / 2)
            return TRUE;
        for (CFancySlider& band : bands[size_t(q)])
            if (band.GetPos() != 0)
                return TRUE;
    }
    return FALSE;
}

// ---- the user's changes ---------------------------------------------------------------------------

void CAdvancedHSLDlg::MoveSlider(CFancySlider& slider, int position)
{
    slider.SetPos(position);
    // Sent, not posted, so the change has gone through OnSliderChanged, as for a slider moved by
    // hand, before this returns.
    SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
}

void CAdvancedHSLDlg::OnSliderChanged(HWND slider)
{
    // The master moves every node of its curve; the control reports the change, which recomputes.
    if (curve)
        ::SendMessageW(curve, kCurveMoveOffset, 0, HueBandSliderValue(masters[size_t(quantity)].GetPos()));
    // Only the bands on show can match. The vibrance slider matches none and needs no new curve,
    // just the preview below.
    for (const CFancySlider& band : bands[size_t(quantity)])
        if (band.m_hWnd == slider)
            Recompute(quantity);
    UpdatePreview(FALSE);
}

void CAdvancedHSLDlg::OpenProtectionPopup()
{
    CDlgPopupSliders::Slider rows[4];
    for (int i = 0; i < 4; ++i)
    {
        rows[i].label = kProtectionLabels[i];
        // The ids are consecutive so that WindowProc can get the index back by subtracting the
        // first one.
        rows[i].id = int(kAdvancedHslProtectionFirst) + i;
        rows[i].minimum = 0;
        rows[i].maximum = 100;
        rows[i].value = protection[size_t(i)];
    }
    // An open pop-up loses its window before its object is replaced; the new one starts from the
    // values as they are now.
    if (popup && popup->m_hWnd)
        popup->DestroyWindow();
    popup = std::make_unique<CDlgPopupSliders>(this, 0, 4, rows);
    // At the cursor over the button, else at the button's middle.
    POINT at{};
    ::GetCursorPos(&at);
    RECT button{};
    if (CWnd* b = GetDlgItem(int(kAdvancedHslProtectionButton)))
        ::GetWindowRect(b->m_hWnd, &button);
    // Without the button the rectangle stays empty, which holds no point, so the pop-up opens at
    // the screen's origin.
    if (!::PtInRect(&button, at))
        at = POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    popup->ShowAt(at.x, at.y);
}

BOOL CAdvancedHSLDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAdvancedHslReset)
    {
        OnUndoRedo();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAdvancedHslProtectionButton)
    {
        OpenProtectionPopup();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CAdvancedHSLDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kFancySliderChanged: OnSliderChanged(reinterpret_cast<HWND>(wParam)); return 0;
    // Comes after a node is dragged or a master has moved the nodes. Recompute reads the control
    // again, so the stored nodes follow what it shows.
    case kCurveChanged:
        Recompute(quantity);
        UpdatePreview(FALSE);
        return 0;
    case kPopupSliderChanged:
    {
        // wParam is the row's slider id and lParam its value. An id outside the four rows is
        // ignored, and the value is held to the 0 to 100 the rows allow.
        const int index = int(wParam) - int(kAdvancedHslProtectionFirst);
        if (index >= 0 && index < 4)
        {
            protection[size_t(index)] = std::clamp(int(lParam), 0, 100);
            UpdatePreview(FALSE);
        }
        return 0;
    }
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kAdvancedHslTabs && header->code == UINT(TCN_SELCHANGE))
        {
            SelectQuantity(tabs.GetCurSel());
            return 0;
        }
        break;
    }
    // Leaves the switch instead of returning, so that the base class handles the message as well.
    case WM_SYSCOLORCHANGE: OnSysColorChange(); break;
    default: break;
    }
    return CColourPageBase::WindowProc(message, wParam, lParam);
}

BOOL CAdvancedHSLDlg::PreTranslateMessage(MSG* pMsg)
{
    // Tab between the focus pair goes round within the page.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
    {
        const HWND focus = ::GetFocus(), first = ::GetDlgItem(m_hWnd, int(kAdvancedHslFocusFirst)),
                   second = ::GetDlgItem(m_hWnd, int(kAdvancedHslFocusSecond));
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // Tab on the second control goes to the first, and Shift+Tab on the first to the second.
        // Other Tab presses keep the dialog's usual order.
        if (focus && focus == second && !shift && first)
        {
            ::SetFocus(first);
            return TRUE;
        }
        if (focus && focus == first && shift && second)
        {
            ::SetFocus(second);
            return TRUE;
        }
    }
    return CTabFilterPage::PreTranslateMessage(pMsg);
}

// ---- the drag on the picture ----------------------------------------------------------------------

void CAdvancedHSLDlg::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kDragToolId, nullptr);
    if (CEditViewTool* tool = host->GetTool())
    {
        // Attaching makes this page the receiver of the tool's reports, which arrive in OnNotify.
        tool->Attach(this);
        // The options and the cursor belong to the drag tool, so the current tool's type is
        // checked first. The page keeps the cursor and destroys it in its destructor.
        if (auto* drag = dynamic_cast<CDragTool*>(tool))
        {
            drag->SetOptions(1, 1);
            drag->SetCursor(cursor);
        }
    }
}

void CAdvancedHSLDlg::OnNotify(int code, void* data)
{
    if (code != kDragToolNotify || !data)
        return;
    const auto& e = *static_cast<const DragToolEvent*>(data);
    // Stays 0 when the point is outside the picture or there is no picture, so a drag started
    // there works on the bands nearest hue 0.
    float hue = 0.0f;
    if (e.u >= 0.0 && e.u <= 1.0 && e.v >= 0.0 && e.v <= 1.0 && host)
    {
        CDIBPtr picture;
        host->GetWorkingImage(&picture, FALSE);
        if (!picture.IsNull() && picture->GetWidth() > 0 && picture->GetHeight() > 0)
        {
            // u and v are fractions of the picture. The clamp is needed at the far edge: u = 1 in
            // a picture 800 wide gives 800, one past the last column, and becomes 799.
            const int x = std::clamp(int(std::lround(picture->GetWidth() * e.u)), 0, picture->GetWidth() - 1);
            const int y = std::clamp(int(std::lround(picture->GetHeight() * e.v)), 0, picture->GetHeight() - 1);
            BYTE bgr[3] = {};
            picture->GetPixelColor(x, y, bgr);
            float s = 0, l = 0;
            // The pixel's bytes are blue, green, red, so they are passed in reverse order.
            RGBToHSL(bgr[2], bgr[1], bgr[0], &hue, &s, &l);
        }
    }
    switch (e.kind)
    {
    case kDragStart:
        // The two bands and their positions are fixed at the press. Later moves are worked out
        // from these and not from the last move, so rounding does not add up and dragging back
        // restores the start.
        pick = NearestHueBands(hue);
        pressPositions[0] = bands[size_t(quantity)][size_t(pick.first)].GetPos();
        pressPositions[1] = bands[size_t(quantity)][size_t(pick.second)].GetPos();
        break;
    case kDragMove:
    {
        if (pick.first < 0)
            return; // no band chosen yet
        const int d = e.pressY - e.y; // up is more
        // The move is shared between the two bands by weight. With weights of 0.75 and 0.25, a
        // drag 20 pixels up takes positions 10 and 10 to 25 and 15.
        bands[size_t(quantity)][size_t(pick.first)].SetPos(int(pressPositions[0] + d * pick.weights[0]));
        bands[size_t(quantity)][size_t(pick.second)].SetPos(int(pressPositions[1] + d * pick.weights[1]));
        Recompute(quantity);
        UpdatePreview(FALSE);
        break;
    }
    case kDragHover:
        // Marks the hue under the pointer on the curve; no setting changes.
        if (curve)
            ::SendMessageW(curve, kCurveSetMarker, 0, reinterpret_cast<LPARAM>(&hue));
        break;
    default: break;
    }
}

// ---- parameters and render ------------------------------------------------------------------------

void CAdvancedHSLDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Advanced HSL");
    for (int q : {kBrightness, kHue, kSaturation})
        doc.SetInt(kCountNames[q], int(nodes[size_t(q)].size()));
    // Sliders are stored as HueBandSliderValue gives them, not as raw positions; SetParameters
    // turns them back with HueBandSliderPosition. The two must stay a pair.
    doc.SetInt(u"VibranceStrength", HueBandSliderValue(vibrance.GetPos()));
    for (int i = 0; i < 4; ++i)
        doc.SetInt(kProtectionNames[i], protection[size_t(i)]);
    for (int q = 0; q < kQuantityCount; ++q)
        doc.SetInt(kMasterNames[q], HueBandSliderValue(masters[size_t(q)].GetPos()));
    // The band keys are the master's name with the band number added: "Hue" is the master, "Hue0"
    // the first hue band.
    for (int q = 0; q < kQuantityCount; ++q)
        for (int n = 0; n < kHueBandCount; ++n)
            doc.SetInt(Numbered((std::u16string(kMasterNames[q]) + u"%d").c_str(), n).c_str(),
                       HueBandSliderValue(bands[size_t(q)][size_t(n)].GetPos()));
    // Node coordinates are pixels of the curve control, so the size they were made in is stored
    // with them.
    const SIZE size = CurveSize();
    doc.SetInt(u"CurveControlWidth", size.cx);
    doc.SetInt(u"CurveControlHeight", size.cy);
    for (int q : {kBrightness, kHue, kSaturation})
        for (size_t i = 0; i < nodes[size_t(q)].size(); ++i)
        {
            doc.SetInt(Numbered(kNodeNames[q][0], int(i)).c_str(), nodes[size_t(q)][i].x);
            doc.SetInt(Numbered(kNodeNames[q][1], int(i)).c_str(), nodes[size_t(q)][i].y);
        }
    out = XmlOf(doc);
}

void CAdvancedHSLDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // An entry that cannot be parsed leaves the page as it was.
    if (!ParseEntry(entry, doc))
        return;
    loading = true;
    // A value missing keeps what the control holds.
    const auto read = [&doc](const std::u16string& name, int fallback) {
        int value = fallback;
        doc.GetInt(name.c_str(), &value);
        return value;
    };
    // A missing count reads as 0. Any count under 2, negative ones included, skips the nodes below
    // and leaves that curve alone; 300 would be cut to 256.
    int counts[kQuantityCount] = {};
    for (int q = 0; q < kQuantityCount; ++q)
        // The control holds at most 256 nodes: a larger count is cut to them.
        counts[q] = std::min(read(kCountNames[q], 0), kMaxCurveNodes);
    vibrance.SetPos(HueBandSliderPosition(read(u"VibranceStrength", HueBandSliderValue(vibrance.GetPos()))));
    // The masters come before the curves because ShowQuantity sends the master's position to the
    // control as its offset.
    for (int q = 0; q < kQuantityCount; ++q)
        masters[size_t(q)].SetPos(
            HueBandSliderPosition(read(kMasterNames[q], HueBandSliderValue(masters[size_t(q)].GetPos()))));
    for (int q : {kBrightness, kHue, kSaturation})
    {
        // Makes the quantity current, so that LoadNodes reaches the control and Recompute reads
        // this curve's samples back from it.
        ShowQuantity(q);
        if (counts[q] >= 2)
        {
            std::vector<POINT> points(size_t(counts[q]));
            for (int i = 0; i < counts[q]; ++i)
                points[size_t(i)] = POINT{read(Numbered(kNodeNames[q][0], i), 0), read(Numbered(kNodeNames[q][1], i), 0)};
            LoadNodes(q, points);
        }
        Recompute(q);
    }
    // A second pass sets the bands and recomputes: the results of the first pass were still made
    // with the old band positions.
    for (int q : {kSaturation, kBrightness, kHue})
    {
        ShowQuantity(q);
        for (int n = 0; n < kHueBandCount; ++n)
        {
            CFancySlider& band = bands[size_t(q)][size_t(n)];
            band.SetPos(HueBandSliderPosition(
                read(Numbered((std::u16string(kMasterNames[q]) + u"%d").c_str(), n), HueBandSliderValue(band.GetPos()))));
        }
        Recompute(q);
    }
    ShowQuantity(kSaturation);
    loading = false;
    UpdatePreview(FALSE);
}

CVibranceParams CAdvancedHSLDlg::VibranceParams()
{
    // The record gets bare pointers into the member `tables`, so they must stay unchanged until
    // the filter has run. Another call rewrites them, also for a record made earlier.
    for (int q = 0; q < kQuantityCount; ++q)
        tables[size_t(q)] = Adjustments(q);
    CVibranceParams p;
    p.vibranceStrength = HueBandSliderValue(vibrance.GetPos());
    p.panelValue = kTablesPresent;
    p.tableLength = kHueSamples;
    p.saturationTable = tables[kSaturation].data();
    p.hueTable = tables[kHue].data();
    p.lightnessTable = tables[kBrightness].data();
    // Indexes follow the order of kProtectionNames: the ranges are 2 and 3, the strengths 0 and 1.
    p.skinRange = protection[2];
    p.lipRange = protection[3];
    p.skinStrength = protection[0];
    p.lipStrength = protection[1];
    return p;
}

BOOL CAdvancedHSLDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                          int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                          const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    const int format = source->GetPixelFormat();
    // The filter may reuse earlier work only if scale, region and pixel format match those of the
    // last successful render.
    filter.EnableCaching(IsSameRenderKey(scaleNum, scaleDen, region, format) ? 1 : 0);
    CVibranceParams params = VibranceParams();
    params.progress = progress;
    params.progressData = context;
    CDIBPtr result = filter.Run(source, params);
    // A failed run leaves the caller's picture and the remembered key as they were.
    if (result.IsNull())
        return FALSE;
    *destination = result;
    // Done after success only, so that the next call compares itself with a render that really
    // finished.
    RememberRenderKey(scaleNum, scaleDen, region, format);
    return TRUE;
}
