/*
 * Implements a one-slider page whose sign chooses between softening and sharpening, and the tab
 * sheet that hosts it beside the unsharp and blur pages. The slider position is the simple page's
 * whole setting: rendering, the variant name and the preset XML read it through GetStrength, while
 * presets and the reset button write it through SetStrength and then refresh the preview. The
 * sheet picks its pages from the requested tab and the pixel format, and is made by the function
 * registered for the SHARPNESS group.
 */
#include "Products/Lumio/edit/panels2/SharpnessPages.h"

#include "PageXml.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/SoftenSharpen.h"
#include "Common/ui/FancySlider.h"

using namespace panels2;

BEGIN_MESSAGE_MAP(CSharpnessSimpleDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
END_MESSAGE_MAP()

CSharpnessSimpleDlg::CSharpnessSimpleDlg() : CTabFilterPage(kSharpSimpleTemplate) {}

CSharpnessSimpleDlg::~CSharpnessSimpleDlg()
{
    // The window goes while this class and its control members still exist; in the base destructor
    // they would already be gone.
    if (m_hWnd)
        DestroyWindow();
}

bool CSharpnessSimpleDlg::SupportsPixelFormat(int format)
{
    return format == PF_RGB24 || format == PF_RGB48 || format == PF_GREY16;
}

BOOL CSharpnessSimpleDlg::CreatePage(CWnd* parent) { return Create(kSharpSimpleTemplate, parent); }

void CSharpnessSimpleDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kSharpSimpleReset, resetButton);
}

BOOL CSharpnessSimpleDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kSharpSimpleFlags;
    info->renderFlags = kSharpSimpleRenderFlags;
    SetTitle(info, kTextSharpTitle);
    return TRUE;
}

int CSharpnessSimpleDlg::GetFilterName(WCHAR* buffer, int currentVariant)
{
    // Variant 0 takes the neutral title. Other variants are named by the slider's sign, and zero
    // counts as sharpening.
    if (!currentVariant)
        return LoadName(kTextSharpTitle, buffer);
    return LoadName(GetStrength() >= 0 ? kTextSharpen : kTextSoften, buffer);
}

BOOL CSharpnessSimpleDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (!strength.m_hWnd)
        strength.SubclassDlgItem(int(kSharpSimpleStrength), this);
    strength.SetWindowText(u"");
    InitFancySlider(strength, kSharpLeast, kSharpMost, 0, kSliderStyle);
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplyPanelButtonColors(resetButton);
    return TRUE;
}

CDIBPtr CSharpnessSimpleDlg::Render(const CDIBPtr& source, int s, int scaleNum, int scaleDen,
                                    IP_ProgressCallback progress, void* context)
{
    // Shrinks the strength with the picture, so a 1:2 preview uses half of it; a denominator of
    // zero or less means full strength.
    const double scale = scaleDen > 0 ? double(scaleNum) / scaleDen : 1.0;
    const int amount = static_cast<int>(scale * s + 0.5);
    // The unscaled sign picks the filter, so a reduced preview cannot switch from one to the
    // other. Softening takes a positive amount, hence the negation.
    return s < 0 ? IP_SoftenDIB(source, -amount, progress, context) : IP_SharpnessDIB(source, amount, progress, context);
}

BOOL CSharpnessSimpleDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                              int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                              const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = Render(source, GetStrength(), scaleNum, scaleDen, progress, context);
    // A null result leaves before the key is remembered, so the key stands for a finished render.
    if (destination->IsNull())
        return FALSE;
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    return TRUE;
}

void CSharpnessSimpleDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"SharpSimple");
    doc.SetInt(u"Strength", GetStrength());
    out = XmlOf(doc);
}

void CSharpnessSimpleDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int value = 0;
    doc.GetInt(u"Strength", &value);
    SetStrength(value);
    UpdatePreview(FALSE);
}

BOOL CSharpnessSimpleDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    // The two presets mirror each other around zero and use the same document form as
    // GetXMLParameterString, so SetParameters can load them.
    for (const auto& [name, value] : {std::pair{kTextSharpPreset, kSharpPresetStrength},
                                      std::pair{kTextSoftPreset, -kSharpPresetStrength}})
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"SharpSimple");
        doc.SetInt(u"Strength", value);
        AddBuiltInPreset(list, name, XmlOf(doc));
    }
    return TRUE;
}

void CSharpnessSimpleDlg::OnUndoRedo()
{
    // Zero is the neutral strength. The reset button comes through here too.
    SetStrength(0);
    UpdatePreview(FALSE);
}

BOOL CSharpnessSimpleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kSharpSimpleReset)
        return OnUndoRedo(), TRUE;
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CSharpnessSimpleDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

// ---- the group ----------------------------------------------------------------------------------

CSharpnessDlg::CSharpnessDlg(int pixelFormat, int pageType) : CTabFilterSheet(u"Sharpness")
{
    // A page type of -1 asks for the whole set. The simple page must also support the pixel
    // format, so it can be absent even when asked for.
    if ((pageType == -1 || pageType == kSharpnessTabSimple) && CSharpnessSimpleDlg::SupportsPixelFormat(pixelFormat))
    {
        AddPage(&simple);
        simpleAdded = true;
    }
    if (pageType == -1 || pageType == kSharpnessTabUnsharp)
    {
        AddPage(&unsharp);
        unsharpAdded = true;
    }
    if (pageType == -1 || pageType == kSharpnessTabBlur)
    {
        AddPage(&blur);
        blurAdded = true;
    }
}

CSharpnessDlg::~CSharpnessDlg()
{
    // The pages are members of the sheet, so their windows are destroyed before the members are; a
    // page that was left out or not opened has no window.
    for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&simple, &unsharp, &blur})
        if (page->m_hWnd)
            page->DestroyWindow();
}

int CSharpnessDlg::GetDefaultPreviewZoom() { return kDetailPreviewZoom; }

void RegisterSharpnessPanels()
{
    CEditMgr::SetGroupMaker(u"SHARPNESS", [](const FilterGroupArguments& a) -> IFilterBase* {
        return new CSharpnessDlg(a.pixelFormat, a.page);
    });
}
