/*
 * Turns an effect's description into a working dialog page and its controls into a rendered
 * picture. The Add, Set and Enable calls must come before the dialog is created, because LayOut
 * builds the controls from what they stored. A change to a control ends in UpdatePreview; when a
 * render is asked for, RenderFilteredImage collects the current values and passes them to
 * RunEffect. The same values are written to and read from a parameter document for presets. The
 * host pointer arrives through GetFilterInfo and gives access to the view's tool and grid.
 */
#include "Products/Lumio/edit/panels/SliderEffectPage.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/ScreenMessage.h"
#include "Products/Lumio/edit/tools/QuadTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/view/FilterGrid.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSliderTabFilterPage, CTabFilterPage)

CBusyMessage::CBusyMessage(int messageId, HWND owner, const std::u16string& text, int mode) : messageId_(messageId)
{
    // Shown by the constructor and dismissed by the destructor, so the message disappears on every
    // way out of the scope, including an early return.
    CScreenMessageThingee::Show(messageId, owner, text, mode);
}

CBusyMessage::~CBusyMessage()
{
    // Uses the id kept at construction, so it dismisses the message this object showed.
    CScreenMessageThingee::Dismiss(messageId_, 0, 0);
}

namespace
{
constexpr int kSliderStyle = 33;
// The usual 96 dpi counts as small and 120 dpi as large, which selects the wider gaps and taller
// lines.
constexpr int kDpiLarge = 101;
constexpr int kGap = 14, kGapLarge = 16, kCompactGap = 7, kCompactGapLarge = 8;
constexpr int kLine = 20;
constexpr int kColourPlaceWidth = 50, kGroupPlaceWidth = 65;
// Three digits are just enough for the largest seed, 999.
constexpr int kSeedDigits = 3, kSeedMin = 1, kSeedMax = 999;
constexpr int kPointPickedCode = 4, kPerspectiveChangedCode = 7;
// Compared with description.effect in OnNotify, so it has to stay equal to the number the
// catalogue uses for Mirror.
constexpr int kMirrorEffect = 1;

// A null window gives the device context of the whole screen, which must be released again after
// the reading.
int ScreenDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// Makes a caption usable as a name in the parameter document, since an XML name cannot contain
// blanks: "Wave Length" becomes "WaveLength".
std::u16string WithoutBlanks(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ')
            out += c;
    return out;
}

// Names an option for the parameter document, counting options from 1 but groups from 0. The first
// option of group 0 is Button1 and that of group 1 is Button1Group1. Saved presets are read back
// by these names, so changing the pattern would lose their option values.
std::u16string OptionName(int group, int option)
{
    WCHAR name[32] = {};
    if (group == 0)
        swprintf_s(name, 32, u"Button%d", option + 1);
    else
        swprintf_s(name, 32, u"Button%dGroup%d", option + 1, group);
    return name;
}

// Moves a window and, if a width is given, resizes it. The default width of -1 keeps the present
// size, and a negative height is raised to 0. A null window is ignored, so callers may pass the
// result of GetDlgItem untested.
void PlaceWindow(HWND hwnd, int x, int y, int width = -1, int height = -1)
{
    if (!hwnd)
        return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (width < 0)
        flags |= SWP_NOSIZE;
    ::SetWindowPos(hwnd, nullptr, x, y, std::max(width, 0), std::max(height, 0), flags);
}

// The rectangle is in screen coordinates, but the difference does not depend on them. For a null
// window the rectangle stays zero and so does the height.
int HeightOf(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

int WidthOf(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.right - r.left;
}
} // namespace

// Two different messages lead to OnAngleMoved, so a change of angle is handled in the same way
// whichever of them arrives.
BEGIN_MESSAGE_MAP(CSliderTabFilterPage, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
ON_MESSAGE(WM_USER + 2, OnAngleMoved)
ON_MESSAGE(kAngleChanged, OnAngleMoved)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSliderTabFilterPage::CSliderTabFilterPage() : CTabFilterPage(kSliderEffectTemplate)
{
    // Done in the constructor because window classes must be registered before a dialog that uses
    // them is created.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

CSliderTabFilterPage::~CSliderTabFilterPage() = default;

// ---- the description ----------------------------------------------------------------------------

void CSliderTabFilterPage::AddSlider(UINT captionText, int minimum, int maximum, int value)
{
    AddSlider(panelcolors::LoadPanelText(captionText), minimum, maximum, value);
}

void CSliderTabFilterPage::AddSlider(const std::u16string& caption, int minimum, int maximum, int value)
{
    // Sliders beyond the limit are dropped without a message. The index a slider gets here is the
    // one RunEffect and the point tool use.
    if (sliderCount >= kMaxSliders)
        return;
    settings[size_t(sliderCount++)] = SliderSetting{caption, minimum, maximum, value};
}

void CSliderTabFilterPage::SetAngleControl(const std::u16string& caption, int degrees)
{
    angle = TRUE;
    angleCaption = caption;
    defaultAngle = degrees;
}

void CSliderTabFilterPage::SetColorChoice(const std::u16string& caption, const std::u16string& checkCaption,
                                          bool hasCheck, bool checked, COLORREF value)
{
    colour = TRUE;
    colourCaption = caption;
    colourCheckCaption = checkCaption;
    colourHasCheck = hasCheck;
    colourChecked = checked;
    // The default colour is kept in the description, not beside the other colour fields; Reset and
    // SetParameters take it from there.
    description.defaultColour = value;
}

void CSliderTabFilterPage::AddOptionGroup(const WCHAR* title, const WCHAR* first, const WCHAR* second, bool exclusive,
                                          bool firstOn, bool secondOn, const WCHAR* third, bool thirdOn)
{
    if (groupCount >= kMaxGroups)
        return;
    CSliderButtonGroup& g = buttonGroups[groupCount++];
    // Null and empty differ: a null title means no title line, whereas an empty one still takes up
    // a line in LayOut.
    g.hasTitle = title != nullptr;
    g.title = title ? title : u"";
    const WCHAR* captions[3] = {first, second, third};
    const bool states[3] = {firstOn, secondOn, thirdOn};
    for (int k = 0; k < 3; ++k)
    {
        // The first option is present even when its caption is null; the second and third exist if
        // a caption was given.
        g.has[k] = k == 0 || captions[k] != nullptr;
        g.captions[k] = captions[k] ? captions[k] : u"";
        g.initial[k] = states[k];
    }
    g.exclusive = exclusive;
}

void CSliderTabFilterPage::EnablePointTool(int xSlider, int ySlider)
{
    // Stores which sliders a click on the picture moves; -1 means that coordinate has no slider.
    pointTool = TRUE;
    pointX = xSlider;
    pointY = ySlider;
}

// ---- the page -----------------------------------------------------------------------------------

void CSliderTabFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    // DDX_Control fails on a control that does not exist, so each of the three is attached if the
    // dialog really has it.
    if (::GetDlgItem(m_hWnd, int(kEffectRandomButton)))
        DDX_Control(pDX, kEffectRandomButton, randomButton);
    if (::GetDlgItem(m_hWnd, int(kEffectSeedEdit)))
        DDX_Control(pDX, kEffectSeedEdit, seedEdit);
    if (::GetDlgItem(m_hWnd, int(kEffectResetButton)))
        DDX_Control(pDX, kEffectResetButton, resetButton);
}

BOOL CSliderTabFilterPage::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Kept for later: ActivateTool, Reset and RunEffect reach the view through this pointer and
    // skip that work while it is null.
    host = filterHost;
    info->infoFlags = UINT(description.flags);
    info->renderFlags = UINT(description.flags2);
    SetTitle(info, description.titleText);
    return TRUE;
}

int CSliderTabFilterPage::GetFilterName(WCHAR* buffer, int) { return LoadName(description.titleText, buffer); }

// Vertical space between controls: 14 or 16 pixels normally, 7 or 8 with compact spacing, the
// larger figure on high-dpi screens.
int CSliderTabFilterPage::ControlGap() const
{
    const bool large = ScreenDpi() >= kDpiLarge;
    if (description.compactSpacing)
        return large ? kCompactGapLarge : kCompactGap;
    return large ? kGapLarge : kGap;
}

BOOL CSliderTabFilterPage::OnInitDialog()
{
    // The order matters. The base class attaches the member controls, LayOut then creates and
    // fills the rest, and the first preview needs their values.
    CTabFilterPage::OnInitDialog();
    LayOut();
    UpdatePreview(FALSE);
    if (randomButton.m_hWnd)
        ApplyPanelButtonColors(randomButton);
    if (resetButton.m_hWnd)
    {
        resetButton.SetIconById(kTextEffectResetTip, 16, 16, 0, 0, 0);
        resetButton.SetTooltipTextById(kTextEffectResetTip, TRUE);
        ApplyPanelButtonColors(resetButton);
    }
    return TRUE;
}

// Places the controls from top to bottom. y is the top of the next control and grows by the height
// and the gap of each one shown, while unused controls are hidden and take no space. The order is
// sliders, angle, colour, option groups, seed, hints and reset button.
void CSliderTabFilterPage::LayOut()
{
    const int gap = ControlGap();
    const int lineExtra = ScreenDpi() >= kDpiLarge ? 2 : 0;
    int y = HasPresetControls() ? kEffectTopWithPresets : kEffectTop;
    CRect client;
    GetClientRect(&client);
    HWND noSettingsText = ::GetDlgItem(m_hWnd, int(kEffectNoSettingsText));
    // The explanation fills the page, and y jumps to the bottom.
    if (noSettings)
    {
        PlaceWindow(noSettingsText, kEffectMargin, y + 2 * gap, client.Width() - 2 * kEffectMargin,
                    client.Height() - gap);
        ::ShowWindow(noSettingsText, SW_SHOW);
        y = client.Height() - gap;
        if (HWND reset = ::GetDlgItem(m_hWnd, int(kEffectResetButton)))
            ::ShowWindow(reset, SW_HIDE);
    }
    else if (noSettingsText)
        ::ShowWindow(noSettingsText, SW_HIDE);

    for (int i = 0; i < kMaxSliders; ++i)
    {
        CFancySlider& slider = sliders[size_t(i)];
        // Attached once; if the layout runs again, the slider keeps its existing window.
        if (!slider.m_hWnd)
            slider.SubclassDlgItem(int(kEffectSliderIds[i]), this);
        if (!slider.m_hWnd)
            continue;
        if (i >= sliderCount)
        {
            slider.ShowWindow(SW_HIDE);
            continue;
        }
        const SliderSetting& s = settings[size_t(i)];
        slider.SetWindowText(s.caption.c_str());
        InitFancySlider(slider, s.minimum, s.maximum, s.value, kSliderStyle);
        const CSize size = slider.GetTotalSize();
        PlaceWindow(slider.m_hWnd, kEffectMargin, y, size.cx, size.cy);
        slider.ShowWindow(SW_SHOW);
        y += size.cy + gap;
    }

    HWND anglePlace = ::GetDlgItem(m_hWnd, int(kEffectAnglePlace));
    if (angle && anglePlace)
    {
        PlaceWindow(anglePlace, kEffectMargin, y);
        // Measured before the placeholder is replaced, while its window is certain to exist.
        const int height = HeightOf(anglePlace);
        angleControl.Configure(angleCaption, nullptr, CAngleCtrlWrapper::kSideBySide);
        angleControl.SetInitialAngle(defaultAngle);
        angleControl.ReplacePlaceholder(anglePlace, 0, nullptr);
        y += height + gap;
    }
    else if (anglePlace)
        ::ShowWindow(anglePlace, SW_HIDE);

    HWND colourPlace = ::GetDlgItem(m_hWnd, int(kEffectColourPlace));
    if (colour && colourPlace)
    {
        // Two lines when there is a check box, otherwise one: 40 or 42 pixels against 20.
        const int height = colourHasCheck ? 40 + lineExtra : kLine;
        PlaceWindow(colourPlace, kEffectMargin, y, kColourPlaceWidth, height);
        colourChoice.Configure(colourHasCheck, colourCaption, colourCheckCaption, nullptr, 0);
        colourChoice.SetInitialCheck(colourChecked);
        colourChoice.ReplacePlaceholder(colourPlace, 0, nullptr);
        // Set after ReplacePlaceholder, because the picker does not exist until then.
        colourChoice.SetColor(description.defaultColour);
        y += height + gap;
    }
    else if (colourPlace)
        ::ShowWindow(colourPlace, SW_HIDE);

    const int line = kLine + lineExtra;
    for (int g = 0; g < kMaxGroups; ++g)
    {
        HWND place = ::GetDlgItem(m_hWnd, int(kEffectGroupPlaces[g]));
        if (!place)
            continue;
        if (g >= groupCount)
        {
            ::ShowWindow(place, SW_HIDE);
            continue;
        }
        CSliderButtonGroup& group = buttonGroups[g];
        // The first option's line is counted with the title, then one line is added for each
        // further option. At 96 dpi a titled group of two takes 20 * 2 + 20 = 60 pixels, and of
        // three 80. On large screens a line is 22.
        const int height = line * (group.hasTitle ? 2 : 1) + (group.has[1] ? line : 0) + (group.has[2] ? line : 0);
        PlaceWindow(place, kEffectMargin, y, kGroupPlaceWidth, height);
        group.wrapper.Configure(group.hasTitle, group.has[0], group.has[1], group.has[2], group.title, group.captions[0],
                                group.captions[1], group.captions[2], group.exclusive, nullptr, g);
        group.wrapper.SetInitialStates(group.initial[0], group.initial[1], group.initial[2]);
        group.wrapper.ReplacePlaceholder(place, g);
        y += height + gap;
    }

    HWND random = ::GetDlgItem(m_hWnd, int(kEffectRandomButton));
    HWND seed = ::GetDlgItem(m_hWnd, int(kEffectSeedEdit));
    if (randomSeed && random && seed)
    {
        seedEdit.SetRange(kSeedMin, kSeedMax);
        seedEdit.SetLimitText(kSeedDigits);
        PlaceWindow(random, kEffectMargin, y);
        PlaceWindow(seed, kEffectMargin + WidthOf(random), y);
        ::ShowWindow(random, SW_SHOW);
        ::ShowWindow(seed, SW_SHOW);
        ::SetWindowTextW(seed, u"1");
        y += HeightOf(random) + gap;
    }
    else
    {
        if (random)
            ::ShowWindow(random, SW_HIDE);
        if (seed)
            ::ShowWindow(seed, SW_HIDE);
    }
    // Pairs each tool flag with its hint text, so both hints follow the same steps. A shown hint
    // moves y down for whatever follows.
    for (const auto& [flag, id] : {std::pair{pointTool, kEffectPointHint}, std::pair{perspectiveTool, kEffectPerspectiveHint}})
    {
        HWND hint = ::GetDlgItem(m_hWnd, int(id));
        if (!hint)
            continue;
        if (!flag)
        {
            ::ShowWindow(hint, SW_HIDE);
            continue;
        }
        PlaceWindow(hint, kEffectMargin, y);
        ::ShowWindow(hint, SW_SHOW);
        y += HeightOf(hint) + gap;
    }
    // Placed last, aligned to the right edge below everything else. On a page without settings it
    // was hidden above.
    if (HWND reset = ::GetDlgItem(m_hWnd, int(kEffectResetButton)); reset && !noSettings)
        PlaceWindow(reset, client.Width() - WidthOf(reset) - kEffectMargin, y);
}

// ---- values -------------------------------------------------------------------------------------

int CSliderTabFilterPage::GetSlider(int index)
{
    // An index outside the added sliders gives 0. Before the slider has a window, the described
    // default is returned, so values can be read without a dialog.
    if (index < 0 || index >= sliderCount)
        return 0;
    return sliders[size_t(index)].m_hWnd ? sliders[size_t(index)].GetPos() : settings[size_t(index)].value;
}

void CSliderTabFilterPage::SetSlider(int index, int value)
{
    if (index >= 0 && index < sliderCount && sliders[size_t(index)].m_hWnd)
        sliders[size_t(index)].SetPos(value);
}

std::u16string CSliderTabFilterPage::GetSliderName(int index) const
{
    // The name is derived from the caption, so the key in the document follows the caption text
    // that was loaded.
    return index >= 0 && index < sliderCount ? WithoutBlanks(settings[size_t(index)].caption) : std::u16string();
}

int CSliderTabFilterPage::GetAngle() const
{
    return angleControl.IsCreated() ? angleControl.GetAngle(false) : defaultAngle;
}

void CSliderTabFilterPage::SetAngle(int degrees)
{
    if (!angleControl.IsCreated())
        return;
    // Setting the angle changes the text in its edit box, which sends EN_CHANGE. The guard makes
    // OnCommand ignore that, so it is not treated as typing.
    angleGuard = false;
    const_cast<CAngleCtrlWrapper&>(angleControl).SetAngle(degrees, true, true);
    angleGuard = true;
}

int CSliderTabFilterPage::GetOption(int group, int option)
{
    if (group < 0 || group >= groupCount || option < 0 || option > 2)
        return 0;
    CButtonGroupWrapper& w = buttonGroups[group].wrapper;
    const int state = option == 0 ? w.GetCheck1() : option == 1 ? w.GetCheck2() : w.GetCheck3();
    // Any state other than checked counts as 0, including an undetermined one.
    return state == BST_CHECKED ? 1 : 0;
}

void CSliderTabFilterPage::SetOption(int group, int option, bool on)
{
    if (group < 0 || group >= groupCount)
        return;
    CButtonGroupWrapper& w = buttonGroups[group].wrapper;
    if (option == 0)
        w.SetCheck1(on);
    else if (option == 1)
        w.SetCheck2(on);
    else if (option == 2)
        w.SetCheck3(on);
}

COLORREF CSliderTabFilterPage::GetColour() const
{
    return colour && colourChoice.IsCreated() ? colourChoice.GetColor() : 0;
}

void CSliderTabFilterPage::SetColour(COLORREF value)
{
    if (colourChoice.IsCreated())
        colourChoice.SetColor(value);
}

int CSliderTabFilterPage::GetColourCheck() const
{
    // Returns 1 just when there is a colour choice with a box, it has been created and the box is
    // checked; in all other cases 0.
    return colour && colourHasCheck && colourChoice.IsCreated() && colourChoice.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CSliderTabFilterPage::SetColourCheck(bool on)
{
    if (colourChoice.IsCreated())
        colourChoice.SetCheck(on);
}

int CSliderTabFilterPage::GetRandomSeed()
{
    if (!randomSeed)
        return 1;
    WCHAR text[16] = {};
    ::GetDlgItemTextW(m_hWnd, int(kEffectSeedEdit), text, 16);
    // An empty box or text without a leading number is read as 0.
    return _wtoi(text);
}

void CSliderTabFilterPage::SetRandomSeed(int seed)
{
    if (!randomSeed)
        return;
    WCHAR text[16] = {};
    swprintf_s(text, 16, u"%d", seed);
    ::SetDlgItemTextW(m_hWnd, int(kEffectSeedEdit), text);
}

void CSliderTabFilterPage::NewRandomSeed()
{
    // Seeds the generator from the clock so that successive clicks differ, then divides the number
    // to bring it down to the size of the seed box.
    win32::Srand(GetTickCount());
    SetRandomSeed(int(win32::Rand() / kSeedDivisor));
    UpdatePreview(FALSE);
}

void CSliderTabFilterPage::Reset()
{
    // Puts the described defaults back through the same setters the presets use, then asks for one
    // more preview at the end.
    for (int i = 0; i < sliderCount; ++i)
        SetSlider(i, settings[size_t(i)].value);
    if (angle)
        SetAngle(defaultAngle);
    if (colour)
    {
        SetColourCheck(colourChecked);
        SetColour(description.defaultColour);
    }
    // The options that start on are set first. In an exclusive group, choosing a button is what
    // replaces the old choice, so the second loop clears options in the independent groups alone.
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < 3; ++k)
            if (buttonGroups[g].has[k] && buttonGroups[g].initial[k])
                SetOption(g, k, true);
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < 3; ++k)
            if (buttonGroups[g].has[k] && !buttonGroups[g].initial[k] && !buttonGroups[g].exclusive)
                SetOption(g, k, false);
    SetRandomSeed(1);
    // The corners live in the tool, not in a control, so the tool has to be reset separately.
    if (perspectiveTool && host)
        if (CEditViewTool* tool = host->GetTool())
            tool->Reset();
    UpdatePreview(FALSE);
}

