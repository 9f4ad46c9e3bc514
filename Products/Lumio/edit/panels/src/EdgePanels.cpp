// The wind, furry-edges and coloured-edges panels and the "ARTISTIC" group.
#include "Products/Lumio/edit/panels/EdgePanels.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/SliderEffectPage.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/effects/Directional.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"

#include <algorithm>

namespace edgepanels
{
constexpr int kSliderStyle = 33;
constexpr int kSeedTextLength = 50; // characters of the seed box read
constexpr UINT kResetIcon = 26121;

// A wind preset of the built-in table, in the parameter text's order.
struct WindPreset
{
    // The table below fills these fields by position and all but the first are plain ints, so
    // swapping two of them would compile and quietly give every preset wrong values. The name is a
    // string id that AddPreset loads as text.
    UINT name;
    int angle, strength, threshold, windColour, chance, originalWind, originalBackground, background, kernel, seed;
};
// The first row reads: angle 20, strength 50, threshold 45, white wind (16777215 is 0xFFFFFF),
// chance 50, own wind colour, original background kept, background 0, kernel 5, seed 1. Kernel is
// the number given to IP_SetKernelPreset, not a position in the list.
constexpr WindPreset kWindPresets[] = {
    {26763, 20, 50, 45, 16777215, 50, 0, 1, 0, 5, 1},   {26762, 108, 80, 40, 2255585, 90, 0, 0, 0, 8, 1},
    {26761, 130, 50, 50, 3764449, 80, 1, 0, 16777215, 3, 1}, {26759, 20, 70, 45, 3764449, 86, 1, 1, 16777215, 10, 1},
    {26758, 20, 70, 45, 16777215, 86, 0, 0, 0, 12, 1},  {26756, 20, 70, 45, 0, 86, 0, 0, 16777215, 12, 1},
    {26754, 20, 50, 34, 0, 86, 1, 0, 0, 27, 1},         {26750, 20, 14, 84, 0, 86, 1, 0, 0, 28, 1},
};

// OnInitDialog and OnReset both start from these values. The kernel default is a preset number for
// IP_SetKernelPreset, and SelectByName then finds its list item.
constexpr int kWindStrengthDefault = 20, kWindThresholdDefault = 60, kWindChanceDefault = 50, kWindAngleDefault = 160,
              kWindKernelDefault = 3;
constexpr int kFurFrequencyDefault = 200, kFurThresholdDefault = 60, kFurLengthDefault = 150, kFurVarianceDefault = 30,
              kFurAngleDefault = 90, kFurKernelDefault = 8, kFurSeedDefault = 1;
constexpr int kEdgesIntensityDefault = 20, kEdgesKernelDefault = 8, kEdgesBlurDefault = 0;
// Coloured edges' built-in preset: kernel 8 is the fifth item of the edge list.
constexpr int kEdgesPresetEdgeItem = 5;

// Turns the document into text. A null text pointer becomes an empty string, because constructing
// a std::u16string from null is undefined.
std::u16string XmlText(CEITCCXMLParser& doc)
{
    CWideString text;
    doc.GetXML(text, nullptr);
    return text.GetText() ? text.GetText() : u"";
}

void AddPreset(IDefaultConfigListSet* list, UINT nameText, const std::u16string& xml)
{
    const std::u16string name = panelcolors::LoadPanelText(nameText);
    // The size is in bytes and counts the terminator: 100 characters of text are passed as (100 +
    // 1) * 2 = 202.
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
}

std::u16string KernelName(const ConvolutionKernel& kernel)
{
    // The search is bounded by the array, so a name that fills it with no terminator is still read
    // correctly.
    return std::u16string(kernel.name, std::find(std::begin(kernel.name), std::end(kernel.name), u'\0'));
}
} // namespace edgepanels

// ---- the shared page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEdgeKernelPage, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
END_MESSAGE_MAP()

CEdgeKernelPage::CEdgeKernelPage(UINT templateId) : CTabFilterPage(templateId)
{
    // The classes are registered while the page is constructed, since a dialog template that uses
    // them can only be created once they exist.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

int CEdgeKernelPage::ReadInt(CEITCCXMLParser& doc, const WCHAR* name, int missing)
{
    // The result of GetInt is ignored. The default is placed in the variable beforehand and comes
    // back when GetInt stores nothing.
    int value = missing;
    doc.GetInt(name, &value);
    return value;
}

// Loads one record per kernel number and appends its name to the list. ReadChoice later uses the
// list position as an index into the same records, so the list must keep insertion order and must
// be filled once only; sorting it or filling it twice would pair names with the wrong kernels. The
// records are loaded even if the list has no window.
void CEdgeKernelPage::FillKernelList(CFlatComboBox& list, const int* numbers, int count, ConvolutionKernel* records)
{
    for (int i = 0; i < count; ++i)
    {
        IP_SetKernelPreset(&records[i], numbers[i]);
        if (list.m_hWnd)
            list.AddString(records[i].name);
    }
}

// Finds the item by its text, because callers know the kernel and not its position. The first
// match wins; with no match the index stays -1, which clears the selection, and ReadChoice then
// keeps the page's current kernel.
void CEdgeKernelPage::SelectByName(CFlatComboBox& list, const ConvolutionKernel& kernel)
{
    if (!list.m_hWnd)
        return;
    const std::u16string name = edgepanels::KernelName(kernel);
    int selected = -1;
    for (int i = 0; i < list.GetCount() && selected < 0; ++i)
    {
        WCHAR item[260] = {};
        // The reported length leaves out the terminator, so a limit below 260 leaves room for it
        // in the buffer. An error from GetLBTextLen is negative and passes this first test, but
        // the check on GetLBText then rejects the item.
        if (list.GetLBTextLen(i) < 260 && list.GetLBText(i, item) >= 0 && name == item)
            selected = i;
    }
    list.SetCurSel(selected);
}

// Reloads the kernel from the selected record's preset number. With no window, no selection or an
// index outside the list, the kernel is reloaded from its own number and so stays what it was. It
// must therefore hold a valid preset before the first call, which the page constructors see to.
void CEdgeKernelPage::ReadChoice(CFlatComboBox& list, const ConvolutionKernel* records, ConvolutionKernel& kernel)
{
    const int item = list.m_hWnd ? list.GetCurSel() : -1;
    const int count = list.m_hWnd ? list.GetCount() : 0;
    IP_SetKernelPreset(&kernel, item >= 0 && item < count ? records[item].preset : kernel.preset);
}

// Gives CB_ERR (-1) when nothing is selected.
int CEdgeKernelPage::GetKernelItem(UINT listId)
{
    return int(::SendDlgItemMessageW(m_hWnd, int(listId), CB_GETCURSEL, 0, 0));
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE is sent by hand. The page then
// reacts in OnCommand just as it does when the user picks an item.
void CEdgeKernelPage::SelectKernelItem(UINT listId, int item)
{
    ::SendDlgItemMessageW(m_hWnd, int(listId), CB_SETCURSEL, WPARAM(item), 0);
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE), LPARAM(::GetDlgItem(m_hWnd, int(listId))));
}

