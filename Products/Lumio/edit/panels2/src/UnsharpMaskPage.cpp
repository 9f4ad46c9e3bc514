/*
 * Runs the unsharp-mask page of the edit panel: three sliders and a soft-threshold box are read
 * into a Settings value, which feeds the picture render, the detail box, the parameter XML and the
 * built-in presets. A slider or box change asks for a new preview through UpdatePreview and
 * redraws the detail through RefreshDetail. GetFilterInfo has to come before ActivateTool, since
 * it stores the host that creates the point tool. That tool reports picked points to OnNotify,
 * which gives the detail box its picture and position. CDetailFrame draws the detail over its
 * frame control once the frame has painted itself.
 */
#include "Products/Lumio/edit/panels2/UnsharpMaskPage.h"

#include "PageXml.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/UnsharpMask.h"
#include "Common/ui/FancySlider.h"

using namespace panels2;

namespace
{
constexpr GUID kUnsharpPointToolId{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};

// GetXMLParameterString and GetDefaultPresets both write through here, so saved parameters and
// built-in presets share one layout. The names must stay in step with those SetParameters reads.
void WriteUnsharpSettings(CEITCCXMLParser& doc, const CSharpnessUnsharpMaskDlg::Settings& s)
{
    doc.CreateCommandDocument(u"Unsharp");
    doc.SetInt(u"Amount", s.amount);
    doc.SetInt(u"Radius", s.radius);
    doc.SetInt(u"Threshold", s.threshold);
    doc.SetInt(u"SoftThreshold", s.softThreshold);
}
} // namespace

BEGIN_MESSAGE_MAP(CSharpnessUnsharpMaskDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CSharpnessUnsharpMaskDlg::CSharpnessUnsharpMaskDlg()
    : CTabFilterPage(kUnsharpTemplate), filter(std::make_unique<CUnsharpMask>())
{
}

CSharpnessUnsharpMaskDlg::~CSharpnessUnsharpMaskDlg()
{
    // The host's current tool is compared first, so a tool the host has replaced in the meantime
    // is not called through the old pointer.
    if (attached && host && host->GetTool() == attached)
        attached->Detach(this);
    // Destroyed here, while the object is still a whole CSharpnessUnsharpMaskDlg: in the base
    // destructor the window's last messages would no longer reach this class's overrides.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSharpnessUnsharpMaskDlg::CreatePage(CWnd* parent) { return Create(kUnsharpTemplate, parent); }

void CSharpnessUnsharpMaskDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kUnsharpReset, resetButton);
}

BOOL CSharpnessUnsharpMaskDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kUnsharpFlags;
    info->renderFlags = kUnsharpRenderFlags;
    SetTitle(info, kTextUnsharpTitle);
    return TRUE;
}

int CSharpnessUnsharpMaskDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextUnsharpName, buffer); }

void CSharpnessUnsharpMaskDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextUnsharpPresetKey, buffer); }

BOOL CSharpnessUnsharpMaskDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (HWND frame = ::GetDlgItem(m_hWnd, int(kUnsharpPreviewFrame)))
    {
        // The detail gets a filter object of its own, apart from the one RenderFilteredImage runs.
        detail.CreateControls(this, CWnd::FromHandle(frame), std::make_unique<CUnsharpMask>());
        if (!detailFrame.m_hWnd)
            detailFrame.SubclassWindow(frame);
        detailFrame.box = &detail;
    }
    struct Row
    {
        CSafeFancySlider* slider;
        UINT id, caption;
        UnsharpRange range;
    };
    for (const Row& r : {Row{&amount, kUnsharpAmount, kTextUnsharpAmount, kUnsharpAmountRange},
                         Row{&radius, kUnsharpRadius, kTextUnsharpRadius, kUnsharpRadiusRange},
                         Row{&threshold, kUnsharpThreshold, kTextUnsharpThreshold, kUnsharpThresholdRange}})
    {
        // A control can be subclassed by one object once, so a slider that already has its window
        // is left as it is.
        if (!r.slider->m_hWnd)
            r.slider->SubclassDlgItem(int(r.id), this);
        r.slider->SetWindowText(panelcolors::LoadPanelText(r.caption).c_str());
        InitFancySlider(*r.slider, r.range.least, r.range.most, r.range.start, kSliderStyle);
    }
    ::CheckDlgButton(m_hWnd, int(kUnsharpSoft), BST_CHECKED);
    // Requested after the sliders and the box have their start values, because a render reads the
    // controls themselves through GetSettings.
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplyPanelButtonColors(resetButton);
    return TRUE;
}

