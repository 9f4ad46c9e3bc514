// The red-eye page.
#include "Products/Lumio/edit/panels2/RedEyePage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/RedeyeTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/RedEye.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/FancySlider.h"
#include "Common/ui/WheelRedirection.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/CommonDialogs.h"

namespace
{
// Runs the red-eye page: it keeps an amount, a colour choice and an outline flag in its controls
// and passes them to the CRedeyeTool that the host holds. The tool owns the marked rectangle, and
// rendering reads that rectangle back to correct just this part of the picture. The controls are
// the reference: handlers read them and push the result to the tool, then mostly ask for a new
// preview. GetFilterInfo has to come first, because it stores the host through which the tool is
// found. Settings are read from the registry when the dialog opens and written when its window is
// destroyed.
constexpr GUID kRedeyeToolGuid{0x94B0599A, 0xC9A2, 0x4A0D, {0xB6, 0xF4, 0x3D, 0x72, 0xA1, 0x10, 0x67, 0x67}};

} // namespace

BEGIN_MESSAGE_MAP(CRedeyeDlgManual, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CRedeyeDlgManual::~CRedeyeDlgManual()
{
    // The window goes here, while the object is still a CRedeyeDlgManual, so WM_DESTROY reaches
    // OnDestroy and the settings are written with the members still alive.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRedeyeDlgManual::CreatePage(CWnd* parent) { return Create(kRedEyeTemplate, parent); }

// Binds the list and the button; the amount slider is not among them, so OnInitDialog subclasses
// it by hand.
void CRedeyeDlgManual::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kRedEyeColourList, colourList);
    DDX_Control(pDX, kRedEyeReset, resetButton);
}

BOOL CRedeyeDlgManual::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Kept for the page's later calls; until it is set GetRedeyeTool returns null and ActivateTool
    // does nothing.
    host = filterHost;
    info->infoFlags = kRedEyeFlags;
    info->renderFlags = kRedEyeRenderFlags;
    SetTitle(info, kTextRedEyePage);
    return TRUE;
}

int CRedeyeDlgManual::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextRedEyePage, buffer); }

// Gives null without a host, and also when the host's current tool is of another type, so callers
// test the result each time instead of keeping it.
CRedeyeTool* CRedeyeDlgManual::GetRedeyeTool() const
{
    return host ? dynamic_cast<CRedeyeTool*>(host->GetTool()) : nullptr;
}

// Takes the host's tool if it is already a red-eye tool and otherwise has one created, then looks
// it up again.
void CRedeyeDlgManual::ActivateTool()
{
    if (!host)
        return;
    CRedeyeTool* tool = GetRedeyeTool();
    if (!tool)
    {
        host->CreateTool(kRedeyeToolGuid, nullptr);
        tool = GetRedeyeTool();
    }
    // `attached` remembers the tool that already knows this page, so calling this again for the
    // same tool does not attach twice.
    if (tool && tool != attached)
    {
        tool->Attach(this);
        attached = tool;
    }
}

BOOL CRedeyeDlgManual::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    ActivateTool();
    HKEY key = nullptr;
    // Without a stored key the handle stays null, and ReadDword then answers with each default.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRedEyeKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        key = nullptr;
    const int amount = int(panels2::ReadDword(key, u"Amount", kRedEyeDefaultAmount));
    const int colour = int(panels2::ReadDword(key, u"Color", 0));
    customColor = COLORREF(panels2::ReadDword(key, u"CustomColor", 0));
    const int outline = int(panels2::ReadDword(key, u"ShowOutline", 1));
    if (key)
        RegCloseKey(key);

    if (!amountSlider.m_hWnd)
        amountSlider.SubclassDlgItem(int(kRedEyeAmountSlider), this);
    amountSlider.SetWindowText(panelcolors::LoadPanelText(kTextRedEyeAmount).c_str());
    // A stored amount is forced into the slider's range: 250 becomes 100, and 0xFFFFFFFF, which
    // reads as -1, becomes 0.
    InitFancySlider(amountSlider, 0, 100, std::max(0, std::min(100, amount)), 33);
    colourList.ResetContent();
    for (int i = 0; i < kRedEyeColourCount; ++i)
        colourList.AddString(panelcolors::LoadPanelText(kTextRedEyeFirstColour + UINT(i)).c_str());
    // An index outside the list, for example from an edited registry value, selects the first
    // entry.
    colourList.SetCurSel(colour >= 0 && colour < kRedEyeColourCount ? colour : 0);
    ::CheckDlgButton(m_hWnd, kRedEyeOutlineBox, outline ? BST_CHECKED : BST_UNCHECKED);
    ::ShowWindow(::GetDlgItem(m_hWnd, kRedEyeOutlineBox), SW_HIDE);
    // The tool is filled after the controls, because colour and amount are read back from them.
    if (CRedeyeTool* tool = GetRedeyeTool())
    {
        tool->SetShowOutline(outline ? TRUE : FALSE);
        tool->SetColourIndex(GetColourIndex());
        tool->SetCustomColour(customColor);
        tool->SetAmount(amountSlider.GetPos());
    }
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplySchemeColors();
    // The undo depth at opening; RedEyeStep returns to this level.
    undoMark = host ? host->GetHostUndoCount() : 0;
    return TRUE;
}

