// The text overlay operation's page of the batch wizard (template 10761):
// a tab control with the text tab (template 10759: the text with metadata
// placeholders and special characters, font, size, opacity, colour, style,
// alignment, rotation, where each edge of the box is anchored, its border
// and fill) and the box and text effect tabs (template 10760: blend mode,
// drop shadow, bevel and one of eleven special effects). The page lays the
// text box out on the preview and hands the text tool (where the user drags
// and resizes the box) what to draw on every change (timer 3500), asking
// the host for a preview after it (timer 3501).
//
//     auto page = std::make_unique<CDialogBatchProcessTextOverlay>();
//     page->AttachHost(&descriptor, host);
//     page->SetBatchHost(batchHost);
//     page->CreatePage(mainPage);
//     page->LoadSettings(&profile.m_textOverlay, /*noPreview=*/TRUE);
//
// What the preview shows is laid out by the text overlay filter's own
// layout (LayoutTextOverlay) from the controls, so a run draws what the
// page showed. Relative font sizes are per 1024 pixels of the diagonal of
// the picture as it reaches the operation. User-interface thread only.
#pragma once

#include "Products/Lumio/batch/filters/TextOverlayRenderer.h"
#include "Products/Lumio/batch/wizard/PageScroller.h"
#include "Products/Lumio/batch/wizard/TabFilterPageEx.h"

#include "Common/ui/FancySlider.h"
#include "Common/ui/IconCombos.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CBatchTextOverlay;
class CBatchTextOverlayEffect;
class CBatchTextOverlayText;
class CDialogBatchProcessTextOverlay;
struct TextOverlaySettings;

// The text tab.
class CDialogBatchProcessTextOverlayGeneral : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10759;
    static constexpr UINT kTitle = 10950;
    static constexpr UINT kDefaultText = 26900;
    static constexpr int kHelpId = 12410;
    enum : UINT
    {
        kText = 10831,
        kSpecialCharacters = 10810,
        kMetadata = 11155,
        kFont = 10834,
        kBold = 10836,
        kItalic = 10833,
        kUnderline = 10835,
        kSize = 10840,
        kSizeKind = 3729,
        kOpacity = 10839,
        kColour = 10829,
        kRotation = 3730,
        kLeftKind = 10809,
        kRightKind = 10811,
        kTopKind = 10432,
        kBottomKind = 10816,
        kLeftEdit = 10807,
        kLeftSpin = 10808,
        kRightEdit = 10813,
        kRightSpin = 10814,
        kTopEdit = 10710,
        kTopSpin = 10711,
        kBottomEdit = 10825,
        kBottomSpin = 10826,
        kBorder = 10540,
        kBorderOpacity = 10844,
        kBorderColour = 10830,
        kFill = 10541,
        kFillOpacity = 10842,
        kFillColour = 10832,
        kReset = 10812,
    };
    // Menus and their commands.
    enum : UINT
    {
        kCharacterMenu = 10707,
        kRegisteredCommand = 10815, // U+00AE
        kCopyrightCommand = 10814,  // U+00A9
        kTrademarkCommand = 10813,  // U+2122
        kSizeKindMenu = 10708,
        kRelativeCommand = 11159,
        kPixelsCommand = 11161,
        kRotationMenu = 11020,
        kRotation0Command = 12066,
        kRotationMinus90Command = 12067,
        kRotationPlus90Command = 12068,
    };
    // Icons.
    enum : UINT
    {
        kMenuIcon = 11020,
        kAlignOffIcon = 11022,
        kAlignOnIcon = 11023,
        kBoldIcon = 26114,
        kItalicIcon = 26115,
        kUnderlineIcon = 26116,
        kRotation0Icon = 12069,
        kRotationPlusIcon = 12070,
        kRotationMinusIcon = 12071,
    };
    // The nine alignment buttons: control, stored alignment, text drawing flags.
    struct AlignmentButton
    {
        UINT control;
        int alignment;
        int flags;
    };
    static constexpr AlignmentButton kAlignments[9] = {
        {10848, 2, 0}, {10849, 3, 1}, {10850, 4, 2}, {10837, 5, 4}, {10838, 6, 5},
        {10841, 7, 6}, {10845, 8, 8}, {10846, 9, 9}, {10847, 10, 10},
    };
    static constexpr int kNoAlignmentFlags = 1; // no button ticked: top, centred

    CDialogBatchProcessTextOverlayGeneral();
    ~CDialogBatchProcessTextOverlayGeneral() override;

    BOOL CreatePage(CWnd* parent) override;
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;

    void SetTextOverlayPage(CDialogBatchProcessTextOverlay* page) { owner = page; }
    // The box laid out from the controls and handed to the page; the spin ranges follow.
    void LayoutTextBox();
    // Each offset put back into its spin's range.
    void ClampOffsets();
    // Shows an offset's edit and spin only while its edge is not automatic.
    void ShowOffsetFields();
    // The edge kinds and offsets after the user moved the box: kinds, then values.
    void SetEdges(const int kinds[4], const int values[4]);
    void GetEdges(int kinds[4], int values[4]) const;

    int GetSizeKind() const { return sizeKind; }
    double GetAngle() const { return angle; }
    int GetAlignment() const; // the ticked button's, or the stored value when none
    int GetAlignmentFlags() const;
    CFancySlider& GetSizeSlider() { return size; }
    CFancySlider& GetOpacitySlider() { return opacity; }
    CFontComboBox& GetFontList() { return font; }
    CEdit& GetTextEdit() { return text; }
    CComboBox& GetKindList(int edge);
    // The command the last menu shown had ticked (0 none).
    UINT GetLastMenuCheck() const { return lastMenuChecked; }
    // The spin's range of an edge (0 left, 1 right, 2 top, 3 bottom).
    void GetOffsetRange(int edge, int& lower, int& upper) const;

    // Menus and the property picker answer through these when set (tests):
    // the command chosen from a menu (0 none), the picked groups and tags.
    std::function<UINT(UINT menu)> chooseMenuCommand;
    std::function<bool(std::vector<int>& groups, std::vector<int>& tags)> pickProperties;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The offset edits: leaving one clamps all four.
    class CMyEdit : public CEdit
    {
    public:
        CDialogBatchProcessTextOverlayGeneral* tab = nullptr;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    UINT ShowMenu(UINT menuId, UINT button, UINT checked);
    void OnSizeKindMenu();
    void OnRotationMenu();
    void OnSpecialCharacters();
    void OnMetadata();
    void OnKindChanged(int edge);
    void SelectAlignment(int alignment);
    void SetRotationIcon();
    void SetButtonIcon(UINT control, UINT icon);
    int EdgeSpinValue(int edge) const;
    void SetEdgeSpinValue(int edge, int value);
    void ScheduleToolUpdate();

    CDialogBatchProcessTextOverlay* owner = nullptr;
    UINT lastMenuChecked = 0;
    CEdit text;
    CMyEdit offsetEdits[4];
    CFontComboBox font;
    CFancySlider size, opacity, borderOpacity, fillOpacity;
    CComboBox kinds[4];
    int sizeKind = 11; // relative
    double angle = 0.0;
    COLORREF textColour = RGB(145, 0, 0), borderColour = 0, fillColour = 0;
    int borderThickness = 3; // percent of the box's height
    RECT margins{0, 0, 0, 0}; // tenths of the font size
    int charSet = 1;
    int storedAlignment = 1;
    CString loadedFace; // the record's face, kept when the list has none like it
    HICON alignOn = nullptr, alignOff = nullptr;
};

