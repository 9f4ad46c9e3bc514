// The vignette page: its sliders, operation layout, point tool, render and
// parameters.
#include "Products/Lumio/edit/panels2/VignettePage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/ColorPicker.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/WinApp.h"

#include <algorithm>

namespace
{
constexpr GUID kPointToolGuid{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x08}};
using panels2::kSliderStyle;
constexpr int kPickerWidth = 80, kPickerHeight = 20;
// Distance of the colour picker and the setting slider from the top left corner of the operation
// frame.
constexpr POINT kInFrame{5, 20};

// OnInitDialog and Reset work from the same rows, so the opening values and the reset values
// cannot drift apart. The setting slider has no row, because its range depends on the chosen
// operation.
struct SliderSpec
{
    UINT id;
    UINT caption;
    int least, largest, start;
};
// An id listed here needs its case in SliderOf: the loops over this table use the returned pointer
// without a null test.
constexpr SliderSpec kSliders[] = {
    {kVignetteHPos, kTextVignetteHPos, 0, 1000, 500},
    {kVignetteVPos, kTextVignetteVPos, 0, 1000, 500},
    {kVignetteClear, kTextVignetteClear, 1, 1000, 700},
    {kVignetteTransition, kTextVignetteTransition, 0, 1000, 450},
    {kVignetteStretch, kTextVignetteStretch, -1000, 1000, 0},
};
// The setting's slider before an operation gives it its own.
constexpr int kSettingLargest = 1000, kSettingStart = 450;

// The operation table, by index.
constexpr VignetteOperation kOperations[kVignetteOperationCount] = {
    {27072, 0, 0, 0},       // the colour (the picker in the frame)
    {0, 0, 0, 0},           // grey
    {27082, 26912, 50, 10}, // blur
    {27071, 26936, 150, 50},
    {0, 0, 0, 0},
    {27078, 26849, 1000, 300},
    {27077, 26746, 75, 9},
    {27080, 26746, 100, 40},
    {0, 0, 0, 0},
    {27073, 26746, 100, 40},
    {27076, 26908, 100, 10},
    {27075, 26941, 200, 180},
    {27074, 26831, 1000, 180},
    {27079, 26850, 200, 21},
};
} // namespace

// An index outside the table is moved to the nearest end, so -1 gives entry 0. The reference
// points into a constant table and stays valid for the life of the program.
const VignetteOperation& VignetteOperationOf(int index)
{
    return kOperations[std::clamp(index, 0, kVignetteOperationCount - 1)];
}

BEGIN_MESSAGE_MAP(CVignetteDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CVignetteDlg::CVignetteDlg() : CTabFilterPage(kVignetteTemplate) { RegisterColorPickerClasses(AfxGetInstanceHandle()); }

CVignetteDlg::~CVignetteDlg()
{
    // The window goes while this class's members and overrides are still there to take its last
    // messages.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVignetteDlg::CreatePage(CWnd* parent) { return Create(kVignetteTemplate, parent); }

void CVignetteDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kVignetteOperation, operationList);
    DDX_Control(pDX, kVignetteReset, resetButton);
}

BOOL CVignetteDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Has to be stored before the dialog opens: OnInitDialog calls ActivateTool, which returns at
    // once without a host.
    host = filterHost;
    info->infoFlags = kVignetteFlags;
    info->renderFlags = kVignetteRenderFlags;
    SetTitle(info, kTextVignettePage);
    return TRUE;
}

int CVignetteDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextVignettePage, buffer); }

void CVignetteDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextVignettePresets, buffer); }

// Gives null for an id that belongs to none of the six sliders. GetSlider turns that into 0, and
// SetSlider into no action.
CSafeFancySlider* CVignetteDlg::SliderOf(UINT id)
{
    switch (id)
    {
    case kVignetteHPos: return &hPos;
    case kVignetteVPos: return &vPos;
    case kVignetteClear: return &clear;
    case kVignetteTransition: return &transition;
    case kVignetteStretch: return &stretch;
    case kVignetteSetting: return &setting;
    default: return nullptr;
    }
}

int CVignetteDlg::GetSlider(UINT id)
{
    CSafeFancySlider* slider = SliderOf(id);
    return slider ? slider->GetPos() : 0;
}

