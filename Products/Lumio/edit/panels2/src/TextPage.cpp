// The text page: its controls and decoration groups, the record handed to
// the text tool, the fit, the symbols and placeholders, the composite and
// the parameters.
#include "Products/Lumio/edit/panels2/TextPage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/BubbleTextTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <span>

// The page's own names (unique: the folder builds as one unit).
namespace
{
constexpr GUID kTextToolGuid{0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC5, 0x93, 0x0F, 0x4D}};
constexpr int kTextSliderStyle = 34;
// Delay between a change and its hand-over. Setting the same timer again restarts the wait, so a
// quick run of changes ends in one hand-over.
constexpr UINT kTextHandOverMs = 10;
constexpr int kTextMaxLength = 65535, kTextFaceLength = 260;
constexpr double kTextDegree = 0.01745329; // just short of a degree in radians, as the offsets are computed
constexpr int kTextBoldWeight = 700;
constexpr LPARAM kTextAngleDrawingMode = 1;
// List position i shows text 27550 + i, and that position is also the stored and rendered blend
// mode, so the order of the names matters.
constexpr int kTextFirstBlendText = 27550; // the watermark page's blend-mode names: one list of modes

// One row of the effect table: the list text, the two settings (caption,
// range, start; no caption: no second setting), the angle and the option.
struct TextEffectRow
{
    UINT text;
    UINT caption1;
    int min1, max1, start1;
    UINT caption2;
    int min2, max2, start2;
    bool angle;
    UINT option; // 0: no option
};
// The row number is the list selection, the edgeEffect given to the tool and the Effect number in
// presets. Reordering or inserting rows would change what saved presets mean, so a new effect
// belongs at the end.
constexpr TextEffectRow kTextEffects[] = {
    {26830, 26831, 0, 1000, 300, 26832, 0, 1000, 300, false, 0},
    {26959, 26908, 1, 1000, 200, 26909, 1, 500, 200, false, 0},
    {26912, 26746, 1, 100, 20, 0, 0, 0, 0, false, 0},
    {26645, 26905, 1, 1000, 400, 0, 0, 0, 0, false, 0},
    {26766, 26832, 1, 1000, 200, 26907, 1, 1000, 200, true, 26880},
    {26852, 26849, 1, 25, 6, 26850, 20, 100, 20, false, 0},
    {26861, 26723, 1, 600, 100, 26841, 1, 100, 40, true, 0},
    {26821, 26746, -150, 150, 40, 0, 0, 0, 0, false, 0},
    {26961, 26841, 1, 100, 40, 26906, 1, 99, 50, true, 0},
    {26840, 26841, 1, 30, 10, 26842, 1, 30, 10, false, 26656},
    {26883, 26970, 2, 50, 27, 26971, 2, 1000, 99, false, 0},
};

// A slider of the page: its control, caption, range and start.
struct TextSliderRow
{
    UINT id;
    UINT caption; // 0: "Setting"
    int min, max, start;
};
// The two effect settings have no caption here because UpdateEffectControls loads their caption
// and range from the effect table. Each id in this table needs its own case in Slider.
constexpr TextSliderRow kTextSliders[] = {
    {kTextSize, 26908, 1, 256, 100},          {kTextOpacity, 26906, 1, 100, 100},
    {kTextBorderWidth, 26911, 0, 15, 5},      {kTextStemLength, 26907, 0, 8, 5},
    {kTextEffectSetting1, 0, 0, 100, 50},     {kTextEffectSetting2, 0, 0, 100, 50},
    {kTextShadowDistance, 26905, 0, 100, 20}, {kTextShadowOpacity, 26906, 0, 100, 80},
    {kTextShadowBlur, 26912, 1, 30, 12},      {kTextBevelThin, 26910, 1, 50, 10},
    {kTextBevelElevation, 26740, 1, 50, 40},  {kTextBevelWeight, 26746, 1, 20, 15},
};

const UINT kTextBubbleGroup[] = {kTextBubbleLabel1, kTextBubbleLabel2, kTextBubbleLabel3, kTextBorderWidth,
                                kTextStemLength,   kTextBorderColour, kTextBubbleColour, kTextStemAngle,
                                kTextSpeech,       kTextThought};
const UINT kTextEffectGroup[] = {kTextEffectLabel, kTextEffectList, kTextEffectSetting1, kTextEffectSetting2,
                                kTextEffectAngle, kTextEffectOption};
// The light angle control sits in both the shadow and the bevel group: one angle, kept in
// bevelAngle, drives both decorations.
const UINT kTextShadowGroup[] = {kTextShadowDistance, kTextShadowOpacity, kTextShadowBlur, kTextLightAngle};
const UINT kTextBevelGroup[] = {kTextBevelThin, kTextBevelElevation, kTextBevelWeight, kTextLightAngle};

// Compares letter by letter without regard to case, so the language ids 0C04 and 0c04 match.
bool SameTextFace(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wchar_t(a[i])) != std::towlower(wchar_t(b[i])))
            return false;
    return true;
}
} // namespace

// Expects the language as four hex digits, the form SelectDefaultFont prints. An id outside the
// lists gives Arial, which SelectDefaultFont treats specially when it is not installed.
std::u16string DefaultTextFace(const std::u16string& language)
{
    const auto is = [&](std::initializer_list<const char16_t*> ids) {
        return std::any_of(ids.begin(), ids.end(), [&](const char16_t* id) { return SameTextFace(language, id); });
    };
    if (is({u"0404", u"0c04", u"1004", u"1404"}))
        return u"PMingLiU";
    if (is({u"0804"}))
        return u"SimSun";
    if (is({u"0411"}))
        return u"MS UI Gothic";
    return u"Arial";
}

// Turns the angle back by 90 degrees and cuts the results towards zero. At distance 20, angle 90
// gives (0, 20), straight down, and angle 45 gives (14, 14). Angle 0 gives (19, 0), because the
// shortened degree leaves the sine a hair under one; a more exact constant would move such shadows
// by a pixel.
POINT TextShadowOffset(int lightAngle, int distance)
{
    const double a = (lightAngle - 90) * kTextDegree;
    return POINT{LONG(-std::sin(a) * distance), LONG(std::cos(a) * distance)};
}

