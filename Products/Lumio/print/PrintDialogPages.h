// The settings pages of the print dialog: child dialogs of their own
// templates that the dialog creates on its tab controls and columns. Each
// page writes straight into the dialog's settings of the current format
// (full page or contact sheet), reports itself initialised once its
// controls hold the settings, and asks the dialog to build its pages again
// after every accepted change.
//
//     CPrinterSettingsDlg printer(dialog);         // printers, paper, copies, range, picture processing
//     printer.Create(CPrinterSettingsDlg::kTemplate, &dialog);
//     if (printer.IsInitialized()) ...
//
// Lengths are kept in inches and shown in the user's unit (millimetres
// when the measurement system is metric, the dialog's unit factor 25.4);
// typed numbers are read with the user's decimal separator, and a bad or
// out-of-range entry is replaced in its edit by the nearest allowed value.
//
// Threads: the user-interface thread.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/plugins/PrintSettings.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/windows/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPrintDlg;
struct PrintLayout;
struct DEVMODEW;

// What every page shares: the dialog it belongs to and its ready flag.
class CPrintSettingsPage : public CDialog
{
public:
    CPrintSettingsPage(UINT templateId, CPrintDlg& owner) : CDialog(templateId), dialog(owner) {}
    bool IsInitialized() const { return initialized; }

protected:
    BOOL OnInitDialog() override;
    // Puts the record's values into the controls.
    virtual void Refill() {}
    void OnOK() override {}
    void OnCancel() override {}
    std::u16string ItemText(int id) const;
    CPrintDlg& dialog;
    bool initialized = false;
};

// The printer page (template 13001): the printers of the print system and
// the file printer (with the PDF file it writes), their status and driver,
// paper, orientation and copies (the printer's DEVMODEW, one per printer),
// the page range, and the picture processing of the current format:
// resampling resolution and filter, gamma, EXIF print resolution.
class CPrinterSettingsDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13001;
    enum ControlId : int
    {
        kPrinterCombo = 13107,
        kStatusText = 13109,
        kDriverText = 13110,
        kCopiesEdit = 13111,
        kCopiesSpin = 13112,
        kAllPages = 13113,
        kPageRange = 13114,
        kFromEdit = 13115,
        kToEdit = 13116,
        kResolutionCombo = 13117,
        kFilterCombo = 13118,
        kGammaCheck = 13119,
        kGammaEdit = 13120,
        kGammaSpin = 13121,
        kPaperCombo = 13122,
        kPropertiesButton = 13123,
        kExifCheck = 13125,
        kColorButton = 13187,
        kOrientationCombo = 13448,
        kOutputLabel = 13451, // the file printer's PDF file
        kOutputEdit = 13452,
    };
    static constexpr int kMaxCopies = 999;

    explicit CPrinterSettingsDlg(CPrintDlg& owner);
    ~CPrinterSettingsDlg() override;
    // Makes sure a printer is there (else the desktop's set-up program is
    // run and waited for); without one, message 13357 and no page.
    BOOL Create(UINT templateId, CWnd* parent) override;

    // 1 when a printer is chosen, opens and is neither offline nor unavailable.
    int IsPrinterReady() const;
    // The pages to print, 1-based: all (1, the page count) or the range
    // typed; 0 after a warning (13353) that leaves the focus in From or To.
    int GetPageRange(int& first, int& last);
    // Shows the range when the page is initialised and (force) or the range is not chosen.
    void SetPageRange(int first, int last, int force);
    std::u16string GetPrinterName() const;
    // The current format's picture processing into the controls.
    void UpdateFromSettings();
    void Refresh() { UpdateFromSettings(); }
    // Status, paper list, driver, copies and orientation of the chosen printer.
    void RefreshPrinterInfo();
    // The output file of the file printer (empty for the others).
    std::u16string GetOutputFile() const;
    // Before printing: a printer ready, and for the file printer a file
    // whose folder exists.
    bool Validate();
    // The chosen printer's settings (null without).
    const DEVMODEW* GetDevMode() const;

    static bool EnsurePrinterInstalled();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct Printer
    {
        std::u16string name, driver;
        DWORD status = 0;
        std::vector<BYTE> devMode; // empty: none
    };
    DEVMODEW* ModeOf(int index);
    void ChooseStored();
    void FillPaperList();
    void MergeAndApply();
    void OnCopiesChanged();
    void OnGammaChanged(bool leaving);
    void RefreshPreview();
    void ShowOutput();
    bool InMemory() const;
    // The current format's picture-processing values (null in format 3).
    int16_t* NetDpi();
    int* Filter();
    uint8_t* GammaFlag();
    float* Gamma();
    int* ExifPrinting();

    std::vector<Printer> printers;
    int chosen = -1;
    int from = 1, to = 1;
    bool settingText = false;
};