// The effect tabs' common part.
class CDialogBatchProcessTextOverlayEffectBase : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10760;
    static constexpr int kHelpId = 12410;
    static constexpr int kEffectCount = 11;
    enum : UINT
    {
        kBlend = 10430,
        kShadow = 10851,
        kShadowDistance = 10820,
        kShadowOpacity = 10819,
        kShadowBlur = 10821,
        kShadowAngle = 10822,
        kBevel = 10854,
        kBevelWidth = 10823,
        kBevelElevation = 10824,
        kBevelStrength = 10825,
        kBevelAngle = 10826,
        kEffect = 10850,
        kEffectList = 10815,
        kFirst = 10817,
        kSecond = 10818,
        kEffectAngle = 10829,
        kEffectAngleLabel = 11055,
        kEffectOption = 10540,
        kReset = 10812,
    };
    // One special effect's row: caption, option code, the sliders' ranges
    // and captions (a second minimum above its maximum: no second slider),
    // whether it has an angle and a check box, and the record's defaults.
    struct EffectRow
    {
        UINT caption;
        int option;
        int firstMin, firstMax;
        UINT firstCaption;
        int secondMin, secondMax;
        UINT secondCaption;
        bool angle;
        UINT checkCaption; // 0: no check box
        int firstDefault, secondDefault, angleDefault;
    };
    static const EffectRow kEffects[kEffectCount];
    // What the tab keeps of each effect.
    struct Kept
    {
        int first = 0, second = 0, angle = 0, option = 0;
    };

    explicit CDialogBatchProcessTextOverlayEffectBase(UINT title);

    BOOL CreatePage(CWnd* parent) override;
    int GetHelpId() override { return kHelpId; }
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void SetTextOverlayPage(CDialogBatchProcessTextOverlay* page) { owner = page; }

    // The list position of the blend mode (0 normal .. 14 luminosity).
    int GetBlendPosition() const;
    int GetCurrentEffect() const { return currentEffect; }
    const Kept& GetKept(int index) const { return kept[static_cast<size_t>(index)]; }
    void ShowEffect(int index);
    CFancySlider& GetSlider(UINT id);
    CComboBox& GetEffectList() { return effectList; }
    CComboBox& GetBlendList() { return blend; }
    int GetShadowAngle() const { return shadowAngle; }
    int GetBevelAngle() const { return bevelAngle; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The record of this tab's kind in the settings.
    virtual CBatchTextOverlayEffect* RecordOf(CBatchTextOverlay& settings) = 0;

private:
    void ReadEffectParams();
    void ScheduleToolUpdate();
    void SetAngle(UINT control, int degrees);
    int GetAngle(UINT control) const;

    CDialogBatchProcessTextOverlay* owner = nullptr;
    CComboBox blend, effectList;
    CFancySlider shadowDistance, shadowOpacity, shadowBlur, bevelWidth, bevelElevation, bevelStrength, first, second;
    std::array<Kept, kEffectCount> kept{};
    int currentEffect = 9999;
    int shadowAngle = 0, bevelAngle = 0;
};