COLORREF CEdgeKernelPage::GetPickerColour(UINT pickerId)
{
    return COLORREF(::SendDlgItemMessageW(m_hWnd, int(pickerId), kColorPickerGetColor, 0, 0));
}

bool CEdgeKernelPage::IsPickerEnabled(UINT pickerId)
{
    // A disabled picker leaves the tab order (and draws itself dimmed).
    HWND picker = ::GetDlgItem(m_hWnd, int(pickerId));
    return picker && (GetWindowLongPtrW(picker, GWL_STYLE) & WS_TABSTOP) != 0;
}

// The colour is sent even when the picker is being disabled. OnPickerChanged reads back each of a
// page's pickers whichever one moved, so a disabled picker with an outdated colour would overwrite
// the stored one.
void CEdgeKernelPage::SetPicker(UINT pickerId, COLORREF colour, bool enabled)
{
    ::SendDlgItemMessageW(m_hWnd, int(pickerId), kColorPickerSetColor, 0, LPARAM(colour));
    ::SendDlgItemMessageW(m_hWnd, int(pickerId), kColorPickerEnable, 0, enabled ? 1 : 0);
}

bool CEdgeKernelPage::IsChecked(UINT id) { return ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

// CheckDlgButton changes the box without a BN_CLICKED, so the notification is sent separately.
// Without it the page's own flag, which is updated in OnCheckClicked, would not follow the box.
void CEdgeKernelPage::ClickCheck(UINT id, bool on)
{
    ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, int(id))));
}

void CEdgeKernelPage::InitSlider(CFancySlider& slider, UINT id, int minimum, int maximum, int value, UINT captionText)
{
    // Attaches only on the first call, as an already subclassed slider must not be subclassed
    // again. If the dialog has no such control the window stays null and the setup is skipped.
    if (!slider.m_hWnd)
        slider.SubclassDlgItem(int(id), this);
    if (!slider.m_hWnd)
        return;
    const std::u16string caption = panelcolors::LoadPanelText(captionText);
    slider.SetWindowText(caption.c_str());
    InitFancySlider(slider, minimum, maximum, value, edgepanels::kSliderStyle);
}

void CEdgeKernelPage::ShowSeed()
{
    // Setting the text makes the edit box send EN_CHANGE before the call returns. While the guard
    // is up OnCommand ignores it; otherwise the page would parse its own text back and refresh the
    // preview once more.
    seedGuard = true;
    WCHAR text[16] = {};
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 are enough.
    swprintf_s(text, 16, u"%d", seed);
    ::SetDlgItemTextW(m_hWnd, int(seedEditId), text);
    seedGuard = false;
}

// Unlike ShowSeed this leaves the guard down, so the EN_CHANGE is handled as typing: OnCommand
// parses the text into the seed and refreshes the preview.
void CEdgeKernelPage::SetSeedText(const std::u16string& text) { ::SetDlgItemTextW(m_hWnd, int(seedEditId), text.c_str()); }

std::u16string CEdgeKernelPage::GetSeedText()
{
    // One element more than the characters wanted, since the count given to GetDlgItemTextW
    // includes the terminator. Longer text is cut at 50 characters, and a missing control leaves
    // the zeroed buffer, hence an empty string.
    WCHAR text[edgepanels::kSeedTextLength + 1] = {};
    ::GetDlgItemTextW(m_hWnd, int(seedEditId), text, edgepanels::kSeedTextLength + 1);
    return text;
}

void CEdgeKernelPage::NewRandomSeed()
{
    // The generator is reseeded from the tick count on each call. ShowSeed then writes the number
    // under its guard, so the preview is refreshed once, by the call below.
    win32::Srand(GetTickCount());
    seed = int(win32::Rand() / kSeedDivisor);
    ShowSeed();
    UpdatePreview(FALSE);
}

// Colours whichever controls the page has. A button without a window is passed over, which is what
// happens to the seed button on the coloured-edges page, where it is never bound. Null or
// windowless lists are skipped too.
void CEdgeKernelPage::ApplyColours(std::initializer_list<CFlatComboBox*> lists)
{
    if (resetButton.m_hWnd)
    {
        resetButton.SetIconById(edgepanels::kResetIcon, 16, 16, 0, 0, 0);
        resetButton.SetTooltipTextById(kTextEffectResetTip, TRUE);
        ApplyPanelButtonColors(resetButton);
    }
    if (seedButton.m_hWnd)
        ApplyPanelButtonColors(seedButton);
    COLORREF colours[kComboColorCount];
    panelcolors::ComboColors(colours);
    for (CFlatComboBox* list : lists)
        if (list && list->m_hWnd)
            list->SetColors(colours);
}

