/*
 * Fills the preset list, keeps the chosen preset's text in selectedPreset, and on OK runs two
 * phases in a fixed order. First ApplyPreset goes over the file table one entry at a time, and
 * OnOK collects the positions of the entries it turned down. Then, if the export box is ticked,
 * those entries are taken out of the table and RunExportJob works on what is left with the outputs
 * chosen earlier. The outputs start from the options dialog's default and change only when that
 * dialog is closed with OK. The same status list serves as file counter and as summary of the
 * outputs.
 */
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"

#include "Common/foundation/ProgressWindow.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/SelectionProperties.h"
#include "Common/items/ShellRoutines.h"
#include "Common/items/SidecarState.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "DialogSupport.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/batch/rawexport/BatchRawProcessingOptions.h"
#include "Products/Lumio/batch/rawexport/ExportProcessingDlg.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include <cstring>
#include <ctime>

using namespace rawexport;
using rawexport::detail::Show;
using rawexport::detail::Text;

namespace
{
constexpr const WCHAR* kHelpFile = u"Lumio.chm";

// A null text becomes an empty string, because a std::u16string must not be built from a null
// pointer.
std::u16string TextOf(const CWideString& text) { return text.GetText() ? std::u16string(text.GetText()) : u""; }


void ListLine(HWND dialog, const CString& line)
{
    // The list is emptied before each line, so during the apply phase it works as a counter that
    // is overwritten, not as a growing log.
    HWND list = ::GetDlgItem(dialog, kStatusList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(line)));
}

void AddLine(ExportLog& log, const std::u16string& file, UINT message, UINT detail)
{
    AddExportLogLine(log, kTextNotChanged, file, Text(message), Text(detail));
}

// A picture of one page that is no movie or sound.
bool TakesPart(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsImage())
        return false;
    // The selection properties are computed over a table, so the single entry is wrapped in one of
    // its own.
    CDirRefTable one;
    one.Add(entry);
    CSelectionProperties properties;
    properties.Compute(one);
    if (properties.AnyMedia() || !properties.AllPictures())
        return false;
    int pages = 1;
    // An entry whose page count cannot be had passes as a single page; only a known count above 1
    // turns it down.
    return !entry->GetPageCount(&pages, /*loadPolicy=*/0) || pages <= 1;
}

// The format record's short name of an encoder format, empty when no
// loaded encoder offers it.
std::u16string FormatName(uint32_t formatId)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    // The index is checked against the encoder's own format list before it is used, so an unknown
    // format gives an empty name in the summary instead of a read outside the list.
    if (!info || index < 0 || index >= static_cast<int>(info->formatList.size()))
        return u"";
    const IEP_FormatInfoS& format = info->formatList[size_t(index)];
    // The length is bounded by the size of the field, so a short name that fills it without a
    // terminator is still read correctly.
    return win32::Utf8ToUtf16(std::string(format.shortName, ::strnlen(format.shortName, sizeof format.shortName)));
}
} // namespace

BEGIN_MESSAGE_MAP(CBatchRawProcessing, CDialog)
ON_CONTROL(LBN_SELCHANGE, kPresetList, OnPresetChanged)
ON_BN_CLICKED(kExportBox, OnExportSwitch)
ON_BN_CLICKED(kExportOptions, OnExportOptions)
ON_BN_CLICKED(IDHELP, OnHelpButton)
END_MESSAGE_MAP()

CBatchRawProcessing::CBatchRawProcessing(const BatchRawProcessingOptions& options)
    : CDialog(kRawProcessingTemplate, options.parent), o(options)
{
    runOptions = [](CBatchRawProcessingOptions& dialog) { return dialog.DoModal(); };
}

CBatchRawProcessing::~CBatchRawProcessing()
{
    // Matches the single Pause made in ApplyPreset. As this runs in the destructor, the queued
    // previews wait until the apply phase and the export are both over.
    if (enginePaused)
        if (CBackgroundEngine* engine = GetLumioApp() ? GetLumioApp()->GetBackgroundEngine() : nullptr)
            engine->Resume();
}

