/*
 * Runs the settings page of a brush that either heals or clones. The radios and the two sliders
 * hold the state: slider changes pass through ApplyBrushSettings into the host's shared tool
 * settings, while a radio click selects the host's tool. GetFilterInfo has to come before the page
 * is created, because it stores the host that App hands to the other methods; without one they
 * skip their host work. OnInitDialog switches off the current view's showSelection option and
 * DeactivateTool puts it back.
 */
#include "Products/Lumio/edit/panels/RepairToolPage.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/FancySlider.h"

namespace
{
// The sliders' look (caption above, value beside).
constexpr int kRepairSliderStyle = 33;
} // namespace

BEGIN_MESSAGE_MAP(CRepairToolDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CRepairToolDlg::CRepairToolDlg() : CTabFilterPage(kRepairToolTemplate) {}

CRepairToolDlg::~CRepairToolDlg()
{
    // Destroyed here, while the slider and button members still exist; by the time the base
    // destructor runs they are gone.
    if (m_hWnd)
        DestroyWindow();
}

int CRepairToolDlg::SupportsPixelFormat(int format) { return format == PF_RGB24 || format == PF_RGB48 ? 1 : 0; }

BOOL CRepairToolDlg::CreatePage(CWnd* parent) { return Create(kRepairToolTemplate, parent); }

void CRepairToolDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kRepairReset, resetButton);
}

BOOL CRepairToolDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kRepairFlags;
    info->renderFlags = kRepairRenderFlags;
    SetTitle(info, kTextRepairTitle);
    return TRUE;
}

int CRepairToolDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextRepairName, buffer); }

void CRepairToolDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextRepairTitle, buffer); }

IHostAppCB* CRepairToolDlg::App() const { return host ? host->GetHost() : nullptr; }

// The radio itself is the only record of the mode. Without a window the answer is false, which the
// callers take as cloning.
bool CRepairToolDlg::IsHealing() const
{
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, kRepairHealing) == BST_CHECKED;
}

// Skips a slider that has no window yet, so it can be called before the dialog is built.
void CRepairToolDlg::SetSliders(int width, int feather)
{
    if (nibWidth.m_hWnd)
        nibWidth.SetPos(width);
    if (feathering.m_hWnd)
        feathering.SetPos(feather);
}

BOOL CRepairToolDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    struct Slider
    {
        CSafeFancySlider& slider;
        UINT id, caption;
        int least, most;
    };
    // The table holds references, so the loop sets up the member sliders themselves, not copies.
    for (const Slider& s : {Slider{nibWidth, kRepairNibWidth, kTextNibWidth, kNibLeast, kNibMost},
                            Slider{feathering, kRepairFeathering, kTextFeathering, kFeatherLeast, kFeatherMost}})
    {
        // A CWnd can be attached to one window only, so a slider that already has its control is
        // left as it is.
        if (!s.slider.m_hWnd)
            s.slider.SubclassDlgItem(int(s.id), this);
        s.slider.SetWindowText(panelcolors::LoadPanelText(s.caption).c_str());
        InitFancySlider(s.slider, s.least, s.most, kRepairSliderStart, kRepairSliderStyle);
    }
    ::CheckDlgButton(m_hWnd, kRepairHealing, BST_CHECKED);
    ::CheckDlgButton(m_hWnd, kRepairCloning, BST_UNCHECKED);
    // Needs the sliders' range and start position, which it reads back. CheckDlgButton sends no
    // click, so ChooseBrush has not run and no tool is selected at this point.
    ApplyBrushSettings();
    ::SetDlgItemTextW(m_hWnd, kRepairInstruction, panelcolors::LoadPanelText(kTextRepairInstruction).c_str());
    // The main tab comes up before SetAnimation, which acts on whichever view is current when it
    // is called.
    if (IHostAppCB* app = App())
        if (CViewTabManager* pane = app->GetTabManager(); pane && pane->m_hWnd)
            pane->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
    SetAnimation(false);
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextRepairResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplyPanelButtonColors(resetButton);
    return TRUE;
}

