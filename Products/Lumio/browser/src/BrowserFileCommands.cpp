/*
 * Carries out the browser's commands that change picture files: rotation, auto exposure,
 * discarding originals, restoring a developed state and applying develop presets, together with
 * the handlers that enable them. A turn or a preset reaches a picture either by rewriting its
 * pixels or by changing its develop settings. For a format the encoders can write, those settings
 * sit with a kept original, so the original is saved before they are read or stored, and the file
 * is then made again from it. Batch commands first sort the selection into a kept list, then work
 * through it behind a progress window, and lastLog gathers the refusals to show at the end.
 */
#include "Products/Lumio/browser/BrowserFileCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/SelectionProperties.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/PrivateFolderTreeBar.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browser/BrowserBatchTools.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserOpenCommands.h"
#include "Products/Lumio/browser/Rotate.h"

#include <ctime>
#include <memory>

namespace
{
constexpr uint32_t kJpegFormatId = 0x47504A;
constexpr DWORD kOpenFileOnDisk = 1;
constexpr uint16_t kOrientationTag = 274;
constexpr UINT kQuestionIcon = 32514;
constexpr int kAccessKnown = 0;

// Texts of the rotation.
enum : UINT
{
    kTextProduct = 1034,
    kTextOperation = 3137,
    kTextMissing = 1363,
    kTextMissingDetail = 22021,
    kTextReadOnly = 22094,
    kTextNotChanged = 22093,
    kTextCannotOpen = 22108,
    kTextCannotWriteBack = 22147,
    kTextLogTitle = 22023,
    kTextRotating = 22090,
    kTextRotatingTitle = 22091,
    kTextProgressLine = 22092,
    kTextOf = 11057,
    kTextAutoRotateReadOnly = 597,
    kTextAutoRotateQuestion = 11005,
    kTextDoNotAskAgain = 165,
    kTextAutoRotateFailed = 1528,
    kTextDiscardTitle = 22117,
    kTextDiscardQuestion = 22118,
    kTextPicture = 22119,
    kTextDiscardLine = 22120,
    kTextDiscardOperation = 22121,
    kTextFolderRefusesWriting = 22122,
    kTextDiscardFailed = 22123,
    kTextApplyingDevelop = 22002,
    kTextApplyingLine = 22020,
    kTextApplyingPicture = 11152,
    kTextDevelopReadOnly = 22022,
    kTextDevelopNotApplied = 22124,
};

// The entry's marks: edited in place or developed.
bool IsEditedOrDeveloped(const DirEntryRefCountPtr& entry)
{
    // An entry without an asset counts as neither edited nor developed, because both flags start
    // false and are filled only through the asset.
    CAsset* asset = entry->GetAsset();
    bool developed = false, edited = false;
    if (asset)
    {
        asset->IsDeveloped(developed, kAccessKnown);
        asset->IsImageEdited(edited, kAccessKnown);
    }
    return developed || edited;
}

// Loads a text resource and returns it as a string of its own, so nothing points into the local
// CString once it is gone. Callers take c_str() of the result inside a single call expression,
// where the temporary lives until that call returns; a pointer kept beyond the statement would
// dangle.
std::u16string Text(UINT id)
{
    const CString text = LoadAppString(id);
    return text.GetString();
}

// A file the encoders can write back: no camera RAW file, and an encoder
// takes its extension.
bool CanWriteBack(const DirEntryRefCountPtr& entry)
{
    if (entry->IsRaw())
        return false;
    // The extension is what follows the last dot, and only when no slash comes after that dot. For
    // "/pics.old/scan" the last dot belongs to the folder name, so the file has no extension and
    // the answer is false; for "/pics/a.b.tif" the encoder is looked up with "tif".
    const std::u16string path = EntryPathText(entry);
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || path.find(u'/', dot) != std::u16string::npos)
        return false;
    int index = -1;
    return GetPlugInManager().FindEncodersForExtension(path.c_str() + dot + 1, &index) != nullptr;
}

// Classifies one entry by the same rules as a whole selection: it goes alone into a table and
// CSelectionProperties is computed over that. The entry must not be null; callers test that first.
bool IsMediaOrNoPicture(const DirEntryRefCountPtr& entry)
{
    CDirRefTable one;
    one.Add(entry);
    CSelectionProperties properties;
    properties.Compute(one);
    return properties.AnyMedia() || !properties.AllPictures();
}

// The developed picture of a file written back made from its kept original
// with the settings kept beside it, in place of the file.
bool DevelopFromOriginal(const DirEntryRefCountPtr& entry, ImageProgressProc progress, void* context)
{
    // Both the kept original and the settings must already be in place when this runs, so callers
    // store the settings first and come here only if that succeeded. The progress callback may be
    // null, as it is for a quarter turn.
    CDataManager* data = entry->GetDataManager();
    if (!data)
        return false;
    CImageProxyUtil developer(data);
    return developer.Develop(entry, /*cache=*/nullptr, nullptr, nullptr, nullptr, progress, context,
                             /*option=*/0);
}

// A develop settings text turned by a quarter turn (+1 clockwise, -1
// counter-clockwise): the turns kept between -1 and 2, a stored crop turned
// with the picture (a perspective correction, which cannot be turned, is
// dropped with its crop), written again as a whole document.
CWideString AddQuarterTurn(const CWideString& stored, int turn)
{
    // Only the quarter turn is set in these parameters; the stored text supplies the rest of the
    // development. The caller gets a new text and the stored one is left as it was.
    auto quarter = std::make_unique<CDevelopParams>();
    quarter->rotationActive = 1;
    quarter->rotationRotate90 = turn;
    CWideString turned;
    RotateDevelopSettingsXML(stored.GetText(), turned, *quarter);
    return turned;
}