// The map takes the custom controls, the timer and the window messages; buttons, lists, the edit
// box and the symbol menu go through OnCommand.
BEGIN_MESSAGE_MAP(CBubbleTextDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kAngleChanged, OnAngleChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CBubbleTextDlg::CBubbleTextDlg() : CTabFilterPage(kTextTemplate)
{
    // The template's colour and angle controls need their window classes registered before the
    // dialog is created, so this happens on construction, ahead of CreatePage.
    RegisterColorPickerClasses(AfxGetInstanceHandle());
    RegisterAngleControlClass(AfxGetInstanceHandle());
}

CBubbleTextDlg::~CBubbleTextDlg()
{
    // Destroying the window first lets OnDestroy detach the tool, and means no button still uses
    // boldFont when it is deleted.
    if (m_hWnd)
        DestroyWindow();
    if (boldFont)
        DeleteObject(boldFont);
}

BOOL CBubbleTextDlg::CreatePage(CWnd* parent) { return Create(kTextTemplate, parent); }

void CBubbleTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    // The sliders and the font list are not bound here; OnInitDialog subclasses them itself.
    DDX_Control(pDX, kTextEdit, textEdit);
    DDX_Control(pDX, kTextBlendList, blendList);
    DDX_Control(pDX, kTextEffectList, effectList);
    DDX_Control(pDX, kTextSymbols, symbolsButton);
    DDX_Control(pDX, kTextEffectOptions, effectOptions);
    DDX_Control(pDX, kTextShadowOptions, shadowOptions);
    DDX_Control(pDX, kTextBevelOptions, bevelOptions);
}

BOOL CBubbleTextDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kTextFlags;
    info->renderFlags = kTextRenderFlags;
    SetTitle(info, kTextTextPage);
    return TRUE;
}

int CBubbleTextDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextTextPage, buffer); }

void CBubbleTextDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextTextPresets, buffer); }

CBubbleTextTool* CBubbleTextDlg::GetTextTool() const
{
    // Asks the host afresh, and gives null when there is no host, no current tool, or a tool of
    // another type. Callers must test the result.
    return host ? dynamic_cast<CBubbleTextTool*>(host->GetTool()) : nullptr;
}

CSafeFancySlider& CBubbleTextDlg::Slider(UINT id)
{
    switch (id)
    {
    case kTextSize: return sizeSlider;
    case kTextOpacity: return opacitySlider;
    case kTextBorderWidth: return borderWidthSlider;
    case kTextStemLength: return stemLengthSlider;
    case kTextEffectSetting1: return effectSlider1;
    case kTextEffectSetting2: return effectSlider2;
    case kTextShadowDistance: return distanceSlider;
    case kTextShadowOpacity: return shadowOpacitySlider;
    case kTextShadowBlur: return shadowBlurSlider;
    case kTextBevelThin: return thinSlider;
    case kTextBevelElevation: return elevationSlider;
    // An id without a case lands on the weight slider, so a forgotten case would make two rows
    // share one control.
    default: return weightSlider;
    }
}

// Without a window a box reads as off, so callers need no check of their own.
bool CBubbleTextDlg::IsChecked(UINT id) const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

void CBubbleTextDlg::SetChecked(UINT id, bool on)
{
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

std::u16string CBubbleTextDlg::GetText() const
{
    // Without a window the text is empty, which also makes CanApply refuse.
    return m_hWnd ? win::WindowText(::GetDlgItem(m_hWnd, kTextEdit)) : std::u16string();
}

void CBubbleTextDlg::SetText(const std::u16string& text)
{
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, kTextEdit, text.c_str());
}

int CBubbleTextDlg::AngleOf(UINT id) const
{
    return m_hWnd ? int(::SendDlgItemMessageW(m_hWnd, int(id), kAngleGetDegrees, 0, 0)) : 0;
}

void CBubbleTextDlg::SetAngle(UINT id, int degrees)
{
    if (m_hWnd)
        ::SendDlgItemMessageW(m_hWnd, int(id), kAngleSetDegrees, 0, degrees);
}

int CBubbleTextDlg::Justification() const
{
    // 0 is left, 1 centre, 2 right, the same numbers the presets store. Centre is the answer when
    // neither side is checked.
    return IsChecked(kTextLeft) ? 0 : IsChecked(kTextRight) ? 2 : 1;
}

// ---- opening and closing --------------------------------------------------------------------------

void CBubbleTextDlg::InstallTool()
{
    if (!host)
        return;
    // The host makes the tool and keeps it as its current one; the page then fetches it by type.
    // Attach is undone by Detach in OnDestroy.
    host->CreateTool(kTextToolGuid, nullptr);
    tool = GetTextTool();
    if (tool)
        tool->Attach(this);
}

BOOL CBubbleTextDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    LOGFONTW font{};
    // Builds a bold copy of the dialog's own font; ShowSettingsGroup uses it to mark the options
    // button of the open group. If the dialog reports no font, the zeroed record leaves the choice
    // of face to the system.
    if (HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)))
        ::GetObjectW(dialogFont, sizeof font, &font);
    font.lfWeight = kTextBoldWeight;
    boldFont = ::CreateFontIndirectW(&font);
    // The tool comes before the controls are filled. Render requests made while filling them
    // merely start the timer, which is stopped before the hand-over at the end.
    InstallTool();
    const std::pair<UINT, UINT> icons[] = {{kTextBold, kIconBold},     {kTextItalic, kIconItalic},
                                           {kTextUnderline, kIconUnderline}, {kTextLeft, kIconLeft},
                                           {kTextCentre, kIconCentre}, {kTextRight, kIconRight}};
    for (const auto& [button, icon] : icons)
        if (HICON h = ::LoadIconW(win::GetDefaultResourceModule(), MAKEINTRESOURCEW(icon)))
            ::SendDlgItemMessageW(m_hWnd, int(button), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h));
    SetChecked(kTextCentre, true);
    fontList.SubclassDlgItem(kTextFontList, this);
    fontList.FillFontList();
    // Needs the filled list, since it looks the face up there.
    SelectDefaultFont();
    // The size at which ComputeFitFontSize measures the text before scaling it to the box.
    baseSize = kTextBaseSize;
    effectList.ResetContent();
    for (const TextEffectRow& row : kTextEffects)
        effectList.AddString(panelcolors::LoadPanelText(row.text).c_str());
    for (const TextSliderRow& row : kTextSliders)
    {
        CSafeFancySlider& slider = Slider(row.id);
        // A slider that already has its window is not subclassed again, but its caption, range and
        // start are still set.
        if (!slider.m_hWnd)
            slider.SubclassDlgItem(int(row.id), this);
        slider.SetWindowText(row.caption ? panelcolors::LoadPanelText(row.caption).c_str() : u"Setting");
        InitFancySlider(slider, row.min, row.max, row.start, kTextSliderStyle);
    }
    ::SendDlgItemMessageW(m_hWnd, kTextStemAngle, kAngleReportAsDouble, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, kTextStemAngle, kAngleSetDiscMode, 0, 0);
    (void)kTextAngleDrawingMode;
    ::SendDlgItemMessageW(m_hWnd, kTextColour, kColorPickerSetColor, 0, LPARAM(textColor));
    ::SendDlgItemMessageW(m_hWnd, kTextBorderColour, kColorPickerSetColor, 0, LPARAM(borderColor));
    ::SendDlgItemMessageW(m_hWnd, kTextBubbleColour, kColorPickerSetColor, 0, LPARAM(bubbleColor));
    SetChecked(kTextSpeech, true);
    SetChecked(kTextThought, false);
    blendList.ResetContent();
    for (int i = 0; i < kTextBlendCount; ++i)
        blendList.AddString(panelcolors::LoadPanelText(UINT(kTextFirstBlendText + i)).c_str());
    // The selections must stand before UpdateEffectControls, which reads the chosen effect from
    // the list.
    effectList.SetCurSel(0);
    blendList.SetCurSel(0);
    UpdateEffectControls();
    UpdateBubbleStyle();
    SetChecked(kTextBevel, false);
    SetChecked(kTextEffect, false);
    // The shadow is the one decoration on at the start, so its options button alone is enabled
    // below and its group is the one opened.
    SetChecked(kTextShadow, true);
    effectOptions.EnableWindow(FALSE);
    bevelOptions.EnableWindow(FALSE);
    shadowOptions.EnableWindow(TRUE);
    ShowSettingsGroup(kGroupNone);
    for (CVorButtonST* b : {&effectOptions, &shadowOptions, &bevelOptions, &symbolsButton})
        InitPanelButton(*b, 0, 0);
    SetText(panelcolors::LoadPanelText(kTextStartText));
    // The fit option starts off and hidden; OnCommand reveals it when the phrase is typed. It is
    // cleared before ResetTextRect, which chooses the box by it.
    SetChecked(kTextFit, false);
    ::ShowWindow(::GetDlgItem(m_hWnd, kTextFit), SW_HIDE);
    ShowSettingsGroup(kGroupShadow);
    UpdatePreview(FALSE);
    ResetTextRect();
    ApplySchemeColors();
    // Drops a pending timer, since the direct call below hands over the finished set-up at once.
    KillTimer(kTimerTextHandOver);
    HandOver();
    return TRUE;
}