void CRedeyeDlgManual::ApplySchemeColors()
{
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

void CRedeyeDlgManual::OnSysColorChange() { ApplySchemeColors(); }

// Stores the values under the names OnInitDialog reads. If the key cannot be created, nothing is
// written and the old settings stand.
void CRedeyeDlgManual::WriteSettings()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRedEyeKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const struct
    {
        const WCHAR* name;
        DWORD value;
    } values[] = {{u"Amount", DWORD(amountSlider.GetPos())},
                  {u"Color", DWORD(GetColourIndex())},
                  {u"CustomColor", DWORD(customColor)},
                  {u"ShowOutline", DWORD(::IsDlgButtonChecked(m_hWnd, kRedEyeOutlineBox) == BST_CHECKED ? 1 : 0)}};
    for (const auto& v : values)
        RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof(v.value));
    RegCloseKey(key);
}

void CRedeyeDlgManual::OnDestroy()
{
    // Must run before the base handler: the child controls still exist during WM_DESTROY, and the
    // values come from them.
    WriteSettings();
    CTabFilterPage::OnDestroy();
}

int CRedeyeDlgManual::GetColourIndex() const
{
    // CB_ERR (-1, nothing selected) and a list without a window both count as entry 0, so the
    // result can be used as an index.
    const int index = colourList.m_hWnd ? colourList.GetCurSel() : 0;
    return index < 0 ? 0 : index;
}

void CRedeyeDlgManual::RepaintMark()
{
    if (CRedeyeTool* tool = GetRedeyeTool())
        tool->Refresh();
}

void CRedeyeDlgManual::SetAmount(int amount)
{
    // The tool gets the position read back from the slider, not the argument, so both hold the
    // same number.
    amountSlider.SetPos(amount);
    if (CRedeyeTool* tool = GetRedeyeTool())
        tool->SetAmount(amountSlider.GetPos());
    UpdatePreview(FALSE);
}

LRESULT CRedeyeDlgManual::OnSliderChanged(WPARAM, LPARAM)
{
    if (CRedeyeTool* tool = GetRedeyeTool())
        tool->SetAmount(amountSlider.GetPos());
    UpdatePreview(FALSE);
    return 0;
}

// The custom entry asks for a colour first. Cancelling keeps the previous custom colour, but the
// custom entry stays selected and is still passed to the tool.
void CRedeyeDlgManual::OnColourChosen()
{
    const int index = GetColourIndex();
    CRedeyeTool* tool = GetRedeyeTool();
    if (index == kRedEyeCustomIndex)
    {
        CHOOSECOLORW choose{};
        choose.lStructSize = sizeof(choose);
        choose.hwndOwner = m_hWnd;
        choose.rgbResult = customColor;
        // The dialog writes its custom colour cells back into this member array, so they last from
        // one opening to the next.
        choose.lpCustColors = customColors;
        choose.Flags = CC_FULLOPEN | CC_RGBINIT;
        // Registered just for the time of the modal dialog; the matching call below runs whether a
        // colour was chosen or not.
        RegisterWheelWindow(m_hWnd);
        const BOOL chosen = ChooseColorW(&choose);
        UnregisterWheelWindow(m_hWnd);
        if (chosen)
        {
            customColor = choose.rgbResult;
            if (tool)
                tool->SetCustomColour(customColor);
        }
    }
    if (tool)
        tool->SetColourIndex(index);
    RepaintMark();
    UpdatePreview(FALSE);
}

// Puts amount, outline and colour index back to their defaults in both the controls and the tool.
// customColor is left alone, so the colour dialog opens with it next time.
void CRedeyeDlgManual::Reset()
{
    OnUndoRedo();
    amountSlider.SetPos(kRedEyeDefaultAmount);
    ::CheckDlgButton(m_hWnd, kRedEyeOutlineBox, BST_CHECKED);
    if (CRedeyeTool* tool = GetRedeyeTool())
    {
        tool->SetShowOutline(TRUE);
        tool->SetAmount(kRedEyeDefaultAmount);
    }
    colourList.SetCurSel(0);
    if (CRedeyeTool* tool = GetRedeyeTool())
        tool->SetColourIndex(0);
    RepaintMark();
}

BOOL CRedeyeDlgManual::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, a code that menu commands carry too, so the id is compared as well.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kRedEyeOutlineBox)
    {
        if (CRedeyeTool* tool = GetRedeyeTool())
            tool->SetShowOutline(::IsDlgButtonChecked(m_hWnd, kRedEyeOutlineBox) == BST_CHECKED ? TRUE : FALSE);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kRedEyeReset)
        return Reset(), TRUE;
    if (code == CBN_SELCHANGE && id == kRedEyeColourList)
        return OnColourChosen(), TRUE;
    return CTabFilterPage::OnCommand(wParam, lParam);
}