void CVignetteDlg::SetSlider(UINT id, int value)
{
    if (CSafeFancySlider* slider = SliderOf(id))
        slider->SetPos(value);
}

// Gives -1 when nothing is selected in the list. LayOutOperation then keeps the layout as it is,
// and Params falls back to operation 0.
int CVignetteDlg::GetOperation() const { return operationList.m_hWnd ? operationList.GetCurSel() : 0; }

BOOL CVignetteDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    ActivateTool();
    for (const SliderSpec& s : kSliders)
    {
        CSafeFancySlider& slider = *SliderOf(s.id);
        if (!slider.m_hWnd)
            slider.SubclassDlgItem(int(s.id), this);
        slider.SetWindowText(panelcolors::LoadPanelText(s.caption).c_str());
        InitFancySlider(slider, s.least, s.largest, s.start, kSliderStyle);
    }
    if (!setting.m_hWnd)
        setting.SubclassDlgItem(int(kVignetteSetting), this);
    // A blank caption stands here until LayOutOperation finds a setting text for the chosen
    // operation.
    setting.SetWindowText(u" ");
    InitFancySlider(setting, 0, kSettingLargest, kSettingStart, kSliderStyle);
    operationList.ResetContent();
    // The selected index is used directly as the operation number, so the texts must run in the
    // same order as kOperations.
    for (int i = 0; i < kVignetteOperationCount; ++i)
        operationList.AddString(panelcolors::LoadPanelText(kTextVignetteFirstOperation + UINT(i)).c_str());
    ::CheckDlgButton(m_hWnd, kVignetteOutline, BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kVignetteRound, BST_CHECKED);
    // Selecting from code sends no CBN_SELCHANGE, so LayOutOperation has to be called by hand
    // afterwards, here as in Reset and SetParameters.
    operationList.SetCurSel(0);
    LayOutOperation();
    ::SendDlgItemMessageW(m_hWnd, kVignetteColour, kColorPickerSetColor, 0, 0);
    UpdatePreview(FALSE);
    InitPanelButton(resetButton, kTextResetTip, 0);
    resetButton.SetIconById(kIconReset, 16, 16, 0, 0, 0);
    ApplySchemeColors();
    return TRUE;
}

// Runs when the page opens and again when the system colours change. The handle tests let it pass
// over controls that have no window yet.
void CVignetteDlg::ApplySchemeColors()
{
    if (resetButton.m_hWnd)
        ApplyPanelButtonColors(resetButton);
    COLORREF colours[kComboColorCount];
    panelcolors::ComboColors(colours);
    if (operationList.m_hWnd)
        operationList.SetColors(colours);
}

void CVignetteDlg::OnSysColorChange() { ApplySchemeColors(); }

void CVignetteDlg::ActivateTool()
{
    if (!host)
        return;
    if (IHostAppCB* app = host->GetHost())
        if (CViewTabManager* views = app->GetTabManager())
        {
            // What the border page took away: the whole picture and the view's controls.
            views->FitZoom(kFitWhole, TRUE);
            views->ShowZoomControls(TRUE);
        }
    if (!dynamic_cast<CPointSelectTool*>(host->GetTool()))
    {
        host->CreateTool(kPointToolGuid, nullptr);
        // Clears the old pointer so that a new tool at the same address is not mistaken for the
        // attached one.
        attached = nullptr;
    }
    // A tool is attached and activated once. Calling again with the same tool repeats just the
    // zoom and view controls above.
    if (CEditViewTool* tool = host->GetTool(); tool && tool != attached)
    {
        tool->Attach(this);
        tool->SetActive(TRUE);
        attached = tool;
    }
}

void CVignetteDlg::OnNotify(int code, void* data)
{
    if (code != kPointPicked || !data)
        return;
    const double* point = static_cast<const double*>(data);
    // The sliders count in thousandths of the picture, so a point at (0.25, 0.5) sets 250 and 500.
    // The y value is passed on without a flip and keeps the direction the tool gives it.
    hPos.SetPos(int(point[0] * 1000.0));
    vPos.SetPos(int(point[1] * 1000.0));
    UpdatePreview(FALSE);
}