LRESULT CEdgeKernelPage::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CEdgeKernelPage::OnColourChanged(WPARAM, LPARAM)
{
    // The stored colours have to be updated before the preview, because CollectParams takes them
    // from the members and not from the pickers.
    OnPickerChanged();
    UpdatePreview(FALSE);
    return 1;
}

// Routes the notifications shared by the pages. The order of the tests matters: the seed and reset
// buttons are also BN_CLICKED and must be caught before the general case, which treats the
// remaining buttons as check boxes.
BOOL CEdgeKernelPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == CBN_SELCHANGE)
    {
        // The new selection is not stored here. ReadChoice fetches it from the list when the
        // parameters are next collected.
        UpdatePreview(FALSE);
        return TRUE;
    }
    // The test for a non-zero id turns this branch off for a page that has no seed box.
    if (seedEditId && code == EN_CHANGE && id == seedEditId)
    {
        if (!seedGuard)
        {
            // _wtoi stops at the first character that is no digit, so "12ab" gives 12, and an
            // empty box or plain letters give 0.
            seed = _wtoi(GetSeedText().c_str());
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && seedButtonId && id == seedButtonId)
    {
        NewRandomSeed();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kEdgeResetButton)
    {
        // No UpdatePreview follows here, since each page's OnReset ends with its own.
        OnReset();
        return TRUE;
    }
    if (code == BN_CLICKED)
    {
        // The page copies the box into its flag first, so that the preview already renders with
        // the new state.
        OnCheckClicked(id);
        UpdatePreview(FALSE);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// ---- the angle ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAngledEdgePage, CEdgeKernelPage)
ON_MESSAGE(kAngleChanged, OnAngleMoved)
END_MESSAGE_MAP()

void CAngledEdgePage::CreateAngle(UINT placeId, int degrees)
{
    HWND place = ::GetDlgItem(m_hWnd, int(placeId));
    if (!place)
        return;
    angle.Configure(u"", nullptr, CAngleCtrlWrapper::kSideBySide);
    angle.SetInitialAngle(degrees);
    angle.ReplacePlaceholder(place, degrees, nullptr);
    // Besides showing the angle this leaves angleGuard true, and from then on OnCommand accepts
    // what is typed in the angle box.
    SetAngle(degrees);
}

// Moves the control from code. The guard works the opposite way to seedGuard: false blocks the
// edit box's EN_CHANGE and true lets it through. The preview is not refreshed here, so a caller
// that changes several settings can do so once at the end.
void CAngledEdgePage::SetAngle(int degrees)
{
    if (!angle.IsCreated())
        return;
    angleGuard = false;
    angle.SetAngle(degrees, true, true);
    angleGuard = true;
}

// Leaves the guard alone, so the resulting EN_CHANGE goes through OnCommand like typing, preview
// included.
void CAngledEdgePage::TypeAngle(const std::u16string& text)
{
    if (angle.IsCreated())
        ::SetWindowTextW(angle.GetEdit(), text.c_str());
}

// The message carries the new angle in lParam. It is written back with the guard lowered, so that
// a change to the edit text is not mistaken for typing and the preview is refreshed just once.
LRESULT CAngledEdgePage::OnAngleMoved(WPARAM, LPARAM lParam)
{
    angleGuard = false;
    angle.SetAngle(int(lParam), true, false);
    angleGuard = true;
    UpdatePreview(FALSE);
    return 1;
}

BOOL CAngledEdgePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The angle box is tested before the base class sees the message. TRUE is returned even when
    // the guard blocks the change, so the notification goes no further.
    if (code == EN_CHANGE && id == UINT(kWrapperAngleEditId))
    {
        if (angleGuard && angle.IsCreated() && !angle.IsBusy())
        {
            WCHAR text[16] = {};
            ::GetWindowTextW(angle.GetEdit(), text, 16);
            const int typed = _wtoi(text);
            // The control is touched only if the number really differs; retyping the same value
            // leaves it alone but still refreshes the preview. An empty box counts as 0.
            if (typed != angle.GetAngle(false))
                angle.SetAngle(typed, false, true);
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    return CEdgeKernelPage::OnCommand(wParam, lParam);
}

// ---- wind -----------------------------------------------------------------------------------------

CWindDlg::CWindDlg() : CAngledEdgePage(kWindTemplate)
{
    // With these ids set, the base class handles the seed box and its button, and this page needs
    // no code for them.
    seedEditId = kWindSeedEdit;
    seedButtonId = kWindSeedButton;
    // Gives ReadChoice a valid kernel to fall back on before the dialog and its list exist.
    IP_SetKernelPreset(&edgeKernel, edgepanels::kWindKernelDefault);
}

// Binds the list and the buttons only. The sliders are attached later by InitSlider, and the angle
// control by CreateAngle.
void CWindDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kWindKernelList, kernelList);
    DDX_Control(pDX, kEdgeResetButton, resetButton);
    DDX_Control(pDX, kWindSeedButton, seedButton);
}

BOOL CWindDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = 7;
    info->renderFlags = 5;
    SetTitle(info, kTextWindTitle);
    return TRUE;
}

int CWindDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextWindTitle, buffer); }

