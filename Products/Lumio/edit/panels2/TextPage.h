// CBubbleTextDlg: the one page of the "BUBBLETEXT" group ("Add Text",
// template 26028). A text written on the picture in a face, size, style,
// colour and justification, pasted with a blend mode and an opacity, with
// one decoration: a speech or thought bubble around it, an edge effect on
// the letters, a drop shadow or a bevel. The edit view's CBubbleTextTool
// places and sizes the text box; every change hands the tool a new record
// (timer 1, 10 ms after the last change) and the page's render pastes the
// same layers. Metadata placeholders in the text ("[Model]") are filled in
// from the picture through the host application each time a record is made.
//
// Parameter text "TextTool": ints "ShadowDistance", "ShadowOpacity",
// "ShadowBlur", "ApplyShadow", "FontSize", "Justification", "Bold",
// "Italics", "Underline", "TextColor", "ApplyEffect", "Effect",
// "EffectSetting1", "EffectSetting2", "EffectAngle", "EffectCheckbox",
// "ApplyBevel", "BevelAngle", "BevelElevation", "BevelWeight", "BevelThin",
// "ApplyBubble", "BorderColor", "BubbleColor", "BubbleStemLength",
// "BubbleStemAngle", "BubbleBorder", "BubbleStyle", "BlendMode", "Opacity";
// strings "FontName", "Text" (as typed), "Rect" ("left,top,right,bottom").
//
// Nothing of its own in the registry. User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/tools/BubbleText.h"

#include "Common/ui/FlatComboBox.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/IconCombos.h"
#include "Common/ui/VorButtonST.h"

#include <string>

class CBubbleTextTool;

inline constexpr UINT kTextTemplate = 26028;
enum TextControl : UINT
{
    kTextEdit = 26741,
    kTextFontList = 26751,
    kTextSize = 26761,
    kTextBold = 26757,
    kTextItalic = 26749,
    kTextUnderline = 26755,
    kTextLeft = 26758,
    kTextCentre = 26759,
    kTextRight = 26762,
    kTextColour = 26427,
    kTextBlendList = 26416,
    kTextOpacity = 26760,
    kTextSymbols = 27185,
    kTextBubble = 26872,
    kTextEffect = 26887,
    kTextShadow = 26889,
    kTextBevel = 26893,
    kTextEffectOptions = 26891,
    kTextShadowOptions = 26892,
    kTextBevelOptions = 26894,
    kTextGroupFrame = 26873,
    kTextOuterFrame = 27381,
    kTextSpeech = 26880,
    kTextThought = 26881,
    kTextBorderColour = 26426,
    kTextBubbleColour = 26428,
    kTextStemAngle = 26743,
    kTextBorderWidth = 26877,
    kTextStemLength = 26878,
    kTextBubbleLabel1 = 26874,
    kTextBubbleLabel2 = 26875,
    kTextBubbleLabel3 = 26876,
    kTextEffectList = 26415,
    kTextEffectSetting1 = 26870,
    kTextEffectSetting2 = 26871,
    kTextEffectLabel = 26879,
    kTextEffectAngle = 26744,
    kTextEffectOption = 26882,
    kTextShadowDistance = 26884,
    kTextShadowOpacity = 26885,
    kTextShadowBlur = 26888,
    kTextLightAngle = 26746,
    kTextBevelThin = 26895,
    kTextBevelElevation = 26897,
    kTextBevelWeight = 26898,
    kTextFit = 26883,
};
// The symbol menu (its first sub-menu) and its commands.
inline constexpr UINT kTextSymbolMenu = 27100;
enum TextMenuCommand : UINT
{
    kTextInsertRegistered = 27186,
    kTextInsertCopyright = 27187,
    kTextInsertTrademark = 27188,
    kTextInsertPlaceholders = 27189,
};
// Texts (the title and name is kTextTextPage): the preset key, the start text, the group titles.
inline constexpr UINT kTextTextPresets = 26743, kTextStartText = 26900,
                      kTextBubbleTitle = 26901, kTextShadowTitle = 26902, kTextBevelTitle = 26903,
                      kTextEffectTitle = 26904;
// The style and justification icons.
inline constexpr UINT kIconBold = 26114, kIconItalic = 26115, kIconUnderline = 26116, kIconLeft = 26870,
                      kIconCentre = 26871, kIconRight = 26872;