// The develop path: the turn joins the picture's develop settings (those
// kept with its original for a format written back, else its own).
bool TurnInDevelopSettings(const DirEntryRefCountPtr& entry, int turn)
{
    // Reads the stored settings, adds the turn and stores the result with regeneration requested.
    // False means that the asset or the originals controller is missing, that the original could
    // not be saved, that the settings were refused, or that the new picture could not be made.
    CAsset* asset = entry->GetAsset();
    if (!asset)
        return false;
    CWideString stored;
    if (CanWriteBack(entry))
    {
        // Its settings live beside its kept original: the original is kept first.
        CDataManager* data = entry->GetDataManager();
        // Without a kept original there would be nothing to develop from afterwards, since the
        // file itself is replaced by the developed output. A failure here therefore ends the turn
        // before any setting is changed.
        COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
        if (!originals || !originals->SaveOriginal(EntryPathText(entry).c_str(), nullptr, /*force=*/TRUE))
            return false;
        asset->GetOriginalDevelopSettings(stored);
    }
    else
        stored = asset->GetDevelopSettings(kAccessKnown);
    const CWideString merged = AddQuarterTurn(stored, turn);
    CAsset::DevelopSettingsRequest request;
    request.text = merged.GetText();
    request.entry = entry;
    request.regenerate = true;
    if (!asset->SetDevelopSettings(request))
        return false;
    // A picture written back is its own developed output: made again from
    // its original at once, so that the turn shows.
    return !CanWriteBack(entry) || DevelopFromOriginal(entry, nullptr, nullptr);
}
} // namespace

// ---- the error log ----------------------------------------------------------------------------------------

namespace
{
// The viewer and the clock are shared by every log in the process, not held per log. While they
// are null, Show falls back to a message box and Add to the system time.
CImageProcessingErrorLog::Viewer logViewer = nullptr;
long long (*logClock)() = nullptr;
} // namespace

void CImageProcessingErrorLog::SetViewer(Viewer viewer) { logViewer = viewer; }
void CImageProcessingErrorLog::SetClockForTests(long long (*secondsSinceEpoch)()) { logClock = secondsSinceEpoch; }