BOOL CWindDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(strength, kWindStrength, 1, 100, edgepanels::kWindStrengthDefault, 26746);
    InitSlider(threshold, kWindThreshold, 1, 255, edgepanels::kWindThresholdDefault, 26725);
    InitSlider(chance, kWindChance, 1, 100, edgepanels::kWindChanceDefault, 26920);
    // The list must be bound by now: without a window FillKernelList would load the records but
    // show no names. It also has to be filled before SelectByName, which searches its items.
    FillKernelList(kernelList, kEdgeKernelNumbers, kEdgeKernelCount, edgeKernels.data());
    CreateAngle(kWindAnglePlace, edgepanels::kWindAngleDefault);
    IP_SetKernelPreset(&edgeKernel, edgepanels::kWindKernelDefault);
    SelectByName(kernelList, edgeKernel);
    background = 0;
    windColour = RGB(255, 255, 255);
    // The starting values from here on are repeated in OnReset, so a changed default has to be
    // changed in both places.
    seed = 0;
    ShowSeed();
    originalWind = 0;
    originalBackground = 1;
    ShowColours();
    UpdatePreview(FALSE);
    ApplyColours({&kernelList});
    return TRUE;
}

// Pushes the stored flags and colours to the controls. Each picker is enabled only while its
// "original colour" flag is off, since the chosen colour is meant for that case.
void CWindDlg::ShowColours()
{
    ::CheckDlgButton(m_hWnd, int(kWindOriginalColour), originalWind ? BST_CHECKED : BST_UNCHECKED);
    SetPicker(kWindColour, windColour, !originalWind);
    ::CheckDlgButton(m_hWnd, int(kWindOriginalBackground), originalBackground ? BST_CHECKED : BST_UNCHECKED);
    SetPicker(kWindBackground, background, !originalBackground);
}

void CWindDlg::OnCheckClicked(UINT id)
{
    if (id == kWindOriginalColour)
        originalWind = IsChecked(id) ? 1 : 0;
    else if (id == kWindOriginalBackground)
        originalBackground = IsChecked(id) ? 1 : 0;
    // ShowColours sets the boxes from the flags, so the flag must be read from the clicked box
    // first or the click would be undone.
    ShowColours();
}

void CWindDlg::OnPickerChanged()
{
    background = GetPickerColour(kWindBackground);
    windColour = GetPickerColour(kWindColour);
}

void CWindDlg::OnReset()
{
    strength.SetPos(edgepanels::kWindStrengthDefault);
    threshold.SetPos(edgepanels::kWindThresholdDefault);
    chance.SetPos(edgepanels::kWindChanceDefault);
    SetAngle(edgepanels::kWindAngleDefault);
    IP_SetKernelPreset(&edgeKernel, edgepanels::kWindKernelDefault);
    SelectByName(kernelList, edgeKernel);
    background = 0;
    windColour = RGB(255, 255, 255);
    seed = 0;
    ShowSeed();
    originalWind = 0;
    originalBackground = 1;
    ShowColours();
    UpdatePreview(FALSE);
}

// Gathers the settings for both rendering and saving, so the two agree. It also changes the page:
// ReadChoice stores the selected kernel in edgeKernel, and that becomes the fallback if the list
// later loses its selection.
CWindParams CWindDlg::CollectParams()
{
    ReadChoice(kernelList, edgeKernels.data(), edgeKernel);
    CWindParams p;
    // Brings any angle into 0 to 359. The % operator keeps the sign, hence the added turn: -30
    // gives -30 + 360 = 330, while 400 gives 40 + 360 = 400 and then 40.
    p.Angle = ((GetAngle() % 360) + 360) % 360;
    p.Strength = strength.GetPos();
    p.Threshold = threshold.GetPos();
    p.WindColor = int(windColour);
    p.ChanceOfWind = chance.GetPos();
    p.UseOriginalWindColor = originalWind;
    p.UseOriginalBGColor = originalBackground;
    p.BGColor = int(background);
    p.EdgeDetectFilter = edgeKernel;
    p.RandomSeed = seed;
    return p;
}

BOOL CWindDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                   IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    CWindParams p = CollectParams();
    p.progress = progress;
    p.progressData = context;
    CWind filter;
    const CDIBPtr result = filter.Run(source, p);
    // The destination is assigned only after a successful run, so on failure the caller's image is
    // left as it was.
    if (result.IsNull())
        return FALSE;
    *destination = result;
    return TRUE;
}

// Loads a stored entry. Sliders, angle, colours and kernel fall back to 0 when their value is
// missing, while the two flags and the seed keep what the page has now. An entry that cannot be
// parsed changes nothing.
void CWindDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    SetAngle(ReadInt(doc, u"Angle", 0));
    strength.SetPos(ReadInt(doc, u"Strength", 0));
    threshold.SetPos(ReadInt(doc, u"Threshold", 0));
    chance.SetPos(ReadInt(doc, u"ChanceOfWind", 0));
    originalWind = ReadInt(doc, u"UseOriginalWindColor", originalWind);
    // The mask keeps the three colour bytes of a COLORREF and drops the top one, so a stored -1
    // becomes 0xFFFFFF, white.
    windColour = COLORREF(ReadInt(doc, u"WindColor", 0)) & 0xFFFFFF;
    originalBackground = ReadInt(doc, u"UseOriginalBGColor", originalBackground);
    background = COLORREF(ReadInt(doc, u"BGColor", 0)) & 0xFFFFFF;
    ShowColours();
    // The stored number is a kernel preset, not a list position. If that kernel is not in the
    // list, nothing is selected but edgeKernel still holds it, and the render uses it.
    IP_SetKernelPreset(&edgeKernel, ReadInt(doc, u"EdgeDetectFilter", 0));
    SelectByName(kernelList, edgeKernel);
    seed = ReadInt(doc, u"RandomSeed", seed);
    ShowSeed();
    UpdatePreview(FALSE);
}

