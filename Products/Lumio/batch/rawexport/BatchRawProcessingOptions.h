// The export's output options (CBatchRawProcessingOptions, template 21152):
// one row per format an encoder offers, a ticked row an output; three sizes
// per output (full size, or a width and height in pixels, inches,
// centimetres or millimetres at a resolution, linked by the picture's
// ratio); the folder, the name prefix, the existing-file policy and the
// colour profile set once for every output. The whole set is saved as
// named presets ("BRProcessingOptions" parameter documents, one REG_BINARY
// value each under the key named by text 21186) and remembered as the
// preset named text 26666 on every OK.
//
//     CBatchRawProcessingOptions options({.parent = this, .productKey = key, .files = &files});
//     options.SetImageSize(3000, 2000);
//     if (options.DoModal() == IDOK)
//         if (std::vector<ProcessingOptions>* outputs = options.GetEnabledOutputs()) ...
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/batch/raw/ExportJob.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CDirRefTable;
class DirEntryRefCountPtr;
class CBatchRawProcessingOptions;

namespace rawexport
{
inline constexpr UINT kOptionsTemplate = 21152;
enum OptionsControl : int
{
    kFormatList = 21162,
    kEncoderParamsButton = 21163,
    kEmbedProfileBox = 21168,
    kPrefixEdit = 21169,
    kPolicyCombo = 21173,
    kFolderCombo = 21174,
    kProfileCombo = 21175,
    kBrowseButton = 21176,
    kResetButton = 3729,
    kOptionsHelpButton = 3,
    kSizeOnBox = 21164,       // + size (0..2)
    kFullSizeBox = 21192,     // + size
    kWidthSlider = 21155,     // + 2 x size
    kHeightSlider = 21156,    // + 2 x size
    kUnitCombo = 21170,       // + size
    kResolutionCombo = 21189, // + size
    kWidthSpin = 21195,       // + size
    kHeightSpin = 21198,      // + size
    kWidthEdit = 21201,       // + size
    kHeightEdit = 21204,      // + size
    kSizeCaption = 21186,     // + size
    kUnitLabel = 21266,       // + size
    kResolutionLabel = 21269, // + size
};
enum OptionsText : UINT
{
    kTextBadPrefix = 4054,
    kTextNoOutputFolder = 4062,
    kTextCreateOutputFolder = 4105,
    kTextOutputFolderNotWritable = 4075,
    kTextChooseFolder = 4099,
    kTextFormatColumn = 4110,
    kTextDescriptionColumn = 4111,
    kTextPolicyNewName = 4124,
    kTextPolicySkip = 4131,
    kTextPixels = 11018,
    kTextInches = 4164,
    kTextMillimetres = 4168,
    kTextCentimetres = 4156,
    kTextWidthCaption = 21153,
    kTextHeightCaption = 21154,
    kTextPresetKey = 21186,
    kTextSizeCaption = 21208, // "%d" the size, "%s" the extension
};
inline constexpr DWORD kOptionsHelpContext = 10150;
inline constexpr int kPrefixLimit = 32;
inline constexpr int kDefaultResolution = 72;
inline constexpr int kPresetTextLimit = 260;
inline constexpr const WCHAR* kPresetCommand = u"BRProcessingOptions";

// The pixel range of a size's width or height for a picture of width x
// height (r its ratio): width 3 max(1, r) .. 20000 min(1, r), height
// 3 max(1, 1/r) .. 20000 min(1, 1/r).
struct SizeRange
{
    double least = 0, largest = 0;
};
SizeRange ExportWidthRange(int width, int height);
SizeRange ExportHeightRange(int width, int height);
// Pixels per unit: 1 for pixels, the resolution for inches, its share of
// an inch for centimetres and millimetres.
double ExportUnitFactor(int unit, int dpi);
// A prefix is empty or holds none of \ / : * ? " < > |.
bool IsExportPrefixAllowed(const std::u16string& prefix);

// The presets of the options: one REG_BINARY value per preset, its text in
// UTF-16 with its terminator, under HKCU and the key named by text 21186.
class CBRPOptionsPresetControlsDialog : public CPresetControlsDialog
{
public:
    void SetOwner(CBatchRawProcessingOptions* dialog) { owner = dialog; }
    BOOL LoadPresets(const WCHAR* keyPath) override;
    BOOL SavePresets() override;
    void FetchPageParameters(CPreset* entry) override;
    void ApplyToPage(const CPreset* entry) override;

private:
    CBatchRawProcessingOptions* owner = nullptr;
    std::u16string key;
};
} // namespace rawexport