// Takes a snapshot of all controls for RunEffect. Parts that the page does not have are given 0,
// so a branch can read them without testing.
SliderEffectValues CSliderTabFilterPage::CollectValues(const RenderOptions& options)
{
    SliderEffectValues v;
    for (int i = 0; i < sliderCount; ++i)
        v.sliders[i] = GetSlider(i);
    // The remainder of a negative number is negative in C++, so 360 is added and the remainder
    // taken again: -90 gives 270 and 725 gives 5.
    v.angle = angle ? ((GetAngle() % 360) + 360) % 360 : 0;
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < 3; ++k)
            v.options[g][k] = buttonGroups[g].has[k] ? GetOption(g, k) : 0;
    v.colour = colour ? GetColour() : 0;
    v.keep = GetColourCheck();
    v.seed = randomSeed ? GetRandomSeed() : 0;
    // Reduces the render quality to two values: 0 for basic, 1 for everything else.
    v.quality = options.quality == kQualityBasic ? 0 : 1;
    return v;
}

// ---- messages -----------------------------------------------------------------------------------

LRESULT CSliderTabFilterPage::OnSliderChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 0;
}

void CSliderTabFilterPage::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    UpdatePreview(FALSE);
    CTabFilterPage::OnHScroll(code, position, bar);
}