// False saves the current view's showSelection and clears it; true writes the saved value back.
// The calls must alternate: a second false in a row would save the cleared 0 and lose the user's
// setting.
void CRepairToolDlg::SetAnimation(bool restore)
{
    IHostAppCB* app = App();
    CViewTabManager* pane = app ? app->GetTabManager() : nullptr;
    CEditDIBView* view = pane ? pane->GetCurrentView() : nullptr;
    if (!view)
        return;
    ViewOptions options;
    // The full set is read first, so that writing it back changes this one option and keeps the
    // others.
    view->GetViewOptions(&options);
    if (restore)
        options.showSelection = savedAnimation;
    else
    {
        savedAnimation = options.showSelection;
        options.showSelection = 0;
    }
    view->SetViewOptions(&options);
}

void CRepairToolDlg::ApplyBrushSettings()
{
    IHostAppCB* app = App();
    DrawingToolSettings* settings = app ? app->GetToolSettings() : nullptr;
    if (!settings)
        return;
    const int width = GetNibWidth();
    settings->brushSize = width;
    // Feathering is a percentage of the nib width, cut to a whole number: width 25 at 50 percent
    // gives 12. A change of width therefore changes the feather too, and both are written
    // together.
    settings->feather = static_cast<int>(GetFeathering() / 100.0 * width);
    app->UpdateToolCursor();
}

// Runs on a radio click, after the button has changed, so IsHealing already gives the new mode. It
// also puts back the standard instruction, replacing text set through SetOptionString.
void CRepairToolDlg::ChooseBrush()
{
    if (IHostAppCB* app = App())
        app->SelectTool(IsHealing() ? kRepairBrushTool : kCloneBrushTool, 1, 0);
    ::SetDlgItemTextW(m_hWnd, kRepairInstruction, panelcolors::LoadPanelText(kTextRepairInstruction).c_str());
    UpdatePreview(FALSE);
}

// Returns the sliders to their start but leaves the radios, and so the chosen brush, alone.
void CRepairToolDlg::Reset()
{
    SetSliders(kRepairSliderStart, kRepairSliderStart);
    ApplyBrushSettings();
}

void CRepairToolDlg::SetOptionString(CString text)
{
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, kRepairInstruction, text.GetString());
}

void CRepairToolDlg::DeactivateTool()
{
    SetAnimation(true);
    CTabFilterPage::DeactivateTool();
}

BOOL CRepairToolDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
        switch (id)
        {
        case kRepairHealing:
        case kRepairCloning: ChooseBrush(); return TRUE;
        case kRepairReset: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// The brush follows every slider message, even while a preset loads; only the preview is held back
// by the loading flag.
LRESULT CRepairToolDlg::OnSliderChanged(WPARAM, LPARAM)
{
    ApplyBrushSettings();
    if (!loading)
        UpdatePreview(FALSE);
    return 0;
}

void CRepairToolDlg::OnSysColorChange()
{
    // The colour message can arrive before OnInitDialog has attached the button.
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
}

// The element names must match those SetParameters reads, or saved presets lose their values.
void CRepairToolDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"HealingBrush");
    doc.SetInt(u"Healing", IsHealing() ? 1 : 0);
    doc.SetInt(u"NibWidth", GetNibWidth());
    doc.SetInt(u"FeatheringRadius", GetFeathering());
    CWideString text;
    doc.GetXML(text, nullptr);
    out = text.GetText() ? text.GetText() : u"";
}

void CRepairToolDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    // Only a Healing value of exactly 1 picks healing; other values check the cloning radio.
    int healing = 0, width = 0, feather = 0;
    doc.GetInt(u"Healing", &healing);
    doc.GetInt(u"NibWidth", &width);
    doc.GetInt(u"FeatheringRadius", &feather);
    // The radios only: the brush in use stays until one is clicked.
    ::CheckDlgButton(m_hWnd, kRepairHealing, healing == 1 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kRepairCloning, healing == 1 ? BST_UNCHECKED : BST_CHECKED);
    // Keeps OnSliderChanged from refreshing the preview between the two slider moves, when one
    // value is new and the other still old.
    loading = true;
    SetSliders(width, feather);
    loading = false;
}
