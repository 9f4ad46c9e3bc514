/*
 * Drives a settings page for Gaussian, linear, radial, spread and zoom blurs and renders the
 * chosen one. Changes from the controls, a preset or a click on the picture end in UpdatePreview;
 * RenderFilteredImage then reads the current state through GetSettings and hands it to Render. The
 * combo box index is the method number, and the stored array keeps one strength per method, so
 * switching methods brings back the last strength used there. GetFilterInfo supplies the host,
 * which ActivateTool and MethodChanged need for the picking tool and the filter flags.
 */
#include "Products/Lumio/edit/panels2/BlurPage.h"

#include "PageXml.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CentreBlurs.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/effects/Directional.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/FancySlider.h"

#include <algorithm>

using namespace panels2;

namespace
{
constexpr GUID kBlurPointToolId{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};
// Shares OnAngleMoved with kAngleChanged, so its lParam must also carry the angle.
constexpr UINT kBlurDialMoved = WM_USER + 2;

// These two types use a centre point, so this test decides whether the centre controls show, the
// point tool is active and picked points are accepted.
bool IsCentredBlur(int type) { return type == kBlurRadial || type == kBlurZoom; }

// The field order differs from Settings, which starts with type, so GetDefaultPresets copies field
// by field.
struct BlurPresetRow
{
    int strength, horizontal, vertical, type, angle, clockwise, zoomIn;
};
// The order matters: GetDefaultPresets gives the rows consecutive name ids. Fields a type does not
// use in Render are left at 0, such as the centre of the Gaussian row.
constexpr BlurPresetRow kBlurPresetRows[] = {
    {50, 0, 0, kBlurLinear, 180, 0, 0},   {10, 0, 0, kBlurGaussian, 0, 0, 0}, {70, 500, 500, kBlurRadial, 0, 0, 0},
    {100, 500, 500, kBlurZoom, 0, 0, 1}, {200, 0, 0, kBlurSpread, 0, 0, 0},
};

// Writes both the current settings and the built-in presets. SetParameters reads the same element
// names back, so a rename here must be made there too.
void WriteBlurSettings(CEITCCXMLParser& doc, const CSharpnessBlurDlg::Settings& s)
{
    doc.CreateCommandDocument(u"SharpBlur");
    doc.SetInt(u"Strength", s.strength);
    doc.SetInt(u"Horizontal", s.horizontal);
    doc.SetInt(u"Vertical", s.vertical);
    doc.SetInt(u"Type", s.type);
    doc.SetInt(u"Angle", s.angle);
    doc.SetInt(u"SpinCW", s.clockwise);
    doc.SetInt(u"ZoomIn", s.zoomIn);
}
} // namespace

BEGIN_MESSAGE_MAP(CSharpnessBlurDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kAngleChanged, OnAngleMoved)
ON_MESSAGE(kBlurDialMoved, OnAngleMoved)
END_MESSAGE_MAP()

CSharpnessBlurDlg::CSharpnessBlurDlg() : CTabFilterPage(kSharpBlurTemplate), linear(std::make_unique<CLinearBlur>())
{
    // Filled before a window exists, so GetSettings can already return a valid strength.
    for (int i = 0; i < kBlurMethodCount; ++i)
        stored[i] = kBlurMethods[i].start;
}

CSharpnessBlurDlg::~CSharpnessBlurDlg()
{
    // The saved pointer is only compared until it proves to be the host's current tool. If the
    // host has since changed tools, the old one is not touched.
    if (attached && host && host->GetTool() == attached)
        attached->Detach(this);
    // Destroyed here, while the slider and button members that wrap child windows still exist.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSharpnessBlurDlg::CreatePage(CWnd* parent) { return Create(kSharpBlurTemplate, parent); }

void CSharpnessBlurDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kBlurReset, resetButton);
}

BOOL CSharpnessBlurDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kSharpBlurFlags;
    info->renderFlags = kSharpBlurRenderFlags;
    SetTitle(info, kTextBlurTitle);
    return TRUE;
}