BOOL CBatchRawProcessing::OnInitDialog()
{
    CDialog::OnInitDialog();
    Show(m_hWnd, kStatusList, false);
    Show(m_hWnd, kSummaryHeading, false);
    WCHAR heading[256] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, kSummaryHeading), heading, 256);
    // Kept because the export switch and OnOK put this text back after the heading has been used
    // for the outputs.
    savedHeading = heading;
    const int count = o.files ? o.files->GetCount() : 0;
    ListLine(m_hWnd, CString(win32::Format(u"0 %s %d %s", static_cast<const WCHAR*>(Text(kTextOf)), count,
                                           static_cast<const WCHAR*>(Text(kTextFiles)))
                                 .c_str()));
    ::SendMessageW(::GetDlgItem(m_hWnd, kApplyProgress), PBM_SETRANGE32, 0, count);
    FillPresets();
    // Without presets there is nothing to apply: the dialog ends with result 0 from inside its
    // initialisation, before the options dialog is made.
    if (presets.empty())
    {
        ::MessageBoxW(m_hWnd, Text(kTextNoPreset), Text(kTextNoPresetCaption), MB_OK | MB_ICONINFORMATION);
        EndDialog(0);
        return TRUE;
    }
    ::SendMessageW(::GetDlgItem(m_hWnd, kPresetList), LB_SETCURSEL, 0, 0);
    // Selecting a row by message sends no LBN_SELCHANGE, so OnPresetChanged does not run here and
    // the first preset's text must be taken by hand.
    selectedPreset = presets[0].GetParameters();
    ::CheckDlgButton(m_hWnd, kExportBox, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kExportOptions), FALSE);
    // The default output: a JPEG at full size into the first file's folder
    // (the Pictures folder without a file).
    optionsDialog = std::make_unique<CBatchRawProcessingOptions>(BatchRawProcessingOptionsSetup{
        .parent = this, .productKey = o.productKey, .files = o.files, .dataManager = o.dataManager});
    const std::vector<ProcessingOptions>* defaults =
        optionsDialog->GetDefaultOutputs(count > 0 ? o.files->GetAt(0) : DirEntryRefCountPtr());
    // A copy is kept, since the vector behind the pointer belongs to the options dialog.
    outputs = defaults ? *defaults : std::vector<ProcessingOptions>();
    return TRUE;
}

void CBatchRawProcessing::FillPresets()
{
    // OnPresetChanged uses the selected row as an index into this vector, so the list box must
    // show the presets in the vector's order.
    presets = CDevelopPresetMenu::ReadList(CDevelopPresetMenu::kDefaultLast);
    HWND list = ::GetDlgItem(m_hWnd, kPresetList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const CPreset& preset : presets)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset.GetName().GetText()));
}

void CBatchRawProcessing::OnPresetChanged()
{
    // LB_GETCURSEL gives a negative value when no row is selected; the preset chosen before then
    // stays in force.
    const LRESULT at = ::SendMessageW(::GetDlgItem(m_hWnd, kPresetList), LB_GETCURSEL, 0, 0);
    if (at >= 0 && at < static_cast<LRESULT>(presets.size()))
        selectedPreset = presets[size_t(at)].GetParameters();
}

void CBatchRawProcessing::OnExportSwitch()
{
    const bool on = ::IsDlgButtonChecked(m_hWnd, kExportBox) == BST_CHECKED;
    HWND heading = ::GetDlgItem(m_hWnd, kSummaryHeading);
    ::EnableWindow(::GetDlgItem(m_hWnd, kExportOptions), on ? TRUE : FALSE);
    if (on)
    {
        ::SetWindowTextW(heading, Text(kTextOutputsHeading));
        RebuildSummary();
    }
    else
    {
        ::SendMessageW(::GetDlgItem(m_hWnd, kStatusList), LB_RESETCONTENT, 0, 0);
        ::SetWindowTextW(heading, savedHeading);
    }
    Show(m_hWnd, kSummaryHeading, on);
    Show(m_hWnd, kStatusList, on);
}