// Formats the moment in the local time zone. If the conversion fails, the date keeps its zeros and
// the time its -1 values, so a failed stamp cannot be mistaken for midnight.
std::u16string CImageProcessingErrorLog::TimeStamp(long long secondsSinceEpoch)
{
    const time_t moment = static_cast<time_t>(secondsSinceEpoch);
    struct tm local{};
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    if (localtime_r(&moment, &local))
    {
        // The tm structure counts years from 1900 and months from 0, so a tm_year of 126 with a
        // tm_mon of 0 becomes 2026-01.
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    return win32::Format(u"%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

// The entry is stamped when it is added, not when it is shown, so the times follow the work on the
// individual files.
void CImageProcessingErrorLog::Add(const std::u16string& a, const std::u16string& b, const std::u16string& c,
                                   const std::u16string& d)
{
    const long long now = logClock ? logClock() : static_cast<long long>(time(nullptr));
    entries.push_back(Entry{TimeStamp(now), a, b, c, d});
}

// The ids are turned into texts at once, so the log holds finished strings and showing it later
// needs no resource lookup except for the caption.
void CImageProcessingErrorLog::Add(UINT operation, UINT message, UINT detail, const std::u16string& path)
{
    Add(Text(operation), Text(message), Text(detail), path);
}

// An empty log shows nothing, which lets the commands call this unconditionally at their end. With
// a viewer set, the entries are handed over whole; otherwise each becomes two lines in one message
// box, the path and then "operation: message detail", without the time stamp. A null window falls
// back to the log's own owner.
void CImageProcessingErrorLog::Show(HWND window, UINT caption) const
{
    if (entries.empty())
        return;
    HWND parent = window ? window : owner;
    if (logViewer)
    {
        logViewer(parent, Text(caption), entries);
        return;
    }
    std::u16string text;
    for (const Entry& e : entries)
        text += e.path + u"\n" + e.operation + u": " + e.message + u" " + e.detail + u"\n";
    MessageBoxW(parent, text.c_str(), Text(caption).c_str(), MB_OK | MB_ICONWARNING);
}

// ---- the commands -----------------------------------------------------------------------------------------

CBrowserFileCommands::CBrowserFileCommands(CBrowser& browser)
    : browser(browser), presetMenu(std::make_unique<CDevelopPresetMenu>())
{
}

// Defined here, where the preset menu's header is included, because destroying the menu object
// needs its complete type.
CBrowserFileCommands::~CBrowserFileCommands() = default;

// Several single commands are entered as ranges of one id because a range handler receives the id
// and a plain ON_COMMAND handler does not; OnBatchToolCommand needs it to know which tool to run.
// The rotate and preset ranges depend on their ids being consecutive and in ascending order.
BEGIN_MESSAGE_MAP(CBrowserFileCommands, CCmdTarget)
ON_COMMAND_RANGE(ID_ROTATECW, ID_ROTATECCW, OnRotateCommand)
ON_UPDATE_COMMAND_UI(ID_ROTATECW, OnUpdateRotate)
ON_UPDATE_COMMAND_UI(ID_ROTATECCW, OnUpdateRotate)
ON_COMMAND(ID_AUTOROTATE, OnAutoRotate)
ON_COMMAND(ID_AUTOEXPOSURE, OnAutoExposure)
ON_COMMAND(ID_DISCARDORIGINALS, OnDiscardOriginals)
ON_UPDATE_COMMAND_UI(ID_DISCARDORIGINALS, OnUpdateDiscardOriginals)
ON_COMMAND(ID_RESTOREDEVELOPED, OnRestoreDevelopedCommand)
ON_UPDATE_COMMAND_UI(ID_RESTOREDEVELOPED, OnUpdateRestoreDeveloped)
ON_UPDATE_COMMAND_UI(ID_MOVETOPRIVATE, OnUpdateMoveToPrivate)
ON_UPDATE_COMMAND_UI(ID_RESTOREFROMPRIVATE, OnUpdateRestoreFromPrivate)
ON_UPDATE_COMMAND_UI(ID_AUTOROTATE, OnUpdateAutoRotate)
ON_COMMAND(ID_EXPORTRPPFILES, OnExportRpp)
ON_COMMAND(ID_IMPORTRPPFILES, OnImportRpp)
ON_UPDATE_COMMAND_UI(ID_EXPORTRPPFILES, OnUpdateRppCommand)
ON_UPDATE_COMMAND_UI(ID_IMPORTRPPFILES, OnUpdateRppCommand)
ON_COMMAND(ID_EXPORTDESCRIPTION, OnExportDescriptions)
ON_UPDATE_COMMAND_UI(ID_EXPORTDESCRIPTION, OnUpdateExportDescriptions)
ON_COMMAND_RANGE(browser::kBatchConvert, browser::kBatchTimeStamp, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(browser::kBatchConvert, browser::kBatchTimeStamp, OnUpdateBatchTool)
ON_COMMAND_RANGE(browser::kBatchRename, browser::kBatchRename, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI(browser::kBatchRename, OnUpdateBatchTool)
ON_COMMAND_RANGE(browser::kBatchSetMetadata, browser::kBatchSetMetadata, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI(browser::kBatchSetMetadata, OnUpdateBatchTool)
ON_COMMAND_RANGE(browser::kBatchProcess, browser::kBatchProcess, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI(browser::kBatchProcess, OnUpdateBatchTool)
ON_COMMAND_RANGE(browser::kBatchRawExport, browser::kBatchRawExport, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI(browser::kBatchRawExport, OnUpdateBatchTool)
ON_COMMAND_RANGE(browser::kBatchIccProfile, browser::kBatchIccProfile, OnBatchToolCommand)
ON_UPDATE_COMMAND_UI(browser::kBatchIccProfile, OnUpdateBatchTool)
ON_COMMAND_RANGE(ID_FIRSTDEVELOPPRESET, ID_LASTDEVELOPPRESET, OnDevelopPresetCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_FIRSTDEVELOPPRESET, ID_LASTDEVELOPPRESET, OnUpdateDevelopPreset)
END_MESSAGE_MAP()

void CBrowserFileCommands::OnBatchToolCommand(UINT id)
{
    // The batch tools need the full browser frame, so in any other kind of browser the command
    // does nothing.
    if (auto* frame = dynamic_cast<CBrowserFrame*>(&browser))
        browser::RunBatchTool(*frame, id);
}

void CBrowserFileCommands::OnUpdateBatchTool(CCmdUI* ui)
{
    // The properties pointer may be null, so it is tested before it is dereferenced for the tool's
    // own rule. That rule is shared by all batch tools; only the RAW export adds conditions.
    const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    if (ui->m_nID == browser::kBatchRawExport)
    {
        // Developing's tool: the develop feature and a picture it takes.
        ui->Enable(p && browser::IsBatchToolEnabled(ui->m_nID, *p) && IsFeatureAvailable(kFeatureDevelop) &&
                   AnyDevelopable(browser.ActiveSelection()));
        return;
    }
    ui->Enable(p && browser::IsBatchToolEnabled(ui->m_nID, *p));
}

bool CBrowserFileCommands::IsWrittenBack(const DirEntryRefCountPtr& entry) { return CanWriteBack(entry); }

void CBrowserFileCommands::OnUpdateRotate(CCmdUI* ui)
{
    // One rotatable picture in the selection is enough. The develop feature can stand in for an
    // encoder because OnRotate may then record the turn in the settings instead of the pixels.
    // Files that cannot be turned are sorted out there one by one.
    CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    ui->Enable(p && (IsFeatureAvailable(kFeatureDevelop) || p->AnyEncodable()) && p->GetCount() > 0 &&
               p->AnyRotatable());
}

// Offered for exactly one picture whose EXIF orientation calls for a turn. The orientation comes
// from the file on disk, so this handler opens the image each time the command's state is asked
// for.
void CBrowserFileCommands::OnUpdateAutoRotate(CCmdUI* ui)
{
    CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    BOOL enable = p && p->GetCount() == 1 && p->AllPictures();
    if (enable)
    {
        const CDirRefTable selected = browser.ActiveSelection();
        const DirEntryRefCountPtr entry = selected.GetCount() == 1 ? selected.GetAt(0) : DirEntryRefCountPtr();
        int orientation = 0;
        // The cheap tests on the entry come first so that the file is opened only when they pass;
        // offline media, shelf disc folders and RAW files are never opened here. If any step finds
        // nothing, orientation stays 0 and the command is disabled.
        if (!entry.IsNull() && !entry->IsOnOfflineMedia() && !entry->IsShelfDiscFolder(FALSE) && !entry->IsRaw())
            if (std::unique_ptr<Image> image{entry->OpenImage(kOpenFileOnDisk)})
                if (ExifMetadata* exif = image->ReadInfo() ? image->GetExifMetadata(0) : nullptr)
                    if (ExifMetadataItem* item = exif->Find(kOrientationTag))
                        item->GetInteger(&orientation);
        enable = orientation != 0 && orientation != 1 && orientation != 5 && orientation != 9;
    }
    ui->Enable(enable);
}

// Works in two passes: the first tests every selected entry and logs the refusals, the second
// turns the ones that passed. Returns 0 when none passed and 1 once the second pass has been run,
// also when the user cancelled it.
int CBrowserFileCommands::OnRotate(UINT id)
{
    // Every run starts with a fresh log, so lastLog describes the latest command only.
    lastLog = CImageProcessingErrorLog();
    const CDirRefTable selected = browser.ActiveSelection();
    const bool featureDevelop = IsFeatureAvailable(kFeatureDevelop) != 0;
    std::vector<DirEntryRefCountPtr> kept;
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        // Null entries, media files and anything that is not a picture are passed over without a
        // log line; the refusals below concern pictures the user could expect to be turned.
        if (entry.IsNull() || IsMediaOrNoPicture(entry))
            continue;
        const std::u16string path = EntryPathText(entry);
        // The order of the tests decides which reason is logged: a missing file is reported as
        // missing before its read-only state is asked for. A format that cannot be written back,
        // such as camera RAW, still passes when the develop feature is there, because its turn
        // goes into the settings.
        if (!entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
            lastLog.Add(kTextOperation, kTextMissing, kTextMissingDetail, path);
        else if (entry->IsReadOnly(/*loadPolicy=*/1))
            lastLog.Add(kTextOperation, kTextReadOnly, kTextNotChanged, path);
        else if (CanWriteBack(entry) || featureDevelop)
        {
            // Opening the picture and reading its header now means that an unreadable file is
            // logged here and never reaches the second pass.
            std::unique_ptr<Image> image(entry->OpenImage(kOpenFileOnDisk));
            if (image && image->ReadInfo())
                kept.push_back(entry);
            else
                lastLog.Add(kTextOperation, kTextCannotOpen, kTextNotChanged, path);
        }
        else
            lastLog.Add(kTextOperation, kTextCannotWriteBack, kTextNotChanged, path);
    }
    const HWND frame = browser.GetSafeHwnd();
    // This return comes before the folder watch is stopped, so the watch needs no restart on this
    // path.
    if (kept.empty())
    {
        lastLog.Show(frame, kTextLogTitle);
        return 0;
    }
    // The rewrites are the browser's own: its watch must not report them.
    browser.StopWatchingFolders();
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kTextRotatingTitle);
    progress->Show();
    progress->EnableCancel(TRUE);
    const int count = int(kept.size());
    const std::u16string rotating = Text(kTextRotating), of = Text(kTextOf);
    for (int k = 0; k < count; ++k)
    {
        // A false return ends the loop, as after a cancel. Pictures already turned stay turned,
        // and the clean-up below still runs.
        if (!progress->PumpMessages())
            break;
        const DirEntryRefCountPtr& entry = kept[size_t(k)];
        // Read from the file when the catalog does not know: a document of
        // pages is always rewritten.
        int pages = 1;
        entry->GetPageCount(&pages, /*loadPolicy=*/0);
        bool developed = false, edited = false;
        if (CAsset* asset = entry->GetAsset())
        {
            asset->IsDeveloped(developed, kAccessKnown);
            asset->IsImageEdited(edited, kAccessKnown);
        }
        bool jpeg = false;
        // The type is taken from the file's content, not its extension. The image is released at
        // the end of this statement, before the file is rewritten.
        if (std::unique_ptr<Image> image{entry->OpenImage(kOpenFileOnDisk)}; image && image->ReadInfo())
            jpeg = uint32_t(image->GetImageType()) == kJpegFormatId;
        // The text resource is a format that receives a word, a number, a word and a number in
        // this order, for example the rotating text, 1, the "of" text and 3 for the first of three
        // files. Changed or translated resources must keep these argument types.
        progress->SetText(win32::Format(Text(kTextProgressLine).c_str(), rotating.c_str(), k + 1, of.c_str(), count)
                              .c_str());
        // Each file owns 100 units of the whole bar. The second of four files covers 100 to 200 of
        // 400, and the callback's own progress is shown inside that slice.
        progress->SetSubRange(k * 100, k * 100 + 100, count * 100);
        // Chooses between turning the pixels and turning the settings. An edited picture must be
        // rewritten, because developing it again from its original would lose the edit. An
        // undeveloped JPEG is rewritten too, and may take the lossless way. A developed, unedited
        // JPEG of one page, or an unedited RAW file, goes through the settings. Without the
        // develop feature everything is rewritten.
        const bool rewrite = (jpeg && !developed) || edited || pages > 1 || !featureDevelop;
        // The angle is clockwise, so a counter-clockwise quarter turn is passed as 270.
        if (rewrite)
            CRotate::RotateFile(entry, id == ID_ROTATECW ? 90 : 270, /*freeAngleOption=*/0, /*allowLossless=*/TRUE,
                                CProgressWindow::ProgressCallback, progress.get(), /*keepHighBitDepth=*/TRUE,
                                /*saveOriginal=*/!jpeg && !featureDevelop);
        else
        {
            TurnInDevelopSettings(entry, id == ID_ROTATECW ? 1 : -1);
            // The settings path reports no progress of its own here, so the file's slice of the
            // bar is filled by hand.
            progress->SetPos(100, 100);
        }
    }
    lastLog.Show(frame, kTextLogTitle);
    RescanSelection();
    // The watch resumes only after the rescan, so the list has been asked to refresh itself before
    // outside changes are reported again. Each stop needs this matching start, so nothing may
    // return between the two.
    browser.StartWatchingFolders();
    progress->Close();
    return 1;
}

void CBrowserFileCommands::OnAutoRotate()
{
    // The conditions are tested again here because a command can arrive without its menu item
    // having been updated first.
    CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    if (!p || p->GetCount() != 1 || !p->AllPictures())
        return;
    const CDirRefTable selected = browser.ActiveSelection();
    if (selected.GetCount() != 1)
        return;
    BOOL ask = TRUE;
    // Without options the question is asked. The temporary returned by Lock() ends with this
    // statement, so the lock is free again when AutoRotateEntry takes it to store the user's
    // answer.
    if (COptions* options = browser.GetOptions())
        ask = options->GetGenericOptions().Lock()->autoRotateBrowserWarning != 0;
    AutoRotateEntry(browser.GetSafeHwnd(), selected.GetAt(0), ask, /*uprightKnown=*/FALSE);
}

// Turns one picture upright by its EXIF orientation, in this order: resolve a shortcut, read type
// and orientation, refuse a read-only file, ask if wanted, transform. Null entries, unresolved
// shortcuts, unreadable files and orientations that need no transform end it silently.
void CBrowserFileCommands::AutoRotateEntry(HWND owner, DirEntryRefCountPtr entry, BOOL askFirst, BOOL uprightKnown)
{
    if (entry.IsNull())
        return;
    // From here on the target takes the shortcut's place, so the read-only test and the rewrite
    // concern the real picture and not the link file.
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, /*reResolve=*/TRUE, /*cachedOnly=*/FALSE);
        if (target.IsNull())
            return;
        entry = target;
    }
    int orientation = 0;
    bool jpeg = false;
    {
        // The image lives only in this inner block, so it is closed before TransformFile rewrites
        // the same file.
        std::unique_ptr<Image> image(entry->OpenImage(kOpenFileOnDisk));
        if (!image || !image->ReadInfo())
            return;
        jpeg = uint32_t(image->GetImageType()) == kJpegFormatId;
        if (ExifMetadata* exif = image->GetExifMetadata(0))
            if (ExifMetadataItem* item = exif->Find(kOrientationTag))
                item->GetInteger(&orientation);
    }
    // Tested before the orientation is judged, so a read-only file gets this message whatever its
    // orientation.
    if (entry->IsReadOnly(/*loadPolicy=*/1))
    {
        MessageBoxW(owner, Text(kTextAutoRotateReadOnly).c_str(), Text(kTextProduct).c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const JpegTransform transform = JpegTransformOfOrientation(orientation);
    if (transform == JpegTransform::None)
        return;
    if (askFirst)
    {
        COkCancelNoShowMessageBox box(kTextAutoRotateQuestion, kTextDoNotAskAgain, kTextProduct, kQuestionIcon,
                                      COkCancelNoShowMessageBox::Options{}, CWnd::FromHandle(owner));
        if (box.DoModal() != IDOK)
            return;
        // The check box counts only together with OK, since Cancel has already returned. A later
        // OnAutoRotate then reads 0 and no longer asks.
        if (box.GetChecked())
            if (COptions* options = browser.GetOptions())
            {
                // The options handle is kept in a variable of its own because the guard is taken
                // from it; locals are destroyed in reverse order, so the guard goes first. Saving
                // happens while the lock is still held.
                auto generic = options->GetGenericOptions();
                auto guard = generic.Lock();
                guard->autoRotateBrowserWarning = 0;
                guard->Save();
            }
    }
    // A JPEG takes the lossless transform its orientation names; another
    // picture is decoded (upright already when the decoder turns it) and
    // encoded again.
    const BOOL decodedUpright = uprightKnown || CScanParam().exifRotate != 0;
    // A JPEG passes FALSE because its stored data is transformed as it lies in the file, where a
    // decoder's own turning plays no part. The original is kept in both cases.
    if (CRotate::TransformFile(entry, transform, jpeg ? FALSE : decodedUpright, /*saveOriginal=*/TRUE))
        RescanSelection();
    else
        MessageBoxW(owner, Text(kTextAutoRotateFailed).c_str(), Text(kTextProduct).c_str(), MB_OK | MB_ICONSTOP);
}

void CBrowserFileCommands::OnAutoExposure()
{
    CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/FALSE);
    if (!p || !p->AllPictures() || p->GetCount() != 1)
        return;
    // The selection must be a single picture, but the file worked on is the focused entry, which
    // may be null even then.
    const DirEntryRefCountPtr entry = browser.ActiveFocus();
    if (entry.IsNull())
        return;
    // The exposure rewrites the file, so the folder watch is paused around it. Both early returns
    // lie above this line and leave the watch running.
    browser.StopWatchingFolders();
    AutoExposeFile(entry, nullptr, nullptr, browser.GetSafeHwnd());
    // Listed again whatever the answer.
    RescanSelection();
    browser.StartWatchingFolders();
}

void CBrowserFileCommands::OnUpdateDiscardOriginals(CCmdUI* ui)
{
    const CDirRefTable selected = browser.ActiveSelection();
    // Every selected entry must be of a format that is written back, and at least one must carry
    // an edited or developed mark. Two such files with one of them edited enable the command;
    // adding a RAW file sets all to false, ends the loop and disables it.
    bool all = selected.GetCount() > 0, any = false;
    for (int i = 0; i < selected.GetCount() && all; ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        all = !entry.IsNull() && CanWriteBack(entry);
        any = any || (all && IsEditedOrDeveloped(entry));
    }
    ui->Enable(all && any);
}

void CBrowserFileCommands::OnDiscardOriginals()
{
    lastLog = CImageProcessingErrorLog();
    const CDirRefTable selected = browser.ActiveSelection();
    // The question names the size of the whole selection, while the loop below touches only
    // entries marked as edited or developed. Answering anything but Yes leaves every file alone.
    const int count = selected.GetCount();
    if (count == 0)
        return;
    const HWND frame = browser.GetSafeHwnd();
    if (MessageBoxW(frame, win32::Format(Text(kTextDiscardQuestion).c_str(), count).c_str(),
                    Text(kTextProduct).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kTextDiscardTitle);
    progress->Show();
    // Cancel is off, so the loop always runs through the whole selection once the question has
    // been answered with Yes.
    progress->EnableCancel(FALSE);
    const std::u16string picture = Text(kTextPicture), of = Text(kTextOf);
    for (int n = 0; n < count; ++n)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(n);
        progress->SetText(win32::Format(Text(kTextDiscardLine).c_str(), picture.c_str(), n + 1, of.c_str(), count)
                              .c_str());
        if (!entry.IsNull() && IsEditedOrDeveloped(entry))
        {
            const std::u16string path = EntryPathText(entry);
            DirEntryRefCountPtr folder;
            entry->GetParent(folder, /*followShortcut=*/FALSE);
            CDataManager* data = entry->GetDataManager();
            COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
            // The folder is tested first so that a read-only folder gets its own reason in the log
            // instead of the general failure. A folder that is null or no longer exists skips this
            // test, and the outcome is left to DiscardOriginal.
            if (!folder.IsNull() && folder->Exists(/*recheck=*/TRUE, FALSE) && folder->IsReadOnly(/*loadPolicy=*/1))
                lastLog.Add(kTextOperation, kTextFolderRefusesWriting, kTextDiscardOperation, path);
            else if (!originals || !originals->DiscardOriginal(entry))
                lastLog.Add(kTextOperation, kTextDiscardFailed, kTextDiscardOperation, path);
        }
        // No sub-range is set here, so the bar counts whole files: after the first of four it
        // stands at 1 of 4. Passed-over entries count as well.
        progress->SetPos(n + 1, count);
        progress->PumpMessages();
    }
    lastLog.Show(frame, kTextLogTitle);
    progress->Close();
    RescanSelection();
}

bool CBrowserFileCommands::IsDevelopedThenEdited(const DirEntryRefCountPtr& entry)
{
    // The null test has to stand first, because the two functions after it use the entry directly.
    if (entry.IsNull() || !CanWriteBack(entry) || IsMediaOrNoPicture(entry))
        return false;
    CAsset* asset = entry->GetAsset();
    bool developed = false, edited = false;
    if (asset)
    {
        asset->IsDeveloped(developed, kAccessKnown);
        asset->IsImageEdited(edited, kAccessKnown);
    }
    // Both marks are needed: a picture that was only developed already shows its development, and
    // one that was only edited has no development to go back to.
    return developed && edited;
}

void CBrowserFileCommands::OnUpdateRestoreDeveloped(CCmdUI* ui)
{
    bool any = false;
    if (IsFeatureAvailable(kFeatureDevelop))
    {
        const CDirRefTable selected = browser.ActiveSelection();
        // Stops at the first picture that qualifies; one is enough, since OnRestoreDeveloped
        // filters the selection by the same test.
        for (int i = 0; i < selected.GetCount() && !any; ++i)
            any = IsDevelopedThenEdited(selected.GetAt(i));
    }
    ui->Enable(any);
}

// Brings developed pictures that were edited afterwards back to their developed state, which
// replaces the edited file. Returns how many were made again, or 0 when the feature is missing or
// nothing qualifies.
int CBrowserFileCommands::OnRestoreDeveloped()
{
    if (!IsFeatureAvailable(kFeatureDevelop))
        return 0;
    const CDirRefTable selected = browser.ActiveSelection();
    std::vector<DirEntryRefCountPtr> kept;
    for (int i = 0; i < selected.GetCount(); ++i)
        if (IsDevelopedThenEdited(selected.GetAt(i)))
            kept.push_back(selected.GetAt(i));
    if (kept.empty())
        return 0;
    const HWND frame = browser.GetSafeHwnd();
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kTextApplyingDevelop);
    progress->Show();
    progress->EnableCancel(FALSE);
    // The pictures are rewritten by the browser itself: its watch must not report them.
    browser.StopWatchingFolders();
    const int count = int(kept.size());
    const std::u16string picture = Text(kTextApplyingPicture), of = Text(kTextOf);
    int made = 0;
    for (int n = 0; n < count; ++n)
    {
        const DirEntryRefCountPtr& entry = kept[size_t(n)];
        progress->SetText(
            win32::Format(Text(kTextApplyingLine).c_str(), picture.c_str(), n + 1, of.c_str(), count).c_str());
        progress->SetSubRange(n * 100, n * 100 + 100, count * 100);
        progress->PumpMessages();
        CAsset* asset = entry->GetAsset();
        CDataManager* data = entry->GetDataManager();
        CWideString settings;
        // The settings are filled in while this condition is evaluated, so the length test must
        // come last. A picture without kept settings is left as it is and does not count in the
        // result.
        if (!asset || !data || !asset->GetOriginalDevelopSettings(settings) || settings.GetLength() == 0)
            continue;
        // Stored again: the picture counts as not edited, its developed
        // output is made afresh from the original.
        CAsset::DevelopSettingsRequest request;
        request.text = settings.GetText();
        request.entry = entry;
        request.cache = browser.GetDataCache();
        request.regenerate = true;
        // The order matters: the picture is developed with the settings kept beside its original,
        // so they must be stored before it is made. If storing fails, the file is not touched by
        // the development.
        if (asset->SetDevelopSettings(request) &&
            DevelopFromOriginal(entry, CProgressWindow::ProgressCallback, progress.get()))
            ++made;
    }
    RescanSelection();
    browser.StartWatchingFolders();
    progress->Close();
    return made;
}

// ---- the global develop presets ----------------------------------------------------------------------------

void CBrowserFileCommands::OnUpdateDevelopPreset(CCmdUI* ui)
{
    // One developable picture in the selection is enough to enable the presets; unsuitable ones
    // are passed over or logged when the preset is applied.
    ui->Enable(IsFeatureAvailable(kFeatureDevelop) && AnyDevelopable(browser.ActiveSelection()));
}

// Maps the command id to a place in the preset list, so ID_FIRSTDEVELOPPRESET + 2 takes the third
// preset. Returns the number of pictures the preset was applied to.
int CBrowserFileCommands::OnDevelopPreset(UINT id)
{
    if (id < ID_FIRSTDEVELOPPRESET || id > ID_LASTDEVELOPPRESET)
        return 0;
    const size_t k = id - ID_FIRSTDEVELOPPRESET;
    const std::vector<CPreset>& presets = presetMenu->GetPresetsForCommand();
    // The id range can be larger than the list, so an id without a preset behind it is ignored,
    // and so is a preset without parameters.
    if (k >= presets.size() || presets[k].GetParameters().GetLength() == 0)
        return 0;
    // Copied: the list may be read again while the pictures are worked on.
    const CWideString settings = presets[k].GetParameters();
    return ApplyDevelopSettingsToSelection(settings);
}

// Lays the preset over the picture's present settings and returns the whole result as text;
// nothing is stored here. An empty text means failure: no entry, no asset, or a preset that could
// not be read. For a format written back the original must have been saved beforehand, since its
// settings are read from there.
CWideString CBrowserFileCommands::BuildPresetSettings(const DirEntryRefCountPtr& entry, const CWideString& settings)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    // The groups the preset carries (every group for a document of the
    // older flat layout, which describes a whole development).
    auto preset = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    if (!asset || !settings.GetText() || !DevelopParamsFromXMLSelective(settings.GetText(), *preset, carried))
        return CWideString();
    CWideString stored;
    if (CanWriteBack(entry))
        asset->GetOriginalDevelopSettings(stored);
    else
        stored = asset->GetDevelopSettings(kAccessKnown);
    // Those groups over the picture's own settings, the rest as they were,
    // written as a whole document. (The default crop for the picture's size
    // belongs to the develop page.)
    auto merged = std::make_unique<CDevelopParams>();
    // With no stored settings, merged keeps its default values and only the preset's groups are
    // laid over them.
    if (stored.GetLength() > 0)
        DevelopParamsFromXML(stored.GetText(), *merged);
    // Only the groups flagged in carried are replaced. A preset that carries a single group
    // changes that group and leaves the picture's other settings, such as an earlier turn, as they
    // were.
    CopyDevelopSettings(*preset, *merged, carried);
    CWideString text;
    DevelopParamsToXML(*merged, text);
    return text;
}

// Checks the selection first, then applies the settings to each picture that passed. Returns the
// number of pictures finished, so 0 can mean that none passed, that all failed or that the user
// cancelled at once. Failures of single pictures are logged and do not stop the others.
int CBrowserFileCommands::ApplyDevelopSettingsToSelection(const CWideString& settings)
{
    lastLog = CImageProcessingErrorLog();
    const CDirRefTable selected = browser.ActiveSelection();
    std::vector<DirEntryRefCountPtr> kept;
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = selected.GetAt(i);
        if (entry.IsNull() || IsMediaOrNoPicture(entry))
            continue;
        // A document of pages is no picture to develop (read from the file
        // when the catalog does not know).
        int pages = 1;
        // Such a document is passed over without a log line, unlike the missing and read-only
        // files below.
        if (entry->GetPageCount(&pages, /*loadPolicy=*/0) && pages != 1)
            continue;
        const std::u16string path = EntryPathText(entry);
        if (!entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
            lastLog.Add(kTextOperation, kTextMissing, kTextMissingDetail, path);
        else if (entry->IsReadOnly(/*loadPolicy=*/1))
            lastLog.Add(kTextOperation, kTextDevelopReadOnly, kTextMissingDetail, path);
        else
            kept.push_back(entry);
    }
    const HWND frame = browser.GetSafeHwnd();
    if (kept.empty())
    {
        lastLog.Show(frame, kTextLogTitle);
        return 0;
    }
    std::unique_ptr<CProgressWindow> progress =
        CProgressWindow::Create(AfxGetResourceHandle(), frame, /*showDelay=*/0, /*reserved=*/0, /*detail=*/FALSE,
                                /*large=*/FALSE, /*minimizeBox=*/FALSE);
    progress->SetTitleId(kTextApplyingDevelop);
    progress->Show();
    progress->EnableCancel(TRUE);
    // The pictures are made again by the browser itself: its watch must not report them.
    browser.StopWatchingFolders();
    const int count = int(kept.size());
    const std::u16string picture = Text(kTextApplyingPicture), of = Text(kTextOf);
    // The engine can be null when there is no application object. The settings are then still
    // stored and counted, only no background work is queued.
    CBackgroundEngine* engine = GetLumioApp() ? GetLumioApp()->GetBackgroundEngine() : nullptr;
    int stored = 0;
    for (int n = 0; n < count; ++n)
    {
        // A cancel takes effect between two pictures; those already done keep their new settings
        // and are included in the returned number.
        if (!progress->PumpMessages())
            break;
        const DirEntryRefCountPtr& entry = kept[size_t(n)];
        progress->SetText(
            win32::Format(Text(kTextApplyingLine).c_str(), picture.c_str(), n + 1, of.c_str(), count).c_str());
        progress->SetSubRange(n * 100, n * 100 + 100, count * 100);
        const bool writtenBack = CanWriteBack(entry);
        // Stays false unless every step below succeeds, so a missing asset, an original that was
        // not saved or refused settings all end in the same log line.
        bool done = false;
        if (CAsset* asset = entry->GetAsset())
        {
            // A format written back keeps its settings with its original: kept first.
            CDataManager* data = entry->GetDataManager();
            COriginalsController* originals = data ? data->GetOriginalsController() : nullptr;
            // Only formats written back need the original. It must be saved before
            // BuildPresetSettings runs, because that reads the settings kept with it. A missing
            // controller or a failed save leaves the picture unchanged.
            if (!writtenBack || (originals && originals->SaveOriginal(EntryPathText(entry).c_str(), nullptr, /*force=*/TRUE)))
            {
                const CWideString text = BuildPresetSettings(entry, settings);
                CAsset::DevelopSettingsRequest request;
                request.text = text.GetText();
                request.entry = entry;
                request.cache = browser.GetDataCache();
                request.regenerate = true;
                // An empty text means that the preset could not be merged, and it is stopped here
                // so that it cannot overwrite the picture's settings.
                done = text.GetLength() > 0 && asset->SetDevelopSettings(request);
            }
        }
        // A file that is its own developed output has to be made again now, and counts only if
        // that works. For other pictures the settings are the result, so the rendering is left to
        // the background engine and the loop goes on without waiting.
        if (done && writtenBack)
            done = DevelopFromOriginal(entry, CProgressWindow::ProgressCallback, progress.get());
        else if (done && engine)
            engine->QueueRIPGeneration(entry, /*parameters=*/{});
        if (done)
            ++stored;
        else
            lastLog.Add(kTextOperation, kTextDevelopNotApplied, kTextMissingDetail, EntryPathText(entry));
        progress->SetPos(100, 100);
    }
    lastLog.Show(frame, kTextLogTitle);
    RescanSelection();
    browser.StartWatchingFolders();
    progress->Close();
    return stored;
}

namespace
{
constexpr int kOrdinaryKind = 0;       // an entry of no special root
constexpr int kShelfDiscFolderKind = 4; // a folder of an offline disc's catalogue

// A folder of the file system outside the special roots, offline discs and libraries.
bool IsOrdinaryFolder(const DirEntryRefCountPtr& folder)
{
    // The null test must come first, as the others use the folder.
    if (folder.IsNull() || folder->GetKind() != kOrdinaryKind || folder->GetFolderKind() == kShelfDiscFolderKind ||
        folder->IsLibrary())
        return false;
    // Only the direct parent is examined, which excludes a library's immediate children and the
    // entries below the libraries root. A folder without a parent passes.
    DirEntryRefCountPtr parent;
    folder->GetParent(parent, /*followShortcut=*/FALSE);
    return parent.IsNull() || (!parent->IsLibrary() && !parent->IsLibrariesEntry());
}
} // namespace

void CBrowserFileCommands::OnUpdateMoveToPrivate(CCmdUI* ui)
{
    if (!CBrowserFrame::PrivateFoldersAllowed())
    {
        // ContinueRouting lets another handler in the command route decide about the item, whereas
        // Enable(FALSE) would settle it here.
        ui->ContinueRouting();
        return;
    }
    auto* frame = dynamic_cast<CBrowserFrame*>(&browser);
    if (!IsFeatureAvailable(kFeaturePrivateFolders) || !frame)
    {
        ui->Enable(FALSE);
        return;
    }
    // What would be moved depends on where the focus is: the selected files in the list, or the
    // current folder in the tree.
    switch (frame->GetCurrentFocusArea())
    {
    case CBrowserFrame::kFocusList:
    {
        const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/TRUE);
        // Without selection properties the item stays enabled. Otherwise every entry must exist
        // and be movable, and a single private, shelf disc or library entry in the selection
        // disables it.
        ui->Enable(!p || (p->AllExist() && !p->anyPrivate && !p->AnyOnShelfDisc() &&
                          !p->AnyLibrary() && !p->AnyLibrariesRoot() && p->CanMove()));
        return;
    }
    case CBrowserFrame::kFocusFolders:
    {
        auto* pane = dynamic_cast<CFolderTreeBar*>(frame->GetPane(CBrowserFrame::kFolders));
        // A missing pane, or one of another type, makes the cast yield null, and the item is
        // disabled.
        ui->Enable(pane && IsOrdinaryFolder(pane->GetCurrentEntry()));
        return;
    }
    default: ui->Enable(TRUE);
    }
}

void CBrowserFileCommands::OnUpdateRestoreFromPrivate(CCmdUI* ui)
{
    // Not offered at all while private folders are not allowed: left to the others.
    if (!CBrowserFrame::PrivateFoldersAllowed())
    {
        ui->ContinueRouting();
        return;
    }
    auto* frame = dynamic_cast<CBrowserFrame*>(&browser);
    auto* pane = frame ? dynamic_cast<CPrivateFolderTreeBar*>(frame->GetPane(CBrowserFrame::kPrivateFolders)) : nullptr;
    CPrivateFolderTreeCtrl* tree = pane ? pane->GetPrivateTree() : nullptr;
    // A tree that is not null implies that pane and frame are not null either, so the switch below
    // uses both without testing them again. Nothing can be restored while the private folders are
    // closed.
    if (!IsFeatureAvailable(kFeaturePrivateFolders) || !tree || !tree->IsPrivateOpen())
    {
        ui->Enable(FALSE);
        return;
    }
    switch (frame->GetCurrentFocusArea())
    {
    case CBrowserFrame::kFocusList:
    {
        const CSelectionProperties* p = browser.GetSelectionProperties(/*fileListOnly=*/TRUE);
        // One private entry is enough here, the reverse of the move command, where one is enough
        // to disable it.
        ui->Enable(!p || (p->AllExist() && p->anyPrivate));
        return;
    }
    case CBrowserFrame::kFocusPrivateFolders:
    {
        const DirEntryRefCountPtr current = pane->GetCurrentEntry();
        // The private folders' own root entry is excluded; only something inside it can be
        // restored.
        ui->Enable(!current.IsNull() && !current->IsPrivateFoldersEntry());
        return;
    }
    default: ui->Enable(TRUE);
    }
}

void CBrowserFileCommands::RescanSelection()
{
    // Reads the browser's listing again instead of updating single entries, so it also covers
    // files whose marks or contents changed during a command.
    browser.Rescan();
}