// The controls are the one store of the settings. Before the window exists there is nothing to
// read, and a default-constructed Settings goes back.
CSharpnessUnsharpMaskDlg::Settings CSharpnessUnsharpMaskDlg::GetSettings() const
{
    Settings s;
    // The cast lets this const method call GetPos on the slider members; positions are read, not
    // changed.
    auto& self = const_cast<CSharpnessUnsharpMaskDlg&>(*this);
    if (!m_hWnd)
        return s;
    s.amount = self.amount.GetPos();
    s.radius = self.radius.GetPos();
    s.threshold = self.threshold.GetPos();
    s.softThreshold = ::IsDlgButtonChecked(m_hWnd, int(kUnsharpSoft)) == BST_CHECKED ? 1 : 0;
    return s;
}

// Fills the controls and nothing more, so callers request the preview themselves. Without a window
// the values are dropped.
void CSharpnessUnsharpMaskDlg::SetSettings(const Settings& s)
{
    if (!m_hWnd)
        return;
    amount.SetPos(s.amount);
    radius.SetPos(s.radius);
    threshold.SetPos(s.threshold);
    ::CheckDlgButton(m_hWnd, int(kUnsharpSoft), s.softThreshold ? BST_CHECKED : BST_UNCHECKED);
}

void CSharpnessUnsharpMaskDlg::Reset()
{
    SetSettings(Settings{});
    UpdatePreview(FALSE);
}

CUnsharpMaskParams CSharpnessUnsharpMaskDlg::ParamsFor(const Settings& s, int scaleNum, int scaleDen)
{
    // A denominator of 0 or less counts as full size. The cast comes before the division, or 1/2
    // would become 0.
    const double scale = scaleDen > 0 ? double(scaleNum) / scaleDen : 1.0;
    CUnsharpMaskParams p;
    p.amount = s.amount;
    p.radius = int(scale * s.radius + 0.5);
    p.threshold = s.threshold;
    p.softThreshold = s.softThreshold;
    return p;
}

void CSharpnessUnsharpMaskDlg::RefreshDetail()
{
    // The detail at the picture's own resolution: the radius as set.
    CUnsharpMaskParams p = ParamsFor(GetSettings(), 1, 1);
    detail.RenderPreview(p);
}

// ---- parameters ----

void CSharpnessUnsharpMaskDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    WriteUnsharpSettings(doc, GetSettings());
    out = XmlOf(doc);
}

void CSharpnessUnsharpMaskDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    // Reading starts from zeros, so the slider positions before the call have no influence on the
    // result.
    Settings s{0, 0, 0, 0};
    doc.GetInt(u"Amount", &s.amount);
    doc.GetInt(u"Radius", &s.radius);
    doc.GetInt(u"Threshold", &s.threshold);
    doc.GetInt(u"SoftThreshold", &s.softThreshold);
    SetSettings(s);
    UpdatePreview(FALSE);
}

BOOL CSharpnessUnsharpMaskDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    for (const auto& [name, s] : {std::pair{kTextUnsharpStrong, Settings{275, 20, 1, 1}},
                                  std::pair{kTextUnsharpGentle, Settings{120, 3, 20, 1}}})
    {
        CEITCCXMLParser doc;
        WriteUnsharpSettings(doc, s);
        AddBuiltInPreset(list, name, XmlOf(doc));
    }
    return TRUE;
}

// ---- rendering ----

BOOL CSharpnessUnsharpMaskDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                                   int scaleNum, int scaleDen, IP_ProgressCallback progress,
                                                   void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The controls are read at render time, so the picture follows the page as it stands now.
    CUnsharpMaskParams p = ParamsFor(GetSettings(), scaleNum, scaleDen);
    p.progress = progress;
    p.progressData = context;
    // A radius that rounds to 0 on a small preview blurs nothing, so it
    // sharpens nothing: the source as it is (the filter makes no picture for it).
    *destination = p.radius > 0 ? filter->Run(source, p) : source;
    if (destination->IsNull())
        return FALSE;
    // Recorded only once a result exists; a failed run returns before this.
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

// ---- the point tool and the detail ----

void CSharpnessUnsharpMaskDlg::ActivateTool()
{
    if (!host)
        return;
    // The cast gives null both for no tool and for a tool of another kind; a point tool that is
    // already there is kept.
    if (!dynamic_cast<CPointSelectTool*>(host->GetTool()))
    {
        host->CreateTool(kUnsharpPointToolId, nullptr);
        // A new tool may get the address of the old one. Without this the test below could take it
        // for attached already.
        attached = nullptr;
    }
    auto* tool = dynamic_cast<CPointSelectTool*>(host->GetTool());
    // Activating again with the same tool changes nothing, so the picked point does not jump back
    // to the centre.
    if (tool && tool != attached)
    {
        // The page must be attached before PickCentre, or the centre point would have no page to
        // go to.
        tool->Attach(this);
        tool->SetActive(TRUE);
        attached = tool;
        // The detail starts at the picture point in the middle of the view.
        tool->PickCentre();
    }
}

void CSharpnessUnsharpMaskDlg::OnNotify(int code, void* data)
{
    if (code != kPointPicked || !data)
        return;
    CEditMgr* engine = GetEngine();
    CEditDIBView* view = engine ? engine->GetEditView() : nullptr;
    const CDIBPtr picture = view ? view->GetImage() : CDIBPtr();
    if (picture.IsNull())
        return;
    // The point is a pair of fractions of the picture's size: on 4000 by 3000 pixels, (0.25, 0.75)
    // becomes column 1000 and row 3000 * 0.25 = 750.
    const double* point = static_cast<const double*>(data);
    // The point comes with y from the bottom; the box takes rows from the top.
    detail.SetSource(picture, int(picture->GetWidth() * point[0]), int(picture->GetHeight() * (1.0 - point[1])));
    RefreshDetail();
}

// ---- messages ----

BOOL CSharpnessUnsharpMaskDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kUnsharpSoft)
    {
        UpdatePreview(FALSE);
        RefreshDetail();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kUnsharpReset)
        return Reset(), TRUE;
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// One handler serves the three sliders; it ignores which one moved, since GetSettings reads them
// all.
LRESULT CSharpnessUnsharpMaskDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    RefreshDetail();
    return 0;
}

LRESULT CSharpnessUnsharpMaskDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cases break instead of returning, so the base class still gets each message.
    switch (message)
    {
    case WM_LBUTTONDOWN: detail.PressAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_LBUTTONUP: detail.ReleasePress(); break;
    case WM_PAINT:
        // The detail lies inside its frame: the frame repaints it.
        if (detailFrame.m_hWnd)
            detailFrame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        break;
    default: break;
    }
    return CTabFilterPage::WindowProc(message, wParam, lParam);
}

LRESULT CDetailFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The frame draws first and the detail goes on top; the other way round the frame could cover
    // it.
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT && box)
        if (HDC dc = ::GetDC(m_hWnd))
        {
            // The detail's place is in the page's pixels.
            POINT origin{0, 0};
            ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &origin, 1);
            ::SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
            // With the frame's corner at (12, 40) in the page, the viewport origin is (-12, -40),
            // so drawing at page point (12, 40) lands on the frame's pixel (0, 0).
            box->PaintPreview(dc);
            ::ReleaseDC(m_hWnd, dc);
        }
    return result;
}