void CBubbleTextDlg::OnDestroy()
{
    // The tool lets go of the page before the host destroys it. Clearing the pointer also keeps a
    // late RequestRender from starting the timer.
    if (tool)
        tool->Detach(this);
    tool = nullptr;
    if (host)
        host->DestroyTool();
    CTabFilterPage::OnDestroy();
}

// Runs at start-up and again when the system colours change. Controls without a window are passed
// over.
void CBubbleTextDlg::ApplySchemeColors()
{
    for (CVorButtonST* b : {&symbolsButton, &effectOptions, &shadowOptions, &bevelOptions})
        if (b->m_hWnd)
            ApplyPanelButtonColors(*b);
    COLORREF colours[kComboColorCount];
    panelcolors::ComboColors(colours);
    // The cast gives the braced list a single element type, because the font list is of a
    // different class from the other two.
    for (CFlatComboBox* combo : {static_cast<CFlatComboBox*>(&fontList), &effectList, &blendList})
        if (combo->m_hWnd)
            combo->SetColors(colours);
}

void CBubbleTextDlg::OnSysColorChange() { ApplySchemeColors(); }

void CBubbleTextDlg::SelectDefaultFont()
{
    WCHAR language[8] = {};
    // Prints the language id as four lower-case hex digits, so US English becomes 0409 and falls
    // through to Arial.
    std::swprintf(reinterpret_cast<wchar_t*>(language), 8, L"%04x", unsigned(GetUserDefaultLangID()));
    std::u16string face = DefaultTextFace(language);
    if (!fontList.m_hWnd)
        return;
    int found = fontList.FindStringExact(-1, face.c_str());
    // Just Arial gets this second try: a font is made under that name, and the face Windows really
    // picked for it is looked up in the list instead.
    if (found == CB_ERR && face == u"Arial")
    {
        // Not installed here: the face the layer draws it with.
        LOGFONTW lf{};
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        const HFONT mapped = ::CreateFontIndirectW(&lf);
        const HDC dc = ::CreateCompatibleDC(nullptr);
        // The previous font is put back before deletion, because a font still selected into a
        // device context must not be deleted.
        const HGDIOBJ old = ::SelectObject(dc, mapped);
        WCHAR drawn[LF_FACESIZE] = {};
        ::GetTextFaceW(dc, LF_FACESIZE, drawn);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(mapped);
        found = fontList.FindStringExact(-1, drawn);
    }
    if (found != CB_ERR)
        fontList.SetCurSel(found);
    else if (face != u"Arial")
        fontList.SetCurSel(0);
}

// ---- the hand-over --------------------------------------------------------------------------------

void CBubbleTextDlg::RequestRender()
{
    // BuildSettings takes border width and stem length from these two fields, not from the
    // sliders, so they are refreshed with each request.
    if (m_hWnd)
    {
        borderWidth = borderWidthSlider.GetPos();
        stemLength = stemLengthSlider.GetPos();
    }
    // The flag does two jobs: it tells RenderFilteredImage that the tool is behind, and it makes
    // RenderProgress return 0 to a render still running.
    dirty = true;
    // While a hand-over is running no timer is started; the raised flag alone records the change.
    if (tool && !busy && m_hWnd)
        SetTimer(kTimerTextHandOver, kTextHandOverMs, nullptr);
}

void CBubbleTextDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimerTextHandOver)
        return CTabFilterPage::OnTimer(id);
    // Windows timers repeat until killed. Stopping it before the hand-over makes it fire once per
    // request.
    KillTimer(id);
    HandOver();
}

void CBubbleTextDlg::HandOver()
{
    // Looks the tool up again, because the host may have changed it since the last time. Without
    // one, dirty stays set and the change is still pending.
    tool = GetTextTool();
    if (!tool)
        return;
    auto* record = new BubbleTextParams(BuildSettings());
    // Cleared after the settings are read and before the tool starts, so a change arriving during
    // SetParams raises it again and is not lost. busy marks the same stretch.
    dirty = false;
    busy = true;
    tool->SetParams(record); // the tool owns the record
    busy = false;
}

int CBubbleTextDlg::RenderProgress(void* data, int done, int total)
{
    // A progress callback gets no object of its own, so the page travels in the data pointer. A
    // change already waiting ends the call before progress is reported.
    auto* page = static_cast<CBubbleTextDlg*>(data);
    if (page->dirty)
        return 0;
    if (page->host && page->host->GetHost())
        page->host->GetHost()->ReportProgress(done, total);
    MSG msg;
    // Pumps waiting messages so the controls stay alive during a long render. The dispatched
    // handlers may change settings and call RequestRender, which is why dirty is tested a second
    // time afterwards.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return page->dirty ? 0 : 1;
}