CWideString CBatchRawProcessing::SettingsWithPreset(const DirEntryRefCountPtr& entry, const CWideString& preset)
{
    // An empty result means the preset could not be merged, and ApplyPreset treats it as a
    // failure. The later early returns hand back the merged text without a default crop, which
    // still counts as success.
    const CWideString merged = CBrowserFileCommands::BuildPresetSettings(entry, preset);
    if (merged.GetLength() == 0)
        return merged;
    // The default crop for the picture's size, its sides exchanged when it
    // is turned a quarter.
    int width = 0, height = 0;
    BOOL swapped = FALSE;
    if (!entry->GetImageDimensions(&width, &height, &swapped) || width <= 0 || height <= 0)
        return merged;
    // Example: a picture stored as 6000 x 4000 and turned a quarter gets its default crop worked
    // out for 4000 x 6000.
    if (swapped)
        std::swap(width, height);
    auto params = std::make_unique<CDevelopParams>();
    if (!DevelopParamsFromXML(merged.GetText(), *params))
        return merged;
    ApplyDefaultCrop(*params, width, height, nullptr);
    CWideString text;
    DevelopParamsToXML(*params, text);
    return text;
}

SIZE CBatchRawProcessing::OptionsImageSize()
{
    SIZE size{0, 0};
    const DirEntryRefCountPtr first = o.files && o.files->GetCount() > 0 ? o.files->GetAt(0) : DirEntryRefCountPtr();
    if (first.IsNull())
        return size;
    const std::u16string path = TextOf(first->GetPath(/*followShortcut=*/FALSE));
    // The kept original is measured where there is one, because the preset's geometry is applied
    // to this size below and has to start from the undeveloped picture.
    const std::u16string source =
        OriginalExists(path.c_str(), o.dataManager) ? TextOf(GetOriginalPath(path.c_str())) : path;
    Image image(source.c_str(), u"CBatchRawProcessing");
    image.SetDevelopSettings(nullptr);
    // A nonzero result is a failure; the caller then gets 0 x 0, the same answer as for an empty
    // file table.
    if (image.ReadAllPageInfo() != 0)
        return size;
    size = SIZE{image.GetWidth(0), image.GetHeight(0)};
    // The preset's turns and crop give the developed size.
    CDevelopParams params;
    // The decoded size is returned unchanged when no preset is selected, when its geometry does
    // not read, or when the geometry has nothing to do.
    if (selectedPreset.GetLength() > 0 && ReadDevelopGeometry(selectedPreset.GetText(), params) &&
        IsGeometryNeeded(params, CDevelopState()))
        size = CalcDevelopOutputSize(size.cx, size.cy, DevelopSizeGeometry, params);
    return size;
}

void CBatchRawProcessing::OnExportOptions()
{
    if (!optionsDialog)
        return;
    // Worked out again at every opening, since another preset may have been selected meanwhile and
    // its crop or turn changes the size.
    const SIZE size = OptionsImageSize();
    optionsDialog->SetImageSize(size.cx, size.cy);
    if (runOptions && runOptions(*optionsDialog) == IDOK)
    {
        // OK with no row ticked gives null and so empties the outputs; any other way out of the
        // dialog leaves them as they were.
        const std::vector<ProcessingOptions>* enabled = optionsDialog->GetEnabledOutputs();
        outputs = enabled ? *enabled : std::vector<ProcessingOptions>();
    }
    RebuildSummary();
}