// The names written here must match those read by SetParameters and written by GetDefaultPresets;
// a renamed one would silently load as its fallback.
void CWindDlg::GetXMLParameterString(std::u16string& out)
{
    const CWindParams p = CollectParams();
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Wind");
    doc.SetInt(u"Angle", p.Angle);
    doc.SetInt(u"Strength", p.Strength);
    doc.SetInt(u"Threshold", p.Threshold);
    doc.SetInt(u"WindColor", p.WindColor);
    doc.SetInt(u"ChanceOfWind", p.ChanceOfWind);
    doc.SetInt(u"UseOriginalWindColor", p.UseOriginalWindColor);
    doc.SetInt(u"UseOriginalBGColor", p.UseOriginalBGColor);
    doc.SetInt(u"BGColor", p.BGColor);
    doc.SetInt(u"EdgeDetectFilter", p.EdgeDetectFilter.preset);
    doc.SetInt(u"RandomSeed", p.RandomSeed);
    out = edgepanels::XmlText(doc);
}

BOOL CWindDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    for (const edgepanels::WindPreset& w : edgepanels::kWindPresets)
    {
        CEITCCXMLParser doc;
        doc.CreateCommandDocument(u"Wind");
        doc.SetInt(u"Angle", w.angle);
        doc.SetInt(u"Strength", w.strength);
        doc.SetInt(u"Threshold", w.threshold);
        doc.SetInt(u"WindColor", w.windColour);
        doc.SetInt(u"ChanceOfWind", w.chance);
        doc.SetInt(u"UseOriginalWindColor", w.originalWind);
        doc.SetInt(u"UseOriginalBGColor", w.originalBackground);
        doc.SetInt(u"BGColor", w.background);
        doc.SetInt(u"EdgeDetectFilter", w.kernel);
        doc.SetInt(u"RandomSeed", w.seed);
        edgepanels::AddPreset(list, w.name, edgepanels::XmlText(doc));
    }
    return TRUE;
}

// ---- furry edges ----------------------------------------------------------------------------------

CFurryEdgesDlg::CFurryEdgesDlg() : CAngledEdgePage(kFurryEdgesTemplate)
{
    seedEditId = kFurSeedEdit;
    seedButtonId = kFurSeedButton;
    seed = edgepanels::kFurSeedDefault;
    IP_SetKernelPreset(&edgeKernel, edgepanels::kFurKernelDefault);
}

void CFurryEdgesDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kFurKernelList, kernelList);
    DDX_Control(pDX, kEdgeResetButton, resetButton);
    DDX_Control(pDX, kFurSeedButton, seedButton);
}

BOOL CFurryEdgesDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = 7;
    info->renderFlags = 5;
    SetTitle(info, kTextFurryEdgesTitle);
    return TRUE;
}

int CFurryEdgesDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextFurryEdgesTitle, buffer); }

BOOL CFurryEdgesDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(frequency, kFurFrequency, 1, 1000, edgepanels::kFurFrequencyDefault, 26832);
    InitSlider(threshold, kFurThreshold, 1, 255, edgepanels::kFurThresholdDefault, 26725);
    InitSlider(length, kFurLength, 1, 1000, edgepanels::kFurLengthDefault, 26866);
    InitSlider(variance, kFurVariance, 1, 359, edgepanels::kFurVarianceDefault, 26867);
    CreateAngle(kFurAnglePlace, edgepanels::kFurAngleDefault);
    FillKernelList(kernelList, kEdgeKernelNumbers, kEdgeKernelCount, edgeKernels.data());
    // Sets the kernel before selecting it, because SelectByName looks for the record's name. As on
    // the wind page, the values below are repeated in OnReset.
    IP_SetKernelPreset(&edgeKernel, edgepanels::kFurKernelDefault);
    SelectByName(kernelList, edgeKernel);
    background = RGB(255, 255, 255);
    furColour = 0;
    seed = edgepanels::kFurSeedDefault;
    ShowSeed();
    originalFur = 0;
    originalBackground = 1;
    ShowColours();
    SetAngle(edgepanels::kFurAngleDefault);
    UpdatePreview(FALSE);
    ApplyColours({&kernelList});
    return TRUE;
}

void CFurryEdgesDlg::ShowColours()
{
    ::CheckDlgButton(m_hWnd, int(kFurOriginalColour), originalFur ? BST_CHECKED : BST_UNCHECKED);
    SetPicker(kFurColour, furColour, !originalFur);
    ::CheckDlgButton(m_hWnd, int(kFurOriginalBackground), originalBackground ? BST_CHECKED : BST_UNCHECKED);
    SetPicker(kFurBackground, background, !originalBackground);
}

void CFurryEdgesDlg::OnCheckClicked(UINT id)
{
    if (id == kFurOriginalColour)
        originalFur = IsChecked(id) ? 1 : 0;
    else if (id == kFurOriginalBackground)
        originalBackground = IsChecked(id) ? 1 : 0;
    ShowColours();
}

void CFurryEdgesDlg::OnPickerChanged()
{
    background = GetPickerColour(kFurBackground);
    furColour = GetPickerColour(kFurColour);
}

void CFurryEdgesDlg::OnReset()
{
    frequency.SetPos(edgepanels::kFurFrequencyDefault);
    threshold.SetPos(edgepanels::kFurThresholdDefault);
    length.SetPos(edgepanels::kFurLengthDefault);
    variance.SetPos(edgepanels::kFurVarianceDefault);
    IP_SetKernelPreset(&edgeKernel, edgepanels::kFurKernelDefault);
    SelectByName(kernelList, edgeKernel);
    background = RGB(255, 255, 255);
    furColour = 0;
    seed = edgepanels::kFurSeedDefault;
    ShowSeed();
    originalFur = 0;
    originalBackground = 1;
    ShowColours();
    SetAngle(edgepanels::kFurAngleDefault);
    UpdatePreview(FALSE);
}