// Gathers the controls and the cached fields into one record, used both for the tool and for the
// final composite, so the two agree. Without a window it returns the default record.
BubbleTextParams CBubbleTextDlg::BuildSettings()
{
    BubbleTextParams p;
    if (!m_hWnd)
        return p;
    // A bubble rules out edge effect, bevel and shadow. Their boxes may stay checked, so each of
    // the three switches below tests for the bubble as well.
    const bool bubble = IsChecked(kTextBubble);
    p.opacity = opacitySlider.GetPos();
    // A list with nothing selected reports -1, which is raised to the first entry.
    p.blendMode = std::max(0, blendList.GetCurSel());
    p.box = textRect;
    // The placeholders become the picture's values.
    std::u16string text = GetText();
    if (host && host->GetHost())
    {
        // Expands into a copy, so a failed expansion leaves the typed text in use. The edit box
        // itself keeps the placeholders.
        std::u16string expanded = text;
        if (host->GetHost()->BuildMetadataText(/*pick=*/0, expanded, /*expand=*/1))
            text = expanded;
    }
    p.text = text;
    // With the fit option on, the sizes in the record are tenths of a point; otherwise they are
    // the slider's plain value.
    p.sizeInTenths = IsChecked(kTextFit) ? 1 : 0;
    p.edgeOn = IsChecked(kTextEffect) && !bubble ? 1 : 0;
    p.edgeEffect = std::max(0, effectList.GetCurSel());
    p.effectA = effectSlider1.GetPos();
    p.effectB = effectSlider2.GetPos();
    p.effectAngle = effectAngle;
    p.effectOption = IsChecked(kTextEffectOption) ? 1 : 0;
    p.embossOn = IsChecked(kTextBevel) && !bubble ? 1 : 0;
    p.lightAngle = bevelAngle;
    p.embossA = elevationSlider.GetPos();
    p.embossB = weightSlider.GetPos();
    p.embossBlur = thinSlider.GetPos();
    // The shadow falls by the same light angle as the bevel, so turning the one angle control
    // moves both.
    const POINT offset = TextShadowOffset(bevelAngle, distanceSlider.GetPos());
    p.shadowX = offset.x;
    p.shadowY = offset.y;
    p.shadowOpacity = shadowOpacitySlider.GetPos();
    p.shadowBlur = shadowBlurSlider.GetPos();
    p.shadowOn = IsChecked(kTextShadow) && !bubble ? 1 : 0;
    p.borderColour = borderColor;
    p.fillColour = bubbleColor;
    p.tail = stemLength;
    p.tailAngle = stemAngle;
    p.borderWidth = borderWidth;
    p.shape = !bubble ? kNoBubble : IsChecked(kTextSpeech) ? kSpeechBubble : kThoughtBubble;
    // Shape and variant carry the same value; without a bubble both are kNoBubble.
    p.bubbleVariant = p.shape;
    p.fontValue = baseSize;
    p.alignment = UINT(Justification());
    p.bold = IsChecked(kTextBold) ? 1 : 0;
    p.italic = IsChecked(kTextItalic) ? 1 : 0;
    p.underline = IsChecked(kTextUnderline) ? 1 : 0;
    p.charSet = charSet;
    p.textColour = textColor;
    p.faceName = fontList.GetSelectedText().GetString();
    // Fit gives separate sizes for height and width, so the text can be stretched to the box. The
    // slider gives one size for both.
    if (p.sizeInTenths)
    {
        const SIZE fit = ComputeFitFontSize(p, GetText());
        p.fontSize = fit.cy;
        p.secondFontSize = fit.cx;
    }
    else
        p.fontSize = p.secondFontSize = sizeSlider.GetPos();
    return p;
}

SIZE CBubbleTextDlg::ComputeFitFontSize(const BubbleTextParams& record, const std::u16string& text)
{
    // A point font of the face at the measuring size, in tenths of a point.
    const int tenths = baseSize * 10;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    // 720 is 72 points to the inch times ten, since the size is in tenths: 100 tenths at 96 dpi
    // come to 13 pixels. The minus sign asks for character height rather than cell height.
    const int height = -MulDiv(tenths, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
    const HFONT font = ::CreateFontW(height, 0, 0, 0, record.bold ? FW_BOLD : FW_NORMAL, record.italic, record.underline,
                                     0, record.charSet, 0, 0, ANTIALIASED_QUALITY, 0, record.faceName.c_str());
    const HGDIOBJ old = ::SelectObject(dc, font);
    RECT measured{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &measured, DT_CALCRECT | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    // Empty text can measure zero, so both sides are held to at least 1 before dividing.
    const int mw = std::max<LONG>(1, measured.right - measured.left),
              mh = std::max<LONG>(1, measured.bottom - measured.top);
    const int bw = record.box.right - record.box.left, bh = record.box.bottom - record.box.top;
    // Scales the measuring size by box over measured text, separately for each direction. With a
    // base size of 10, text measuring 200 by 50 in a box of 400 by 200 gives a width size of 200
    // and a height size of 400 tenths, that is 20 and 40 points.
    return SIZE{LONG(double(bw) / mw * tenths), LONG(double(bh) / mh * tenths)};
}

void CBubbleTextDlg::OnNotify(int code, void* data)
{
    if (code != kBubblePlaced || !data)
        return;
    // The rectangle is copied, so the sender's data need not outlive the call. Other codes, or a
    // null pointer, are ignored.
    textRect = *static_cast<const RECT*>(data);
    RequestRender();
}

void CBubbleTextDlg::OnUndoRedo()
{
    // The tool is put back first, because ResetTextRect hands the settings over to it directly.
    InstallTool();
    SetText(u"");
    ResetTextRect();
    UpdatePreview(FALSE);
    if (m_hWnd)
        ::SetFocus(::GetDlgItem(m_hWnd, kTextEdit));
}

// Without text there is nothing to apply; a single space already counts as text.
BOOL CBubbleTextDlg::CanApply(int) { return GetText().empty() ? FALSE : TRUE; }

void CBubbleTextDlg::ResetTextRect()
{
    CDIBPtr picture;
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    // With no host or no picture both sides are 0 and the box ends up empty at the origin.
    const int w = picture.IsNull() ? 0 : picture->GetWidth(), h = picture.IsNull() ? 0 : picture->GetHeight();
    // Fit takes the middle half of the picture: 800 by 600 gives 200, 150 to 600, 450.
    if (IsChecked(kTextFit))
        textRect = RECT{w / 4, h / 4, w / 2 + w / 4, h / 2 + h / 4};
    else
    {
        // Otherwise the box is at most 1000 by 180, cut to the picture and centred: 1600 by 1200
        // gives 300, 510 to 1300, 690.
        const int bw = std::min(w, 1000), bh = std::min(h, 180);
        textRect = RECT{w / 2 - bw / 2, h / 2 - bh / 2, w / 2 + bw / 2, h / 2 + bh / 2};
    }
    RequestRender();
    // The request above refreshed the cached values but also started the timer. It is stopped
    // because the hand-over happens right here.
    KillTimer(kTimerTextHandOver);
    HandOver();
}

// ---- the decoration groups ------------------------------------------------------------------------

void CBubbleTextDlg::ShowSettingsGroup(int group)
{
    if (!m_hWnd)
        return;
    // Everything is hidden before one group is shown. The light angle belongs to two groups, so
    // hiding the old group after showing the new one could take it away again.
    for (const auto& list : {std::span<const UINT>(kTextBubbleGroup), std::span<const UINT>(kTextEffectGroup),
                             std::span<const UINT>(kTextShadowGroup), std::span<const UINT>(kTextBevelGroup)})
        for (UINT id : list)
            ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), SW_HIDE);
    // Puts the plain dialog font back on the three buttons, so the bold mark of the group open
    // before does not linger.
    const HFONT normal = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    for (CVorButtonST* b : {&effectOptions, &shadowOptions, &bevelOptions})
        b->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(normal), TRUE);
    const HWND frame = ::GetDlgItem(m_hWnd, kTextGroupFrame);
    // Stored before the controls are shown, because UpdateEffectControls acts on visibility just
    // when the effect group is the current one.
    groupShown = group;
    if (group == kGroupNone)
    {
        ::ShowWindow(frame, SW_HIDE);
        return;
    }
    // Indexed by the group number, so the entries must follow the order of the group constants.
    // The zero entry for no group is not reached, as that case has returned.
    const UINT titles[] = {0, kTextBubbleTitle, kTextEffectTitle, kTextShadowTitle, kTextBevelTitle};
    ::SetWindowTextW(frame, panelcolors::LoadPanelText(titles[group]).c_str());
    ::ShowWindow(frame, SW_SHOW);
    const UINT* first = nullptr;
    size_t count = 0;
    CVorButtonST* option = nullptr;
    switch (group)
    {
    // The bubble group has no options button, so nothing turns bold for it.
    case kGroupBubble: first = kTextBubbleGroup, count = std::size(kTextBubbleGroup); break;
    case kGroupEffect: first = kTextEffectGroup, count = std::size(kTextEffectGroup), option = &effectOptions; break;
    case kGroupShadow: first = kTextShadowGroup, count = std::size(kTextShadowGroup), option = &shadowOptions; break;
    default: first = kTextBevelGroup, count = std::size(kTextBevelGroup), option = &bevelOptions; break;
    }
    for (size_t i = 0; i < count; ++i)
        ::ShowWindow(::GetDlgItem(m_hWnd, int(first[i])), SW_SHOW);
    if (option && boldFont)
        option->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), TRUE);
    // The loop above has shown the whole effect group; this hides the controls the chosen effect
    // does not use.
    if (group == kGroupEffect)
        UpdateEffectControls();
}