class CDialogBatchProcessTextOverlayEffectBox : public CDialogBatchProcessTextOverlayEffectBase
{
public:
    static constexpr UINT kTitle = 10966;
    CDialogBatchProcessTextOverlayEffectBox() : CDialogBatchProcessTextOverlayEffectBase(kTitle) {}

protected:
    CBatchTextOverlayEffect* RecordOf(CBatchTextOverlay& settings) override;
};

class CDialogBatchProcessTextOverlayEffectText : public CDialogBatchProcessTextOverlayEffectBase
{
public:
    static constexpr UINT kTitle = 10965;
    CDialogBatchProcessTextOverlayEffectText() : CDialogBatchProcessTextOverlayEffectBase(kTitle) {}

protected:
    CBatchTextOverlayEffect* RecordOf(CBatchTextOverlay& settings) override;
};

class CDialogBatchProcessTextOverlay : public CTabFilterPageEx
{
public:
    static constexpr UINT kTemplate = 10761;
    static constexpr UINT kTitle = 10635;
    static constexpr UINT kTabs = 10814;
    static constexpr int kHelpId = 1770;
    static constexpr UINT kTimerTool = 3500;
    static constexpr UINT kTimerRender = 3501;
    static constexpr int kTabLeft = 6;
    static constexpr RECT kFirstTextBox{0, 0, 320, 240};

    CDialogBatchProcessTextOverlay();
    ~CDialogBatchProcessTextOverlay() override;

    BOOL CreatePage(CWnd* parent) override;
    void SetBatchHost(IBatchProcessHostCB* host) override;
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override;
    void StoreSettings(CBatchPlusOperation* settings) override;
    void ActivateTool() override;
    void RefreshTool() override;
    void DeactivateTool() override;
    int UsesPreviewTool() override { return 1; }
    void OnPreviewZoom(int zoom, int scale) override;
    int GetHelpId() override { return kHelpId; }
    // The tool's notification 0: eight ints, the new and the previous rectangle.
    void OnNotify(int code, void* data) override;

    // For the tabs.
    void ScheduleToolUpdate();
    void SetTextBox(int left, int top, int right, int bottom);
    const RECT& GetTextBox() const { return textBox; }
    int RelativeToPixels(int size);
    int PixelsToRelative(int pixels);
    // The controls laid out by the filter's layout: for the stage input
    // picture, or (scaled) for the preview picture, the box where the text goes.
    void LayOutFromControls(TextOverlayDrawParams& params, bool scaled);
    // The drawing record of the controls: laid out for the stage input
    // picture, or (scaled) for the preview picture with the page's text box.
    void BuildDrawParams(TextOverlayDrawParams& params, bool scaled);
    // Every tab's controls into a record.
    void StoreAll(CBatchTextOverlay& settings);
    SIZE InputSize();
    // The preview picture's size, or 0 x 0 without one.
    SIZE PreviewSize();
    // The text tool's record for a drawing record (preview pixels).
    static TextOverlaySettings ToolSettings(const TextOverlayDrawParams& params);
    // Timer 3500's work now.
    void SendToolUpdate();

    CDialogBatchProcessTextOverlayGeneral& GetGeneralTab() { return general; }
    CDialogBatchProcessTextOverlayEffectBox& GetBoxTab() { return boxEffect; }
    CDialogBatchProcessTextOverlayEffectText& GetTextTab() { return textEffect; }
    CTabCtrl& GetTabs() { return tabs; }
    PageScroller& GetScroller() { return scroller; }
    void SelectTab(int index);
    int IsUpdatePending() const { return updatePending; }
    // Whether a window timer of the page is running (tests).
    bool TimerStarted(UINT id) const { return id == kTimerTool ? toolTimerStarted : renderTimerStarted; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartTimer(UINT id);

    PageScroller scroller;
    CTabCtrl tabs;
    CDialogBatchProcessTextOverlayGeneral general;
    CDialogBatchProcessTextOverlayEffectBox boxEffect;
    CDialogBatchProcessTextOverlayEffectText textEffect;
    RECT textBox = kFirstTextBox;
    int updatePending = 0, updateInProgress = 0;
    int boxSpacingX = 30, boxSpacingY = 30;
    bool toolTimerStarted = false, renderTimerStarted = false;
};