LRESULT CSliderTabFilterPage::OnColourChanged(WPARAM, LPARAM)
{
    UpdatePreview(FALSE);
    return 1;
}

LRESULT CSliderTabFilterPage::OnAngleMoved(WPARAM, LPARAM lParam)
{
    if (!angle)
        return 0;
    angleGuard = false;
    // The new angle comes with the message; the guard is down meanwhile so that the edit box's own
    // change notice is ignored.
    angleControl.SetAngle(int(lParam), true, false);
    angleGuard = true;
    UpdatePreview(FALSE);
    return 1;
}

BOOL CSliderTabFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && id == UINT(kWrapperAngleEditId))
    {
        // Acts on text the user typed. It is skipped while the code itself sets the angle, and
        // while the control is busy.
        if (angle && angleGuard && !angleControl.IsBusy())
        {
            WCHAR text[16] = {};
            ::GetWindowTextW(angleControl.GetEdit(), text, 16);
            const int typed = _wtoi(text);
            // An unchanged number is not set again, for instance when 045 is typed over 45.
            if (typed != angleControl.GetAngle(false))
                angleControl.SetAngle(typed, false, true);
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    if (code == BN_CLICKED && (id == UINT(kWrapperPickerCheckId) || id == UINT(kWrapperButton1Id) ||
                               id == UINT(kWrapperButton2Id) || id == UINT(kWrapperButton3Id)))
    {
        // The picker's state is the opposite of the box: checked gives 0, unchecked 1, since a
        // kept area needs no colour.
        if (id == UINT(kWrapperPickerCheckId) && colourChoice.IsCreated())
            colourChoice.SetPickerState(colourChoice.GetCheck() == BST_CHECKED ? 0 : 1);
        UpdatePreview(FALSE);
        return TRUE;
    }
    if (code == EN_CHANGE && id == kEffectSeedEdit)
    {
        UpdatePreview(FALSE);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kEffectRandomButton)
    {
        NewRandomSeed();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kEffectResetButton)
    {
        Reset();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// Receives notices from the view's tool. A change of the perspective corners is handled first
// because it needs no data; a picked point must come with two doubles, the fractions across and
// down the picture.
void CSliderTabFilterPage::OnNotify(int code, void* data)
{
    if (code == kPerspectiveChangedCode)
    {
        UpdatePreview(TRUE);
        return;
    }
    if (code != kPointPickedCode || !data)
        return;
    const double* at = static_cast<const double*>(data);
    // With the first button off, Mirror's line is horizontal, so its position comes from the
    // vertical part of the click. A click a quarter of the way down sets slider pointX to 250.
    if (description.effect == kMirrorEffect && !GetOption(0, 0))
        SetSlider(pointX, int(at[1] * 1000));
    else
    {
        if (pointX != -1)
            SetSlider(pointX, int(at[0] * 1000));
        if (pointY != -1)
            SetSlider(pointY, int(at[1] * 1000));
    }
    UpdatePreview(FALSE);
}

// Sets up the view for this page. The page attaches itself to the new tool so that the tool's
// notices reach OnNotify. The grid is created or removed according to the description, so one left
// by another page does not remain.
void CSliderTabFilterPage::ActivateTool()
{
    if (!host)
        return;
    if (pointTool)
    {
        host->CreateTool(kEffectPointToolId, nullptr);
        if (CEditViewTool* tool = host->GetTool())
            tool->Attach(this);
    }
    if (perspectiveTool)
    {
        host->CreateTool(kEffectPerspectiveToolId, nullptr);
        if (CEditViewTool* tool = host->GetTool())
            tool->Attach(this);
    }
    if (description.grid)
        host->CreateFilterGrid();
    else
        host->DestroyFilterGrid();
}

void CSliderTabFilterPage::OnSourceImageChanged()
{
    // The render key compares scale, region and format but not the picture, so a new picture of
    // the same kind would match it. Caching is therefore switched off here.
    for (CImageFilter* filter : CachingFilters())
        filter->EnableCaching(0);
    UpdatePreview(FALSE);
}

// ---- parameters ---------------------------------------------------------------------------------

void CSliderTabFilterPage::GetXMLParameterString(std::u16string& out)
{
    // Writes the values under the names SetParameters looks for; the two methods must be changed
    // together. Parts the page does not have are left out.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(panelcolors::LoadPanelText(description.titleText).c_str());
    for (int i = 0; i < sliderCount; ++i)
        doc.SetInt(GetSliderName(i).c_str(), GetSlider(i));
    if (angle)
        doc.SetInt(u"Angle", ((GetAngle() % 360) + 360) % 360);
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < 3; ++k)
            if (buttonGroups[g].has[k])
                doc.SetInt(OptionName(g, k).c_str(), GetOption(g, k));
    if (colour)
    {
        doc.SetInt(u"Color", int(GetColour()));
        if (colourHasCheck)
            doc.SetInt(u"ColorButton", GetColourCheck());
    }
    if (randomSeed)
        doc.SetInt(u"RandomSeed", GetRandomSeed());
    CWideString text;
    doc.GetXML(text, nullptr);
    // GetText may return null, and a string cannot be built from a null pointer.
    out = text.GetText() ? text.GetText() : u"";
}

void CSliderTabFilterPage::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // An entry that cannot be parsed leaves the controls as they are.
    if (!ParseEntry(entry, doc))
        return;
    // Each value read on its own: one missing keeps its control's default.
    for (int i = 0; i < sliderCount; ++i)
    {
        int value = settings[size_t(i)].value;
        doc.GetInt(GetSliderName(i).c_str(), &value);
        SetSlider(i, value);
    }
    if (angle)
    {
        int value = defaultAngle;
        doc.GetInt(u"Angle", &value);
        SetAngle(value);
    }
    for (int g = 0; g < groupCount; ++g)
        for (int k = 0; k < 3; ++k)
        {
            if (!buttonGroups[g].has[k])
                continue;
            int value = buttonGroups[g].initial[k] ? 1 : 0;
            doc.GetInt(OptionName(g, k).c_str(), &value);
            // In an exclusive group a 0 is skipped, since the option stored as 1 makes the choice.
            // Independent boxes are set either way.
            if (value || !buttonGroups[g].exclusive)
                SetOption(g, k, value != 0);
        }
    if (colour)
    {
        int value = int(description.defaultColour);
        doc.GetInt(u"Color", &value);
        // Keeps the three colour bytes and clears the top one, which a plain RGB colour does not
        // use: a stored -1 becomes 0xFFFFFF, white.
        SetColour(COLORREF(value) & 0xFFFFFF);
        if (colourHasCheck)
        {
            int on = colourChecked ? 1 : 0;
            doc.GetInt(u"ColorButton", &on);
            SetColourCheck(on != 0);
        }
    }
    if (randomSeed)
    {
        int seed = 1;
        doc.GetInt(u"RandomSeed", &seed);
        SetRandomSeed(seed);
    }
    UpdatePreview(FALSE);
}

// ---- render -------------------------------------------------------------------------------------

BOOL CSliderTabFilterPage::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region,
                                               int scaleNum, int scaleDen, IP_ProgressCallback progress, void* context,
                                               const RenderOptions& options)
{
    // Without a source or a place for the result there is nothing to do, and the key of the last
    // render stays as it was.
    if (!destination || source.IsNull())
        return FALSE;
    const int format = source->GetPixelFormat();
    // Compared before the run, against the key of the last successful render. Equal scale, region
    // and format let the filters reuse what they kept; anything else switches caching off.
    const int reuse = IsSameRenderKey(scaleNum, scaleDen, region, format) ? 1 : 0;
    for (CImageFilter* filter : CachingFilters())
        filter->EnableCaching(reuse);
    CDIBPtr result = RunEffect(source, CollectValues(options), region, scaleNum, scaleDen, progress, context);
    if (result.IsNull())
        return FALSE;
    *destination = result;
    // Stored after success alone, so a failed or cancelled render does not become the basis for
    // reuse.
    RememberRenderKey(scaleNum, scaleDen, region, format);
    description.rendered = TRUE;
    return TRUE;
}