struct BatchRawProcessingOptionsSetup
{
    CWnd* parent = nullptr;
    std::u16string productKey; // under HKEY_CURRENT_USER: the folder history, encoder parameters
    CDirRefTable* files = nullptr;
    CDataManager* dataManager = nullptr;
};

class CBatchRawProcessingOptions : public CDialog
{
public:
    explicit CBatchRawProcessingOptions(const BatchRawProcessingOptionsSetup& setup);
    ~CBatchRawProcessingOptions() override;

    void SetImageSize(int width, int height);
    void SetForcedProfile(const std::u16string& path, bool embed);
    void SetTitle(bool on, const std::u16string& text);
    // Without the dialog: one JPEG at full size into the entry's folder (the
    // Pictures folder without an entry). Owned by the dialog.
    std::vector<ProcessingOptions>* GetDefaultOutputs(const DirEntryRefCountPtr& first);
    // A copy of every ticked row, in row order; null when none is. Owned by
    // the dialog, replaced by the next call.
    std::vector<ProcessingOptions>* GetEnabledOutputs();
    // The preset text of every row, and its reading back (rows of formats
    // the text does not name keep their records).
    CWideString SaveToXML() const;
    void LoadFromXML(const CWideString& text);

    const std::vector<ProcessingOptions>& GetRows() const { return rows; }
    int GetCurrentRow() const { return current; }
    rawexport::CBRPOptionsPresetControlsDialog& GetPresetControls() { return presets; }
    // Message boxes (text, style) answering IDOK, IDCANCEL ...; MessageBoxW
    // by default (tests give their own).
    std::function<int(const std::u16string& text, UINT style)> askUser;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillProfiles();
    void FillFormats();
    void FillFolders();
    ProcessingOptions NewRow(uint32_t formatId) const;
    void ShowRow(int row);
    void ShowSize(int size);
    void UpdateRanges(int size);
    void UpdateEnabling();
    void UpdateCaptions();
    void SelectRow(int row);
    void TakeFolderText();
    void TakePrefix();
    void TakeEdit(int size, bool height);
    void TakeSlider(int size, bool height);
    void StepSpin(int size, bool height, int delta);
    void OnEncoderParams();
    void OnBrowse();
    void OnReset();
    void Changed();
    bool CheckFolder(std::u16string folder);
    std::u16string SelectedProfile() const;
    std::u16string ExtensionOf(uint32_t formatId) const;
    int Ask(UINT text, UINT style);
    bool RowTicked(int row) const;
    void SetRowTick(int row, bool on);

    BatchRawProcessingOptionsSetup s;
    rawexport::CBRPOptionsPresetControlsDialog presets;
    bool forcedProfile = false, forcedEmbed = false;
    std::u16string forcedPath;
    std::u16string defaultFolder;
    std::u16string title;
    bool titleSet = false;
    std::unique_ptr<std::vector<ProcessingOptions>> result;
    std::vector<ProcessingOptions> rows;
    int current = 0, jpegRow = -1;
    int defaultDpi = rawexport::kDefaultResolution, imageWidth = 0, imageHeight = 0;
    std::vector<std::u16string> profiles; // full paths, sorted without regard to case
    int defaultProfile = -1;
    bool filling = false; // rows are being shown: no change handlers
};