void CBatchRawProcessing::RebuildSummary()
{
    HWND list = ::GetDlgItem(m_hWnd, kStatusList);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const ProcessingOptions& output : outputs)
    {
        if (!output.Enabled)
            continue;
        std::u16string sizes;
        // Each enabled size adds a piece with a space before it and a comma and space after it, so
        // the ends are trimmed below.
        for (int k = 0; k < 3; ++k)
            if (output.SizeEnabled[k])
                sizes += output.FullSize[k]
                             ? win32::Format(u" %s, ", static_cast<const WCHAR*>(Text(kTextFullSize)))
                             : win32::Format(u" %dx%d, ", static_cast<int>(output.Width[k]),
                                             static_cast<int>(output.Height[k]));
        // Example: a lone size " 800x600, " first loses its last space, then the comma, then the
        // leading space, leaving "800x600" for the brackets.
        while (!sizes.empty() && sizes.back() == u' ')
            sizes.pop_back();
        if (!sizes.empty() && sizes.back() == u',')
            sizes.pop_back();
        while (!sizes.empty() && sizes.front() == u' ')
            sizes.erase(0, 1);
        const std::u16string line = FormatName(output.FormatID) + u" - [" + sizes + u"]";
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

// False covers two cases: an entry that takes no part, which is passed over without a log line,
// and a failure, which is logged. OnOK leaves both out of the export.
bool CBatchRawProcessing::ApplyPreset(int index, int count, CProgressWindow* progress)
{
    const DirEntryRefCountPtr entry = o.files->GetAt(index - 1);
    ListLine(m_hWnd, CString(win32::Format(u"%d %s %d %s", index, static_cast<const WCHAR*>(Text(kTextOf)), count,
                                           static_cast<const WCHAR*>(Text(kTextFiles)))
                                 .c_str()));
    if (!TakesPart(entry))
        return false;
    const std::u16string path = TextOf(entry->GetPath(/*followShortcut=*/FALSE));
    CAsset* asset = entry->GetAsset();
    // A file that cannot take settings here: told, and left out of the export.
    if (!asset || !entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE) || entry->IsReadOnly(/*loadPolicy=*/1))
    {
        AddLine(applyLog, path, kTextNotDeveloped, kTextReadOnly);
        return false;
    }
    if (progress)
    {
        progress->SetTitleId(kTextApplyingTitle);
        progress->SetText(win32::Format(static_cast<const WCHAR*>(Text(kTextApplyingLine)),
                                        static_cast<const WCHAR*>(Text(kTextPicture)), index,
                                        static_cast<const WCHAR*>(Text(kTextOf)), count)
                              .c_str());
        progress->Show();
        // The apply phase cannot be stopped halfway, so the window offers no cancel.
        progress->EnableCancel(FALSE);
        progress->SetPos(index, count);
    }
    const bool writtenBack = asset->IsWritableFormat();
    CDataManager* data = o.dataManager ? o.dataManager : entry->GetDataManager();
    // A format written back keeps its settings with its original: kept first.
    if (writtenBack)
    {
        // This must come before SetDevelopSettings: if the original cannot be kept, the file is
        // logged and its settings stay untouched.
        COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
        if (!originals || !originals->SaveOriginal(path.c_str(), nullptr, /*force=*/TRUE))
        {
            AddLine(applyLog, path, kTextNotDeveloped, kTextReadOnly);
            return false;
        }
    }
    const CWideString text = SettingsWithPreset(entry, selectedPreset);
    CAsset::DevelopSettingsRequest request;
    request.text = text.GetText();
    request.entry = entry;
    request.regenerate = true;
    if (text.GetLength() == 0 || !asset->SetDevelopSettings(request))
    {
        AddLine(applyLog, path, kTextNotDeveloped, kTextReadOnly);
        return false;
    }
    // A flag, not a count: it becomes 1 with the first file written and is later handed to the
    // export job as useStoredSettings.
    applied = 1;
    if (writtenBack && data)
    {
        CImageProxyUtil developer(data);
        developer.Develop(entry, /*cache=*/nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, /*option=*/0);
    }
    else if (CBackgroundEngine* engine = GetLumioApp() ? GetLumioApp()->GetBackgroundEngine() : nullptr)
    {
        // Paused once, at the first queued file, so that the one Resume in the destructor balances
        // it however many files follow.
        if (!enginePaused)
            engine->Pause();
        enginePaused = true;
        engine->QueueRIPGeneration(entry, o.previewValues);
    }
    if (o.changed)
        o.changed->Add(entry);
    ::SendMessageW(::GetDlgItem(m_hWnd, kApplyProgress), PBM_SETPOS, static_cast<WPARAM>(index), 0);
    return true;
}