void CBubbleTextDlg::ShowCheckedGroup()
{
    // When several boxes are checked the first in this order wins: bubble, effect, shadow, bevel.
    ShowSettingsGroup(IsChecked(kTextBubble)   ? kGroupBubble
                      : IsChecked(kTextEffect) ? kGroupEffect
                      : IsChecked(kTextShadow) ? kGroupShadow
                      : IsChecked(kTextBevel)  ? kGroupBevel
                                               : kGroupNone);
}

void CBubbleTextDlg::OnDecorationSwitched(UINT box)
{
    const int group = box == kTextEffect ? kGroupEffect : box == kTextShadow ? kGroupShadow : kGroupBevel;
    CVorButtonST& option = box == kTextEffect ? effectOptions : box == kTextShadow ? shadowOptions : bevelOptions;
    const bool on = IsChecked(box);
    // Switching a box opens its group if none is open, but does not push aside another open one.
    // Switching off the open group closes it. With nothing open, switching off opens the group
    // here and closes it again just below.
    if (!::IsWindowVisible(::GetDlgItem(m_hWnd, kTextGroupFrame)))
        ShowSettingsGroup(group);
    if (!on && groupShown == group)
        ShowSettingsGroup(kGroupNone);
    option.EnableWindow(on ? TRUE : FALSE);
    RequestRender();
}

void CBubbleTextDlg::OnBubbleSwitched()
{
    UpdateBubbleStyle();
    if (!::IsWindowVisible(::GetDlgItem(m_hWnd, kTextGroupFrame)))
        ShowSettingsGroup(kGroupBubble);
    ShowCheckedGroup();
    // A bubble greys out the decorations and the justification without clearing their boxes, so
    // the earlier choice is back when the bubble goes.
    const BOOL free = IsChecked(kTextBubble) ? FALSE : TRUE;
    for (UINT id : {kTextEffect, kTextShadow, kTextBevel, kTextLeft, kTextCentre, kTextRight})
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), free);
    // An options button needs both: no bubble, and its own decoration switched on.
    effectOptions.EnableWindow(free && IsChecked(kTextEffect));
    shadowOptions.EnableWindow(free && IsChecked(kTextShadow));
    bevelOptions.EnableWindow(free && IsChecked(kTextBevel));
    RequestRender();
}

void CBubbleTextDlg::UpdateBubbleStyle()
{
    if (!m_hWnd)
        return;
    const bool on = IsChecked(kTextBubble);
    ::SendDlgItemMessageW(m_hWnd, kTextBorderColour, kColorPickerEnable, 0, on ? 1 : 0);
    ::SendDlgItemMessageW(m_hWnd, kTextBubbleColour, kColorPickerEnable, 0, on ? 1 : 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kTextBorderColour), on ? TRUE : FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, kTextBubbleColour), on ? TRUE : FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, kTextStemAngle), on ? TRUE : FALSE);
    if (on)
    {
        stemLengthSlider.SetWindowText(panelcolors::LoadPanelText(26907).c_str());
        // The two bubble styles have their own stem ranges, so the slider is set up again here
        // before a length is put into it.
        if (IsChecked(kTextSpeech))
            InitFancySlider(stemLengthSlider, 0, 8, 5, kTextSliderStyle);
        else
        {
            if (stemLength > 8)
                stemLength = 5;
            InitFancySlider(stemLengthSlider, 0, 5, 4, kTextSliderStyle);
        }
        // Setting up the slider moves it to its start value, so the remembered length is put back
        // afterwards. RequestRender below then reads the position into stemLength again.
        stemLengthSlider.SetPos(stemLength);
    }
    RequestRender();
}