int CSharpnessBlurDlg::GetFilterName(WCHAR* buffer, int currentVariant)
{
    if (!currentVariant)
        return LoadName(kTextBlurTitle, buffer);
    // A nonzero currentVariant asks for the name of the selected method instead of the general
    // title.
    return LoadName(kBlurMethods[GetMethod()].name, buffer);
}

void CSharpnessBlurDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextBlurPresetKey, buffer); }

BOOL CSharpnessBlurDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // A slider that already has a window is skipped, because subclassing it a second time would
    // fail.
    for (auto [slider, id] : {std::pair{&strength, kBlurStrength}, std::pair{&horizontal, kBlurHorizontal},
                              std::pair{&vertical, kBlurVertical}})
        if (!slider->m_hWnd)
            slider->SubclassDlgItem(int(id), this);
    strength.SetWindowText(panelcolors::LoadPanelText(kTextBlurStrength).c_str());
    // The range of method 0 is only a start; MethodChanged below sets the one for the selected
    // method.
    InitFancySlider(strength, 1, kBlurMethods[0].most, stored[0], kSliderStyle);
    horizontal.SetWindowText(panelcolors::LoadPanelText(kTextBlurHorizontal).c_str());
    InitFancySlider(horizontal, 0, kBlurCentreMost, kBlurCentreStart, kSliderStyle);
    vertical.SetWindowText(panelcolors::LoadPanelText(kTextBlurVertical).c_str());
    InitFancySlider(vertical, 0, kBlurCentreMost, kBlurCentreStart, kSliderStyle);
    clockwise = zoomIn = 1;
    ShowDirections();
    if (HWND place = ::GetDlgItem(m_hWnd, int(kBlurAnglePlace)); place && !angleControl.IsCreated())
    {
        angleControl.Configure(panelcolors::LoadPanelText(kTextBlurAngle), nullptr, CAngleCtrlWrapper::kSideBySide);
        angleControl.ReplacePlaceholder(place, 0, nullptr);
    }
    HWND methods = ::GetDlgItem(m_hWnd, int(kBlurMethod));
    ::SendMessageW(methods, CB_RESETCONTENT, 0, 0);
    // Entries go in by table order because the combo box index is later used as the method number
    // and as the index into stored.
    for (const BlurMethodRow& row : kBlurMethods)
        ::SendMessageW(methods, CB_ADDSTRING, 0, LPARAM(panelcolors::LoadPanelText(row.name).c_str()));
    ::SendMessageW(methods, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the page has to be brought in line by hand.
    MethodChanged();
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplyPanelButtonColors(resetButton);
    return TRUE;
}

// ---- state ----

int CSharpnessBlurDlg::GetMethod() const
{
    const int chosen = m_hWnd ? int(::SendDlgItemMessageW(m_hWnd, int(kBlurMethod), CB_GETCURSEL, 0, 0)) : 0;
    // With nothing selected the combo box returns CB_ERR, which is -1; that falls back to
    // Gaussian, so the result is always a valid index for the method tables.
    return chosen >= 0 && chosen < kBlurMethodCount ? chosen : kBlurGaussian;
}

// Works with or without a window: a slider not yet created is replaced by the stored strength or
// the default centre. The cast lets GetPos be called while this method stays const.
CSharpnessBlurDlg::Settings CSharpnessBlurDlg::GetSettings() const
{
    Settings s;
    s.type = GetMethod();
    auto& self = const_cast<CSharpnessBlurDlg&>(*this);
    s.strength = strength.m_hWnd ? self.strength.GetPos() : stored[s.type];
    s.horizontal = horizontal.m_hWnd ? self.horizontal.GetPos() : kBlurCentreStart;
    s.vertical = vertical.m_hWnd ? self.vertical.GetPos() : kBlurCentreStart;
    s.angle = angleControl.GetAngle(/*modulo=*/true);
    s.clockwise = clockwise;
    s.zoomIn = zoomIn;
    return s;
}