// Turns the angle shown on the page into the one the filter takes, a quarter turn less. The input
// must already lie in 0 to 359 for the result to do so: 90 gives 0, 200 gives 110, and 30 gives
// -60 and therefore 30 + 270 = 300.
int CFurryEdgesDlg::DirectionOf(int angle)
{
    const int direction = angle - 90;
    return direction < 0 ? angle + 270 : direction;
}

CFurryEdgesParams CFurryEdgesDlg::CollectParams()
{
    ReadChoice(kernelList, edgeKernels.data(), edgeKernel);
    CFurryEdgesParams p;
    p.frequency = frequency.GetPos();
    p.threshold = threshold.GetPos();
    p.furLength = length.GetPos();
    p.kernel = edgeKernel;
    p.useOriginalFurColour = originalFur;
    p.furColour = int(furColour);
    p.useOriginalBackground = originalBackground;
    p.backgroundColour = int(background);
    // The angle is normalised first, as DirectionOf adds at most one turn. The control itself
    // keeps the unrotated value.
    p.furAngle = DirectionOf(((GetAngle() % 360) + 360) % 360);
    p.variance = variance.GetPos();
    p.randomSeed = seed;
    return p;
}

BOOL CFurryEdgesDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                         int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                         const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    const int format = source->GetPixelFormat();
    // The filter is a member, so it outlives a single render and can reuse earlier work. Caching
    // is enabled only if scale, region and pixel format equal those of the last successful render;
    // a change in any of them turns it off for this run. The flag must be set before Run.
    reusedCache = IsSameRenderKey(scaleNum, scaleDen, region, format) != FALSE;
    filter.EnableCaching(reusedCache ? 1 : 0);
    CFurryEdgesParams p = CollectParams();
    p.progress = progress;
    p.progressData = context;
    const CDIBPtr result = filter.Run(source, p);
    if (result.IsNull())
        return FALSE;
    *destination = result;
    // Reached only after success, so a failed run is never recorded as the one to compare with.
    RememberRenderKey(scaleNum, scaleDen, region, format);
    return TRUE;
}

// Works like the wind page's loader: missing numbers become 0, while missing flags and a missing
// seed keep their current values. The seed box and angle are set under their guards, so their
// edits do not refresh the preview in between.
void CFurryEdgesDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    frequency.SetPos(ReadInt(doc, u"Frequency", 0));
    threshold.SetPos(ReadInt(doc, u"Threshold", 0));
    length.SetPos(ReadInt(doc, u"FurLength", 0));
    variance.SetPos(ReadInt(doc, u"Variance", 0));
    SetAngle(ReadInt(doc, u"Angle", 0));
    originalFur = ReadInt(doc, u"UseOriginalFurryEdgesColor", originalFur);
    furColour = COLORREF(ReadInt(doc, u"FurryEdgesColor", 0)) & 0xFFFFFF;
    originalBackground = ReadInt(doc, u"UseOriginalBGColor", originalBackground);
    background = COLORREF(ReadInt(doc, u"BGColor", 0)) & 0xFFFFFF;
    ShowColours();
    IP_SetKernelPreset(&edgeKernel, ReadInt(doc, u"EdgeDetectFilter", 0));
    SelectByName(kernelList, edgeKernel);
    seed = ReadInt(doc, u"RandomSeed", seed);
    ShowSeed();
    UpdatePreview(FALSE);
}

void CFurryEdgesDlg::GetXMLParameterString(std::u16string& out)
{
    const CFurryEdgesParams p = CollectParams();
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"FurryEdges");
    doc.SetInt(u"Frequency", p.frequency);
    doc.SetInt(u"Threshold", p.threshold);
    doc.SetInt(u"FurryEdgesColor", p.furColour);
    doc.SetInt(u"FurLength", p.furLength);
    doc.SetInt(u"Variance", p.variance);
    // The page's own angle is saved, not p.furAngle, which is already rotated. With the control at
    // 90 the parameter holds 0, and storing that would turn the fur by a quarter each time the
    // settings were saved and loaded.
    doc.SetInt(u"Angle", ((GetAngle() % 360) + 360) % 360);
    doc.SetInt(u"UseOriginalFurryEdgesColor", p.useOriginalFurColour);
    doc.SetInt(u"UseOriginalBGColor", p.useOriginalBackground);
    doc.SetInt(u"BGColor", p.backgroundColour);
    doc.SetInt(u"EdgeDetectFilter", p.kernel.preset);
    doc.SetInt(u"RandomSeed", p.randomSeed);
    out = edgepanels::XmlText(doc);
}

BOOL CFurryEdgesDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"FurryEdges");
    doc.SetInt(u"Frequency", 345);
    doc.SetInt(u"Threshold", 38);
    doc.SetInt(u"FurryEdgesColor", 0);
    doc.SetInt(u"FurLength", 302);
    doc.SetInt(u"Variance", 100);
    doc.SetInt(u"Angle", 0);
    doc.SetInt(u"UseOriginalFurryEdgesColor", 0);
    doc.SetInt(u"UseOriginalBGColor", 1);
    doc.SetInt(u"BGColor", 0);
    doc.SetInt(u"EdgeDetectFilter", 8);
    doc.SetInt(u"RandomSeed", 1);
    edgepanels::AddPreset(list, kTextFurryEdgesPreset, edgepanels::XmlText(doc));
    return TRUE;
}