// The page settings page (template 13002): where a full page's picture
// sits, the four margins of the current format, the copies of each picture,
// turning, keeping the aspect by cropping or fitting.
class CPageSettingsDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13002;
    enum ControlId : int
    {
        kPositionCombo = 13131,
        kTopEdit = 13132,
        kBottomEdit = 13133,
        kLeftEdit = 13134,
        kRightEdit = 13135,
        kTopSpin = 13136,
        kBottomSpin = 13137,
        kLeftSpin = 13139,
        kRightSpin = 13141,
        kCopiesEdit = 13142,
        kCopiesSpin = 13143,
        kAutoRotateCheck = 13156,
        kKeepAspectCheck = 13158,
        kCropRadio = 13159,
        kFitRadio = 13160,
    };
    static constexpr int kMaxCopiesPerPicture = 9999;
    explicit CPageSettingsDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    void UpdateFromSettings();
    void Refresh() { UpdateFromSettings(); }
    void EnableForMode();
    // Full pages of size kind 1 keep no aspect of their own: 0 disables the three.
    void EnableAspectControls(int flag);
    float GetPaperWidth() const { return paperWidth; }
    float GetPaperHeight() const { return paperHeight; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void RefreshPaperSize();
    void OnMarginChanged(int id);
    void OnCopiesChanged();
    float* Margin(int id);
    float paperWidth = 0.0f, paperHeight = 0.0f;
    bool rewriting[4] = {false, false, false, false};
    bool copiesRewriting = false;
};

// The custom print size dialog (template 13006): two lengths in inches or
// millimetres, kept inside 1..120 in or 10..3048 mm while typed.
class CAddCustomFormat : public CDialog
{
public:
    static constexpr UINT kTemplate = 13006;
    enum ControlId : int
    {
        kFirstEdit = 13161,
        kSecondEdit = 13162,
        kFirstLimit = 13163,
        kSecondLimit = 13164,
        kUnitCombo = 13165,
        kAcceptButton = 13025,
    };
    static constexpr float kLargestInches = 120.0f, kLargestMillimetres = 3048.0f;
    static constexpr float kSmallestInches = 1.0f, kSmallestMillimetres = 10.0f;
    CAddCustomFormat(CWnd* parent, CPrintDlg& owner);
    // The accepted flag; the two lengths in inches.
    int GetSizeInInches(float& first, float& second) const;
    void SetUnits(int inchesWanted, int force);
    int IsInches() const { return inches; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}

private:
    void OnDimensionChanged(int id);
    void ShowValues();
    void Accept();
    float ReadRounded(int id, bool oneDecimal) const;
    CPrintDlg& dialog;
    float first = 1.0f, second = 1.0f;
    int accepted = 0;
    int inches = 1;
    bool rewriting = false;
};

// The full-page sizes page (template 13003): the six sizes and the user's
// custom ones as a list of check boxes, exactly one ticked.
class CFullPageFormatDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13003;
    enum ControlId : int
    {
        kGroupBox = 13147,
        kSizeList = 13144,
        kAddButton = 13146,
        kRemoveButton = 13145,
    };
    // A size: its kind 1-7 and its two lengths in inches.
    struct SizeRecord
    {
        int type = 0;
        float second = 0.0f;
        float first = 0.0f;
    };
    explicit CFullPageFormatDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    ~CFullPageFormatDlg() override;
    int AddFormat(float first, float second, int type);
    int FindFormat(float first, float second) const;
    int GetSelectedSize(float& first, float& second) const;
    void SelectFormat(int index, int force);
    void SelectFormatType(int type);
    void LoadCustomFormats();
    void SaveCustomFormats();
    int GetCheckedIndex() const { return checked; }
    int GetCount() const { return int(records.size()); }
    const SizeRecord* RecordAt(int index) const;
    // The entry's text as the list shows it.
    std::u16string EntryText(int index) const;
    // The custom print size dialog's work, through the add button; tests
    // answer it (null: the dialog).
    std::function<int(CAddCustomFormat&)> runAddDialog;

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND List() const;
    void Check(int index);
    void Remove();
    std::vector<std::unique_ptr<SizeRecord>> records; // one per list entry, in its order
    int checked = -1;
    bool changing = false;
};

