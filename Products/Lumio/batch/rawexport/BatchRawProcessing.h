// The batch develop dialog (CBatchRawProcessing, template 11053): one
// develop preset applied to many files, and, when asked, the developed
// files exported afterwards (ExportJob.h, run behind CExportProcessingDlg).
//
// The apply phase runs on the user-interface thread: every one-page
// picture that is no movie takes the preset's groups over its stored
// settings (the default crop set for its size), stores them and has a new
// developed preview made (at once for a format written back, queued with
// the program's background engine otherwise, which stays paused until the
// dialog goes). A file that cannot take settings (missing, read-only) is
// logged and left out of the export.
//
//     CBatchRawProcessing dialog({.parent = frame, .files = &files, .changed = &changed, .added = &added,
//                                 .dataManager = data, .productKey = key});
//     dialog.DoModal();
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/batch/raw/ExportJob.h"
#include "Products/Lumio/edit/panels/Preset.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBatchRawProcessingOptions;
class DirEntryRefCountPtr;
class CDataManager;
class CDirRefTable;

namespace rawexport
{
enum RawProcessingControl : int
{
    kPresetList = 11052,
    kStatusList = 11054,
    kSummaryHeading = 12024,
    kApplyProgress = 3735,
    kExportBox = 10540,
    kExportOptions = 21161,
};
inline constexpr UINT kRawProcessingTemplate = 11053;
enum RawProcessingText : UINT
{
    kTextFiles = 11055,
    kTextOf = 11057,
    kTextNoPresetCaption = 11058,
    kTextNoPreset = 11059,
    kTextPicture = 11152,
    kTextFullSize = 21185,
    kTextOutputsHeading = 21223,
    kTextApplyingTitle = 22002,
    kTextReplacesSettings = 22003, // asked when files have develop settings of their own
    kTextApplyingLine = 22020,
    kTextNotDeveloped = 22021,
    kTextReadOnly = 22022,
    kTextLogTitle = 22023,
    kTextNotChanged = 3137,
};
inline constexpr DWORD kHelpContext = 10900;
} // namespace rawexport

struct BatchRawProcessingOptions
{
    CWnd* parent = nullptr;
    CDirRefTable* files = nullptr;   // the caller's, in its order
    CDirRefTable* changed = nullptr; // receives the entries whose settings were written; may be null
    CDirRefTable* added = nullptr;   // receives the written files; may be null
    CDataManager* dataManager = nullptr;
    std::array<DWORD, 4> previewValues{}; // handed to the developed previews
    std::u16string productKey;
};

class CBatchRawProcessing : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchRawProcessing(const BatchRawProcessingOptions& options);
    ~CBatchRawProcessing() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The outputs the export produces: at first one JPEG at full size into
    // the first file's folder, then what the options dialog gives on OK.
    std::vector<ProcessingOptions>& GetOutputs() { return outputs; }
    CBatchRawProcessingOptions* GetOptionsDialog() const { return optionsDialog.get(); }
    // Runs the options dialog modally; DoModal by default (tests give their own).
    std::function<INT_PTR(CBatchRawProcessingOptions& dialog)> runOptions;
    // The first file's size as the options dialog takes it: its kept
    // original's (or its own) decoded size, turned and cropped by the
    // selected preset's geometry.
    SIZE OptionsImageSize();
    // A file's stored settings with the preset's groups over them and the
    // default crop for the picture's size (empty when the preset does not read).
    static CWideString SettingsWithPreset(const DirEntryRefCountPtr& entry, const CWideString& preset);
    const std::vector<CPreset>& GetPresetList() const { return presets; }
    // The apply phase's log (the lines shown at its end).
    const ExportLog& GetApplyLog() const { return applyLog; }
    // The export's log once it ran.
    const ExportLog& GetExportLog() const { return exportLog; }

private:
    void FillPresets();
    void OnPresetChanged();
    void OnExportSwitch();
    void OnExportOptions();
    void RebuildSummary();
    void OnHelpButton();
    // One file (i of n, from 1): true when its settings were written.
    bool ApplyPreset(int index, int count, class CProgressWindow* progress);

    BatchRawProcessingOptions o;
    std::vector<CPreset> presets;
    CWideString selectedPreset;
    CString savedHeading;
    std::vector<ProcessingOptions> outputs;
    std::unique_ptr<CBatchRawProcessingOptions> optionsDialog;
    ExportLog applyLog, exportLog;
    int applied = 0;
    bool enginePaused = false;
};