// ---- coloured edges -------------------------------------------------------------------------------

CColoredEdgesDlg::CColoredEdgesDlg() : CEdgeKernelPage(kColoredEdgesTemplate)
{
    // Both kernels need a valid preset from the start, because ReadChoice reloads the current one
    // whenever a list has no usable selection.
    IP_SetKernelPreset(&edgeKernel, edgepanels::kEdgesKernelDefault);
    IP_SetKernelPreset(&blurKernel, edgepanels::kEdgesBlurDefault);
}

void CColoredEdgesDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kEdgesKernelList, kernelList);
    DDX_Control(pDX, kEdgesBlurList, blurList);
    DDX_Control(pDX, kEdgeResetButton, resetButton);
}

BOOL CColoredEdgesDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = 7;
    // The value differs from the wind and furry-edges pages, which both report 5.
    info->renderFlags = 3;
    SetTitle(info, kTextColoredEdgesTitle);
    return TRUE;
}

int CColoredEdgesDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextColoredEdgesTitle, buffer); }

BOOL CColoredEdgesDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    InitSlider(intensity, kEdgesIntensity, 1, 100, edgepanels::kEdgesIntensityDefault, 26831);
    useBlur = 1;
    ::CheckDlgButton(m_hWnd, int(kEdgesUseBlur), BST_CHECKED);
    FillKernelList(kernelList, kEdgeKernelNumbers, kEdgeKernelCount, edgeKernels.data());
    FillKernelList(blurList, kBlurKernelNumbers, kBlurKernelCount, blurKernels.data());
    IP_SetKernelPreset(&edgeKernel, edgepanels::kEdgesKernelDefault);
    IP_SetKernelPreset(&blurKernel, edgepanels::kEdgesBlurDefault);
    // Both lists must be filled and both kernels set by now, as the items are found by kernel
    // name.
    SyncKernelLists();
    colour = 0;
    SetPicker(kEdgesColour, colour, true);
    UpdatePreview(FALSE);
    ApplyColours({&kernelList, &blurList});
    return TRUE;
}

void CColoredEdgesDlg::SyncKernelLists()
{
    SelectByName(kernelList, edgeKernel);
    SelectByName(blurList, blurKernel);
}

void CColoredEdgesDlg::OnCheckClicked(UINT id)
{
    // Only the flag changes. The blur list stays usable and keeps its selection when blur is off.
    if (id == kEdgesUseBlur)
        useBlur = IsChecked(id) ? 1 : 0;
}

void CColoredEdgesDlg::OnPickerChanged() { colour = GetPickerColour(kEdgesColour); }

void CColoredEdgesDlg::OnReset()
{
    intensity.SetPos(edgepanels::kEdgesIntensityDefault);
    useBlur = 1;
    ::CheckDlgButton(m_hWnd, int(kEdgesUseBlur), BST_CHECKED);
    IP_SetKernelPreset(&edgeKernel, edgepanels::kEdgesKernelDefault);
    IP_SetKernelPreset(&blurKernel, edgepanels::kEdgesBlurDefault);
    SyncKernelLists();
    colour = 0;
    SetPicker(kEdgesColour, colour, true);
    UpdatePreview(FALSE);
}

// The blur kernel is passed on even when blur is off; Use_Blur tells the filter about the choice.
// As on the other pages, collecting also stores the selected kernels in the members.
CColoredEdgesParams CColoredEdgesDlg::CollectParams()
{
    ReadChoice(kernelList, edgeKernels.data(), edgeKernel);
    ReadChoice(blurList, blurKernels.data(), blurKernel);
    CColoredEdgesParams p;
    p.Intensity = intensity.GetPos();
    p.Color = int(colour);
    p.Edge_Filters = edgeKernel;
    p.Blur_Filters = blurKernel;
    p.Use_Blur = useBlur;
    return p;
}

BOOL CColoredEdgesDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                           IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    CColoredEdgesParams p = CollectParams();
    p.progress = progress;
    p.progressData = context;
    CColoredEdges filter;
    const CDIBPtr result = filter.Run(source, p);
    if (result.IsNull())
        return FALSE;
    *destination = result;
    return TRUE;
}

void CColoredEdgesDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    intensity.SetPos(ReadInt(doc, u"Intensity", 0));
    colour = COLORREF(ReadInt(doc, u"Color", 0)) & 0xFFFFFF;
    SetPicker(kEdgesColour, colour, true);
    int blur = useBlur;
    // The box is touched only if the entry has the value, so an entry without it keeps the current
    // choice. Any non-zero number is stored as 1.
    if (doc.GetInt(u"Use_Blur", &blur))
    {
        useBlur = blur ? 1 : 0;
        ::CheckDlgButton(m_hWnd, int(kEdgesUseBlur), useBlur ? BST_CHECKED : BST_UNCHECKED);
    }
    // Positions in the lists; one out of range leaves the list without a
    // selection (the render then keeps the kernel applied last).
    const int edgeItem = ReadInt(doc, u"Edge_Filters", 0), blurItem = ReadInt(doc, u"Blur_Filters", 0);
    // Only the selections change here; edgeKernel and blurKernel follow when ReadChoice runs for
    // the next render or save.
    kernelList.SetCurSel(edgeItem >= 0 && edgeItem < kernelList.GetCount() ? edgeItem : -1);
    blurList.SetCurSel(blurItem >= 0 && blurItem < blurList.GetCount() ? blurItem : -1);
    UpdatePreview(FALSE);
}