void CBubbleTextDlg::UpdateEffectControls()
{
    if (!m_hWnd)
        return;
    // A list without a selection gives -1 and is taken as row 0; the top is row 10, the last of
    // the eleven.
    const int chosen = std::clamp(effectList.GetCurSel(), 0, int(std::size(kTextEffects)) - 1);
    const TextEffectRow& row = kTextEffects[chosen];
    // Ranges and start values load when the effect really changes, so reopening the group keeps
    // the user's settings. SetParameters clears effectRangesEnabled around its bubble switch to
    // hold the loading back there.
    if (effectRangesEnabled && chosen != lastEffect)
    {
        effectSlider1.SetWindowText(panelcolors::LoadPanelText(row.caption1).c_str());
        InitFancySlider(effectSlider1, row.min1, row.max1, row.start1, kTextSliderStyle);
        // An effect without a second setting leaves the second slider's range and position alone;
        // the slider is just hidden.
        if (row.caption2)
        {
            effectSlider2.SetWindowText(panelcolors::LoadPanelText(row.caption2).c_str());
            InitFancySlider(effectSlider2, row.min2, row.max2, row.start2, kTextSliderStyle);
        }
    }
    lastEffect = chosen;
    // Showing these controls while another group is open would lay them over that group.
    if (groupShown != kGroupEffect)
        return;
    ::ShowWindow(::GetDlgItem(m_hWnd, kTextEffectSetting1), SW_SHOW);
    ::ShowWindow(::GetDlgItem(m_hWnd, kTextEffectSetting2), row.caption2 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kTextEffectAngle), row.angle ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kTextEffectOption), row.option ? SW_SHOW : SW_HIDE);
    if (row.option)
        ::SetDlgItemTextW(m_hWnd, kTextEffectOption, panelcolors::LoadPanelText(row.option).c_str());
}

// ---- symbols and placeholders ---------------------------------------------------------------------

void CBubbleTextDlg::InsertSymbol(WCHAR symbol)
{
    // EM_REPLACESEL wants a terminated string, so the single character gets its own zero. It
    // replaces the selection or goes in at the caret.
    const WCHAR text[2] = {symbol, 0};
    ::SendDlgItemMessageW(m_hWnd, kTextEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    ::SetFocus(::GetDlgItem(m_hWnd, kTextEdit));
    RequestRender();
}

void CBubbleTextDlg::InsertPlaceholders()
{
    IHostAppCB* app = host ? host->GetHost() : nullptr;
    std::u16string chosen;
    // Here the host lets the user pick and returns the placeholders unexpanded; BuildSettings
    // turns them into values at render time. If nothing is picked, text and focus stay as they
    // were.
    if (!app || !app->BuildMetadataText(/*pick=*/1, chosen, /*expand=*/0) || chosen.empty())
        return;
    ::SendDlgItemMessageW(m_hWnd, kTextEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
    ::SetFocus(::GetDlgItem(m_hWnd, kTextEdit));
}

void CBubbleTextDlg::ShowSymbolMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(kTextSymbolMenu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    RECT r{};
    symbolsButton.GetWindowRect(&r);
    // Opens below the button's left edge. The page is the owner window, so the chosen entry comes
    // back to OnCommand.
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, this);
}

// ---- messages -------------------------------------------------------------------------------------

void CBubbleTextDlg::ReadPickers()
{
    // The fields, not the controls, feed BuildSettings and the presets, so they are read back
    // after a colour changes and after a preset is loaded.
    borderColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kTextBorderColour, kColorPickerGetColor, 0, 0));
    textColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kTextColour, kColorPickerGetColor, 0, 0));
    bubbleColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kTextBubbleColour, kColorPickerGetColor, 0, 0));
}

LRESULT CBubbleTextDlg::OnColourChanged(WPARAM, LPARAM)
{
    ReadPickers();
    RequestRender();
    return 1;
}

LRESULT CBubbleTextDlg::OnAngleChanged(WPARAM, LPARAM)
{
    // Rereads the three angles whichever control reported. The light angle is wrapped, so a full
    // turn of 360 is kept as 0.
    stemAngle = AngleOf(kTextStemAngle);
    effectAngle = AngleOf(kTextEffectAngle);
    bevelAngle = AngleOf(kTextLightAngle) % 360;
    RequestRender();
    return 1;
}

LRESULT CBubbleTextDlg::OnSliderChanged(WPARAM, LPARAM)
{
    RequestRender();
    return 0;
}