// A built-in picture layout: its cells in tenths of a millimetre from the
// block's top-left corner, upright and on landscape paper.
struct CLayout
{
    CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;
    int blockWidth = 0, blockHeight = 0;
    int layoutId = 0;
    int fit = 0;
    int rotate = 0;
    Table<RECT> portraitCells;
    Table<RECT> landscapeCells;
};
void BuildStandardLayouts(Table<CLayout>& table);
CLayout* FindLayout(Table<CLayout>& table, int id);

// The layout list (the owner-drawn list box 13404 of the dialog): the
// layouts that fit the paper under their headings, named in inch or metric
// words.
class CLayoutList
{
public:
    struct LayoutParam
    {
        int minShort = 0, minLong = 0; // tenths of a millimetre
        int layoutId = 0;              // 0: a heading
        int image = -1;
        UINT inchName = 0, metricName = 0, description = 0;
        int metricOnly = 0;
    };
    static constexpr int kLayoutRowHeight = 70, kFirstHeadingHeight = 30, kHeadingHeight = 40;
    CLayoutList();
    ~CLayoutList();
    CLayoutList(const CLayoutList&) = delete;
    CLayoutList& operator=(const CLayoutList&) = delete;
    // The layouts, the pictures and the rows; the list stays empty until Fill.
    int Init(HWND listBox, HINSTANCE textModule);
    // The rows that fit the paper (tenths of a millimetre); then SelectLayout.
    int Fill(int paperWidth, int paperHeight, BOOL metric, int identifier);
    int Refill(int paperWidth, int paperHeight, BOOL metric);
    // The layout id, or -1 when fewer than 3 rows are listed.
    int SelectLayout(int identifier);
    std::optional<PrintLayout> GetSelectedLayout() const;
    // The layout id of item `index` (0 for a heading or outside the list).
    int IdentifierAt(int index) const;
    HWND GetSafeHwnd() const { return list; }
    // The owner's WM_MEASUREITEM and WM_DRAWITEM of the list.
    void MeasureItem(MEASUREITEMSTRUCT* item) const;
    void DrawItem(const DRAWITEMSTRUCT* item) const;
    static const std::vector<LayoutParam>& Rows();

private:
    const LayoutParam* RowAt(int index) const;
    HWND list = nullptr;
    HINSTANCE texts = nullptr;
    HIMAGELIST images = nullptr;
    std::unique_ptr<Table<CLayout>> layouts;
    BOOL metricNames = FALSE;
};