// Fits the frame, the picker and the setting slider to the chosen operation: first texts and
// range, then position, then visibility. A text id of 0 in the table means the operation lacks
// that control. Index 2 holds {27082, 26912, 50, 10}, so its slider runs from 1 to 50 and starts
// at 10; index 1 holds zeros, so frame and slider are both hidden.
void CVignetteDlg::LayOutOperation()
{
    const int index = GetOperation();
    HWND frame = ::GetDlgItem(m_hWnd, kVignetteOperationFrame);
    HWND picker = ::GetDlgItem(m_hWnd, kVignetteColour);
    if (index < 0)
        return; // nothing chosen: the frame and the slider stay as they are
    const VignetteOperation& op = VignetteOperationOf(index);
    if (op.frameText)
        ::SetWindowTextW(frame, panelcolors::LoadPanelText(op.frameText).c_str());
    // This gives the slider the operation's own start, so a caller that wants another value has to
    // set it after this method, as SetParameters does.
    if (op.settingText)
    {
        setting.SetWindowText(panelcolors::LoadPanelText(op.settingText).c_str());
        InitFancySlider(setting, 1, op.largest, op.start, kSliderStyle);
    }
    // The picker and the slider stand inside the frame.
    RECT r{};
    if (frame)
    {
        ::GetWindowRect(frame, &r);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r));
        // The corner was converted from screen to page pixels above; a frame at (10, 200) puts
        // both controls at (15, 220). Only the left and top of r are converted, and only they are
        // used.
        const int x = r.left + kInFrame.x, y = r.top + kInFrame.y;
        if (picker)
            ::SetWindowPos(picker, nullptr, x, y, kPickerWidth, kPickerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (setting.m_hWnd)
        {
            // Asked for after the caption and range are set, so that any effect they have on the
            // size is included.
            const CSize size = setting.GetTotalSize();
            ::SetWindowPos(setting.m_hWnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Picker and slider stand on the same spot. The picker shows for index 0 alone, whose entry
    // has no setting text, so the two are not visible together.
    if (picker)
        ::ShowWindow(picker, index == 0 ? SW_SHOW : SW_HIDE);
    if (setting.m_hWnd)
        setting.ShowWindow(op.settingText ? SW_SHOW : SW_HIDE);
    if (frame)
        ::ShowWindow(frame, op.frameText ? SW_SHOW : SW_HIDE);
}

// The layout comes first because it may change the setting slider, which the preview then reads
// through Params.
void CVignetteDlg::OnOperationChosen()
{
    LayOutOperation();
    UpdatePreview(FALSE);
}

void CVignetteDlg::Reset()
{
    for (const SliderSpec& s : kSliders)
        SliderOf(s.id)->SetPos(s.start);
    setting.SetPos(kSettingStart);
    ::CheckDlgButton(m_hWnd, kVignetteRound, BST_CHECKED);
    ::CheckDlgButton(m_hWnd, kVignetteRectangle, BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, kVignetteOutline, BST_UNCHECKED);
    operationList.SetCurSel(0);
    LayOutOperation();
    ::SendDlgItemMessageW(m_hWnd, kVignetteColour, kColorPickerSetColor, 0, 0);
    UpdatePreview(FALSE);
}

BOOL CVignetteDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The list already holds the new selection when this notification arrives, so GetOperation can
    // be asked directly.
    if (code == CBN_SELCHANGE && id == kVignetteOperation)
        return OnOperationChosen(), TRUE;
    // The three shape and outline buttons need just a preview request, since Params reads their
    // state at render time.
    if (code == BN_CLICKED)
        switch (id)
        {
        case kVignetteOutline:
        case kVignetteRound:
        case kVignetteRectangle: UpdatePreview(FALSE); return TRUE;
        case kVignetteReset: Reset(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CVignetteDlg::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CVignetteDlg::OnColourChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

// Gathers one run's values from the controls; overlay says whether the outline may be drawn at
// all. Progress callback and context are left to the caller.
CVignetteParams CVignetteDlg::Params(bool overlay)
{
    CVignetteParams p;
    p.centerX = hPos.GetPos();
    p.centerY = vPos.GetPos();
    p.size = clear.GetPos();
    p.transition = transition.GetPos();
    p.round = ::IsDlgButtonChecked(m_hWnd, kVignetteRound) == BST_CHECKED ? 1 : 0;
    // Both conditions must hold. RenderFilteredImage passes overlay for a preview, so a final
    // render has no outline even with the box ticked.
    p.showOutline = overlay && ::IsDlgButtonChecked(m_hWnd, kVignetteOutline) == BST_CHECKED ? 1 : 0;
    p.color = int(::SendDlgItemMessageW(m_hWnd, kVignetteColour, kColorPickerGetColor, 0, 0));
    p.operation = std::max(0, GetOperation());
    p.stretch = stretch.GetPos();
    p.setting = setting.GetPos();
    // This operation takes its setting mirrored: moving the slider up lowers the value the filter
    // gets.
    if (p.operation == kVignetteCloudsOperation)
        p.setting = kVignetteCloudsBase - p.setting;
    return p;
}

BOOL CVignetteDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                       int scaleDen, IP_ProgressCallback progress, void* context,
                                       const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    CVignetteParams params = Params(options.isPreview != 0);
    params.progress = progress;
    params.progressData = context;
    // The result is kept in a local until it is known to exist. The destination was emptied above,
    // so a failed run does not leave an earlier picture in it.
    CDIBPtr out = filter.Run(source, params);
    if (out.IsNull())
        return FALSE;
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    *destination = out;
    return TRUE;
}

void CVignetteDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Vignette");
    doc.SetInt(u"HPos", hPos.GetPos());
    doc.SetInt(u"VPos", vPos.GetPos());
    doc.SetInt(u"Clear", clear.GetPos());
    doc.SetInt(u"Transition", transition.GetPos());
    doc.SetInt(u"Round", ::IsDlgButtonChecked(m_hWnd, kVignetteRound) == BST_CHECKED ? 1 : 0);
    doc.SetInt(u"ShowOutline", ::IsDlgButtonChecked(m_hWnd, kVignetteOutline) == BST_CHECKED ? 1 : 0);
    doc.SetInt(u"Operation", GetOperation());
    // Stores the slider's position, not the mirrored value Params makes for the clouds operation;
    // otherwise loading and rendering would mirror it twice.
    doc.SetInt(u"Setting1", setting.GetPos());
    doc.SetInt(u"Stretch", stretch.GetPos());
    doc.SetInt(u"Color", int(::SendDlgItemMessageW(m_hWnd, kVignetteColour, kColorPickerGetColor, 0, 0)));
    out = panels2::XmlOf(doc);
}

void CVignetteDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // The controls hold the parameters, so without a window there is nothing to fill. An entry
    // that cannot be parsed leaves the page unchanged.
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    // The fallback goes into value before GetInt, so it stands if GetInt writes nothing. Round
    // falls back to 1, the other ids to 0.
    auto read = [&doc](const char16_t* id, int fallback) {
        int value = fallback;
        doc.GetInt(id, &value);
        return value;
    };
    hPos.SetPos(read(u"HPos", 0));
    vPos.SetPos(read(u"VPos", 0));
    clear.SetPos(read(u"Clear", 0));
    transition.SetPos(read(u"Transition", 0));
    ::CheckDlgButton(m_hWnd, kVignetteOutline, read(u"ShowOutline", 0) ? BST_CHECKED : BST_UNCHECKED);
    stretch.SetPos(read(u"Stretch", 0));
    // The rectangle's button is left as it is.
    ::CheckDlgButton(m_hWnd, kVignetteRound, read(u"Round", 1) ? BST_CHECKED : BST_UNCHECKED);
    // The operation has to be chosen and laid out before Setting1 is applied. For index 2 with a
    // saved 25, the layout sets the range 1 to 50 and the start 10, and then SetPos makes it 25;
    // in the other order the start would replace the saved value.
    operationList.SetCurSel(read(u"Operation", 0));
    LayOutOperation();
    setting.SetPos(read(u"Setting1", 0));
    ::SendDlgItemMessageW(m_hWnd, kVignetteColour, kColorPickerSetColor, 0, LPARAM(read(u"Color", 0)));
    UpdatePreview(FALSE);
}