inline constexpr UINT kTextFlags = 8644, kTextRenderFlags = 2069;
inline constexpr int kTextHelp = 13000;
inline constexpr int kTextBaseSize = 20; // points: what the fit measures at
inline constexpr int kTextBlendCount = 16;
inline constexpr UINT_PTR kTimerTextHandOver = 1;
// The decoration group on show.
enum TextGroup : int
{
    kGroupNone = 0,
    kGroupBubble = 1,
    kGroupEffect = 2,
    kGroupShadow = 3,
    kGroupBevel = 4,
};
// The bubble style of the record.
enum TextBubbleStyle : int
{
    kNoBubble = 0,
    kSpeechBubble = 1,
    kThoughtBubble = 2,
};
// The text that shows the fit-to-box option, which is hidden until typed.
inline constexpr const WCHAR* kTextFitPhrase = u"fit text to box";

// The face the text starts in for a user language (LOCALE_IDEFAULTLANGUAGE's four hex digits).
std::u16string DefaultTextFace(const std::u16string& language);
// A shadow's offset for a light angle and a distance, as the record holds it.
POINT TextShadowOffset(int lightAngle, int distance);

class CBubbleTextDlg : public CTabFilterPage
{
public:
    CBubbleTextDlg();
    ~CBubbleTextDlg() override;

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, TRUE; }
    void GetXMLParameterString(std::u16string& out) override;
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override;
    BOOL IsApplyPending() override { return TRUE; }
    int GetHelpContextId() override { return kTextHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do (the tests call them as the messages do) ----
    void RequestRender();
    // The record the next hand-over gives the tool.
    BubbleTextParams BuildSettings();
    // Hands the tool a new record now (what timer 1 does).
    void HandOver();
    void ShowSettingsGroup(int group);
    void ShowCheckedGroup();
    void OnBubbleSwitched();
    void OnDecorationSwitched(UINT box);
    void UpdateBubbleStyle();
    void UpdateEffectControls();
    void ResetTextRect();
    void SelectDefaultFont();
    void InsertSymbol(WCHAR symbol);
    void InsertPlaceholders();
    // The fit's font height and width in tenths of a point for the text in the box.
    SIZE ComputeFitFontSize(const BubbleTextParams& record, const std::u16string& text);

    CBubbleTextTool* GetTextTool() const;
    int GetGroupShown() const { return groupShown; }
    RECT GetTextRect() const { return textRect; }
    int GetStemAngle() const { return stemAngle; }
    int GetEffectAngle() const { return effectAngle; }
    int GetBevelAngle() const { return bevelAngle; }
    CFontComboBox& GetFontList() { return fontList; }
    CComboBox& GetEffectList() { return effectList; }
    CComboBox& GetBlendList() { return blendList; }
    CSafeFancySlider& Slider(UINT id);
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool on);
    std::u16string GetText() const;
    void SetText(const std::u16string& text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAngleChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void InstallTool();
    void ApplySchemeColors();
    void ReadPickers();
    void ShowSymbolMenu();
    int Justification() const;
    int AngleOf(UINT id) const;
    void SetAngle(UINT id, int degrees);
    static int RenderProgress(void* data, int done, int total);

    int borderWidth = 0, stemLength = 2, stemAngle = 0, effectAngle = 0, bevelAngle = 0;
    int baseSize = kTextBaseSize;
    COLORREF borderColor = RGB(0, 0, 0), textColor = RGB(255, 255, 255), bubbleColor = RGB(255, 255, 255);
    RECT textRect{0, 0, 100, 100};
    BYTE charSet = 1; // DEFAULT_CHARSET
    CBubbleTextTool* tool = nullptr;
    bool dirty = false, busy = false;
    int groupShown = kGroupNone;
    int lastEffect = 9999;
    bool effectRangesEnabled = true;
    HFONT boldFont = nullptr;

    CVorEdit textEdit;
    CFontComboBox fontList;
    CFlatComboBox blendList, effectList;
    CSafeFancySlider sizeSlider, opacitySlider, borderWidthSlider, stemLengthSlider, effectSlider1, effectSlider2,
        distanceSlider, shadowOpacitySlider, shadowBlurSlider, thinSlider, elevationSlider, weightSlider;
    CVorButtonST symbolsButton, effectOptions, shadowOptions, bevelOptions;
};

// The group: the page for RGB pictures of 8 or 16 bits a channel.
class CBubbleTextDlgParent : public CTabFilterSheet
{
public:
    CBubbleTextDlgParent(int pixelFormat, int pageType);
    ~CBubbleTextDlgParent() override;
    void SetSchemeColors(BOOL on) override;
    CBubbleTextDlg& GetPage() { return text; }

private:
    CBubbleTextDlg text;
};