// The contact-sheet format details panel (template 13007): columns and
// rows, spacing, frame (solid colour or picture), drop shadow, bevelled
// edges, coloured edge, matte and background, in inches shown in the
// user's unit (whole pixels for sheets written as pictures), and the named
// presets of the whole record under "\Presets\PrintContactSheet" or
// "\Presets\OutputContactSheet", "Default" holding the settings in use.
// It scrolls when taller than its place.
class CContactSheetFormatDetailDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13007;
    enum ControlId : int
    {
        kColumnsSlider = 13167,
        kRowsSlider = 13168,
        kColumnsText = 13169,
        kHorizontalSpacingEdit = 13170,
        kRowsText = 13171,
        kVerticalSpacingEdit = 13172,
        kHorizontalSpacingSpin = 13173,
        kVerticalSpacingSpin = 13174,
        kFrameCheck = 13175,
        kFrameAcrossEdit = 13176,
        kFrameDownEdit = 13177,
        kFrameAcrossSpin = 13178,
        kFrameDownSpin = 13179,
        kFrameSolidRadio = 13180,
        kFramePictureRadio = 13181,
        kFrameColorButton = 13182,
        kFramePictureButton = 13184,
        kShadowCheck = 13185,
        kShadowColorButton = 13186,
        kBevelCheck = 13188,
        kEdgeCheck = 13190,
        kEdgeColorButton = 13192,
        kMatteCheck = 13194,
        kMatteColorButton = 13196,
        kBackgroundSolidRadio = 13200,
        kBackgroundPictureRadio = 13202,
        kBackgroundColorButton = 13204,
        kBackgroundPictureButton = 13207,
        kUnitLabelAcross = 13213,
        kUnitLabelDown = 13214,
        kPresetCombo = 13220,
        kDeletePresetButton = 13221,
        kSavePresetButton = 13222,
    };
    explicit CContactSheetFormatDetailDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    ~CContactSheetFormatDetailDlg() override;
    // The current settings into every control.
    void ShowSettings();
    void Refresh() { ShowSettings(); }
    // Set once ShowSettings has filled the controls; the dialog lays out no sheet before.
    bool IsShown() const { return shown; }
    // The presets of the current kind into the list.
    void FillPresetList();
    // Every listed preset and the current settings as "Default"; 0 when the key cannot be made.
    int SavePresets();
    void SavePreset();
    void LoadDefaultPreset();
    // Saves the current settings as the preset of that name: an empty name
    // or one with "\" is refused (13225); a name taken in any case is asked
    // about (13227) and replaced on Yes. 1 when saved.
    int SavePresetNamed(const std::u16string& name);
    void DeleteSelectedPreset();
    int GetPresetCount() const { return int(presets.size()); }
    enum StateIcon
    {
        kStateOn,
        kStatePressed,
        kStateOff,
        kStateIcons
    };
    // The option state marks (on, pressed, off) of the colour buttons; null when not loaded.
    HICON GetStateIcon(int which) const { return which >= 0 && which < kStateIcons ? stateIcons[which] : nullptr; }
    // The preset name dialog's work (IDOK with the name); tests answer it
    // (null: the dialog, template 13223).
    std::function<int(std::u16string& name)> askPresetName;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool OutputMode() const;
    std::u16string KindKey() const; // ends in "\"
    void SetOutputDefaults();
    void ShowLength(int id, float value);
    void EnableDependents();
    float* LengthOf(int id);
    void OnLengthChanged(int id);
    void OnCheck(int id);
    void OnStyle(int id);
    COLORREF* ColourOf(int button, bool* inEffect);
    void OnColour(int button);
    void DrawColourButton(const DRAWITEMSTRUCT* item);
    // The frame's or the background's picture chosen in the open dialog.
    void OnPicture(int button);
    void OnPresetChosen();
    void LoadIcons();
    std::vector<std::unique_ptr<ContactSheetSettings>> presets; // the list's records, in its order
    HICON stateIcons[kStateIcons] = {}; // drawn on the colour buttons
    HICON buttonIcons[2] = {};          // the save and delete buttons' pictures
    COLORREF customColours[16] = {};
    int fullHeight = 0, visibleHeight = 0, scroll = 0;
    bool shown = false;
    bool filling = false;
};

// The contact-sheet format page (template 13004), holding the detail panel.
class CContactSheetFormatDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13004;
    explicit CContactSheetFormatDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner), detail(owner) {}
    CContactSheetFormatDetailDlg& Detail() { return detail; }

    static constexpr int kGroupBox = 13166;

protected:
    BOOL OnInitDialog() override;
    // The group box fills the page, the panel its inside (7 pixels in, 15 at the top).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CContactSheetFormatDetailDlg detail;
};