void CRedeyeDlgManual::OnUndoRedo()
{
    if (CRedeyeTool* tool = GetRedeyeTool())
        tool->SetView(nullptr);
}

void CRedeyeDlgManual::OnSourceImageChanged()
{
    // Mode 1 leaves the tool's view as it is, and so does a host that has no working image.
    if (!host || host->GetMode() == 1)
        return;
    CDIBPtr picture;
    host->GetWorkingImage(&picture, FALSE);
    if (!picture.IsNull())
        OnUndoRedo();
}

BOOL CRedeyeDlgManual::CanApply(int)
{
    CRedeyeTool* tool = GetRedeyeTool();
    if (!tool)
        return FALSE;
    // An empty mark, with no width or no height, leaves nothing to apply.
    const RECT r = tool->GetMarkRect();
    return r.right > r.left && r.bottom > r.top ? TRUE : FALSE;
}

void CRedeyeDlgManual::RedEyeStep()
{
    if (!host || !host->GetHost())
        return;
    // Acts only if steps were added since opening: with a mark of 3 and a count of 5 it asks for
    // level 3, with a count of 3 it does nothing.
    if (undoMark < host->GetHostUndoCount())
        host->GetHost()->UndoToLevel(undoMark, 1);
}

// Corrects a copy of the marked region and pastes it into a duplicate of the picture, so the
// source stays unchanged. On failure the destination is left empty.
BOOL CRedeyeDlgManual::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                           IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    // The destination is cleared before the source is read, so the two must not be the same
    // object.
    if (!destination || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    CRedeyeTool* tool = GetRedeyeTool();
    if (!tool)
        return FALSE;
    RECT r = tool->GetMarkRect();
    // The mark may reach past the picture. In a picture 100 wide, -10 to 40 becomes 0 to 40, while
    // 120 to 150 becomes 120 to 100 and is refused as empty below.
    r.left = std::max<LONG>(0, r.left);
    r.top = std::max<LONG>(0, r.top);
    r.right = std::min<LONG>(source->GetWidth(), r.right);
    r.bottom = std::min<LONG>(source->GetHeight(), r.bottom);
    if (r.right <= r.left || r.bottom <= r.top)
        return FALSE;
    CDIBFactoryLock factory;
    CDIBPtr region = factory->GetDIB(r.right - r.left, r.bottom - r.top, source->GetBitCount(), 0, nullptr, nullptr,
                                     FALSE);
    if (region.IsNull())
        return FALSE;
    // The region has to describe its pixels as the source does, since they are copied over and
    // later copied back.
    if (source->GetInfoHeader()->biCompression != BI_RGB)
        region->GetInfoHeader()->biCompression = source->GetInfoHeader()->biCompression;
    // The negative offset brings the mark's corner to 0,0: with r.left at 30, source column 30
    // lands in region column 0. The paste below uses +30.
    IP_BlitDIB(region, source, -r.left, -r.top);
    if (!IP_RedeyeDIB(region, amountSlider.GetPos(), RECT{0, 0, region->GetWidth(), region->GetHeight()},
                      GetColourIndex(), customColor, progress, context))
        return FALSE;
    CDIBPtr out = factory->DuplicateDIB(source);
    if (out.IsNull() || !IP_BlitDIB(out, region, r.left, r.top))
        return FALSE;
    *destination = out;
    return TRUE;
}

// Writes the same four names SetParameters reads; a name changed here must be changed there too.
void CRedeyeDlgManual::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Redeye");
    doc.SetInt(u"Amount", amountSlider.GetPos());
    doc.SetInt(u"Color", GetColourIndex());
    doc.SetInt(u"ShowOutline", m_hWnd && ::IsDlgButtonChecked(m_hWnd, kRedEyeOutlineBox) == BST_CHECKED ? 1 : 0);
    doc.SetInt(u"CustomColor", int(customColor));
    out = panels2::XmlOf(doc);
}

void CRedeyeDlgManual::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    int amount = 0, colour = 0, outline = 0, custom = 0;
    doc.GetInt(u"Amount", &amount);
    doc.GetInt(u"Color", &colour);
    doc.GetInt(u"ShowOutline", &outline);
    doc.GetInt(u"CustomColor", &custom);
    if (colourList.m_hWnd)
        colourList.SetCurSel(colour >= 0 && colour < kRedEyeColourCount ? colour : 0);
    amountSlider.SetPos(amount);
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, kRedEyeOutlineBox, outline ? BST_CHECKED : BST_UNCHECKED);
    customColor = COLORREF(custom);
    if (CRedeyeTool* tool = GetRedeyeTool())
    {
        // Read back from the list, so an index that was out of range reaches the tool as 0 and not
        // as loaded.
        tool->SetColourIndex(GetColourIndex());
        tool->SetAmount(amountSlider.GetPos());
        tool->SetShowOutline(outline ? TRUE : FALSE);
        tool->SetCustomColour(customColor);
    }
    UpdatePreview(FALSE);
}