BOOL CBubbleTextDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // A menu choice arrives with code 0, which is how the symbol menu shares this switch with the
    // buttons.
    if (code == BN_CLICKED || code == 0)
        switch (id)
        {
        case kTextBold:
        case kTextItalic:
        case kTextUnderline:
        case kTextEffectOption:
        case kTextSpeech:
        case kTextThought:
            if (id == kTextSpeech || id == kTextThought)
            {
                // Sets both boxes by hand so that exactly one style is on; UpdateBubbleStyle then
                // loads the stem range for it.
                SetChecked(kTextSpeech, id == kTextSpeech);
                SetChecked(kTextThought, id == kTextThought);
                UpdateBubbleStyle();
            }
            RequestRender();
            return TRUE;
        case kTextBubble: OnBubbleSwitched(); return TRUE;
        case kTextFit:
            // With fit on, the size comes from the box, so the size slider is locked.
            sizeSlider.EnableWindow(IsChecked(kTextFit) ? FALSE : TRUE);
            RequestRender();
            return TRUE;
        case kTextLeft:
        case kTextCentre:
        case kTextRight:
            for (UINT other : {kTextLeft, kTextCentre, kTextRight})
                SetChecked(other, other == id);
            RequestRender();
            return TRUE;
        case kTextEffect:
        case kTextShadow:
        case kTextBevel: OnDecorationSwitched(id); return TRUE;
        case kTextEffectOptions: ShowSettingsGroup(kGroupEffect), RequestRender(); return TRUE;
        case kTextShadowOptions: ShowSettingsGroup(kGroupShadow), RequestRender(); return TRUE;
        case kTextBevelOptions: ShowSettingsGroup(kGroupBevel), RequestRender(); return TRUE;
        case kTextSymbols: ShowSymbolMenu(); return TRUE;
        case kTextInsertRegistered: InsertSymbol(u'\u00AE'); return TRUE;
        case kTextInsertCopyright: InsertSymbol(u'\u00A9'); return TRUE;
        case kTextInsertTrademark: InsertSymbol(u'\u2122'); return TRUE;
        case kTextInsertPlaceholders: InsertPlaceholders(); return TRUE;
        default: break;
        }
    if (code == CBN_SELCHANGE && (id == kTextFontList || id == kTextBlendList))
        return RequestRender(), TRUE;
    // The effect's controls are updated first, so that the record built for the request carries
    // the new effect's values.
    if (code == CBN_SELCHANGE && id == kTextEffectList)
        return UpdateEffectControls(), RequestRender(), TRUE;
    if (code == EN_CHANGE && id == kTextEdit)
    {
        // The hidden fit option shows when its phrase is typed.
        if (GetText() == kTextFitPhrase)
        {
            SetChecked(kTextFit, true);
            ::ShowWindow(::GetDlgItem(m_hWnd, kTextFit), SW_SHOW);
        }
        RequestRender();
        UpdatePreview(FALSE);
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// ---- the composite ----------------------------------------------------------------------------------

BOOL CBubbleTextDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                         IP_ProgressCallback, void*, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    // A change still waiting for its hand-over goes to the tool first: the
    // shadow pasted is the tool's, and must be of this text.
    if (dirty && !busy && m_hWnd)
    {
        // Stops the pending timer so that the same change is not handed over a second time.
        KillTimer(kTimerTextHandOver);
        HandOver();
    }
    const BubbleTextParams record = BuildSettings();
    CBubbleTextRenderer renderer;
    // Both calls use one renderer, and the first alone resets it, so mask and picture must stay in
    // this order.
    CDIBPtr mask = renderer.Render(record, /*mask=*/TRUE, /*reset=*/TRUE);
    CDIBPtr picture = renderer.Render(record, /*mask=*/FALSE, /*reset=*/FALSE);
    if (mask.IsNull() || picture.IsNull())
        return FALSE;
    CDIBFactoryLock factory;
    // Works on a copy: the source stays untouched, and the destination is set after the pastes
    // have succeeded.
    CDIBPtr out = factory->DuplicateDIB(source);
    if (out.IsNull())
        return FALSE;
    const bool deep = out->GetPixelFormat() == PF_RGB48;
    // Takes its images by value, so the conversion below swaps local pointers and leaves the
    // tool's shadow layer as it is.
    const auto paste = [&](CDIBPtr image, CDIBPtr through, POINT at, int mode, int opacity) {
        // For a 48-bit picture the image becomes RGB48 and the mask 16-bit grey, to match its
        // depth. A failed conversion gives a null image, which the return line turns into a failed
        // paste.
        if (deep)
        {
            image = IP_ConvertDIB(image, PF_RGB48, nullptr, nullptr, nullptr, 0);
            through = IP_ConvertDIB(through, PF_GREY16, nullptr, nullptr, nullptr, 0);
        }
        IP_PasteParams p;
        p.x = at.x;
        p.y = at.y;
        p.mode = mode;
        p.opacity = opacity;
        return !image.IsNull() && !through.IsNull() && IP_PasteDIB(out, CDIBPtr(), image, through, p);
    };
    CBubbleTextTool* t = GetTextTool();
    // The shadow goes down first so that the text lies over it. It comes from the tool's finished
    // layer, while text and mask were rendered above.
    if (record.shadowOn && t && t->GetShadow() && t->GetShadow()->GetLayer())
    {
        const CLayer* shadow = t->GetShadow()->GetLayer();
        // A shadow layer without image or mask is skipped and the text still goes in; a paste that
        // fails ends the whole render.
        if (!shadow->GetImage().IsNull() && !shadow->GetMask().IsNull() &&
            !paste(shadow->GetImage(), shadow->GetMask(), shadow->GetPosition(), 0, shadowOpacitySlider.GetPos()))
            return FALSE;
    }
    if (!paste(picture, mask, POINT{record.box.left, record.box.top}, record.blendMode, record.opacity))
        return FALSE;
    *destination = out;
    return TRUE;
}

// ---- parameters -----------------------------------------------------------------------------------

void CBubbleTextDlg::GetXMLParameterString(std::u16string& out)
{
    // The box may have been moved in the tool, so its rectangle is fetched before anything is
    // written.
    if (CBubbleTextTool* t = GetTextTool())
        t->GetTextRect(&textRect);
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"TextTool");
    const bool bubble = IsChecked(kTextBubble);
    doc.SetInt(u"ShadowDistance", distanceSlider.GetPos());
    doc.SetInt(u"ShadowOpacity", shadowOpacitySlider.GetPos());
    doc.SetInt(u"ShadowBlur", shadowBlurSlider.GetPos());
    // The three decoration switches are stored as they take effect: off under a bubble, even if
    // their boxes are still checked.
    doc.SetInt(u"ApplyShadow", IsChecked(kTextShadow) && !bubble ? 1 : 0);
    doc.SetInt(u"FontSize", sizeSlider.GetPos());
    doc.SetInt(u"Justification", Justification());
    doc.SetInt(u"Bold", IsChecked(kTextBold) ? 1 : 0);
    doc.SetInt(u"Italics", IsChecked(kTextItalic) ? 1 : 0);
    doc.SetInt(u"Underline", IsChecked(kTextUnderline) ? 1 : 0);
    doc.SetInt(u"TextColor", int(textColor));
    doc.SetInt(u"ApplyEffect", IsChecked(kTextEffect) && !bubble ? 1 : 0);
    doc.SetInt(u"Effect", std::max(0, effectList.GetCurSel()));
    doc.SetInt(u"EffectSetting1", effectSlider1.GetPos());
    doc.SetInt(u"EffectSetting2", effectSlider2.GetPos());
    doc.SetInt(u"EffectAngle", effectAngle);
    doc.SetInt(u"EffectCheckbox", IsChecked(kTextEffectOption) ? 1 : 0);
    doc.SetInt(u"ApplyBevel", IsChecked(kTextBevel) && !bubble ? 1 : 0);
    doc.SetInt(u"BevelAngle", bevelAngle);
    doc.SetInt(u"BevelElevation", elevationSlider.GetPos());
    doc.SetInt(u"BevelWeight", weightSlider.GetPos());
    doc.SetInt(u"BevelThin", thinSlider.GetPos());
    doc.SetInt(u"ApplyBubble", bubble ? 1 : 0);
    doc.SetInt(u"BorderColor", int(borderColor));
    doc.SetInt(u"BubbleColor", int(bubbleColor));
    // Stem and border come from the cached fields, as in BuildSettings, so the preset matches what
    // was handed over.
    doc.SetInt(u"BubbleStemLength", stemLength);
    doc.SetInt(u"BubbleStemAngle", stemAngle);
    doc.SetInt(u"BubbleBorder", borderWidth);
    doc.SetInt(u"BubbleStyle", !bubble ? kNoBubble : IsChecked(kTextSpeech) ? kSpeechBubble : kThoughtBubble);
    doc.SetInt(u"BlendMode", std::max(0, blendList.GetCurSel()));
    doc.SetInt(u"Opacity", opacitySlider.GetPos());
    // The face is stored by name, not by list position, and SetParameters looks it up again among
    // the fonts it finds.
    doc.SetString(u"FontName", fontList.GetSelectedText().GetString());
    doc.SetString(u"Text", GetText().c_str());
    WCHAR text[96] = {};
    // Left, top, right, bottom. Four integers of up to 11 characters, three commas and the
    // terminator need 48 places, so 96 is ample.
    swprintf_s(text, 96, u"%d,%d,%d,%d", int(textRect.left), int(textRect.top), int(textRect.right),
               int(textRect.bottom));
    doc.SetString(u"Rect", text);
    out = panels2::XmlOf(doc);
}

void CBubbleTextDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    // A preset that cannot be parsed, or a page without a window, changes nothing.
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    const auto number = [&](const WCHAR* name) {
        // Zero stands if GetInt writes nothing for a name.
        int value = 0;
        doc.GetInt(name, &value);
        return value;
    };
    distanceSlider.SetPos(number(u"ShadowDistance"));
    shadowOpacitySlider.SetPos(number(u"ShadowOpacity"));
    shadowBlurSlider.SetPos(number(u"ShadowBlur"));
    SetChecked(kTextShadow, number(u"ApplyShadow") != 0);
    if (number(u"ApplyShadow"))
        SetChecked(kTextBubble, false);
    sizeSlider.SetPos(number(u"FontSize"));
    const int justification = number(u"Justification");
    SetChecked(kTextLeft, justification == 0);
    SetChecked(kTextCentre, justification == 1);
    SetChecked(kTextRight, justification == 2);
    SetChecked(kTextBold, number(u"Bold") != 0);
    SetChecked(kTextItalic, number(u"Italics") != 0);
    SetChecked(kTextUnderline, number(u"Underline") != 0);
    textColor = COLORREF(number(u"TextColor"));
    ::SendDlgItemMessageW(m_hWnd, kTextColour, kColorPickerSetColor, 0, LPARAM(textColor));
    SetChecked(kTextEffect, number(u"ApplyEffect") != 0);
    effectList.SetCurSel(number(u"Effect"));
    // Must run before the two settings are placed: it loads the new effect's ranges and start
    // values, which would otherwise overwrite them.
    UpdateEffectControls();
    effectSlider1.SetPos(number(u"EffectSetting1"));
    effectSlider2.SetPos(number(u"EffectSetting2"));
    effectAngle = number(u"EffectAngle");
    SetAngle(kTextEffectAngle, effectAngle);
    SetChecked(kTextEffectOption, number(u"EffectCheckbox") != 0);
    SetChecked(kTextBevel, number(u"ApplyBevel") != 0);
    bevelAngle = number(u"BevelAngle");
    SetAngle(kTextLightAngle, bevelAngle);
    elevationSlider.SetPos(number(u"BevelElevation"));
    weightSlider.SetPos(number(u"BevelWeight"));
    thinSlider.SetPos(number(u"BevelThin"));
    SetChecked(kTextBubble, number(u"ApplyBubble") != 0);
    // The switch below can reopen the effect group and so reach UpdateEffectControls; with the
    // flag down, the settings just loaded cannot be replaced by start values.
    effectRangesEnabled = false;
    OnBubbleSwitched();
    effectRangesEnabled = true;
    ::SendDlgItemMessageW(m_hWnd, kTextBorderColour, kColorPickerSetColor, 0, LPARAM(number(u"BorderColor")));
    ::SendDlgItemMessageW(m_hWnd, kTextBubbleColour, kColorPickerSetColor, 0, LPARAM(number(u"BubbleColor")));
    stemLengthSlider.SetPos(number(u"BubbleStemLength"));
    // Also stored in the field, because UpdateBubbleStyle further down puts the slider back to
    // stemLength.
    stemLength = number(u"BubbleStemLength");
    stemAngle = number(u"BubbleStemAngle");
    SetAngle(kTextStemAngle, stemAngle);
    borderWidthSlider.SetPos(number(u"BubbleBorder"));
    const int style = number(u"BubbleStyle");
    // A preset saved without a bubble leaves the speech and thought boxes as they are, so one of
    // them stays chosen for later.
    if (style == kSpeechBubble || style == kThoughtBubble)
    {
        SetChecked(kTextSpeech, style == kSpeechBubble);
        SetChecked(kTextThought, style == kThoughtBubble);
    }
    blendList.SetCurSel(number(u"BlendMode"));
    opacitySlider.SetPos(number(u"Opacity"));
    WCHAR face[kTextFaceLength + 1] = {};
    // A face that is not in the list leaves the current font selected.
    if (doc.GetString(u"FontName", face, kTextFaceLength + 1) && face[0])
        if (const int found = fontList.FindStringExact(-1, face); found != CB_ERR)
            fontList.SetCurSel(found);
    // Room for the longest text plus its terminator. The string keeps its full length, so the text
    // is passed on through c_str, which ends at the first zero.
    std::u16string text(size_t(kTextMaxLength) + 1, u'\0');
    if (doc.GetString(u"Text", text.data(), kTextMaxLength + 1))
        SetText(text.c_str());
    // A preset without a rectangle gets a box of 100 by 100 at the origin. One with fewer than
    // four numbers, such as 10,20,30, ends with an empty box.
    textRect = RECT{0, 0, 100, 100};
    WCHAR r[96] = {};
    int l = 0, t = 0, rr = 0, b = 0;
    if (doc.GetString(u"Rect", r, 96) && r[0])
    {
        textRect = RECT{0, 0, 0, 0};
        if (swscanf_s(r, u"%d,%d,%d,%d", &l, &t, &rr, &b) == 4)
            textRect = RECT{l, t, rr, b};
    }
    effectOptions.EnableWindow(IsChecked(kTextEffect));
    shadowOptions.EnableWindow(IsChecked(kTextShadow));
    bevelOptions.EnableWindow(IsChecked(kTextBevel));
    ShowCheckedGroup();
    // The border and bubble colours above went just to the pickers, so the fields are filled from
    // there.
    ReadPickers();
    borderWidth = borderWidthSlider.GetPos();
    // The style boxes may have changed since OnBubbleSwitched ran, so the stem range is set again
    // for the loaded style, and the resulting position is read back.
    UpdateBubbleStyle();
    stemLength = stemLengthSlider.GetPos();
    RequestRender();
}

// ---- the group ------------------------------------------------------------------------------------

CBubbleTextDlgParent::CBubbleTextDlgParent(int pixelFormat, int pageType) : CTabFilterSheet(u"Add Text")
{
    // The page is offered for 24-bit and 48-bit colour, the latter being the depth
    // RenderFilteredImage converts for. For another format or tab the sheet stays without pages.
    if ((pixelFormat == PF_RGB24 || pixelFormat == PF_RGB48) && (pageType == -1 || pageType == 0))
        AddPage(&text);
}

CBubbleTextDlgParent::~CBubbleTextDlgParent()
{
    // Destroys the page's window while page and sheet are both whole; a page that was not opened
    // has none.
    if (text.m_hWnd)
        text.DestroyWindow();
}

void CBubbleTextDlgParent::SetSchemeColors(BOOL on)
{
    CTabFilterSheet::SetSchemeColors(on);
    // Passed on to the page directly, even if it was not added to the sheet.
    text.SetSchemeColors(on);
}