void CColoredEdgesDlg::GetXMLParameterString(std::u16string& out)
{
    const CColoredEdgesParams p = CollectParams();
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColoredEdges");
    doc.SetInt(u"Intensity", p.Intensity);
    doc.SetInt(u"Color", p.Color);
    doc.SetInt(u"Use_Blur", p.Use_Blur);
    // Unlike the other two pages, this one saves list positions and not preset numbers. The order
    // of the kernel number tables is thus part of the stored format: moving an entry would make
    // existing settings pick another kernel. A list without a selection is saved as -1 and loads
    // back as no selection.
    doc.SetInt(u"Blur_Filters", blurList.GetCurSel());
    doc.SetInt(u"Edge_Filters", kernelList.GetCurSel());
    out = edgepanels::XmlText(doc);
}

BOOL CColoredEdgesDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    // Written under the names the page reads ("Use_Blur" ...), the edge
    // kernel as its position in the list: kernel 8, the page's default.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"ColoredEdges");
    doc.SetInt(u"Intensity", edgepanels::kEdgesIntensityDefault);
    doc.SetInt(u"Color", 0);
    doc.SetInt(u"Use_Blur", 1);
    doc.SetInt(u"Blur_Filters", 0);
    doc.SetInt(u"Edge_Filters", edgepanels::kEdgesPresetEdgeItem);
    edgepanels::AddPreset(list, kTextColoredEdgesPreset, edgepanels::XmlText(doc));
    return TRUE;
}

// ---- the group ------------------------------------------------------------------------------------

CArtisticGroup::CArtisticGroup(IFilterCB* filterHost) : CTabFilterSheet(u"Artistic")
{
    // The availability tests need the host while the pages are added.
    host = filterHost;
    // The three pages that are members get negative numbers to keep them apart from the effect
    // numbers in the same list. An effect number equal to one of these would be taken for a member
    // page.
    constexpr int kColoredEdgesTab = -1, kFurryEdgesTab = -2, kWindTab = -3;
    // The order of the tabs, and also the meaning of the index given to SelectPage. Inserting or
    // moving an entry shifts the indices after it.
    constexpr int kOrder[] = {kEffectBlinds,       kEffectContours,      kColoredEdgesTab, kEffectEmboss,
                              kFurryEdgesTab,      kEffectPixelExplosion, kEffectScatteredTiles,
                              kEffectSheetMetal,   kEffectTopography,    kWindTab,         kEffectWeave,
                              kEffectStainedGlass, kEffectGlowingEdges,  kEffectThreshold, kEffectCrosshatch};
    for (int tab : kOrder)
    {
        CTabFilterPage* page = nullptr;
        UINT title = 0;
        std::unique_ptr<CSliderTabFilterPage> effect;
        switch (tab)
        {
        case kColoredEdgesTab: page = &coloredEdges, title = kTextColoredEdgesTitle; break;
        case kFurryEdgesTab: page = &furryEdges, title = kTextFurryEdgesTitle; break;
        case kWindTab: page = &wind, title = kTextWindTitle; break;
        default:
            effect = std::make_unique<CSliderTabFilterPage>();
            // If the effect cannot be configured the page pointer stays null, and the entry is
            // treated below like an unavailable one.
            if (ConfigureSliderEffect(*effect, tab))
                page = effect.get(), title = effect->description.titleText;
            break;
        }
        // Without a host the availability test is skipped, and each page that could be set up is
        // added.
        if (!page || (host && !IsFilterAvailable(title)))
        {
            // A left-out entry still takes a slot, so positions in wholeGroup always match kOrder.
            // If only coloured edges, entry 2, is unavailable, emboss remains entry 3 here
            // although it is page 2 of the sheet. A slider page left out this way is freed at the
            // end of the iteration.
            wholeGroup.push_back(nullptr);
            continue;
        }
        AddPage(page);
        wholeGroup.push_back(page);
        // Ownership passes to the group here. Moving the unique_ptr does not move the page, so the
        // raw pointers already given to the sheet and to wholeGroup stay valid.
        if (effect)
            effects.push_back(std::move(effect));
    }
}

// Returns null for an effect that was left out of the group. The page still belongs to the group,
// so the caller must not delete it.
CSliderTabFilterPage* CArtisticGroup::GetEffectPage(int effect)
{
    for (auto& page : effects)
        if (page->description.effect == effect)
            return page.get();
    return nullptr;
}

// Destroys the windows while the page objects are still whole, since the members are destructed
// only after this body ends. Pages whose window was never created are skipped.
CArtisticGroup::~CArtisticGroup()
{
    for (CTabFilterPage* page : {static_cast<CTabFilterPage*>(&coloredEdges), static_cast<CTabFilterPage*>(&furryEdges),
                                 static_cast<CTabFilterPage*>(&wind)})
        if (page->m_hWnd)
            page->DestroyWindow();
    for (auto& page : effects)
        if (page->m_hWnd)
            page->DestroyWindow();
}

// Takes an index in the full kOrder and looks up where that page sits in the sheet, which differs
// once a page has been left out. An index out of range or an entry without a page selects the
// first page.
void CArtisticGroup::SelectPage(int index)
{
    int own = 0;
    if (index >= 0 && index < int(wholeGroup.size()) && wholeGroup[size_t(index)])
        for (int i = 0; i < GetPageCount(); ++i)
            if (GetPage(i) == wholeGroup[size_t(index)])
                own = i;
    CTabFilterSheet::SelectPage(own);
}

void CArtisticGroup::GetTitle(WCHAR* buffer)
{
    const std::u16string text = panelcolors::LoadPanelText(kTextArtisticTitle);
    // The buffer must hold kFilterNameLength characters. With _TRUNCATE a longer title is cut to
    // fit and still terminated, where a plain bounded copy would treat it as an error.
    wcsncpy_s(buffer, kFilterNameLength, text.c_str(), _TRUNCATE);
}