void CSharpnessBlurDlg::SelectMethod(int type)
{
    ::SendDlgItemMessageW(m_hWnd, int(kBlurMethod), CB_SETCURSEL, WPARAM(std::clamp(type, 0, kBlurMethodCount - 1)), 0);
    MethodChanged();
}

void CSharpnessBlurDlg::SetStrength(int value)
{
    if (strength.m_hWnd)
        strength.SetPos(value);
    // Filed under the current method, so the method must be selected before this is called.
    stored[GetMethod()] = value;
}

void CSharpnessBlurDlg::ShowDirections()
{
    ::CheckDlgButton(m_hWnd, int(kBlurClockwise), clockwise ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, int(kBlurCounterClockwise), clockwise ? BST_UNCHECKED : BST_CHECKED);
    ::CheckDlgButton(m_hWnd, int(kBlurZoomIn), zoomIn ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, int(kBlurZoomOut), zoomIn ? BST_UNCHECKED : BST_CHECKED);
}

// Brings controls, slider range, tool and host flags in line with the selected method. It does not
// change the selection, so callers set the combo box first.
void CSharpnessBlurDlg::MethodChanged()
{
    const int t = GetMethod();
    auto show = [this](UINT id, bool on) {
        if (HWND control = ::GetDlgItem(m_hWnd, int(id)))
            ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
    };
    for (UINT id : {kBlurHorizontal, kBlurVertical, kBlurCentreNote})
        show(id, IsCentredBlur(t));
    // All four direction buttons are hidden first; the lines below bring back only the pair for
    // radial or zoom.
    for (UINT id : {kBlurClockwise, kBlurCounterClockwise, kBlurZoomIn, kBlurZoomOut})
        show(id, false);
    // Limits differ by method, so the range is replaced together with the position, which comes
    // from this method's own stored strength.
    if (strength.m_hWnd)
        strength.SetRange(1.0f, float(kBlurMethods[t].most), float(stored[t]));
    if (angleControl.IsCreated())
        angleControl.Show(t == kBlurLinear);
    show(kBlurClockwise, t == kBlurRadial);
    show(kBlurCounterClockwise, t == kBlurRadial);
    show(kBlurZoomIn, t == kBlurZoom);
    show(kBlurZoomOut, t == kBlurZoom);
    // The cross-hair over the picture while a click sets the centre.
    if (host)
        if (auto* tool = dynamic_cast<CPointSelectTool*>(host->GetTool()))
            tool->SetActive(IsCentredBlur(t) ? TRUE : FALSE);
    if (host)
    {
        FilterInfo info{};
        info.infoFlags = kSharpBlurChangedFlags;
        info.renderFlags = IsCentredBlur(t) ? kSharpBlurCentredRenderFlags : kSharpBlurRenderFlags;
        WCHAR name[kFilterNameLength] = {};
        GetFilterName(name, 0);
        // Copies characters without a terminator; the zeroed info provides it.
        std::char_traits<char16_t>::copy(info.title, name,
                                         std::min<size_t>(std::char_traits<char16_t>::length(name), 255));
        host->ApplyFilterInfo(info, FALSE);
    }
    UpdatePreview(FALSE);
}

// Restores the strengths of all methods, not just the visible one, but leaves the method selection
// as it is.
void CSharpnessBlurDlg::Reset()
{
    for (int i = 0; i < kBlurMethodCount; ++i)
        stored[i] = kBlurMethods[i].start;
    if (strength.m_hWnd)
        strength.SetPos(stored[GetMethod()]);
    horizontal.SetPos(kBlurCentreStart);
    vertical.SetPos(kBlurCentreStart);
    clockwise = zoomIn = 1;
    ShowDirections();
    // Setting the angle can change the edit field and raise EN_CHANGE at once. While this flag is
    // false OnCommand ignores that message, so the value is not read back as typing.
    angleEditFollowed = false;
    angleControl.SetAngle(0, true, true);
    angleEditFollowed = true;
    UpdatePreview(FALSE);
}

// ---- parameters ----

void CSharpnessBlurDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    WriteBlurSettings(doc, GetSettings());
    out = XmlOf(doc);
}

void CSharpnessBlurDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // An entry that cannot be parsed leaves the page untouched.
    if (!ParseEntry(entry, doc))
        return;
    int value = 0, h = 0, v = 0, type = 0, angle = 0;
    doc.GetInt(u"Strength", &value);
    doc.GetInt(u"Horizontal", &h);
    doc.GetInt(u"Vertical", &v);
    doc.GetInt(u"Type", &type);
    doc.GetInt(u"Angle", &angle);
    // Absent directions keep the current ones.
    doc.GetInt(u"SpinCW", &clockwise);
    doc.GetInt(u"ZoomIn", &zoomIn);
    ::SendDlgItemMessageW(m_hWnd, int(kBlurMethod), CB_SETCURSEL, WPARAM(std::clamp(type, 0, kBlurMethodCount - 1)), 0);
    ShowDirections();
    // Must come after the selection and before SetStrength: it sets the new method's range and
    // loads its old stored strength, which the preset's value then replaces.
    MethodChanged();
    SetStrength(value);
    horizontal.SetPos(h);
    vertical.SetPos(v);
    angleEditFollowed = false;
    angleControl.SetAngle(angle, true, true);
    angleEditFollowed = true;
    UpdatePreview(FALSE);
}

BOOL CSharpnessBlurDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    UINT name = kTextBlurPresets;
    for (const BlurPresetRow& p : kBlurPresetRows)
    {
        CEITCCXMLParser doc;
        WriteBlurSettings(doc, Settings{p.type, p.strength, p.horizontal, p.vertical, p.angle, p.clockwise, p.zoomIn});
        // The name id advances with each row, so the fourth row gets kTextBlurPresets + 3.
        // Inserting a row shifts the names of those after it.
        AddBuiltInPreset(list, name++, XmlOf(doc));
    }
    return TRUE;
}

// ---- rendering ----

CDIBPtr CSharpnessBlurDlg::Render(const CDIBPtr& source, const Settings& s, int scaleNum, int scaleDen,
                                  CLinearBlur& linearBlur, IP_ProgressCallback progress, void* context)
{
    // A zero or negative denominator counts as full size, which also avoids a division by zero.
    const double scale = scaleDen > 0 ? double(scaleNum) / scaleDen : 1.0;
    auto withProgress = [&](CFilterParams& p) -> CFilterParams& {
        p.progress = progress;
        p.progressData = context;
        return p;
    };
    switch (s.type)
    {
    case kBlurGaussian:
    {
        CGaussianBlurParams p;
        // Scales the radius to the image size and rounds it: strength 10 at 1/4 gives 2.5 + 0.5,
        // so 3. Strength 1 at 1/4 would give 0 and is raised to 1.
        p.radius = std::max(1, int(scale * s.strength + 0.5));
        return CGaussianBlur().Run(source, withProgress(p));
    }
    case kBlurLinear:
    {
        CLinearBlurParams p;
        // The remainder of a negative number is negative in C++, hence the added turn: -30 becomes
        // 330, and 360 becomes 0.
        p.angle = ((s.angle % 360) + 360) % 360;
        p.distance = s.strength;
        // Runs on the object passed in by the caller, which the page keeps between renders; the
        // other types use a temporary.
        return linearBlur.Run(source, withProgress(p));
    }
    case kBlurRadial:
    {
        CRadialBlurParams p;
        p.centerX = s.horizontal;
        p.centerY = s.vertical;
        // For a radial blur the strength serves as the angle.
        p.angle = s.strength;
        p.forward = s.clockwise;
        return CRadialBlur().Run(source, withProgress(p));
    }
    case kBlurSpread:
    {
        CSpreadParams p;
        p.horizontalSpread = p.verticalSpread = s.strength;
        p.seed = 0;
        return CSpread().Run(source, withProgress(p));
    }
    case kBlurZoom:
    {
        CZoomBlurParams p;
        p.centerX = s.horizontal;
        p.centerY = s.vertical;
        p.amount = s.strength;
        p.outward = s.zoomIn;
        return CZoomBlur().Run(source, withProgress(p));
    }
    // An unknown type gives a null image, which RenderFilteredImage reports as FALSE.
    default: return CDIBPtr();
    }
}