// The output page of contact sheets written as pictures (template 13008):
// the sheet's size in pixels (1-3000) and margins (at most half a side), the
// format with its encoder's parameters (kept under the print options' key
// and "CS", as "EncodeSettings-%08x"), the sheet's file and the image map's
// with their recent paths (under "\OutputContactSheet", newest first, at
// most 1024 bytes).
class CContactSheetOutputDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13008;
    enum ControlId : int
    {
        kVerticalMarginEdit = 13132,
        kHorizontalMarginEdit = 13134,
        kVerticalMarginSpin = 13136,
        kHorizontalMarginSpin = 13139,
        kFormatCombo = 13189,
        kParametersButton = 13191,
        kWidthEdit = 13193,
        kHeightEdit = 13195,
        kWidthSpin = 13197,
        kHeightSpin = 13198,
        kSheetCombo = 13199,
        kSheetBrowse = 13201,
        kMapCheck = 13203,
        kMapCombo = 13205,
        kMapBrowse = 13208,
    };
    explicit CContactSheetOutputDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    void Show(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    // Every control from the settings; the dialog calls it on entering the format.
    void InitControls();
    void Refresh() { InitControls(); }
    // The two recent-path lists, the current paths first.
    void SaveFileLists();
    void SetSheetFileName(const std::u16string& path);
    void SetOutputPath(const std::u16string& path);
    // Typing into the size and margin edits is collected: the pages are
    // built 500 ms after the last change, so the digits typed on the way
    // to a size never lay the sheet out (which would lower its grid).
    static constexpr UINT_PTR kTypingTimer = 1002;
    static constexpr UINT kTypingDelay = 500; // ms
    // The layouts the typing timer started (tests count them).
    int GetTypingRebuilds() const { return typingRebuilds; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string ListsKey() const;
    std::u16string ParametersKey() const;
    void ResetFileNames();
    void OnFormatChanged();
    void OnParameters();
    void OnSideChanged(int id);
    void OnMarginChanged(int id);
    void RebuildAfterTyping();
    void UpdateActionButton();
    void Browse(int combo);
    std::vector<BYTE> parameters; // the chosen format's encoder parameters (empty: none loaded)
    bool filling = false;
    int typingRebuilds = 0;
};

// A header, footer or caption page (kinds 0, 1, 2; template 13005): in
// full pages the full-page record's element, in contact sheets the sheet's
// (the caption there by its position above or below the picture); hidden in
// layouts. Typing is collected for 500 ms before the pages are built.
class CHeaderFooterDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13005;
    enum ControlId : int
    {
        kUseCheck = 13148,
        kInsertButton = 13149,
        kFontButton = 13150,
        kAlignmentCombo = 13151,
        kTextEdit = 13152,
        kCountEdit = 13153,
        kAlignmentLabel = 13154,
        kCountSpin = 13155,
        kPositionCombo = 13157,
        kFixedCountCheck = 13212,
    };
    static constexpr UINT_PTR kTypingTimer = 1001;
    static constexpr UINT kTypingDelay = 500; // ms
    enum Kind : int
    {
        kHeader = 0,
        kFooter = 1,
        kCaption = 2,
    };
    CHeaderFooterDlg(CPrintDlg& owner, int kindValue) : CPrintSettingsPage(kTemplate, owner), kind(kindValue) {}
    // The current format's values into the controls.
    void ShowSettings();
    void Refresh() { ShowSettings(); }
    void EnableControls(int on);
    int GetKind() const { return kind; }
    // The placeholders of metadata fields (group name, field name): "<Group:Field>" each.
    static std::u16string FieldPlaceholders(const std::vector<std::pair<std::u16string, std::u16string>>& fields);
    // The caption's fields as the property picker gives them; tests answer
    // (false: cancelled; null: the picker over the dialog's data manager).
    std::function<bool(std::vector<std::pair<std::u16string, std::u16string>>& fields)> pickFields;
    // The rebuilds the typing timer made (tests count them).
    int GetTypingRebuilds() const { return typingRebuilds; }
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The element's values in the current format's record (all null in layouts).
    struct Fields
    {
        uint8_t* use = nullptr;
        CString* text = nullptr;
        LOGFONTW* font = nullptr;
        COLORREF* color = nullptr;
        uint8_t* align = nullptr; // the caption's position in contact sheets
        int* lines = nullptr;
        int* fixedLines = nullptr;
    };
    Fields Current() const;
    bool CaptionPositions() const;
    void ReplaceSelection(const std::u16string& text);
    void OnInsert();
    void OnFont();
    void LayOutControls(int width, int height);
    int kind;
    bool filling = false;
    int typingRebuilds = 0;
};