// Runs the question, the apply phase, its log and the export in that order, all before the dialog
// closes. It ends with IDOK even when files failed; the caller learns the outcome from the changed
// table and the two logs.
void CBatchRawProcessing::OnOK()
{
    // Settings a file already has are replaced by the preset's: asked first.
    const int count = o.files ? o.files->GetCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        const DirEntryRefCountPtr entry = o.files->GetAt(i);
        // The first file found with settings brings up the question, and one answer holds for the
        // whole table. Cancel closes the dialog before anything has been written.
        if (!QuerySidecarState(entry, kSidecarDevelopSettings) && !QuerySidecarStateEx(entry, kSidecarDevelopSettings))
            continue;
        if (::MessageBoxW(m_hWnd, Text(kTextReplacesSettings), Text(kTextNoPresetCaption), MB_OKCANCEL | MB_ICONWARNING) ==
            IDCANCEL)
        {
            CDialog::OnCancel();
            return;
        }
        break;
    }
    Show(m_hWnd, kStatusList, true);
    Show(m_hWnd, kSummaryHeading, true);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kSummaryHeading), savedHeading);
    // Positions in the file table, counted from 0, while ApplyPreset counts from 1.
    std::vector<int> notDeveloped;
    {
        // The inner block destroys the progress window before the log dialog is opened.
        std::unique_ptr<CProgressWindow> progress =
            CProgressWindow::Create(AfxGetResourceHandle(), m_hWnd, /*showDelay=*/0, /*reserved=*/0,
                                    /*detail=*/FALSE, /*large=*/FALSE, /*minimizeBox=*/FALSE);
        for (int i = 1; i <= count; ++i)
            if (!ApplyPreset(i, count, progress.get()))
                notDeveloped.push_back(i - 1);
        if (progress)
            progress->Close();
    }
    if (!applyLog.empty())
    {
        CBatchProcessFinishLog view(this);
        view.SetCaption(Text(kTextLogTitle));
        view.SetLog(&applyLog);
        view.DoModal();
    }
    if (::IsDlgButtonChecked(m_hWnd, kExportBox) == BST_CHECKED && o.files)
    {
        // Removed from the highest position down, so that the remaining positions stay valid. With
        // 1 and 3 to remove from five files, going upwards would move file 3 to position 2 and
        // drop file 4 instead. The table is the caller's own, which therefore comes back
        // shortened.
        for (auto it = notDeveloped.rbegin(); it != notDeveloped.rend(); ++it)
            o.files->RemoveAtChecked(*it);
        if (o.files->GetCount() > 0)
        {
            Show(m_hWnd, kStatusList, false);
            Show(m_hWnd, kSummaryHeading, false);
            ExportJob job{.files = o.files,
                          .added = o.added,
                          .dataManager = o.dataManager,
                          .productKey = o.productKey,
                          .outputs = &outputs,
                          .owner = m_hWnd,
                          .freeTables = 0,
                          .developSettings = TextOf(selectedPreset),
                          .useStoredSettings = applied};
            // The job holds pointers to outputs and to the tables; they stay valid because this
            // call is modal and returns only when the progress dialog has closed.
            RunExportJob(job, &exportLog);
        }
    }
    CDialog::OnOK();
}

void CBatchRawProcessing::OnCancel() { CDialog::OnCancel(); }

void CBatchRawProcessing::OnHelpButton() { ::HtmlHelpW(m_hWnd, kHelpFile, HH_HELP_CONTEXT, kHelpContext); }