BOOL CSharpnessBlurDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                            int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                            const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = Render(source, GetSettings(), scaleNum, scaleDen, *linear, progress, context);
    if (destination->IsNull())
        return FALSE;
    // Reached only after a successful render, so a failed one leaves no key behind.
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

// ---- the point tool ----

void CSharpnessBlurDlg::ActivateTool()
{
    if (!host)
        return;
    if (!dynamic_cast<CPointSelectTool*>(host->GetTool()))
    {
        host->CreateTool(kBlurPointToolId, nullptr);
        // Forces the attach below even if the new tool happens to get the address of the old one.
        attached = nullptr;
    }
    // Calling this again with the same tool does nothing, so the page is not attached twice.
    if (CEditViewTool* tool = host->GetTool(); tool && tool != attached)
    {
        tool->Attach(this);
        attached = tool;
        tool->SetActive(IsCentredBlur(GetMethod()) ? TRUE : FALSE);
    }
}

void CSharpnessBlurDlg::OnNotify(int code, void* data)
{
    if (code != kPointPicked || !data || !IsCentredBlur(GetMethod()))
        return;
    const double* point = static_cast<const double*>(data);
    // The tool sends two doubles, x then y, and the sliders count in thousandths: 0.25 becomes
    // 250. The fraction is cut off, not rounded.
    horizontal.SetPos(int(point[0] * 1000.0));
    vertical.SetPos(int(point[1] * 1000.0));
    UpdatePreview(FALSE);
}

// ---- messages ----

BOOL CSharpnessBlurDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Sent only when the user picks an entry; selections made in code call MethodChanged
    // themselves.
    if (code == CBN_SELCHANGE && id == kBlurMethod)
        return MethodChanged(), TRUE;
    if (code == EN_CHANGE && id == UINT(kWrapperAngleEditId))
    {
        if (angleEditFollowed && !angleControl.IsBusy())
        {
            WCHAR text[16] = {};
            ::GetWindowTextW(angleControl.GetEdit(), text, 16);
            // Empty or non-numeric text gives 0, so clearing the field sets the angle to 0.
            const int typed = _wtoi(text);
            // 370 is 10: the angle is kept modulo 360.
            const int angle = ((typed % 360) + 360) % 360;
            // Compared after the reduction, so typing 370 while the angle is 10 does not set it
            // again.
            if (angle != angleControl.GetAngle(/*modulo=*/true))
                angleControl.SetAngle(angle, false, true);
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    if (code == BN_CLICKED)
        switch (id)
        {
        case kBlurClockwise: clockwise = 1; return UpdatePreview(FALSE), TRUE;
        case kBlurCounterClockwise: clockwise = 0; return UpdatePreview(FALSE), TRUE;
        case kBlurZoomIn: zoomIn = 1; return UpdatePreview(FALSE), TRUE;
        case kBlurZoomOut: zoomIn = 0; return UpdatePreview(FALSE), TRUE;
        case kBlurReset: return Reset(), TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CSharpnessBlurDlg::OnSliderChanged(WPARAM, LPARAM)
{
    // Whichever slider moved, the strength belongs to the chosen method.
    if (strength.m_hWnd)
        stored[GetMethod()] = strength.GetPos();
    // Also needed for the centre sliders, whose positions GetSettings reads directly.
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CSharpnessBlurDlg::OnAngleMoved(WPARAM, LPARAM lParam)
{
    // Same guard as in Reset: the edit field follows the dial here and must not feed its own
    // change back through OnCommand.
    angleEditFollowed = false;
    angleControl.SetAngle(int(lParam), true, false);
    angleEditFollowed = true;
    UpdatePreview(FALSE);
    return 1;
}
